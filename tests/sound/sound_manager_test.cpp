/*
 * Checks the path from a game volume to what is heard, and the life of a channel from load to
 * fade. Volumes pass through percentages, mutes and a table of attenuations in hundredths of a
 * decibel; the tests read the result both from the manager and from rendered samples. Time comes
 * from the headless clock, and fades move on when FadeTick is called after that clock advances.
 * The tests also cover bad channel numbers, an output that can't be opened, lost focus and the
 * default music volume.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio_output.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "sound/stream_player.h"
#include "sound/volume_table.h"
#include "tests/sound/sound_fixture.h"

namespace {

using soundtest::TestHost;

TEST(VolumeTable, EveryEntryFollowsTheOctaveRuleBarTwo) {
  // Zero has no logarithm, so it is checked apart from the rule: it is the silent end of the
  // table.
  EXPECT_EQ(AttenuationTable.Lookup(0), -10000);
  for (int i = 1; i < 256; ++i) {
    // k is the octave of i. The top entry of each octave is a multiple of 1000, and the entries
    // below it fall in equal steps: for 64, k is 6, so -1000 - 63 * 1000 / 64 = -1984 rounded.
    const int k = static_cast<int>(std::floor(std::log2(i)));
    const double v = -1000.0 * (7 - k) - ((1 << (k + 1)) - 1 - i) * 1000.0 / (1 << k);
    // Two entries differ by one from the rounded rule: it gives -844 for 147 and -289 for 218.
    // They are part of the table's expected contents.
    const int32_t want = i == 147 ? -843 : i == 218 ? -290 : static_cast<int32_t>(std::lround(v));
    EXPECT_EQ(AttenuationTable.Lookup(i), want) << i;
  }
  // The last pair shows that a lookup uses the low eight bits, so 320 reads entry 64; clamping a
  // volume is left to SetVolume.
  const std::pair<int, int32_t> quoted[] = {{1, -7000}, {2, -6500}, {4, -5750}, {16, -3938}, {31, -3000},
                                            {63, -2000}, {64, -1984}, {127, -1000}, {128, -992}, {254, -8},
                                            {255, 0}, {256 + 64, -1984}};
  for (auto [i, v] : quoted) EXPECT_EQ(AttenuationTable.Lookup(i), v) << i;
  // In the middle the values follow 1000 * ln(i / 500), as with -693 at 250, but the ends depart
  // from it: entry 1 is -6224, not -6215. So they are pinned one by one.
  EXPECT_EQ(StreamFadeTable[0], -10000);
  EXPECT_EQ(StreamFadeTable[1], -6224);
  EXPECT_EQ(StreamFadeTable[2], -5526);
  EXPECT_EQ(StreamFadeTable[100], -1609);
  EXPECT_EQ(StreamFadeTable[250], -693);
  EXPECT_EQ(StreamFadeTable[400], -223);
  EXPECT_EQ(StreamFadeTable[498], -3);
  EXPECT_EQ(StreamFadeTable[499], 0);
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundtest::HeadlessAt(5000);
    ASSERT_EQ(manager.Init(44100), SoundInitReady);
  }
  // A loaded one-second sound of constant level on a channel.
  void Load(int channel, int16_t level = 16000) {
    // A constant level makes the rendered sample depend on the gain alone, not on the play
    // position.
    std::vector<int16_t> v(22050, level);
    ASSERT_TRUE(manager.CreateChannel(channel, plat::PcmFormat::Make(1, 22050, 16),
                                      reinterpret_cast<const uint8_t*>(v.data()), 44100));
  }
  int16_t Level() {
    int16_t out[2];
    manager.Output()->Mixer().Render(out, 1);
    return out[0];
  }
  TestHost host;
  CSoundManager manager{&host};
};

TEST_F(SoundManagerTest, VolumesGoThroughTheTableWithPercentagesAndMutes) {
  struct Case {
    int channel;
    int volume;
    uint8_t effectPercent, voicePercent;
    bool muteEffects, muteVoice;
    int32_t expected;
  } cases[] = {
      {0, 255, 100, 100, false, false, 0},       {5, 128, 50, 100, false, false, -1984},
      {31, 0, 100, 100, false, false, -10000},   {32, 128, 100, 50, false, false, -1984},
      {3, 255, 100, 100, true, false, -10000},   {34, 128, 50, 100, true, false, -992},
      {40, 128, 100, 0, false, true, -992},      {32, 255, 100, 100, false, true, -10000},
      {36, 300, 10, 10, true, true, 0},          {7, -5, 100, 100, false, false, -10000},
      {7, 200, 250, 100, false, false, AttenuationTable.Lookup(200)},
  };
  for (const Case& c : cases) {
    host.settings.EffectPercent = c.effectPercent;
    host.settings.VoicePercent = c.voicePercent;
    manager.MuteEffects(c.muteEffects);
    manager.MuteVoice(c.muteVoice);
    Load(c.channel);
    manager.SetVolume(c.channel, c.volume);
    EXPECT_EQ(manager.ChannelAttenuation(c.channel), c.expected) << c.channel << " " << c.volume;
    manager.Play(c.channel, true, false);
    // Dividing by 2000 turns hundredths of a decibel into an amplitude factor: -1984 leaves about
    // 1630 of 16000.
    EXPECT_NEAR(Level(), 16000 * std::pow(10.0, c.expected / 2000.0), 16) << c.channel;
    manager.Release(c.channel);
  }
  // The music's volume is the stream player's base attenuation.
  host.settings.MusicPercent = 50;
  manager.SetVolume(BgmChannel, 128);
  EXPECT_EQ(manager.StreamPlayer()->BaseAttenuation(), -1984);
}

TEST_F(SoundManagerTest, PlayRotatesTheFourRows) {
  Load(3);
  manager.Play(3, false, true);
  EXPECT_EQ(manager.ChannelBuffer(1, 3)->Status(), plat::kSoundPlaying) << "the first play starts row 1";
  // These start rows 2, 3 and 0, so the next play wraps to row 1.
  for (int i = 0; i < 3; ++i) manager.Play(3, false, true);
  EXPECT_EQ(manager.ChannelBuffer(0, 3)->Status(), plat::kSoundPlaying);
  plat::headless::AdvanceTime(100);
  manager.Play(3, false, true);  // the fifth restarts row 1 from its start
  // The position is that of the row played last; the other rows are already 100 ms in.
  EXPECT_EQ(manager.GetPositionMs(3), 0u);
  EXPECT_TRUE(manager.AnyWaitedSoundPlaying());
  plat::headless::AdvanceTime(400);
  EXPECT_EQ(manager.GetPositionMs(3), 400u);
  // 400 + 700 ms is past the one-second sound, and the other rows began earlier still.
  plat::headless::AdvanceTime(700);
  EXPECT_FALSE(manager.IsPlaying(3)) << "a one-shot ends by itself";
  EXPECT_FALSE(manager.AnyWaitedSoundPlaying());
}

TEST_F(SoundManagerTest, FadesRunOnTheSoundClockAndEndAsTheyShould) {
  // This differs from the channel's volume of 100, so the checks can tell the fade's reference
  // from the level set once the fade is over.
  host.settings.EffectVolume = 200;
  Load(2);
  manager.SetVolume(2, 100);
  manager.Play(2, true, false);
  ASSERT_TRUE(manager.FadeOut(2, 1000));
  // The periodic update's time is not the sound clock (the game clock stops while inactive).
  plat::headless::AdvanceTime(500);
  // The argument is unrelated to the clock on purpose: half of the 1000 ms has passed, so 100
  // becomes 50.
  manager.FadeTick(123);
  EXPECT_EQ(manager.GetVolume(2), 50);
  plat::headless::AdvanceTime(500);
  manager.FadeTick(0);
  EXPECT_FALSE(manager.IsPlaying(2));
  EXPECT_FALSE(manager.IsFadingOut(2));
  EXPECT_EQ(manager.GetVolume(2), 200) << "the category's volume after a fade";
  EXPECT_EQ(host.states.at(2), 0);
  // A fade-out of a silent channel reports it finished at once.
  host.states.clear();
  EXPECT_FALSE(manager.FadeOut(4, 500));
  EXPECT_EQ(host.states.at(4), 0);
  // Fade-in: to the reference, then the category's volume.
  manager.SetVolume(2, 100);
  // FadeIn takes the current 100 as its target and drops the volume to 0. It must come before
  // Play, since a playing channel refuses it.
  ASSERT_TRUE(manager.FadeIn(2, 1000));
  EXPECT_EQ(manager.GetVolume(2), 0);
  manager.Play(2, true, false);
  EXPECT_FALSE(manager.FadeIn(2, 500)) << "a playing channel does not fade in";
  plat::headless::AdvanceTime(250);
  manager.FadeTick(0);
  EXPECT_EQ(manager.GetVolume(2), 25);
  plat::headless::AdvanceTime(750);
  manager.FadeTick(0);
  EXPECT_FALSE(manager.IsFadingIn(2));
  // The last tick goes past the target of 100 to the category's 200.
  EXPECT_EQ(manager.GetVolume(2), 200);
  // FadeIn 0 cancels a fade; a negative time is no fade either, and a negative fade-out stops
  // the channel at the next tick.
  manager.Stop(2, false);
  manager.SetVolume(2, 90);
  ASSERT_TRUE(manager.FadeIn(2, 1000));
  EXPECT_TRUE(manager.FadeIn(2, 0));
  EXPECT_FALSE(manager.IsFadingIn(2));
  EXPECT_TRUE(manager.FadeIn(2, -300));
  EXPECT_FALSE(manager.IsFadingIn(2));
  manager.Play(2, true, false);
  // The fade is accepted although its time has already run out; the stop itself waits for
  // FadeTick.
  ASSERT_TRUE(manager.FadeOut(2, -1));
  plat::headless::AdvanceTime(1);
  manager.FadeTick(0);
  EXPECT_FALSE(manager.IsPlaying(2));
  // Panel channels fall back to 0.
  Load(36);
  manager.SetVolume(36, 255);
  manager.Play(36, true, false);
  manager.FadeOut(36, 100);
  plat::headless::AdvanceTime(100);
  manager.FadeTick(0);
  EXPECT_EQ(manager.GetVolume(36), 0);
}

TEST_F(SoundManagerTest, ChannelsOutsideTheRangeAndAStoppedOutputDoNothing) {
  // 41 lies just past channel 40, which the volume test uses.
  for (int c : {-1, 41, 1000, -1000000}) {
    manager.Play(c, true, true);
    manager.SetVolume(c, 255);
    manager.Stop(c, true);
    manager.Release(c);
    EXPECT_FALSE(manager.FadeIn(c, 10));
    EXPECT_FALSE(manager.FadeOut(c, 10));
    EXPECT_FALSE(manager.IsPlaying(c));
    EXPECT_EQ(manager.GetPositionMs(c), 0u);
    EXPECT_EQ(manager.CreateChannelBuffer(c, plat::PcmFormat::Make(1, 22050, 16), 100), nullptr);
  }
  // A restart that could not open the output leaves a manager that answers safely.
  manager.Shutdown();
  // While this one lives, Init can't get an output and there is no stream player, so the calls
  // below must cope without either.
  auto other = plat::AudioOutput::Open(44100);  // holds the one output
  EXPECT_EQ(manager.Init(22050), SoundInitNoBuffer);
  EXPECT_FALSE(manager.IsStarted());
  EXPECT_EQ(manager.StreamPlayer(), nullptr);
  std::vector<uint8_t> pcm(400);
  EXPECT_FALSE(manager.CreateChannel(3, plat::PcmFormat::Make(1, 22050, 16), pcm.data(), 400));
  manager.Play(3, false, false);
  manager.Play(BgmChannel, true, false);
  EXPECT_FALSE(manager.LoadWave(nullptr, 0, BgmChannel, "X.ogg"));
  EXPECT_FALSE(manager.AnyPlaying());
  manager.FadeTick(0);
  // Letting go of the output lets the same manager start again, now at the new rate.
  other.reset();
  EXPECT_EQ(manager.Init(22050), SoundInitReady);
  EXPECT_EQ(manager.OutputRate(), 22050u);
  EXPECT_TRUE(manager.HasKeepAlive());
}

TEST_F(SoundManagerTest, FocusSilencesEffectsAndVoiceButNotMusic) {
  Load(0);
  manager.SetVolume(0, 255);
  manager.Play(0, true, false);
  EXPECT_EQ(Level(), 16000);
  plat::audio::SetFocus(false);
  EXPECT_EQ(Level(), 0);
  // Losing focus silences the output without stopping the channel, so the sound is heard again
  // when focus returns.
  EXPECT_TRUE(manager.IsPlaying(0));
  plat::audio::SetFocus(true);
  EXPECT_EQ(Level(), 16000);
}

}  // namespace

TEST(MidiProbe, KeepsTheDefaultMusicVolumeUnlessMidiIsMissingForMidiMusic) {
  EXPECT_EQ(CMidiPlayer().MidiOutAvailable, 1);
  struct Case {
    bool available;
    uint8_t kind;
    // The third argument, 77, comes back for kind 1 without MIDI out; the other rows give 128. The
    // two values differ so that the source of the result is clear.
    uint8_t expected;
  } cases[] = {{false, 1, 77}, {true, 1, 128}, {false, 2, 128}, {true, 4, 128}};
  for (const Case& c : cases) EXPECT_EQ(DefaultMusicVolume(c.available, c.kind, 77), c.expected);
}
