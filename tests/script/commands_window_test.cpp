// The message-window commands against a recording window set: which operation each command
// reaches, with which arguments, and when the command completes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/screen_manager.h"
#include "platform/system.h"
#include "tests/script/interpreter_fixture.h"
#include "tests/support/fake_message_window_set.h"

using interp_test::Rig;

namespace {

// A rig whose host holds a screen manager with a recording window set.
struct WindowRig : Rig {
  CScreenManager screen;
  FakeMessageWindowSet* set = nullptr;

  WindowRig() {
    auto owned = std::make_unique<FakeMessageWindowSet>();
    set = owned.get();
    EXPECT_EQ(screen.CreateSurfaces(std::move(owned)), 1);
    host.screen = &screen;
    host.settings.TextDelay = 7;
    set->Clear();
  }
  // Runs the lines and a Halt; true when the Halt was reached.
  bool RunLines(const std::string& lines) {
    folder.Write("START", lines + "\nHalt\n");
    Start();
    return RunToHalt(200);
  }
};

std::string C(uint32_t r, uint32_t g, uint32_t b) { return std::to_string(r | g << 8 | b << 16); }

TEST(CommandsWindow, EachCommandReachesItsWindowOperationAndCompletes) {
  struct Case {
    std::string script;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"SetWindowColours 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18",
       {"SetChoiceColours 2 " + C(1, 2, 3) + " " + C(4, 5, 6) + " " + C(7, 8, 9) + " " + C(10, 11, 12) + " " +
        C(13, 14, 15) + " " + C(16, 17, 18)}},
      {"AddChoiceItem 1, 3, 10, 20, 30, 40, \"はい\"", {"AddChoice 1 3 \"\x82\xCD\x82\xA2\" 10 20 30 40"}},
      {"AddChoiceItem 1, 3, 0, 0, 1, 1, \"ab\", 0, \"cd\"", {"AddChoice 1 3 \"ab\" 0 0 1 1"}},  // up to its NUL
      {"OpenChoiceMode 3, 40, 6", {"OpenChoice 3 40 6"}},  // more items than a window holds: as given
      {"CloseChoiceMode 7", {"CloseChoice 7"}},
      {"ChoiceControl 2, 9, 1", {"ChoiceControl 2 9 1"}},
      {"ClearChoices", {"ClearChoices 0", "ClearChoices 1", "ClearChoices 2", "ClearChoices 3", "ClearChoices 4"}},
      {"ShuffleChoices",
       {"ShuffleChoices 0", "ShuffleChoices 1", "ShuffleChoices 2", "ShuffleChoices 3", "ShuffleChoices 4"}},
      {"AddLinkArea 2, 1, 2, 3, 4, \"L\", 511, 0, 0, 0, 0, 255",
       {"AddLabelArea 2 \"L\" 1 2 3 4 " + C(255, 0, 0) + " " + C(0, 0, 255)}},
      {"MoveMessageWindow 1, -10, 20, 5, 6, 7", {"Move 1 -10 20"}},
      {"SetWindowString 0, 5, \"abc\"", {"SetString 0 5 \"abc\""}},
      {"SetTextSpeed 6, 1", {"SetTypingDelay 6 3"}},
      {"SetTextSpeed 6, 0", {"SetTypingDelay 6 0"}},
      {"SetWindowFontSize 4, 24", {"SetFontSize 4 24"}},
      {"SetWindowFontStyle 4, 5", {"SetFontStyle 4 5"}},
      {"SlideWindowAway 5", {"SlideHide 5 1"}},
      {"SlideWindowBack 5", {}},
      {"SlideWindowBack 4", {"SlideHide 4 0"}},
      {"ClearBacklog", {"ClearBacklog"}},
      {"SetFacePosition 2, 10, 20", {"SetFacePosition 2 10 20"}},
      {"SetChoiceRect 1, 900, 10, 100, 50", {"SetTextRect 1 800 10 800 60"}},
      {"SetChoiceRect 1, 30, 700, -5, 20", {"SetTextRect 1 30 600 30 600"}},
      {"SetChoiceRect 1, -20, -30, 100, 1000", {"SetTextRect 1 -20 -30 80 600"}},
      {"SetChoiceRect 1, 700, 0, 200, 0", {"SetTextRect 1 700 0 800 0"}},
      {"SetVoiceList 3, \"A\", \"BC\"", {"AddVoiceListEntry 3 \"A\"", "AddVoiceListEntry 3 \"BC\""}},
      // A 30-byte entry: 13 bytes, the 14th stepped over, and the rest is not read.
      {"op 215, v:3, w:1, \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\", 0", {"AddVoiceListEntry 3 \"ABCDEFGHIJKLM\""}},
      // A count beyond the entries the instruction holds adds those it holds.
      {"op 215, v:3, w:9, \"A\", 0", {"AddVoiceListEntry 3 \"A\""}},
      {"SetVoiceGroup 511", {"SetSpeaker 511"}},
      {"SetWindowFontFlag 1, 5", {"SetFontFlag 1 0 1 1", "SetFontFlag 1 1 0 1", "SetFontFlag 1 2 1 1"}},
      {"SetWindowColour 1, 2, 10, 20, 30", {"SetColour 1 2 " + C(10, 20, 30)}},
      {"LoadMessageWindow 3, 0, \"W\"", {"LoadWindow 3 \"W\" \"\" \"\" \"\" \"\" \"\""}},
      {"LoadMessageWindow 3, 0, \"W\", \"B\", \"M\", \"B2\"", {"LoadWindow 3 \"W\" \"B\" \"M\" \"B2\" \"\" \"\""}},
      {"LoadMessageWindow 3, 0, \"W\", \"B\", \"M\", \"B2\", \"I1\", \"I2\"",
       {"LoadWindow 3 \"W\" \"B\" \"M\" \"B2\" \"I1\" \"I2\""}},
      // Name 2 ends the instruction: the third name is none, not a read into the next one.
      {"op 33, 3, 0, \"W\", 0, \"B\", 0", {"LoadWindow 3 \"W\" \"B\" \"\" \"\" \"\" \"\""}},
      // Ignored, and the floating window's commands, which reach no message window.
      {"Ignore34 0, X\nIgnore35 0, 1, 2, 0\nIgnore36 0, 0\nIgnore176 0, 0\nSetBacklogGeometry 0, 1, 2\n"
       "SetBacklogRect 0, 1, 2, 3, 4",
       {}},
      {"SetFloatingWindow 5, 1, 2, 3, 4, 3\nSetFloatingItem 5, 0, 1, 2, 3", {}},
      // Numbers outside 0..7 reach no window, and what would wait for one completes.
      {"SetWindowFontSize 8, 24\nSetWindowFontSize 255, 24\nSetFacePosition -1, 1, 2\nSlideWindowAway 8\n"
       "SetChoiceRect 9, 0, 0, 1, 1\nChoiceControl 8, 1, 0\nShowMessage 1, 8, text \"a\"\n"
       "SetLineProgram 200, 0, text \"a\"\nOpenMessageWindow 8\nLoadMessageWindow 255, 0, \"W\"",
       {}},
  };
  for (const Case& c : cases) {
    WindowRig rig;
    EXPECT_TRUE(rig.RunLines(c.script)) << c.script;
    EXPECT_FALSE(rig.interp->IsStopped()) << c.script;
    EXPECT_EQ(rig.set->log, c.log) << c.script;
  }
}

// Commands that keep nothing still decode their values: a random operand takes its number from
// the script's generator, so the numbers the script draws afterwards are the ones a player's run
// draws.
TEST(CommandsWindow, CommandsThatKeepNothingStillDrawTheirRandomOperands) {
  struct Case {
    std::string line;
    int draws;
  };
  const Case cases[] = {
      {"Ignore35 0, rand(7), rand(7), 0", 2},
      {"SetBacklogRect 0, rand(800), rand(600), rand(100), rand(100)", 4},
      {"MoveMessageWindow 9, rand(5), 0, rand(5), rand(5), 0", 3},
  };
  for (const Case& c : cases) {
    WindowRig rig;
    ASSERT_TRUE(rig.RunLines(c.line + "\nSetVariable 1, rand(30000)")) << c.line;
    plat::CrtRandom reference(1);
    for (int i = 0; i < c.draws; ++i) reference.Next();
    EXPECT_EQ(rig.interp->GetVariable(1), reference.Next() % 30000) << c.line;
  }
}

TEST(CommandsWindow, TextSpeedKeepsTheFlagTheSettingsScreenReads) {
  WindowRig rig;
  ASSERT_TRUE(rig.RunLines("SetTextSpeed 0, 0"));
  EXPECT_FALSE(rig.interp->IsTextSpeedOn());
  WindowRig on;
  ASSERT_TRUE(on.RunLines("SetTextSpeed 0, 0\nSetTextSpeed 0, 2"));
  EXPECT_TRUE(on.interp->IsTextSpeedOn());
  WindowRig none;
  ASSERT_TRUE(none.RunLines("SetTextSpeed 8, 0"));
  EXPECT_TRUE(none.interp->IsTextSpeedOn());
}

// The message stays current until the window reaches the end of its program; the window gets
// the program without the instruction's closing NUL, so L - 8 bytes with the short head and
// L - 9 with the long one.
TEST(CommandsWindow, AMessageStaysCurrentUntilTheWindowCompletesIt) {
  for (const std::string& text : {std::string("abc"), std::string(130, 'x')}) {
    WindowRig rig;
    const std::string script = "ShowMessage 7, 2, text \"" + text + "\", end\nSetVariable 1, 1\nHalt\n";
    rig.folder.Write("START", script);
    const isfasm::Result assembled = isfasm::Assemble(script);
    const std::vector<uint8_t>& code = assembled.code;
    const bool longHead = (code[1] & 0x80) != 0;
    const size_t length = longHead ? ((code[1] & 0x7Fu) << 8 | code[2]) : code[1];
    EXPECT_EQ(longHead, text.size() > 100);
    CScriptInterpreter& in = rig.Start();
    rig.Run(10);
    EXPECT_EQ(in.GetState(), 43);
    EXPECT_EQ(in.GetMessageId(), 7u);
    ASSERT_EQ(rig.set->Of("StartText"), std::vector<std::string>{"StartText 2 " + std::to_string(length - (longHead ? 9 : 8))});
    std::vector<uint8_t> program;
    program.push_back(0xFF);
    for (char ch : text) program.push_back(static_cast<uint8_t>(ch));
    program.push_back(0);
    program.push_back(5);
    EXPECT_EQ(rig.set->lastProgram, program);
    in.SetReady();  // the window's end of the program
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), 1);
  }
}

TEST(CommandsWindow, VoiceOffTextShowsUnlessTheVoiceAloneTellsIt) {
  struct Case {
    int voiceOn, textWithVoice;
    bool shown;
  };
  for (const Case c : {Case{1, 0, false}, Case{1, 1, true}, Case{0, 0, true}, Case{0, 1, true}}) {
    WindowRig rig;
    rig.host.settings.VoiceOn = c.voiceOn;
    rig.host.settings.TextWithVoice = c.textWithVoice;
    rig.folder.Write("START", "ShowVoiceOffText 1, text \"v\"\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    in.SetMessageId(33);
    rig.Run(10);
    EXPECT_EQ(in.GetState(), c.shown ? 44 : 255) << c.voiceOn << c.textWithVoice;
    EXPECT_EQ(rig.set->Of("StartText").size(), c.shown ? 1u : 0u);
    EXPECT_EQ(in.GetMessageId(), 33u);  // the message number stays the last one shown
  }
}

TEST(CommandsWindow, ChoicesAndRowsThatWaitStayCurrent) {
  struct Case {
    std::string line;
    int32_t state;  // after the passes: the opcode while current, 255 once past it
  };
  const Case cases[] = {
      {"ChoiceControl 1, 4, 0", 24}, {"ChoiceControl 1, 4, 4", 24}, {"ChoiceControl 1, 4, 1", 255},
      {"ChoiceControl 1, 4, 2", 255}, {"ChoiceControl 1, 4, 3", 255},
      {"SetLineProgram 1, 0, text \"r\"", 214}, {"SetLineProgram 1, 3, text \"r\"", 255},
  };
  for (const Case& c : cases) {
    WindowRig rig;
    rig.folder.Write("START", c.line + "\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    rig.Run(10);
    EXPECT_EQ(in.GetState(), c.state) << c.line;
  }
  WindowRig rows;
  ASSERT_TRUE(rows.RunLines("SetLineProgram 1, 3, text \"r\", wait"));
  EXPECT_EQ(rows.set->log, std::vector<std::string>{"SetRowProgram 1 4 3"});
  EXPECT_EQ(rows.set->lastProgram, (std::vector<uint8_t>{0xFF, 'r', 0, 2}));
}

TEST(CommandsWindow, WithoutAWindowSetNothingWaitsForIt) {
  Rig rig;
  CScreenManager bare;
  ASSERT_EQ(bare.CreateSurfaces(), 1);
  rig.host.screen = &bare;
  rig.folder.Write("START",
                   "ShowMessage 1, 0, text \"a\"\nChoiceControl 0, 1, 0\nSetLineProgram 0, 0, 5\n"
                   "SetVariable 1, 1\nHalt\n");
  rig.Start();
  ASSERT_TRUE(rig.RunToHalt(50));
  EXPECT_EQ(rig.interp->GetVariable(1), 1);
  Rig none;  // no screen manager at all
  none.folder.Write("START", "ShowMessage 1, 0, text \"a\"\nSetVariable 1, 1\nHalt\n");
  none.Start();
  ASSERT_TRUE(none.RunToHalt(50));
}

// Slides last (100 - effect speed) x 200 / 100 ms and are skipped (the window opens or closes at
// once) while skipping, Ctrl or Shift fast mode or read-message skip is on.
TEST(CommandsWindow, WindowsSlideByTheEffectSpeedUnlessSlidesAreSkipped) {
  enum Skip { None, SkipFlag, Ctrl, Shift, ReadSkip };
  struct Case {
    uint8_t speed;
    Skip skip;
    std::string open, close;
  };
  const Case cases[] = {
      {0, None, "SlideIn 1 200", "SlideOut 1 200"},   {50, None, "SlideIn 1 100", "SlideOut 1 100"},
      {100, None, "SlideIn 1 0", "SlideOut 1 0"},     {200, None, "SlideIn 1 0", "SlideOut 1 0"},
      {0, SkipFlag, "OpenText 1", "Close 1"},         {0, Ctrl, "OpenText 1", "Close 1"},
      {0, Shift, "OpenText 1", "Close 1"},            {0, ReadSkip, "OpenText 1", "Close 1"},
  };
  for (const Case& c : cases) {
    WindowRig rig;
    rig.folder.Write("START", "OpenMessageWindow 1\nCloseMessageWindow 1\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    rig.save->SetHeaderByte(2889, c.speed);
    switch (c.skip) {
      case SkipFlag: in.SetSkip(true); break;
      case Ctrl: in.SetCtrlHeld(true); break;
      case Shift: in.SetShiftHeld(1); break;
      case ReadSkip: in.SetSkipBits(2); break;
      case None: break;
    }
    in.RegisterClick();  // no wait runs: remembered
    ASSERT_TRUE(in.ClickPending());
    ASSERT_TRUE(rig.RunToHalt(20));
    EXPECT_EQ(rig.set->log, (std::vector<std::string>{c.open, c.close})) << int(c.speed) << " " << c.skip;
    EXPECT_FALSE(in.ClickPending());  // opening drops the click that came before it
  }
}

TEST(CommandsWindow, OperandsPastTheEndStopTheScriptAndReachNoWindow) {
  for (const char* line : {"op 39, 0", "op 43, 1, 0", "op 249, 0, 0, v:1", "op 33, 0, 0"}) {
    WindowRig rig;
    rig.folder.Write("START", std::string(line) + "\nHalt\n");
    rig.Start();
    rig.Run(5);
    EXPECT_TRUE(rig.interp->IsStopped()) << line;
    EXPECT_TRUE(rig.set->log.empty()) << line;
    ASSERT_FALSE(rig.host.messages.empty());
    EXPECT_EQ(rig.host.messages.back(), "剧本指令的操作数不完整。");
  }
}

}  // namespace
