// The main window's input routing through the headless backend's injected input: which window
// operation (on a recording window set) or interpreter mode a click, a key or the wheel leads
// to, and the menu commands.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_script_host.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
#include "core/menu_commands.h"
#include "graphics/screen_manager.h"
#include "platform/application.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "script/script_interpreter.h"
#include "tests/support/fake_message_window_set.h"

namespace {

using plat::headless::MouseButton;

// The main window with only what routing reaches: a screen manager over a recording window set
// and an interpreter.
struct RoutedWnd : CGameWnd {
  FakeMessageWindowSet* set = nullptr;
  int OnCreate() override {
    created = 1;
    m_pScreenManager = new CScreenManager();
    auto owned = std::make_unique<FakeMessageWindowSet>();
    set = owned.get();
    if (!m_pScreenManager->CreateSurfaces(std::move(owned))) return -1;
    // The program's own host, so that the interpreter reads theApp's settings (there is no
    // scenario folder: the interpreter stops, which routing does not mind).
    m_pScriptHost = new CGameScriptHost(*this);
    m_pScriptInterpreter = new CScriptInterpreter(m_pScriptHost);
    return 0;
  }
};

std::vector<std::string> AllEight(const char* name, int arg) {
  std::vector<std::string> out;
  for (int i = 0; i < 8; ++i) out.push_back(std::string(name) + " " + std::to_string(i) + " " + std::to_string(arg));
  return out;
}

class GameWndInput : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessOptions o;
    o.messageBoxesToStderr = false;
    ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless, o));
    saved_ = static_cast<GameSettings&>(theApp);
    g_inputState = new CInputState();
    wnd_ = std::make_unique<RoutedWnd>();
    ASSERT_TRUE(wnd_->Create("T", 0, 0, false));
    wnd_->Show();
    set_ = wnd_->set;
    interp_ = wnd_->Interpreter();
    Shown();
    Pump();
    set_->Clear();
  }
  void TearDown() override {
    wnd_.reset();
    delete g_inputState;
    g_inputState = nullptr;
    static_cast<GameSettings&>(theApp) = saved_;
    plat::ShutdownBackend();
  }
  void Pump() {
    loop_.DispatchPending();
    loop_.DispatchPending();  // and what the handlers posted
  }
  void Shown() { set_->visibility = {1, 0, 0, 0, 0, 0, 0, 0}; }
  void Hidden() { set_->visibility = {2, 0, 0, 0, 0, 0, 0, 0}; }
  void Key(int vk, bool down) {
    plat::headless::InjectKey(vk, down);
    Pump();
  }
  void Press(int vk) {
    Key(vk, true);
    Key(vk, false);
  }
  void Button(MouseButton b, bool down, int x, int y) {
    plat::headless::InjectMouseButton(b, down, x, y);
    Pump();
  }
  // The log without the questions routing asks of the set on its way.
  std::vector<std::string> Acts() const {
    std::vector<std::string> out;
    for (const std::string& e : set_->log)
      if (e.rfind("GetVisibility", 0) != 0 && e != "IsAnySliding" && e != "Compose") out.push_back(e);
    return out;
  }

  plat::Application loop_;  // the message loop the events are dispatched from
  GameSettings saved_;
  std::unique_ptr<RoutedWnd> wnd_;
  FakeMessageWindowSet* set_ = nullptr;
  CScriptInterpreter* interp_ = nullptr;
};

TEST_F(GameWndInput, ALeftClickReachesTheWindowsAndWithThemHiddenOnlyShowsThem) {
  Button(MouseButton::Left, true, 100, 200);
  EXPECT_TRUE(g_inputState->IsDown(plat::VK_LBUTTON));
  Button(MouseButton::Left, false, 100, 200);
  EXPECT_EQ(Acts(), (std::vector<std::string>{"OnLButtonDown 1 100 200", "OnLButtonUp 0 100 200"}));

  // A tap whose release is queued before the press is handled is still a click.
  set_->Clear();
  plat::headless::InjectMouseButton(MouseButton::Left, true, 5, 6);
  plat::headless::InjectMouseButton(MouseButton::Left, false, 5, 6);
  Pump();
  EXPECT_EQ(Acts(), (std::vector<std::string>{"OnLButtonDown 1 5 6", "OnLButtonUp 0 5 6"}));

  set_->Clear();
  Hidden();
  Button(MouseButton::Left, true, 100, 200);
  Button(MouseButton::Left, false, 100, 200);
  EXPECT_EQ(Acts(), AllEight("SlideHide", 0));
}

TEST_F(GameWndInput, EnterAdvancesOnItsReleaseAsAClickAndStopsSkipping) {
  theApp.ClickStopsSkipAuto = 1;
  interp_->SetSkip(true);
  Key(plat::VK_RETURN, true);
  // The press goes to the choice window only: its button press acts only with the button held.
  EXPECT_EQ(Acts(), std::vector<std::string>{"OnChoiceKeyDown 13"});
  EXPECT_TRUE(interp_->IsSkipping(true));
  set_->Clear();
  Key(plat::VK_RETURN, false);
  EXPECT_EQ(Acts(), (std::vector<std::string>{"OnChoiceKeyUp 13", "OnLButtonUp 0 -1 -1"}));
  EXPECT_FALSE(interp_->IsSkipping(true));
}

TEST_F(GameWndInput, EscSpaceRightClickAndTheMiddleButtonHideAndShowTheWindows) {
  theApp.RightClickHides = 1;
  for (bool hidden : {false, true}) {
    const std::vector<std::string> expect = AllEight("SlideHide", hidden ? 0 : 1);
    auto check = [&](const char* what) {
      EXPECT_EQ(set_->Of("SlideHide"), expect) << what << (hidden ? " hidden" : " shown");
      set_->Clear();
    };
    hidden ? Hidden() : Shown();
    Press(plat::VK_ESCAPE);
    check("Esc");
    Press(plat::VK_SPACE);
    check("Space");
    Button(MouseButton::Right, true, 10, 10);
    Button(MouseButton::Right, false, 10, 10);
    check("right click");
    Button(MouseButton::Middle, true, 10, 10);
    Button(MouseButton::Middle, false, 10, 10);
    check("middle button");
  }
}

TEST_F(GameWndInput, WithoutRightClickHidingTheRightButtonAsksForTheMenu) {
  theApp.RightClickHides = 0;
  wnd_->menuAllowed = 1;
  Button(MouseButton::Right, true, 10, 10);
  EXPECT_TRUE(Acts().empty());  // the in-game menu, which does not exist yet: nothing opens
  set_->sliding = true;  // while a window slides the click hides them instead
  Button(MouseButton::Right, true, 10, 10);
  EXPECT_EQ(Acts(), AllEight("SlideHide", 1));
  set_->Clear();
  set_->sliding = false;
  wnd_->menuAllowed = 0;
  Hidden();
  Button(MouseButton::Right, true, 10, 10);
  EXPECT_EQ(Acts(), AllEight("SlideHide", 0));
}

TEST_F(GameWndInput, ArrowsGoToTheChoiceWindow) {
  for (int vk : {plat::VK_LEFT, plat::VK_UP, plat::VK_RIGHT, plat::VK_DOWN}) {
    set_->Clear();
    Press(vk);
    EXPECT_EQ(Acts(), (std::vector<std::string>{"OnChoiceKeyDown " + std::to_string(vk),
                                                "OnChoiceKeyUp " + std::to_string(vk)}));
  }
  Hidden();
  set_->Clear();
  Key(plat::VK_DOWN, false);  // no key-up reaches hidden windows
  EXPECT_TRUE(Acts().empty());
}

TEST_F(GameWndInput, CtrlSkipsWhileHeldAndShiftRunsFastAndShowsHiddenWindows) {
  Key(plat::VK_CONTROL, true);
  EXPECT_TRUE(interp_->IsSkipping(false));
  Key(plat::VK_CONTROL, false);
  EXPECT_FALSE(interp_->IsSkipping(false));
  set_->sliding = true;  // not while a window slides
  Key(plat::VK_CONTROL, true);
  EXPECT_FALSE(interp_->IsSkipping(false));
  Key(plat::VK_CONTROL, false);
  set_->sliding = false;

  Hidden();
  set_->Clear();
  Key(plat::VK_SHIFT, true);
  EXPECT_EQ(interp_->GetSkipBits() & 2, 2);
  EXPECT_EQ(Acts(), AllEight("SlideHide", 0));
  Key(plat::VK_SHIFT, false);
  EXPECT_EQ(interp_->GetSkipBits() & 2, 0);
}

TEST_F(GameWndInput, TheWheelAwayFromThePlayerAsksForTheBacklogWhenAllowed) {
  auto asked = [&](int delta) {
    set_->Clear();
    plat::headless::InjectMouseWheel(delta, 10, 10);
    Pump();
    return !set_->Of("IsBacklogAvailable").empty();
  };
  EXPECT_TRUE(asked(120));
  EXPECT_FALSE(asked(-120));
  interp_->SetMainFlag(0);
  EXPECT_FALSE(asked(120));
  interp_->SetMainFlag(1);
  Press(plat::VK_PRIOR);
  EXPECT_FALSE(set_->Of("IsBacklogAvailable").empty());
}

TEST_F(GameWndInput, MenuCommandsChangeTheModesAndDoNothingWhileClosing) {
  auto command = [&](uint32_t id) {
    wnd_->PostCommand(id);
    Pump();
  };
  command(menucmd::Auto);
  EXPECT_TRUE(interp_->IsAutoMode());
  command(menucmd::Skip);
  EXPECT_TRUE(interp_->IsSkipping(true));
  command(menucmd::Skip);
  EXPECT_FALSE(interp_->IsSkipping(true));
  command(menucmd::ReadSkip);
  EXPECT_EQ(interp_->GetSkipBits() & 2, 2);
  command(menucmd::ReadSkip);
  EXPECT_EQ(interp_->GetSkipBits() & 2, 0);

  theApp.SystemCommandsAllowed = 0;
  command(menucmd::LoadSys);
  EXPECT_FALSE(interp_->ClickPending());
  theApp.SystemCommandsAllowed = 1;
  command(menucmd::SaveSys);
  EXPECT_TRUE(interp_->ClickPending());  // the call is pending and the next wait ends at once

  wnd_->closing = 1;
  command(menucmd::Auto);
  EXPECT_TRUE(interp_->IsAutoMode());
  wnd_->closing = 0;
}

// The accelerator keys become their commands before any key handler: the game never sees them.
TEST_F(GameWndInput, AcceleratorKeysBecomeCommands) {
  theApp.HelpFile.clear();
  Press(plat::VK_F1);
  EXPECT_FALSE(g_inputState->IsDown(plat::VK_F1));
  EXPECT_FALSE(g_inputState->IsReleased(plat::VK_F1));
  theApp.FullScreen = 0;
  Key(plat::VK_MENU, true);
  Press(plat::VK_RETURN);
  Key(plat::VK_MENU, false);
  EXPECT_EQ(theApp.FullScreen, 1);
  EXPECT_FALSE(g_inputState->IsReleased(plat::VK_RETURN));
  Key(plat::VK_CONTROL, true);
  Press('2');
  Key(plat::VK_CONTROL, false);
  EXPECT_FALSE(g_inputState->IsReleased('2'));
  Press('2');  // without Ctrl an ordinary key
  EXPECT_TRUE(g_inputState->IsReleased('2'));
}

TEST_F(GameWndInput, OneMessageWindowStateForTheWindowAndTheInterpreter) {
  CGameScriptHost host(*wnd_);
  EXPECT_EQ(wnd_->GetMessageWindowState(), 1);
  Hidden();
  EXPECT_EQ(wnd_->GetMessageWindowState(), 2);
  EXPECT_EQ(host.GetMessageWindowState(), 2);
  set_->visibility = {};
  EXPECT_EQ(host.GetMessageWindowState(), 0);
  set_->Clear();
  wnd_->SetMessageWindowState(2);
  EXPECT_EQ(Acts(), AllEight("SlideHide", 1));
  set_->Clear();
  wnd_->SetMessageWindowState(1);
  EXPECT_EQ(Acts(), AllEight("SlideHide", 0));

  // The rest of what the interpreter asks of the windows goes the same way.
  set_->shownTextLength = 42;
  EXPECT_EQ(host.GetShownTextLength(), 42);
  set_->Clear();
  host.SetShownTextLength(5);
  host.StopMessageWaiting();
  EXPECT_EQ(Acts(), (std::vector<std::string>{"SetShownTextLength 5", "StopAllWaiting"}));
  set_->Clear();
  host.CloseAllMessageWindows();
  host.CloseAllChoiceModes();
  EXPECT_EQ(set_->Of("Close").size(), 8u);
  EXPECT_EQ(set_->Of("CloseChoice").size(), 8u);
}

TEST_F(GameWndInput, TheReturnToTheTitleClosesEveryWindowAndForgetsAClick) {
  interp_->RegisterClick();  // no wait runs: remembered
  wnd_->hotspotMode = 1;
  wnd_->ReturnToTitle();
  EXPECT_FALSE(interp_->ClickPending());
  EXPECT_EQ(wnd_->hotspotMode, 0);
  EXPECT_EQ(set_->Of("Close").size(), 8u);
  EXPECT_EQ(set_->Of("CloseChoice").size(), 8u);
}

TEST_F(GameWndInput, ThePeriodicUpdateRunsTheWindowsWhileTheGameIsActive) {
  theApp.FullScreen = 0;  // so that leaving the game does not minimise the window
  wnd_->PeriodicUpdate(100);
  EXPECT_EQ(Acts(), std::vector<std::string>{"UpdateAll"});
  set_->Clear();
  wnd_->OnActivateApp(false);
  wnd_->PeriodicUpdate(150);
  EXPECT_TRUE(Acts().empty());
  wnd_->OnActivateApp(true);
}

TEST_F(GameWndInput, PointerMovesReachTheWindowsWhereThePointerIs) {
  plat::headless::InjectMouseMove(30, 40);
  Pump();
  EXPECT_EQ(Acts(), std::vector<std::string>{"OnMouseMove 0 30 40"});
  EXPECT_EQ(wnd_->lastMouseX, 30);
  EXPECT_EQ(wnd_->lastMouseY, 40);
}

}  // namespace
