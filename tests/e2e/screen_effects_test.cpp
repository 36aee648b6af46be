// The screen effects that a player watches, run by scenarios: a rule transition through a mask
// from the data set "DATA", a scroll view over a page larger than the window, and a shake.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::PixelIs;

// Builds the game: pictures, masks in a pack "DATA1" (a member of the set "DATA"), the scenario.
void MakeGame(const e2e::GameEnv& g, const std::string& scenario) {
  const std::string qvpic = e2e::ToolPath("pictures/qvpic");
  const std::vector<std::vector<std::string>> pictures = {
      {"ggp", g.game + "/GGD/OLD.ggp", "--fill", "2040C0"},
      {"ggp", g.game + "/GGD/NEW.ggp", "--fill", "F0E010", "--rect", "0,0,20,20,00FF00"},
      {"ggp", g.game + "/GGD/BIG.ggp", "--size", "1600x1200", "--fill", "101010", "--rect",
       "800,600,800,600,C03030", "--rect", "1500,1100,100,100,30C030", "--rect", "400,300,10,10,FFFFFF"},
      {"ggp", g.game + "/GGD/STRIPES.ggp", "--checker", "50,000000,FFFFFF"},
  };
  for (const auto& args : pictures) {
    const e2e::RunResult r = e2e::Run(qvpic, args);
    ASSERT_EQ(r.exitCode, 0) << qvpic << ": " << r.err;
  }
  const std::string masks = g.dir / "masks";
  ASSERT_EQ(e2e::Run("/bin/mkdir", {"-p", masks}).exitCode, 0);
  const e2e::RunResult m = e2e::Run(e2e::ToolPath("masks/qvmask"), {masks + "/RAMP.bin", "--size", "80x6", "--ramp-x"});
  ASSERT_EQ(m.exitCode, 0) << m.err;
  const e2e::RunResult p = e2e::Run(e2e::ToolPath("pack/qvpack"), {"--format", "mpx", g.game + "/DATA1", masks});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", scenario));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;
}

TEST(ScreenEffects, ARuleTransitionStandsAtTheMasksMiddleHalfwayAndEndsOnTheNewPicture) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  // The transition starts 300 ms after start-up, give or take the few passes before it; a
  // capture due while it runs is taken at the first frame it shows from then on.
  MakeGame(g, R"(start:
  LoadPicture 0, "OLD"
  LoadPicture 2, "NEW"
  ShowPage 0, 0, 0
  Wait 290
  RuleTransition 1, 2, 2000, 0, 0, "RAMP"
  RuleTransition 0, 2, 500, 1, 0, "MISSING"
  FillRect 0, 255, 0, 255, 0, 700, 500, 100, 100
  Wait 100000
  EndGame
)");
  if (HasFatalFailure()) return;
  const std::string half = g.dir / "half.png", shot = g.dir / "end.png";
  const e2e::RunResult run = g.Quorvane(
      {"--headless", "--run-for", "12000", "--capture", "1300=" + half, "--capture", "11000=" + shot, g.game}, 60000);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  e2e::Picture p;
  // Halfway the threshold has reached the middle of the ramp: the bright right half is new,
  // the dark left half still old, with one edge between them.
  ASSERT_TRUE(e2e::ReadPng(half, p)) << run.err;
  int edge = -1;
  for (int x = 0; x < 800; ++x) {
    const bool isNew = p.at(x, 300)[0] == 0xF0;
    if (edge < 0 && isNew) edge = x;
    if (edge < 0) {
      ASSERT_TRUE(PixelIs(p, x, 300, {0x20, 0x40, 0xC0}));
    } else {
      ASSERT_TRUE(PixelIs(p, x, 300, {0xF0, 0xE0, 0x10}));
    }
  }
  EXPECT_GE(edge, 380);
  EXPECT_LE(edge, 430);
  ASSERT_TRUE(e2e::ReadPng(shot, p));
  EXPECT_TRUE(PixelIs(p, 10, 10, {0, 255, 0}));
  EXPECT_TRUE(PixelIs(p, 400, 300, {0xF0, 0xE0, 0x10}));
  EXPECT_TRUE(PixelIs(p, 650, 450, {0xF0, 0xE0, 0x10}));
  EXPECT_TRUE(PixelIs(p, 750, 550, {255, 0, 255}));  // after the effects, the script went on
  EXPECT_NE(run.err.find("MISSING"), std::string::npos) << run.err;
}

TEST(ScreenEffects, AScrollViewShowsTheRegionAskedAndAShakeMovesTheDisplayAndReturns) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  MakeGame(g, R"(start:
  LoadPicture 4, "BIG"
  LoadPicture 0, "STRIPES"
  ShowPage 0, 0, 0
  ScrollView 0, 4, 0, 0, 1600, 1200, 0, 0, 800, 600, 0, 0, 800, 600, 1000
  Wait 2000
  LoadPicture 0, "STRIPES"
  Shake 3, 20, 0, 1200
  FillRect 0, 255, 0, 255, 0, 0, 0, 10, 10
  Wait 100000
  EndGame
)");
  if (HasFatalFailure()) return;
  std::vector<std::string> args = {"--headless", "--run-for", "9000"};
  const std::string early = g.dir / "early.png", viewEnd = g.dir / "view.png";
  args.insert(args.end(), {"--capture", "20=" + early, "--capture", "2000=" + viewEnd});
  // The shake starts once the view has ended and the wait is over (about 3 s in): captures every
  // 50 ms through it, and one long after.
  std::vector<std::string> shakes;
  for (int t = 3000; t <= 5000; t += 50) {
    shakes.push_back(g.dir / ("shake" + std::to_string(t) + ".png"));
    args.insert(args.end(), {"--capture", std::to_string(t) + "=" + shakes.back()});
  }
  const std::string after = g.dir / "after.png";
  args.insert(args.end(), {"--capture", "8000=" + after, g.game});
  const e2e::RunResult run = g.Quorvane(args, 60000);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  e2e::Picture p;
  // The view starts at the page's top-left: its white marker at (400, 300), moved on by the few
  // milliseconds the view has run.
  ASSERT_TRUE(e2e::ReadPng(early, p)) << run.err;
  int markerX = -1, markerY = -1;
  for (int y = 280; y <= 310 && markerX < 0; ++y)
    for (int x = 380; x <= 410 && markerX < 0; ++x)
      if (p.at(x, y)[0] == 255 && p.at(x, y)[1] == 255) markerX = x, markerY = y;
  EXPECT_GT(markerX, 385);
  EXPECT_LE(markerX, 400);
  EXPECT_GT(markerY, 288);
  EXPECT_LE(markerY, 300);
  EXPECT_TRUE(PixelIs(p, 100, 100, {0x10, 0x10, 0x10}));
  // At its end it shows the region asked, the page's lower right quarter.
  ASSERT_TRUE(e2e::ReadPng(viewEnd, p));
  EXPECT_TRUE(PixelIs(p, 10, 10, {0xC0, 0x30, 0x30}));
  EXPECT_TRUE(PixelIs(p, 750, 550, {0x30, 0xC0, 0x30}));

  // Column 100 of the stripes is the edge between two squares: 20 pixels either way, both sides
  // of it show the same square, which tells which way the picture stands.
  ASSERT_TRUE(e2e::ReadPng(after, p));
  EXPECT_TRUE(PixelIs(p, 5, 5, {255, 0, 255}));  // the script went on after the shake
  const int leftSquare = p.at(95, 425)[0], rightSquare = p.at(105, 425)[0];
  ASSERT_NE(leftSquare, rightSquare);             // and the picture stands where it was
  EXPECT_EQ(p.at(799, 425)[0], leftSquare);
  int movedLeft = 0, movedRight = 0;
  for (const std::string& shot : shakes) {
    ASSERT_TRUE(e2e::ReadPng(shot, p)) << shot;
    const int a = p.at(95, 425)[0], b = p.at(105, 425)[0];
    if (a == b && a == rightSquare) ++movedLeft;
    if (a == b && a == leftSquare) ++movedRight;
  }
  EXPECT_GT(movedLeft, 0);
  EXPECT_GT(movedRight, 0);
}

}  // namespace
