/*
 * Shows the message backlog as a scrolling page of up to five rows, all driven by one index,
 * m_first, the entry in the top row. Open takes the entry count and loads the surfaces; OnOpening
 * then captures the screen and composes the clean background that later drawing uses to erase old
 * content, so it must run before DrawPage or DrawLook. DrawPage redraws everything from m_first
 * and records in m_thumb where the thumb landed, which the mouse code and DrawLook rely on. Close
 * merely requests the end; OnCloseRequested restores the picture, cursor, menu state and looping
 * sounds.
 */
#include "screens/backlog_screen.h"

#include <algorithm>
#include <array>

#include "core/backlog_line.h"
#include "panels/panel_host.h"
#include "sound/sound_manager.h"

namespace {

constexpr int32_t kCanvasSlot = 0;
constexpr int32_t kBackdropSlot = 1;
constexpr int32_t kPartsSlot = 2;
constexpr int32_t kComposeSlot = 3;
constexpr int32_t kBackgroundSlot = 4;
constexpr int32_t kOpeningSlot = 6;
constexpr int32_t kTextSlot = 7;
constexpr int32_t kScreenW = 800;
constexpr int32_t kScreenH = 600;
constexpr int32_t kCopy = 0;
constexpr int32_t kBlend = 1;

// The thumb, each arrow and each plate set take three consecutive cells, one per look, so code
// adds the look number (0 to 2) to these bases. The 15 plate sets fill cells 10 to 54.
constexpr int32_t kThumbCell = 1;
constexpr int32_t kUpCell = 4;
constexpr int32_t kDownCell = 7;
constexpr int32_t kFirstPlateCell = 10;
constexpr int32_t kPlateSets = 15;
// A plate ends at x 132, short of the text at 144, and its 100 pixels fit in the 112 pixel row
// pitch, so neighbouring plates never overlap.
constexpr int32_t kPlateX = 52;
constexpr int32_t kPlateW = 80;
constexpr int32_t kPlateH = 100;

constexpr int32_t kTextX = 144;
constexpr int32_t kTextHeight = 20;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kShadowColour = 0x110A00;
constexpr int32_t kTextGap = 6;

constexpr uint32_t kFadeMs = 200;
constexpr int32_t kBacklogCursor = 3;
// Channels 0 to 31 are silenced while the screen is open; the music channel, 33, lies outside this
// range and is left alone.
constexpr int32_t kEffectChannels = 32;
// Voice names are read into a buffer of this size.
constexpr size_t kVoiceNameBytes = 32;

}  // namespace

CBacklogScreen::CBacklogScreen(PanelHost& host, SystemScreenHost& screens) : CSystemScreen(host, screens) {}

// ---- Opening ---------------------------------------------------------------------------------

bool CBacklogScreen::Open() {
  // The pages must be built before their count is read below.
  Screens().BuildBacklogPages();
  m_first = 0;
  // The count comes from the ring; the screen shows no more than the newest hundred.
  m_count = std::clamp(Screens().GetBacklogPageCount(), 0, kMaxEntries);
  m_trackPressed = 0;
  m_dragging = 0;
  m_thumb = {kThumbX, kThumbTop};
  // The chain stops at the first step that fails, so one flag covers them all.
  const bool made = CPanel::Open() && BindAppSurface(kCanvasSlot, 0) && LoadPicture(kBackdropSlot, "blog_b.ggp") &&
                    LoadPicture(kPartsSlot, "blog_p.ggp") && CreateSurface(kComposeSlot, kScreenW, kScreenH) &&
                    CreateSurface(kBackgroundSlot, kScreenW, kScreenH) &&
                    CreateSurface(kOpeningSlot, kScreenW, kScreenH) && CreateSurface(kTextSlot, kScreenW, kScreenH) &&
                    LoadHitMask("bl_s.GGD");
  if (!made) {
    // A screen that is not shown must not count as open, or the game would wait on it.
    Reset();
    return false;
  }
  // Reached only after everything loaded, so a failed opening leaves the looping effects running.
  if (CSoundManager* sound = Screens().SoundManager())
    for (int32_t channel = 0; channel < kEffectChannels; ++channel)
      if (sound->GetLoopFlag(channel)) sound->StopIfLooping(channel);
  return true;
}

// Order matters here: the untouched canvas is saved first for the closing fade, then the backdrop
// is blended over a second copy, and that result is kept, before any text or plate is drawn, as
// the clean background.
void CBacklogScreen::OnOpening() {
  Blit(kCopy, kCanvasSlot, 0, 0, kScreenW, kScreenH, kOpeningSlot, 0, 0);
  Blit(kCopy, kCanvasSlot, 0, 0, kScreenW, kScreenH, kComposeSlot, 0, 0);
  DrawCell(kComposeSlot, kBlend, kBackdropSlot, 1);
  CellDescriptor backdrop;
  if (!GetCell(backdrop, kBackdropSlot, 1)) backdrop = {};
  Blit(kCopy, kComposeSlot, backdrop.destX, backdrop.destY, backdrop.width, backdrop.height, kBackgroundSlot, 0, 0);
  SetPart(m_backdropCell, kCopy, kBackgroundSlot, 0, 0, backdrop.width, backdrop.height, backdrop.destX,
          backdrop.destY);
  // Each row gets its own patch of clean background, so a single plate can be erased without
  // redrawing the page.
  for (int32_t r = 0; r < kRows; ++r)
    SetPart(m_plateCells[static_cast<size_t>(r)], kCopy, kBackgroundSlot, kPlateX, RowY(r), kPlateW, kPlateH, kPlateX,
            RowY(r));
  // Open left m_first at 0; the newest entry goes to the top row here. With 100 entries that is
  // 99, and just one row is filled.
  m_first = std::max(m_count - 1, 0);
  DrawPage(kComposeSlot, kThumbCell, 0, 0, nullptr);
  Screens().SetCursorShape(kBacklogCursor);
  SetMenuAllowed(0);
  m_inactive = 0;
  FadeFromSlot(kComposeSlot, 0, 0, kScreenW, kScreenH, 0, 0, kFadeMs, 0);
  CPanel::OnOpening();
  m_state = Running;
}

// ---- Closing ---------------------------------------------------------------------------------

void CBacklogScreen::Close() {
  PlaySound("TITLE02", true, -1);
  m_state = CloseRequested;
}

// Undoes what opening changed and fades back to the canvas saved in kOpeningSlot. The voice
// channel is stopped so that a replay does not outlast the screen.
void CBacklogScreen::OnCloseRequested() {
  m_inactive = 1;
  SetMenuAllowed(m_savedMenuByte);
  Screens().SetCursorShape(m_savedCursor);
  CSoundManager* sound = Screens().SoundManager();
  if (sound) sound->Stop(PanelVoiceTestChannel, false);
  FadeFromSlot(kOpeningSlot, 0, 0, kScreenW, kScreenH, 0, 0, kFadeMs, 0);
  // The loop flag tells which effects were looping; a channel that is already playing again is not
  // restarted.
  if (sound && Screens().HasInterpreter())
    for (int32_t channel = 0; channel < kEffectChannels; ++channel)
      if (sound->GetLoopFlag(channel) && !sound->IsPlaying(channel)) sound->RestartLooping(channel);
  CPanel::OnCloseRequested();
}

// ---- Entries ---------------------------------------------------------------------------------

bool CBacklogScreen::HasVoice(int32_t entry) {
  if (entry < 0 || entry >= m_count || !Screens().SoundManager() || Host().Settings().VoiceDataPresent == 0)
    return false;
  // The last byte is forced to zero, so the name is terminated whatever the call wrote; at most 31
  // characters count.
  std::array<char, kVoiceNameBytes> name{};
  Screens().GetBacklogVoiceName(entry, name.data(), name.size());
  name.back() = '\0';
  return name[0] != '\0';
}

// Character 17 gives set 2, whose looks are cells 16, 17 and 18.
int32_t CBacklogScreen::PlateSet(int32_t entry) {
  BacklogLine line;
  if (!Screens().GetBacklogEntry(entry, line)) return 0;
  return line.character % kPlateSets;
}

// Spreads the entries evenly over the track: with 100 entries, entry 50 gives 50 * 438 / 99 = 221,
// so y is 254. Fewer than two entries return early, which also avoids a division by zero.
int32_t CBacklogScreen::ThumbY() const {
  if (m_count < 2) return kThumbTop;
  return static_cast<int32_t>(int64_t{m_first} * kThumbTravel / (m_count - 1)) + kThumbTop;
}

int32_t CBacklogScreen::ThumbHeight() const {
  CellDescriptor thumb;
  return GetCell(thumb, kPartsSlot, kThumbCell) ? thumb.height : 0;
}

// The max makes an empty backlog, with m_first at 0, count as being at the newest.
bool CBacklogScreen::AtNewest() const { return m_first == std::max(m_count - 1, 0); }

// ---- Drawing ---------------------------------------------------------------------------------

void CBacklogScreen::DrawPage(int32_t targetSlot, int32_t thumbCell, int32_t upOffset, int32_t downOffset,
                              const SurfacePoint* dragPosition) {
  // Near the end fewer rows remain: with 100 entries and m_first at 97, three are drawn.
  const int32_t shown = std::clamp(m_count - m_first, 0, kRows);
  // The clean background goes down first, since text, plates and scroll bar are blended and would
  // otherwise pile up on the previous page.
  BlitCell(targetSlot, m_backdropCell);
  FillSlot(kTextSlot, 0, 0, 0, 0);
  for (int32_t r = 0; r < shown; ++r)
    DrawBacklogEntry(m_first + r, kTextX, RowY(r), kTextSlot, kTextHeight, kTextColour, kShadowColour, 0, kTextGap);
  Blit(kBlend, kTextSlot, 0, 0, kScreenW, kScreenH, targetSlot, 0, 0);
  for (int32_t r = 0; r < shown; ++r) {
    if (!HasVoice(m_first + r)) continue;
    const int32_t set = PlateSet(m_first + r);
    BlitCell(targetSlot, m_plateCells[static_cast<size_t>(r)]);
    CellDescriptor plate;
    if (GetCellAndSet(plate, kBlend, kPartsSlot, kFirstPlateCell + 3 * set))
      BlitCellAt(plate, targetSlot, kPlateX, RowY(r));
  }
  // With fewer than two entries there is nothing to scroll, so no bar is drawn and m_thumb keeps
  // its value.
  if (m_count < 2) return;
  DrawCell(targetSlot, kBlend, kPartsSlot, kUpCell + upOffset);
  DrawCell(targetSlot, kBlend, kPartsSlot, kDownCell + downOffset);
  // The given position counts only during a drag; otherwise the thumb snaps to the place that
  // belongs to m_first.
  const int32_t y = dragPosition && m_dragging ? std::clamp(dragPosition->y, kThumbTop, kThumbTop + kThumbTravel)
                                               : ThumbY();
  CellDescriptor thumb;
  if (GetCellAndSet(thumb, kBlend, kPartsSlot, thumbCell)) BlitCellAt(thumb, targetSlot, kThumbX, y);
  // Holds the clamped position, so a drag that overshoots the track does not build up in m_thumb.
  m_thumb = {kThumbX, y};
}

// Redraws one button straight onto the canvas. The background under it is restored first because
// the looks are blended. Rows without a voice, and the scroll bar with fewer than two entries,
// draw nothing.
void CBacklogScreen::DrawLook(int32_t button, int32_t look, int32_t sound) {
  if (button >= 0 && button < kRows) {
    if (!HasVoice(m_first + button)) return;
    const int32_t set = PlateSet(m_first + button);
    BlitCell(kCanvasSlot, m_plateCells[static_cast<size_t>(button)]);
    CellDescriptor plate;
    if (GetCellAndSet(plate, kBlend, kPartsSlot, kFirstPlateCell + look + 3 * set))
      BlitCellAt(plate, kCanvasSlot, kPlateX, RowY(button));
    // Plates have no press sound here; a click on one plays the voice itself in OnButton.
    if (sound && look == LookHover) PlaySound("TITLE03", true, -1);
  } else if ((button == kUpArrow || button == kDownArrow) && m_count >= 2) {
    const int32_t normal = button == kUpArrow ? kUpCell : kDownCell;
    CellDescriptor arrow;
    if (GetCell(arrow, kPartsSlot, normal))
      Blit(kCopy, kBackgroundSlot, arrow.destX, arrow.destY, arrow.width, arrow.height, kCanvasSlot, arrow.destX,
           arrow.destY);
    DrawCell(kCanvasSlot, kBlend, kPartsSlot, normal + look);
    if (sound && look == LookHover) PlaySound("TITLE03", true, -1);
    if (sound && look == LookPressed) PlaySound("TITLE01", true, -1);
  } else if (button == kTrack && m_count >= 2) {
    CellDescriptor thumb;
    if (!GetCellAndSet(thumb, kBlend, kPartsSlot, kThumbCell + look)) return;
    Blit(kCopy, kBackgroundSlot, m_thumb.x - m_backdropCell.destX, m_thumb.y - m_backdropCell.destY, thumb.width,
         thumb.height, kCanvasSlot, m_thumb.x, m_thumb.y);
    BlitCellAt(thumb, kCanvasSlot, m_thumb.x, m_thumb.y);
  }
}

// All three looks share DrawLook; the normal look is silent whatever the sound argument says.
void CBacklogScreen::DrawButtonNormal(int32_t button, int32_t sound) { DrawLook(button, LookNormal, sound); }
void CBacklogScreen::DrawButtonHover(int32_t button, int32_t sound) { DrawLook(button, LookHover, sound); }
void CBacklogScreen::DrawButtonPressed(int32_t button, int32_t sound) { DrawLook(button, LookPressed, sound); }
