// A scenario builds its picture the way games do: pictures loaded into pages, a fade-in, fills,
// copies and blends, and each of the transitions 0 to 8; the canvas at the end shows all of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

constexpr const char* kScenario = R"(; pages, pictures, a fade, the nine transitions, copies and blends
start:
  CreatePage 2, 800, 600
  LoadPicture 2, "PICA"
  LoadPicture 3, "PICB"
  LoadPicture 4, "SIGN"
  ShowPage 0, 0, 0
  FadePage 400, 2, 255, 255, 255
  FillRect 0, 255, 0, 255, 0, 0, 560, 800, 40
  Transition 2, 3, 0, 0, 50, 50, 300, 20, 400
  Transition 3, 3, 0, 0, 50, 50, 300, 100, 400
  Transition 4, 3, 0, 0, 50, 50, 300, 180, 400
  Transition 5, 3, 0, 0, 50, 50, 300, 260, 400
  Transition 6, 3, 0, 0, 50, 50, 300, 340, 400
  Transition 7, 3, 0, 0, 50, 50, 300, 420, 400
  Transition 8, 3, 0, 0, 50, 50, 300, 500, 400
  Transition 9, 3, 0, 0, 50, 50, 300, 580, 400
  Transition 10, 3, 0, 0, 50, 50, 300, 660, 400
  Transition 15, 3, 0, 0, 50, 50, 300, 20, 480, 4, 2
  Transition 28, 0, 0, 0, 50, 50, 300, 300, 480, 1, 2, 3, 4
  Transition 200, 3, 0, 0, 50, 50, 0, 100, 480
  Transition 0, 2, 0, 0, 100, 100, 0, 700, 0
  Transition 20, 3, 0, 0, 100, 100, 0, 300, 200, 128
  Transition 21, 4, 0, 0, 64, 64, 0, 500, 200, 255
  Wait 100000
  EndGame
)";

using e2e::PixelIs;

TEST(DisplayScenario, PagesFadesTransitionsCopiesAndBlendsReachTheCanvas) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  const std::string qvpic = e2e::ToolPath("pictures/qvpic");
  const std::vector<std::vector<std::string>> pictures = {
      {"ggp", g.game + "/GGD/PICA.ggp", "--fill", "2040C0", "--rect", "0,0,100,100,FFFF00"},
      {"ggp", g.game + "/GGD/PICB.ggp", "--size", "200x100", "--fill", "00FF00"},
      {"ggp", g.game + "/GGD/SIGN.ggp", "--size", "64x64", "--fill", "80FF0000", "--alpha"},
  };
  for (const auto& args : pictures) {
    const e2e::RunResult r = e2e::Run(qvpic, args);
    ASSERT_EQ(r.exitCode, 0) << qvpic << ": " << r.err;
  }
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", kScenario));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"),
                                     {g.dir / "START.txt", g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;

  const std::string shot = g.dir / "end.png";
  const e2e::RunResult run =
      g.Quorvane({"--headless", "--run-for", "30000", "--capture", "29000=" + shot, g.game}, 60000);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  e2e::Picture p;
  ASSERT_TRUE(e2e::ReadPng(shot, p)) << run.err;
  ASSERT_EQ(p.width, 800);

  EXPECT_TRUE(PixelIs(p, 10, 10, {255, 255, 0}));           // the picture, faded in
  EXPECT_TRUE(PixelIs(p, 400, 100, {0x20, 0x40, 0xC0}));
  EXPECT_TRUE(PixelIs(p, 10, 580, {255, 0, 255}));           // the fill, red first
  for (int n = 0; n < 9; ++n) {                              // transitions 0 to 8
    SCOPED_TRACE(n);
    EXPECT_TRUE(PixelIs(p, 20 + 80 * n, 400, {0, 255, 0}));
    EXPECT_TRUE(PixelIs(p, 20 + 80 * n + 49, 449, {0, 255, 0}));
    EXPECT_TRUE(PixelIs(p, 20 + 80 * n + 50, 449, {0x20, 0x40, 0xC0}));
  }
  // Types with two and four more operands are read whole: the instructions after them run (the
  // soft wipe of type 28 wipes the display page onto itself, so it changes nothing).
  EXPECT_TRUE(PixelIs(p, 20, 480, {0, 255, 0}));
  EXPECT_TRUE(PixelIs(p, 100, 480, {0, 255, 0}));
  EXPECT_TRUE(PixelIs(p, 750, 50, {255, 255, 0}));           // the copy
  EXPECT_TRUE(PixelIs(p, 350, 250, {15, 158, 95}));          // the half blend
  const uint8_t* sign = p.at(530, 230);                      // through the alpha plane
  EXPECT_GT(sign[0], 100);
  EXPECT_LT(sign[0], 200);
  EXPECT_LT(sign[1], 0x40);
}

}  // namespace
