// The confirmation screen inside the real stack, with pictures made by the picture writers and
// the real audio device rendered headless: what each kind shows, how mouse and keys answer, the
// sound of each answer, the saved notice that closes itself, the wait of the end question asked
// on closing, what a yes resets, and the questions that cannot be asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "panels/panel.h"
#include "platform/input.h"
#include "screens/confirm_dialog.h"
#include "screens/system_screen_stack.h"
#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"
#include "tests/screens/screen_sound.h"
#include "tools/pictures/pic_writer.h"

namespace {

// Asks questions through the real screen stack and checks how they look, sound and answer. Ask
// sets the kind and registers Record, the next update composes the dialog, input sent to the stack
// chooses an answer, and a later update closes the dialog and calls Record. Record keeps the
// result together with a copy of the calls made so far, which lets tests check that a reset came
// before the answer. Pixels of distinct colours show which look of a button is on the canvas, and
// the clock moves only when a test ticks.
constexpr uint32_t kQuestionColour = 0xFF3050A0;
// The looks of yes and no: normal, hover, pressed.
constexpr uint32_t kLookColours[6] = {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040, 0xFF505050, 0xFF606060};
// Inside the yes button, which covers x 250 to 349 and y 330 to 369; kNoAt lies in the same row
// 200 pixels to the right.
constexpr SurfacePoint kYesAt{300, 350};
constexpr SurfacePoint kNoAt{500, 350};
// Outside the question box, which covers x 200 to 599 and y 250 to 449, so the game's display must
// stay visible here.
constexpr SurfacePoint kOutside{20, 20};
// The three click sounds differ in length, so channel 35's buffer tells which one played.
constexpr size_t kTitle01 = 300, kTitle02 = 500, kTitle03 = 700;

// An 800 x 600 question picture whose cell 1 is the box in the middle; the yes and no looks are
// taken over it where the buttons stand.
std::vector<uint8_t> QuestionPicture() {
  // The whole picture has the question's colour although its cell takes just the middle, so a
  // dialog that drew too much would show at kOutside.
  qvpic::Image image(800, 600, kQuestionColour);
  qvpic::GgpOptions o;
  o.cells = {{}, {200, 250, 200, 250, 400, 200}};
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), o);
}

// Six looks of 100 x 40 side by side: yes at (250, 330), no at (450, 330); or, misplaced, below
// the screen, where no background can be taken for them.
std::vector<uint8_t> ButtonPicture(bool onScreen) {
  qvpic::Image image(600, 40);
  for (int i = 0; i < 6; ++i) image.FillRect(100 * i, 0, 100, 40, kLookColours[i]);
  qvpic::GgpOptions o;
  // The screen is 600 high, so at 700 the buttons lie wholly below it.
  const int16_t y = onScreen ? 330 : 700;
  o.cells.push_back({});
  for (int i = 0; i < 6; ++i)
    o.cells.push_back({static_cast<int16_t>(i < 3 ? 250 : 450), y, static_cast<int16_t>(100 * i), 0, 100, 40});
  return qvpic::WriteGgp(qvpic::EncodePng(image, false), o);
}

// Byte 0 marks yes, 1 marks no and 255 the rest, at the same places as the buttons drawn by
// ButtonPicture(true).
std::vector<uint8_t> ButtonMask() {
  std::vector<uint8_t> indices(800 * 600, 255);
  for (int y = 330; y < 370; ++y)
    for (int x = 0; x < 100; ++x) {
      indices[y * 800 + 250 + x] = 0;
      indices[y * 800 + 450 + x] = 1;
    }
  return qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), indices);
}

struct Answer {
  int result;
  std::vector<std::string> before;  // what the screens host had been asked when it came
};

// Hands the stack's canvas to panel code, so drawing made through the host ends up where CanvasIs
// looks.
class DialogHost : public TestPanelHost {
 public:
  CSystemScreenStack* stack = nullptr;
  CSurface* ScreenCanvas() override { return stack ? stack->Canvas() : nullptr; }
};

class ConfirmDialog : public ::testing::Test {
 protected:
  // The stack pointers are set before Create. The four questions have a picture each but share one
  // button picture and one mask, so removing the mask affects every question with buttons.
  void SetUp() override {
    sound_.Put("TITLE01", kTitle01);
    sound_.Put("TITLE02", kTitle02);
    sound_.Put("TITLE03", kTitle03);
    ASSERT_TRUE(sound_.Start(host));
    manager = sound_.manager;
    host.stack = &stack;
    screens.stack = &stack;
    for (const char* name : {"end_k.ggp", "tit_k.ggp", "q_save.ggp", "q_load.ggp"}) host.pictures[name] = QuestionPicture();
    host.pictures["kakunin.ggp"] = ButtonPicture(true);
    host.masks["kak_mask.GGD"] = ButtonMask();
    ASSERT_TRUE(stack.Create());
  }

  // Static because the stack takes a plain function and a user pointer; the fixture comes back
  // through user. The calls are copied at this moment, since later ones would blur what came
  // before the answer.
  static int Record(int result, void* user) {
    auto* self = static_cast<ConfirmDialog*>(user);
    self->answers.push_back({result, self->screens.calls});
    return 1;
  }
  // The mode selects the kind, so it has to be set before Ask. False means the question was not
  // opened and no answer will follow.
  bool Ask(int32_t kind) {
    stack.SetScreenMode(ScreenConfirm, kind);
    return stack.Ask("a question", Record, this);
  }
  // Moves the host's clock and updates the stack with the same time, so the dialog's waits can be
  // tested to the millisecond.
  void Tick(uint32_t ms = 50) { stack.Update(host.now += ms); }
  // The screen composed and running.
  void Open(int32_t kind) {
    ASSERT_TRUE(Ask(kind));
    Tick();
    ASSERT_EQ(Dialog().m_state, Running);
  }
  CConfirmDialog& Dialog() { return *static_cast<CConfirmDialog*>(stack.Screen(ScreenConfirm)); }
  // The canvas pixel is the colour, give or take the blend's rounding of an opaque pixel.
  bool CanvasIs(SurfacePoint p, uint32_t argb) {
    const uint8_t* px = stack.Canvas()->Row(p.y) + 4 * p.x;
    for (int i = 0; i < 3; ++i)
      if (std::abs(int{px[i]} - int((argb >> (8 * i)) & 0xFF)) > 1) return false;
    return true;
  }
  uint32_t Sound() { return sound_.Loaded(PanelSoundChannel); }

  ScreenSound sound_;
  CSoundManager* manager = nullptr;
  DialogHost host;
  RecordingScreenHost screens;
  // Built from references to host and screens, so it is declared after them and destroyed before
  // them.
  CSystemScreenStack stack{host, screens};
  std::vector<Answer> answers;
};

TEST_F(ConfirmDialog, AQuestionShowsItsPictureWithYesFocusedAndLeavesNoTraceWhenAnswered) {
  Open(ConfirmEndGame);
  EXPECT_TRUE(CanvasIs({210, 260}, kQuestionColour));
  EXPECT_TRUE(CanvasIs(kYesAt, kLookColours[1])) << "yes in its hover look";
  EXPECT_TRUE(CanvasIs(kNoAt, kLookColours[3])) << "no in its normal look";
  EXPECT_TRUE(CanvasIs(kOutside, 0xFF000000u)) << "the game's display around it";
  EXPECT_STREQ(Dialog().Message(), "a question");
  ASSERT_FALSE(host.repaints.empty());
  stack.OnLButtonDown(0, &kYesAt);
  EXPECT_TRUE(CanvasIs(kYesAt, kLookColours[2])) << "pressed";
  // The press shows its look at once; this update closes the dialog and restores the canvas. One
  // more is made before the stack must report no top screen.
  Tick();
  EXPECT_TRUE(CanvasIs(kYesAt, 0xFF000000u)) << "the canvas is back as it was";
  EXPECT_TRUE(CanvasIs({210, 260}, 0xFF000000u));
  EXPECT_FALSE(stack.IsAnyOpen());
  Tick();
  EXPECT_EQ(stack.Top(), -1);
}

TEST_F(ConfirmDialog, MouseAndKeysAnswerWithTheirSounds) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture; they can use the click points
    // because those are constants at namespace scope.
    void (*act)(CSystemScreenStack&);
    int result;
    size_t sound;
  };
  const Case cases[] = {
      {"click yes", [](CSystemScreenStack& s) { s.OnLButtonDown(0, &kYesAt); }, 1, kTitle01},
      {"click no", [](CSystemScreenStack& s) { s.OnLButtonDown(0, &kNoAt); }, 0, kTitle02},
      {"right click", [](CSystemScreenStack& s) { s.OnRButtonDown(0, &kOutside); }, 0, kTitle02},
      {"right click while a key is held",
       [](CSystemScreenStack& s) {
         s.OnKeyDown(plat::VK_SHIFT, 1, 0);
         s.OnRButtonDown(0, &kOutside);
       },
       0, kTitle02},
      {"Esc", [](CSystemScreenStack& s) { s.OnKeyDown(plat::VK_ESCAPE, 1, 0); }, 0, kTitle02},
      {"Enter with nothing hovered: the focused yes",
       [](CSystemScreenStack& s) { s.OnKeyDown(plat::VK_RETURN, 1, 0); }, 1, kTitle01},
      {"right arrow, then Enter",
       [](CSystemScreenStack& s) {
         s.OnKeyDown(plat::VK_RIGHT, 1, 0);
         s.OnKeyUp(plat::VK_RIGHT, 1, 0);
         s.OnKeyDown(plat::VK_RETURN, 1, 0);
       },
       0, kTitle02},
      {"a click beside the buttons answers nothing", [](CSystemScreenStack& s) { s.OnLButtonDown(0, &kOutside); },
       -1, 0},
  };
  for (const Case& c : cases) {
    // Answers, recorded calls and the sound channel are emptied for every case, or a leftover from
    // the one before could pass for this one's result.
    answers.clear();
    screens.calls.clear();
    manager->Release(PanelSoundChannel);
    Open(ConfirmReturnToTitle);
    c.act(stack);
    Tick();
    Tick();
    if (c.result < 0) {
      EXPECT_TRUE(answers.empty()) << c.what;
      EXPECT_TRUE(stack.IsAnyOpen()) << c.what;
      // The question is still open after a click that answered nothing, so it is closed with a no
      // before the next case opens its own.
      stack.OnLButtonDown(0, &kNoAt);
      Tick();
      Tick();
      continue;
    }
    ASSERT_EQ(answers.size(), 1u) << c.what;
    EXPECT_EQ(answers[0].result, c.result) << c.what;
    EXPECT_EQ(Sound(), ScreenSound::LoadedBytes(c.sound)) << c.what;
    // Every yes resets the title screen before the caller hears the answer; a no does not.
    const bool reset = !answers[0].before.empty() && answers[0].before[0] == "reset 6";
    // The reset must be the first call recorded and already there when the answer arrives; a
    // caller could otherwise act on a yes while the old title state still stood.
    EXPECT_EQ(reset, c.result == 1) << c.what;
    EXPECT_FALSE(stack.IsAnyOpen()) << c.what;
  }
}

TEST_F(ConfirmDialog, HoveringAButtonShowsItsLookWithTheHoverSound) {
  Open(ConfirmQuickLoad);
  // No button is pressed: the move alone shifts the focus, so no takes its hover look and yes
  // falls back from hover to normal.
  stack.OnMouseMove(0, &kNoAt);
  EXPECT_TRUE(CanvasIs(kNoAt, kLookColours[4]));
  EXPECT_TRUE(CanvasIs(kYesAt, kLookColours[0])) << "the focus left yes";
  EXPECT_EQ(Sound(), ScreenSound::LoadedBytes(kTitle03));
}

TEST_F(ConfirmDialog, TheSavedNoticeTakesNoInputAndClosesItselfAsAYesAfterTwoSeconds) {
  // The two seconds count from the asking, not from the update that shows the notice. After the
  // first tick of 50 ms, 1950 are left.
  const uint32_t asked = host.now;
  ASSERT_TRUE(Ask(ConfirmSavedNotice));
  Tick();
  EXPECT_TRUE(CanvasIs({210, 260}, kQuestionColour));
  // The notice has no buttons, so their picture must not even be loaded.
  EXPECT_EQ(host.loads.end(), std::find(host.loads.begin(), host.loads.end(), "kakunin.ggp"));
  // Each of these would answer an ordinary question; here they must neither close the notice nor
  // shorten its wait.
  stack.OnLButtonDown(0, &kYesAt);
  stack.OnRButtonDown(0, &kYesAt);
  stack.OnKeyDown(plat::VK_ESCAPE, 1, 0);
  stack.OnKeyDown(plat::VK_RETURN, 1, 0);
  IdleDeadline due(host.now);
  stack.AddIdleDeadlines(due);
  EXPECT_EQ(due.MsLeft(), asked + 2000 - host.now) << "the loop sleeps until the notice is due";
  while (host.now + 50 < asked + 2000) Tick();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(stack.IsAnyOpen());
  Tick();  // 2000 ms: the yes
  Tick();  // closing: the answer
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].result, 1);
  EXPECT_EQ(Sound(), ScreenSound::LoadedBytes(kTitle01));
  EXPECT_EQ(Dialog().m_lastActivated, NoButton) << "reset with the screen";
}

// With sound the wait starts at the first update after the click, 10 ms later, and lasts 300 ms.
// At 290 ms after the click there is no answer yet, at 310 there is. Without sound the first
// update answers.
TEST_F(ConfirmDialog, AYesToTheEndQuestionOnClosingWaitsForItsClickWhenThereIsSound) {
  for (bool sound : {true, false}) {
    answers.clear();
    screens.sound = sound ? manager : nullptr;
    Open(ConfirmEndGameOnClose);
    stack.OnLButtonDown(0, &kYesAt);
    const uint32_t yes = host.now;
    Tick(10);
    if (sound) {
      EXPECT_TRUE(answers.empty());
      IdleDeadline due(host.now);
      stack.AddIdleDeadlines(due);
      EXPECT_EQ(due.MsLeft(), yes + 10 + 300 - host.now);
      Tick(280);
      EXPECT_TRUE(answers.empty()) << "290 ms";
      Tick(20);
    }
    ASSERT_EQ(answers.size(), 1u) << sound;
    EXPECT_EQ(answers[0].result, 1);
    // Lets the closing finish, so that the second round can open the question again.
    Tick();
  }
}

TEST_F(ConfirmDialog, AYesToTheQuickLoadQuestionClearsBothQuickKeyBytes) {
  Open(ConfirmQuickLoad);
  stack.OnLButtonDown(0, &kNoAt);
  Tick();
  // A no must leave both bytes at 1; this also shows that they are not already 0 before the yes
  // below.
  EXPECT_EQ(screens.quickSave, 1);
  EXPECT_EQ(screens.quickLoad, 1);
  Tick();
  Open(ConfirmQuickLoad);
  stack.OnLButtonDown(0, &kYesAt);
  Tick();
  EXPECT_EQ(screens.quickSave, 0);
  EXPECT_EQ(screens.quickLoad, 0);
}

// A missing question picture is reported to the player, a missing mask is not, and kinds 5 and -1
// are refused. The mask case asks the quick load question because the end question's picture is
// already gone.
TEST_F(ConfirmDialog, AQuestionThatCannotBeAskedOpensNothingAndNeverAnswers) {
  host.pictures.erase("end_k.ggp");
  EXPECT_FALSE(Ask(ConfirmEndGame));
  EXPECT_EQ(host.messages, std::vector<std::string>{"end_k.ggp の読み込みに失敗しました。"});
  EXPECT_FALSE(stack.IsAnyOpen());
  EXPECT_EQ(stack.Top(), -1);
  host.messages.clear();
  host.masks.clear();
  EXPECT_FALSE(Ask(ConfirmQuickLoad)) << "no hit mask";
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(Ask(5));
  EXPECT_FALSE(Ask(-1));
  Tick();
  EXPECT_TRUE(answers.empty());
}

// Ask succeeds here, since the files load; composing fails in the first update, as the buttons lie
// off the screen. The caller was promised an answer, so it gets a no in that same update and the
// screen closes.
TEST_F(ConfirmDialog, AQuestionWhoseButtonsCannotBeComposedStillAnswersSoNoCallerWaitsForEver) {
  host.pictures["kakunin.ggp"] = ButtonPicture(false);
  ASSERT_TRUE(Ask(ConfirmEndGame));
  Tick();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].result, 0);
  EXPECT_FALSE(stack.IsAnyOpen());
}

}  // namespace
