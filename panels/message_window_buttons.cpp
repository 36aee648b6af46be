/*
 * Draws a row of buttons and an animated indicator into window 0's picture and turns clicks on
 * them into calls to the host. Open binds the pictures and reads the cells, OnOpening draws the
 * first looks, and from then on OnRunning compares a fresh ReadState with the m_...Shown members,
 * which record what the picture shows, and redraws what differs. Pointer looks come through
 * DrawButton, which also notes the overlays of skip and save so that OnRunning can put them back.
 * A click on the save button leaves a request that a later OnRunning serves.
 */
#include "panels/message_window_buttons.h"

#include "core/game_rect.h"
#include "core/menu_commands.h"
#include "panels/panel_host.h"

namespace {

// Surface slots: window 0's picture (the target), the button picture, the second button picture
// with the indicator, and a copy of the window picture as it was loaded (the background).
constexpr int32_t kTargetSlot = 0;
constexpr int32_t kButtonSlot = 2;
constexpr int32_t kIndicatorSlot = 3;
constexpr int32_t kBackgroundSlot = 4;
constexpr int32_t kWindowPictureKind = 3;

constexpr int32_t kCopy = 0;
constexpr int32_t kBlend = 1;
constexpr int32_t kFirstLookCell = 1;
constexpr int32_t kFirstOverlayCell = 33;
constexpr int32_t kIdleIndicatorCell = 1;
constexpr int32_t kFirstIndicatorCell = 2;
constexpr int32_t kIndicatorFrames = 6;
constexpr uint32_t kSkipFrameMs = 100;
constexpr uint32_t kWaitFrameMs = 200;

// The buttons drawn again around a changed one, in this order.
constexpr int32_t kRedrawOrder[] = {0, 1, 2, 3, 6, 7, 4, 5};

constexpr const char* kClickSound = "TITLE01";
constexpr const char* kHoverSound = "TITLE03";
// Not shown: the confirmation screen shows its question's picture.
constexpr const char* kReturnToTitleText = "タイトルに戻ります";

bool IsButton(int32_t b) { return b >= 0 && b < CMessageWindowButtons::kButtons; }

// The signed difference keeps the comparison right when the millisecond counter wraps: with due
// 0xFFFFFFF0 and now 0x10 the difference is 0x20, so the time has passed. This holds while the two
// lie less than 2^31 ms, about 24 days, apart.
bool Passed(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

// The answer to the return-to-title question.
int ReturnToTitleAnswer(int result, void* user) {
  // user is the layer that OnButton passed as this, so the layer has to outlive the open dialog.
  // Any result other than 1 leaves the game where it is.
  if (result == 1 && user) static_cast<CMessageWindowButtons*>(user)->Host().ReturnToTitle();
  return 1;
}

}  // namespace

CMessageWindowButtons::CMessageWindowButtons(PanelHost& host) : CPanel(host) {
  m_lookRows = {0, 1, 2, 3};
}

CMessageWindowButtons::~CMessageWindowButtons() = default;

// ---- The game's state ---------------------------------------------------------------------------

bool CMessageWindowButtons::SkipByKind(int32_t kind) {
  // Kinds other than 0 and 1 count as not skipping.
  if (kind == 0) return Host().IsSkipping(false);
  if (kind == 1) return (Host().GetSkipBits() & 2) != 0;
  return false;
}

CMessageWindowButtons::GameState CMessageWindowButtons::ReadState() {
  GameState s;
  s.waitQuickKeys = Host().WaitQuickKeys() != 0;
  // The held fast key counts as skipping whatever the skip kind is, so the skip button can look
  // pressed without the skip mode itself being on.
  s.skip = Host().IsFastKeyHeld() || SkipByKind(Host().SkipKind());
  s.autoMode = Host().IsAutoMode();
  s.load = s.waitQuickKeys && Host().QuickLoadAllowed() != 0;
  s.backlog = Host().IsBacklogAvailable();
  // Unlike load, this is kept apart from waitQuickKeys, because the save look needs it only while
  // skipping.
  s.quickSave = Host().QuickSaveAllowed() != 0;
  return s;
}

bool CMessageWindowButtons::IndicatorRuns(const GameState& s) {
  // Automatic advance wins: while it is on, the indicator goes to its idle cell even if the game
  // waits for a click or skips.
  return (Host().IsClickWait() || s.skip) && !s.autoMode;
}

// ---- Opening and closing -----------------------------------------------------------------------

bool CMessageWindowButtons::Open() {
  m_lastInterpreterState = 0;
  m_indicatorFrame = 1;
  m_nextFrameTime = 0;
  m_indicatorCell = -1;
  // When an active layer is opened again, cell 1 (1 + 4 * 0 + 0, the quit button's normal look) is
  // first put back into the picture.
  if (m_active) DrawCell(kTargetSlot, kCopy, kButtonSlot, 1);
  CPanel::Open();
  // Another window's layer would draw into window 0's picture: it keeps its states only.
  if (!HasButtons()) return true;
  // Emptied before the bindings, so a failed opening leaves no cells of an earlier picture behind.
  m_cells.fill(CellDescriptor{});
  bool ok = BindAppSurface(kTargetSlot, kWindowPictureKind);
  // A picture or mask name that was not handed over is passed by and does not fail the opening;
  // one that was handed over and cannot be bound or loaded does. Window 0's picture itself is
  // required.
  if (ok && m_buttonPicture && !m_maskName.empty())
    ok = BindSurface(kButtonSlot, m_buttonPicture) && LoadHitMask(m_maskName.c_str());
  if (ok && m_secondButtonPicture) ok = BindSurface(kIndicatorSlot, m_secondButtonPicture);
  if (ok && !m_windowPictureName.empty())
    ok = LoadPicture(kBackgroundSlot, m_windowPictureName.c_str());
  if (!ok) {
    Reset();
    return false;
  }
  // A picture with fewer cells gives empty ones, which draw nothing.
  for (int32_t i = 0; i < kCells; ++i)
    GetCellAndSet(m_cells[static_cast<size_t>(i)], kCopy, kButtonSlot, i);
  return true;
}

void CMessageWindowButtons::OnOpening() {
  // A layer that could not open stays closed: the window shows without working buttons.
  if (!m_active) return;
  // The backgrounds go first: where an overlay's area takes in part of a button, restoring it
  // after the looks would wipe them.
  for (int32_t b = 0; b < kButtons; ++b) RestoreOverlay(b);
  m_skipOverlayShown = m_saveOverlayShown = 0;
  m_indicatorCell = -1;
  m_skipKind = Host().SkipKind();
  // This leaves out the held fast key, which s.skip includes. If the key is down now, the first
  // OnRunning sees the difference and draws the pressed look.
  const bool skip = SkipByKind(m_skipKind);
  const GameState s = ReadState();
  DrawLook(ButtonQuit, LookNormal);
  DrawLook(ButtonTitle, LookNormal);
  DrawLook(ButtonSettings, LookNormal);
  DrawLook(ButtonBacklog, s.backlog ? LookNormal : LookDisabled);
  m_backlogShown = s.backlog;
  DrawLook(ButtonSkip, skip ? LookPressed : LookNormal);
  m_skipShown = skip;
  DrawLook(ButtonAuto, s.autoMode ? LookPressed : LookNormal);
  m_autoShown = s.autoMode;
  DrawLook(ButtonLoad, s.load ? LookNormal : LookDisabled);
  m_loadShown = s.load;
  // Saving needs waitQuickKeys, and while skipping also the host's permission: with waitQuickKeys
  // set and quickSave off, the button is normal without skip and disabled with it.
  const bool save = s.waitQuickKeys && (!skip || s.quickSave);
  DrawLook(ButtonSave, save ? LookNormal : LookDisabled);
  m_saveShown = save;
  CPanel::OnOpening();
  // AddIdleDeadlines asks for no wake-up before this state is set.
  m_state = Running;
}

void CMessageWindowButtons::OnCloseRequested() {
  if (HasButtons()) DrawCell(kTargetSlot, kCopy, kButtonSlot, 1);
  m_indicatorCell = -1;
  Reset();
}

bool CMessageWindowButtons::Flush() {
  if (!m_dirtyFlag) return false;
  // m_dirty must be handed over before it is emptied. A left edge of 10 with an origin of 200 is
  // repainted at 210.
  Host().Repaint(rectutil::Offset(m_dirty, m_originX, m_originY));
  m_dirty = kEmptyDirty;
  m_dirtyFlag = 0;
  return true;
}

// ---- The update ------------------------------------------------------------------------------

void CMessageWindowButtons::OnRunning() {
  if (!HasButtons()) return;
  // Kept for OnButton, which picks the skip command by it.
  m_skipKind = Host().SkipKind();
  const GameState s = ReadState();
  bool drawn = false;
  if (s.skip != (m_skipShown != 0)) {
    if (s.skip) {
      drawn |= DrawLook(ButtonSkip, LookPressed);
    } else {
      drawn |= DrawLook(ButtonSkip, ButtonUnderCursor() == ButtonSkip ? LookHover : LookNormal);
      // Drawn normal without asking whether saving is possible: if waitQuickKeys is off, the test
      // further down finds m_saveShown at 1 and disables the button in this same update, before
      // the Flush.
      drawn |= DrawLook(ButtonSave, LookNormal);
      m_saveShown = 1;
    }
    // The looks just drawn cover a hover overlay that still belongs there, so it is blended on
    // again.
    if (m_skipOverlayShown) drawn |= DrawOverlay(ButtonSkip);
    if (m_saveOverlayShown) drawn |= DrawOverlay(ButtonSave);
    m_skipShown = s.skip;
  }
  // While skipping, the save look follows the host's permission, which may change from one update
  // to the next.
  if (s.skip && s.quickSave != (m_saveShown != 0)) {
    drawn |= DrawLook(ButtonSave, s.quickSave ? LookNormal : LookDisabled);
    m_saveShown = s.quickSave;
    if (m_saveOverlayShown) drawn |= DrawOverlay(ButtonSave);
  }
  if (!s.waitQuickKeys && m_saveShown == 1) {
    drawn |= DrawLook(ButtonSave, LookDisabled);
    m_saveShown = 0;
  }
  if (s.autoMode != (m_autoShown != 0)) {
    // The mode can end while the pointer rests on the button, which then goes back to hover and
    // not to normal.
    const int32_t off = ButtonUnderCursor() == ButtonAuto ? LookHover : LookNormal;
    drawn |= DrawLook(ButtonAuto, s.autoMode ? LookPressed : off);
    m_autoShown = s.autoMode;
  }
  if (s.load != (m_loadShown != 0)) {
    drawn |= DrawLook(ButtonLoad, s.load ? LookNormal : LookDisabled);
    m_loadShown = s.load;
  }
  if (s.backlog != (m_backlogShown != 0)) {
    drawn |= DrawLook(ButtonBacklog, s.backlog ? LookNormal : LookDisabled);
    m_backlogShown = s.backlog;
  }
  const uint32_t now = Host().Now();
  if (IndicatorRuns(s)) {
    if (Passed(now, m_nextFrameTime)) {
      // Open sets the frame to 1, so the first cell drawn is 2 + 1 = 3. Frame 5 gives cell 7, then
      // the frame wraps to 0 and cell 2.
      m_indicatorCell = kFirstIndicatorCell + m_indicatorFrame;
      drawn |= DrawCell(kTargetSlot, kCopy, kIndicatorSlot, m_indicatorCell);
      m_indicatorFrame = (m_indicatorFrame + 1) % kIndicatorFrames;
      // Counted from now and not from the missed time, so a late update shows one frame and does
      // not race through those it missed.
      m_nextFrameTime = now + (s.skip ? kSkipFrameMs : kWaitFrameMs);
    }
  } else if (m_indicatorCell != kIdleIndicatorCell) {
    // The idle cell stands until something draws over it.
    m_indicatorCell = kIdleIndicatorCell;
    drawn |= DrawCell(kTargetSlot, kCopy, kIndicatorSlot, kIdleIndicatorCell);
  }
  if (!m_rightHeld) {
    SurfacePoint p;
    // Polling lets the hover look follow without a mouse message; comparing with the last position
    // keeps a resting pointer from being handled at each update. The qualified call below runs the
    // base handler itself, not an override.
    if (Host().GetCursorPos(p) && (p.x != m_lastX || p.y != m_lastY)) {
      m_lastX = p.x;
      m_lastY = p.y;
      CPanel::OnMouseMove(0, &p);
    }
  }
  if (m_saveRequest && Host().QuickSaveAllowed() == 1) {
    PlaySound(kClickSound, true, -1);
    // Cleared before the screen opens, so an update that runs in the meantime would not serve the
    // request twice. Until saving is allowed the request stays pending.
    m_saveRequest = 0;
    Host().SnapshotSoundState();
    Host().OpenSaveScreen();
  }
  if (drawn) Flush();
}

void CMessageWindowButtons::AddIdleDeadlines(IdleDeadline& due) {
  if (!HasButtons() || m_active != 1 || m_state != Running) return;
  const GameState s = ReadState();
  // These tests mirror those in OnRunning. A look added there needs its test here too, or its
  // change waits until something else wakes the update.
  const bool lagging = s.skip != (m_skipShown != 0) ||
                       (s.skip && s.quickSave != (m_saveShown != 0)) ||
                       (!s.waitQuickKeys && m_saveShown == 1) ||
                       s.autoMode != (m_autoShown != 0) || s.load != (m_loadShown != 0) ||
                       s.backlog != (m_backlogShown != 0) ||
                       (m_saveRequest && Host().QuickSaveAllowed() == 1);
  if (lagging) {
    due.Now();
  } else if (!SlotSurface(kIndicatorSlot)) {
    // Without the indicator's picture its frames draw nothing: no reason to wake.
  } else if (IndicatorRuns(s)) {
    // OnRunning sets this time after each frame, 100 ms ahead while skipping and 200 ms otherwise.
    due.At(m_nextFrameTime);
  } else if (m_indicatorCell != kIdleIndicatorCell) {
    due.Now();
  }
}

// ---- Buttons -----------------------------------------------------------------------------------

int32_t CMessageWindowButtons::FilterButton(int32_t b) {
  // The mask comes from a file: only the eight buttons have looks and actions.
  if (!IsButton(b)) return NoButton;
  // The host is asked directly, not the m_...Shown members, so the answer is right even before the
  // next update has redrawn the looks.
  const bool waitQuickKeys = Host().WaitQuickKeys() != 0;
  switch (b) {
    case ButtonBacklog: return Host().IsBacklogAvailable() ? b : NoButton;
    case ButtonLoad: return Host().QuickLoadAllowed() && waitQuickKeys ? b : NoButton;
    case ButtonSave: {
      const bool skip = Host().IsFastKeyHeld() || SkipByKind(Host().SkipKind());
      // The same rule as for the save look in OnOpening, but with the held fast key counted as
      // skipping.
      if (!waitQuickKeys || (skip && Host().QuickSaveAllowed() == 0)) return NoButton;
      return b;
    }
    default: return b;
  }
}

int32_t CMessageWindowButtons::ButtonUnderCursor() {
  SurfacePoint p;
  return Host().GetCursorPos(p) ? HitTest(&p) : NoButton;
}

void CMessageWindowButtons::OnLButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (!Acts() || m_rightHeld || m_keyHeld) return;
  // Only the window with buttons decides: a window without them would stop a skip that a click
  // on window 0's skip button has just started.
  if (HasButtons() && Host().Settings().ClickStopsSkipAuto == 1 && HitTest(point) == NoButton) {
    // A running skip is stopped with the command that OnButton sends for the skip button. The
    // press then goes on to the base handler like any other.
    const int32_t kind = Host().SkipKind();
    if (kind == 0 && Host().IsSkipping(false))
      Host().SendCommand(menucmd::Skip);
    else if (kind == 1 && Host().GetSkipBits() == 3)
      Host().SendCommand(menucmd::ReadSkip);
  }
  CPanel::OnLButtonDown(flags, point);
}

void CMessageWindowButtons::OnRButtonDown(uint32_t, const SurfacePoint*) {}

void CMessageWindowButtons::OnKeyDown(uint32_t, uint32_t, uint32_t) {}

void CMessageWindowButtons::OnButton(int32_t b) {
  if (!HasButtons() || !IsButton(b)) return;
  // No sound here: OnRunning plays it when the request is served, so a click that has to wait
  // stays silent until then.
  if (b == ButtonSave) {
    // Served by the update once saving is allowed.
    m_saveRequest = 1;
    return;
  }
  if (b == ButtonTitle) {
    Host().SetScreenMode(ScreenConfirm, ConfirmReturnToTitle);
    // The click is heard only if the dialog could be shown. ReturnToTitleAnswer gets this layer
    // back as its user pointer.
    if (Host().ShowConfirmDialog(kReturnToTitleText, ReturnToTitleAnswer, this))
      PlaySound(kClickSound, true, -1);
    return;
  }
  PlaySound(kClickSound, true, -1);
  switch (b) {
    case ButtonQuit: Host().PostClose(); break;
    case ButtonSettings: Host().OpenSettingsScreen(); break;
    case ButtonBacklog: Host().OpenBacklogScreen(); break;
    case ButtonSkip: Host().SendCommand(m_skipKind == 0 ? menucmd::Skip : menucmd::ReadSkip); break;
    case ButtonAuto: Host().SendCommand(menucmd::Auto); break;
    case ButtonLoad: Host().OpenLoadScreen(); break;
    default: break;
  }
}

// ---- Looks -------------------------------------------------------------------------------------

bool CMessageWindowButtons::DrawLook(int32_t b, int32_t look) {
  if (!IsButton(b) || look < LookNormal || look > LookDisabled) return false;
  // Skip (4) pressed (2) is cell 1 + 16 + 2 = 19. The highest look, save disabled, is 1 + 28 + 3 =
  // 32, just below the first overlay cell, 33.
  return BlitCell(kTargetSlot, m_cells[static_cast<size_t>(kFirstLookCell + 4 * b + look)]);
}

bool CMessageWindowButtons::RestoreOverlay(int32_t b) {
  const CellDescriptor& c = m_cells[static_cast<size_t>(kFirstOverlayCell + b)];
  // Source and destination use the same place, so the background must have the same layout as the
  // window picture. The button number is not checked here; callers pass 0 to 7.
  return Blit(kCopy, kBackgroundSlot, c.destX, c.destY, c.width, c.height, kTargetSlot, c.destX,
              c.destY);
}

bool CMessageWindowButtons::DrawOverlay(int32_t b) {
  // A copy, because the cells in m_cells are loaded for plain copying and must stay so.
  CellDescriptor c = m_cells[static_cast<size_t>(kFirstOverlayCell + b)];
  c.mode = kBlend;
  return BlitCell(kTargetSlot, c);
}

void CMessageWindowButtons::DrawButtonNormal(int32_t b, int32_t sound) {
  DrawButton(LookNormal, b, sound);
}

void CMessageWindowButtons::DrawButtonHover(int32_t b, int32_t sound) {
  DrawButton(LookHover, b, sound);
}

void CMessageWindowButtons::DrawButtonPressed(int32_t b, int32_t sound) {
  DrawButton(LookPressed, b, sound);
}

void CMessageWindowButtons::DrawButton(int32_t look, int32_t b, int32_t sound) {
  // Disabled cannot be asked for; it is worked out below from m_saveShown and FilterButton.
  if (!IsButton(b) || look < LookNormal || look > LookPressed) return;
  if (look == LookHover && sound) PlaySound(kHoverSound, true, -1);
  int32_t used = look;
  // A running skip or auto mode keeps its pressed look under the pointer. Hovering skip while it
  // runs draws cell 19, and the overlay, cell 33 + 4 = 37, marks the hover.
  if (look != LookPressed && ((b == ButtonSkip && m_skipShown) || (b == ButtonAuto && m_autoShown)))
    used = LookPressed;
  if (b == ButtonSave && !m_saveShown) used = LookDisabled;
  // OnRunning reads these two flags to know which overlays it must blend on again.
  if (b == ButtonSkip) m_skipOverlayShown = look == LookHover;
  if (b == ButtonSave) m_saveOverlayShown = look == LookHover;
  // An overlay or a look may cover the indicator.
  m_indicatorCell = -1;
  // A press changes this one look and leaves background and neighbours alone.
  if (look == LookPressed) {
    DrawLook(b, LookPressed);
    return;
  }
  // Taking the overlay away also wipes whatever parts of the buttons lie in its area, so the looks
  // are drawn again after it.
  if (look == LookNormal) RestoreOverlay(b);
  for (int32_t other : kRedrawOrder) {
    int32_t l = used;
    if (other != b) {
      l = FilterButton(other) != NoButton ? LookNormal : LookDisabled;
      if ((other == ButtonSkip && m_skipShown) || (other == ButtonAuto && m_autoShown))
        l = LookPressed;
    }
    DrawLook(other, l);
  }
  // Last, because the overlay is blended over the finished looks; drawn earlier, they would cover
  // it.
  if (look == LookHover) DrawOverlay(b);
}

// ---- What the frame and the window set hand over ----------------------------------------------

void CMessageWindowButtons::SetOrigin(int32_t x, int32_t y) {
  m_originX = x;
  m_originY = y;
}

void CMessageWindowButtons::SetPictures(const std::string& windowPictureName,
                                        CSurface* windowPicture, int32_t width, int32_t height,
                                        CSurface* buttonPicture, const std::string& maskName,
                                        CSurface* secondButtonPicture) {
  // Nothing is bound here: the pictures and names take effect at the next Open.
  m_windowPictureName = windowPictureName;
  m_windowPicture = windowPicture;
  m_width = width;
  m_height = height;
  m_buttonPicture = buttonPicture;
  m_maskName = maskName;
  m_secondButtonPicture = secondButtonPicture;
}

void CMessageWindowButtons::SetIndicatorNames(const std::string& first, const std::string& second) {
  // A longer name is cut to 259 bytes, leaving room for a terminator within kNameBytes.
  if (!first.empty()) m_indicatorNames[0] = first.substr(0, kNameBytes - 1);
  if (!second.empty()) m_indicatorNames[1] = second.substr(0, kNameBytes - 1);
}
