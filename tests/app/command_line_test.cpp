/*
 * Checks the parser of the program's arguments and the parser of timed input scripts, both on
 * literal text. The first returns one record with the action, the options and an error text; the
 * second fills the caller's event list and error string and returns whether it succeeded. For each
 * there is a test that reads accepted input back and a test that runs through a table of inputs to
 * be refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/automation.h"
#include "app/command_line.h"

namespace {
CommandLine Parse(std::vector<const char*> args) {
  // The parser skips the first entry as the program name; without one here, the first argument of
  // a case would be lost.
  args.insert(args.begin(), "quorvane");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(CommandLine, ReadsEveryOption) {
  const CommandLine cl = Parse({"--window", "--headless", "--run-for", "2500", "--answer", "no", "--input",
                                "in.txt", "--capture", "100=a.png", "--capture-popups", "200=b.png", "game"});
  ASSERT_EQ(cl.What, CommandLine::Action::Run) << cl.Error;
  EXPECT_EQ(cl.Options.DisplayChoice, AppOptions::Display::Window);
  EXPECT_TRUE(cl.Options.Headless);
  EXPECT_TRUE(cl.Options.HasRunFor);
  EXPECT_EQ(cl.Options.RunForMs, 2500u);
  EXPECT_EQ(cl.Options.BoxAnswer, AppOptions::Answer::No);
  EXPECT_EQ(cl.Options.InputFile, "in.txt");
  // Both capture options append to one list in argument order, and "200=b.png" splits at the
  // equals sign into time 200 and file b.png.
  ASSERT_EQ(cl.Options.Captures.size(), 2u);
  EXPECT_EQ(cl.Options.Captures[1].TimeMs, 200u);
  EXPECT_EQ(cl.Options.Captures[1].File, "b.png");
  EXPECT_FALSE(cl.Options.Captures[0].WithPopups);
  EXPECT_TRUE(cl.Options.Captures[1].WithPopups);
  EXPECT_EQ(cl.Options.GameFolder, "game");
  EXPECT_EQ(Parse({}).Options.GameFolder, ".");
  EXPECT_EQ(Parse({"--help"}).What, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"--version"}).What, CommandLine::Action::Version);
}

TEST(CommandLine, RefusesBadUsage) {
  // Refused are contradictory display choices, a missing or negative value, a time beyond 32 bits
  // (99999999999 is above 4294967295), a capture without its time or its file, an unknown option
  // and a second folder.
  const std::vector<std::vector<const char*>> bad = {
      {"--window", "--fullscreen"}, {"--run-for"},          {"--run-for", "-5"},   {"--run-for", "99999999999"},
      {"--answer", "maybe"},        {"--capture", "x.png"}, {"--capture", "10="}, {"--bogus"},
      {"a", "b"},                   {"--input"},
  };
  for (const auto& args : bad) {
    const CommandLine cl = Parse(args);
    EXPECT_EQ(cl.What, CommandLine::Action::Error) << args[0];
    EXPECT_FALSE(cl.Error.empty());
  }
}

TEST(TimedInput, ParsesEveryEvent) {
  std::vector<TimedInput> ev;
  std::string err;
  ASSERT_TRUE(ParseTimedInput("# a comment\n"
                              "100 click 400 300\n"
                              "100 rclick 0 599  # trailing comment\n"
                              "\n"
                              "150 press Ctrl\n200 release ctrl\n250 key F3\n260 key Return\n"
                              "300 wheel -2\n310 move 10 20\n400 close\n500 deactivate\n600 activate\n"
                              "700 command 32803\n800 popup-down 40 4\n810 popup-move -20 700\n820 popup-up 1 2\n",
                              ev, err))
      << err;
  // The comment line and the empty line give no event, and two events may share the time 100.
  ASSERT_EQ(ev.size(), 15u);
  EXPECT_EQ(ev[12].What, TimedInput::Kind::PopupDown);
  EXPECT_EQ(ev[13].What, TimedInput::Kind::PopupMove);
  EXPECT_EQ(ev[13].X, -20);
  EXPECT_EQ(ev[14].What, TimedInput::Kind::PopupUp);
  EXPECT_EQ(ev[0].What, TimedInput::Kind::Click);
  EXPECT_EQ(ev[0].X, 400);
  EXPECT_EQ(ev[1].Y, 599);
  EXPECT_EQ(ev[2].VirtualKey, 0x11);
  EXPECT_EQ(ev[4].VirtualKey, 0x72);
  EXPECT_EQ(ev[5].VirtualKey, 0x0D);
  EXPECT_EQ(ev[6].Delta, -2);
  EXPECT_EQ(ev[8].What, TimedInput::Kind::Close);
  EXPECT_EQ(ev[11].What, TimedInput::Kind::Command);
  EXPECT_EQ(ev[11].CommandId, 32803u);
}

TEST(TimedInput, ReportsTheLineOfAnError) {
  // Besides malformed words this covers times that run backwards (20, then 10), a surplus word
  // after close, and command numbers outside 1..65535.
  const char* bad[] = {"x click 1 1", "10", "10 click 800 0", "10 click 1", "10 key Nope", "10 jump",
                       "20 close\n10 close", "10 wheel", "10 wheel 99999999", "10 close now",
                       "10 command", "10 command 0", "10 command 65536", "10 command -1",
                       "10 popup-down 1", "10 popup-move 1 20000"};
  for (const char* text : bad) {
    std::vector<TimedInput> ev;
    std::string err;
    EXPECT_FALSE(ParseTimedInput(text, ev, err)) << text;
    EXPECT_NE(err.find("line "), std::string::npos) << text;
  }
  EXPECT_EQ(VirtualKeyByName("a"), 'A');
  EXPECT_EQ(VirtualKeyByName("7"), '7');
  EXPECT_EQ(VirtualKeyByName("F12"), 0x7B);
  // An unknown key name gives 0.
  EXPECT_EQ(VirtualKeyByName("F13"), 0);
}
