#pragma once
// System screen 3: the yes/no question asked before ending, before returning to the title and
// before a quick load, and the short "saved" notice after a quick save. The question's wording
// is its picture; the answer goes to the caller's callback as the screen closes.

#include <array>

#include "core/system_screens.h"
#include "screens/system_screen.h"

class CConfirmDialog : public CSystemScreen {
 public:
  CConfirmDialog(PanelHost& host, SystemScreenHost& screens);

  // Opens the question of the kind set as the screen's mode. False, and no callback ever, when
  // the kind is unknown or the screen cannot be made.
  virtual bool Ask(const char* message, ConfirmCallback callback, void* user);

 protected:
  std::array<char, 255> m_message{};
  ConfirmCallback m_callback = nullptr;
  void* m_user = nullptr;
  int32_t m_result = -1;
};
