// The game's window on a desktop with a window manager (openbox on Xvfb), driven as a player
// would with the close button, the focus and the keyboard: a box over the game in full screen, a
// close while it is up, leaving for another program meanwhile, and a close while a program that
// the scenario started is running.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {
constexpr const char* kTitle = "Quorvane Smoke Test";
// Closing asks the quit question on the confirmation screen; the smoke game has none of its
// pictures, so the box that says so is what the desktop sees.
constexpr const char* kMissingQuestion = "end_k.ggp の読み込みに失敗しました。";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits (at most about ten seconds) until `ready` holds.
bool WaitFor(const std::function<bool()>& ready) {
  for (int i = 0; i < 100; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The game in full screen on the desktop, its output collected when it ends.
struct Desktop {
  e2e::Xvfb x;
  e2e::WindowManager wm{x};
  e2e::GameEnv g;
  e2e::RunResult result;
  std::thread game;

  void Start(const std::vector<std::string>& args) {
    auto env = g.env;
    env["DISPLAY"] = x.display();
    env["SDL_AUDIODRIVER"] = "dummy";
    env["LSAN_OPTIONS"] = "detect_leaks=0";  // the desktop's libraries keep blocks until exit
    game = std::thread([this, args, env] { result = e2e::Run(e2e::QuorvanePath(), args, env, 45000); });
  }
  // Blocks until the game has ended.
  const e2e::RunResult& End() {
    if (game.joinable()) game.join();
    return result;
  }
  ~Desktop() { End(); }
  std::vector<std::string> Windows() const { return wm.Windows(kTitle); }
  // Answers the box that has the focus with a key (its keyboard answers: y, n, Escape).
  void Answer(const char* key) const { wm.Tool("xdotool", {"key", key}); }
  void Close(const std::string& id) const { wm.Tool("wmctrl", {"-i", "-c", id}); }
};

}  // namespace

TEST(AppWindowManager, FullScreenOutlivesABoxAndAFocusChangeWhileItIsUp) {
  Desktop d;
  if (!d.wm.ok()) GTEST_SKIP() << "no Xvfb, openbox, xdotool or wmctrl here";
  ASSERT_TRUE(d.g.ok);
  d.Start({"--fullscreen", "--run-for", "600000", d.g.game});
  std::string main;
  ASSERT_TRUE(WaitFor([&] {
    const auto w = d.Windows();
    if (w.size() == 1 && d.wm.State(w[0]).find("_NET_WM_STATE_FULLSCREEN") != std::string::npos) main = w[0];
    return !main.empty();
  })) << "no full-screen game window";
  // The close button asks; without the question's pictures the box that says so takes the focus
  // from the game.
  d.Close(main);
  ASSERT_TRUE(WaitFor([&] { return d.Windows().size() == 2; })) << "no box";
  const std::string box = d.Windows()[1];
  // The player looks at another program and comes back; then presses the close button again.
  const pid_t other = e2e::Spawn("/usr/bin/xmessage", {"-name", "other", "other program"}, {{"DISPLAY", d.x.display()}});
  std::string otherId;
  ASSERT_TRUE(WaitFor([&] {
    const auto w = d.wm.Windows("other");
    if (!w.empty()) otherId = w[0];
    return !otherId.empty();
  }));
  d.wm.Tool("xdotool", {"windowactivate", "--sync", otherId});
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_NE(d.wm.State(main).find("Normal"), std::string::npos) << "left full screen while the box was up";
  d.wm.Tool("xdotool", {"windowactivate", "--sync", box});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  d.Close(main);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Still the game in full screen under the box.
  const std::string state = d.wm.State(main);
  EXPECT_NE(state.find("Normal"), std::string::npos) << state;
  EXPECT_NE(state.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos) << state;
  EXPECT_EQ(state.find("Iconic"), std::string::npos) << state;
  kill(other, SIGTERM);
  e2e::Wait(other, 5000);
  // The box answered, the window closes: the question could not be asked.
  d.wm.Tool("xdotool", {"windowactivate", "--sync", box});
  d.Answer("Return");
  const e2e::RunResult& r = d.End();
  EXPECT_FALSE(r.timedOut) << "the close must end the game long before --run-for";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count(r.err, kMissingQuestion), 1u) << "the second close asked again: " << r.err;
}

TEST(AppWindowManager, CloseWhileTheScenariosProgramRunsInFullScreenEndsTheGame) {
  Desktop d;
  if (!d.wm.ok()) GTEST_SKIP() << "no Xvfb, openbox, xdotool or wmctrl here";
  ASSERT_TRUE(d.g.ok);
  // The scenario's program runs far longer than the test waits.
  const std::string program = d.g.game + "/TOOL.EXE";
  ASSERT_TRUE(e2e::WriteFile(program, "#!/bin/sh\nexec sleep 30 >/dev/null 2>&1\n"));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const std::string src = d.g.dir / "START.txt";
  ASSERT_TRUE(e2e::WriteFile(src, "RunProgram TOOL\nHalt\n"));
  ASSERT_EQ(e2e::Run(e2e::ToolPath("isfasm/isfasm"), {src, d.g.game + "/CHT/START.isf"}).exitCode, 0);
  d.Start({"--fullscreen", "--run-for", "600000", d.g.game});
  std::string main;
  ASSERT_TRUE(WaitFor([&] {
    const auto w = d.Windows();
    if (w.size() == 1) main = w[0];
    return !main.empty();
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  d.Close(main);
  ASSERT_TRUE(WaitFor([&] { return d.Windows().size() == 2; })) << "the close was dropped without a word";
  d.wm.Tool("xdotool", {"windowactivate", "--sync", d.Windows()[1]});
  d.Answer("Return");
  const e2e::RunResult& r = d.End();
  // The game ended on the answer, not when the program or the run's time did.
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count(r.err, kMissingQuestion), 1u) << r.err;
}
