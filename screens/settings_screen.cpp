#include "screens/settings_screen.h"

#include "screens/screen_debug.h"

CSettingsScreen::CSettingsScreen(PanelHost& host, SystemScreenHost& screens) : CSystemScreen(host, screens) {}

bool CSettingsScreen::Open() {
  ScreenNotBuilt("the settings screen");
  return false;
}
