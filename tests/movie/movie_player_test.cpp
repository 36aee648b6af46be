// The movie player against the platform's movie stream on the headless backend: pictures in the
// rectangle at their times, the sound in the mix at the volume table's level, pause, stop, the end
// event, and files that cannot be played.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "movie/movie_player.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "sound/volume_table.h"
#include "tools/movie/movie_writer.h"
#include "tools/sounds/sound_writer.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
constexpr int kAmplitude = 16000;

// Three pictures of 200 ms (the last one white over blue) and, with sound, `soundMs` of 440 Hz.
std::vector<uint8_t> TestMovie(bool sound, int bits = 24, uint32_t soundMs = 600) {
  moviewriter::Movie m;
  m.bits = bits;
  m.frameMs = 200;
  m.frames = {moviewriter::SolidFrame(64, 48, kRed, kRed), moviewriter::SolidFrame(64, 48, kGreen, kGreen),
              moviewriter::SolidFrame(64, 48, kWhite, kBlue)};
  if (sound) m.audio = soundwriter::Render({{soundMs, 440, kAmplitude}}, 22050, 1);
  return moviewriter::AviBytes(m);
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  soundwriter::WriteFile(path, bytes);
  return path;
}

// Colours compared loosely: the stretch may round a step.
bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 4) return false;
  return true;
}

// A window whose own painting is black: what shows through where no picture is.
class BlackWindow : public plat::Window {
 public:
  void OnPaint() override {
    const plat::Rect& r = UpdateRect();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) std::memset(GetCanvas().Row(y) + x * 4, 0, 4);
  }
};

class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless));
    plat::headless::SetTime(1000);
    output = plat::AudioOutput::Open(44100);
    ASSERT_TRUE(output);
    ASSERT_TRUE(window.Create("movie", 0, 0, false));
  }
  void TearDown() override { window.Destroy(); }
  uint32_t At(int x, int y) const { return window.GetCanvas().PixelAt(x, y); }
  void Advance(uint32_t ms) {
    plat::headless::AdvanceTime(ms);
    player.Tick();
  }

  std::unique_ptr<plat::AudioOutput> output;
  BlackWindow window;
  CMoviePlayer player{&window};
};

TEST_F(MoviePlayerTest, PicturesShowStretchedInTheRectangleAtTheirTimes) {
  const std::string path = WriteTemp("pictures.avi", TestMovie(false));
  EXPECT_EQ(player.GetState(), MovieClosed);
  EXPECT_EQ(player.GetRect().right, 800) << "the owner's client area at first";
  player.SetRect(100, 50, 128, 96);
  ASSERT_TRUE(player.Open(path));
  EXPECT_EQ(player.GetState(), MovieOpened);
  EXPECT_EQ(At(150, 80), 0u) << "nothing shows before it plays";
  ASSERT_TRUE(player.Play(nullptr));
  EXPECT_EQ(player.GetState(), MovieRunning);
  EXPECT_TRUE(Near(At(100, 50), kRed));
  EXPECT_TRUE(Near(At(227, 145), kRed));
  EXPECT_EQ(At(99, 50), 0u) << "left of the rectangle";
  EXPECT_EQ(At(228, 145), 0u) << "right of it";
  EXPECT_EQ(At(100, 146), 0u) << "below it";
  Advance(199);
  EXPECT_TRUE(Near(At(150, 80), kRed)) << "the first picture lasts 200 ms";
  Advance(1);
  EXPECT_TRUE(Near(At(150, 80), kGreen));
  Advance(250);
  EXPECT_TRUE(Near(At(150, 55), kWhite)) << "top rows on top";
  EXPECT_TRUE(Near(At(150, 140), kBlue));
  // The game paints over the rectangle: the picture stays above it.
  window.GetCanvas().Row(60)[150 * 4] = 0x12;
  window.GetCanvas().PresentAll();
  EXPECT_TRUE(Near(At(150, 60), kWhite));
}

TEST_F(MoviePlayerTest, TheEndIsAnEventAndStopLeavesNoGraph) {
  ASSERT_TRUE(player.Open(WriteTemp("end.avi", TestMovie(true))));
  ASSERT_TRUE(player.Play(&window));
  EXPECT_EQ(player.PumpEvents(), MovieNoEvent);
  IdleDeadline due(0);
  player.AddIdleDeadlines(due);
  ASSERT_TRUE(due.Any());
  EXPECT_LE(due.MsLeft(), 200u) << "the next picture or the next stretch of sound";
  for (int i = 0; i < 20 && player.PumpEvents() == MovieNoEvent; ++i) Advance(50);
  // (PumpEvents took the end; the loop above stops on it.)
  EXPECT_EQ(plat::TimeMs(), 1600u) << "ends with its last picture and its sound";
  EXPECT_EQ(player.PumpEvents(), MovieNoEvent) << "the end is told once";
  EXPECT_EQ(player.GetState(), MovieRunning) << "until the window stops it";
  EXPECT_TRUE(player.Stop());
  EXPECT_EQ(player.GetState(), MovieOpened);
  EXPECT_FALSE(player.Play(&window)) << "no graph after Stop";
  EXPECT_FALSE(player.Stop());
  EXPECT_TRUE(window.HasUpdateRegion()) << "what lay under the picture is painted again";
}

// A sound that goes on past the last picture: the end waits for it, and the loop sleeps
// meanwhile.
TEST_F(MoviePlayerTest, TheEndWaitsForTheLongerStream) {
  ASSERT_TRUE(player.Open(WriteTemp("long.avi", TestMovie(true, 24, 1000))));
  ASSERT_TRUE(player.Play(&window));
  Advance(700);
  IdleDeadline due(0);
  player.AddIdleDeadlines(due);
  ASSERT_TRUE(due.Any());
  EXPECT_GT(due.MsLeft(), 0u) << "the pictures' end has passed: nothing to do at once";
  EXPECT_TRUE(Near(At(400, 10), kWhite)) << "the last picture stays";
  EXPECT_EQ(player.PumpEvents(), MovieNoEvent);
  for (int i = 0; i < 20 && player.PumpEvents() == MovieNoEvent; ++i) Advance(50);
  EXPECT_EQ(plat::TimeMs(), 2000u);
}

TEST_F(MoviePlayerTest, PauseHoldsThePictureAndTheTime) {
  player.SetRect(0, 0, 64, 48);
  ASSERT_TRUE(player.Open(WriteTemp("pause.avi", TestMovie(true))));
  EXPECT_FALSE(player.Pause()) << "only a running movie pauses";
  EXPECT_FALSE(player.Resume());
  ASSERT_TRUE(player.Play(&window));
  EXPECT_FALSE(player.Resume()) << "a running movie is not resumed";
  Advance(100);
  ASSERT_TRUE(player.Pause());
  EXPECT_EQ(player.GetState(), MoviePaused);
  IdleDeadline due(0);
  player.AddIdleDeadlines(due);
  EXPECT_FALSE(due.Any()) << "a paused movie wakes nothing";
  Advance(5000);
  EXPECT_TRUE(Near(At(10, 10), kRed));
  EXPECT_EQ(player.PumpEvents(), MovieNoEvent);
  // Play on a paused movie (the window restored) runs it again from where it stood.
  ASSERT_TRUE(player.Play(nullptr));
  EXPECT_EQ(player.GetState(), MovieRunning);
  Advance(99);
  EXPECT_TRUE(Near(At(10, 10), kRed));
  Advance(1);
  EXPECT_TRUE(Near(At(10, 10), kGreen));
  ASSERT_TRUE(player.Pause());
  ASSERT_TRUE(player.Resume());
  EXPECT_EQ(player.GetState(), MovieRunning);
}

TEST_F(MoviePlayerTest, SetRectOnlyStoresWhileNothingShowsAndMovesAPictureOnShow) {
  player.SetRect(10, 20, 30, 40);
  EXPECT_EQ(player.GetRect().left, 10);
  EXPECT_EQ(player.GetRect().bottom, 60);
  EXPECT_EQ(At(15, 25), 0u);
  ASSERT_TRUE(player.Open(WriteTemp("move.avi", TestMovie(false, 32))));
  ASSERT_TRUE(player.Play(&window));
  EXPECT_TRUE(Near(At(15, 25), kRed)) << "32-bit pictures as well";
  player.SetRect(400, 300, 64, 48);
  window.Update();
  EXPECT_TRUE(Near(At(420, 320), kRed));
  EXPECT_EQ(At(15, 25), 0u) << "the old place is painted again";
}

// The sound of a movie, heard in the capture of the mix, at the level of its volume byte.
TEST_F(MoviePlayerTest, SoundPlaysAtTheVolumeTablesLevel) {
  const std::string path = WriteTemp("sound.avi", TestMovie(true));
  auto levelAt = [&](uint8_t volume) {
    plat::audio::StartCapture();
    EXPECT_TRUE(player.Open(path));
    player.SetVolume(volume);
    EXPECT_TRUE(player.Play(&window));
    for (int i = 0; i < 12; ++i) Advance(50);
    const std::string wav = ::testing::TempDir() + "movie_sound.wav";
    EXPECT_TRUE(plat::audio::WriteCapture(wav));
    player.Stop();
    std::ifstream f(wav, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The peak of 100..500 ms, well inside the tone.
    int peak = 0;
    for (size_t i = 44 + 4 * 4410; i + 3 < b.size() && i < 44 + 4 * 22050; i += 4)
      peak = std::max(peak, std::abs(static_cast<int16_t>(b[i] | (b[i + 1] << 8))));
    return peak;
  };
  const int full = levelAt(255);
  EXPECT_NEAR(full, kAmplitude, kAmplitude * 0.03);
  const double expected = kAmplitude * plat::GainOfVolume(AttenuationTable.Lookup(127)) / 65536.0;
  EXPECT_NEAR(levelAt(127), expected, expected * 0.05);
  EXPECT_EQ(levelAt(0), 0);
}

// A file cut off inside its pictures plays what it holds and ends there: nothing waits for the
// rest.
TEST_F(MoviePlayerTest, AMovieCutShortEndsWhereItsDataEnds) {
  std::vector<uint8_t> bytes = TestMovie(false);
  bytes.resize(bytes.size() * 6 / 10);  // inside the second picture
  player.SetRect(0, 0, 64, 48);
  ASSERT_TRUE(player.Open(WriteTemp("cut.avi", bytes)));
  ASSERT_TRUE(player.Play(&window));
  EXPECT_TRUE(Near(At(10, 10), kRed));
  for (int i = 0; i < 40 && player.PumpEvents() == MovieNoEvent; ++i) Advance(50);
  EXPECT_LE(plat::TimeMs(), 1600u) << "ended";
  EXPECT_TRUE(player.Stop());
}

TEST_F(MoviePlayerTest, FilesThatAreNoMovieDoNotOpen) {
  std::vector<uint8_t> truncated = TestMovie(true);
  truncated.resize(100);
  const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1/x.ts\n";
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", ::testing::TempDir() + "missing.avi"},
      {"random bytes", WriteTemp("noise.avi", std::vector<uint8_t>(4096, 0x5A))},
      {"truncated", WriteTemp("truncated.avi", truncated)},
      {"a play list", WriteTemp("list.avi", std::vector<uint8_t>(playlist.begin(), playlist.end()))},
      {"a folder", ::testing::TempDir()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(player.Open(c.path)) << c.what;
    EXPECT_EQ(player.GetState(), MovieClosed) << c.what;
    EXPECT_FALSE(player.Play(&window)) << c.what;
    EXPECT_EQ(player.PumpEvents(), MovieNoEvent) << c.what;
  }
}

}  // namespace
