// The main window on the platform's window: creation, placement, painting, input bits, the
// cursor.

#include "app/automation.h"
#include "app/cursor_set.h"
#include "app/game_app.h"
#include "app/game_skin_wnd_host.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
#include "graphics/screen_manager.h"
#include "panels/floating_message_window.h"

#include <vector>

#include "platform/cp932.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/input.h"

namespace {
constexpr uintptr_t kAutomationTimer = 0x7A01;
constexpr const char* kNoWindow = "无法创建游戏窗口。";
// An icon file of a few 32 x 32 images is a few kilobytes; anything near this is not one.
constexpr size_t kMaxIconFileBytes = 1u << 20;
}  // namespace

bool CGameWnd::ApplyIconFile() {
  // Without a usable ICON file the window keeps the program's own icon.
  if (theApp.IconFile.empty()) return false;
  std::vector<uint8_t> bytes;
  if (plat::ReadWholeFile(theApp.IconFile, bytes, kMaxIconFileBytes) != plat::ReadWholeResult::Ok) return false;
  return SetIcon(bytes.data(), bytes.size());
}

int CGameWnd::CreateMainWindow() {
  const bool full = theApp.FullScreen != 0;
  if (!Create(theApp.Title, full ? 0 : theApp.WindowLeft, full ? 0 : theApp.WindowTop, full)) {
    // A failed step of OnCreate has told the player; a window that could not be made at all
    // has not.
    if (!created) ShowPlatformMessageBox(kNoWindow, plat::Cp932ToUtf8Lossy(theApp.Title), msgbox::IconStop);
    return 0;
  }
  ApplyIconFile();
  if (full) ChangeDisplayMode(true, true);
  Show();
  SetForeground();
  CreateFloatingWindow();
  theApp.SetMainWindow(this);
  // A window that never gets the focus runs no idle pass: --run-for and timed input still end
  // and drive the run.
  ScheduleAutomation();
  return 1;
}

// The floating window belongs to this window; without it the scenario's floating-window commands
// change nothing (and those that load stop the script).
void CGameWnd::CreateFloatingWindow() {
  if (m_pFloatingWindow) return;
  m_pSkinWndHost = new CGameSkinWndHost(*this);
  m_pFloatingWindow = new CFloatingMessageWindow(*m_pSkinWndHost);
}

void CGameWnd::DeleteFloatingWindow() {
  delete m_pFloatingWindow;
  m_pFloatingWindow = nullptr;
  delete m_pSkinWndHost;
  m_pSkinWndHost = nullptr;
}

void CGameWnd::DestroyWindow() {
  if (HasWindow()) Destroy();
}
bool CGameWnd::IsWindowVisible() const { return HasWindow() && IsVisible(); }
void CGameWnd::MinimizeWindow() { Minimize(); }
void CGameWnd::ShowWindowNow() { Show(); }

void CGameWnd::ApplyWindowPlacement() {
  if (!HasWindow()) return;
  plat::Window::SetFullScreen(theApp.FullScreen != 0);
  if (!theApp.FullScreen) SetPosition(theApp.WindowLeft, theApp.WindowTop);
  if (hasClipRect) ConfineCursor(&clipRect);
}

void CGameWnd::SetClipRect(const GameRect* rect) {
  hasClipRect = rect != nullptr;
  if (rect) clipRect = *rect;
  ConfineCursor(rect ? &clipRect : nullptr);
}

void CGameWnd::ConfineCursor(const GameRect* rect) {
  if (!rect) {
    plat::ClipCursor(nullptr);
    return;
  }
  const plat::Rect r{rect->left, rect->top, rect->right, rect->bottom};
  plat::ClipCursor(&r);
}

void CGameWnd::RepaintRect(const GameRect* rect, bool) {
  if (!HasWindow()) return;
  if (rect) Invalidate(plat::Rect{rect->left, rect->top, rect->right, rect->bottom});
  else InvalidateAll();
  Update();
}

bool CGameWnd::CursorOutsideClient() const {
  int x = 0, y = 0;
  return !plat::GetCursorPos(x, y);
}

plat::Canvas* CGameWnd::Canvas() { return HasWindow() ? &GetCanvas() : nullptr; }

bool CGameWnd::OnSetCursor() {
  if (!m_pCursorSet) return false;
  m_pCursorSet->Restore();
  return true;
}

// While the window is inactive no idle pass runs; timed input that is due later (an
// "activate", say) is delivered from a timer instead.
void CGameWnd::ScheduleAutomation() {
  CAutomation* a = theApp.Automation();
  if (!a || (active_ && IsActive()) || !HasWindow()) return;
  uint32_t delay = 0;
  if (a->NextDue(theApp.RunTime(), delay)) SetTimer(kAutomationTimer, delay ? delay : 1);
}
void CGameWnd::OnTimer(uintptr_t id) {
  if (id != kAutomationTimer) return;
  if (!theApp.AutomationTick()) ScheduleAutomation();
}

