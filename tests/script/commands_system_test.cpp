// The system commands against the recording host: the engine switches, the cursors, the
// confirmation question, the screens, the thumbnail picture, data sets opened again, the quick
// keys, the opcodes that only complete and the halt.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/language.h"

#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

// Every setting an engine switch may write, to tell "nothing changed" from a change.
std::vector<int64_t> Switches(const GameSettings& s) {
  // All the fields are widened to one integer type so that two snapshots compare with a single
  // equality. A setting that a switch starts to write has to be added here, or the test of the
  // switches without effect would miss a change to it.
  return {s.TextPermitted,        s.VoicePermitted,     s.VoiceAndTextPermitted, s.VoiceOn,
          s.TextWithVoice,        s.VoiceMode,          s.EngineSwitch2,         s.VoiceLinkedRequest,
          s.VoiceLinkedSwitch,    s.EffectLinkedRequest, s.EffectLinkedSwitch,   s.SoundLinkedSwitch,
          s.ClickStopsSkipAuto,   s.SystemCommandsAllowed, s.BacklogEnabled,     s.RightClickHides,
          s.MessageAsSaveTitle,   s.FacePictureVariant};
}

// One row of the table. The operands are pasted as text behind the command name, so a row can also
// hold numbers that do not fit a byte. The two functions run on either side of the script: one
// before the interpreter starts, one after the script has halted.
struct SwitchCase {
  const char* what;
  const char* operands;  // "id, value"
  std::function<void(GameSettings&, interp_test::TestHost&)> before;
  std::function<void(const GameSettings&, CScriptInterpreter&, interp_test::TestHost&)> expect;
};

// For the rows that need nothing beyond the state a new Rig starts with.
void NoSetup(GameSettings&, interp_test::TestHost&) {}

// Each row runs one command in its own Rig, so no row sees the settings another one left. The rows
// that expect something to be cleared set it first, so that the zero they check is the work of the
// switch.
TEST(CommandsSystem, EngineSwitchTable) {
  const SwitchCase cases[] = {
      {"0/0 permits everything", "0, 0", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         // The sum stands for three checks: with flags of 0 or 1 it reaches 3 only when all three
         // are set.
         EXPECT_EQ(s.TextPermitted + s.VoicePermitted + s.VoiceAndTextPermitted, 3);
         EXPECT_EQ(s.VoiceMode, 0);
       }},
      {"0/1 with sound and voice keeps the voice", "0, 1",
       [](GameSettings& s, interp_test::TestHost& h) {
         h.soundPresent = true;
         s.VoiceOn = 1;
         s.TextWithVoice = 1;
       },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         // Value 1 permits text alone and voice alone, but not both together. As the voice stays
         // on here, the text that was on beside it has to go off.
         EXPECT_EQ(s.TextPermitted, 1);
         EXPECT_EQ(s.VoicePermitted, 1);
         EXPECT_EQ(s.VoiceAndTextPermitted, 0);
         EXPECT_EQ(s.VoiceOn, 1);
         EXPECT_EQ(s.TextWithVoice, 0);
         EXPECT_EQ(s.VoiceMode, 1);
       }},
      {"0/1 without sound turns the voice off", "0, 1", [](GameSettings& s, interp_test::TestHost&) { s.VoiceOn = 1; },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         // The same command with no sound present: the voice cannot be kept, so it goes off and
         // the text comes on in its place. One of the two is left on either way.
         EXPECT_EQ(s.VoiceOn, 0);
         EXPECT_EQ(s.TextWithVoice, 1);
       }},
      {"0/2 permits nothing", "0, 2",
       [](GameSettings& s, interp_test::TestHost&) { s.TextPermitted = s.VoicePermitted = s.VoiceAndTextPermitted = 1; },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         EXPECT_EQ(s.TextPermitted + s.VoicePermitted + s.VoiceAndTextPermitted, 0);
         EXPECT_EQ(s.VoiceMode, 2);
       }},
      {"1/1 turns the voice off and takes the text from the permissions", "1, 1",
       [](GameSettings& s, interp_test::TestHost& h) {
         // Sound is present here, so the voice going off is due to the value 1 and not to a
         // missing output.
         h.soundPresent = true;
         s.VoiceOn = 1;
         s.TextPermitted = 1;
       },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         EXPECT_EQ(s.VoiceOn, 0);
         EXPECT_EQ(s.TextWithVoice, 1);
       }},
      {"1/0 with sound: voice as permitted, no text", "1, 0",
       [](GameSettings& s, interp_test::TestHost& h) {
         h.soundPresent = true;
         s.VoicePermitted = 1;
         s.TextWithVoice = 1;
       },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         EXPECT_EQ(s.VoiceOn, 1);
         EXPECT_EQ(s.TextWithVoice, 0);
       }},
      {"1/0 without sound: no voice, text as permitted", "1, 0",
       [](GameSettings& s, interp_test::TestHost&) {
         // Only the permission for voice and text together is set for the text, and that is enough
         // to turn the text on once the voice cannot play.
         s.VoicePermitted = 1;
         s.VoiceAndTextPermitted = 1;
         s.VoiceOn = 1;
       },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         EXPECT_EQ(s.VoiceOn, 0);
         EXPECT_EQ(s.TextWithVoice, 1);
       }},
      {"2/0", "2, 0", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.EngineSwitch2, 1); }},
      {"3/0 with sound", "3, 0", [](GameSettings& s, interp_test::TestHost& h) { h.soundPresent = true; s.VoiceOn = 1; },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         // Value 0 is the one that asks for the link. The request and the switch in effect are
         // kept apart, and here both come on because there is sound and the voice is on.
         EXPECT_EQ(s.VoiceLinkedRequest, 1);
         EXPECT_EQ(s.VoiceLinkedSwitch, 1);
       }},
      {"3/0 with the voice off in voice mode 2", "3, 0",
       [](GameSettings& s, interp_test::TestHost& h) {
         h.soundPresent = true;
         // Request and switch start at 1, so the row shows that asking for the link in this state
         // clears both of them and does not merely fail to set them.
         s.VoiceMode = 2;
         s.VoiceLinkedRequest = s.VoiceLinkedSwitch = 1;
       },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         EXPECT_EQ(s.VoiceLinkedRequest, 0);
         EXPECT_EQ(s.VoiceLinkedSwitch, 0);
       }},
      {"4/0 without sound", "4, 0",
       [](GameSettings& s, interp_test::TestHost&) { s.EffectLinkedRequest = s.EffectLinkedSwitch = 1; },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) {
         // Value 0 asks for the link here too, yet without sound both the request and the switch
         // are cleared.
         EXPECT_EQ(s.EffectLinkedRequest, 0);
         EXPECT_EQ(s.EffectLinkedSwitch, 0);
       }},
      {"5/0 with sound", "5, 0", [](GameSettings&, interp_test::TestHost& h) { h.soundPresent = true; },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.SoundLinkedSwitch, 1); }},
      {"6/0 follows the request while the voice is on", "6, 0",
       [](GameSettings& s, interp_test::TestHost&) {
         // Only the request is set beforehand. The command copies it into the switch in effect,
         // which it can do because the voice is on.
         s.VoiceOn = 1;
         s.VoiceLinkedRequest = 1;
       },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.VoiceLinkedSwitch, 1); }},
      {"7/0 with the effects off", "7, 0",
       [](GameSettings& s, interp_test::TestHost&) { s.EffectLinkedRequest = s.EffectLinkedSwitch = 1; },
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.EffectLinkedSwitch, 0); }},
      {"8/0 skips and stops the voice", "8, 0", [](GameSettings&, interp_test::TestHost& h) { h.soundPresent = true; },
       [](const GameSettings&, CScriptInterpreter& in, interp_test::TestHost& h) {
         // Skipping is a state of the interpreter, not a setting, so it is asked of the
         // interpreter. The stopped channel is seen only in what the host recorded, and 32 is the
         // voice's channel.
         EXPECT_TRUE(in.IsSkipping(true));
         EXPECT_EQ(h.stoppedChannels, std::vector<int>{32});
       }},
      {"8/2 skips, the voice plays on", "8, 2", [](GameSettings&, interp_test::TestHost& h) { h.soundPresent = true; },
       [](const GameSettings&, CScriptInterpreter& in, interp_test::TestHost& h) {
         EXPECT_TRUE(in.IsSkipping(true));
         EXPECT_TRUE(h.stoppedChannels.empty());
       }},
      {"10/1", "10, 1", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.ClickStopsSkipAuto, 1); }},
      {"12/1 automatic advance", "12, 1", NoSetup,
       [](const GameSettings&, CScriptInterpreter& in, interp_test::TestHost&) { EXPECT_TRUE(in.IsAutoMode()); }},
      {"13/0 hides the message windows", "13, 0", NoSetup,
       [](const GameSettings&, CScriptInterpreter&, interp_test::TestHost& h) { EXPECT_EQ(h.windowStates, std::vector<int>{2}); }},
      {"13/1 shows them", "13, 1", NoSetup,
       [](const GameSettings&, CScriptInterpreter&, interp_test::TestHost& h) { EXPECT_EQ(h.windowStates, std::vector<int>{1}); }},
      {"14/3 skip bits", "14, 3", NoSetup,
       [](const GameSettings&, CScriptInterpreter& in, interp_test::TestHost&) { EXPECT_EQ(in.GetSkipBits(), 3); }},
      {"15/0 backlog not allowed", "15, 0", NoSetup,
       [](const GameSettings&, CScriptInterpreter& in, interp_test::TestHost&) { EXPECT_EQ(in.GetMainFlag(), 0); }},
      {"18/1", "18, 1", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.SystemCommandsAllowed, 1); }},
      {"19/0", "19, 0", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.BacklogEnabled, 0); }},
      {"20/7 counts as on", "20, 7",
       [](GameSettings&, interp_test::TestHost&) {},
       [](const GameSettings&, CScriptInterpreter& in, interp_test::TestHost&) { EXPECT_EQ(in.GetWaitQuickKeys(), 1); }},
      {"21/0", "21, 0", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.RightClickHides, 0); }},
      {"22/1", "22, 1", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.MessageAsSaveTitle, 1); }},
      {"23/200", "23, 200", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.FacePictureVariant, 200); }},
      {"only the low bytes count: 269/256 is 13/0", "269, 256", NoSetup,
       [](const GameSettings&, CScriptInterpreter&, interp_test::TestHost& h) { EXPECT_EQ(h.windowStates, std::vector<int>{2}); }},
      {"a negative id by its low byte: -243 is 13", "-243, 1", NoSetup,
       [](const GameSettings&, CScriptInterpreter&, interp_test::TestHost& h) { EXPECT_EQ(h.windowStates, std::vector<int>{1}); }},
      {"23/456 keeps the low byte", "23, 456", NoSetup,
       [](const GameSettings& s, CScriptInterpreter&, interp_test::TestHost&) { EXPECT_EQ(s.FacePictureVariant, 200); }},
  };
  // The last rows depend on the operands being cut to their low byte: 269 - 256 = 13 and 256 - 256
  // = 0 give 13/0, -243 + 256 = 13, and 456 - 256 = 200.
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    // The assignment behind the switch is the proof that the command let go of the script:
    // variable 1 stays 0 if the script never gets past it.
    rig.folder.Write("START", std::string("SetEngineSwitch ") + c.operands + "\nSetVariable 1, 1\nHalt\n");
    // The setup has to come before the start, so that the interpreter finds the settings and the
    // sound flag already in place.
    c.before(rig.host.settings, rig.host);
    CScriptInterpreter& in = rig.Start();
    // This flag belongs to the interpreter, so it can be cleared only once Start has returned it.
    // From 0, the 1 that the row expects must come from the switch, which stores 7 as 1.
    if (std::string(c.operands) == "20, 7") in.SetWaitQuickKeys(0);
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), 1);  // the command completed
    c.expect(rig.host.settings, in, rig.host);
  }
}

// A value above the id's maximum, an id without effect and an id above 23 leave everything.
TEST(CommandsSystem, EngineSwitchesThatDoNothing) {
  // The first six have a known id with a value one past the highest it takes. Then come ids that
  // have no effect, and two that are too high: 300 is cut to 44, which is still above 23.
  const char* cases[] = {"0, 3", "1, 3", "2, 2", "8, 3", "14, 4", "19, 2", "9, 0", "11, 0", "17, 9", "300, 1", "24, 0"};
  for (const char* operands : cases) {
    SCOPED_TRACE(operands);
    Rig rig;
    rig.folder.Write("START", std::string("SetEngineSwitch ") + operands + "\nSetVariable 1, 1\nHalt\n");
    rig.host.soundPresent = true;
    GameSettings& s = rig.host.settings;
    // The settings start away from 0, so a switch that wrongly acted and cleared one of them would
    // show up in the comparison.
    s.VoiceMode = 1;
    s.VoiceOn = 1;
    s.TextWithVoice = 1;
    s.BacklogEnabled = 1;
    // Taken before the interpreter starts, so starting it must leave these settings alone as well.
    const std::vector<int64_t> before = Switches(s);
    CScriptInterpreter& in = rig.Start();
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), 1);
    EXPECT_EQ(Switches(s), before);
    // These effects are not in the snapshot: skipping and the skip bits live in the interpreter,
    // the window states and stopped channels in the host's records.
    EXPECT_FALSE(in.IsSkipping(true));
    EXPECT_EQ(in.GetSkipBits(), 0);
    EXPECT_TRUE(rig.host.windowStates.empty());
    EXPECT_TRUE(rig.host.stoppedChannels.empty());
  }
}

// Switch 0 with value 1 keeps the voice only for Japanese; past the four languages it changes
// neither the voice nor the text.
TEST(CommandsSystem, EngineSwitchZeroByLanguage) {
  // Each row gives the language and the two settings expected after the command. In the last row
  // they are the starting values, 1 and 7, because index 4 is past the last language.
  struct Case {
    int32_t language;
    int32_t voiceOn, textWithVoice;
  } cases[] = {{0, 1, 0}, {2, 0, 1}, {4, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Rig rig;
    rig.folder.Write("START", "SetEngineSwitch 0, 1\nHalt\n");
    rig.host.soundPresent = true;
    rig.host.settings.VoiceOn = 1;
    // 7 is neither of the values the switch writes, so a text setting that was left alone can be
    // told from one set to 0 or 1.
    rig.host.settings.TextWithVoice = 7;
    // The language is a global shared by all tests in the process. It is set before the start and
    // must be put back afterwards.
    LanguageIndex = c.language;
    rig.Start();
    // The result is kept and asserted only after the language is restored. A failing ASSERT
    // returns from the test at once and would leave the wrong language to the tests that follow.
    const bool halted = rig.RunToHalt();
    LanguageIndex = 0;
    ASSERT_TRUE(halted);
    EXPECT_EQ(rig.host.settings.VoiceOn, c.voiceOn);
    EXPECT_EQ(rig.host.settings.TextWithVoice, c.textWithVoice);
    EXPECT_EQ(rig.host.settings.VoiceMode, 1);
  }
}

// Switch 0 with value 2 sets voice mode 2, and in that mode switch 1 is ignored. The voice staying
// on is the telling check, since 1/1 turns it off in the table above.
TEST(CommandsSystem, VoiceModeTwoHoldsSwitchOne) {
  Rig rig;
  rig.folder.Write("START", "SetEngineSwitch 0, 2\nSetEngineSwitch 1, 1\nHalt\n");
  rig.host.settings.VoiceOn = 1;
  rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(rig.host.settings.VoiceOn, 1);
  EXPECT_EQ(rig.host.settings.TextWithVoice, 0);
}

TEST(CommandsSystem, CursorCommands) {
  Rig rig;
  rig.folder.Write("START",
                   "LoadCursor 3, HAND\n"
                   "SelectCursor 3\n"
                   "ClipCursor 0, 0, 800, 600\n"
                   "ClipCursor 0, 0, 0, 0\n"
                   "ClipCursor -5, 0, 0, 0\n"
                   "SetCursorPos 10, var[2]\n"
                   "GetCursorValue 5\n"
                   "Halt\n");
  // The host's slot is set to 17, a different number from the 3 the script uses, and the script
  // must still read back 3, the number it gave to SelectCursor.
  rig.host.cursorSlot = 17;
  CScriptInterpreter& in = rig.Start();
  // Set after the start but before the first step. The operand var[2] is read when the command
  // runs, so the cursor moves to 77.
  in.SetVariable(2, 77);
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(rig.host.cursorsLoaded, std::vector<std::string>{"3 HAND"});
  EXPECT_EQ(rig.host.cursors, std::vector<int32_t>{3});
  // Only four zeros free the cursor. With -5 in one place the rectangle is passed on like any
  // other, even though the rest is zero.
  EXPECT_EQ(rig.host.clips, (std::vector<std::string>{"0 0 800 600", "free", "-5 0 0 0"}));
  EXPECT_EQ(rig.host.cursorMoves, (std::vector<std::pair<int32_t, int32_t>>{{10, 77}}));
  EXPECT_EQ(in.GetVariable(5), 3);
}

TEST(CommandsSystem, CursorValueBeforeAnyCursorWasShown) {
  Rig rig;
  rig.folder.Write("START", "GetCursorValue 5\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // With no cursor shown the command still stores a value, and it is negative. A script cannot
  // take 0 as the sign that there is none.
  EXPECT_EQ(in.GetVariable(5), -15);
}

TEST(CommandsSystem, ConfirmationAnswerComesThroughTheCallback) {
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    Rig rig;
    // Variable 5 starts at 9, which is no possible answer, so the test can see that it is
    // untouched while the question is open and written when the answer comes.
    rig.folder.Write("START", "SetVariable 5, 9\nAskConfirm 5, \"Quit?\", 2\nSetVariable 1, 1\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    // A fixed number of steps, because the script cannot reach its Halt until somebody answers.
    rig.Run(10);
    EXPECT_EQ(in.GetState(), 179);  // waits for the answer
    EXPECT_EQ(rig.host.screenModes, (std::vector<std::pair<int32_t, int32_t>>{{3, 2}}));
    EXPECT_EQ(rig.host.screensOpened, std::vector<std::string>{"confirm"});
    // An ASSERT, because the pointer is called below. Going on after a mismatch could call through
    // null.
    ASSERT_EQ(rig.host.confirmCallback, &ScriptConfirmCallback);
    // The callback is a plain function, so the user pointer is its only way to the interpreter
    // that asked. The host has to hand back the same pointer with the answer.
    EXPECT_EQ(rig.host.confirmUser, &in);
    EXPECT_EQ(in.GetVariable(5), 9);
    EXPECT_EQ(rig.host.confirmCallback(answer, rig.host.confirmUser), 1);
    EXPECT_EQ(in.GetVariable(5), answer);
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), 1);
  }
}

// A question that cannot be asked is answered no at once instead of holding the script.
TEST(CommandsSystem, ConfirmationThatCannotOpenAnswersNo) {
  // Two ways to fail: the screen is tried and does not open, or a confirmation is already on
  // screen.
  for (bool alreadyOpen : {false, true}) {
    SCOPED_TRACE(alreadyOpen);
    Rig rig;
    rig.folder.Write("START", "SetVariable 5, 9\nAskConfirm 5, \"Quit?\", 9\nSetVariable 1, 1\nHalt\n");
    rig.host.confirmOpens = false;
    rig.host.confirmScreenOpen = alreadyOpen;
    CScriptInterpreter& in = rig.Start();
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(5), 0);
    EXPECT_EQ(in.GetVariable(1), 1);
    // With a question already open the command gives up before it touches the screen mode.
    // Otherwise it has requested the mode once by the time opening fails.
    EXPECT_EQ(rig.host.screenModes.size(), alreadyOpen ? 0u : 1u);
  }
}

TEST(CommandsSystem, ScreenCommands) {
  Rig rig;
  rig.folder.Write("START",
                   "OpenSaveLoadScreen 0\nOpenSaveLoadScreen 1\nOpenSaveLoadScreen 2\nOpenSaveLoadScreen 3\n"
                   "OpenSaveLoadScreen 4\nOpenSettingsScreen\nOpenTitleScreen var[2]\nSetVariable 1, 1\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  in.SetVariable(2, 40);
  ASSERT_TRUE(rig.RunToHalt());
  // Seven commands leave six entries: 0 and 2 open the save screen, 1 and 3 the load screen, and 4
  // opens nothing but still completes. None of the screens holds the script, as nothing here
  // closes them and it still halts.
  EXPECT_EQ(rig.host.screensOpened,
            (std::vector<std::string>{"save", "load", "save", "load", "settings", "title 40"}));
  EXPECT_EQ(in.GetVariable(1), 1);
}

TEST(CommandsSystem, ThumbnailPictureName) {
  Rig rig;
  // The wait between the two commands gives the test a point at which the name is set and not yet
  // cleared.
  rig.folder.Write("START", "SetThumbnailPicture \"BG_EVENING.GGP\"\nSetVariable 1, 1\nWait 100\nClearThumbnailPicture\nHalt\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunUntilState(TimedWait));
  EXPECT_EQ(rig.host.GetThumbnailPictureName(), "BG_EVENING.GGP");
  // The host's clock moves only when the test moves it. 1000 is well past the wait of 100, so the
  // script can go on.
  rig.host.now = 1000;
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 1);
  EXPECT_EQ(rig.host.GetThumbnailPictureName(), "");
}

TEST(CommandsSystem, QuickKeys) {
  // The save key is on for 1 and 2, the load key only for 1; for the other values the host's load
  // field reads -1, not 0.
  struct Case {
    int value, save, load;
  } cases[] = {{0, 0, -1}, {1, 1, 1}, {2, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Rig rig;
    rig.folder.Write("START", "SetQuickKeys " + std::to_string(c.value) + "\nHalt\n");
    rig.Start();
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(rig.host.quickSave, c.save);
    EXPECT_EQ(rig.host.quickLoad, c.load);
  }
}

TEST(CommandsSystem, DataSetKinds) {
  struct Case {
    int kind;
    const char* reopened;
  } cases[] = {
      {1, "0 D:\\GGD2 10"}, {2, "1 D:\\SE2 3"},   {3, "2 M:\\MID2 0"}, {4, "3 V:\\VOX2 0"},
      {5, "4 M:\\WM2 0"},   {6, "5 D:\\DAT2 3"}, {200, "5 D:\\DAT2 3"},
  };
  const char* names[] = {"", "GGD2", "SE2", "MID2", "VOX2", "WM2", "DAT2"};
  // The expected text begins with the set's index, which is the kind less one: kind 4 reopens set
  // 3. Kinds above 6 are treated as 6, so 200 also reopens set 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Rig rig;
    // Three different drives, so the recorded path shows which directory was used: the music one
    // for kinds 3 and 5, the voice one for 4, the data one for the rest.
    rig.host.settings.DataDir = "D:\\";
    rig.host.settings.MusicDir = "M:\\";
    rig.host.settings.VoiceDir = "V:\\";
    // Keeps the index inside the table: 200 takes the name of kind 6.
    const char* name = names[c.kind <= 6 ? c.kind : 6];
    rig.folder.Write("START", "OpenDataSet " + std::to_string(c.kind) + ", " + name + "\nSetVariable 1, 1\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(rig.host.setsReopened, std::vector<std::string>{c.reopened});
    EXPECT_EQ(in.GetVariable(1), 1);
    EXPECT_TRUE(rig.host.messages.empty());
  }
}

// A set without a member ends the program after its message; so does a name that would leave
// the folder, which is never looked for.
TEST(CommandsSystem, DataSetWithoutMemberEndsTheProgram) {
  // The column succeeds is what the host would answer if asked to reopen the set. Where it is true
  // the program must still end, so the failure has to be found before the host is asked.
  struct Case {
    int kind;
    const char* name;
    bool succeeds;
    const char* message;
  } cases[] = {
      {1, "NOPIC", false, "无法使用图形文件 NOPIC。"}, {2, "NOSE", false, "无法使用音效文件 NOSE。"},
      {3, "NOMID", false, "无法使用音乐文件 NOMID。"}, {4, "NOVOX", false, "无法使用语音文件 NOVOX。"},
      {5, "NOWM", false, "无法使用音乐文件 NOWM。"},   {9, "NODAT", false, "无法使用数据文件 NODAT。"},
      {0, "NOCHT", true, "无法使用剧本文件 NOCHT。"},  {1, "..", true, "无法使用图形文件 ..。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.host.reopenSucceeds = c.succeeds;
    rig.folder.Write("START", "OpenDataSet " + std::to_string(c.kind) + ", \"" + c.name + "\"\nSetVariable 1, 1\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    // The script never reaches its Halt, so it is stepped a fixed number of times instead of being
    // run to the end.
    rig.Run(20);
    EXPECT_TRUE(in.IsStopped());
    // The assignment behind the command was not reached: the program ended at the command itself.
    EXPECT_EQ(in.GetVariable(1), 0);
    EXPECT_EQ(rig.host.messages, std::vector<std::string>{c.message});
    if (c.succeeds) {
      // The host was never asked: the script set is not reopened through it, and the name \"..\"
      // is refused beforehand.
      EXPECT_TRUE(rig.host.setsReopened.empty());
    }
  }
}

// The script set opened on another folder is where the next script comes from.
TEST(CommandsSystem, ScriptSetOnAnotherFolder) {
  // NEXT exists only in the second folder, so the 42 can come from nowhere else. START itself is
  // still read from the first one.
  Rig rig;
  rig.folder.Write("START", "OpenDataSet 0, CHT2\nJumpScript NEXT\n");
  std::filesystem::create_directories(rig.folder.Root() / "CHT2");
  isfasm::Result next = isfasm::Assemble("SetVariable 1, 42\nHalt\n");
  ASSERT_TRUE(next.ok());
  // Written as binary so that no byte of the assembled script is translated. The stream is a
  // temporary that closes at the end of the statement, so the file is complete before the
  // interpreter starts.
  std::ofstream(rig.folder.Root() / "CHT2" / "NEXT.isf", std::ios::binary)
      .write(reinterpret_cast<const char*>(next.file.data()), static_cast<std::streamsize>(next.file.size()));
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 42);
  EXPECT_TRUE(rig.host.messages.empty());
}

// The opcodes without effect complete and the script goes on past their operands.
TEST(CommandsSystem, OpcodesThatOnlyComplete) {
  // The operands matter although nothing uses them: if a command read too few or too many bytes,
  // the next opcode would be taken from the wrong place and the assignment behind it would not run
  // as written.
  const char* lines[] = {"op 100",
                         "op 102",
                         "op 103",
                         "op 104",
                         "op 134",
                         "op 135",
                         "op 191",
                         "op 242",
                         "op 161, 1, 2, 3, 4, 5, 6",
                         "op 162, 1, 2, 3, 4, 5, 6, w:7, 8, w:9, w:10",
                         "op 177, 1, 2, 3, 4",
                         "op 224, 1, \"NAME\", 0",
                         "op 225, 1, 2, \"TEXT\", 0",
                         "op 226, 1, 2, 3, w:4",
                         "op 227, 1, 2, 3, w:4, \"NAME\", 0",
                         "op 231, 1, 2, 3",
                         "op 232, 1, 2, 3",
                         "op 253, v:1, \"A\", 0, 2, 3, \"B\", 0, \"C\", 0"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Rig rig;
    rig.folder.Write("START", std::string(line) + "\nSetVariable 1, 1\nHalt\n");
    CScriptInterpreter& in = rig.Start();
    ASSERT_TRUE(rig.RunToHalt());
    EXPECT_EQ(in.GetVariable(1), 1);
    // Tells a script that came to its Halt from a program that was ended by an error.
    EXPECT_FALSE(in.IsStopped());
  }
}

TEST(CommandsSystem, HaltNeverStepsAgain) {
  Rig rig;
  // The assignment behind the Halt is a trap: any step past the Halt would set variable 1.
  rig.folder.Write("START", "Halt\nSetVariable 1, 1\n");
  CScriptInterpreter& in = rig.Start();
  ASSERT_TRUE(rig.RunToHalt());
  // Taken once the script has halted, to show that a thousand further steps do not move it.
  const size_t position = in.Position();
  rig.Run(1000);
  EXPECT_EQ(in.GetState(), 255);
  EXPECT_EQ(in.Position(), position);
  EXPECT_EQ(in.GetVariable(1), 0);
  // Halted is not stopped: the script rests in state 255 while the program goes on, unlike after a
  // data set that cannot be opened.
  EXPECT_FALSE(in.IsStopped());
}

}  // namespace
