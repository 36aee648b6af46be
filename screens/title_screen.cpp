#include "screens/title_screen.h"

#include "screens/screen_debug.h"

CTitleScreen::CTitleScreen(PanelHost& host, SystemScreenHost& screens)
    : CSystemScreen(host, screens, TitleIntroMode) {}

bool CTitleScreen::Open(int32_t variable) {
  m_variable = variable;
  ScreenNotBuilt("the title screen");
  return false;
}
