/*
 * Packs three entries into a file in a temporary folder, opens it as a data set and streams the
 * middle one through the sound manager. The host hands the data set to the manager, which finds
 * the entry by name. The virtual clock then moves playback along, and rendered samples show which
 * bytes were read.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/data_set.h"
#include "platform/audio_output.h"
#include "sound/sound_manager.h"
#include "sound/stream_player.h"
#include "tests/sound/sound_fixture.h"
#include "tools/pack/pack_writer.h"

namespace {

// The music channel streams an entry of the music data set from inside a pack file: the entry's
// own bytes, from its offset in the pack to its end, and nothing of its neighbours.
TEST(MusicDataSet, TheMusicChannelStreamsAPackEntry) {
  // mkdtemp writes the folder's name into this array, so it can't be a string literal.
  char tmpl[] = "/tmp/qv_music_XXXXXX";
  const std::string root = ::mkdtemp(tmpl);
  const std::filesystem::path before = std::filesystem::current_path();
  // The data set is opened by a relative path, so the folder must be current by then.
  std::filesystem::current_path(root);
  {
    soundtest::WaveSpec s;
    s.rate = 44100;
    s.data = soundtest::Ramp16(44100 / 2, 0, 9000);  // half a second at a constant 9000
    // The neighbours' filler reads as samples of 0x7F7F, or 32639, so a wrong offset can't pass
    // for 9000.
    std::vector<qvpack::PackInput> entries = {{"A.WAV", std::vector<uint8_t>(5000, 0x7F)},
                                              {"M.WAV", soundtest::MakeWave(s)},
                                              {"Z.WAV", std::vector<uint8_t>(5000, 0x7F)}};
    std::vector<uint8_t> pack;
    std::string error;
    ASSERT_TRUE(qvpack::WriteMpxPack(entries, pack, error)) << error;
    ASSERT_TRUE(qvpack::WriteBytesToFile(root + "/WMSC", pack, error)) << error;

    soundtest::HeadlessAt(3000);
    CDataSet set;
    ASSERT_TRUE(set.Open(".\\WMSC", 0, true));
    soundtest::TestHost host;
    host.streamData = &set;
    CSoundManager manager(&host);
    ASSERT_EQ(manager.Init(44100), SoundInitReady);
    ASSERT_TRUE(manager.LoadWave(nullptr, 0, BgmChannel, "M.WAV"));
    // A missing name fails, and the entry can still be loaded afterwards.
    EXPECT_FALSE(manager.LoadWave(nullptr, 0, BgmChannel, "NONE.WAV"));
    ASSERT_TRUE(manager.LoadWave(nullptr, 0, BgmChannel, "M.WAV"));
    manager.SetVolume(BgmChannel, 255);
    manager.Play(BgmChannel, false, false);
    plat::headless::AdvanceTime(100);
    EXPECT_TRUE(manager.IsPlaying(BgmChannel));
    int16_t out[2 * 64];
    manager.Output()->Mixer().Render(out, 64);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[2 * i], 9000) << i;
    // 100 + 450 ms passes the entry's 500 ms.
    plat::headless::AdvanceTime(450);
    EXPECT_FALSE(manager.IsPlaying(BgmChannel)) << "played once, to the entry's end and no further";
    EXPECT_EQ(manager.GetPositionMs(BgmChannel), 0u);
    manager.Shutdown();
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(root);
}

}  // namespace
