// The floating window as the scenario makes it: its nine-cell skin, an icon item, shown over the
// game in a window of its own and moved by a drag on its border; the game's canvas itself never
// shows it. Under Xvfb, the real pop-up appears beside the game's window.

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

TEST(FloatingWindow, ScenarioShowsItsSkinAndItemAndADragMovesIt) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  MakeGame(g);
  // A press on the top border at (40, 4), a drag of (200, 100), the release.
  ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt",
                             "2000 popup-down 40 4\n2100 popup-move 140 54\n2200 popup-move 240 104\n"
                             "2300 popup-up 240 104\n"));
  const std::string before = g.dir / "before.png", after = g.dir / "after.png", canvas = g.dir / "canvas.png";
  const e2e::RunResult run = g.Quorvane({"--headless", "--run-for", "4000", "--input", g.dir / "input.txt",
                                         "--capture-popups", "1000=" + before, "--capture-popups", "3000=" + after,
                                         "--capture", "3000=" + canvas, g.game},
                                        60000);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  e2e::Picture p;
  ASSERT_TRUE(e2e::ReadPng(before, p)) << run.err;
  EXPECT_TRUE(PixelIs(p, 100, 100, {0, 0, 255}));   // the skin's corner
  EXPECT_TRUE(PixelIs(p, 195, 159, {0, 0, 255}));   // its far corner: 96 x 60
  EXPECT_TRUE(PixelIs(p, 196, 160, {0, 0, 0}));
  EXPECT_TRUE(PixelIs(p, 124, 120, {0, 255, 0}));   // icon cell 1 at (24, 20)
  EXPECT_TRUE(PixelIs(p, 139, 135, {0, 255, 0}));
  EXPECT_TRUE(PixelIs(p, 140, 136, {0, 0, 255}));
  // The drag: the cursor went from (140, 104) to (340, 204), so the window is at (300, 200).
  ASSERT_TRUE(e2e::ReadPng(after, p));
  EXPECT_TRUE(PixelIs(p, 150, 150, {0, 0, 0}));
  EXPECT_TRUE(PixelIs(p, 300, 200, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(p, 395, 259, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(p, 324, 220, {0, 255, 0}));
  // The game's own picture is not drawn over.
  ASSERT_TRUE(e2e::ReadPng(canvas, p));
  EXPECT_TRUE(PixelIs(p, 300, 200, {0, 0, 0}));
  EXPECT_TRUE(PixelIs(p, 324, 220, {0, 0, 0}));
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

// Where a window's top-left pixel is on the desktop (xwininfo's absolute corner).
bool Corner(const e2e::WindowManager& wm, const std::string& id, int& x, int& y) {
  const std::string info = wm.Tool("xwininfo", {"-id", id});
  const size_t ax = info.find("Absolute upper-left X:"), ay = info.find("Absolute upper-left Y:");
  if (ax == std::string::npos || ay == std::string::npos) return false;
  x = std::stoi(info.substr(ax + 22));
  y = std::stoi(info.substr(ay + 22));
  return true;
}

TEST(FloatingWindow, RealPopUpAppearsOverTheGameAndTheMouseDragsIt) {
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
  const pid_t pid = e2e::Spawn(e2e::QuorvanePath(), {"--window", "--run-for", "15000", g.game}, env);
  std::vector<std::string> windows;
  for (int i = 0; i < 100 && windows.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = wm.Windows("Quorvane Smoke Test");
  }
  ASSERT_EQ(windows.size(), 2u) << "the floating window did not appear";
  std::string game, popup;
  for (const std::string& id : windows)
    (wm.Tool("xdotool", {"getwindowgeometry", id}).find("96x60") != std::string::npos ? popup : game) = id;
  ASSERT_FALSE(popup.empty()) << "no 96 x 60 window";
  ASSERT_FALSE(game.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int gx = 0, gy = 0, px = 0, py = 0;
  ASSERT_TRUE(Corner(wm, game, gx, gy));
  ASSERT_TRUE(Corner(wm, popup, px, py));
  // At (100, 100) of the game's picture.
  EXPECT_EQ(px - gx, 100);
  EXPECT_EQ(py - gy, 100);
  // The player drags it by its top border 200 to the right and 100 down.
  const auto at = [](int v) { return std::to_string(v); };
  wm.Tool("xdotool", {"mousemove", at(px + 40), at(py + 4)});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  wm.Tool("xdotool", {"mousedown", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  wm.Tool("xdotool", {"mousemove", at(px + 140), at(py + 54)});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  wm.Tool("xdotool", {"mousemove", at(px + 240), at(py + 104)});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  wm.Tool("xdotool", {"mouseup", "1"});
  int nx = 0, ny = 0;
  for (int i = 0; i < 30 && (nx != px + 200 || ny != py + 100); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(Corner(wm, popup, nx, ny));
  }
  EXPECT_EQ(nx, px + 200);
  EXPECT_EQ(ny, py + 100);
  EXPECT_EQ(e2e::Wait(pid, 30000), 0);
}

}  // namespace
