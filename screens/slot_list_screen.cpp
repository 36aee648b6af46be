/*
 * Shows save slots ten to a page, with tabs to change the page, and asks a yes or no question
 * about the row that is chosen. Open loads the pictures and notes which slots are used; OnOpening
 * then draws rows and button looks into a work surface, from which whole pages are put together
 * and faded in. m_view decides which buttons count and are drawn. Choosing a row saves the canvas
 * and leads to the question, whose yes goes to OnYes and whose no fades back to the saved list.
 * The work rows must hold the page's slots before the list is drawn from them.
 */
#include "screens/slot_list_screen.h"

#include <string>
#include <vector>

#include "panels/panel_host.h"
#include "save/save_file.h"
#include "screens/slot_text.h"

namespace {

constexpr int32_t kCopy = 0;
constexpr int32_t kBlend = 1;
constexpr int32_t kScreenW = 800, kScreenH = 600;
constexpr int32_t kWorkWidth = 408;
constexpr int32_t kRowStep = 104;       // rows in the work surface and on the screen
// Ten rows of 104 end at 1040, so the looks start right below them.
constexpr int32_t kLooksTop = 1040;     // the button looks below the ten rows
constexpr int32_t kThumbW = 112, kThumbH = 84;
constexpr int32_t kQuestionThumbX = 222, kQuestionThumbY = 202;
constexpr int32_t kQuestionDateX = 444, kQuestionDateY = 202;
constexpr int32_t kRowDateX = 244, kRowDateOffset = 10;
// Text under a date at x 244 begins at 172, and under the question's date at 444 it begins at 372.
constexpr int32_t kTextIndent = 72;     // the title and lines start left of the date
constexpr int32_t kLineStep = 22;
constexpr int32_t kTextHeight = 16;
constexpr uint32_t kLightColour = 0xEEE4DC;  // red 238, green 228, blue 220
constexpr uint32_t kDarkColour = 0x412313;   // red 65, green 35, blue 19
constexpr int32_t kBadgeCell = 25, kRowFrameCell = 27;
constexpr int32_t kListCursor = 3;
constexpr uint32_t kOpenFadeMs = 400, kStepFadeMs = 200;
constexpr int32_t kStoredVolume = -1;
constexpr int32_t kNoLook = 3;  // the disabled look: never used by the lists

constexpr const char* kPartsPicture = "sl_p.ggp";
constexpr const char* kListMask = "sl_mask.GGD";
constexpr const char* kQuestionMask = "slk_mask.GGD";
constexpr const char* kClickSound = "TITLE01";
constexpr const char* kBackSound = "TITLE02";
constexpr const char* kHoverSound = "TITLE03";

// The cells of the normal, hover and pressed looks of buttons 10..18 in the parts picture.
constexpr std::array<int32_t, 9> kFirstCell = {1, 4, 7, 10, 13, 16, 28, 19, 22};
// The looks are composed one row per button in this order.
constexpr std::array<int32_t, 9> kLookOrder = {10, 11, 12, 13, 14, 15, 17, 18, 16};

bool IsRow(int32_t b) { return b >= 0 && b < CSlotListScreen::kRows; }
// Tabs are not one run of numbers: 10..14 stand for pages 0..4, then comes the back button at 15,
// and the sixth tab is 16. Hence the extra test here and in PageOfTab.
bool IsTab(int32_t b) {
  return (b >= CSlotListScreen::kFirstTab && b < CSlotListScreen::kBack) ||
         b == CSlotListScreen::kSixthTab;
}
int32_t PageOfTab(int32_t b) { return b == CSlotListScreen::kSixthTab ? 5 : b - 10; }

// Rows 0..4 form the left column and 5..9 the right one. Row 7 stands at x 392, y 72 + 104 * 2 =
// 280.
SurfacePoint RowPlace(int32_t r) { return {r < 5 ? 0 : 392, 72 + kRowStep * (r % 5)}; }

}  // namespace

CSlotListScreen::CSlotListScreen(PanelHost& host, SystemScreenHost& screens,
                                 const SlotListKind& kind)
    : CSystemScreen(host, screens), m_kind(kind) {
  // m_looks holds four stretches of kButtons cells, one for each look; these are their starting
  // offsets, to which Look adds the button.
  m_lookRows = {0, kButtons, 2 * kButtons, 3 * kButtons};
}

// A slot outside the list counts as unused, so callers need no range check of their own.
bool CSlotListScreen::IsUsed(int32_t slot) const {
  return slot >= 0 && slot < SlotCount() && m_used[static_cast<size_t>(slot)] != 0;
}

// Neither index is checked. DrawLook gets here only with a button that DrawsInView has accepted.
const CellDescriptor& CSlotListScreen::Look(int32_t row, int32_t button) const {
  return m_looks[static_cast<size_t>(m_lookRows[static_cast<size_t>(row)] + button)];
}
CellDescriptor& CSlotListScreen::Look(int32_t row, int32_t button) {
  return m_looks[static_cast<size_t>(m_lookRows[static_cast<size_t>(row)] + button)];
}

bool CSlotListScreen::IsCurrentTab(int32_t button) const {
  return IsTab(button) && PageOfTab(button) == m_page;
}

// ---- Opening ---------------------------------------------------------------------------------

bool CSlotListScreen::Open() {
  if (!CPanel::Open()) {
    m_view = ViewNone;
    Reset();
    return false;
  }
  m_view = ViewList;
  m_chosenSlot = -1;
  // The number comes from the save file's time stamps: only a slot of the first five pages
  // chooses the page.
  const int32_t newest = Screens().FindNewestSlot();
  // Slot 37 opens page 3 with the badge on row 7. A number outside 0..49 becomes -1: the first
  // page is shown and no row gets the badge.
  m_newestSlot = newest >= 0 && newest < 5 * kRows ? newest : -1;
  m_page = m_newestSlot < 0 ? 0 : m_newestSlot / kRows;
  // The flags are read once here and then kept; MarkSaved updates the one that changes while the
  // screen is open.
  m_used.fill(0);
  for (int32_t slot = 0; slot < SlotCount(); ++slot)
    m_used[static_cast<size_t>(slot)] = Host().IsSlotUsed(slot) ? 1 : 0;
  // A picture that is missing is named to the player; the screen opens without it.
  BindAppSurface(kCanvas, 0);
  LoadPicture(kBackground, m_kind.background);
  LoadPicture(kParts, kPartsPicture);
  // The sheet holds the slots' thumbnails one below another, 84 pixels each, as Compose cuts them.
  BindAppSurface(kSheet, 1);
  CreateSurface(kWork, kWorkWidth, m_kind.workHeight);
  CreateSurface(kBefore, kScreenW, kScreenH);
  CreateSurface(kComposition, kScreenW, kScreenH);
  LoadOwnPictures();
  // Takes the canvas as it is when a row is chosen, so that ReturnToList can fade back without
  // composing the page again.
  CreateSurface(kSavedList, kScreenW, kScreenH);
  LoadHitMask(kListMask);
  SetNavigationTable();
  return true;
}

void CSlotListScreen::SetNavigationTable() {
  const bool sixthPage = m_kind.pages > 5;
  // The same four neighbours are given for both sets of directions.
  auto set = [this](int32_t n, int32_t up, int32_t down, int32_t left, int32_t right) {
    SetNavigation(n, up, down, left, right, up, down, left, right);
  };
  set(0, 15, 1, 15, 5);
  // Left and right run through the rows in reading order across both columns: going right from 0
  // visits 5, 1, 6, 2, 7, 3, 8, 4, 9 and then the first tab.
  for (int32_t n = 1; n <= 4; ++n) set(n, n - 1, n + 1, n + 4, n + 5);
  for (int32_t n = 5; n <= 8; ++n) set(n, n - 1, n + 1, n - 5, n - 4);
  set(9, 8, 10, 4, 10);
  for (int32_t n = 10; n <= 13; ++n) set(n, n - 1, n + 1, n - 1, n + 1);
  // A sixth tab is linked in between tab 14 and the back button 15, although its number is 16.
  // Without it 14 and 15 are neighbours.
  if (sixthPage) {
    set(14, 13, 16, 13, 16);
    set(15, 16, 0, 16, 0);
    set(16, 14, 15, 14, 15);
  } else {
    set(14, 13, 15, 13, 15);
    set(15, 14, 0, 14, 0);
    set(16, 0, 0, 0, 0);
  }
  set(kYes, kNo, kNo, kNo, kNo);
  set(kNo, kYes, kYes, kYes, kYes);
}

void CSlotListScreen::OnOpening() {
  CPanel::OnOpening();
  Compose();
  m_inactive = 0;
  // Set after the opening fade; the mouse button and wheel handlers do nothing before the state is
  // Running.
  m_state = Running;
}

void CSlotListScreen::Compose() {
  Blit(kCopy, kCanvas, 0, 0, kScreenW, kScreenH, kBefore, 0, 0);
  Blit(kCopy, kCanvas, 0, 0, kScreenW, kScreenH, kComposition, 0, 0);
  // Slots at the same place on different pages share a place in the work surface. Slot 13 is cut
  // from the sheet at y 1092 and goes to y 322, in row 3.
  for (int32_t slot = 0; slot < SlotCount(); ++slot)
    SetPart(m_thumbnailCells[static_cast<size_t>(slot)], kCopy, kSheet, 0, kThumbH * slot, kThumbW,
            kThumbH, 26, kRowStep * RowOf(slot) + 10);
  // Badge and frame belong to the row, not to the slot, so one set serves all pages. They must be
  // ready before DrawSlotRow, which takes the row's place and size from the frame.
  for (int32_t r = 0; r < kRows; ++r) {
    CellDescriptor& badge = m_badgeCells[static_cast<size_t>(r)];
    CellDescriptor& frame = m_rowCells[static_cast<size_t>(r)];
    GetCellAndSet(badge, kBlend, kParts, kBadgeCell);
    badge.destX = 152;
    badge.destY = 8 + kRowStep * r;
    GetCellAndSet(frame, kBlend, kParts, kRowFrameCell);
    frame.destX = RowPlace(r).x;
    frame.destY = RowPlace(r).y;
  }
  // The normal look of a row is its strip of the work surface. When the page changes, redrawing
  // the strips is enough and these cells stay as they are.
  for (int32_t r = 0; r < kRows; ++r) {
    DrawSlotRow(kRows * m_page + r);
    const CellDescriptor& frame = m_rowCells[static_cast<size_t>(r)];
    SetPart(Look(LookNormal, r), kCopy, kWork, 0, kRowStep * r, frame.width, frame.height,
            frame.destX, frame.destY);
  }
  ComposeLooks();
  ComposeBelowLooks();
  DrawListInto(kComposition, m_page);
  Screens().SetCursorShape(kListCursor);
  // RestoreCursorAndMenu puts back both the menu permission and the cursor changed here.
  SetMenuAllowed(0);
  FadeFromSlot(kComposition, 0, 0, kScreenW, kScreenH, 0, 0, kOpenFadeMs, 0);
}

void CSlotListScreen::ComposeLooks() {
  // Starts the layout below the rows, so the looks do not overwrite them.
  m_layoutHeight = kLooksTop;
  for (size_t i = 0; i < kLookOrder.size(); ++i) {
    const int32_t b = kLookOrder[i];
    // The sixth tab stands last in kLookOrder, so leaving it out moves no other button.
    if (b == kSixthTab && m_kind.pages <= 5) continue;
    // The three looks are consecutive cells: button 16 has index 6 and uses 28, 29 and 30.
    const int32_t first = kFirstCell[static_cast<size_t>(b - kFirstTab)];
    // Yes and no are shown on the question picture, so their looks are composed over that and not
    // over the list's background.
    const int32_t background = b == kYes || b == kNo ? kQuestion : kBackground;
    ButtonStateImages record;
    SetButtonImages(record, background, kParts, first, first + 1, first + 2, -1);
    DrawFourParts(kWork, record);
    for (int32_t look = LookNormal; look < kNoLook; ++look)
      Look(look, b) = record.looks[static_cast<size_t>(look)];
  }
}

// The page is a parameter because ChangePage calls this while m_page still names the old one. It
// chooses the pressed tab only; the rows come from the work surface, already drawn by the caller.
void CSlotListScreen::DrawListInto(int32_t target, int32_t page) {
  const CSurface* background = SlotSurface(kBackground);
  if (background)
    Blit(kCopy, kBackground, 0, 0, background->Width(), background->Height(), target, 0, 0);
  for (int32_t r = 0; r < kRows; ++r) BlitCell(target, Look(LookNormal, r));
  for (int32_t p = 0; p < m_kind.pages; ++p)
    BlitCell(target, Look(p == page ? LookPressed : LookNormal, TabOfPage(p)));
  BlitCell(target, Look(LookNormal, kBack));
}

// ---- Rows and texts --------------------------------------------------------------------------

void CSlotListScreen::DrawSlotRow(int32_t slot) {
  if (slot < 0 || slot >= SlotCount()) return;
  const int32_t r = RowOf(slot);
  const int32_t y0 = kRowStep * r;
  const CellDescriptor& frame = m_rowCells[static_cast<size_t>(r)];
  // The background wipes whatever slot of another page was in this strip. An unused slot is
  // finished with that.
  Blit(kCopy, kBackground, frame.destX, frame.destY, frame.width, frame.height, kWork, 0, y0);
  if (!IsUsed(slot)) return;
  BlitCellAt(m_thumbnailCells[static_cast<size_t>(slot)], kWork, 26, y0 + 10);
  if (slot == m_newestSlot) BlitCellAt(m_badgeCells[static_cast<size_t>(r)], kWork, 152, y0 + 8);
  DrawSlotDetails(kWork, kRowDateX, y0 + kRowDateOffset, slot);
}

// The light copy, one pixel to the right and down, goes first so that the dark text lies over it.
void CSlotListScreen::DrawShadowedText(int32_t target, int32_t x, int32_t y,
                                       const std::string& text) {
  if (text.empty()) return;
  DrawText(target, x + 1, y + 1, text.c_str(), 0, kTextHeight, kLightColour, false);
  DrawText(target, x, y, text.c_str(), 0, kTextHeight, kDarkColour, false);
}

void CSlotListScreen::DrawSlotDetails(int32_t target, int32_t dateX, int32_t dateY, int32_t slot) {
  SaveTime time;
  if (GetSlotDate(slot, time)) DrawShadowedText(target, dateX, dateY, slottext::DateLine(time));
  const int32_t x = dateX - kTextIndent;
  int32_t y = dateY + kLineStep;
  size_t lines = 3;
  if (m_mode == SlotTitleMode) {
    std::string title;
    if (GetSlotTitle(slot, title)) DrawShadowedText(target, x, y, slottext::TitleLine(title));
    // The line is used up even without a title, so the text keeps its place.
    y += kLineStep;
    lines = 2;
  }
  std::string text;
  if (!GetSlotText(slot, text)) return;
  for (const std::string& line : slottext::TextLines(text, lines)) {
    DrawShadowedText(target, x, y, line);
    y += kLineStep;
  }
}

// ---- Buttons ---------------------------------------------------------------------------------

int32_t CSlotListScreen::FilterButton(int32_t button) {
  // The view decides first: with the question open no button of the list gets through, whatever
  // the mask says.
  if (m_view == ViewQuestion) {
    if (button == kYes || button == kNo) return button;
    // The question's mask holds 0 for yes and 1 for no.
    if (button == 0 || button == 1) return button + kYes;
    return NoButton;
  }
  if (m_view != ViewList) return NoButton;
  // Mask bytes come from a file: only the list's own buttons pass.
  if (button < 0 || button > kSixthTab) return NoButton;
  // Unused rows can be chosen only in a kind of list that allows empty rows.
  if (IsRow(button))
    return m_kind.emptyRows || IsUsed(kRows * m_page + button) ? button : NoButton;
  // The tab of the page on show is refused, so it cannot be chosen again.
  return IsCurrentTab(button) ? NoButton : button;
}

void CSlotListScreen::OnButton(int32_t button) {
  if (IsTab(button)) {
    // A tab beyond the kind's last page does nothing.
    if (m_view == ViewList && PageOfTab(button) < m_kind.pages) ChangePage(PageOfTab(button));
    return;
  }
  if (IsRow(button) && m_view == ViewList) {
    const int32_t slot = kRows * m_page + button;
    if (!m_kind.emptyRows && !IsUsed(slot)) return;
    m_chosenSlot = slot;
    PlaySound(kClickSound, true, kStoredVolume);
    // Two copies with different uses: kSavedList is kept for the way back, while the question is
    // drawn over the one in kComposition.
    Blit(kCopy, kCanvas, 0, 0, kScreenW, kScreenH, kSavedList, 0, 0);
    Blit(kCopy, kCanvas, 0, 0, kScreenW, kScreenH, kComposition, 0, 0);
    DrawQuestion();
    return;
  }
  // Yes and no count only while the question is open; the back button passes in any view.
  if (m_view != ViewQuestion && button != kBack) return;
  switch (button) {
    case kBack:
      PlaySound(kBackSound, true, kStoredVolume);
      m_state = CloseRequested;
      break;
    case kYes:
      OnYes();
      break;
    case kNo:
      PlaySound(kBackSound, true, kStoredVolume);
      ReturnToList();
      break;
    default:
      break;
  }
}

void CSlotListScreen::ChangePage(int32_t page) {
  if (page == m_page) return;
  // The new page's rows replace the old ones in the work surface first, since DrawListInto copies
  // them from there.
  for (int32_t r = 0; r < kRows; ++r) DrawSlotRow(kRows * page + r);
  DrawListInto(kComposition, page);
  m_page = page;
  PlaySound(kClickSound, true, kStoredVolume);
  FadeFromSlot(kComposition, 0, 0, kScreenW, kScreenH, 0, 0, kStepFadeMs, 0);
}

// Builds the question over the canvas copy that OnButton left in kComposition, then fades it in
// and switches mask and view. The text comes from textSlot, the picture and the thumbnail from the
// caller.
void CSlotListScreen::ShowQuestion(int32_t pictureSlot, const CellDescriptor& thumbnail,
                                   int32_t textSlot) {
  if (const CSurface* picture = SlotSurface(pictureSlot))
    Blit(kBlend, pictureSlot, 0, 0, picture->Width(), picture->Height(), kComposition, 0, 0);
  BlitCellAt(thumbnail, kComposition, kQuestionThumbX, kQuestionThumbY);
  DrawSlotDetails(kComposition, kQuestionDateX, kQuestionDateY, textSlot);
  // Yes is drawn hovered because it receives the focus below.
  BlitCell(kComposition, Look(LookHover, kYes));
  BlitCell(kComposition, Look(LookNormal, kNo));
  FadeFromSlot(kComposition, 0, 0, kScreenW, kScreenH, 0, 0, kStepFadeMs, 0);
  // This mask counts yes and no from 0, which FilterButton translates once m_view is ViewQuestion.
  LoadHitMask(kQuestionMask);
  m_lastActivated = m_hovered = m_pressed = NoButton;
  m_focus = kYes;
  m_view = ViewQuestion;
}

void CSlotListScreen::ReturnToList() {
  FadeFromSlot(kSavedList, 0, 0, kScreenW, kScreenH, 0, 0, kStepFadeMs, 0);
  LoadHitMask(kListMask);
  // Has to come before the drawing below: DrawsInView refuses rows while the question is the view.
  m_view = ViewList;
  const SurfacePoint pointer{m_lastPointerX, m_lastPointerY};
  m_hovered = HitTest(&pointer);
  // The saved canvas dates from the moment of choosing and may show the chosen row with its frame,
  // so it is drawn normal before the button now under the pointer is highlighted.
  if (m_chosenSlot >= 0) DrawButtonNormal(RowOf(m_chosenSlot), 0);
  if (m_hovered != NoButton) DrawButtonHover(m_hovered, 0);
  m_focus = m_pressed = NoButton;
  Flush();
}

// Moves the badge to a slot just saved. The slot must be valid and on the page shown, as its row
// is drawn without a test. The rows go into kSavedList and not onto the canvas, so the change
// appears with ReturnToList.
void CSlotListScreen::MarkSaved(int32_t slot) {
  const int32_t previous = m_newestSlot;
  m_used[static_cast<size_t>(slot)] = 1;
  // Must be set before the rows are drawn, because DrawSlotRow compares with it to place the
  // badge; that is why the old value is kept in `previous`.
  m_newestSlot = slot;
  // The badge leaves the previous newest row when that row is on this page.
  if (previous >= 0 && previous != slot && previous / kRows == m_page) {
    DrawSlotRow(previous);
    BlitCell(kSavedList, Look(LookNormal, RowOf(previous)));
  }
  DrawSlotRow(slot);
  BlitCell(kSavedList, Look(LookNormal, RowOf(slot)));
  Flush();
}

void CSlotListScreen::RestoreCursorAndMenu() {
  SetMenuAllowed(m_savedMenuByte);
  Screens().SetCursorShape(m_savedCursor);
}

// ---- Drawing buttons -------------------------------------------------------------------------

bool CSlotListScreen::DrawsInView(int32_t button) const {
  // The list's buttons are not drawn over the question, nor the question's over the list.
  if (button == kYes || button == kNo) return m_view == ViewQuestion;
  if (button == kBack) return true;
  if (m_view != ViewList) return false;
  if (IsRow(button)) return m_kind.emptyRows || IsUsed(kRows * m_page + button);
  // The current tab is left out, so it keeps the pressed look DrawListInto gave it.
  return IsTab(button) && PageOfTab(button) < m_kind.pages && !IsCurrentTab(button);
}

void CSlotListScreen::DrawLook(int32_t button, int32_t look) {
  if (!DrawsInView(button)) return;
  if (IsRow(button)) {
    // The frame is blended, so the plain row is laid down first; otherwise repeated drawing would
    // pile one frame on another. Hover and pressed look the same for a row.
    BlitCell(kCanvas, Look(LookNormal, button));
    if (look != LookNormal) BlitCell(kCanvas, m_rowCells[static_cast<size_t>(button)]);
    return;
  }
  BlitCell(kCanvas, Look(look, button));
}

void CSlotListScreen::DrawButtonNormal(int32_t button, int32_t) { DrawLook(button, LookNormal); }

void CSlotListScreen::DrawButtonHover(int32_t button, int32_t sound) {
  // HitTest results are passed on unchecked, NoButton among them, so numbers without a cell are
  // stopped here.
  if (button < 0 || button >= kButtons) return;
  DrawLook(button, LookHover);
  if (sound) PlaySound(kHoverSound, true, kStoredVolume);
}

void CSlotListScreen::DrawButtonPressed(int32_t button, int32_t) { DrawLook(button, LookPressed); }

// ---- Mouse and keys --------------------------------------------------------------------------

void CSlotListScreen::OnRButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (m_active != 1 || m_state != Running || m_leftHeld || m_keyHeld) return;
  CPanel::OnRButtonDown(flags, point);
  // The right button steps back one level: from the question to the list, and from the list out of
  // the screen.
  const int32_t button = m_view == ViewQuestion ? kNo : kBack;
  m_pressed = button;
  DrawButtonPressed(button, 1);
  OnButton(button);
  m_lastActivated = button;
  Flush();
}

void CSlotListScreen::OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) {
  // Escape makes the same choice as the right button.
  m_pressed = m_view == ViewQuestion ? kNo : kBack;
  CPanel::OnEscapePressed(vk, repeat, flags);
}

void CSlotListScreen::OnMouseWheel(uint32_t, int32_t delta, const SurfacePoint* point) {
  if (m_active != 1 || m_state != Running || m_view != ViewList) return;
  if (m_leftHeld || m_rightHeld || m_keyHeld || delta == 0) return;
  const int32_t tab = TabOfPage(delta < 0 ? NextPage() : PreviousPage());
  m_focus = tab;
  // The hovered row loses its frame before the page changes, while the work surface still holds
  // its slot.
  if (IsRow(m_hovered)) {
    DrawButtonNormal(m_hovered, 0);
    m_hovered = NoButton;
  }
  OnButton(tab);
  m_lastActivated = tab;
  // The pointer may now lie over a different slot or an unused one, so it is tested again; without
  // a point its last known place serves.
  const SurfacePoint pointer = point ? *point : SurfacePoint{m_lastPointerX, m_lastPointerY};
  m_hovered = HitTest(&pointer);
  DrawButtonHover(m_hovered, 0);
  Flush();
}

// Pressing only notes the tab in m_pressed; the page turns when the key is released.
void CSlotListScreen::OnPageUpPressed(uint32_t, uint32_t, uint32_t) {
  if (m_view != ViewList) return;
  m_pressed = TabOfPage(PreviousPage());
  Flush();
}

void CSlotListScreen::OnPageDownPressed(uint32_t, uint32_t, uint32_t) {
  if (m_view != ViewList) return;
  m_pressed = TabOfPage(NextPage());
  Flush();
}

void CSlotListScreen::OnPageUpReleased(uint32_t, uint32_t, uint32_t) { PageKeyReleased(); }
void CSlotListScreen::OnPageDownReleased(uint32_t, uint32_t, uint32_t) { PageKeyReleased(); }

void CSlotListScreen::PageKeyReleased() {
  // A release that does not follow a noted tab, or comes with the question open, is ignored.
  if (m_view != ViewList || !IsTab(m_pressed)) return;
  const int32_t tab = m_pressed;
  // Drawn normal before OnButton, since afterwards the tab is the current one and DrawsInView
  // refuses it. The hover call below then leaves its pressed look alone for the same reason.
  DrawButtonNormal(tab, 0);
  OnButton(tab);
  m_lastActivated = tab;
  m_hovered = tab;
  m_pressed = NoButton;
  const SurfacePoint pointer{m_lastPointerX, m_lastPointerY};
  m_focus = HitTest(&pointer);
  DrawButtonHover(m_hovered, 0);
  Flush();
}
