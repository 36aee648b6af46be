// The title's sounds through the real audio device, rendered headless: the click on channel 35,
// the hover sound on channel 36 played again from what is loaded there, and nothing with sound
// effects muted.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "screens/title_screen.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"
#include "tests/screens/screen_fixture.h"
#include "tests/sound/sound_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace screentest;

class TitleSound : public ::testing::Test {
 protected:
  void SetUp() override {
    soundtest::HeadlessAt(7000);
    char tmpl[] = "/tmp/qv_titlesound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "SE");
    soundtest::WaveSpec wave;
    wave.data = soundtest::Ramp16(4000);
    for (const char* name : {"TITLE01.wav", "TITLE03.wav"}) {
      std::ofstream f(root_ / "SE" / name, std::ios::binary);
      const auto bytes = soundtest::MakeWave(wave);
      f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(effects_.Open((root_ / "SE").string(), 0, false));
    ASSERT_EQ(device_.Init(nullptr), AudioReady);
    manager = device_.SoundManager();
    panels.audio = &device_;
    panels.effectData = &effects_;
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
  void TearDown() override { fs::remove_all(root_); }
  void MoveTo(int32_t b) {
    pointer = {kButtonX + 5, ButtonY(b) + 5};
    title.Update(now += 17, &pointer);
  }

  fs::path root_;
  CDataSet effects_;
  soundtest::TestHost soundHost_;
  CAudioDevice device_{&soundHost_};
  CSoundManager* manager = nullptr;
  ScreenPanelHost panels;
  ActionsHost screens;
  CTitleScreen title{panels, screens};
  SurfacePoint pointer{10, 10};
  uint32_t now = 7000;
};

TEST_F(TitleSound, HoverPlaysOnItsOwnChannelAgainWithoutTheFileAndClicksOnTheFirst) {
  MoveTo(1);
  EXPECT_TRUE(manager->IsPlaying(PanelSoundChannel + 1));
  EXPECT_FALSE(manager->IsPlaying(PanelSoundChannel));
  // The second hover needs no file: the sound loaded on channel 36 plays again.
  manager->Stop(PanelSoundChannel + 1, false);
  fs::remove(root_ / "SE" / "TITLE03.wav");
  MoveTo(2);
  EXPECT_TRUE(manager->IsPlaying(PanelSoundChannel + 1));
  const SurfacePoint p{kButtonX + 10, ButtonY(3) + 10};
  title.OnLButtonDown(0, &p);
  EXPECT_TRUE(manager->IsPlaying(PanelSoundChannel));
  EXPECT_TRUE(panels.messages.empty());
}

TEST_F(TitleSound, MutedEffectsPlayNothing) {
  manager->MuteEffects(true);
  MoveTo(1);
  const SurfacePoint p{kButtonX + 10, ButtonY(1) + 10};
  title.OnLButtonDown(0, &p);
  EXPECT_FALSE(manager->IsPlaying(PanelSoundChannel + 1));
  EXPECT_FALSE(manager->IsPlaying(PanelSoundChannel));
}

}  // namespace
