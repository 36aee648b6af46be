// Scenarios that play sound, heard through --capture-audio: effects at the volume table's level,
// fades and stops, music that loops and cross-fades, a voice the script waits for, a CD track,
// the focus rule, and the music of a saved slot coming back after a load. Each sound has its own
// pitch, so a pitch's strength in a stretch of the capture says what played there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "sound/volume_table.h"
#include "tests/e2e/e2e_support.h"
#include "tools/sounds/sound_writer.h"

namespace {

using soundwriter::Tone;

constexpr int kRate = 44100;
constexpr int kAmplitude = 16000;

// The level a sound of amplitude kAmplitude plays at with a volume byte (percentages 100).
double LevelOf(int volume) {
  return kAmplitude * plat::GainOfVolume(AttenuationTable.Lookup(volume)) / 65536.0;
}

// The captured mix, left channel.
struct Capture {
  std::vector<int16_t> left;
  bool Load(const std::string& path) {
    const std::string b = e2e::ReadFile(path);
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return false;
    for (size_t i = 44; i + 3 < b.size(); i += 4)
      left.push_back(static_cast<int16_t>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8)));
    return true;
  }
  // The amplitude of the sine at `hz` in [fromMs, toMs): the mean over stretches of at most 50 ms
  // (a looping sound's phase may jump where it starts again).
  double Tone(double hz, int fromMs, int toMs) const {
    double sum = 0;
    int n = 0;
    for (int a = fromMs; a < toMs; a += 50, ++n) {
      const double v = ToneIn(hz, a, std::min(a + 50, toMs));
      if (v < 0) return -1;
      sum += v;
    }
    return n ? sum / n : -1;
  }
  // A single-bin Fourier transform of [fromMs, toMs) through a Hann window, so that the other
  // pitches of the mix do not leak into the one measured.
  double ToneIn(double hz, int fromMs, int toMs) const {
    const size_t a = static_cast<size_t>(fromMs) * kRate / 1000, z = static_cast<size_t>(toMs) * kRate / 1000;
    if (z > left.size() || a + 1 >= z) return -1;
    double re = 0, im = 0;
    const double n = static_cast<double>(z - a);
    for (size_t i = a; i < z; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i - a) / (n - 1));
      const double ph = 2 * M_PI * hz * static_cast<double>(i) / kRate;
      re += w * left[i] * std::cos(ph);
      im += w * left[i] * std::sin(ph);
    }
    return 4 * std::sqrt(re * re + im * im) / n;
  }
  // The first millisecond at which the sound is louder than `threshold`.
  int Onset(int threshold = 200) const {
    for (size_t i = 0; i < left.size(); ++i)
      if (std::abs(left[i]) > threshold) return static_cast<int>(i * 1000 / kRate);
    return -1;
  }
};

class SoundGame {
 public:
  SoundGame() {
    ok = g.ok;
    // Folder data sets for the sound (the smoke game's "SE" is a pack).
    std::remove((g.game + "/SE").c_str());
    for (const char* set : {"SE", "WMSC", "VOICE", "CD"}) mkdir((g.game + "/" + set).c_str(), 0755);
  }
  void Sound(const std::string& relative, const std::vector<Tone>& tones, bool ogg = false, uint32_t rate = 22050,
             int channels = 1) {
    const auto samples = soundwriter::Render(tones, rate, channels);
    const auto bytes = ogg ? soundwriter::OggBytes(samples, rate, channels)
                           : soundwriter::WaveBytes(samples, rate, channels);
    ASSERT_TRUE(soundwriter::WriteFile(g.game + "/" + relative, bytes)) << relative;
  }
  void Script(const std::string& name, const std::string& text) {
    const std::string src = g.dir / (name + ".txt");
    ASSERT_TRUE(e2e::WriteFile(src, text));
    const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {src, g.game + "/CHT/" + name + ".isf"});
    ASSERT_EQ(as.exitCode, 0) << as.err;
  }
  // Runs the game for `ms` with the timed input, and loads what it played.
  void Run(int ms, const std::string& input = "") {
    std::vector<std::string> args = {"--headless", "--run-for", std::to_string(ms), "--capture-audio",
                                     g.dir / "run.wav"};
    if (!input.empty()) {
      ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt", input));
      args.push_back("--input");
      args.push_back(g.dir / "input.txt");
    }
    args.push_back(g.game);
    result = g.Quorvane(args, 60000);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_TRUE(capture.Load(g.dir / "run.wav"));
  }

  e2e::GameEnv g;
  bool ok = false;
  e2e::RunResult result;
  Capture capture;
};

::testing::AssertionResult Near(double got, double want, double tolerance, const char* what) {
  if (std::fabs(got - want) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": " << got << ", expected " << want << " +- " << tolerance;
}

TEST(SoundScenario, AnEffectPlaysAtTheVolumeTablesLevelFadesAndStops) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("SE/A.wav", {{1600, 440, kAmplitude}});
  s.Sound("SE/B.wav", {{500, 660, kAmplitude}});  // looped: 660 Hz has a whole number of periods
  s.Sound("SE/C.wav", {{500, 880, kAmplitude}});
  s.Script("START", R"(start:
  LoadSound "A.wav", 0
  LoadSound "B.wav", 1
  LoadSound "C.wav", 2
  PlaySound 32, 0
  Wait 800
  SetScriptVolume 2, 50
  Wait 1200
  SetScriptVolume 2, 100
  PlaySound 65, 0
  Wait 1000
  FadeSound 1, 1000
  Wait 1500
  PlaySound 66, 0
  Wait 500
  FadeSound 2, 0
  Wait 100000
)");
  s.Run(6500);
  const Capture& c = s.capture;
  const int t0 = c.Onset();
  ASSERT_GE(t0, 0) << "nothing was heard";
  // The default effect volume is 128; the percentage scales the byte before the table.
  EXPECT_TRUE(Near(c.Tone(440, t0 + 100, t0 + 700), LevelOf(128), LevelOf(128) * 0.05, "at 100 %"));
  EXPECT_TRUE(Near(c.Tone(440, t0 + 900, t0 + 1500), LevelOf(64), LevelOf(128) * 0.05, "at 50 %"));
  EXPECT_LT(c.Tone(440, t0 + 1700, t0 + 1950), 30) << "a once-played effect ends with its sound";
  // The looping effect plays past its 500 ms, then fades linearly in its volume byte.
  EXPECT_TRUE(Near(c.Tone(660, t0 + 2200, t0 + 2900), LevelOf(128), LevelOf(128) * 0.05, "looping"));
  EXPECT_TRUE(Near(c.Tone(660, t0 + 3480, t0 + 3520), LevelOf(64), LevelOf(128) * 0.1, "half-way through the fade"));
  EXPECT_LT(c.Tone(660, t0 + 4100, t0 + 4400), 30) << "faded out";
  EXPECT_TRUE(Near(c.Tone(880, t0 + 4600, t0 + 4950), LevelOf(128), LevelOf(128) * 0.05, "the third"));
  EXPECT_LT(c.Tone(880, t0 + 5050, t0 + 5400), 30) << "a fade of 0 ms stops at once";
}

TEST(SoundScenario, MusicLoopsPastItsEndAndCrossFadesIntoTheNext) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("WMSC/ONE.ogg", {{1000, 440, kAmplitude}}, true, 44100, 2);
  s.Sound("WMSC/TWO.ogg", {{1000, 660, kAmplitude}}, true, 44100, 2);
  s.Script("START", R"(start:
  LoadBgm "ONE.ogg", 0
  Wait 3000
  LoadBgm "TWO.ogg", 1
  RestartBgm 0, 2000
  Wait 100000
)");
  s.Run(8000);
  const Capture& c = s.capture;
  const int t0 = c.Onset();
  ASSERT_GE(t0, 0) << "nothing was heard";
  const double full = c.Tone(440, t0 + 200, t0 + 800);
  EXPECT_GT(full, LevelOf(128) * 0.8) << "the music plays at the music volume";
  EXPECT_TRUE(Near(c.Tone(440, t0 + 2200, t0 + 2800), full, full * 0.1, "the third time round"));
  EXPECT_LT(c.Tone(660, t0 + 2200, t0 + 2800), 30);
  // Half-way through the cross-fade both are heard, each below its full level.
  const double oldMid = c.Tone(440, t0 + 3900, t0 + 4100), newMid = c.Tone(660, t0 + 3900, t0 + 4100);
  EXPECT_GT(oldMid, 100);
  EXPECT_LT(oldMid, full * 0.9);
  EXPECT_GT(newMid, 100);
  EXPECT_LT(newMid, full * 0.9);
  EXPECT_LT(c.Tone(440, t0 + 5500, t0 + 6500), 30) << "the old music is gone after the cross-fade";
  EXPECT_TRUE(Near(c.Tone(660, t0 + 5500, t0 + 6500), full, full * 0.1, "the new music"));
}

TEST(SoundScenario, AVoiceIsHeardAndTheScriptWaitsForItsEnd) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("VOICE/V001.ogg", {{1200, 550, kAmplitude}}, true, 22050, 1);
  s.Sound("SE/AFTER.wav", {{400, 880, kAmplitude}});
  s.Script("START", R"(start:
  LoadVoice "V001"
  LoadSound "AFTER.wav", 0
  PlayVoice 0
  PlaySound 32, 0
  Wait 100000
)");
  s.Run(3000);
  const Capture& c = s.capture;
  const int t0 = c.Onset();
  ASSERT_GE(t0, 0) << "nothing was heard";
  // Ogg's own ramps make the level a little uneven; the voice volume is 128.
  EXPECT_TRUE(Near(c.Tone(550, t0 + 200, t0 + 1000), LevelOf(128), LevelOf(128) * 0.1, "the voice"));
  EXPECT_LT(c.Tone(880, t0 + 200, t0 + 1100), 30) << "the effect waits for the voice's end";
  EXPECT_TRUE(Near(c.Tone(880, t0 + 1300, t0 + 1550), LevelOf(128), LevelOf(128) * 0.05, "after the voice"));
}

// An effect played with a code below 32 holds the script until it ends, or until a click stops
// it; the effect after it then starts.
TEST(SoundScenario, AWaitedEffectHoldsTheScriptUntilItEndsOrAClickStopsIt) {
  for (const bool click : {false, true}) {
    SoundGame s;
    ASSERT_TRUE(s.ok);
    s.Sound("SE/WAITED.wav", {{1500, 550, kAmplitude}});
    s.Sound("SE/AFTER.wav", {{400, 880, kAmplitude}});
    s.Script("START", R"(start:
  LoadSound "WAITED.wav", 5
  LoadSound "AFTER.wav", 6
  PlaySound 5, 0
  PlaySound 38, 0
  Wait 100000
)");
    s.Run(3000, click ? "1000 click 400 300\n" : "");
    const Capture& c = s.capture;
    const int t0 = c.Onset();
    ASSERT_GE(t0, 0) << "nothing was heard";
    ASSERT_LT(t0, 700);
    const int end = click ? 1000 : t0 + 1500;  // when the waited effect stops
    const std::string what = click ? "stopped by the click" : "played to its end";
    EXPECT_GT(c.Tone(550, t0 + 100, end - 100), LevelOf(128) * 0.9) << what;
    EXPECT_LT(c.Tone(880, t0 + 100, end - 100), 30) << what << ": the next effect waits";
    EXPECT_LT(c.Tone(550, end + 100, end + 300), 30) << what;
    EXPECT_GT(c.Tone(880, end + 100, end + 300), LevelOf(128) * 0.9) << what << ": the next effect follows";
  }
}

TEST(SoundScenario, ACdTrackPlaysWithoutItsLastTwoSecondsAndFades) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  // Track 2 is 4 s long: it plays to 2 s. Track 3 (FLAC) fades out over 1 s.
  s.Sound("CD/Track02.wav", {{4000, 440, kAmplitude}}, false, 44100, 2);
  {
    const std::string flac = s.g.dir / "t3.wav";
    ASSERT_TRUE(soundwriter::WriteFile(flac, soundwriter::WaveBytes(soundwriter::Render({{6000, 660, kAmplitude}}, 44100, 2), 44100, 2)));
    const e2e::RunResult sox = e2e::Run("/usr/bin/sox", {flac, s.g.game + "/CD/TRACK03.flac"});
    if (sox.exitCode != 0) GTEST_SKIP() << "sox cannot write FLAC here";
  }
  s.Script("START", R"(start:
  PlayCdTrack 2, 0, 0
  Wait 3000
  PlayCdTrack 3, 0, 0
  Wait 1500
  FadeCd 1000
  Wait 100000
)");
  s.Run(7000);
  const Capture& c = s.capture;
  const int t0 = c.Onset();
  ASSERT_GE(t0, 0) << "nothing was heard";
  // The CD level is the music volume (128) on the CD fader, a linear gain.
  const double level = kAmplitude * 128.0 / 255.0;
  EXPECT_TRUE(Near(c.Tone(440, t0 + 200, t0 + 1700), level, level * 0.05, "track 2"));
  EXPECT_LT(c.Tone(440, t0 + 2100, t0 + 2900), 30) << "two seconds come off the end";
  EXPECT_TRUE(Near(c.Tone(660, t0 + 3200, t0 + 4400), level, level * 0.05, "track 3"));
  const double mid = c.Tone(660, t0 + 4980, t0 + 5020);
  EXPECT_TRUE(Near(mid, level / 2, level * 0.1, "half-way through the CD fade"));
  EXPECT_LT(c.Tone(660, t0 + 5600, t0 + 6500), 30) << "faded out and stopped";
  EXPECT_EQ(s.result.err.find("[message box]"), std::string::npos) << s.result.err;
}

TEST(SoundScenario, WhileTheGameIsInactiveEffectsAreSilentAndMusicIsHeard) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("WMSC/M.ogg", {{1000, 440, kAmplitude}}, true, 44100, 2);
  s.Sound("SE/LOOP.wav", {{500, 660, kAmplitude}});
  s.Script("START", R"(start:
  LoadBgm "M.ogg", 0
  LoadSound "LOOP.wav", 0
  PlaySound 64, 0
  Wait 100000
)");
  s.Run(5000, "1500 deactivate\n3000 activate\n");
  const Capture& c = s.capture;
  EXPECT_GT(c.Tone(660, 700, 1300), LevelOf(128) * 0.9);
  EXPECT_GT(c.Tone(440, 700, 1300), LevelOf(128) * 0.8);
  EXPECT_LT(c.Tone(660, 1700, 2800), 30) << "the effect is silent while the game is inactive";
  EXPECT_GT(c.Tone(440, 1700, 2800), LevelOf(128) * 0.8) << "the music is heard";
  EXPECT_GT(c.Tone(660, 3300, 4500), LevelOf(128) * 0.9) << "the effect is back";
}

TEST(SoundScenario, AfterTheRateChangesTheLoopingEffectAndTheMusicPlayOn) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("WMSC/M.ogg", {{1000, 440, kAmplitude}}, true, 44100, 2);
  s.Sound("SE/LOOP.wav", {{500, 660, kAmplitude}});
  s.Sound("SE/ONCE.wav", {{3000, 880, kAmplitude}});
  // The once-played effect is reloaded but not played again; the looping one and the music are.
  s.Script("START", R"(start:
  LoadBgm "M.ogg", 0
  LoadSound "LOOP.wav", 0
  LoadSound "ONCE.wav", 1
  PlaySound 64, 0
  PlaySound 33, 0
  Wait 1000
  SetSampleRate 0
  Wait 100000
)");
  s.Run(3000);
  const Capture& c = s.capture;
  for (double hz : {440.0, 660.0, 880.0}) EXPECT_GT(c.Tone(hz, 300, 900), LevelOf(128) * 0.8) << hz << " Hz before";
  EXPECT_GT(c.Tone(440, 1500, 2500), LevelOf(128) * 0.8) << "the music after the change";
  EXPECT_GT(c.Tone(660, 1500, 2500), LevelOf(128) * 0.8) << "the looping effect after the change";
  EXPECT_LT(c.Tone(880, 1500, 2500), 30) << "the once-played effect is not played again";
}

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
         (static_cast<uint8_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

TEST(SoundScenario, TheMusicOfASavedSlotReturnsAfterALoad) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("WMSC/M.ogg", {{1000, 440, kAmplitude}}, true, 44100, 2);
  // The first run saves slot 0 while the music plays.
  s.Script("START", R"(start:
  LoadBgm "M.ogg", 0
  Wait 1000
  SaveDataCommand 1, 0, 0
  Wait 100000
)");
  s.Run(1500);
  // The slot records the channels as the in-game menu found them when it opened (the menu is
  // not part of the engine yet): the music channel, playing. After the flags and variables
  // (28440 + X bytes from the record's start) come the sound block, the 260-byte picture name,
  // the graphics block's size n and its n bytes, to the record's end.
  std::string save = e2e::ReadFile(s.g.game + "/ZIR.CSA");
  ASSERT_GE(save.size(), 7440u);
  const uint32_t offset = Le32(save, 3344), size = Le32(save, 3348);
  ASSERT_GT(size, 29014u + 264u);
  ASSERT_LE(uint64_t{offset} + size, save.size());
  constexpr uint32_t kBefore = 28440, kAfter = 574 + 260 + 4;
  uint32_t x = 0;
  while (kBefore + x + kAfter <= size && Le32(save, offset + kBefore + x + kAfter - 4) != size - kBefore - x - kAfter)
    ++x;
  ASSERT_LE(kBefore + x + kAfter, size) << "the record's layout is not found";
  const size_t block = offset + kBefore + x;
  save.replace(block + 33 * 13, 5, "M.ogg");
  save[block + 533 + 33] = 1;
  ASSERT_TRUE(e2e::WriteFile(s.g.game + "/ZIR.CSA", save));
  // The second run loads it: "LOAD" brings the music back.
  s.Script("START", R"(start:
  SaveDataCommand 2, 0
  Wait 100000
)");
  s.Script("LOAD", R"(load:
  RestoreSounds 0
  Wait 100000
)");
  s.capture = Capture();
  s.Run(2500);
  const Capture& c = s.capture;
  const int t0 = c.Onset();
  ASSERT_GE(t0, 0) << "no music after the load: " << s.result.err;
  EXPECT_GT(c.Tone(440, t0 + 200, t0 + 1800), LevelOf(128) * 0.8) << "the music, looping";
}

TEST(SoundScenario, UnderSdlTheEffectReachesTheDiskAudioDriversFile) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("SE/C.wav", {{1000, 880, kAmplitude}});
  s.Script("START", R"(start:
  LoadSound "C.wav", 0
  PlaySound 32, 0
  Wait 100000
)");
  const std::string raw = s.g.dir / "disk.raw";
  auto env = s.g.env;
  env["SDL_VIDEODRIVER"] = "dummy";
  env["SDL_AUDIODRIVER"] = "disk";
  env["SDL_DISKAUDIOFILE"] = raw;
  const e2e::RunResult r = e2e::Run(e2e::QuorvanePath(), {"--window", "--run-for", "1500", s.g.game}, env, 30000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The driver writes what the callback mixed: 16-bit stereo at 44100 Hz, as the capture.
  const std::string bytes = e2e::ReadFile(raw);
  Capture c;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    c.left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  const int t0 = c.Onset();
  ASSERT_GE(t0, 0) << "the file holds no sound";
  EXPECT_TRUE(Near(c.Tone(880, t0 + 100, t0 + 800), LevelOf(128), LevelOf(128) * 0.05, "the effect"));
}

}  // namespace

// The screen fade that takes the music with it: over its time the music fades out beside the
// picture, and the script goes on only once both are over; without time both end at once.
TEST(SoundScenario, TheScreenFadeWithMusicTakesTheMusicAlong) {
  SoundGame s;
  ASSERT_TRUE(s.ok);
  s.Sound("WMSC/ONE.ogg", {{1000, 440, kAmplitude}}, true, 44100, 2);
  s.Sound("SE/AFTER.wav", {{300, 880, kAmplitude}}, false, 44100, 2);
  s.Script("START", R"(start:
  LoadBgm "ONE.ogg", 0
  Wait 1500
  FadeScreen 1000, 0, 0, 0, 1
  LoadSound "AFTER.wav", 1
  PlaySound 33, 0
  Wait 1000
  LoadBgm "ONE.ogg", 0
  Wait 1000
  FadeScreen 0, 0, 0, 0, 1
  Wait 100000
)");
  s.Run(7000);
  const Capture& c = s.capture;
  const int t0 = c.Onset();
  ASSERT_GE(t0, 0) << "nothing was heard";
  const double full = c.Tone(440, t0 + 200, t0 + 1200);
  EXPECT_GT(full, LevelOf(128) * 0.8);
  const double mid = c.Tone(440, t0 + 1900, t0 + 2100);
  EXPECT_GT(mid, 30) << "half-way through the fade the music is still heard";
  EXPECT_LT(mid, full * 0.9) << "half-way through the fade the music is quieter";
  EXPECT_LT(c.Tone(440, t0 + 2700, t0 + 3300), 30) << "the music has faded with the picture";
  // The effect after the fade is heard only once the fade is over.
  EXPECT_LT(c.Tone(880, t0 + 1500, t0 + 2400), 30);
  EXPECT_GT(c.Tone(880, t0 + 2500, t0 + 2900), 100);
  // Music again, then the fade without time stops it at once.
  EXPECT_GT(c.Tone(440, t0 + 3800, t0 + 4400), full * 0.5);
  EXPECT_LT(c.Tone(440, t0 + 4700, t0 + 5500), 30) << "the fade without time stops the music";
}
