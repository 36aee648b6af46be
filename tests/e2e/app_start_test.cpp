// The program as a player or a test runner starts it: on the generated smoke game, headless and
// in a real window, with bad start-up files and registry keys, twice at once, and without a
// display.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/e2e/e2e_support.h"

using e2e::GameEnv;
using e2e::RunResult;

namespace {
constexpr const char* kRegistryBroken = "注册表信息不正确。请重新安装。";

bool AllBlack(const e2e::Picture& p, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.at(x, y);
      if (c[0] || c[1] || c[2]) return false;
    }
  return true;
}
}  // namespace

TEST(AppStart, HeadlessRunShowsBlackAndEndsNormally) {
  GameEnv g;
  ASSERT_TRUE(g.ok);
  const std::string shot = g.dir / "shot.png";
  // A capture named relative to where the program starts lands there, not in the game folder.
  const std::string relative = "qv-capture-" + std::to_string(getpid()) + ".png";
  const RunResult r = g.Quorvane(
      {"--headless", "--run-for", "1000", "--capture", "500=" + shot, "--capture", "600=" + relative, g.game});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(access(relative.c_str(), F_OK), 0) << r.err;
  std::remove(relative.c_str());
  e2e::Picture p;
  ASSERT_TRUE(e2e::ReadPng(shot, p)) << r.err;
  EXPECT_EQ(p.width, 800);
  EXPECT_EQ(p.height, 600);
  EXPECT_TRUE(AllBlack(p, 0, 0, 800, 600));
}

TEST(AppStart, CommandLineAnswersHelpVersionAndBadUsage) {
  const RunResult help = e2e::Run(e2e::QuorvanePath(), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  const RunResult version = e2e::Run(e2e::QuorvanePath(), {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("quorvane ", 0), 0u);
  const RunResult bad = e2e::Run(e2e::QuorvanePath(), {"--frobnicate"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos);
  GameEnv g;
  const RunResult missing = g.Quorvane({"--headless", "--run-for", "10", g.dir / "no-such-folder"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no-such-folder"), std::string::npos);
  EXPECT_NE(missing.err.find("[message box]"), std::string::npos) << missing.err;
}

TEST(AppStart, MissingOrGarbledStartUpFileFallsBackToTheDefaults) {
  for (const char* content : {"", "\x01\x02\xFF\xFE[[[StartUp\n=\n\x82\xA0", "[StartUpInfo]\nBGMTYPE=zz\nTITLE"}) {
    GameEnv g;
    ASSERT_TRUE(g.ok);
    const std::string chs = g.game + "/ZIR.CHS";
    if (*content) ASSERT_TRUE(e2e::WriteFile(chs, content));
    else std::remove(chs.c_str());
    const RunResult r = g.Quorvane({"--headless", "--run-for", "200", g.game});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find(kRegistryBroken), std::string::npos);
  }
}

TEST(AppStart, NamedButMissingRegistryKeyStopsWithTheRegistryMessage) {
  GameEnv g({"--company", "QvTest", "--key", "Missing"});
  ASSERT_TRUE(g.ok);
  const RunResult r = g.Quorvane({"--headless", "--run-for", "200", g.game});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(kRegistryBroken), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("停止"), std::string::npos) << r.err;
}

TEST(AppStart, ASecondInstanceEndsWithoutAMessage) {
  GameEnv g;
  ASSERT_TRUE(g.ok);
  const pid_t first = e2e::Spawn(e2e::QuorvanePath(), {"--headless", "--run-for", "4000000000", g.game}, g.env);
  ASSERT_GT(first, 0);
  // Give the first instance time to take its lock; the second must then refuse at once.
  RunResult second;
  for (int i = 0; i < 50; ++i) {
    usleep(100 * 1000);
    second = g.Quorvane({"--headless", "--run-for", "100", g.game}, 20000);
    if (second.exitCode == 3) break;
  }
  EXPECT_EQ(second.exitCode, 3) << second.err;
  EXPECT_EQ(second.err.find("["), std::string::npos) << "no box expected: " << second.err;
  kill(first, SIGTERM);
  e2e::Wait(first, 10000);
}

TEST(AppStart, NoDisplayAtAllIsAClearError) {
  GameEnv g;
  ASSERT_TRUE(g.ok);
  auto env = g.env;
  env["DISPLAY"] = "";
  env["WAYLAND_DISPLAY"] = "";
  env["SDL_VIDEODRIVER"] = "";
  const RunResult r = e2e::Run(e2e::QuorvanePath(), {"--run-for", "100", g.game}, env);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
  env = g.env;
  env["QV_HEADLESS_DISPLAY"] = "none";  // the headless backend told there is no display
  const RunResult h = e2e::Run(e2e::QuorvanePath(), {"--headless", "--run-for", "100", g.game}, env);
  EXPECT_EQ(h.exitCode, 1);
  EXPECT_NE(h.err.find("display"), std::string::npos) << h.err;
}

TEST(AppStart, DesktopBelowSixteenBitsStopsWithTheColourMessage) {
  GameEnv g;
  ASSERT_TRUE(g.ok);
  auto env = g.env;
  env["QV_HEADLESS_DISPLAY"] = "1024x768x8";
  const RunResult low = e2e::Run(e2e::QuorvanePath(), {"--headless", "--run-for", "100", g.game}, env);
  EXPECT_EQ(low.exitCode, 1);
  EXPECT_NE(low.err.find("当前环境的颜色数太少，无法运行应用程序。\n请在 High Color 或以上模式下运行。"), std::string::npos)
      << low.err;
  EXPECT_NE(low.err.find("警告"), std::string::npos);
  env["QV_HEADLESS_DISPLAY"] = "800x600x16";  // the least that runs (in full screen)
  EXPECT_EQ(e2e::Run(e2e::QuorvanePath(), {"--headless", "--run-for", "100", g.game}, env).exitCode, 0);
}

TEST(AppStart, AFatalScriptErrorEndsTheRunAfterItsMessage) {
  GameEnv g;
  ASSERT_TRUE(g.ok);
  std::remove((g.game + "/CHT/START.isf").c_str());
  const RunResult r = g.Quorvane({"--headless", "--run-for", "600000", g.game}, 20000);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("[message box]"), std::string::npos) << r.err;
}

TEST(AppWindow, RealWindowUnderXvfbShowsTheBlackGameScreen) {
  if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no screenshot tool (imagemagick's import)";
  e2e::Xvfb x;  // white root window, so the black game screen stands out
  if (!x.ok()) GTEST_SKIP() << "Xvfb cannot start here";
  GameEnv g;
  ASSERT_TRUE(g.ok);
  auto env = g.env;
  env["DISPLAY"] = x.display();
  env["SDL_AUDIODRIVER"] = "dummy";
  // The desktop's own libraries (D-Bus, the GL driver) keep a few blocks until exit; the engine's
  // own leaks are checked by the headless runs.
  env["LSAN_OPTIONS"] = "detect_leaks=0";
  const std::string input = g.dir / "input.txt";
  // Alt+Enter twice: into full screen and back to the window.
  ASSERT_TRUE(e2e::WriteFile(input, "300 press Alt\n310 key Return\n320 release Alt\n"
                                    "700 press Alt\n710 key Return\n720 release Alt\n"));
  const pid_t pid = e2e::Spawn(e2e::QuorvanePath(), {"--window", "--input", input, "--run-for", "5000", g.game}, env);
  ASSERT_GT(pid, 0);
  usleep(2500 * 1000);
  const std::string shot = g.dir / "screen.png";
  const RunResult grab = e2e::Run("/usr/bin/import", {"-display", x.display(), "-window", "root", shot});
  EXPECT_EQ(e2e::Wait(pid, 30000), 0);
  ASSERT_EQ(grab.exitCode, 0) << grab.err;
  e2e::Picture p;
  ASSERT_TRUE(e2e::ReadPng(shot, p));
  ASSERT_EQ(p.width, 1024);
  long black = 0;
  for (int y = 0; y < p.height; ++y)
    for (int xx = 0; xx < p.width; ++xx) {
      const uint8_t* c = p.at(xx, y);
      if (c[0] < 8 && c[1] < 8 && c[2] < 8) ++black;
    }
  // The 800 x 600 client area is black; the rest of the screen is the white root.
  EXPECT_GE(black, 800L * 600 - 2000);
  EXPECT_LE(black, 800L * 600 + 60000);
}
