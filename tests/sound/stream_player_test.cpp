/*
 * These tests drive a CStreamPlayer on a headless audio output whose clock moves only when a test
 * moves it. Each test writes its music to a temporary file, opens it by name through the fixture's
 * callback, starts it with Play, and then steps time with Advance before asking the player for its
 * state. Play's first argument is the fade time in milliseconds and its second chooses looping.
 * Open only prepares music; the following Play makes it current, so the order Add, Open, Play,
 * Advance matters throughout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "platform/audio_output.h"
#include "platform/files.h"
#include "sound/stream_player.h"
#include "sound/volume_table.h"
#include "tests/sound/sound_fixture.h"

namespace {

using soundtest::MakeWave;
using soundtest::WaveSpec;

// Music of `ms` milliseconds at 22050 Hz mono whose samples count up from 1 (wrapping at 30000).
std::vector<uint8_t> RampMusic(uint32_t ms) {
  WaveSpec s;
  // The size_t operand makes the product size_t wide before the division; 1500 ms gives 33075
  // frames.
  const size_t frames = size_t{22050} * ms / 1000;
  s.data.reserve(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    // Values run from 1 to 30000, so no sample is zero and each is positive as a signed 16-bit
    // number. The low byte is stored first.
    const auto v = static_cast<uint16_t>(i % 30000 + 1);
    s.data.push_back(static_cast<uint8_t>(v));
    s.data.push_back(static_cast<uint8_t>(v >> 8));
  }
  return MakeWave(s);
}

class StreamPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundtest::HeadlessAt(2000);
    output = plat::AudioOutput::Open(44100);
    ASSERT_TRUE(output);
    ASSERT_TRUE(player.Start(
        output.get(), 44100, 2, 16,
        [this](StreamSource& intro, StreamSource& loop) {
          // The tests use loop music alone, so a request that names an intro is refused. A name
          // that was never added fails too, which is how "missing" makes Open return false.
          if (!intro.name.empty()) return false;
          auto it = files.find(loop.name);
          if (it == files.end()) return false;
          loop.handle = plat::FileHandle::OpenReadNative(it->second);
          if (!loop.handle) return false;
          // The range covers the whole file, header included; finding the sample data inside it is
          // left to the player.
          loop.start = 0;
          loop.end = static_cast<uint64_t>(loop.handle.Size());
          return true;
        },
        [](plat::FileHandle& a, plat::FileHandle& b) {
          a.Close();
          b.Close();
        },
        true));
  }
  // The player was started with a raw pointer to the output, so it has to shut down before the
  // output is destroyed.
  void TearDown() override {
    player.Shutdown();
    output.reset();
    for (auto& [name, path] : files) std::remove(path.c_str());
  }
  // Adding a name again overwrites its file. The temporary stream closes at the end of its
  // statement, so the bytes are written out before a test calls Open.
  void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + "qv_stream_" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    files[name] = path;
  }
  // Moves the clock and renders up to it.
  void Advance(uint32_t ms) {
    plat::headless::AdvanceTime(ms);
    output->Sync();
  }
  std::map<std::string, std::string> files;
  std::unique_ptr<plat::AudioOutput> output;
  CStreamPlayer player;
};

TEST_F(StreamPlayerTest, MusicPlayedOnceEndsRightAfterItsLastSample) {
  // Lengths that end in the first fill and in each of the four quarters of a later refill.
  for (uint32_t ms : {2000u, 7000u, 10000u, 13000u, 16000u, 20000u}) {
    SCOPED_TRACE(ms);
    Add("once.wav", RampMusic(ms));
    ASSERT_TRUE(player.Open(nullptr, "once.wav"));
    player.Play(0, false);
    // The end must fall in a 40 ms window: for 2000 ms of music the player still plays at 1970 ms
    // and has stopped at 2010 ms.
    Advance(ms - 30);
    EXPECT_TRUE(player.IsPlaying());
    Advance(40);
    EXPECT_FALSE(player.IsPlaying());
    player.Stop(0);
  }
}

TEST_F(StreamPlayerTest, LoopingMusicStartsOverAtItsData) {
  // Capture starts before any music, so that captured frame 0 is the first sample of the loop.
  plat::audio::StartCapture();
  Add("loop.wav", RampMusic(1500));
  ASSERT_TRUE(player.Open(nullptr, "loop.wav"));
  player.Play(0, true);
  Advance(14000);  // past the end of a whole deck, through several refills
  EXPECT_TRUE(player.IsPlaying());
  const std::string path = ::testing::TempDir() + "qv_stream_capture.wav";
  ASSERT_TRUE(plat::audio::WriteCapture(path));
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  // A 44-byte header comes first, then 4 bytes per stereo frame; the left sample is the first two
  // bytes, low byte first.
  auto left = [&](size_t frame) { return static_cast<int16_t>(b[44 + 4 * frame] | (b[45 + 4 * frame] << 8)); };
  // Output frame 2k is source frame k; the loop is 33075 source frames long.
  for (size_t k : {10u, 33074u, 33075u, 33085u, 99225u + 5, 300000u}) {
    EXPECT_EQ(left(2 * k), static_cast<int16_t>(k % 33075 % 30000 + 1)) << k;
  }
}

TEST_F(StreamPlayerTest, FadeInStepsThroughTheCurveToTheBaseLevel) {
  Add("a.wav", RampMusic(3000));
  player.SetBaseAttenuation(-500);
  ASSERT_TRUE(player.Open(nullptr, "a.wav"));
  player.Play(1000, true);
  const int deck = player.CurrentDeck();
  EXPECT_EQ(player.FadeState(), StreamFadeIn);
  int steps = 0;
  // No attenuation here is above 0, so starting from 1 makes the first reading count as a change.
  int32_t last = 1;
  for (int t = 0; t < 1100; t += 10) {
    const int32_t v = player.DeckAttenuation(deck);
    if (v != last) ++steps;
    last = v;
    if (t == 520) {
      // The table value is shifted to start at 0, scaled by the base level's 9500 / 10000, and
      // shifted back. A table value of 0 would give -500, the base itself, and -10000 would stay
      // -10000. The index is 259 by integer division.
      const int32_t want = (StreamFadeTable[499 * 520 / 1000] + 10000) * (-500 + 10000) / 10000 - 10000;
      EXPECT_EQ(v, want);
    }
    Advance(10);
  }
  EXPECT_EQ(steps, 26) << "25 steps and the end";
  EXPECT_EQ(player.DeckAttenuation(deck), -500);
  EXPECT_EQ(player.FadeState(), StreamFadeNone);
}

TEST_F(StreamPlayerTest, CrossFadesAndStops) {
  Add("a.wav", RampMusic(3000));
  Add("b.wav", RampMusic(3000));
  ASSERT_TRUE(player.Open(nullptr, "a.wav"));
  player.Play(0, true);
  const int first = player.CurrentDeck();
  Advance(500);
  ASSERT_TRUE(player.Open(nullptr, "b.wav"));
  EXPECT_EQ(player.CurrentDeck(), first) << "the old music plays on while the next is prepared";
  player.Play(800, true);
  EXPECT_NE(player.CurrentDeck(), first);
  // Halfway through the 800 ms fade the old deck is still open and strictly between full level and
  // silence; the next 500 ms carry it past the end.
  Advance(400);
  EXPECT_TRUE(player.DeckOpen(first));
  EXPECT_LT(player.DeckAttenuation(first), 0);
  EXPECT_GT(player.DeckAttenuation(first), -10000);
  Advance(500);
  EXPECT_FALSE(player.DeckOpen(first)) << "the old deck is closed at the fade's end";
  EXPECT_TRUE(player.IsPlaying());
  // A second Play without an Open restarts the music that plays instead of swapping to nothing.
  const int current = player.CurrentDeck();
  player.Play(0, true);
  EXPECT_EQ(player.CurrentDeck(), current);
  EXPECT_TRUE(player.IsPlaying());
  // Music that could not be opened plays nothing when played, and the music that plays goes on
  // untouched (no fade-in of it from silence either).
  EXPECT_FALSE(player.Open(nullptr, "missing"));
  player.Play(600, true);
  EXPECT_EQ(player.FadeState(), StreamFadeNone);
  EXPECT_EQ(player.CurrentDeck(), current);
  EXPECT_EQ(player.DeckAttenuation(current), 0);
  EXPECT_TRUE(player.DeckOpen(current));
  EXPECT_TRUE(player.IsPlaying());
  // Play without a fade while older music plays stops the older at once.
  ASSERT_TRUE(player.Open(nullptr, "a.wav"));
  player.Play(0, true);
  EXPECT_FALSE(player.DeckOpen(current));
  // A fade-out, then Stop(0) silences everything at once.
  player.Stop(1000);
  EXPECT_EQ(player.FadeState(), StreamFadeOut);
  Advance(200);
  player.Stop(0);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.FadeState(), StreamFadeNone);
  player.Stop(500);
  EXPECT_EQ(player.FadeState(), StreamFadeNone) << "nothing plays: nothing to fade";
  // Muted during a fade-in: silent throughout.
  ASSERT_TRUE(player.Open(nullptr, "b.wav"));
  player.Mute(true);
  player.Play(400, true);
  Advance(200);
  EXPECT_EQ(player.DeckAttenuation(player.CurrentDeck()), -10000);
  // By now 500 ms have passed and the 400 ms fade is over, so unmuting must give the base level of
  // 0 at once.
  Advance(300);
  EXPECT_EQ(player.DeckAttenuation(player.CurrentDeck()), -10000);
  player.Mute(false);
  EXPECT_EQ(player.DeckAttenuation(player.CurrentDeck()), 0);
}

TEST_F(StreamPlayerTest, MusicFilesAreCheckedBeforeTheyPlay) {
  auto canonical = RampMusic(500);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool opens;
  };
  std::vector<Case> cases;
  cases.push_back({"canonical", canonical, true});
  {
    // One spec is changed from case to case, so each field is put back before the next case alters
    // another.
    WaveSpec s;
    // With 18 format bytes the data header ends at 12 + 8 + 18 + 8 = 46, still inside the first 48
    // bytes.
    s.fmtSize = 18;
    s.data.assign(2000, 1);
    cases.push_back({"18-byte format", MakeWave(s), true});
    s.fmtSize = 16;
    s.fact = true;
    cases.push_back({"a fact chunk pushes the data header past 48 bytes", MakeWave(s), false});
    s.fact = false;
    s.dataSizeDelta = 1000000;
    cases.push_back({"data size past the entry", MakeWave(s), true});
    // The delta cancels the real 2000 bytes, leaving a declared size of 0xFFFFFFF8. Adding the 8
    // bytes of a chunk header to that in 32 bits would wrap to 0.
    s.dataSizeDelta = 0xFFFFFFF8ll - 2000;
    cases.push_back({"chunk size 0xFFFFFFF8", MakeWave(s), true});
    s.dataSizeDelta = -2000;
    cases.push_back({"no data", MakeWave(s), false});
    s.dataSizeDelta = 0;
    s.tag = 17;
    cases.push_back({"not PCM", MakeWave(s), false});
    s.tag = 1;
    s.channels = 9;
    cases.push_back({"9 channels", MakeWave(s), false});
    s.channels = 1;
    s.riffSizeDelta = -2036;
    cases.push_back({"RIFF size 0: the header is what the 48 bytes hold", MakeWave(s), true});
  }
  std::vector<uint8_t> list = canonical;
  const std::vector<uint8_t> chunk = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  // Offset 12 is just after the RIFF header, so the format chunk and the data header both move 12
  // bytes further on.
  list.insert(list.begin() + 12, chunk.begin(), chunk.end());
  cases.push_back({"LIST first", list, false});
  cases.push_back({"cut inside the header", std::vector<uint8_t>(canonical.begin(), canonical.begin() + 30), false});
  cases.push_back({"not a sound", std::vector<uint8_t>(100, 'x'), false});
  cases.push_back({"Ogg Vorbis", soundtest::ReadFile("tests/sound/fixtures/tone_mono.ogg"), true});
  auto ogg = soundtest::ReadFile("tests/sound/fixtures/tone_mono.ogg");
  ogg.resize(ogg.size() - 300);
  cases.push_back({"Ogg Vorbis cut in its audio", ogg, true});
  ogg.resize(1000);
  cases.push_back({"Ogg Vorbis cut in its headers", ogg, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Add("m", c.bytes);
    EXPECT_EQ(player.Open(nullptr, "m"), c.opens);
    // Rejected files go through Play, Advance and Stop as well, so that playing after a failed
    // Open is exercised too.
    player.Play(0, true);
    Advance(4000);
    player.Stop(0);
  }
  EXPECT_FALSE(player.Open(nullptr, "missing"));
}

TEST_F(StreamPlayerTest, OggVorbisLoopsAndEnds) {
  Add("t.ogg", soundtest::ReadFile("tests/sound/fixtures/tone_mono.ogg"));
  ASSERT_TRUE(player.Open(nullptr, "t.ogg"));
  player.Play(0, true);
  Advance(13000);
  EXPECT_TRUE(player.IsPlaying());
  ASSERT_TRUE(player.Open(nullptr, "t.ogg"));
  player.Play(0, false);
  // Played once, the tone has to end between 480 and 520 ms, so the 13 seconds above take it
  // through many loops.
  Advance(480);
  EXPECT_TRUE(player.IsPlaying());
  Advance(40);
  EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
