#include "app/input_state.h"

#include "app/virtual_keys.h"

CInputState* g_inputState = nullptr;

CInputState::CInputState() = default;

void CInputState::KeyDown(uint32_t code) {
  Set(Down, code);
  Reset(Released, code);
}

void CInputState::KeyUp(uint32_t code) {
  Reset(Down, code);
  Set(Released, code);
}

void CInputState::Clear() {
  for (int i = 0; i < 8; ++i) Down[i] = Released[i] = 0;
}

// The platform reports logical buttons (the system's button swap already applied), so the
// logical left button is always asked as VK_LBUTTON.
void CInputState::ReleaseStuckButtons() {
  if (Test(Down, VK_LBUTTON) && !HeldNow(VK_LBUTTON)) KeyUp(VK_LBUTTON);
  if (Test(Down, VK_RBUTTON) && !HeldNow(VK_RBUTTON)) KeyUp(VK_RBUTTON);
}

uint8_t CInputState::PollAdvanceInput() {
  if (Test(Down, VK_LBUTTON)) {
    if (!HeldNow(VK_LBUTTON)) Reset(Down, VK_LBUTTON);
    return 0;
  }
  if (Test(Down, VK_RETURN)) {
    if (!HeldNow(VK_RETURN)) Reset(Down, VK_RETURN);
    return 0;
  }
  if (HeldNow(VK_CONTROL) || HeldNow(VK_SHIFT)) return 1;
  if (HeldNow(VK_LBUTTON)) {
    Set(Down, VK_LBUTTON);
    return 1;
  }
  if (HeldNow(VK_RETURN)) {
    Set(Down, VK_RETURN);
    return 1;
  }
  return 0;
}
