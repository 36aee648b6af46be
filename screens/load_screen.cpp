#include "screens/load_screen.h"

#include "screens/screen_debug.h"

CLoadScreen::CLoadScreen(PanelHost& host, SystemScreenHost& screens) : CSystemScreen(host, screens) {}

bool CLoadScreen::Open() {
  ScreenNotBuilt("the load screen");
  return false;
}
