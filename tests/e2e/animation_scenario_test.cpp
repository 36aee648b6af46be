// Frame animations as a player sees them: a scenario loads an animation made by qvgan and starts
// it, and captures at chosen times show its frames in order (key frames and the delta frames
// drawn over them), the last one kept when it ends; another freezes a looping animation, starts
// it again and unloads it; a missing animation lets the scenario go on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::PixelIs;
using e2e::Rgb;

constexpr Rgb kGrey{0x40, 0x40, 0x40}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kWhite{255, 255, 255}, kYellow{255, 255, 0};

struct Game {
  e2e::GameEnv g;
  // Writes the animation (qvgan arguments after the output name) and assembles the scenario.
  void Build(const std::string& animation, const std::vector<std::string>& ganArgs,
             const std::string& scenario) {
    ASSERT_TRUE(g.ok);
    std::vector<std::string> args{g.game + "/GGD/" + animation};
    args.insert(args.end(), ganArgs.begin(), ganArgs.end());
    const e2e::RunResult gan = e2e::Run(e2e::ToolPath("gan/qvgan"), args);
    ASSERT_EQ(gan.exitCode, 0) << gan.err;
    ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", scenario));
    const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
    ASSERT_EQ(as.exitCode, 0) << as.err;
  }
  // Runs the game headless for `runFor` ms with a capture at each time; the pictures in order.
  std::vector<e2e::Picture> Run(uint32_t runFor, const std::vector<uint32_t>& times, std::string* err = nullptr) {
    std::vector<std::string> args{"--headless", "--run-for", std::to_string(runFor)};
    for (uint32_t t : times) {
      args.push_back("--capture");
      args.push_back(std::to_string(t) + "=" + (g.dir / ("at" + std::to_string(t) + ".png")));
    }
    args.push_back(g.game);
    const e2e::RunResult run = g.Quorvane(args, 60000);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (err) *err = run.err;
    std::vector<e2e::Picture> pictures(times.size());
    for (size_t i = 0; i < times.size(); ++i) {
      EXPECT_TRUE(e2e::ReadPng(g.dir / ("at" + std::to_string(times[i]) + ".png"), pictures[i])) << times[i];
    }
    return pictures;
  }
};

TEST(AnimationScenario, FramesAppearInOrderAndTheLastStays) {
  Game game;
  // Four frames of 500 ms each ((11 + 1) / 24 s); frames 3 and 4 are drawn as changes over
  // frames 1 and 2.
  game.Build("FLOW.Gan",
             {"--delay", "11", "--delta", "FF0000", "00FF00", "FF0000,100,100,200,150,0000FF",
              "00FF00,400,300,100,100,FFFFFF"},
             R"(start:
  ClearPage 0, 0x40, 0x40, 0x40
  ShowPage 0, 0, 0
  LoadAnimation 0, 0, 0, 0, "FLOW.ANM"
  StartAnimation 0, 0, 0, 0, 0, 0
  Wait 100000
  EndGame
)");
  const std::vector<e2e::Picture> p = game.Run(3400, {250, 750, 1250, 1750, 3300});
  ASSERT_EQ(p.size(), 5u);
  EXPECT_TRUE(PixelIs(p[0], 10, 10, kRed));
  EXPECT_TRUE(PixelIs(p[0], 150, 150, kRed));
  EXPECT_TRUE(PixelIs(p[1], 10, 10, kGreen));
  EXPECT_TRUE(PixelIs(p[2], 10, 10, kRed));
  EXPECT_TRUE(PixelIs(p[2], 150, 150, kBlue));
  EXPECT_TRUE(PixelIs(p[2], 450, 350, kRed));
  EXPECT_TRUE(PixelIs(p[3], 10, 10, kGreen));
  EXPECT_TRUE(PixelIs(p[3], 450, 350, kWhite));
  EXPECT_TRUE(PixelIs(p[3], 150, 150, kGreen));
  // Ended: the display page holds the last frame.
  EXPECT_TRUE(PixelIs(p[4], 450, 350, kWhite));
  EXPECT_TRUE(PixelIs(p[4], 10, 10, kGreen));
}

TEST(AnimationScenario, FreezeStartAgainAndUnload) {
  Game game;
  // Red and yellow in turn, 500 ms each, for ever. Frozen at about 1200 ms (yellow on show), the
  // frame stays for the second the script waits; started again, the animation goes on, and once
  // unloaded the display page (which the freeze drew the frame into) shows again.
  game.Build("LOOP.Gan", {"--delay", "11", "--loop", "FF0000", "FFFF00"},
             R"(start:
  ClearPage 0, 0x40, 0x40, 0x40
  ShowPage 0, 0, 0
  LoadAnimation 0, 0, 0, 0, "NONE"
  LoadAnimation 0, 0, 0, 0, "LOOP"
  StartAnimation 0, 0, 0, 0, 0, 0
  Wait 700
  DrawAnimationFrame
  Wait 1000
  StartAnimation 0, 0, 0, 0, 0, 0
  Wait 1000
  StopAnimation
  Wait 100000
  EndGame
)");
  std::string err;
  const std::vector<e2e::Picture> p = game.Run(3400, {250, 900, 1600, 2100, 2500, 3300}, &err);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_TRUE(PixelIs(p[0], 10, 10, kRed));
  EXPECT_TRUE(PixelIs(p[1], 10, 10, kYellow));  // frozen
  EXPECT_TRUE(PixelIs(p[2], 10, 10, kYellow));  // still frozen
  // Started again at about 1700 ms: the wait since the last flip (500 ms) counts from there.
  EXPECT_TRUE(PixelIs(p[3], 10, 10, kYellow));
  EXPECT_TRUE(PixelIs(p[4], 10, 10, kRed));
  // Unloaded: the display page holds the frozen frame.
  EXPECT_TRUE(PixelIs(p[5], 10, 10, kYellow));
  EXPECT_NE(err.find("NONE.Gan"), std::string::npos) << err;
}

}  // namespace
