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
  // Buttons 0..count-1 in a ring for the keys: up and left go to the previous one, down and
  // right to the next, the onward neighbours the same. False when a number names no button.
  bool SetRingNavigation(int32_t count) {
    bool ok = count > 0;
    for (int32_t b = 0; ok && b < count; ++b) {
      const int32_t previous = (b + count - 1) % count, next = (b + 1) % count;
      ok = SetNavigation(b, previous, next, previous, next, previous, next, previous, next);
    }
    return ok;
  }
  // The button under the pointer as the last update saw it, drawn hovered without its sound and
  // made the hovered one (NoButton for none); for a screen that is on top again or has stopped
  // moving.
  int32_t HoverUnderPointer() {
    const SurfacePoint pointer{m_lastPointerX, m_lastPointerY};
    const int32_t under = HitTest(&pointer);
    if (under != NoButton) DrawButtonHover(under, 0);
    m_hovered = under;
    return under;
  }

  void WakeAt(uint32_t time) { m_wakeAt = time; }
  void ClearWake() { m_wakeAt.reset(); }

  int32_t m_mode = 0;

 private:
  SystemScreenHost* m_screens;
  std::optional<uint32_t> m_wakeAt;
};
