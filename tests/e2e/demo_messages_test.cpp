// The demo in a real window (the SDL backend on Xvfb): its message scene types into the message
// window over the pictures, and a click in the window goes on to the next line.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// The scene's window is at (40, 456) of the 800 x 600 client area; its lines of 16-pixel text
// start 16 pixels in, 22 pixels apart.
constexpr int kTextX = 40 + 16, kTextY = 456 + 18, kTextWidth = 688, kLineHeight = 22;

int LineInk(const e2e::Picture& p, int line) {
  return e2e::BrightPixels(p, kTextX, kTextY + kLineHeight * line, kTextWidth, 16);
}

// Runs an X tool on the display; its standard output.
std::string X(const e2e::Xvfb& x, const std::string& tool, const std::vector<std::string>& args) {
  return e2e::Run("/usr/bin/" + tool, args, {{"DISPLAY", x.display()}}, 10000).out;
}

// Polls (about every 200 ms, at most `seconds`) until `ready` holds.
bool WaitFor(int seconds, const std::function<bool()>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

}  // namespace

TEST(DemoMessages, TheSceneIsTypedIntoARealWindowAndAClickGoesOn) {
  for (const char* tool : {"/usr/bin/import", "/usr/bin/xdotool"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
  const std::string built = e2e::BinaryDir() + "/demo/game";
  if (access((built + "/CHT/START.isf").c_str(), R_OK) != 0) GTEST_SKIP() << "the demo is not built";
  e2e::Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb cannot start here";
  e2e::ScratchDir dir;
  // A copy: the run writes its read marks into the game folder's save file.
  const std::string game = dir / "demo";
  std::error_code ec;
  std::filesystem::copy(built, game, std::filesystem::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  std::filesystem::remove(game + "/ZIR.CSA", ec);
  std::map<std::string, std::string> env = {
      {"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_CONFIG_HOME", dir.path()},
      {"XDG_RUNTIME_DIR", dir.path()}, {"HOME", dir.path()},
      // The desktop's own libraries keep a few blocks until exit; the headless runs check leaks.
      {"LSAN_OPTIONS", "detect_leaks=0"}};
  const pid_t pid = e2e::Spawn(e2e::QuorvanePath(), {"--window", "--run-for", "120000", game}, env);
  ASSERT_GT(pid, 0);

  std::string window;
  e2e::Picture shot;
  const std::string file = dir / "window.png";
  auto grab = [&] {
    if (window.empty()) {
      const std::string ids = X(x, "xdotool", {"search", "--name", "^Quorvane Demo$"});
      window = ids.substr(0, ids.find('\n'));
      if (window.empty()) return false;
    }
    return e2e::Run("/usr/bin/import", {"-display", x.display(), "-window", window, file}).exitCode == 0 &&
           e2e::ReadPng(file, shot) && shot.width == 800 && shot.height == 600;
  };
  // The title, then the dawn; the first line is typed and waits for a click. Text on the first
  // line only: a window not drawn yet is bright all over (the display's white background).
  const bool typed = WaitFor(40, [&] { return grab() && LineInk(shot, 0) > 200 && LineInk(shot, 1) == 0; });
  EXPECT_TRUE(typed) << "no text in the message window (window " << window << ")";
  if (typed) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(grab());
    EXPECT_EQ(LineInk(shot, 1), 0) << "the second line waits for the click";
    X(x, "xdotool", {"mousemove", "--window", window, "400", "300", "mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    X(x, "xdotool", {"mouseup", "1"});
    EXPECT_TRUE(WaitFor(10, [&] { return grab() && LineInk(shot, 1) > 200; })) << "the click did not go on";
    EXPECT_GT(LineInk(shot, 0), 200);
  }
  kill(pid, SIGTERM);
  e2e::Wait(pid, 20000);
}
