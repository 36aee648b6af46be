// The movie command on the headless backend: the movie's pictures in the script's rectangle at
// their times, its sound in the mix, the script going on when it ends or is clicked away, the
// pause while the game is away, and the two boxes of a movie that cannot be played.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tools/movie/movie_writer.h"
#include "tools/sounds/sound_writer.h"

namespace {

using e2e::PixelIs;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
constexpr e2e::Rgb kNavy{0, 0, 128}, kYellow{255, 255, 0};
constexpr int kRate = 44100;

// A navy screen, the movie at (100, 50) stretched to 320 x 240, then a yellow bar along the top
// that shows the script went on.
std::string Scenario(const std::string& movie) {
  return R"(start:
  ShowPage 0, 0, 0
  FillRect 0, 0, 0, 128, 0, 0, 0, 800, 600
  PlayMovie 100, 50, 320, 240, )" +
         movie + R"(
  FillRect 0, 255, 255, 0, 0, 0, 0, 800, 40
  Wait 100000
)";
}

// Pictures of 400 ms: red, green, then white over blue (and `more` further greens), with 440 Hz
// under them all.
std::vector<uint8_t> Movie(int more = 0) {
  moviewriter::Movie m;
  m.frameMs = 400;
  m.frames = {moviewriter::SolidFrame(64, 48, kRed, kRed), moviewriter::SolidFrame(64, 48, kGreen, kGreen),
              moviewriter::SolidFrame(64, 48, kWhite, kBlue)};
  for (int i = 0; i < more; ++i) m.frames.push_back(moviewriter::SolidFrame(64, 48, kGreen, kGreen));
  m.audio = soundwriter::Render({{400 * static_cast<uint32_t>(m.frames.size()), 440, 16000}}, 22050, 1);
  return moviewriter::AviBytes(m);
}

struct MovieGame {
  e2e::GameEnv g;
  e2e::RunResult result;
  std::vector<int16_t> left;  // the captured mix, left channel

  bool Prepare(const std::string& scenario) {
    if (!g.ok || !e2e::WriteFile(g.dir / "START.txt", scenario)) return false;
    const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
    EXPECT_EQ(as.exitCode, 0) << as.err;
    return as.exitCode == 0;
  }
  bool PutMovie(const std::string& path, const std::vector<uint8_t>& bytes) { return soundwriter::WriteFile(path, bytes); }
  // Runs for `ms` with captures every 50 ms and the timed input.
  void Run(int ms, const std::string& input = "") {
    std::vector<std::string> args = {"--headless", "--run-for", std::to_string(ms), "--capture-audio", g.dir / "run.wav"};
    for (int t = 0; t <= ms - 100; t += 50) args.insert(args.end(), {"--capture", std::to_string(t) + "=" + Shot(t)});
    if (!input.empty()) {
      ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt", input));
      args.insert(args.end(), {"--input", g.dir / "input.txt"});
    }
    args.push_back(g.game);
    result = g.Quorvane(args, 60000);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string b = e2e::ReadFile(g.dir / "run.wav");
    for (size_t i = 44; i + 3 < b.size(); i += 4)
      left.push_back(static_cast<int16_t>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8)));
  }
  std::string Shot(int t) const { return g.dir / ("at" + std::to_string(t) + ".png"); }
  bool At(int t, e2e::Picture& p) const { return e2e::ReadPng(Shot(t), p); }
  // The first capture that shows the movie's first picture.
  int FirstRed(int until) const {
    for (int t = 0; t <= until; t += 50) {
      e2e::Picture p;
      if (At(t, p) && PixelIs(p, 260, 170, {255, 0, 0})) return t;
    }
    return -1;
  }
  // The loudest sample in [fromMs, toMs).
  int Peak(int fromMs, int toMs) const {
    int peak = 0;
    for (size_t i = static_cast<size_t>(fromMs) * kRate / 1000; i < left.size() && i < static_cast<size_t>(toMs) * kRate / 1000; ++i)
      peak = std::max(peak, std::abs(static_cast<int>(left[i])));
    return peak;
  }
};

TEST(MovieScenario, PicturesShowInTheRectangleInOrderTheSoundPlaysAndTheEndLetsTheScriptGoOn) {
  MovieGame m;
  ASSERT_TRUE(m.Prepare(Scenario("\"INTRO\"")));
  ASSERT_TRUE(m.PutMovie(m.g.game + "/INTRO.AVI", Movie()));
  m.Run(2000);
  const int t = m.FirstRed(500);
  ASSERT_GE(t, 0) << m.result.err;
  struct Expect {
    int after;
    e2e::Rgb top, bottom;
  } expects[] = {{0, {255, 0, 0}, {255, 0, 0}},     {300, {255, 0, 0}, {255, 0, 0}},
                 {450, {0, 255, 0}, {0, 255, 0}},   {700, {0, 255, 0}, {0, 255, 0}},
                 {850, {255, 255, 255}, {0, 0, 255}}, {1100, {255, 255, 255}, {0, 0, 255}}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.after);
    e2e::Picture p;
    ASSERT_TRUE(m.At(t + e.after, p));
    EXPECT_TRUE(PixelIs(p, 101, 51, e.top)) << "the rectangle's corner";
    EXPECT_TRUE(PixelIs(p, 260, 100, e.top));
    EXPECT_TRUE(PixelIs(p, 419, 289, e.bottom)) << "its far corner";
    EXPECT_TRUE(PixelIs(p, 99, 51, kNavy)) << "the game around it";
    EXPECT_TRUE(PixelIs(p, 420, 289, kNavy));
    EXPECT_TRUE(PixelIs(p, 260, 290, kNavy));
    EXPECT_TRUE(PixelIs(p, 10, 10, kNavy)) << "the script waits while the movie plays";
  }
  // The end: the game's picture comes back under the rectangle and the script goes on.
  e2e::Picture end;
  ASSERT_TRUE(m.At(t + 1300, end));
  EXPECT_TRUE(PixelIs(end, 260, 170, kNavy));
  EXPECT_TRUE(PixelIs(end, 10, 10, kYellow));
  // Its sound starts with its first picture, at the music volume (128, 0.32 of full), and ends
  // with it.
  const int t0 = t - 50;
  EXPECT_NEAR(m.Peak(t0 + 100, t0 + 1100), 16000 * 0.319, 16000 * 0.02);
  EXPECT_LT(m.Peak(0, t0), 50) << "nothing before the movie";
  EXPECT_LT(m.Peak(t + 1250, 1900), 50) << "nothing after it";
}

// A click or Enter ends the movie as it ends the click waits; a close request closes at once;
// leaving the game pauses it.
TEST(MovieScenario, PlayersInputEndsOrPausesTheMovie) {
  struct Case {
    const char* what;
    const char* input;
  } cases[] = {{"click", "1000 click 400 300\n"}, {"Enter", "1000 key Return\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieGame m;
    ASSERT_TRUE(m.Prepare(Scenario("\"INTRO\"")));
    ASSERT_TRUE(m.PutMovie(m.g.game + "/INTRO.AVI", Movie(6)));
    m.Run(2000, c.input);
    e2e::Picture before, after;
    ASSERT_TRUE(m.At(950, before));
    ASSERT_TRUE(m.At(1100, after));
    EXPECT_TRUE(PixelIs(before, 260, 100, {255, 255, 255}));
    EXPECT_TRUE(PixelIs(before, 10, 10, kNavy));
    EXPECT_TRUE(PixelIs(after, 260, 170, kNavy)) << "the movie is gone";
    EXPECT_TRUE(PixelIs(after, 10, 10, kYellow)) << "the script went on";
    EXPECT_GT(m.Peak(800, 950), 3000);
    EXPECT_LT(m.Peak(1100, 1900), 50) << "its sound stopped with it";
  }
  {
    MovieGame m;
    ASSERT_TRUE(m.Prepare(Scenario("\"INTRO\"")));
    ASSERT_TRUE(m.PutMovie(m.g.game + "/INTRO.AVI", Movie(6)));
    m.Run(3000, "500 close\n");
    EXPECT_EQ(m.result.err.find("要退出游戏吗"), std::string::npos) << "no question while a movie runs";
    EXPECT_LT(m.left.size(), size_t{kRate} * 700 / 1000) << "the game ended at the close request";
  }
  {
    MovieGame m;
    ASSERT_TRUE(m.Prepare(Scenario("\"INTRO\"")));
    ASSERT_TRUE(m.PutMovie(m.g.game + "/INTRO.AVI", Movie()));
    m.Run(3000, "600 deactivate\n1600 activate\n");
    const int t = m.FirstRed(300);
    ASSERT_GE(t, 0);
    e2e::Picture held, later;
    ASSERT_TRUE(m.At(1700, held));
    ASSERT_TRUE(m.At(t + 1850, later));
    EXPECT_TRUE(PixelIs(held, 260, 100, {0, 255, 0})) << "the picture held while the game was away";
    EXPECT_TRUE(PixelIs(later, 260, 100, {255, 255, 255})) << "and went on for the time it had left";
    EXPECT_LT(m.Peak(700, 1550), 50) << "silent while away";
  }
}

TEST(MovieScenario, AMovieThatCannotPlayShowsBothBoxesAndTheScriptGoesOn) {
  struct Case {
    const char* movie;
    const char* path;  // as the second box names it
  } cases[] = {
      {"\"NOPE\"", ".\\NOPE.AVI"},           // missing
      {"\"BAD.AVI\"", ".\\BAD.AVI"},         // not a movie
      {"\"..\\\\INTRO.AVI\"", ".\\..\\INTRO.AVI"},  // outside the data folder, though the file is there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie);
    MovieGame m;
    ASSERT_TRUE(m.Prepare(Scenario(c.movie)));
    ASSERT_TRUE(m.PutMovie(m.g.game + "/BAD.AVI", std::vector<uint8_t>(2048, 0x41)));
    ASSERT_TRUE(m.PutMovie(m.g.dir / "INTRO.AVI", Movie()));
    m.Run(600);
    const std::string& err = m.result.err;
    const size_t first = err.find("视频初始化失败。");
    const size_t second = err.find(std::string(c.path) + " 播放失败。");
    ASSERT_NE(first, std::string::npos) << err;
    ASSERT_NE(second, std::string::npos) << err;
    EXPECT_LT(first, second);
    e2e::Picture p;
    ASSERT_TRUE(m.At(500, p));
    EXPECT_TRUE(PixelIs(p, 10, 10, kYellow)) << "the script went on";
    EXPECT_TRUE(PixelIs(p, 260, 170, kNavy));
  }
}

}  // namespace
