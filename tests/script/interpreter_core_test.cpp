// The interpreter's step and dispatch, the stacks, the completion protocol, the fatal errors and
// the bad-input paths, on scenarios assembled from text.

#include <gtest/gtest.h>

#include "script/flag_bank.h"
#include "script/opcode_table.h"
#include "script/variable_bank.h"
#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

// Follows one script through the main control flow on a clock that moves when the test sets it.
// Variable 1 goes from 10 to 11 in the gosub, CALLEE copies 11 into variable 2, and the jump skips
// the 999, so the first three checks show that the calls, the return and the jump all happened
// before the first wait.
TEST(InterpreterCore, ScenarioRunsThroughCallsGosubsJumpsWaitsAndTimers) {
  Rig rig;
  rig.folder.Write("START", R"(
      SetVariable 1, 10
      Gosub bump
      CallScript CALLEE
      Goto after
      SetVariable 1, 999        ; jumped over
    after:
      Wait 500
      StartTimer 0
      WaitTimer 200
      GetTimer 5
      WaitClick 1, 0
      SetVariable 9, 99
      Halt
    bump:
      IncVariable 1
      Return
  )");
  rig.folder.Write("CALLEE", R"(
      SetVariable 2, var[1]
      ReturnScript
  )");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(in.IsValid());
  ASSERT_TRUE(rig.RunUntilState(TimedWait));
  EXPECT_EQ(rig.host.gameLoaded, 1);
  EXPECT_EQ(in.GetVariable(1), 11);
  EXPECT_EQ(in.GetVariable(2), 11);
  EXPECT_EQ(in.ScriptName(), "START.isf");
  rig.Run(20);
  EXPECT_EQ(in.GetState(), TimedWait) << "the wait holds until the clock reaches its end";
  rig.host.now = 500;
  ASSERT_TRUE(rig.RunUntilState(TimedWait));  // the timer wait
  // The timer was started at 500, so WaitTimer 200 ends at 700. At 699 the wait must still hold,
  // and GetTimer then reads 200.
  rig.host.now = 699;
  rig.Run(5);
  EXPECT_EQ(in.GetState(), TimedWait);
  rig.host.now = 700;
  ASSERT_TRUE(rig.RunUntilState(ClickWait));
  EXPECT_EQ(in.GetVariable(5), 200);
  rig.Run(5);
  rig.Click();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(9), 99);
  EXPECT_TRUE(rig.host.messages.empty());
}

// Three separate conditions must hold the script back: an open screen, running switched off, and a
// state other than Ready. Variable 1 names the last instruction executed, so an extra step would
// show at once.
TEST(InterpreterCore, OneInstructionPerPassAndNothingWhileBusy) {
  Rig rig;
  rig.folder.Write("START", "SetVariable 1, 1\nSetVariable 1, 2\nSetVariable 1, 3\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  rig.Pass();  // the initial load, then the first instruction
  EXPECT_EQ(in.GetVariable(1), 1);
  rig.host.screenOpen = true;
  rig.Run(3);
  EXPECT_EQ(in.GetVariable(1), 1);
  rig.host.screenOpen = false;
  in.SetRunning(false);
  rig.Run(3);
  EXPECT_EQ(in.GetVariable(1), 1);
  in.SetRunning(true);
  in.SetState(80);  // a command in progress
  rig.Run(3);
  EXPECT_EQ(in.GetVariable(1), 1);
  in.SetReady();
  // If the second call moved the script on once more, the next pass would leave 3 in variable 1
  // instead of 2.
  in.SetReady();  // twice is harmless
  rig.Pass();
  EXPECT_EQ(in.GetVariable(1), 2);
}

// The first load is put off, not dropped: the state stays InitialLoad while the screen is open,
// and the first pass after it closes loads the script and reports it to the host.
TEST(InterpreterCore, StartIsNotLoadedWhileAScreenIsOpen) {
  Rig rig;
  rig.folder.Write("START", "Halt\n");
  CScriptInterpreter& in = rig.Start();
  rig.host.screenOpen = true;
  rig.Run(3);
  EXPECT_EQ(in.GetState(), InitialLoad);
  EXPECT_EQ(rig.host.gameLoaded, 0);
  rig.host.screenOpen = false;
  rig.Pass();
  EXPECT_EQ(rig.host.gameLoaded, 1);
  EXPECT_EQ(in.ScriptName(), "START.isf");
}

TEST(InterpreterCore, ThreeByteHeadsAndOpcodesWithoutHandler) {
  // 257 operand bytes make an instruction of 260 bytes with a 3-byte head (0x81 0x04).
  std::string tail;
  for (int i = 0; i < 257; ++i) tail += ", 7";
  Rig rig;
  const auto file = rig.folder.Write("START", "op 11" + tail + "\nop 47\nSetVariable 1, 5\nHalt\n");
  const uint32_t code = interp_test::ScenarioFolder::CodeOffset(file);
  // 260 is 0x104. The top bit of the first length byte marks the long form and its other bits hold
  // the high part, giving 0x81, with the low part 0x04 in the next byte.
  ASSERT_EQ(file[code + 1], 0x81);
  ASSERT_EQ(file[code + 2], 0x04);
  CScriptInterpreter& in = rig.Start();
  rig.Pass();
  // One pass steps over the whole instruction by its length, head included: 1 opcode byte + 2
  // length bytes + 257 operand bytes.
  EXPECT_EQ(in.Position(), 260u);
  EXPECT_EQ(in.GetState(), Ready);
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 5);
  // A fixed count, so adding or removing a handler means changing this number as well as the
  // opcode table compared in the next test.
  EXPECT_EQ(CScriptInterpreter::HandledOpcodeCount(), 175);
}

TEST(InterpreterCore, HandlerTableAgreesWithTheOpcodeTable) {
  for (int op = 0; op < 256; ++op) {
    const bool listed = FindOpcode(static_cast<uint8_t>(op)) != nullptr;
    EXPECT_EQ(CScriptInterpreter::HandlerFor(static_cast<uint8_t>(op)) != nullptr, listed) << op;
  }
}

TEST(InterpreterCore, ValueOperands) {
  struct Case {
    const char* operand;
    int32_t expected;
  } cases[] = {
      {"5", 5},
      {"raw(0x20000005)", -536870907},  // bit 29: a signed 30-bit number
      {"var[3]", 33},
      {"var[4000]", 0},                 // outside the bank
      {"raw(0x40000000)", 0},           // random below 0: no draw
  };
  // A fresh rig for each operand keeps variables and random draws from carrying over. Variable 3
  // is set first because the var[3] case reads it. In the raw case, 0x20000005 - 0x40000000 gives
  // -536870907.
  for (const Case& c : cases) {
    Rig rig;
    rig.folder.Write("START", std::string("SetVariable 3, 33\nSetVariable 1, ") + c.operand + "\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    ASSERT_TRUE(rig.RunToHalt()) << c.operand;
    EXPECT_EQ(in.GetVariable(1), c.expected) << c.operand;
  }
  Rig rig;
  rig.folder.Write("START", "SetVariable 1, rand(-5)\nSetVariable 2, rand(6)\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // A negative limit mirrors the range: rand(-5) lies in -4..0 and rand(6) in 0..5, with the limit
  // itself left out both times. Only the ranges are checked, not the exact draws.
  EXPECT_GE(in.GetVariable(1), -4);
  EXPECT_LE(in.GetVariable(1), 0);
  EXPECT_GE(in.GetVariable(2), 0);
  EXPECT_LE(in.GetVariable(2), 5);
}

TEST(InterpreterCore, SwitchesFallThroughOutsideTheirList) {
  for (int index : {-1, 0, 1, 2}) {
    Rig rig;
    rig.folder.Write("START", "SetVariable 1, " + std::to_string(index) + R"(
        SwitchGoto var[1], a, b
        SetVariable 2, 100
        Halt
      a: SetVariable 2, 1
        Halt
      b: SwitchGosub 0, s
        Halt
      s: SetVariable 2, 2
        Return
    )");
    CScriptInterpreter& in = rig.Start();
    ASSERT_TRUE(rig.RunToHalt());
    // The list counts from 0. Index 0 jumps to a, which stores 1; index 1 jumps to b, whose own
    // switch calls s and stores 2; -1 and 2 match no entry and run on to the 100.
    EXPECT_EQ(in.GetVariable(2), index == 0 ? 1 : index == 1 ? 2 : 100) << index;
    // Index 1 is the case that pushes a return address, and Return must have taken it off again.
    EXPECT_EQ(in.GosubTop(), 0);
  }
}

// "ABCDEFGHI.isf" is exactly 13 bytes, so it fills the name field and leaves no room for a NUL.
// INNER's return has to find that script again by this name.
TEST(InterpreterCore, ScriptCallsReturnAcrossLoadsAndNineCharacterNames) {
  Rig rig;
  rig.folder.Write("START", "CallScript ABCDEFGHI\nSetVariable 1, 1\nJumpScript NEXT\n");
  rig.folder.Write("ABCDEFGHI", "SetVariable 2, 2\nCallScript INNER\nReturnScript\n");
  rig.folder.Write("INNER", "SetVariable 3, 3\nReturnScript\n");
  rig.folder.Write("NEXT", "SetVariable 4, 4\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // Each script stores its own number in its own variable, so 10 is reached only when all four
  // assignments ran.
  EXPECT_EQ(in.GetVariable(1) + in.GetVariable(2) + in.GetVariable(3) + in.GetVariable(4), 10);
  // Both calls were returned from, and JumpScript must not leave a level of its own behind.
  EXPECT_EQ(in.CallDepth(), 0);
  EXPECT_TRUE(rig.host.messages.empty());
}

TEST(InterpreterCore, ScriptWithALongNameCanBeReturnedTo) {
  // "LONGERNAME12.isf" does not fit the 13-byte name field; the return still finds it.
  Rig rig;
  rig.folder.Write("START", "CallScript LONGERNAME12\nSetVariable 1, 1\nHalt\n");
  rig.folder.Write("LONGERNAME12", "CallScript INNER\nSetVariable 2, 2\nReturnScript\n");
  rig.folder.Write("INNER", "ReturnScript\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1) + in.GetVariable(2), 3);
  EXPECT_TRUE(rig.host.messages.empty());
}

// The request ends the click wait for good: no click is given, yet after LOADSYS returns the
// script goes on behind WaitClick instead of waiting again.
TEST(InterpreterCore, PendingMenuCallEndsTheWaitAndReturnsAfterIt) {
  Rig rig;
  rig.folder.Write("START", "WaitClick 1, 0\nSetVariable 3, 1\nHalt\n");
  rig.folder.Write("LOADSYS", "SetVariable 4, 7\nReturnScript\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunUntilState(ClickWait));
  in.RequestScriptCall("LOADSYS");
  EXPECT_EQ(in.GetState(), Ready);
  rig.Pass();
  EXPECT_EQ(in.ScriptName(), "LOADSYS.isf");
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(4), 7);
  EXPECT_EQ(in.GetVariable(3), 1);
}

// EndGame only asks the host to close. The script itself runs on to Halt and does not count as
// stopped by an error.
TEST(InterpreterCore, EndGameAsksTheMainWindow) {
  Rig rig;
  rig.folder.Write("START", "EndGame\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(rig.host.closeRequests, 1);
  EXPECT_FALSE(in.IsStopped());
}

struct FatalCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits and underscores.
  const char* name;
  const char* start;
  // Source of a second script, or null when the case needs none.
  const char* callee;
  int patchAt;  // code byte to overwrite, -1 none
  uint8_t patchValue;
  const char* message;
};

class InterpreterFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(InterpreterFatal, StopsWithItsMessage) {
  const FatalCase& c = GetParam();
  Rig rig;
  auto file = rig.folder.Write("START", c.start);
  if (c.patchAt >= 0) {
    // The assembler writes correct lengths and labels, so bad ones are put into the finished
    // bytes. In these short instructions byte 0 is the opcode, byte 1 the length and byte 2 the
    // first operand.
    file[interp_test::ScenarioFolder::CodeOffset(file) + static_cast<uint32_t>(c.patchAt)] = c.patchValue;
    rig.folder.WriteBytes("START.isf", file);
  }
  if (c.callee) rig.folder.Write("CALLEE", c.callee);
  CScriptInterpreter& in = rig.Start();
  // The cap keeps a script that does not stop from hanging the test. It must stay above the number
  // of passes the gosub overflow needs to fill its stack.
  int passes = 0;
  while (rig.Pass() && passes < 5000) ++passes;
  ASSERT_TRUE(in.IsStopped()) << c.name;
  EXPECT_EQ(in.Step(), 0);
  ASSERT_FALSE(rig.host.messages.empty()) << c.name;
  EXPECT_EQ(rig.host.messages.back(), c.message) << c.name;
}

// The first two overflow or underflow cases need no damaged bytes, since a gosub or script that
// calls itself is valid input. Lengths 0 and 1 are shorter than the two-byte head, and 0 would not
// move the position at all; 100 reaches past the code. Label 9 is beyond a table that holds one
// label.
INSTANTIATE_TEST_SUITE_P(
    BadScripts, InterpreterFatal,
    ::testing::Values(
        FatalCase{"gosub_overflow", "l: Gosub l\n", nullptr, -1, 0, "堆栈溢出"},
        FatalCase{"return_empty", "Return\n", nullptr, -1, 0, "子程序没有返回地址"},
        FatalCase{"return_script_empty", "ReturnScript\n", nullptr, -1, 0, "子剧本没有返回地址"},
        FatalCase{"call_levels", "CallScript CALLEE\n", "CallScript CALLEE\n", -1, 0, "子剧本调用层次过深"},
        FatalCase{"missing_script", "CallScript NOWHERE\n", nullptr, -1, 0, "NOWHERE.isf の読み込みに失敗しました。"},
        FatalCase{"run_off_the_code", "SetVariable 1, 1\n", nullptr, -1, 0, "剧本执行超出了代码的末尾。"},
        FatalCase{"length_zero", "SetVariable 1, 1\nHalt\n", nullptr, 1, 0, "剧本指令的长度不正确。"},
        FatalCase{"length_one", "SetVariable 1, 1\nHalt\n", nullptr, 1, 1, "剧本指令的长度不正确。"},
        FatalCase{"length_past_code", "SetVariable 1, 1\nHalt\n", nullptr, 1, 100, "剧本指令的长度不正确。"},
        FatalCase{"operand_past_instruction", "op 65, 1\nHalt\n", nullptr, -1, 0, "剧本指令的操作数不完整。"},
        FatalCase{"label_beyond_table", "a: Goto a\n", nullptr, 2, 9, "剧本标签 9 不存在。"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST(InterpreterCore, NameOfThirteenBytesWithoutTerminator) {
  // The name runs to the end of the instruction: it is cut there, never read past it.
  Rig rig;
  rig.folder.Write("START", "op 1, \"ABCDEFGHIJKLM\"\n");
  CScriptInterpreter& in = rig.Start();
  // The failed load stops the script and so ends this loop, which has no cap of its own.
  while (rig.Pass()) {
  }
  ASSERT_FALSE(rig.host.messages.empty());
  EXPECT_EQ(rig.host.messages.back(), "ABCDEFGHIJKLM.isf の読み込みに失敗しました。");
  (void)in;
}

TEST(InterpreterCore, EmptyScriptSetStopsConstruction) {
  Rig rig;
  // The folder must go before Start, which is where the script set is opened.
  std::filesystem::remove_all(rig.folder.Root() / "CHT");
  CScriptInterpreter& in = rig.Start();
  EXPECT_FALSE(in.IsValid());
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_EQ(rig.host.messages[0], "連結ファイル CHT が使用できません。");
}

// The steps build on one another's state, so their order matters.
TEST(InterpreterCore, ModeState) {
  Rig rig;
  rig.folder.Write("START", "Halt\n");
  CScriptInterpreter& in = rig.Start();
  in.SetSkipBits(3);
  EXPECT_TRUE(in.TestSkipBits(true));
  in.SetCtrlHeld(true);
  // Holding Ctrl takes the bits from 3 down to 1. That counts as skipping when the argument is
  // false, but not when it is true.
  EXPECT_EQ(in.GetSkipBits(), 1);
  EXPECT_TRUE(in.IsSkipping(false));
  EXPECT_FALSE(in.IsSkipping(true));
  in.SetCtrlHeld(false);
  in.SetShiftHeld(1);
  // The value is 3 again, yet TestSkipBits(true) is now false where the same 3 set directly gave
  // true: the stricter query leaves out what a held Shift contributes.
  EXPECT_EQ(in.GetSkipBits(), 3);
  EXPECT_TRUE(in.TestSkipBits(false));
  EXPECT_FALSE(in.TestSkipBits(true));
  in.SetSkip(true);
  in.SetShiftHeld(0);
  // The skip switch, unlike a held key, satisfies the stricter query too.
  EXPECT_TRUE(in.IsSkipping(true));
  // Setting the bits to 2 ends the skip that SetSkip(true) had switched on.
  in.SetSkipBits(2);
  EXPECT_FALSE(in.IsSkipping(true));
  // Case is ignored, and a dot counts only after the last backslash: in the second path it belongs
  // to the directory.
  EXPECT_TRUE(CScriptInterpreter::HasExtension("a\\B.ISF", ".isf"));
  EXPECT_FALSE(CScriptInterpreter::HasExtension("a.b\\c", ".b"));
}

}  // namespace
