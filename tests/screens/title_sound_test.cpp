// The title's sounds through the real audio device, rendered headless: the click on channel 35,
// the hover sound on channel 36 played again from what is loaded there, and nothing with sound
// effects muted.

#include <gtest/gtest.h>

#include <memory>

#include "screens/title_screen.h"
#include "tests/screens/screen_fixture.h"
#include "tests/screens/screen_sound.h"

namespace {

using namespace screentest;

constexpr size_t kClick = 3000, kHover = 4000, kOtherHover = 5000;

class TitleSound : public ::testing::Test {
 protected:
  void SetUp() override {
    sound.Put("TITLE01", kClick);
    sound.Put("TITLE03", kHover);
    ASSERT_TRUE(sound.Start(panels));
    panels.MakeCanvas(90, 90, 90);
    panels.pictures["tit_h.ggp"] = PlainPicture(0xFF406080);
    panels.pictures["tit_p.ggp"] = ButtonSheet(5, 3, [](int32_t b, int32_t k) { return b + 1 + 5 * k; });
    panels.masks["tit_s.GGD"] = ButtonMask(5);
    panels.pages[0] = std::make_unique<CSurface>();
    panels.pages[0]->Create32(800, 600);
    title.SetMode(0);
    title.ResetPointer(&pointer);
    ASSERT_TRUE(title.Open(3));
    title.Update(now, &pointer);
    ASSERT_EQ(title.m_state, Running);
  }
  void MoveTo(int32_t b) {
    pointer = {kButtonX + 5, ButtonY(b) + 5};
    title.Update(now += 17, &pointer);
  }
  bool Playing(int channel) { return sound.manager->IsPlaying(channel); }

  ScreenSound sound;
  ScreenPanelHost panels;
  ActionsHost screens;
  CTitleScreen title{panels, screens};
  SurfacePoint pointer{10, 10};
  uint32_t now = 7000;
};

TEST_F(TitleSound, HoverPlaysOnItsOwnChannelAgainWithoutTheFileAndClicksOnTheFirst) {
  MoveTo(1);
  EXPECT_TRUE(Playing(PanelSoundChannel + 1));
  EXPECT_FALSE(Playing(PanelSoundChannel));
  // The second hover does not read the file again: what channel 36 holds plays once more.
  sound.manager->Stop(PanelSoundChannel + 1, false);
  sound.Put("TITLE03", kOtherHover);
  MoveTo(2);
  EXPECT_TRUE(Playing(PanelSoundChannel + 1));
  EXPECT_EQ(sound.Loaded(PanelSoundChannel + 1), ScreenSound::LoadedBytes(kHover));
  const SurfacePoint p{kButtonX + 10, ButtonY(3) + 10};
  title.OnLButtonDown(0, &p);
  EXPECT_EQ(sound.Loaded(PanelSoundChannel), ScreenSound::LoadedBytes(kClick));
  EXPECT_TRUE(Playing(PanelSoundChannel));
  EXPECT_TRUE(panels.messages.empty());
}

TEST_F(TitleSound, MutedEffectsPlayNothing) {
  sound.manager->MuteEffects(true);
  MoveTo(1);
  const SurfacePoint p{kButtonX + 10, ButtonY(1) + 10};
  title.OnLButtonDown(0, &p);
  EXPECT_FALSE(Playing(PanelSoundChannel + 1));
  EXPECT_FALSE(Playing(PanelSoundChannel));
}

}  // namespace
