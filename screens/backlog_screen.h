#pragma once
// System screen 5: the message backlog, five finished blocks at a time with voice replay.

#include "screens/system_screen.h"

class CBacklogScreen : public CSystemScreen {
 public:
  CBacklogScreen(PanelHost& host, SystemScreenHost& screens);

  bool Open() override;
};
