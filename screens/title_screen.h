#pragma once
// System screen 6: the title (start, load, a third choice, settings, end), whose choice the
// script reads from a variable.

#include "screens/system_screen.h"

// The mode with the long opening; any other selects the short one.
constexpr int32_t TitleIntroMode = 5;

class CTitleScreen : public CSystemScreen {
 public:
  CTitleScreen(PanelHost& host, SystemScreenHost& screens);

  using CPanel::Open;
  // Opens the title; `variable` is the number of the script variable that receives the choice.
  bool Open(int32_t variable);

 protected:
  int32_t m_variable = 0;
};
