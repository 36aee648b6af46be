// The data commands: flags, variables and arithmetic, engine values, read messages, persistent
// blocks (which survive a restart) and the bad inputs that reach them.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "script/flag_bank.h"
#include "script/variable_bank.h"
#include "tests/save/save_image.h"
#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

// Runs short scripts through the interpreter and checks what they leave in variables, flags,
// message boxes and the save file. Single expressions go through a helper that builds a rig,
// appends Halt and returns one variable; longer tests keep their own rig, so a second script can
// start on the same folder and show what outlives a restart. Tests that read the raw file back
// after a run drop the interpreter first, then the save object, and only then open the file.
// Hand-built save images cover layouts that the commands themselves would not produce.
int32_t RunAndGet(const std::string& text, int variable) {
  Rig rig;
  rig.folder.Write("START", text + "\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  EXPECT_TRUE(rig.RunToHalt()) << text;
  EXPECT_TRUE(rig.host.messages.empty()) << text << ": " << (rig.host.messages.empty() ? "" : rig.host.messages[0]);
  return in.GetVariable(variable);
}

// A division by zero yields 0 and evaluation goes on, so 10 / 0 + 5 is 0 + 5 = 5. The remainder
// takes the sign of the dividend, which makes -7 % 3 equal -1.
TEST(CommandsFlags, CalcVariablePrecedenceAndDivisionByZero) {
  struct Case {
    const char* expression;
    int32_t expected;
  } cases[] = {
      {"2 + 3 * 4", 14},
      {"10 / 0 + 5", 5},
      {"-7 % 3", -1},
      {"2 * 3 * 4 - 1", 23},
      {"var[3] + 1", 8},
  };
  // Variable 3 is set to 7 ahead of every expression, though only the last case reads it: 7 + 1 =
  // 8.
  for (const Case& c : cases)
    EXPECT_EQ(RunAndGet(std::string("SetVariable 3, 7\nCalcVariable 1, ") + c.expression, 1), c.expected)
        << c.expression;
}

TEST(CommandsFlags, SmallestNumberDividedByMinusOneDoesNotTrap) {
  // The smallest number is reached by multiplication: -536870912 * 4 = -2147483648.
  const std::string make = "SetVariable 1, -536870912\nCalcVariable 1, var[1] * 4\n";  // INT32_MIN
  // The true quotient, 2147483648, does not fit in 32 bits, and a plain C++ division would be
  // undefined here and traps on x86. The script result wraps back to INT32_MIN instead, and
  // subtracting 1 below wraps to INT32_MAX.
  EXPECT_EQ(RunAndGet(make + "CalcVariable 2, var[1] / -1", 2), INT32_MIN);
  EXPECT_EQ(RunAndGet(make + "CalcVariable 2, var[1] % -1", 2), 0);
  EXPECT_EQ(RunAndGet(make + "CalcVariable 2, var[1] - 1", 2), INT32_MAX);
}

// Conditions separated by commas must all hold before the action runs. In the last script a goto
// that is not taken would leave 5 in variable 3, so 9 proves that the jump happened.
TEST(CommandsFlags, IfChainAssignsOrSkips) {
  EXPECT_EQ(RunAndGet("IfChain 5 >= 5, set 3 = 1", 3), 1);
  EXPECT_EQ(RunAndGet("IfChain 4 > 5, set 3 = 1", 3), 0);
  EXPECT_EQ(RunAndGet("SetVariable 1, 2\nIfChain var[1] == 2, var[1] != 3, goto yes\nSetVariable 3, 5\nHalt\n"
                      "yes: SetVariable 3, 9",
                      3),
            9);
}

// Each Halt after a jump catches a jump that was wrongly not taken: the script would end there
// with variable 1 still 0. Only the last jump is meant to fall through, so variable 1 must end as
// 1, not 2.
TEST(CommandsFlags, FlagsPatternsAndJumps) {
  Rig rig;
  rig.folder.Write("START", R"(
      SetFlag 3, 1
      SetFlagRange 8, 15, 1
      SetFlag 9, 2
      JumpIfFlag 3, one
      Halt
    one:
      JumpIfNotFlag 9, two
      Halt
    two:
      StoreFlagPattern 0, w:1, w:1, 0xFD, 0xFF
      JumpIfPattern 0, three
      Halt
    three:
      SetVariable 1, 1
      JumpIfPatternMode 0, 1, four
      Halt
    four:
      SetVariable 1, 2
      Halt
  )");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // The range set flag 9 to 1 and SetFlag with value 2 then toggled it to 0. Flags 8 to 15
  // therefore form the byte 0xFD, bit 1 being flag 9, which is why the stored pattern uses 0xFD.
  EXPECT_EQ(in.GetFlag(9), 0);
  EXPECT_EQ(in.GetVariable(1), 1) << "all masked flags set (mode 0), so not all clear (mode 1)";
}

TEST(CommandsFlags, FillVariablesDrawsEveryTime) {
  Rig rig;
  rig.folder.Write("START", "FillVariables 10, 29, rand(1000)\nFillVariables 2045, 4000, 6\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // Compares variables 11 to 29 with variable 10. A random value drawn once for the whole range
  // would give 0 differences; asking for more than 10 out of 19 leaves room for chance repeats.
  int distinct = 0;
  for (int i = 11; i < 30; ++i) distinct += in.GetVariable(i) != in.GetVariable(10);
  EXPECT_GT(distinct, 10);
  // The range 2045 to 4000 runs past the bank of 2048 variables. It is cut at the end, and the
  // last variable, 2047, is still filled.
  EXPECT_EQ(in.GetVariable(2047), 6);
}

// Both settings are run, so a jump that ignored the mode would fail one of the two passes.
TEST(CommandsFlags, EngineStateJumpsOnAutomaticAdvance) {
  for (bool autoOn : {false, true}) {
    Rig rig;
    rig.folder.Write("START", "JumpIfEngineState 12, 0, on\nSetVariable 1, 1\nHalt\non: SetVariable 1, 2\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    in.SetAutoMode(autoOn);
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), autoOn ? 2 : 1);
  }
}

// Message 5 is begun twice: the first pass marks it read, so the query inside the second pass
// returns 1. The huge message number that follows must pass without a box, and with no stored
// flags in the file message 3 counts as unread.
TEST(CommandsFlags, ReadMessagesAndReadState) {
  Rig rig;
  rig.folder.Write("START", R"(
      BeginMessage 5
      EndMessage
      BeginMessage 5
      GetEngineValue 1, 5
      EndMessage
      BeginMessage 0xFFFFFFF0
      EndMessage
      LoadMessageFlags 10
      GetReadState 2, 3
      Halt
  )");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 1);
  EXPECT_EQ(in.GetVariable(2), 0);
  EXPECT_TRUE(rig.host.messages.empty());
}

TEST(CommandsFlags, HugeMessageFlagCountIsAFatalError) {
  Rig rig;
  rig.folder.Write("START", "LoadMessageFlags 0xFFFFFFFF\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  // The script never gets to Halt, so the test steps until a pass reports the end.
  while (rig.Pass()) {
  }
  EXPECT_TRUE(in.IsStopped());
  ASSERT_FALSE(rig.host.messages.empty());
  EXPECT_EQ(rig.host.messages.back(), "消息标志分配失败。");
}

TEST(CommandsFlags, PersistentFlagsAndVariablesSurviveARestart) {
  Rig rig;
  rig.folder.Write("START", R"(
      AllocPersistent 64, 8
      SetFlag 3, 1
      SetFlag 40, 1
      SetVariable 5, 77
      SavePersistentRange 0, 0, 64, 0
      SavePersistentRange 2, 5, 1, 1
      SavePersistentRange -4, 0, 64, 0   ; in front of the block: nothing is written
      SavePersistentRange 0, 0, 1, 7     ; no such kind
      Halt
  )");
  CScriptInterpreter& first = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(first.PersistentFlagCount(), 64u);
  // The two bad saves at the end of the script raise one box between them, and neither stops the
  // script.
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_EQ(rig.host.messages[0], "保存标志/变量失败。");
  // The host outlives the interpreter, so the old box must go before the second run can be checked
  // for having none.
  rig.host.messages.clear();

  rig.folder.Write("START", R"(
      AllocPersistent 64, 8        ; the blocks exist: their counts are kept
      LoadPersistentRange 0, 100, 64, 0
      LoadPersistentRange 2, 9, 1, 1
      LoadPersistentRange -1, 0, 64, 0
      Halt
  )");
  CScriptInterpreter& second = rig.Start();
  EXPECT_EQ(second.PersistentFlagCount(), 64u);
  EXPECT_EQ(second.PersistentVariableCount(), 8u);
  ASSERT_TRUE(rig.RunToHalt());
  // The load copies block flags 0 to 63 to flags 100 to 163, so saved flag 3 arrives at 103 and
  // flag 40 at 140. The variable took a similar path: variable 5 went to block place 2 and from
  // there to variable 9.
  EXPECT_EQ(second.GetFlag(103), 1);
  EXPECT_EQ(second.GetFlag(140), 1);
  EXPECT_EQ(second.GetFlag(104), 0);
  EXPECT_EQ(second.GetVariable(9), 77);
  EXPECT_TRUE(rig.host.messages.empty());
}

TEST(CommandsFlags, CutInstructionsStopBeforeTheyWriteTheSaveFile) {
  // Each instruction lacks its last operand: the script stops, and the zeros read in its place
  // never reach the file.
  struct Case {
    const char* text;
    int entry;         // must stay free
    bool flagInBlock;  // or: entry holds a persistent-flags block whose flag 0 must stay clear
  } cases[] = {
      {"op 239, 1, v:0", 0, false},  // save slot, page missing
      {"op 56, w:0", save_layout::kEntryPersistentFlags, false},
      {"op 72, w:16", save_layout::kEntryPersistentFlags, false},
      {"AllocPersistent 16, 4\nSetFlag 0, 1\nop 73, v:0, v:0, v:1", save_layout::kEntryPersistentFlags, true},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.folder.Write("START", std::string(c.text) + "\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    // Bounded to 100 passes, so a script that wrongly fails to stop ends in a failed check instead
    // of a hang.
    for (int i = 0; i < 100 && rig.Pass(); ++i) {
    }
    EXPECT_TRUE(in.IsStopped()) << c.text;
    ASSERT_FALSE(rig.host.messages.empty()) << c.text;
    EXPECT_EQ(rig.host.messages.back(), "剧本指令的操作数不完整。") << c.text;
    const SaveDirectoryEntry e = rig.save->Entry(c.entry);
    if (!c.flagInBlock) {
      // Offset 0 marks a directory entry that is free.
      EXPECT_EQ(e.offset, 0u) << c.text;
      continue;
    }
    // Starts with all bits set, so a read that filled in nothing could not pass for a clear flag.
    // The offset skips the 4-byte count in front of the bits.
    uint8_t bits = 0xFF;
    ASSERT_TRUE(rig.save->ReadAt(uint64_t{e.offset} + 4, &bits, 1)) << c.text;
    EXPECT_EQ(bits & 1, 0) << c.text;
  }
}

TEST(CommandsFlags, FlagsSavedByOpcode56LoadBack) {
  Rig rig;
  rig.folder.Write("START", "SetFlag 2, 1\nSetFlag 5, 1\nSaveFlagsPersistent 0, 9\nHalt\n");
  rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  rig.folder.Write("START", "SetFlag 7, 1\nLoadFlagsPersistent 0, 15\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetFlag(2), 1);
  EXPECT_EQ(in.GetFlag(5), 1);
  // Flag 7 was never set in the first run, so the load must overwrite the 1 given to it just
  // before.
  EXPECT_EQ(in.GetFlag(7), 0) << "flags beyond the stored count are cleared";
  EXPECT_TRUE(rig.host.messages.empty());
}

TEST(CommandsFlags, PersistentFlagsInTheLayoutOlderVersionsLeftAreRead) {
  // Older versions put a new persistent-flags block at the first data offset plus the size of
  // sixty slots (F + 4 V + 28488 each) and recorded that size; the block itself is a count and
  // the bits, and slots saved later lie inside the recorded range.
  Rig rig;
  // This first run only serves to get a genuine slot record, holding 42 in variable 10, which is
  // then planted in the hand-built image.
  rig.folder.Write("START", "SetVariable 10, 42\nSaveDataCommand 1, 0, 0\nHalt\n");
  rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  rig.interp.reset();
  rig.save.reset();
  const std::vector<uint8_t> first = save_image::ReadFile(rig.folder.SavePath());
  // Data in a new file begins at 7440, so the file must be exactly that plus one slot; otherwise
  // the bytes cut out below would not be the record.
  ASSERT_EQ(first.size(), 7440u + save_layout::SlotRecordSize(256, 2048, 0));
  const std::vector<uint8_t> record(first.begin() + 7440, first.end());
  // With 256 flags and 2048 variables this is 60 * 36936 = 2216160, which puts the flags block at
  // 7440 + 2216160 = 2223600.
  const uint32_t size = 60 * (256 + 4 * 2048 + 28488);
  std::vector<uint8_t> image = save_image::NewFile();
  save_image::SetEntry(image, 60, 7440 + size, size, 0);
  save_image::Put(image, 7440 + size, {10, 0, 0, 0, 0x24, 0x00});  // 10 flags: 2 and 5 set
  // The block needs only 6 bytes, 4 for the count and 2 for ten flags. The slot begins 8 bytes in,
  // at 2223608, well inside the 2216160 bytes recorded for the block.
  const uint32_t slot0 = 7440 + size + 8;
  save_image::SetEntry(image, 0, slot0, static_cast<uint32_t>(record.size()), 3);
  save_image::Put(image, slot0, record);
  ASSERT_TRUE(save_image::WriteFile(rig.folder.SavePath(), image));

  rig.folder.Write("START", R"(
      SetFlag 7, 1
      SetFlag 12, 1
      LoadFlagsPersistent 0, 15
      SetFlag 9, 1
      SaveFlagsPersistent 0, 15
      SaveDataCommand 3, 1, 100, 0, 10, 1
      Halt
  )");
  CScriptInterpreter& in = rig.Start();
  EXPECT_EQ(in.PersistentFlagCount(), 10u);
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetFlag(2), 1);
  EXPECT_EQ(in.GetFlag(5), 1);
  EXPECT_EQ(in.GetFlag(7), 0);
  EXPECT_EQ(in.GetFlag(12), 0) << "flags beyond the stored count are cleared";
  EXPECT_EQ(in.GetVariable(100), 42) << "the slot inside the recorded range is whole";
  EXPECT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
  rig.interp.reset();
  rig.save.reset();
  const std::vector<uint8_t> after = save_image::ReadFile(rig.folder.SavePath());
  // The slot must be unchanged byte for byte after flags were saved into the block just in front
  // of it.
  ASSERT_GE(after.size(), slot0 + record.size());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), after.begin() + slot0)) << "opcode 56 wrote beside it";

  rig.folder.Write("START", "LoadFlagsPersistent 0, 15\nHalt\n");
  CScriptInterpreter& third = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // Flag 9 is the last of the ten stored flags and was set only after the load, so finding it here
  // proves that the save reached the file.
  EXPECT_EQ(third.GetFlag(9), 1);
  EXPECT_EQ(third.GetFlag(5), 1);
}

TEST(CommandsFlags, MessageFlagsAreReadOverTheWholeBank) {
  // Nothing in the program writes entry 62: its recorded size says nothing of the flags. One
  // reaching far past the end of the file must neither hide the flags nor lose the entry; one
  // too small must not let a save write over them.
  for (uint32_t recorded : {1u, 100000u}) {
    SCOPED_TRACE(recorded);
    Rig rig;
    std::vector<uint8_t> image = save_image::NewFile();
    save_image::SetEntry(image, save_layout::kEntryMessageFlags, 7440, recorded, 0);
    // Flag n is bit n % 8 of byte n / 8, so 23 is bit 7 of byte 2, the 0x80. The file ends after
    // byte 3, while loading 40 flags needs 5 bytes; flag 39 falls in the absent one.
    save_image::Put(image, 7440, {0x01, 0x00, 0x80, 0x00});  // message flags 0 and 23
    ASSERT_TRUE(save_image::WriteFile(rig.folder.SavePath(), image));
    rig.folder.Write("START", R"(
        LoadMessageFlags 40
        GetReadState 1, 23
        GetReadState 2, 0
        GetReadState 3, 24
        GetReadState 4, 39
        SaveDataCommand 1, 0, 0
        LoadMessageFlags 40
        GetReadState 5, 23
        Halt
    )");
    CScriptInterpreter& in = rig.Start();
    EXPECT_TRUE(rig.save->Notice().empty());
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), 1);
    EXPECT_EQ(in.GetVariable(2), 1);
    EXPECT_EQ(in.GetVariable(3), 0);
    EXPECT_EQ(in.GetVariable(4), 0) << "past the end of the file the flags are clear";
    // The flags are loaded again after the slot save, so a slot written over them would show up
    // here.
    EXPECT_EQ(in.GetVariable(5), 1) << "the save went beside the flags";
    rig.interp.reset();
    rig.save.reset();
    const std::vector<uint8_t> after = save_image::ReadFile(rig.folder.SavePath());
    // Directory entries are 64 bytes each and follow the header; the first 12 bytes of this one
    // are compared.
    const size_t entry = save_layout::kHeaderSize + 64 * save_layout::kEntryMessageFlags;
    ASSERT_GE(after.size(), entry + 12);
    EXPECT_TRUE(std::equal(after.begin() + entry, after.begin() + entry + 12, image.begin() + entry))
        << "the entry stays as the file had it";
  }
}

}  // namespace
