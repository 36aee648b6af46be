// The main loop while the game waits for a click, on the real SDL backend (a private Xvfb server,
// SDL's dummy audio driver):
//  - BM_Sdl_MessageWaitProcessorTime: processor time used over several seconds while a message
//    window waits for a click inside its text, as a fraction of one core (goal: at most 0.02);
//  - BM_Sdl_ClickWaitProcessorTime: the same at the script's click wait;
//  - BM_Sdl_ClickToAnsweringPass: milliseconds from a click (the button's release, sent with
//    xdotool) to the loop pass that ends the wait (goal: within one 17 ms step).
// The game runs in a child process of this benchmark (the program starts once per process); it
// measures itself and prints its figures, which both benchmarks report as counters.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "app/png_writer.h"
#include "bench/app/idle_bench_game.h"
#include "graphics/screen_manager.h"
#include "platform/clock.h"
#include "script/script_interpreter.h"

extern char** environ;

namespace {

constexpr int kCpuSeconds = 5;
constexpr int kClicks = 20;
constexpr uintptr_t kWakeTimer = 0xBE7C;

pid_t SpawnArgs(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int RunArgs(std::vector<std::string> args) {
  const pid_t pid = SpawnArgs(std::move(args));
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ProcessSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool AtClickWait() {
  return g_mainWnd && g_mainWnd->Interpreter() && g_mainWnd->Interpreter()->GetState() == ClickWait;
}

bool AtMessageWait() {
  return g_mainWnd && g_mainWnd->ScreenManager() && g_mainWnd->ScreenManager()->IsMessageWaitingForClick();
}

struct Figures {
  bool ok = false;
  std::string why;
  double messageCoreFraction = 0;
  double coreFraction = 0;
  double clickMeanMs = 0;
  double clickMaxMs = 0;
};

Figures g_figures;
bool g_measured = false;

// Starts Xvfb, runs this program as the game's child, and reads the figures it prints.
void Measure() {
  g_measured = true;
  if (RunArgs({"sh", "-c", "command -v Xvfb >/dev/null && command -v xdotool >/dev/null"}) != 0) {
    g_figures.why = "Xvfb or xdotool not installed";
    return;
  }
  const int number = 300 + static_cast<int>(getpid() % 300);
  const std::string display = ":" + std::to_string(number);
  const pid_t server = SpawnArgs({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  struct stat st {};
  for (int i = 0; i < 100 && stat(socket.c_str(), &st) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string out = "/tmp/qv-idle-bench-" + std::to_string(getpid()) + ".txt";
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  self.resize(n > 0 ? static_cast<size_t>(n) : 0);
  const std::string cmd = "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy '" + self + "' --sdl-idle-child > " + out;
  const int status = RunArgs({"sh", "-c", cmd});
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  FILE* f = std::fopen(out.c_str(), "r");
  if (f) {
    char line[256] = {};
    if (std::fgets(line, sizeof line, f) &&
        std::sscanf(line, "%lf %lf %lf %lf", &g_figures.messageCoreFraction, &g_figures.coreFraction,
                    &g_figures.clickMeanMs, &g_figures.clickMaxMs) == 4)
      g_figures.ok = true;
    std::fclose(f);
  }
  std::remove(out.c_str());
  if (!g_figures.ok) g_figures.why = "the game under Xvfb gave no figures (status " + std::to_string(status) + ")";
}

// The share of one core the child measured at a wait.
void ReportCoreFraction(benchmark::State& state, double Figures::*fraction) {
  if (!g_measured) Measure();
  for (auto _ : state) state.SetIterationTime(kCpuSeconds);
  if (!g_figures.ok) {
    state.SkipWithError(g_figures.why.c_str());
    return;
  }
  state.counters["core_fraction"] = g_figures.*fraction;
  state.counters["goal"] = 0.02;
}

void BM_Sdl_MessageWaitProcessorTime(benchmark::State& state) {
  ReportCoreFraction(state, &Figures::messageCoreFraction);
}
BENCHMARK(BM_Sdl_MessageWaitProcessorTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Sdl_ClickWaitProcessorTime(benchmark::State& state) { ReportCoreFraction(state, &Figures::coreFraction); }
BENCHMARK(BM_Sdl_ClickWaitProcessorTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Sdl_ClickToAnsweringPass(benchmark::State& state) {
  if (!g_measured) Measure();
  for (auto _ : state) state.SetIterationTime(g_figures.clickMeanMs / 1000.0);
  if (!g_figures.ok) {
    state.SkipWithError(g_figures.why.c_str());
    return;
  }
  state.counters["mean_ms"] = g_figures.clickMeanMs;
  state.counters["max_ms"] = g_figures.clickMaxMs;
  state.counters["goal_ms"] = 17;
}
BENCHMARK(BM_Sdl_ClickToAnsweringPass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The child: the game at a message's click wait, then at the script's, in a real window. Prints
// "MESSAGE_CORE_FRACTION CORE_FRACTION MEAN_MS MAX_MS".
int RunSdlIdleChild() {
  std::string folder;
  // A message waits inside its text; after the click every click ends the script's wait, and the
  // script goes straight back into the next one.
  if (!PrepareBenchGame(folder, "  LoadMessageWindow 0, 0, \"WIN.png\"\n"
                                "  OpenMessageWindow 0\n"
                                "  ShowMessage 1, 0, text \"クリックを待っています。\", wait\n"
                                "start:\n  WaitClick 1, 0\n  Goto start\n"))
    return 1;
  const std::vector<uint8_t> window(600 * 100 * 4, 0x40);
  if (!WriteCanvasPng(folder + "/GGD/WIN.png", window.data(), 600, 100, 600 * 4)) return 1;
  theApp.Options.GameFolder = folder;
  theApp.Options.DisplayChoice = AppOptions::Display::Window;
  if (!StartGame(theApp)) return 1;
  auto stepFor = [](double seconds, const auto& until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A loop asleep at a click wait wakes for an event only: a timer of the window (which the
    // game ignores) ends the period.
    if (g_mainWnd) g_mainWnd->SetTimer(kWakeTimer, static_cast<uint32_t>(seconds * 1000) + 1);
    while (std::chrono::steady_clock::now() < end) {
      if (!theApp.Step()) return false;
      if (until()) return true;
    }
    return false;
  };
  // The processor's share of the wall time over one measuring period at a wait.
  auto idleFraction = [&](const auto& waiting) {
    const double cpu0 = ProcessSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    stepFor(kCpuSeconds, [&] { return !waiting(); });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return (ProcessSeconds() - cpu0) / wall;
  };
  // Clicks in the middle of the window, held about as long as a player holds them.
  const WindowPos p = BenchWindowCentre();
  auto click = [&](int delayMs, std::atomic<uint32_t>& released) {
    return std::thread([&released, delayMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      RunArgs({"xdotool", "mousedown", "1"});
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      RunArgs({"xdotool", "mouseup", "1"});
      released = plat::TimeMs() | 1u;  // 0 means not yet
    });
  };
  // Start-up, the first scenario and its message; then let the window settle.
  if (!stepFor(10, AtMessageWait)) return 1;
  stepFor(1, [] { return false; });
  const double messageFraction = idleFraction(AtMessageWait);

  RunArgs({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y)});
  {
    std::atomic<uint32_t> released{0};
    std::thread clicker = click(40, released);
    const bool ended = stepFor(5, [] { return !AtMessageWait(); });
    clicker.join();
    if (!ended || !stepFor(10, AtClickWait)) return 1;
  }
  stepFor(1, [] { return false; });
  const double fraction = idleFraction(AtClickWait);

  double sum = 0, worst = 0;
  int answered = 0;
  for (int i = 0; i < kClicks; ++i) {
    std::atomic<uint32_t> released{0};
    std::thread clicker = click(40 + 7 * i, released);
    bool ended = false;
    uint32_t at = 0;
    stepFor(5, [&] {
      if (AtClickWait()) return false;
      at = plat::TimeMs();
      ended = true;
      return true;
    });
    clicker.join();
    if (ended) {
      const double ms = std::max(0.0, static_cast<double>(static_cast<int32_t>(at - released.load())));
      sum += ms;
      worst = std::max(worst, ms);
      ++answered;
    }
    stepFor(10, AtClickWait);
  }
  theApp.Finish();
  if (answered == 0) return 2;
  std::printf("%.5f %.5f %.3f %.3f\n", messageFraction, fraction, sum / answered, worst);
  return 0;
}
