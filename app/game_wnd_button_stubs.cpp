// The confirmation screen's door and the screens' modes, until the screen stack exists: nothing
// opens, and the caller's callback is never called.

#include <cstdio>

#include "app/game_wnd.h"

bool CGameWnd::ShowConfirmDialog(const char*, ConfirmCallback, void*) {
  std::fprintf(stderr, "quorvane: the confirmation screen is not available yet\n");
  return false;
}

CPanel* CGameWnd::SetScreenMode(int32_t, int32_t) { return nullptr; }
