// The in-game menu on the screen stack: the screen a button opens is pushed above it, and when
// that screen is cancelled the game comes back, not the menu.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/game_menu_screen.h"
#include "screens/system_screen_stack.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screentest;

// A screen standing in for the load screen: it opens, runs, and closes when told to.
class StandInScreen : public CSystemScreen {
 public:
  using CSystemScreen::CSystemScreen;
  void OnOpening() override { m_state = Running; }
};

class TestStack : public CSystemScreenStack {
 public:
  using CSystemScreenStack::CSystemScreenStack;
  using CSystemScreenStack::SetScreen;
};

// The screens' doors reach the stack, as the main window's forwarders do.
class StackDoors : public ActionsHost {
 public:
  CSystemScreenStack* doors = nullptr;
  bool OpenLoadScreen() override {
    ActionsHost::OpenLoadScreen();
    return doors->OpenLoad();
  }
};

TEST(MenuOnStack, CancellingTheScreenChosenFromTheMenuReturnsToTheGame) {
  ScreenPanelHost panels;
  panels.MakeCanvas(90, 90, 90);
  panels.pictures["MENU.ggp"] = ButtonSheet(5, 4, [](int32_t b, int32_t k) { return 4 * b + 1 + k; });
  panels.masks["menu_s.GGD"] = ButtonMask(5);
  StackDoors screens;
  screens.cursor = {kButtonX + 5, ButtonY(1) + 5};
  TestStack stack(panels, screens);
  screens.doors = &stack;
  ASSERT_TRUE(stack.Create());
  auto standIn = std::make_unique<StandInScreen>(panels, screens);
  StandInScreen* load = standIn.get();
  stack.SetScreen(ScreenLoad, std::move(standIn));
  auto* menu = static_cast<CGameMenuScreen*>(stack.Screen(ScreenMenu));

  ASSERT_TRUE(stack.OpenMenu());
  for (int i = 0; i < 30 && menu->m_state != Running; ++i) stack.Update(panels.now += 17);
  ASSERT_EQ(menu->m_state, Running);
  // While it waits for the player nothing is due.
  IdleDeadline due(panels.now);
  stack.AddIdleDeadlines(due);
  EXPECT_FALSE(due.Any());

  const SurfacePoint onLoad{kButtonX + 10, ButtonY(1) + 10};
  stack.OnLButtonDown(0, &onLoad);
  EXPECT_EQ(stack.Top(), 1);
  EXPECT_EQ(stack.Entry(1), ScreenLoad);
  stack.Update(panels.now += 17);
  EXPECT_EQ(load->m_state, Running);

  // Cancelled: the load screen closes, the menu below finishes its close, the game is back.
  load->m_state = CloseRequested;
  screens.calls.clear();
  for (int i = 0; i < 5 && stack.Top() >= 0; ++i) {
    stack.Update(panels.now += 17);
    EXPECT_NE(menu->m_state, Running);
  }
  EXPECT_FALSE(stack.IsAnyOpen());
  EXPECT_EQ(stack.Top(), -1);
  ASSERT_FALSE(screens.calls.empty());
  EXPECT_EQ(screens.calls.back(), "repaint 0,0,800,800");
}

}  // namespace
