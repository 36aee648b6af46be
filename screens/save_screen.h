#pragma once
// System screen 1: the save screen, slots 0..49 in five pages.

#include "screens/system_screen.h"

class CSaveScreen : public CSystemScreen {
 public:
  CSaveScreen(PanelHost& host, SystemScreenHost& screens);

  bool Open() override;
};
