// Opcodes 9 and 10: programs and documents go through the host, never a shell; what cannot run
// here fails with its message and the script goes on.

#include <gtest/gtest.h>

#include "script/program_runner.h"
#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

// The host records each RunProgram call and returns false, so SETUP reaches it and still ends in a
// failure message. The second name reads ..\x once both escape levels are undone; it is refused
// before the host is asked, which is why two messages stand against one recorded program. Variable
// 1 is set after both commands and so proves that neither failure stopped the script.
TEST(InterpreterPrograms, WindowsProgramFailsWithItsMessageAndTheScriptGoesOn) {
  Rig rig;
  rig.folder.Write("START", "RunProgram SETUP\nRunProgram \"..\\\\x\"\nSetVariable 1, 1\nHalt\n");
  rig.host.settings.WindowLeft = 10;
  rig.host.settings.WindowTop = 20;
  rig.host.settings.FullScreen = 1;
  rig.host.settings.EffectsOn = 1;
  rig.host.settings.EffectVolume = 128;
  rig.host.settings.MusicOn = 1;
  rig.host.settings.MusicVolume = 128;
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 1);
  ASSERT_EQ(rig.host.programsRun.size(), 1u) << "a name that leaves the folder is never started";
  EXPECT_EQ(rig.host.programsRun[0], ".\\SETUP.EXE| /PARA 10 20 1 1 128 1 128 0x00000000");
  ASSERT_EQ(rig.host.messages.size(), 2u);
  EXPECT_EQ(rig.host.messages[0], "未能执行 .\\SETUP.EXE。");
  EXPECT_EQ(rig.host.messages[1], "未能执行 .\\..\\x.EXE。");
}

// This is a raw string, so only the assembler undoes escapes and the third name becomes
// ..\secret.txt. The host accepts whatever it is given, so the absolute path and the parent path
// must be dropped before OpenDocument is called.
TEST(InterpreterPrograms, OnlyAddressesAndGameFilesAreOpened) {
  Rig rig;
  rig.folder.Write("START", R"(
      ShellOpen "https://example.org/"
      ShellOpen "/bin/sh"
      ShellOpen "..\\secret.txt"
      ShellOpen "readme.txt"
      Halt
  )");
  rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  ASSERT_EQ(rig.host.documentsOpened.size(), 2u);
  EXPECT_EQ(rig.host.documentsOpened[0], "https://example.org/");
  EXPECT_EQ(rig.host.documentsOpened[1], "readme.txt");
}

// Asks the two checks directly, with no interpreter or host between.
TEST(InterpreterPrograms, NameChecks) {
  EXPECT_TRUE(program_runner::IsSafeProgramName("SETUP"));
  EXPECT_FALSE(program_runner::IsSafeProgramName("a\\b"));
  EXPECT_FALSE(program_runner::IsSafeProgramName("C:X"));
  EXPECT_FALSE(program_runner::IsSafeProgramName(""));
  EXPECT_TRUE(program_runner::IsOpenableDocument("mailto:a@b"));
  EXPECT_FALSE(program_runner::IsOpenableDocument("file:///etc/passwd"));
  EXPECT_FALSE(program_runner::IsOpenableDocument("-x"));
}

}  // namespace
