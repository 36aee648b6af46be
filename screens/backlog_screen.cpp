#include "screens/backlog_screen.h"

#include "screens/screen_debug.h"

CBacklogScreen::CBacklogScreen(PanelHost& host, SystemScreenHost& screens) : CSystemScreen(host, screens) {}

bool CBacklogScreen::Open() {
  ScreenNotBuilt("the backlog screen");
  return false;
}
