// The in-game menu over a grey game display: its sliding buttons tick by tick, what each button,
// the right button and Esc do, the save, load and backlog buttons that the program switches
// off, and the pictures it cannot open with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "screens/game_menu_screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screentest;

constexpr Rgb kGrey{90, 90, 90};
constexpr uint32_t kOpenedAt = 1000;

class GameMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    panels.MakeCanvas(90, 90, 90);
    panels.pictures["MENU.ggp"] = ButtonSheet(5, 4, [](int32_t b, int32_t k) { return 4 * b + 1 + k; });
    panels.masks["menu_s.GGD"] = ButtonMask(5);
  }

  // Opens the menu as the stack does, with the pointer at `at`, and runs its first update.
  void Open(SurfacePoint at = {10, 10}) {
    pointer = at;
    menu.ResetPointer(&pointer);
    ASSERT_TRUE(menu.Open());
    Tick(kOpenedAt);
  }
  bool Tick(uint32_t t) {
    now = t;
    return menu.Update(t, &pointer);
  }
  // Runs updates every 10 ms until the menu has stopped moving and waits in Running.
  void Settle() {
    for (int i = 0; i < 100 && (menu.m_motionPhase || menu.m_state != Running); ++i) Tick(now + 10);
  }
  Rgb At(int32_t x, int32_t y) const { return PixelAt(*panels.canvas, x, y); }
  Rgb Look(int32_t b, int32_t k) const { return RgbOf(LookColour(b, k)); }
  // The colour in the middle of button b when it stands with its left edge at x.
  Rgb ButtonAt(int32_t b, int32_t x = kButtonX) const { return At(x + kButtonW / 2, ButtonY(b) + kButtonH / 2); }
  void Click(int32_t b) {
    const SurfacePoint p{kButtonX + 10, ButtonY(b) + 10};
    menu.OnLButtonDown(0, &p);
  }

  ScreenPanelHost panels;
  ActionsHost screens;
  CGameMenuScreen menu{panels, screens};
  SurfacePoint pointer{10, 10};
  uint32_t now = 0;
};

TEST_F(GameMenu, TheCloseButtonShowsAtOnceAndTheOthersSlideInFromTheRightOnTheirDelays) {
  Open();
  EXPECT_TRUE(Near(ButtonAt(4), Look(4, 0)));
  EXPECT_EQ(menu.m_state, Closing);
  EXPECT_EQ(menu.SlideState(), CGameMenuScreen::SlideIn);
  EXPECT_EQ(screens.cursorShape, 3);
  ASSERT_FALSE(panels.menuBytes.empty());
  EXPECT_EQ(panels.menuBytes.back(), 0);

  // Each sprite waits at x 640 for its delay, then covers 140 pixels in 150 ms.
  struct Step {
    uint32_t after;
    int32_t button, left;
  };
  const Step steps[] = {
      {20, 1, 640},                // button 1 starts after 33 ms
      {33 + 75, 1, 640 - 70},      // half way
      {66 + 30, 0, 640 - 28},      // button 0 after 66 ms: 140 x 30 / 150
      {99 + 149, 3, 640 - 139},    // button 3 one tick before its end (139.07 rounds down)
      {99 + 150, 3, kButtonX},     // everything at its place
  };
  for (const Step& s : steps) {
    Tick(kOpenedAt + s.after);
    EXPECT_TRUE(Near(ButtonAt(s.button, s.left), Look(s.button, 0))) << "at +" << s.after;
    EXPECT_TRUE(Near(At(s.left - 1, ButtonY(s.button) + 5), kGrey)) << "at +" << s.after << ": no trail";
  }
  EXPECT_EQ(menu.m_motionPhase, 0);
  for (int32_t b = 0; b < 4; ++b) EXPECT_TRUE(Near(ButtonAt(b), Look(b, 0))) << b;
  EXPECT_TRUE(Near(At(660, ButtonY(0) + 5), kGrey));
  Tick(now + 17);
  EXPECT_EQ(menu.m_state, Running);
}

TEST_F(GameMenu, AfterTheSlideTheButtonUnderThePointerIsHoveredWithoutAnotherMove) {
  Open({kButtonX + 5, ButtonY(2) + 5});
  Settle();
  EXPECT_EQ(menu.m_hovered, 2);
  EXPECT_TRUE(Near(ButtonAt(2), Look(2, 1)));
}

TEST_F(GameMenu, EachButtonOpensItsScreenInPlaceOfTheMenu) {
  const struct {
    int32_t button;
    const char* call;
  } cases[] = {{0, "open save"}, {1, "open load"}, {2, "open settings"}, {3, "open backlog"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    panels.MakeCanvas(90, 90, 90);
    screens.calls.clear();
    Open();
    Settle();
    Click(c.button);
    EXPECT_EQ(screens.calls, std::vector<std::string>{c.call});
    EXPECT_EQ(menu.m_state, CloseRequested);
    // The menu left the display at once.
    for (int32_t b = 0; b < 5; ++b) EXPECT_TRUE(Near(ButtonAt(b), kGrey)) << b;
    panels.menuBytes.clear();
    EXPECT_TRUE(Tick(now + 17));
    EXPECT_FALSE(Tick(now + 17));
    EXPECT_EQ(menu.m_active, 0);
    // What Open saved comes back.
    EXPECT_EQ(panels.menuBytes, std::vector<uint8_t>{menu.m_savedMenuByte});
    EXPECT_EQ(screens.cursorShape, menu.m_savedCursor);
  }
}

TEST_F(GameMenu, RightClickAndEscSlideTheButtonsOutAndClose) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "right click");
    panels.MakeCanvas(90, 90, 90);
    Open();
    Settle();
    if (escape) {
      menu.OnKeyDown(plat::VK_ESCAPE, 1, 0);
      menu.OnKeyUp(plat::VK_ESCAPE, 1, 0);
    } else {
      menu.OnRButtonDown(0, &pointer);
    }
    EXPECT_EQ(menu.SlideState(), CGameMenuScreen::SlideOut);
    EXPECT_EQ(menu.m_state, Closing);
    // The close button vanishes at once; the others leave for x 640.
    EXPECT_TRUE(Near(ButtonAt(4), kGrey));
    Tick(now + 99 + 150);
    for (int32_t b = 0; b < 4; ++b) {
      EXPECT_TRUE(Near(ButtonAt(b), kGrey)) << b;
      EXPECT_TRUE(Near(ButtonAt(b, 640), Look(b, 0))) << b;
    }
    // Every button is off while they leave.
    for (int32_t b = 0; b < 5; ++b) EXPECT_EQ(menu.FilterButton(b), NoButton);
    EXPECT_TRUE(Tick(now + 17));
    EXPECT_EQ(menu.m_state, CloseRequested);
    EXPECT_TRUE(Tick(now + 17));
    EXPECT_FALSE(Tick(now + 17));
  }
}

TEST_F(GameMenu, ARightClickWithTheLeftButtonOrAKeyHeldDoesNothing) {
  panels.mainWindow = true;
  Open();
  Settle();
  panels.keysDown[plat::VK_LBUTTON] = true;
  Tick(now + 17);
  menu.OnRButtonDown(0, &pointer);
  EXPECT_EQ(menu.SlideState(), CGameMenuScreen::SlideIn);
  panels.keysDown[plat::VK_LBUTTON] = false;
  Tick(now + 17);
  menu.OnKeyDown('A', 1, 0);
  menu.OnRButtonDown(0, &pointer);
  EXPECT_EQ(menu.SlideState(), CGameMenuScreen::SlideIn);
  EXPECT_EQ(menu.m_state, Running);
}

TEST_F(GameMenu, AClickDuringTheSlidePutsTheButtonsInPlaceAndCounts) {
  Open();
  Tick(kOpenedAt + 40);
  Click(2);
  EXPECT_EQ(menu.m_motionPhase, 0);
  EXPECT_EQ(screens.calls, std::vector<std::string>{"open settings"});
  EXPECT_EQ(menu.m_state, CloseRequested);
}

TEST_F(GameMenu, ARightClickDuringTheSlideEndsItAndLeavesTheMenuOpen) {
  Open();
  Tick(kOpenedAt + 40);
  menu.OnRButtonDown(0, &pointer);
  EXPECT_EQ(menu.m_motionPhase, 0);
  for (int32_t b = 0; b < 4; ++b) EXPECT_TRUE(Near(ButtonAt(b), Look(b, 0))) << b;
  Tick(now + 17);
  EXPECT_EQ(menu.m_state, Running);
  EXPECT_EQ(menu.SlideState(), CGameMenuScreen::SlideIn);
}

TEST_F(GameMenu, ButtonsTheProgramSwitchesOffSlideInDisabledAndCannotBeUsed) {
  screens.quickSave = 0;
  screens.quickLoad = 0;
  screens.backlog = false;
  Open({kButtonX + 5, ButtonY(0) + 5});
  Settle();
  for (int32_t b : {0, 1, 3}) EXPECT_TRUE(Near(ButtonAt(b), Look(b, 3))) << b;
  EXPECT_TRUE(Near(ButtonAt(2), Look(2, 0)));
  EXPECT_EQ(menu.m_hovered, NoButton);

  // Hovered, pressed, activated directly or reached by the keys: nothing.
  const SurfacePoint over1{kButtonX + 6, ButtonY(1) + 6};
  menu.OnMouseMove(0, &over1);
  EXPECT_TRUE(Near(ButtonAt(1), Look(1, 3)));
  Click(0);
  menu.OnButton(0);
  EXPECT_TRUE(screens.calls.empty());
  EXPECT_TRUE(Near(ButtonAt(0), Look(0, 3)));
  menu.OnKeyDown(plat::VK_DOWN, 1, 0);  // nothing focused: the default, 0, is off: onward to 2
  EXPECT_EQ(menu.m_focus, 2);
  menu.OnKeyUp(plat::VK_DOWN, 1, 0);
  menu.OnKeyDown(plat::VK_DOWN, 1, 0);  // 3 is off
  EXPECT_EQ(menu.m_focus, 4);
  menu.OnKeyUp(plat::VK_DOWN, 1, 0);
  menu.OnKeyDown(plat::VK_DOWN, 1, 0);  // wraps past 0 and 1
  EXPECT_EQ(menu.m_focus, 2);
}

TEST_F(GameMenu, OnlyItsFiveButtonsComeThroughTheFilter) {
  Open();
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t want = v < 5 ? v : NoButton;
    EXPECT_EQ(menu.FilterButton(v), want) << v;
  }
}

TEST_F(GameMenu, AMissingPictureIsNamedAndAMissingMaskIsNot) {
  panels.pictures.erase("MENU.ggp");
  EXPECT_FALSE(menu.Open());
  EXPECT_EQ(panels.messages, std::vector<std::string>{"MENU.ggp の読み込みに失敗しました。"});
  EXPECT_EQ(menu.m_active, 0);

  SetUp();
  panels.messages.clear();
  panels.masks.clear();
  EXPECT_FALSE(menu.Open());
  EXPECT_TRUE(panels.messages.empty());
  EXPECT_EQ(menu.m_active, 0);
}

TEST_F(GameMenu, PicturesTheScenarioNamesAreUsedFromTheNextOpening) {
  panels.pictures["ALT.ggp"] = panels.pictures["MENU.ggp"];
  panels.masks["alt_s.GGD"] = panels.masks["menu_s.GGD"];
  panels.pictures.erase("MENU.ggp");
  panels.masks.erase("menu_s.GGD");
  menu.SetName(0, "ALT.ggp");
  menu.SetName(1, "alt_s.GGD");
  Open();
  Settle();
  EXPECT_TRUE(Near(ButtonAt(2), Look(2, 0)));
}

}  // namespace
