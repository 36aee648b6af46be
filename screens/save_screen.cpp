#include "screens/save_screen.h"

#include "screens/screen_debug.h"

CSaveScreen::CSaveScreen(PanelHost& host, SystemScreenHost& screens) : CSystemScreen(host, screens) {}

bool CSaveScreen::Open() {
  ScreenNotBuilt("the save screen");
  return false;
}
