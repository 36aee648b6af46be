// The main window's input: every click, pointer move, wheel turn and key of the game arrives here
// and goes on to the system screens while one is open, else to the message windows (through the
// screen manager), the choice hotspots, and the script through the click advance and the
// interpreter's modes. The accelerator keys become menu commands before any key handler sees
// them.

#include <cstdint>

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
#include "core/menu_commands.h"
#include "graphics/screen_manager.h"
#include "screens/system_screen_stack.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "script/script_interpreter.h"

namespace {

constexpr int32_t kChoiceControlOpcode = 24;
constexpr int kClientWidth = CScreenManager::kScreenWidth;
constexpr int kClientHeight = CScreenManager::kScreenHeight;

// The key flags a screen is handed: the key was down before (a repeat), and it is being released.
constexpr uint32_t kKeyWasDown = 1u << 30;
constexpr uint32_t kKeyReleased = 1u << 31;

bool InsideClient(int x, int y) { return x >= 0 && x < kClientWidth && y >= 0 && y < kClientHeight; }

// The accelerator table: a key with exactly these modifiers becomes the command.
struct Accelerator {
  int vk;
  bool ctrl;
  bool alt;
  uint32_t command;
};
constexpr Accelerator kAccelerators[] = {
    {plat::VK_F1, false, false, menucmd::Help},
    {plat::VK_RETURN, false, true, menucmd::FullScreen},
    {'2', true, false, 32795},
    {'3', true, false, 32796},
    {'5', true, false, 32797},
    {'6', true, false, 32798},
    {'7', true, false, 32799},
    {plat::VK_F9, false, false, 32783},
    {plat::VK_F10, false, false, 32784},
    {plat::VK_F11, false, false, 32786},
};

}  // namespace

// ---- Keys ----------------------------------------------------------------------------------

bool CGameWnd::TranslateAccelerator(int vk, bool repeat) {
  const bool shift = plat::KeyDown(plat::VK_SHIFT);
  const bool ctrl = plat::KeyDown(plat::VK_CONTROL);
  const bool alt = plat::KeyDown(plat::VK_MENU);
  for (const Accelerator& a : kAccelerators) {
    if (a.vk != vk || a.ctrl != ctrl || a.alt != alt || shift) continue;
    // The key's release belongs to the command as well and reaches no key handler either.
    acceleratedKeys_[static_cast<uint8_t>(vk)] = true;
    // Holding the keys does not repeat the command (full screen would flip on every repeat).
    if (!repeat) OnCommand(a.command);
    return true;
  }
  return false;
}

bool CGameWnd::TakeAcceleratedRelease(int vk) {
  bool& taken = acceleratedKeys_[static_cast<uint8_t>(vk)];
  const bool was = taken;
  taken = false;
  return was;
}

void CGameWnd::OnKeyDown(int vk, bool repeat) {
  if (TranslateAccelerator(vk, repeat)) return;
  if (boxUp) return;
  // An Enter whose key is already up again (its press came late) does nothing.
  if (vk == plat::VK_RETURN && !plat::KeyHeldNow(plat::VK_RETURN)) return;
  if (g_inputState) g_inputState->KeyDown(static_cast<uint32_t>(vk));
  if (AnyScreenOpen()) {  // the system screens take the key while one is open
    if (active_) m_pSystemScreenStack->OnKeyDown(static_cast<uint32_t>(vk), 1, repeat ? kKeyWasDown : 0);
    return;
  }

  CScriptInterpreter* interp = m_pScriptInterpreter;
  switch (vk) {
    case plat::VK_RETURN:
      if (GetMessageWindowState() != kWindowsHidden) {
        // A button press at the centre, which acts only while the button is held as well.
        const uint8_t synthetic = syntheticClick;
        syntheticClick = 1;
        OnLButtonDown(0, kClientWidth / 2, kClientHeight / 2);
        syntheticClick = synthetic;
        if (m_pScreenManager) m_pScreenManager->ChoiceKeyDown(vk);
      }
      if (hotspotMode != 0) ClickHotspot(0, 0, 1);
      break;
    case plat::VK_SHIFT:
      if (interp) interp->SetShiftHeld(1);
      if (GetMessageWindowState() != kWindowsShown) ToggleMessageWindow();
      break;
    case plat::VK_CONTROL: {
      const bool sliding = m_pScreenManager && m_pScreenManager->IsAnyMessageWindowSliding();
      if (!sliding && interp && !interp->IsCtrlHeld()) SkipControl(1);
      break;
    }
    case plat::VK_ESCAPE:
    case plat::VK_SPACE:
      ToggleMessageWindow();
      break;
    case plat::VK_LEFT:
    case plat::VK_UP:
    case plat::VK_RIGHT:
    case plat::VK_DOWN:
      if (m_pScreenManager) m_pScreenManager->ChoiceKeyDown(vk);
      NavigateHotspots(vk);
      break;
    default:
      break;
  }
}

void CGameWnd::OnKeyUp(int vk) {
  if (TakeAcceleratedRelease(vk)) return;
  if (g_inputState) g_inputState->KeyUp(static_cast<uint32_t>(vk));
  if (AnyScreenOpen()) {
    if (active_) m_pSystemScreenStack->OnKeyUp(static_cast<uint32_t>(vk), 1, kKeyWasDown | kKeyReleased);
    return;
  }
  if (vk == plat::VK_F3) {
    QuickSaveKey();
    return;
  }
  if (vk == plat::VK_F4) {
    QuickLoadKey();
    return;
  }
  if (GetMessageWindowState() != kWindowsHidden && m_pScreenManager) m_pScreenManager->ChoiceKeyUp(vk);
  CScriptInterpreter* interp = m_pScriptInterpreter;
  switch (vk) {
    case plat::VK_CONTROL:
      SkipControl(-1);
      break;
    case plat::VK_SHIFT:
      if (interp) interp->SetShiftHeld(0);
      break;
    case plat::VK_RETURN: {
      if (GetMessageWindowState() == kWindowsHidden) ToggleMessageWindow();
      // Enter advances on its release, as a click does.
      const uint8_t synthetic = syntheticClick;
      syntheticClick = 1;
      OnLButtonUp(0, -1, -1);
      syntheticClick = synthetic;
      if (interp && (interp->IsSkipping(false) || interp->TestSkipBits(false))) interp->StopSkipAuto();
      break;
    }
    case plat::VK_ESCAPE:
      keyboardEscape = 1;
      break;
    default:
      break;
  }
  OnBacklogKey(vk);
}

// Keys with Alt held, and F10: the accelerators (Alt+Enter, F10) and nothing else reaches the
// game. A release is still noted, so that no key stays down for the game after Alt was pressed
// while it was held.
void CGameWnd::OnSysKeyDown(int vk, bool repeat) { TranslateAccelerator(vk, repeat); }

void CGameWnd::OnSysKeyUp(int vk) {
  if (TakeAcceleratedRelease(vk)) return;
  if (g_inputState && g_inputState->IsDown(static_cast<uint32_t>(vk))) g_inputState->KeyUp(static_cast<uint32_t>(vk));
}

void CGameWnd::OnBacklogKey(int vk) {
  if (vk == plat::VK_PRIOR || vk == plat::VK_HOME) OpenBacklogFromInput();
}

// ---- Buttons ---------------------------------------------------------------------------------

void CGameWnd::OnLButtonDown(uint32_t flags, int x, int y) {
  clickFlag = 0;
  if (boxUp) return;
  // The click a key makes acts only while the button is held as well. A press of the button
  // itself counts even when the button is up again by now: a quick tap on a touchpad sends both
  // before the game sees the first.
  const bool pressed = !syntheticClick && plat::KeyDown(plat::VK_LBUTTON);
  if (!pressed && !plat::KeyHeldNow(plat::VK_LBUTTON)) return;
  if (g_inputState) g_inputState->KeyDown(plat::VK_LBUTTON);
  if (AnyScreenOpen()) {
    const SurfacePoint point{x, y};
    m_pSystemScreenStack->OnLButtonDown(flags, &point);
    return;
  }
  if (GetMessageWindowState() == kWindowsHidden) return;  // the release shows them again
  if ((currentHotspot != kNoHotspot || syntheticClick || InsideClient(x, y)) && hotspotMode != 0)
    ClickHotspot(x, y, 1);
  if (m_pScreenManager) m_pScreenManager->MessageWindowsMouseDown(flags, ScreenPoint{x, y});
  if (theApp.ClickStopsSkipAuto) clickFlag = 1;
  if (m_pScreenManager && m_pScreenManager->IsScrollViewActive()) m_pScreenManager->OnScrollViewButtonDown({x, y});
}

void CGameWnd::OnLButtonUp(uint32_t flags, int x, int y) {
  if (g_inputState) g_inputState->KeyUp(plat::VK_LBUTTON);
  if (AnyScreenOpen()) {
    const SurfacePoint point{x, y};
    m_pSystemScreenStack->OnLButtonUp(flags, &point);
    return;
  }
  if (GetMessageWindowState() == kWindowsHidden) {
    ToggleMessageWindow();
  } else {
    if (m_pScreenManager) m_pScreenManager->MessageWindowsMouseUp(flags, ScreenPoint{x, y});
    const bool atChoice = m_pScriptInterpreter && m_pScriptInterpreter->GetState() == kChoiceControlOpcode;
    if ((currentHotspot != kNoHotspot || syntheticClick || InsideClient(x, y)) && hotspotMode == 0 && !atChoice)
      ClickAdvance();
  }
  if (!syntheticClick) {
    keyboardSelectionActive = 0;
    currentHotspot = static_cast<uint8_t>(HitTestHotspot(x, y));
  }
}

void CGameWnd::OnRButtonDown(uint32_t flags, int x, int y) {
  if (boxUp) return;
  if (g_inputState) g_inputState->KeyDown(plat::VK_RBUTTON);
  // The system screens take the click while one is open; a second screen never opens under one.
  if (AnyScreenOpen()) {
    const SurfacePoint point{x, y};
    if (active_) m_pSystemScreenStack->OnRButtonDown(flags, &point);
    return;
  }
  if (InsideClient(x, y) && theApp.RightClickHides == 1) {
    PostCommand(menucmd::ToggleMessageWindow);
  } else if (GetMessageWindowState() == kWindowsHidden) {
    PostCommand(menucmd::ToggleMessageWindow);
    if (m_pScreenManager && m_pScreenManager->IsScrollViewActive()) m_pScreenManager->SkipScrollView();
    return;
  } else if (menuAllowed == 1) {
    if (m_pScreenManager && m_pScreenManager->IsAnyMessageWindowSliding())
      PostCommand(menucmd::ToggleMessageWindow);
    else
      OpenMenuScreen();
  }
  if (m_pScreenManager && m_pScreenManager->IsScrollViewActive()) m_pScreenManager->SkipScrollView();
  if (hotspotMode == kHotspotCancelAllowed) ClickHotspot(x, y, -1);
}

void CGameWnd::OnRButtonUp(uint32_t flags, int x, int y) {
  if (g_inputState) g_inputState->KeyUp(plat::VK_RBUTTON);
  const SurfacePoint point{x, y};
  if (AnyScreenOpen() && active_) m_pSystemScreenStack->OnRButtonUp(flags, &point);
}

void CGameWnd::OnMButtonDown(uint32_t flags, int x, int y) {
  const SurfacePoint point{x, y};
  if (AnyScreenOpen() && active_) m_pSystemScreenStack->OnMButtonDown(flags, &point);
}

void CGameWnd::OnMButtonUp(uint32_t flags, int x, int y) {
  const SurfacePoint point{x, y};
  if (!AnyScreenOpen()) PostCommand(menucmd::ToggleMessageWindow);
  else if (active_) m_pSystemScreenStack->OnMButtonUp(flags, &point);
}

// ---- Pointer and wheel -----------------------------------------------------------------------

void CGameWnd::OnMouseMove(uint32_t flags, int, int) {
  if (closing) return;
  // Where the pointer is now, not where the message saw it.
  int x = 0, y = 0;
  plat::GetCursorPos(x, y);
  if (AnyScreenOpen()) {
    const SurfacePoint point{x, y};
    if (active_) m_pSystemScreenStack->OnMouseMove(flags, &point);
    return;
  }
  if (active_ && m_pScreenManager) m_pScreenManager->MessageWindowsMouseMove(flags, ScreenPoint{x, y});
  if (hotspotMode != 0) MoveHotspotHighlight(x, y);
  if (x != lastMouseX || y != lastMouseY) {
    keyboardSelectionActive = 0;
    currentHotspot = static_cast<uint8_t>(HitTestHotspot(x, y));
    lastMouseX = x;
    lastMouseY = y;
  }
  if (m_pScreenManager && m_pScreenManager->IsScrollViewActive()) {
    m_pScreenManager->OnScrollViewMouseMove(flags, ScreenPoint{x, y});
  }
}

void CGameWnd::OnMouseWheel(uint32_t flags, int delta, int x, int y) {
  if (AnyScreenOpen()) {
    const SurfacePoint point{x, y};
    if (active_) m_pSystemScreenStack->OnMouseWheel(flags, delta, &point);
    return;
  }
  OnWheelDelta(delta);
}

// Turned away from the player, the wheel opens the backlog.
void CGameWnd::OnWheelDelta(int delta) {
  if (delta > 0) OpenBacklogFromInput();
}
