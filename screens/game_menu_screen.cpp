#include "screens/game_menu_screen.h"

#include "screens/screen_debug.h"

CGameMenuScreen::CGameMenuScreen(PanelHost& host, SystemScreenHost& screens) : CSystemScreen(host, screens) {}

bool CGameMenuScreen::Open() {
  ScreenNotBuilt("the in-game menu");
  return false;
}
