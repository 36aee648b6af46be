// Forwarders to the system screen stack that the script's commands call, answering as a main
// window without screens does until the stack is built.

#include <cstdio>

#include "app/game_wnd.h"

bool CGameWnd::ShowConfirmDialog(const std::string&, ConfirmCallback, void*) {
  NotAvailable("the confirmation screen");
  return false;
}

bool CGameWnd::IsScreenOpen(int32_t) const { return false; }

CPanel* CGameWnd::SetScreenMode(int32_t, int32_t) { return nullptr; }
