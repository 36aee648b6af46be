// Opcode 9 in the program: the scenario's program is started from the game folder with the
// engine's command line as separate arguments (no shell), and the game waits for it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/e2e/e2e_support.h"

TEST(ScriptPrograms, RunProgramStartsTheGameFoldersProgramWithTheParaLine) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  // A stand-in for the game's setup program: records its arguments; a "; touch x" in them would
  // only ever be an argument.
  const std::string program = g.game + "/SETUP.EXE";
  ASSERT_TRUE(e2e::WriteFile(program, "#!/bin/sh\nprintf '%s|' \"$@\" > ran.txt\n"));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const std::string src = g.dir / "START.txt";
  ASSERT_TRUE(e2e::WriteFile(src, "RunProgram SETUP\nRunProgram MISSING\nHalt\n"));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {src, g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;

  const e2e::RunResult r = g.Quorvane({"--headless", "--run-for", "1000", g.game});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string ran = e2e::ReadFile(g.game + "/ran.txt");
  EXPECT_EQ(ran.rfind("/PARA|", 0), 0u) << ran << r.err;
  // Eight values follow "/PARA": position, full screen, effects and music switches and volumes,
  // the window handle.
  size_t bars = 0;
  for (char c : ran) bars += c == '|';
  EXPECT_EQ(bars, 9u) << ran;
  // A program that is not there fails with the message and the scenario goes on.
  EXPECT_NE(r.err.find("未能执行 .\\MISSING.EXE。"), std::string::npos) << r.err;
}
