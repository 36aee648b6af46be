#pragma once
// What the seven system screens share beyond the panel: the program's side for screens
// (SystemScreenHost), the mode the stack stores for a screen (SetScreenMode), and the time at
// which a screen that waits on the clock wants its next update, so that the main loop may sleep
// until then while the player looks at it.

#include <cstdint>
#include <optional>

#include "panels/panel.h"
#include "screens/system_screen_host.h"

class CSystemScreen : public CPanel {
 public:
  CSystemScreen(PanelHost& host, SystemScreenHost& screens, int32_t mode = 0)
      : CPanel(host), m_mode(mode), m_screens(&screens) {}

  int32_t Mode() const { return m_mode; }
  void SetMode(int32_t mode) { m_mode = mode; }
  SystemScreenHost& Screens() const { return *m_screens; }

  // The game time of the next update that has work while the screen is Running and nothing
  // moves on it (none: only input moves it on).
  std::optional<uint32_t> WakeTime() const { return m_wakeAt; }

 protected:
  void WakeAt(uint32_t time) { m_wakeAt = time; }
  void ClearWake() { m_wakeAt.reset(); }

  int32_t m_mode = 0;

 private:
  SystemScreenHost* m_screens;
  std::optional<uint32_t> m_wakeAt;
};
