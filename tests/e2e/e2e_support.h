#pragma once
// Helpers for end-to-end tests: scratch folders, the generated smoke game, running the quorvane
// executable (never longer than a time limit), reading PNG captures, and an Xvfb server.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// The build folder's executables.
std::string BinaryDir();
std::string QuorvanePath();
std::string ToolPath(const std::string& folderAndName);  // e.g. "smokedata/qv_smokedata"

// A fresh folder under the system's temporary folder, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

struct RunResult {
  int exitCode = -1;     // -1: killed (time limit) or did not start
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs a program with arguments and extra environment variables; kills it after `limitMs`.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}, int limitMs = 30000);

// Starts a program in the background (output discarded); Wait collects it, killing it after
// `limitMs`. Returns the exit code, or -1 when killed.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env = {});
int Wait(pid_t pid, int limitMs);

struct Picture;

// A game environment: a scratch folder holding the game folder "game" (written by qv_smokedata
// with `smokeArgs`) and private config and runtime folders, so no test sees the user's registry
// stand-in or another test's instance lock.
struct Picture;

struct GameEnv {
  ScratchDir dir;
  std::string game;
  std::map<std::string, std::string> env;
  explicit GameEnv(const std::vector<std::string>& smokeArgs = {});
  bool ok = false;
  RunResult Quorvane(const std::vector<std::string>& args, int limitMs = 30000) const;
  // Assembles the scenario text into the game's "CHT/START.isf".
  ::testing::AssertionResult Scenario(const std::string& text) const;
  // Runs the game headless for `ms` with the timed input (none when empty) and a capture at each
  // time, read into `shots` in the order of `times` (empty for a capture that was not written).
  RunResult Play(uint32_t ms, const std::string& input, const std::vector<uint32_t>& times,
                 std::vector<Picture>& shots) const;
  // Runs the game headless for `ms` with the further arguments and a capture at each time.
  RunResult PlayCaptured(uint32_t ms, const std::vector<std::string>& args, const std::vector<uint32_t>& times,
                         std::vector<Picture>& shots) const;
  std::string Shot(uint32_t t) const { return dir / ("at" + std::to_string(t) + ".png"); }
};

// A decoded PNG (8-bit RGB or RGBA, stored as RGB).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};
bool ReadPng(const std::string& path, Picture& out);

struct Rgb {
  int r, g, b;
};
// The capture's pixel at (x, y) is the colour, or a failure that says what it is instead.
::testing::AssertionResult PixelIs(const Picture& p, int x, int y, Rgb want);

// Pixels of the rectangle (clipped to the picture) whose red, green and blue are all at least
// `least`: the ink of white text over a darker ground.
int BrightPixels(const Picture& p, int x, int y, int w, int h, int least = 200);

// An Xvfb server on a free display number, stopped when the object goes.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A window manager (openbox) on an Xvfb server, stopped when the object goes; with it the game's
// windows get the focus, full screen and minimising as on a desktop. ok() is false when openbox,
// xdotool or wmctrl is missing or the manager does not come up.
class WindowManager {
 public:
  explicit WindowManager(const Xvfb& x);
  ~WindowManager();
  bool ok() const { return pid_ > 0; }
  // Runs an X tool (xdotool, wmctrl, xprop) on the server; its standard output.
  std::string Tool(const std::string& program, const std::vector<std::string>& args) const;
  // Ids of the visible windows whose title is `title`, oldest first.
  std::vector<std::string> Windows(const std::string& title) const;
  // The window's WM_STATE and _NET_WM_STATE as xprop tells them.
  std::string State(const std::string& id) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace e2e
