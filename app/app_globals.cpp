// The process-wide values of the application frame, apart from theApp, so that code which only
// reads them does not bring in the whole frame.

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "app/input_state.h"

CGameWnd* g_mainWnd = nullptr;
bool g_quitRequested = false;
