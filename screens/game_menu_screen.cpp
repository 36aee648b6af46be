/*
 * Runs the menu as a sequence of states steered by m_slide. Open loads the pictures, OnOpening
 * starts the slide in and waits in Closing, and OnClosing moves on to Running when the motions
 * end. The close button sends the menu through Closing again, this time sliding out and ending in
 * CloseRequested, while the other buttons go there directly. FilterButton decides which buttons
 * can be used, and both the slide and the drawing ask it. OnButton wipes the menu off the canvas
 * with the snapshot, so closing itself repaints nothing.
 */
#include "screens/game_menu_screen.h"

#include "panels/panel_host.h"

namespace {

constexpr int32_t kCanvas = 0;
constexpr int32_t kPicture = 2;
constexpr int32_t kSnapshot = 7;
constexpr int32_t kWork = 9;
constexpr int32_t kWorkWidth = 512;
constexpr int32_t kWorkHeight = 480;
constexpr int32_t kSnapshotKind = 2;
constexpr int32_t kCopy = 0;

constexpr int32_t kPictureName = 0;
constexpr int32_t kMaskName = 1;
constexpr const char* kDefaultPicture = "MENU.ggp";
constexpr const char* kDefaultMask = "menu_s.GGD";
constexpr const char* kClickSound = "TITLE01";
constexpr const char* kHoverSound = "TITLE03";
constexpr int32_t kStoredVolume = -1;
constexpr int32_t kMenuCursor = 3;

constexpr int32_t kSave = 0, kLoad = 1, kSettings = 2, kBacklog = 3, kClose = 4;
constexpr int32_t kSlidingButtons = 4;
// Buttons slide between their places and this x.
constexpr int32_t kSlideX = 640;
constexpr int32_t kSlideMs = 150;
// Indexed by button, so load starts first and backlog last. With 150 ms of travel the last one
// arrives 99 + 150 = 249 ms after the start.
constexpr int32_t kSlideDelayMs[kSlidingButtons] = {66, 33, 66, 99};

// Cells of button b in the button picture: normal 4b + 1, hover, pressed, disabled after it.
constexpr int32_t FirstCell(int32_t b) { return 4 * b + 1; }

bool IsMenuButton(int32_t b) { return b >= 0 && b < CGameMenuScreen::kButtons; }

}  // namespace

CGameMenuScreen::CGameMenuScreen(PanelHost& host, SystemScreenHost& screens)
    : CSystemScreen(host, screens) {
  // The defaults are only names here; Open reads them through Name, so a name replaced before then
  // takes effect.
  SetName(kPictureName, kDefaultPicture);
  SetName(kMaskName, kDefaultMask);
  SetName(2, "");
}

bool CGameMenuScreen::Open() {
  bool ok = CPanel::Open() && BindAppSurface(kCanvas, 0) && LoadPicture(kPicture, Name(kPictureName)) &&
            BindAppSurface(kSnapshot, kSnapshotKind) && CreateSurface(kWork, kWorkWidth, kWorkHeight) &&
            LoadHitMask(Name(kMaskName)) && SetRingNavigation(kButtons);
  // The looks float over the game display itself.
  for (int32_t b = 0; ok && b < kButtons; ++b)
    ok = SetButtonImages(m_looks[static_cast<size_t>(b)], kCanvas, kPicture, FirstCell(b),
                         FirstCell(b) + 1, FirstCell(b) + 2, FirstCell(b) + 3);
  // The chain and the loop above stop at the first failure, and this one Reset gives up whatever
  // had been acquired.
  if (!ok) {
    Reset();
    return false;
  }
  SetDefaultButton(0);
  // A SlideOut left from the last closing would make FilterButton refuse each button and DrawLook
  // draw nothing.
  m_slide = SlideNone;
  return true;
}

// Returns the button itself when it may be used, else NoButton. Nothing can be used while the menu
// slides out.
int32_t CGameMenuScreen::FilterButton(int32_t button) {
  if (m_slide == SlideOut) return NoButton;
  SystemScreenHost& screens = Screens();
  switch (button) {
    case kSave: return screens.QuickSaveAllowed() ? button : NoButton;
    case kLoad: return screens.QuickLoadAllowed() ? button : NoButton;
    case kBacklog: return screens.IsBacklogAvailable() ? button : NoButton;
    case kSettings:
    case kClose: return button;
    default: return NoButton;
  }
}

void CGameMenuScreen::OnOpening() {
  SetPart(m_restore, kCopy, kSnapshot, 0, 0, 800, 600, 0, 0);
  // The looks take the canvas as their background, so they are prepared before anything of the
  // menu is drawn on it.
  for (ButtonStateImages& looks : m_looks) {
    if (!DrawFourParts(kWork, looks)) {
      Reset();
      return;
    }
  }
  // The close button does not slide, so it is drawn in its place at once.
  BlitCell(kCanvas, m_looks[kClose].looks[LookNormal]);
  SlideButtons(false);
  Screens().SetCursorShape(kMenuCursor);
  SetMenuAllowed(0);
  Flush();
  CPanel::OnOpening();
  m_inactive = 0;
  // The menu waits in Closing while its buttons move.
  m_state = Closing;
}

void CGameMenuScreen::SlideButtons(bool out) {
  for (int32_t b = 0; b < kSlidingButtons; ++b) {
    const bool shown = b == kSettings || FilterButton(b) != NoButton;
    CellDescriptor cell;
    // This relies on ButtonLook counting in the order of the cells: a disabled load button is 5 +
    // 3 = cell 8. A button whose cell is missing is left out and the others still slide.
    if (!GetCell(cell, kPicture, FirstCell(b) + (shown ? LookNormal : LookDisabled))) continue;
    const SurfacePoint place{cell.destX, cell.destY}, aside{kSlideX, cell.destY};
    const SurfacePoint& from = out ? place : aside;
    const SurfacePoint& to = out ? aside : place;
    StartMotion(kPicture, cell.srcX, cell.srcY, cell.width, cell.height, from.x, from.y, to.x, to.y,
                kSlideMs, kSlideDelayMs[b]);
  }
  // Set only after the loop: with SlideOut already in place FilterButton would answer NoButton,
  // and save, load and backlog would leave looking disabled.
  m_slide = out ? SlideOut : SlideIn;
}

void CGameMenuScreen::OnClosing() {
  // Either slide has to end first; m_slide then tells which of the two it was.
  if (m_motionPhase) return;
  if (m_slide == SlideIn) {
    m_state = Running;
    // Mouse moves are ignored during the slide, so the button under a resting pointer has to be
    // looked up now.
    HoverUnderPointer();
  } else if (m_slide == SlideOut) {
    m_inactive = 1;
    m_state = CloseRequested;
  }
  Flush();
}

void CGameMenuScreen::OnCloseRequested() {
  m_inactive = 1;
  Screens().SetCursorShape(m_savedCursor);
  SetMenuAllowed(m_savedMenuByte);
  Reset();
}

void CGameMenuScreen::OnLButtonDown(uint32_t flags, const SurfacePoint* point) {
  // A click during the slide puts the buttons at their places and then counts as usual.
  if (m_motionPhase) FinishMotions();
  CPanel::OnLButtonDown(flags, point);
}

void CGameMenuScreen::OnRButtonDown(uint32_t flags, const SurfacePoint* point) {
  // A right click is dropped while the left button or a key is held, so it cannot close the menu
  // in the middle of another press.
  if (!Acts() || m_leftHeld || m_keyHeld) return;
  if (!CloseUnlessSliding()) CPanel::OnRButtonDown(flags, point);
}

void CGameMenuScreen::OnMouseMove(uint32_t flags, const SurfacePoint* point) {
  if (m_motionPhase) return;
  CPanel::OnMouseMove(flags, point);
}

void CGameMenuScreen::OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!CloseUnlessSliding()) CPanel::OnEscapePressed(vk, repeat, flags);
}

bool CGameMenuScreen::CloseUnlessSliding() {
  if (m_motionPhase) {
    FinishMotions();
    return false;
  }
  // Once the buttons have slid out the menu is already on its way.
  if (m_slide != SlideOut) {
    m_lastActivated = kClose;
    OnButton(kClose);
    Flush();
  }
  // After the slide out this is true as well, so the callers do not hand the input to the panel.
  return true;
}

void CGameMenuScreen::OnButton(int32_t button) {
  if (!IsMenuButton(button)) return;
  if (button == kSave && !Screens().QuickSaveAllowed()) return;
  PlaySound(kClickSound, true, kStoredVolume);
  // The menu leaves the display at once.
  BlitCell(kCanvas, m_restore);
  SystemScreenHost& screens = Screens();
  switch (button) {
    case kSave: screens.OpenSaveScreen(); break;
    case kLoad: screens.OpenLoadScreen(); break;
    case kSettings: screens.OpenSettingsScreen(); break;
    case kBacklog: screens.OpenBacklogScreen(); break;
    default:
      // Only the close button gets here, as IsMenuButton has turned away other values.
      SlideButtons(true);
      m_state = Closing;
      return;
  }
  // The screen opened sits above the menu; when it closes the game is back.
  m_state = CloseRequested;
}

void CGameMenuScreen::DrawLook(int32_t button, ButtonLook look) {
  if (m_slide == SlideOut || !IsMenuButton(button)) return;
  const bool mayBeOff = button == kSave || button == kLoad || button == kBacklog;
  // Asked at each draw, so a button that has become unavailable shows as disabled at its next
  // redraw, whichever look was requested.
  if (mayBeOff && FilterButton(button) == NoButton) look = LookDisabled;
  BlitCell(kCanvas, m_looks[static_cast<size_t>(button)].looks[look]);
}

void CGameMenuScreen::DrawButtonNormal(int32_t button, int32_t) { DrawLook(button, LookNormal); }

void CGameMenuScreen::DrawButtonHover(int32_t button, int32_t sound) {
  if (m_slide == SlideOut || !IsMenuButton(button)) return;
  DrawLook(button, LookHover);
  if (sound) PlaySound(kHoverSound, true, kStoredVolume);
}

void CGameMenuScreen::DrawButtonPressed(int32_t button, int32_t) { DrawLook(button, LookPressed); }
