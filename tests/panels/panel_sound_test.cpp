// The panels' sounds through the real audio device, rendered headless, with the data sets "SE"
// and "VOICE" in a scratch folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "panels/panel.h"
#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"
#include "sound/stream_player.h"
#include "sound/volume_table.h"
#include "tests/panels/test_panel_host.h"
#include "tests/sound/sound_fixture.h"

namespace {

namespace fs = std::filesystem;

// The exact texts expected in the host's message list: the first after an effect that cannot be
// loaded, the second after a voice file that is there but does not load.
constexpr const char* kEffectFailed = "効果音ファイルの読み込みに失敗しました。";
constexpr const char* kVoiceFailed = "効果音テスト用ファイルの読み込みに失敗しました。";

// A PCM sound of `samples` 16-bit samples; it loads as its data less the first 56 bytes.
std::vector<uint8_t> Wave(size_t samples) {
  soundtest::WaveSpec s;
  s.data = soundtest::Ramp16(samples);
  return soundtest::MakeWave(s);
}
// Two bytes a sample, less the 56: Wave(300) loads as 600 - 56 = 544 bytes. Each file gets its own
// length, so the size in a channel tells which file was loaded. Below 28 samples the subtraction
// would wrap.
uint32_t LoadedSize(size_t samples) { return static_cast<uint32_t>(samples * 2 - 56); }

class PanelSound : public ::testing::Test {
 protected:
  void SetUp() override {
    soundtest::HeadlessAt(7000);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qv_panelsound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "SE");
    fs::create_directories(root_ / "VOICE");
    Put("SE/TITLE01.wav", Wave(300));
    Put("SE/TITLE03.wav", Wave(400));
    ASSERT_TRUE(effects_.Open((root_ / "SE").string(), 0, false));
    // The folder is still empty here; the tests put their voice files in later and expect them to
    // be found.
    ASSERT_TRUE(voices_.Open((root_ / "VOICE").string(), 0, false));
    ASSERT_EQ(device_.Init(nullptr), AudioReady);
    manager = device_.SoundManager();
    host.audio = &device_;
    host.effectData = &effects_;
    host.voiceData = &voices_;
    // Two different values, so a channel's volume shows which setting a call with volume -1 took.
    host.settings.EffectVolume = 77;
    host.settings.VoiceVolume = 99;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces a file of the same name, which lets a test repair a broken sound. The stream closes
  // on return, so the bytes are on disk before the panel reads them.
  void Put(const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::ofstream f(root_ / rel, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }
  void Drop(const std::string& rel) { fs::remove(root_ / rel); }
  // A channel without a buffer counts as 0 bytes, so "nothing loaded" can be tested like a size.
  uint32_t Loaded(int channel) {
    plat::SoundBuffer* b = manager->ChannelBuffer(0, channel);
    return b ? b->Size() : 0;
  }

  fs::path root_;
  CDataSet effects_, voices_;
  // The order of these members matters: the device takes the address of soundHost_ and the panel
  // is built on host. Destruction runs backwards, so the panel goes before the device and the data
  // sets that the host points to.
  soundtest::TestHost soundHost_;
  CAudioDevice device_{&soundHost_};
  CSoundManager* manager = nullptr;
  TestPanelHost host;
  CPanel panel{host};
};

TEST_F(PanelSound, ClickSoundsPlayOnceAtTheStoredVolumeUnlessMuted) {
  // The second argument makes the call respect the mute. Volume -1 takes the host's setting, 77
  // here, while the explicit 200 below overrides it.
  ASSERT_TRUE(panel.PlaySound("TITLE01", true, -1));
  EXPECT_TRUE(manager->IsPlaying(PanelSoundChannel));
  EXPECT_EQ(Loaded(PanelSoundChannel), LoadedSize(300));
  EXPECT_EQ(manager->GetVolume(PanelSoundChannel), 77);
  EXPECT_EQ(manager->GetLoopFlag(PanelSoundChannel), 0);
  ASSERT_TRUE(panel.PlaySound("TITLE03", false, 200));
  EXPECT_EQ(Loaded(PanelSoundChannel), LoadedSize(400));
  EXPECT_EQ(manager->GetVolume(PanelSoundChannel), 200);

  // Muted effects: a sound that respects the mute reports success and plays nothing.
  manager->Release(PanelSoundChannel);
  manager->MuteEffects(true);
  EXPECT_TRUE(panel.PlaySound("TITLE01", true, -1));
  // No VTEST file exists, yet the answer is true: the mute is looked at before a missing file can
  // make the call fail.
  EXPECT_TRUE(panel.PlayVoiceTest("VTEST", true, -1));
  EXPECT_TRUE(panel.PlaySoundOnChannel(1, "TITLE03", true, -1));
  // The channel was released above and sizes are unsigned, so a sum of 0 means that all three
  // channels are empty.
  EXPECT_EQ(Loaded(PanelSoundChannel) + Loaded(PanelSoundChannel + 1) +
                Loaded(PanelVoiceTestChannel),
            0u);
  // The effects are still muted; with false as the second argument the sound plays all the same.
  EXPECT_TRUE(panel.PlaySound("TITLE01", false, -1));
  EXPECT_TRUE(manager->IsPlaying(PanelSoundChannel));
  EXPECT_TRUE(host.messages.empty());

  // A missing or unreadable sound says so.
  Put("SE/BROKEN.wav", std::vector<uint8_t>(200, 7));
  // TITLE09 has no file and BROKEN is 200 equal bytes with no wave header. Clearing the list each
  // round shows that each failure gives exactly one message.
  for (const char* name : {"TITLE09", "BROKEN"}) {
    host.messages.clear();
    EXPECT_FALSE(panel.PlaySound(name, false, -1)) << name;
    EXPECT_EQ(host.messages, std::vector<std::string>{kEffectFailed}) << name;
  }
  // Without sound or a name: nothing, silently.
  host.messages.clear();
  EXPECT_FALSE(panel.PlaySound(nullptr, false, -1));
  host.audio = nullptr;
  EXPECT_FALSE(panel.PlaySound("TITLE01", false, -1));
  EXPECT_FALSE(panel.PlayVoice("v", false, -1));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(PanelSound, AChannelReplaysItsSoundWithoutTheFileAndForgetsANameThatDidNotLoad) {
  ASSERT_TRUE(panel.PlaySoundOnChannel(1, "TITLE03", true, -1));
  EXPECT_EQ(Loaded(PanelSoundChannel + 1), LoadedSize(400));
  // Stopped first, so that IsPlaying below can only be the work of the second call.
  manager->Stop(PanelSoundChannel + 1, false);
  Drop("SE/TITLE03.wav");
  // Hovering the next button: the loaded sound again, the file is not read.
  ASSERT_TRUE(panel.PlaySoundOnChannel(1, "TITLE03", true, 120));
  EXPECT_TRUE(manager->IsPlaying(PanelSoundChannel + 1));
  EXPECT_EQ(manager->GetVolume(PanelSoundChannel + 1), 120);

  // A name whose file is missing fails silently, and is read again once it is there.
  EXPECT_FALSE(panel.PlaySoundOnChannel(2, "TITLE05", false, -1));
  EXPECT_TRUE(host.messages.empty());
  Put("SE/TITLE05.wav", Wave(500));
  // Had the failed call left its name on the channel, this one would count the sound as loaded and
  // never read the new file.
  ASSERT_TRUE(panel.PlaySoundOnChannel(2, "TITLE05", false, -1));
  EXPECT_EQ(Loaded(PanelSoundChannel + 2), LoadedSize(500));
  // One that does not load says so and is not kept either.
  Put("SE/BAD.wav", std::vector<uint8_t>(100, 1));
  EXPECT_FALSE(panel.PlaySoundOnChannel(3, "BAD", false, -1));
  EXPECT_EQ(host.messages, std::vector<std::string>{kEffectFailed});
  Put("SE/BAD.wav", Wave(600));
  EXPECT_TRUE(panel.PlaySoundOnChannel(3, "BAD", false, -1));
  EXPECT_EQ(Loaded(PanelSoundChannel + 3), LoadedSize(600));

  // TITLE01 has a file, so it is the channel number that is refused here and on the next line.
  EXPECT_FALSE(panel.PlaySoundOnChannel(6, "TITLE01", false, -1));
  EXPECT_FALSE(panel.PlaySoundOnChannel(-1, "TITLE01", false, -1));

  // Opening the panel again forgets the names: the next hover reads its file.
  panel.Open();
  // TITLE03.wav was removed above, so a remembered name would have replayed and answered true;
  // false shows that the file was looked for.
  EXPECT_FALSE(panel.PlaySoundOnChannel(1, "TITLE03", true, -1));
}

TEST_F(PanelSound, VoicesComeFromTheVoiceSetOnTheVoiceTestChannel) {
  Put("VOICE/v001.ogg", soundtest::ReadFile("tests/sound/fixtures/tone_mono.ogg"));
  ASSERT_TRUE(panel.PlayVoice("v001", true, -1));  // ".ogg" added
  EXPECT_TRUE(manager->IsPlaying(PanelVoiceTestChannel));
  EXPECT_EQ(manager->GetVolume(PanelVoiceTestChannel), 99);
  EXPECT_FALSE(panel.PlayVoice("v002", true, -1));
  EXPECT_TRUE(host.messages.empty()) << "a missing voice fails silently";
  Put("VOICE/v003.ogg", std::vector<uint8_t>(300, 2));
  // The name already ends in ".ogg" and is used as it is: the message shows that the file was
  // found and did not load, as a missing voice would be silent.
  EXPECT_FALSE(panel.PlayVoice("v003.ogg", true, -1));
  EXPECT_EQ(host.messages, std::vector<std::string>{kVoiceFailed});
}

TEST_F(PanelSound, TheVoiceTestTakesItsFirstNumberFromTheTime) {
  // VTEST1..7 told apart by their lengths.
  for (int n = 1; n <= 7; ++n) Put("VOICE/VTEST" + std::to_string(n) + ".wav", Wave(100 + 10 * n));
  struct Case {
    uint32_t time;  // 7000 is a multiple of 7
    int number;
  };
  // start c = (time + 1) mod 7 + 1; the first candidate is c mod 7 + 1.
  for (const Case c : {Case{7000, 3}, Case{7005, 1}, Case{7006, 2}, Case{7010, 6}}) {
    // For 7005: 7006 mod 7 is 6, so c is 7, and 7 mod 7 + 1 gives number 1. For 7010: 7011 mod 7
    // is 4, so c is 5 and the number is 6.
    plat::headless::SetTime(c.time);
    ASSERT_TRUE(panel.PlayVoiceTest("VTEST", false, -1)) << c.time;
    // Number 3 has 130 samples and loads as 204 bytes, number 4 as 224, so no two numbers can be
    // confused.
    EXPECT_EQ(Loaded(PanelVoiceTestChannel), LoadedSize(100 + 10 * c.number)) << c.time;
    EXPECT_EQ(manager->GetVolume(PanelVoiceTestChannel), 99);
  }
  // Only some numbers there: the next one found in the order.
  for (int n : {1, 2, 3, 4, 6, 7}) Drop("VOICE/VTEST" + std::to_string(n) + ".wav");
  // 7014 is a multiple of 7 like 7000, so the order starts at 3. Files 3 and 4 are gone and
  // VTEST5, with 150 samples, is the first one found.
  plat::headless::SetTime(7014);  // candidates 3, 4, 5, ...
  ASSERT_TRUE(panel.PlayVoiceTest("VTEST", false, -1));
  EXPECT_EQ(Loaded(PanelVoiceTestChannel), LoadedSize(150));
  // None numbered: the plain name; neither: nothing, and no message.
  Drop("VOICE/VTEST5.wav");
  Put("VOICE/VTEST.wav", Wave(90));
  ASSERT_TRUE(panel.PlayVoiceTest("VTEST", false, -1));
  EXPECT_EQ(Loaded(PanelVoiceTestChannel), LoadedSize(90));
  Drop("VOICE/VTEST.wav");
  EXPECT_FALSE(panel.PlayVoiceTest("VTEST", false, -1));
  EXPECT_TRUE(host.messages.empty());
  // A count of 0 tries the plain name alone.
  host.settings.VoiceTestCount = 0;
  // 95 samples and not 90 again, so the size cannot come from the plain file loaded earlier.
  Put("VOICE/VTEST.wav", Wave(95));
  EXPECT_TRUE(panel.PlayVoiceTest("VTEST", false, -1));
  EXPECT_EQ(Loaded(PanelVoiceTestChannel), LoadedSize(95));
}

TEST_F(PanelSound, ResetStopsTheVoiceAndEffectChannelsOnly) {
  const std::vector<uint8_t> sound = Wave(200);
  // Loaded straight through the device, so the panel has no name noted for these sounds when Reset
  // runs.
  for (int channel : {PanelSoundChannel, PanelEffectChannel, PanelVoiceTestChannel})
    ASSERT_EQ(device_.LoadSoundBytes(sound.data(), sound.size(), channel), 1);
  panel.Reset();
  EXPECT_EQ(Loaded(PanelEffectChannel) + Loaded(PanelVoiceTestChannel), 0u);
  EXPECT_NE(Loaded(PanelSoundChannel), 0u) << "a click sound outlives the screen";
  EXPECT_TRUE(panel.StopChannel(0));
  EXPECT_EQ(Loaded(PanelSoundChannel), 0u);
  // Unlike playing, stopping channel 6 is not reported as a failure.
  EXPECT_TRUE(panel.StopChannel(6));
}

TEST_F(PanelSound, VolumesAndMutesReachExactlyTheirChannels) {
  EXPECT_TRUE(panel.SetSoundVolume(200));
  // Every channel is checked, so a volume that reaches one too many fails as well: only 0 to 31
  // and the panel's effect channel change. The click channels stay at 0, as they get their volume
  // when a sound is played.
  for (int c = 0; c < SoundChannelCount; ++c)
    EXPECT_EQ(manager->GetVolume(c), (c < 32 || c == PanelEffectChannel) ? 200 : 0) << c;
  EXPECT_TRUE(panel.SetVoiceVolume(150));
  EXPECT_EQ(manager->GetVolume(VoiceChannel), 150);
  EXPECT_EQ(manager->GetVolume(PanelVoiceTestChannel), 150);
  EXPECT_EQ(manager->GetVolume(PanelSoundChannel), 0);
  EXPECT_TRUE(panel.SetMusicVolume(255));
  // The music volume goes to the stream player as an attenuation from the table, not to a channel.
  EXPECT_EQ(manager->StreamPlayer()->BaseAttenuation(), AttenuationTable.Lookup(255));
  EXPECT_TRUE(panel.MuteSound(true));
  EXPECT_TRUE(manager->IsEffectMuted());
  EXPECT_TRUE(panel.MuteMusic(true));
  EXPECT_TRUE(panel.MuteVoice(true));
  EXPECT_EQ(manager->ChannelAttenuation(VoiceChannel), -10000);
  // Only the two music calls reach the host's mixer; the volume and mute calls for effects and
  // voices add nothing to this list.
  EXPECT_EQ(host.mixerCalls, (std::vector<std::string>{"level 255", "mute on"}));

  host.audio = nullptr;
  // All six calls are made, from left to right, before the first answer is checked. Without a
  // device each still answers true, where the play calls answer false.
  for (bool answer : {panel.SetSoundVolume(1), panel.SetMusicVolume(1), panel.SetVoiceVolume(1),
                      panel.MuteSound(false), panel.MuteMusic(false), panel.MuteVoice(false)})
    EXPECT_TRUE(answer);
  EXPECT_EQ(host.mixerCalls.size(), 2u) << "nothing reaches the mixer without sound";
}

}  // namespace
