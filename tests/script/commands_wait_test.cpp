// Click waits, timed waits, the script timer and automatic advance, on the test host's clock and
// input.

#include <gtest/gtest.h>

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

}  // namespace
