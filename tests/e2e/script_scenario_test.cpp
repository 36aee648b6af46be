// A scenario written in the assembler's text, run by the program on the headless backend:
// calls, gosubs, jumps, waits and timers; a slot saved by one run is loaded by the next, whose
// "LOAD" resumes from variables; persistent variables survive the restart.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

// Writes the source beside the game folder's files and assembles it to CHT/<name>.isf, so a second
// call with the same name replaces that script for the next run. If the source cannot be written,
// err stays as it was.
bool Assemble(const e2e::GameEnv& g, const std::string& name, const std::string& text, std::string& err) {
  const std::string src = g.dir / (name + ".txt");
  if (!e2e::WriteFile(src, text)) return false;
  const e2e::RunResult r = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {src, g.game + "/CHT/" + name + ".isf"});
  err = r.err;
  return r.exitCode == 0;
}

// Little-endian read. Fewer than four bytes left gives 0, and the uint8_t casts keep bytes from
// 0x80 up from sign-extending into the higher ones.
uint32_t U32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

// Persistent variable i from the save file's entry 61 (u32 count, then the values).
int32_t PersistentVariable(const std::string& file, int i) {
  // Entry 61 starts at 3344 + 61 * 64 = 7248. An offset of 0, also what a file too short gives,
  // yields INT32_MIN, which no expectation here accepts.
  const uint32_t offset = U32(file, 3344 + 61 * 64);
  if (offset == 0) return INT32_MIN;
  return static_cast<int32_t>(U32(file, offset + 4 + 4 * static_cast<size_t>(i)));
}

TEST(ScriptScenario, RunsSavesAndResumesAcrossRuns) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  std::string err;
  // The gosub sets variable 1 to 7, CALLEE copies 42 from variable 10 to 2, and the timer goes to
  // 3; the last save puts variables 1 to 3 in persistent 0 to 2. CALLEE copies before the Goto, so
  // a failed jump over "SetVariable 10, 0" shows only in the second run, through LOAD.
  ASSERT_TRUE(Assemble(g, "START", R"(
      AllocPersistent 16, 4
      SetVariable 10, 42
      Gosub setup
      CallScript CALLEE
      Goto timed
      SetVariable 10, 0
    timed:
      Wait 100
      StartTimer 0
      WaitTimer 50
      GetTimer 3
      SaveDataCommand 1, 0, 0
      SavePersistentRange 0, 1, 3, 1
      Halt
    setup:
      SetVariable 1, 7
      Return
  )", err)) << err;
  ASSERT_TRUE(Assemble(g, "CALLEE", "SetVariable 2, var[10]\nReturnScript\n", err)) << err;
  const e2e::RunResult first = g.Quorvane({"--headless", "--run-for", "2000", g.game});
  ASSERT_FALSE(first.timedOut);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  const std::string afterFirst = e2e::ReadFile(g.game + "/ZIR.CSA");
  // 7440 is 3344 + 64 * 64, the end of 64 entries of 64 bytes, so a larger file has data behind
  // them.
  ASSERT_GT(afterFirst.size(), 7440u) << "the scenario saved nothing: " << first.err;
  EXPECT_NE(U32(afterFirst, 3344), 0u) << "slot 0 was saved";
  EXPECT_EQ(PersistentVariable(afterFirst, 0), 7);
  EXPECT_EQ(PersistentVariable(afterFirst, 1), 42);
  EXPECT_GE(PersistentVariable(afterFirst, 2), 50) << "the script timer ran on the game clock";

  // This START sets no variables itself, so the values LOAD sees have to come from slot 0.
  ASSERT_TRUE(Assemble(g, "START", "SaveDataCommand 2, 0\nHalt\n", err)) << err;
  ASSERT_TRUE(Assemble(g, "LOAD", R"(
      AllocPersistent 16, 4
      SetVariable 3, var[10]
      SavePersistentRange 0, 1, 3, 1
      Halt
  )", err)) << err;
  const e2e::RunResult second = g.Quorvane({"--headless", "--run-for", "1000", g.game});
  ASSERT_FALSE(second.timedOut);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  const std::string afterSecond = e2e::ReadFile(g.game + "/ZIR.CSA");
  EXPECT_EQ(PersistentVariable(afterSecond, 0), 7) << "variables came back from the slot";
  EXPECT_EQ(PersistentVariable(afterSecond, 1), 42);
  // The first run left at least 50 here, so 42 also proves that the second run rewrote the
  // persistent values checked above.
  EXPECT_EQ(PersistentVariable(afterSecond, 2), 42) << "LOAD ran after the load";
}

}  // namespace
