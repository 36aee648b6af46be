// The title screen: its long and short openings and their fades by effect speed, the choice it
// writes into the script's variable, waiting under the load and settings screens, the keys, the
// quick load on F4, and the pictures it cannot open with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "screens/title_screen.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screentest;

constexpr uint32_t kIntro0 = 0xFF102030, kIntro1 = 0xFF304010, kTitle = 0xFF406080;
constexpr Rgb kGrey{90, 90, 90};
constexpr int32_t kVariable = 12;

class Title : public ::testing::Test {
 protected:
  void SetUp() override {
    panels.MakeCanvas(90, 90, 90);
    panels.pictures["tit_0.ggp"] = PlainPicture(kIntro0);
    panels.pictures["tit_1.ggp"] = PlainPicture(kIntro1);
    panels.pictures["tit_h.ggp"] = PlainPicture(kTitle);
    panels.pictures["tit_p.ggp"] = ButtonSheet(5, 3, [](int32_t b, int32_t k) { return b + 1 + 5 * k; });
    panels.masks["tit_s.GGD"] = ButtonMask(5);
    panels.pages[0] = std::make_unique<CSurface>();
    panels.pages[0]->Create32(800, 600);
    panels.variables[kVariable] = -7;
    // The fades copy at once, so the canvas shows what they brought.
    panels.crossFadeRuns = false;
  }

  bool Open(int32_t mode = TitleIntroMode, SurfacePoint at = {10, 10}) {
    pointer = at;
    title.SetMode(mode);
    title.ResetPointer(&pointer);
    if (!title.Open(kVariable)) return false;
    Tick();
    return true;
  }
  bool Tick() {
    now += 17;
    return title.Update(now, &pointer);
  }
  void MoveTo(int32_t b) {
    pointer = {kButtonX + 5 + static_cast<int32_t>(now % 7), ButtonY(b) + 5};
    Tick();
  }
  void Click(int32_t b) {
    const SurfacePoint p{kButtonX + 10, ButtonY(b) + 10};
    title.OnLButtonDown(0, &p);
  }
  void Key(uint32_t vk) {
    title.OnKeyDown(vk, 1, 0);
    title.OnKeyUp(vk, 1, 0);
  }
  Rgb ButtonAt(int32_t b) const {
    return PixelAt(*panels.canvas, kButtonX + kButtonW / 2, ButtonY(b) + kButtonH / 2);
  }
  Rgb Look(int32_t b, int32_t k) const { return RgbOf(LookColour(b, k)); }
  Rgb Ground() const { return PixelAt(*panels.canvas, 20, 20); }
  std::vector<uint32_t> FadeTimes() const {
    std::vector<uint32_t> times;
    for (const auto& f : panels.crossFades) times.push_back(f.duration);
    return times;
  }

  ScreenPanelHost panels;
  ActionsHost screens;
  CTitleScreen title{panels, screens};
  SurfacePoint pointer{10, 10};
  uint32_t now = 5000;
};

TEST_F(Title, TheLongOpeningFadesThreePicturesScaledTwiceByTheEffectSpeed) {
  const struct {
    int speed;
    std::vector<uint32_t> fades;
  } cases[] = {{0, {801, 601, 401}}, {50, {200, 150, 100}}, {100, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    panels.crossFades.clear();
    panels.effectSpeed = c.speed;
    ASSERT_TRUE(Open());
    EXPECT_EQ(FadeTimes(), c.fades);
    // The last picture is the title with the buttons drawn on it in their normal looks.
    EXPECT_TRUE(Near(Ground(), RgbOf(kTitle)));
    for (int32_t b = 0; b < 5; ++b) EXPECT_TRUE(Near(ButtonAt(b), Look(b, 0))) << b;
    EXPECT_EQ(title.m_state, Running);
    EXPECT_EQ(title.m_inactive, 0);
    EXPECT_EQ(screens.cursorShape, 3);
    EXPECT_EQ(panels.menuBytes.back(), 0);
    title.Reset();
  }
}

TEST_F(Title, TheShortOpeningFadesTheTitleAloneAndButtonsShowWhenHovered) {
  ASSERT_TRUE(Open(0));
  EXPECT_EQ(FadeTimes(), std::vector<uint32_t>{400});
  EXPECT_TRUE(Near(ButtonAt(1), RgbOf(kTitle)));
  MoveTo(1);
  EXPECT_TRUE(Near(ButtonAt(1), Look(1, 1)));
  MoveTo(3);
  EXPECT_TRUE(Near(ButtonAt(1), Look(1, 0)));
  EXPECT_TRUE(Near(ButtonAt(3), Look(3, 1)));
  Click(3);
  EXPECT_TRUE(Near(ButtonAt(3), Look(3, 2)));
}

TEST_F(Title, StartAndTheThirdChoiceCloseTheTitleAndWriteTheirValue) {
  for (const int32_t button : {2, 0}) {
    SCOPED_TRACE(button);
    panels.pages[0]->Fill(0, 0, 0, 0);
    ASSERT_TRUE(Open(0));
    Click(button);
    EXPECT_EQ(title.m_state, CloseRequested);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(panels.variables[kVariable], button);
    // The title stays on the game's display.
    EXPECT_TRUE(Near(PixelAt(*panels.pages[0], 20, 20), RgbOf(kTitle)));
    EXPECT_FALSE(Tick());
  }
}

TEST_F(Title, LoadAndSettingsOpenAboveTheTitleWhichComesBackUnlessAGameWasLoaded) {
  ASSERT_TRUE(Open(0));
  Click(3);
  EXPECT_EQ(screens.calls, std::vector<std::string>{"open settings"});
  EXPECT_EQ(title.m_state, Closing);
  // The settings screen is cancelled with the pointer over button 1: the title takes it back.
  pointer = {kButtonX + 7, ButtonY(1) + 7};
  title.ResetPointer(&pointer);
  Tick();
  EXPECT_EQ(title.m_state, Running);
  EXPECT_EQ(title.m_hovered, 1);
  EXPECT_TRUE(Near(ButtonAt(1), Look(1, 1)));
  EXPECT_TRUE(Near(ButtonAt(3), Look(3, 0)));

  Click(1);
  EXPECT_EQ(screens.calls.back(), "open load");
  screens.gameLoaded = true;
  Tick();
  EXPECT_EQ(title.m_state, CloseRequested);
  Tick();
  // The last value chosen: none yet, so 0.
  EXPECT_EQ(panels.variables[kVariable], 0);
  EXPECT_EQ(title.m_active, 0);
}

TEST_F(Title, EndAsksTheMainWindowAndTheTitleWaits) {
  ASSERT_TRUE(Open(0));
  Click(4);
  EXPECT_EQ(screens.calls, std::vector<std::string>{"close"});
  EXPECT_EQ(title.m_state, Closing);
  // A no: the title is on top again.
  Tick();
  EXPECT_EQ(title.m_state, Running);
  EXPECT_EQ(panels.variables[kVariable], -7);
}

TEST_F(Title, TheKeysWalkTheButtonsInACircle) {
  ASSERT_TRUE(Open());
  Key(plat::VK_UP);
  EXPECT_EQ(title.m_focus, 0);  // nothing focused: the default button
  Key(plat::VK_UP);
  EXPECT_EQ(title.m_focus, 4);
  EXPECT_TRUE(Near(ButtonAt(4), Look(4, 1)));
  EXPECT_TRUE(Near(ButtonAt(0), Look(0, 0)));
  Key(plat::VK_DOWN);
  EXPECT_EQ(title.m_focus, 0);
  Key(plat::VK_RIGHT);
  Key(plat::VK_RIGHT);
  EXPECT_EQ(title.m_focus, 2);
  Key(plat::VK_LEFT);
  EXPECT_EQ(title.m_focus, 1);
  Key(plat::VK_RETURN);
  EXPECT_EQ(screens.calls, std::vector<std::string>{"open load"});
}

TEST_F(Title, F4LoadsTheNewestQuickSaveAskingFirstWhenConfirmationsAreOn) {
  ASSERT_TRUE(Open(0));
  Key(plat::VK_F4);  // no quick save
  EXPECT_TRUE(screens.calls.empty());
  screens.quickSaveExists = true;
  screens.confirmOpen = true;
  Key(plat::VK_F4);
  EXPECT_TRUE(screens.calls.empty());

  screens.confirmOpen = false;
  screens.confirmations = true;
  Key(plat::VK_F4);
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"mode 3,4", "ask ロードしますか？"}));
  EXPECT_EQ(title.m_state, Running);

  screens.calls.clear();
  screens.confirmations = false;
  Key(plat::VK_F4);
  EXPECT_EQ(screens.calls, std::vector<std::string>{"quick load"});
  EXPECT_EQ(title.m_state, CloseRequested);
  EXPECT_EQ(screens.quickSave, 0);
  EXPECT_EQ(screens.quickLoad, 0);
}

TEST_F(Title, MissingPicturesAreNamedAndTheTitleGoesWithoutTouchingTheVariable) {
  // Without its mask it does not open, and says nothing.
  panels.masks.clear();
  EXPECT_FALSE(Open());
  EXPECT_TRUE(panels.messages.empty());
  EXPECT_EQ(title.m_active, 0);

  // Without the first intro picture nothing fades and the display stays; the title still runs.
  SetUp();
  panels.pictures.erase("tit_0.ggp");
  ASSERT_TRUE(Open());
  EXPECT_EQ(panels.messages, std::vector<std::string>{"tit_0.ggp の読み込みに失敗しました。"});
  EXPECT_TRUE(panels.crossFades.empty());
  EXPECT_TRUE(Near(Ground(), kGrey));
  EXPECT_EQ(title.m_state, Running);
  title.Reset();

  // Without the button parts it cannot compose itself: it resets and is dropped.
  SetUp();
  panels.messages.clear();
  panels.pictures.erase("tit_p.ggp");
  ASSERT_TRUE(Open(0));
  EXPECT_EQ(title.m_state, Closed);
  EXPECT_FALSE(Tick());
  EXPECT_EQ(panels.messages, std::vector<std::string>{"tit_p.ggp の読み込みに失敗しました。"});
  EXPECT_EQ(panels.variables[kVariable], -7);
}

}  // namespace
