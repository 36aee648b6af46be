// The process-wide values of the application frame, apart from theApp, so that code which only
// reads them does not bring in the whole frame.

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "app/input_state.h"

CGameWnd* g_mainWnd = nullptr;
bool g_quitRequested = false;
int32_t LanguageIndex = 0;
int32_t g_fixedAdvance = 0;

int32_t SwapFixedAdvanceFlag(int32_t value) {
  const int32_t old = g_fixedAdvance;
  g_fixedAdvance = value;
  return old;
}
