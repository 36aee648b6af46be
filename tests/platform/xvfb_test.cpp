// Real SDL window and message box under a private Xvfb server, checked by screenshot.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/message_box.h"
#include "platform/window.h"

extern char** environ;

namespace {

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int RunAndWait(std::vector<std::string> args) {
  const pid_t pid = Spawn(std::move(args));
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

class Xvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v import >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "Xvfb or ImageMagick import not installed";
    }
    number_ = 90 + static_cast<int>(getpid() % 400);
    display_ = ":" + std::to_string(number_);
    server_ = Spawn({"Xvfb", display_, "-screen", "0", "1024x768x24", "-br", "-nolisten", "tcp"});
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number_);
    for (int i = 0; i < 100 && server_ > 0; ++i) {
      struct stat st {};
      if (stat(socket.c_str(), &st) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop(server_);
    server_ = -1;
    GTEST_SKIP() << "Xvfb did not start";
  }
  void TearDown() override { Stop(server_); }

  // Runs body in a child process that talks to the private server.
  pid_t Child(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", display_.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      body();
      _exit(0);
    }
    return pid;
  }

  // Screenshot of the whole screen as 8-bit RGB (also kept as PNG for a person to look at).
  std::vector<uint8_t> Shot(const std::string& pngPath) {
    const std::string raw = pngPath + ".rgb";
    if (RunAndWait({"import", "-display", display_, "-window", "root", "-depth", "8", "rgb:" + raw}) != 0) return {};
    RunAndWait({"import", "-display", display_, "-window", "root", pngPath});
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> px((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    return px;
  }

  // Repeats the screenshot until check passes or time runs out (the child needs a moment).
  bool ShotUntil(const std::string& png, const std::function<bool(const std::vector<uint8_t>&)>& check) {
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const auto px = Shot(png);
      if (px.size() == 1024u * 768u * 3u && check(px)) return true;
    }
    return false;
  }

  int number_ = 0;
  std::string display_;
  pid_t server_ = -1;
};

TEST_F(Xvfb, ChineseMessageBoxShowsText) {
  const pid_t child = Child([] {
    if (!plat::SelectBackend(plat::BackendKind::Sdl)) _exit(3);
    plat::ShowMessageBox(nullptr, "当前环境的颜色数太少，无法运行应用程序。\n请在 High Color 或以上模式下运行。",
                         "警告", plat::MessageBoxButtons::YesNo, plat::MessageBoxIcon::Exclamation);
  });
  ASSERT_GT(child, 0);
  // The box is white on the black root; its text is dark ink inside the white.
  const bool ok = ShotUntil("/tmp/qv_xvfb_message_box.png", [](const std::vector<uint8_t>& px) {
    size_t white = 0, ink = 0;
    for (size_t i = 3; i + 3 < px.size(); i += 3) {
      const bool isWhite = px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255;
      white += isWhite;
      const bool dark = px[i] < 100 && px[i + 1] < 100 && px[i + 2] < 100;
      const bool besideWhite = px[i - 3] > 200 || px[i + 3] > 200;
      ink += dark && besideWhite;
    }
    return white > 20000 && ink > 300;
  });
  Stop(child);
  EXPECT_TRUE(ok) << "no message box with text seen on the screen";
}

// The canvas painted by a window app; fullScreen switches to full screen after showing, and the
// app checks that a pointer position survives the scaling both ways (exit code 4 if not).
void RunCanvasApp(bool fullScreen) {
  if (!plat::SelectBackend(plat::BackendKind::Sdl)) _exit(3);
  struct App : plat::Application {
    plat::Window window;
    bool fullScreen = false;
    bool InitInstance() override {
      if (!window.Create("テスト", 0, 0, false)) return false;
      SetMainWindow(&window);
      window.Show();
      if (fullScreen && !window.SetFullScreen(true)) return false;
      return true;
    }
    // Drawn from the idle pass, so the picture also shows that the shown window is active
    // (idle passes stop while it is not).
    bool OnIdle(long count) override {
      uint8_t* p = window.GetCanvas().Pixels();
      for (size_t i = 0; i < window.GetCanvas().Size(); i += 4) {
        p[i] = 0xE0;  // blue
        p[i + 1] = 0x80;
        p[i + 2] = 0x20;
      }
      window.GetCanvas().PresentAll();
      if (count == 20) {
        plat::SetCursorPos(123, 456);
      }
      if (count == 40) {
        int x = 0, y = 0;
        if (!plat::GetCursorPos(x, y) || x != 123 || y != 456) {
          std::fprintf(stderr, "pointer at %d,%d\n", x, y);
          _exit(4);
        }
      }
      plat::Sleep(5);
      return true;
    }
  } app;
  app.fullScreen = fullScreen;
  app.Run();
}

bool MostlyCanvasColour(const std::vector<uint8_t>& px, size_t want) {
  size_t hits = 0;
  for (size_t i = 0; i + 2 < px.size(); i += 3) hits += px[i] == 0x20 && px[i + 1] == 0x80 && px[i + 2] == 0xE0;
  return hits > want;
}

TEST_F(Xvfb, WindowShowsTheCanvas) {
  const pid_t child = Child([] { RunCanvasApp(false); });
  ASSERT_GT(child, 0);
  const bool ok = ShotUntil("/tmp/qv_xvfb_window.png",
                            [](const std::vector<uint8_t>& px) { return MostlyCanvasColour(px, 800u * 600u * 9 / 10); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  const bool exited = waitpid(child, &status, WNOHANG) == child;
  if (!exited) Stop(child);
  EXPECT_TRUE(ok) << "the canvas colour did not reach the screen";
  EXPECT_FALSE(exited) << "the app ended early, status " << status;
}

// Xvfb has no window manager, and without one X11 windows do not grow to full screen; this checks
// that the switch keeps the picture and the pointer mapping, not the size on the desktop.
TEST_F(Xvfb, FullScreenSwitchKeepsThePicture) {
  const pid_t child = Child([] { RunCanvasApp(true); });
  ASSERT_GT(child, 0);
  const bool ok = ShotUntil("/tmp/qv_xvfb_fullscreen.png",
                            [](const std::vector<uint8_t>& px) { return MostlyCanvasColour(px, 800u * 600u * 9 / 10); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  const bool exited = waitpid(child, &status, WNOHANG) == child;
  if (!exited) Stop(child);
  EXPECT_TRUE(ok) << "the picture did not survive the switch";
  EXPECT_FALSE(exited) << "the app ended early, status " << status;
}

}  // namespace

namespace {
// The drawn up arrow becomes a real cursor of the X server and can be shown over a window.
TEST_F(Xvfb, TheDrawnUpArrowIsACursorOfTheServer) {
  const pid_t child = Child([] {
    if (!plat::SelectBackend(plat::BackendKind::Sdl)) _exit(3);
    plat::Window w;
    if (!w.Create("up", 0, 0, false)) _exit(4);
    w.Show();
    const plat::CursorRef up = plat::SystemCursor(plat::SystemCursorKind::UpArrow);
    if (!up->BackendHandle(0)) _exit(5);
    plat::SetCursor(up);
    if (plat::CurrentCursor() != up) _exit(6);
    w.Destroy();
    _exit(0);
  });
  ASSERT_GT(child, 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
}  // namespace
