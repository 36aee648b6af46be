/*
 * Drives the input state with a made-up set of held keys in place of a keyboard. KeyDown and KeyUp
 * record events, while PollAdvanceInput and ReleaseStuckButtons compare the recorded state with
 * what the held-now source reports. Both sides work on the same Down and Released bits, so a key
 * recorded as down also acts as the latch that stops a second advance.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/input_state.h"
#include "platform/input.h"

namespace {
// The returned function captures this, so a Held has to stay in place while the state may poll it.
// Changes to keys take effect at the next call.
struct Held {
  std::set<int> keys;
  CInputState::HeldNowFn fn() {
    return [this](int vk) { return keys.count(vk) != 0; };
  }
};
}  // namespace

TEST(InputState, KeysUseTheLowEightBitsOfTheirCode) {
  CInputState s;
  s.KeyDown(0x141);  // 0x41
  EXPECT_TRUE(s.IsDown('A'));
  EXPECT_FALSE(s.IsReleased('A'));
  s.KeyUp('A');
  EXPECT_FALSE(s.IsDown('A'));
  EXPECT_TRUE(s.IsReleased('A'));
  s.KeyDown(255);
  // 255 is 7 * 32 + 31, the top bit of the last of the eight words.
  EXPECT_EQ(s.Down[7], 0x80000000u);
  s.KeyDown('A');
  // A new press also clears the released mark left by the KeyUp above.
  EXPECT_FALSE(s.IsReleased('A'));
  s.Clear();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.Down[i] | s.Released[i], 0u);
}

// The first poll that finds the button held returns 1 and sets its Down bit; later polls return 0
// until one of them finds the button up and clears the bit.
TEST(InputState, HeldButtonAdvancesOnceUntilReleased) {
  CInputState s;
  Held held;
  s.SetHeldNowSource(held.fn());
  EXPECT_EQ(s.PollAdvanceInput(), 0);
  held.keys = {plat::VK_LBUTTON};
  EXPECT_EQ(s.PollAdvanceInput(), 1);
  EXPECT_TRUE(s.IsDown(plat::VK_LBUTTON));
  EXPECT_EQ(s.PollAdvanceInput(), 0);
  EXPECT_EQ(s.PollAdvanceInput(), 0);
  held.keys.clear();
  EXPECT_EQ(s.PollAdvanceInput(), 0);  // the release clears the latch
  EXPECT_FALSE(s.IsDown(plat::VK_LBUTTON));
  EXPECT_FALSE(s.IsReleased(plat::VK_LBUTTON));  // Released is not touched
  held.keys = {plat::VK_LBUTTON};
  EXPECT_EQ(s.PollAdvanceInput(), 1);
}

TEST(InputState, EnterLatchesLikeTheButton) {
  CInputState s;
  Held held;
  s.SetHeldNowSource(held.fn());
  held.keys = {plat::VK_RETURN};
  EXPECT_EQ(s.PollAdvanceInput(), 1);
  EXPECT_EQ(s.PollAdvanceInput(), 0);
  held.keys.clear();
  EXPECT_EQ(s.PollAdvanceInput(), 0);
  EXPECT_FALSE(s.IsDown(plat::VK_RETURN));
}

// These two keys set no latch, so holding one gives an advance on each of the three polls.
TEST(InputState, CtrlOrShiftHeldAdvanceOnEveryPoll) {
  for (int vk : {plat::VK_CONTROL, plat::VK_SHIFT}) {
    CInputState s;
    Held held;
    s.SetHeldNowSource(held.fn());
    held.keys = {vk};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.PollAdvanceInput(), 1);
    // A latched click still blocks them until its button is released.
    s.KeyDown(plat::VK_LBUTTON);
    held.keys = {vk, plat::VK_LBUTTON};
    EXPECT_EQ(s.PollAdvanceInput(), 0);
  }
}

// A button is stuck when its Down bit is set but the source says it is up, as when its release
// never arrived. It then moves from Down to Released; a button still held stays down.
TEST(InputState, StuckButtonsAreReleased) {
  CInputState s;
  Held held;
  s.SetHeldNowSource(held.fn());
  s.KeyDown(plat::VK_LBUTTON);
  s.KeyDown(plat::VK_RBUTTON);
  held.keys = {plat::VK_RBUTTON};
  s.ReleaseStuckButtons();
  EXPECT_FALSE(s.IsDown(plat::VK_LBUTTON));
  EXPECT_TRUE(s.IsReleased(plat::VK_LBUTTON));
  EXPECT_TRUE(s.IsDown(plat::VK_RBUTTON));
  held.keys.clear();
  s.ReleaseStuckButtons();
  EXPECT_TRUE(s.IsReleased(plat::VK_RBUTTON));
}
