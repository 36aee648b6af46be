/*
 * Records keys in two 256-bit sets that events and polling share, so a press already recorded by
 * KeyDown does not advance again in PollAdvanceInput.
 */
#include "app/input_state.h"

#include "platform/input.h"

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
  if (Test(Down, plat::VK_LBUTTON) && !HeldNow(plat::VK_LBUTTON)) KeyUp(plat::VK_LBUTTON);
  if (Test(Down, plat::VK_RBUTTON) && !HeldNow(plat::VK_RBUTTON)) KeyUp(plat::VK_RBUTTON);
}

uint8_t CInputState::PollAdvanceInput() {
  // A recorded press blocks advancing until a poll finds it up; that poll still answers 0 and
  // leaves Released alone.
  if (Test(Down, plat::VK_LBUTTON)) {
    if (!HeldNow(plat::VK_LBUTTON)) Reset(Down, plat::VK_LBUTTON);
    return 0;
  }
  if (Test(Down, plat::VK_RETURN)) {
    if (!HeldNow(plat::VK_RETURN)) Reset(Down, plat::VK_RETURN);
    return 0;
  }
  // Control and Shift are not recorded here, so holding one answers 1 on every poll that gets this
  // far.
  if (HeldNow(plat::VK_CONTROL) || HeldNow(plat::VK_SHIFT)) return 1;
  if (HeldNow(plat::VK_LBUTTON)) {
    Set(Down, plat::VK_LBUTTON);
    return 1;
  }
  if (HeldNow(plat::VK_RETURN)) {
    Set(Down, plat::VK_RETURN);
    return 1;
  }
  return 0;
}
