#pragma once
// System screen 0: the settings (volumes, speeds, switches, window or full screen).

#include "screens/system_screen.h"

class CSettingsScreen : public CSystemScreen {
 public:
  CSettingsScreen(PanelHost& host, SystemScreenHost& screens);

  bool Open() override;
};
