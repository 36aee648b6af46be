#pragma once
// System screen 4: the in-game menu (save, load, settings, backlog, back to the game).

#include "screens/system_screen.h"

class CGameMenuScreen : public CSystemScreen {
 public:
  CGameMenuScreen(PanelHost& host, SystemScreenHost& screens);

  bool Open() override;
};
