// A click and Enter, given as timed input, end the script's click waits as a player's would: the
// canvas shows what follows each wait only after its click.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

// The script repaints the whole canvas after each WaitClick, so the colour of a single pixel tells
// how many waits have ended.
constexpr const char* kScenario = R"(; black until a click, red until Enter, then green
  ShowPage 0, 0, 0
  ClearPage 0, 0, 0, 0
  WaitClick 1, 0
  FillRect 0, 255, 0, 0, 0, 0, 0, 800, 600
  WaitClick 1, 0
  FillRect 0, 0, 255, 0, 0, 0, 0, 800, 600
  Wait 100000
  EndGame
)";

TEST(InputScenario, AClickAndEnterEndTheClickWaits) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", kScenario));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;
  ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt", "1000 click 400 300\n2000 key Return\n"));
  // The captures straddle the inputs: 900 comes before the click at 1000, 1500 lies between it and
  // Return at 2000, and 2500 follows both.
  const std::string times[] = {"900", "1500", "2500"};
  std::vector<std::string> args = {"--headless", "--run-for", "3000", "--input", g.dir / "input.txt"};
  for (const std::string& t : times) args.insert(args.end(), {"--capture", t + "=" + (g.dir / (t + ".png"))});
  args.push_back(g.game);
  // A run killed at the 60000 ms limit has exit code -1, so the next check catches a hang too.
  const e2e::RunResult run = g.Quorvane(args, 60000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Row i belongs to times[i]; a wait that ended unprompted would already show red at 900.
  const int expect[3][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
  for (int i = 0; i < 3; ++i) {
    e2e::Picture p;
    // This must stop the test on failure, because at() indexes the pixels without a bounds check.
    ASSERT_TRUE(e2e::ReadPng(g.dir / (times[i] + ".png"), p)) << run.err;
    const uint8_t* c = p.at(100, 100);
    EXPECT_EQ(c[0], expect[i][0]) << "at " << times[i];
    EXPECT_EQ(c[1], expect[i][1]) << "at " << times[i];
    EXPECT_EQ(c[2], expect[i][2]) << "at " << times[i];
  }
}

}  // namespace
