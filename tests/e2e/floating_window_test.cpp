// The floating window as the scenario makes it: it keeps its nine-cell skin and an icon item, but
// the game never opens it, so nothing of it shows, in the game's picture or as a window of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

constexpr const char* kScenario = R"(; the floating window: movable, placed at (100, 100), 96 x 60
start:
  SetFloatingWindow 5, 100, 100, 96, 60, 7
  LoadFloatingSkin 5, 1, "SKIN"
  LoadFloatingIcons 5, 16, "ICONS"
  SetFloatingItem 5, 0, 1, 24, 20
  Wait 100000
  EndGame
)";

using e2e::PixelIs;

// The skin (blue) and the icon cells (red, then green) in the game folder, the scenario built.
void MakeGame(const e2e::GameEnv& g) {
  const std::string qvpic = e2e::ToolPath("pictures/qvpic");
  const std::vector<std::vector<std::string>> pictures = {
      {"ggp", g.game + "/GGD/SKIN.ggp", "--size", "48x40", "--fill", "0000FF"},
      {"ggp", g.game + "/GGD/ICONS.ggp", "--size", "32x16", "--fill", "FF0000", "--rect", "16,0,16,16,00FF00"},
  };
  for (const auto& args : pictures) {
    const e2e::RunResult r = e2e::Run(qvpic, args);
    ASSERT_EQ(r.exitCode, 0) << qvpic << ": " << r.err;
  }
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", kScenario));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;
}

TEST(FloatingWindow, ScenarioKeepsItsSkinAndItemButNothingBecomesVisible) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  MakeGame(g);
  // A press where the border would be and a drag: nothing is there to take them.
  ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt",
                             "2000 popup-down 40 4\n2100 popup-move 140 54\n2200 popup-move 240 104\n"
                             "2300 popup-up 240 104\n"));
  const std::string before = g.dir / "before.png", after = g.dir / "after.png";
  const e2e::RunResult run = g.Quorvane({"--headless", "--run-for", "4000", "--input", g.dir / "input.txt",
                                         "--capture-popups", "1000=" + before, "--capture-popups", "3000=" + after,
                                         g.game},
                                        60000);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;  // the commands were taken and the scenario went on
  for (const std::string& shot : {before, after}) {
    e2e::Picture p;
    ASSERT_TRUE(e2e::ReadPng(shot, p)) << run.err;
    EXPECT_TRUE(PixelIs(p, 100, 100, {0, 0, 0})) << shot;  // where the skin's corner would be
    EXPECT_TRUE(PixelIs(p, 124, 120, {0, 0, 0})) << shot;  // where the icon would be
    EXPECT_TRUE(PixelIs(p, 300, 200, {0, 0, 0})) << shot;  // where the drag would have put it
  }
}

TEST(FloatingWindow, BadSkinOrIconsStopTheScenario) {
  // A missing skin, one that is no picture, icons named with a separator, and a message window's
  // number: each stops the scenario, which ends the run on an error.
  for (const char* lines : {"LoadFloatingSkin 5, 1, \"NOSKIN\"", "LoadFloatingSkin 5, 0, \"BROKEN\"",
                            "LoadFloatingIcons 5, 16, \"..\\\\SKIN\"", "LoadFloatingSkin 2, 1, \"SKIN\""}) {
    SCOPED_TRACE(lines);
    e2e::GameEnv g;
    ASSERT_TRUE(g.ok);
    MakeGame(g);
    ASSERT_TRUE(e2e::WriteFile(g.game + "/GGD/BROKEN.ggp", "not a picture"));
    ASSERT_TRUE(e2e::WriteFile(g.dir / "S.txt", std::string(lines) + "\nWait 100000\nEndGame\n"));
    ASSERT_EQ(e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "S.txt", g.game + "/CHT/START.isf"}).exitCode, 0);
    const e2e::RunResult run = g.Quorvane({"--headless", "--run-for", "20000", g.game}, 60000);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.err;
  }
}

TEST(FloatingWindow, NoPopUpAppearsBesideTheGamesWindow) {
  e2e::Xvfb x;
  e2e::WindowManager wm{x};
  if (!wm.ok()) GTEST_SKIP() << "no Xvfb, openbox, xdotool or wmctrl here";
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  MakeGame(g);
  auto env = g.env;
  env["DISPLAY"] = x.display();
  env["SDL_AUDIODRIVER"] = "dummy";
  env["LSAN_OPTIONS"] = "detect_leaks=0";
  const pid_t pid = e2e::Spawn(e2e::QuorvanePath(), {"--window", "--run-for", "4000", g.game}, env);
  std::vector<std::string> windows;
  for (int i = 0; i < 100 && windows.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = wm.Windows("Quorvane Smoke Test");
  }
  ASSERT_EQ(windows.size(), 1u) << "the game's window did not appear";
  // Well after the scenario gave the floating window its skin and item, still only the game's.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(wm.Windows("Quorvane Smoke Test").size(), 1u);
  EXPECT_EQ(e2e::Wait(pid, 30000), 0);
}

}  // namespace
