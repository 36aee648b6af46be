// CD audio from ripped track files and the mixer's lines: the track end without its last two
// seconds, fades on the CD line with the level the game asked for, the mixer's percentage, mute
// and saved levels, and no disc when the folder holds no track.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/audio_output.h"
#include "platform/cd_audio.h"
#include "sound/cd_audio_player.h"
#include "sound/system_mixer.h"
#include "tests/sound/sound_fixture.h"
#include "tools/sounds/sound_writer.h"

namespace {

// A game folder with CD tracks of the given lengths (ms, silent, 1000 Hz mono: small files),
// made the current folder for the test.
class CdFolder {
 public:
  explicit CdFolder(const std::vector<std::pair<int, uint32_t>>& tracks) {
    char tmpl[] = "/tmp/qv_cd_XXXXXX";
    root_ = ::mkdtemp(tmpl);
    old_ = ::getcwd(nullptr, 0);
    std::system(("mkdir -p " + root_ + "/cd").c_str());
    for (const auto& [n, ms] : tracks) {
      char name[32];
      std::snprintf(name, sizeof name, "/cd/track%02d.wav", n);
      soundwriter::WriteFile(root_ + name, soundwriter::WaveBytes(soundwriter::Render({{ms, 0, 0}}, 1000, 1), 1000, 1));
    }
    EXPECT_EQ(::chdir(root_.c_str()), 0);
  }
  ~CdFolder() {
    EXPECT_EQ(::chdir(old_), 0);
    std::free(old_);
    std::system(("rm -rf " + root_).c_str());
  }

 private:
  std::string root_;
  char* old_ = nullptr;
};

uint32_t Raw(int level) { return static_cast<uint32_t>(uint64_t{plat::audio::kLineMaximum} * level / 255); }

class CdAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundtest::HeadlessAt(1000);
    output = plat::AudioOutput::Open(44100);
    ASSERT_TRUE(output);
    for (int i = 0; i < CSystemMixer::kLines; ++i)
      plat::audio::SetLineLevel(static_cast<plat::MixerLine>(i), plat::audio::kLineMaximum);
    mixer.Open();
    player.Init(nullptr, -1, 2, 17);
    player.SetMixer(&mixer);
  }
  std::unique_ptr<plat::AudioOutput> output;
  GameSettings settings;
  CSystemMixer mixer{&settings};
  CCdAudioPlayer player;
};

TEST_F(CdAudioTest, ATrackEndsTwoSecondsEarlyUnlessItIsShorter) {
  CdFolder cd({{1, 241134}, {2, 1067}, {3, 120500}});
  // Exactly 4:01:10 as a disc holds it: 18085 frames of 40 samples at 3000 Hz (241133.3 ms).
  soundwriter::WriteFile("cd/track04.wav", soundwriter::WaveBytes(std::vector<int16_t>(18085 * 40), 3000, 1));
  ASSERT_TRUE(player.Open());
  struct Case {
    int track;
    uint32_t to;
  } cases[] = {
      {1, MakeTmsf(1, 3, 59, 10)},  // 4:01:10 plays to 3:59:10
      {2, MakeTmsf(2, 0, 1, 5)},    // 0:01:05 keeps its end
      {3, MakeTmsf(3, 1, 58, 37)},  // 2:00:37 borrows a minute
      {4, MakeTmsf(4, 3, 59, 10)},  // whole frames: no frame lost to milliseconds
  };
  for (const Case& c : cases) {
    uint32_t from = 0, to = 0;
    ASSERT_TRUE(player.GetTrackEnd(from, to, c.track)) << c.track;
    EXPECT_EQ(from, MakeTmsf(static_cast<uint32_t>(c.track), 0, 0, 0));
    EXPECT_EQ(to, c.to) << "track " << c.track;
  }
  uint32_t from = 0, to = 0;
  EXPECT_FALSE(player.GetTrackEnd(from, to, 5)) << "no file, no track";
}

TEST_F(CdAudioTest, WithoutTrackFilesThereIsNoDisc) {
  CdFolder cd({});
  EXPECT_FALSE(player.Open());
  player.SetTrack(1, false);
  player.Play();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.WantedTrack(), 1) << "a drive without a disc keeps the track asked for";
  EXPECT_FALSE(player.FadeOut(1000)) << "nothing plays";
  uint32_t elapsed = 7;
  EXPECT_FALSE(player.GetPosition(0, &elapsed, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(elapsed, 0u);
}

TEST_F(CdAudioTest, AFadeOutRunsFromTheLevelAskedForNotTheScaledFader) {
  CdFolder cd({{1, 60000}});
  settings.MusicPercent = 50;
  mixer.SetLevel(CdLine, 200);
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Cd), Raw(100));
  player.SetTrack(1, false);
  player.Play();
  ASSERT_TRUE(player.IsOpen());
  EXPECT_FALSE(player.FadeIn(500)) << "a playing track does not fade in";
  ASSERT_TRUE(player.FadeOut(2000));
  player.FadeTick(0);  // the first tick starts the fade
  plat::headless::AdvanceTime(1000);
  player.FadeTick(0);
  // Half of 200, then the percentage once: 50.
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Cd), Raw(50));
  plat::headless::AdvanceTime(1000);
  player.FadeTick(0);
  EXPECT_TRUE(player.IsFading()) << "the end is told on the tick after";
  player.FadeTick(0);
  EXPECT_FALSE(player.IsFading());
  player.Stop();
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(CdAudioTest, AFadeInEndsAtTheLevelAskedFor) {
  CdFolder cd({{1, 60000}});
  settings.MusicPercent = 50;
  mixer.SetLevel(CdLine, 200);
  player.SetTrack(1, true);
  ASSERT_TRUE(player.FadeIn(1000));
  mixer.SetLevel(CdLine, 0);
  player.Play();
  player.FadeTick(0);
  plat::headless::AdvanceTime(1100);
  player.FadeTick(0);
  player.FadeTick(0);
  EXPECT_FALSE(player.IsFading());
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Cd), Raw(100)) << "200 at 50 %, not 50";
  uint32_t elapsed = 0;
  ASSERT_TRUE(player.GetPosition(0, &elapsed, nullptr, nullptr, nullptr, nullptr));
  EXPECT_NEAR(elapsed, 1100u, 20u);
}

TEST_F(CdAudioTest, TheMixerScalesMutesAndGivesTheSavedLevelsBack) {
  mixer.Close();
  plat::audio::SetLineLevel(plat::MixerLine::Aux, Raw(30));
  mixer.Open();  // remembers what the lines hold now
  settings.MusicPercent = 50;
  EXPECT_TRUE(mixer.SetLevel(WaveLine, 10)) << "the wave line is never written";
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Wave), plat::audio::kLineMaximum);
  ASSERT_TRUE(mixer.SetLevel(CdLine, 200));
  for (auto line : {plat::MixerLine::Cd, plat::MixerLine::Aux, plat::MixerLine::Digital})
    EXPECT_EQ(plat::audio::GetLineLevel(line), Raw(100)) << "every CD-type line";
  mixer.SetCdMute(true);
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Cd), 0u);
  EXPECT_EQ(mixer.RememberedCdLevel(), 200);
  mixer.SetCdMute(false);
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Cd), Raw(100));
  EXPECT_EQ(mixer.GetLevel(CdLine), 100);
  EXPECT_EQ(mixer.GetSavedLevel(CdLine), 255);
  mixer.Close();
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Cd), plat::audio::kLineMaximum);
  EXPECT_EQ(plat::audio::GetLineLevel(plat::MixerLine::Aux), Raw(30));
  EXPECT_FALSE(mixer.SetLevel(CdLine, 100)) << "a closed mixer sets nothing";
}

}  // namespace
