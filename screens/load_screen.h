#pragma once
// System screen 2: the load screen, slots 0..59 in six pages (the sixth the quick saves).

#include "screens/system_screen.h"

// The mode that shows a title line and two text lines per slot.
constexpr int32_t SlotTitleMode = 6;

class CLoadScreen : public CSystemScreen {
 public:
  CLoadScreen(PanelHost& host, SystemScreenHost& screens);

  bool Open() override;

  // Set when the screen has loaded a slot; the stack clears it when it becomes empty.
  bool WasGameLoaded() const { return m_gameLoaded != 0; }
  void ClearGameLoaded() { m_gameLoaded = 0; }

 protected:
  uint8_t m_gameLoaded = 0;
};
