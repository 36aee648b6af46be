#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/game_wnd_links.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "script/script_interpreter.h"
#include "sound/sound_manager.h"

namespace {
class GameWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessOptions o;
    o.messageBoxAnswer = plat::MessageBoxResult::No;
    o.messageBoxesToStderr = false;
    ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless, o));
    plat::headless::ClearMessageBoxes();
  }
  void TearDown() override { plat::ShutdownBackend(); }
};
}  // namespace

TEST_F(GameWndTest, MessageBoxSuspendsInputAndGivesBothBytesBack) {
  theApp.Title = "Game";
  CGameWnd wnd;
  wnd.menuAllowed = 1;
  wnd.boxUp = 0;
  EXPECT_EQ(wnd.ShowMessageBox("Continue?", msgbox::YesNo | msgbox::IconQuestion), msgbox::ResultNo);
  EXPECT_EQ(wnd.boxUp, 0);
  EXPECT_EQ(wnd.menuAllowed, 1);
  const auto& boxes = plat::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Game");
  EXPECT_EQ(boxes[0].text, "Continue?");
  EXPECT_EQ(boxes[0].buttons, plat::MessageBoxButtons::YesNo);
  EXPECT_EQ(boxes[0].icon, plat::MessageBoxIcon::Question);
  // A box while another is up leaves the outer box's state.
  wnd.boxUp = 1;
  wnd.menuAllowed = 0;
  EXPECT_EQ(wnd.ShowMessageBoxTitled("Note", "Other", msgbox::Ok), msgbox::ResultOk);
  EXPECT_EQ(wnd.boxUp, 1);
  EXPECT_EQ(plat::headless::MessageBoxes().back().title, "Other");
}

TEST_F(GameWndTest, SaveDataPathIsRefusedRatherThanCut) {
  CGameWnd wnd;
  theApp.SaveDir = ".\\save\\";
  char buf[32];
  EXPECT_EQ(wnd.GetSaveDataPath(buf, sizeof buf), 14u);
  EXPECT_STREQ(buf, ".\\save\\ZIR.CSA");
  char small[14];
  EXPECT_EQ(wnd.GetSaveDataPath(small, sizeof small), 0u);  // would need 15 bytes
  EXPECT_EQ(small[0], 0);
  theApp.SaveDir = std::string(255, 'a') + "\\";
  EXPECT_TRUE(wnd.GetSaveDataPath().empty());  // past the 259 bytes a path may have
  theApp.SaveDir = ".\\";
  EXPECT_EQ(wnd.GetSlotAreaOffset(0), 4u);
  EXPECT_EQ(wnd.GetSlotAreaOffset(1), 0u);  // no save file open
  EXPECT_EQ(wnd.GetSlotSize(false), 28488u);  // no interpreter: no flags or variables
  EXPECT_EQ(wnd.GetSlotSize(true), 60u * 28488u);
}

TEST_F(GameWndTest, InactiveTimeNeverReachesTheGameClock) {
  CGameWnd wnd;
  plat::headless::SetTime(1000);
  g_gameClock.Start();
  g_gameClock.Tick();
  const uint32_t before = g_gameClock.Now();
  wnd.OnActivateApp(false);
  EXPECT_EQ(wnd.IsActive(), 0);
  plat::headless::AdvanceTime(5000);
  g_gameClock.Tick();
  EXPECT_EQ(g_gameClock.Now(), before);
  wnd.OnActivateApp(true);
  EXPECT_EQ(wnd.IsActive(), 1);
  plat::headless::AdvanceTime(10);
  g_gameClock.Tick();
  EXPECT_EQ(g_gameClock.Now(), before + 10);
  // Deactivation in full screen leaves it only while armed, and re-arms it.
  theApp.FullScreen = 1;
  wnd.SetDeactivateArmed(0);
  wnd.OnActivateApp(false);
  EXPECT_EQ(wnd.IsDeactivateArmed(), 1);
  wnd.OnActivateApp(true);
  theApp.FullScreen = 0;
}

TEST_F(GameWndTest, CtrlNotHeldEndsSkipOnReturnButTheIdlePassClearsOnlyTheByte) {
  CGameWnd wnd;
  wnd.m_pScriptInterpreter = new CScriptInterpreter();  // owned by the window from here
  CScriptInterpreter& interp = *wnd.m_pScriptInterpreter;
  // The main loop's clear: the Ctrl byte goes, the skip flag stays.
  interp.SetCtrlHeld(true);
  EXPECT_TRUE(interp.IsSkipping(false));
  LinkClearCtrlHeld(&interp);
  EXPECT_FALSE(interp.IsSkipping(false));
  interp.SetSkip(true);
  interp.SetCtrlHeld(true);
  LinkClearCtrlHeld(&interp);
  EXPECT_TRUE(interp.IsSkipping(true));
  // Coming back with Ctrl up is the key's release: skip-while-held ends with the skip flag...
  interp.SetCtrlHeld(true);
  wnd.SetMediaActive(true);
  EXPECT_FALSE(interp.IsSkipping(false));
  // ...unless the window is closing.
  wnd.SetMediaActive(false);
  interp.SetSkip(true);
  interp.SetCtrlHeld(true);
  wnd.closing = 1;
  wnd.SetMediaActive(true);
  EXPECT_TRUE(interp.IsSkipping(true));
}

TEST_F(GameWndTest, OnlyAWindowThePlayerPlacesMovesTheSavedPosition) {
  CGameWnd wnd;
  theApp.FullScreen = 0;
  theApp.WindowLeft = 5;
  theApp.WindowTop = 6;
  wnd.OnMove(100, -200);
  EXPECT_EQ(theApp.WindowLeft, 100);
  EXPECT_EQ(theApp.WindowTop, -200);
  theApp.FullScreen = 1;
  wnd.OnMove(0, 0);
  theApp.FullScreen = 0;
  wnd.OnActivateApp(false);
  wnd.OnMove(1, 2);
  wnd.OnActivateApp(true);
  EXPECT_EQ(theApp.WindowLeft, 100);
  EXPECT_EQ(theApp.WindowTop, -200);
  theApp.WindowLeft = theApp.WindowTop = 0;
}

// What the main window's own state has due for the next pass: the end of the music-fade wait
// once the screen fade is over (work of the periodic update, which waits for its 50 ms grid
// while an animation plays); nothing while the game only waits for input.
TEST_F(GameWndTest, IdleDeadlinesOfTheWindowsOwnWaits) {
  CGameWnd wnd;
  IdleDeadline idle(100);
  wnd.AddIdleDeadlines(idle, false);
  EXPECT_FALSE(idle.Any());
  wnd.musicFadeWait = 1;
  wnd.fadeBusy = 1;
  IdleDeadline fading(100);
  wnd.AddIdleDeadlines(fading, false);
  EXPECT_FALSE(fading.Any());
  wnd.fadeBusy = 0;
  IdleDeadline done(100);
  wnd.AddIdleDeadlines(done, false);
  EXPECT_TRUE(done.Immediate());
  IdleDeadline onGrid(100);
  wnd.AddIdleDeadlines(onGrid, true);
  EXPECT_FALSE(onGrid.Any());
  EXPECT_FALSE(wnd.FrameStepDue(100).has_value());
}

TEST_F(GameWndTest, StartWithoutSoundWarnsAndTheAnswerDecides) {
  theApp.Title = "Game";
  theApp.VoiceOn = theApp.EffectsOn = 1;
  theApp.MusicOn = 0;
  {
    auto held = plat::AudioOutput::Open(44100);  // the one output is taken: the game gets none
    ASSERT_TRUE(held);
    CGameWnd wnd;
    EXPECT_EQ(wnd.OnCreate(), -1) << "No ends the creation";
    const auto& boxes = plat::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "由于此环境无法使用 DirectSound，因此无法播放语音和音效。要继续吗？ ( CODE = 3:0 )");
    EXPECT_EQ(boxes[0].title, "警告");
    EXPECT_EQ(boxes[0].buttons, plat::MessageBoxButtons::YesNo);
    EXPECT_EQ(theApp.VoiceOn, 0);
    EXPECT_EQ(theApp.EffectsOn, 0);
    EXPECT_EQ(theApp.MusicOn, 1);
    EXPECT_EQ(wnd.SoundManager(), nullptr);
  }
  // With sound, effects switched off start muted; the creation goes on to the pictures.
  plat::headless::ClearMessageBoxes();
  CGameWnd wnd;
  wnd.OnCreate();
  ASSERT_NE(wnd.SoundManager(), nullptr);
  EXPECT_TRUE(wnd.SoundManager()->IsEffectMuted());
  for (const auto& box : plat::headless::MessageBoxes()) EXPECT_NE(box.title, "警告");
}
