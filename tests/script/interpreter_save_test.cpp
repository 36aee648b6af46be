// Save slots through the interpreter: saved by one run, loaded by another, resumed by "LOAD".

#include <gtest/gtest.h>

#include "save/save_file.h"
#include "script/flag_bank.h"
#include "script/read_message_index.h"
#include "script/variable_bank.h"
#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

// The first run zeroes variable 10 after saving, and the second START never sets it, so the 42
// seen later can only come from slot 7. LOAD copies it to variable 11 as its first step, which
// shows that the variables are restored before LOAD begins.
TEST(InterpreterSave, SlotSavedByOneRunLoadsInAnotherAndLoadResumes) {
  Rig rig;
  rig.folder.Write("START", R"(
      SetVariable 10, 42
      SetFlag 33, 1
      SetSaveTitle "first chapter"
      SaveDataCommand 1, 7, 0
      SetVariable 10, 0
      Halt
  )");
  rig.folder.Write("LOAD", "SetVariable 11, var[10]\nSaveDataCommand 4, 7, 1, 2, 3, 4, 5, 6\nHalt\n");
  rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  ASSERT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
  EXPECT_EQ(rig.save->Entry(7).size, save_layout::SlotRecordSize(256, 2048, 0));
  EXPECT_EQ(rig.save->Entry(7).tag, 10u);

  // Start builds a new save object and interpreter, but the folder and its save file stay, so the
  // slot outlives the first run. START has to be rewritten before Start is called.
  rig.folder.Write("START", "SaveDataCommand 2, 7\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // The halt that ended the run was the one in LOAD: a successful load does not return to START.
  EXPECT_EQ(in.ScriptName(), "LOAD.isf");
  EXPECT_EQ(in.GetVariable(11), 42);
  EXPECT_EQ(in.GetFlag(33), 1);
  // Command 4 spreads the slot's time stamp over the six variables it is given; the host's fixed
  // LocalTime supplies 2026 for the first and 6 for the last.
  EXPECT_EQ(in.GetVariable(1), 2026);
  EXPECT_EQ(in.GetVariable(6), 6);
  char texts[160];
  ASSERT_TRUE(in.ReadSlotTexts(7, texts));
  EXPECT_STREQ(texts, "first chapter");
}

// Slot 4 is saved before slot 2 under the same fixed time, so a choice by order of saving would
// give 4. Query 0 fills one variable per slot from 100 on, 1 for a used slot, so slot 2 answers in
// variable 102.
TEST(InterpreterSave, EmptySlotAndSlotQueries) {
  Rig rig;
  rig.folder.Write("START", R"(
      SaveDataCommand 1, 4, 0
      SaveDataCommand 1, 2, 0
      SaveDataCommand 3, 2, 100, 0, 8, 1
      SaveDataCommand 3, 3, 110
      SaveDataCommand 2, 5
      Halt
  )");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(102), 1);
  EXPECT_EQ(in.GetVariable(104), 1);
  EXPECT_EQ(in.GetVariable(103), 0);
  EXPECT_EQ(in.GetVariable(110), 2) << "equal time stamps: the lower slot is the newest";
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_EQ(rig.host.messages[0], "没有存档数据。");
  EXPECT_EQ(in.ScriptName(), "START.isf");

  // The expected values are relative to where slot 4 landed in the file, so the test does not
  // depend on the order of records. Parts 5 and 8, an empty slot and slot numbers out of range all
  // give 0.
  const uint32_t record = rig.save->Entry(4).offset;
  ASSERT_NE(record, 0u);
  struct Part {
    int slot, part;
    uint32_t expected;
  } parts[] = {
      {4, 1, record},         {4, 2, record},          {4, 4, record + 16}, {4, 3, record + 28280},
      {4, 6, record + 28440}, {4, 7, record + 28440 + 256}, {4, 5, 0},      {4, 8, 0},
      {3, 2, 0},  // empty
      {61, 2, 0}, {-1, 2, 0},
  };
  for (const Part& p : parts) EXPECT_EQ(in.SlotPartOffset(p.slot, p.part), p.expected) << p.slot << "/" << p.part;
}

// Flags 4 to 6 of slot 1 go to variables 300 to 302, so flag 5 arrives in 301 and the unset flag 4
// in 300. Variable 20 still being 0 shows that the live values were left alone.
TEST(InterpreterSave, CopiesFromAnotherSlotWithoutLoadingIt) {
  Rig rig;
  rig.folder.Write("START", R"(
      SetFlag 5, 1
      SetVariable 20, 123
      SaveDataCommand 1, 1, 0
      SetFlag 5, 0
      SetVariable 20, 0
      SaveDataCommand 3, 0, 300, 1, 4, 3, 1
      SaveDataCommand 3, 1, 400, 1, 20, 1
      Halt
  )");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(301), 1);
  EXPECT_EQ(in.GetVariable(300), 0);
  EXPECT_EQ(in.GetVariable(400), 123);
  EXPECT_EQ(in.GetVariable(20), 0);
}

TEST(InterpreterSave, ReadMessageListSurvivesARestart) {
  Rig rig;
  rig.folder.Write("START", ".messages 40\nBeginMessage 3\nEndMessage\nHalt\n");
  CScriptInterpreter& first = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  first.ReadMessageIndex();
  ASSERT_TRUE(first.WriteReadMessageList());
  // Start destroys the previous interpreter, so the reference first must not be used from here on.
  CScriptInterpreter& second = rig.Start();
  rig.Pass();
  ASSERT_NE(second.ReadMessageIndex(), nullptr);
  EXPECT_EQ(second.ReadMessageIndex()->NodeCount(), 1u);
}

}  // namespace
