// Click waits, timed waits, the script timer and automatic advance, on the test host's clock and
// input.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/idle_deadline.h"

#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

TEST(CommandsWait, HeldButtonMustBeReleasedFirst) {
  Rig rig;
  rig.folder.Write("START", "WaitClick 1, 0\nSetVariable 1, 1\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  rig.host.down.insert(1);  // held from before the wait
  ASSERT_TRUE(rig.RunUntilState(ClickWait));
  rig.Run(3);
  rig.host.down.erase(1);
  rig.Pass();  // the release only clears the guard
  EXPECT_EQ(in.GetState(), ClickWait);
  rig.Click();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 1);
}

TEST(CommandsWait, AltEnterGivesNoClickEnterAloneDoes) {
  Rig rig;
  rig.folder.Write("START", "WaitClick 0, 0\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunUntilState(PlainClickWait));
  rig.host.heldNow.insert(18);
  rig.host.down.insert(13);
  rig.Pass();
  rig.host.down.erase(13);
  rig.Pass();
  rig.host.heldNow.clear();
  rig.Pass();
  EXPECT_EQ(in.GetState(), PlainClickWait);
  rig.host.down.insert(13);
  rig.Pass();
  EXPECT_EQ(in.GetState(), PlainClickWait);
  rig.host.down.erase(13);
  rig.Pass();
  EXPECT_NE(in.GetState(), PlainClickWait);
}

TEST(CommandsWait, HiddenMessageWindowKeepsTheWait) {
  Rig rig;
  rig.folder.Write("START", "WaitClick 0, 0\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunUntilState(PlainClickWait));
  rig.host.messageWindowState = 2;
  rig.Click();
  EXPECT_EQ(in.GetState(), PlainClickWait);
}

TEST(CommandsWait, ClickRegisteredBeforeTheWaitEndsItAtOnce) {
  Rig rig;
  rig.folder.Write("START", "SetVariable 1, 1\nWaitClick 1, 0\nSetVariable 1, 2\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  rig.Pass();
  in.RegisterClick();  // no wait runs: remembered
  EXPECT_TRUE(in.ClickPending());
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 2);
  EXPECT_FALSE(in.ClickPending());
}

TEST(CommandsWait, AutomaticAdvanceDelayFollowsTheShownText) {
  struct Case {
    int shown;
    uint32_t delay;
  } cases[] = {{10, 1300}, {61, 3900}};
  for (const Case& c : cases) {
    Rig rig;
    rig.folder.Write("START", "WaitClick 1, 0\nSetVariable 1, 1\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    rig.host.shownText = c.shown;
    rig.host.now = 1000;
    in.SetAutoMode(true);
    ASSERT_TRUE(rig.RunUntilState(AutoWait));
    EXPECT_EQ(in.AutoDeadline(), 1000 + c.delay);
    rig.Pass();  // the button is up: the guard clears, the countdown counts from now
    rig.host.now = 1000 + c.delay - 1;
    rig.Run(3);
    EXPECT_EQ(in.GetState(), AutoWait);
    rig.host.now = 1000 + c.delay;
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), 1);
  }
}

TEST(CommandsWait, SkippingEndsTheWaitAndShowsTheSkipCursor) {
  Rig rig;
  rig.folder.Write("START", "SetWaitCursors 4, 5, 6, 7\nWaitClick 1, 0\nSetVariable 1, 1\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  in.SetSkip(true);
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 1);
  ASSERT_FALSE(rig.host.cursors.empty());
  EXPECT_EQ(rig.host.cursors.back(), 6);
}

TEST(CommandsWait, TimerAfterWaitAndZeroWait) {
  Rig rig;
  rig.folder.Write("START", "Wait 100\nGetTimer 1\nStartTimer 0\nWaitTimer 0\nGetTimer 2\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  rig.host.now = 50;
  ASSERT_TRUE(rig.RunUntilState(TimedWait));
  rig.host.now = 175;
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 125);
  EXPECT_EQ(in.GetVariable(2), 0);
}

// A loop that sleeps until the interpreter's next deadline (or the next input) must step the
// script at the very times a loop that polls every millisecond does: through a timed wait, a
// click wait answered by a press and a release, a button held into an automatic-advance wait,
// the timer, and a click wait with skip switched on.
TEST(CommandsWait, SleepingUntilTheDeadlinesStepsAtTheSameTimesAsPolling) {
  const char* scenario =
      "SetVariable 1, 1\nWait 100\nSetVariable 1, 2\nWaitClick 1, 0\nSetVariable 1, 3\n"
      "StartTimer 40\nWaitClick 1, 0\nSetVariable 1, 4\nWaitTimer 2000\nSetVariable 1, 5\n"
      "WaitClick 0, 0\nSetVariable 1, 6\nWaitClick 1, 0\nSetVariable 1, 7\nHalt\n";
  struct Input {
    uint32_t at;
    int what;  // 1 press, 2 release, 3 automatic advance on, 4 automatic advance off, 5 skip on
  };
  const std::vector<Input> inputs = {{300, 1}, {360, 2}, {370, 1}, {380, 3}, {900, 2}, {2600, 4},
                                     {3000, 1}, {3050, 2}, {3400, 5}};
  constexpr uint32_t kEnd = 6000;
  auto run = [&](bool sleeping, int& passes) {
    Rig rig;
    rig.folder.Write("START", scenario);
    CScriptInterpreter& in = rig.Start();
    std::vector<std::pair<uint32_t, int32_t>> changes;
    size_t next = 0;
    passes = 0;
    for (uint32_t t = 0; t <= kEnd;) {
      for (; next < inputs.size() && inputs[next].at <= t; ++next) {
        switch (inputs[next].what) {
          case 1: rig.host.down.insert(1); break;
          case 2: rig.host.down.erase(1); break;
          case 3: in.SetAutoMode(true); break;
          case 4: in.SetAutoMode(false); break;
          case 5: in.SetSkip(true); break;
        }
      }
      rig.host.now = t;
      const int32_t before = in.GetVariable(1);
      const int32_t state = in.GetState();
      if (!rig.Pass()) break;
      ++passes;
      if (in.GetVariable(1) != before) changes.emplace_back(t, in.GetVariable(1));
      uint32_t step = 1;
      if (sleeping && in.GetState() == state && in.GetVariable(1) == before) {
        IdleDeadline due(t);
        in.AddIdleDeadlines(due);
        const uint32_t toInput = next < inputs.size() ? inputs[next].at - t : kEnd + 1 - t;
        step = due.Immediate() ? 1 : due.Any() ? std::min(due.MsLeft(), toInput) : toInput;
      }
      t += std::max<uint32_t>(step, 1);
    }
    return changes;
  };
  int polled = 0, slept = 0;
  const auto want = run(false, polled);
  const auto got = run(true, slept);
  ASSERT_EQ(want.size(), 7u);
  EXPECT_EQ(got, want);
  EXPECT_LT(slept * 20, polled) << "the sleeping loop should need far fewer passes";
}

}  // namespace
