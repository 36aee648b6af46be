// One pass of the main loop on the headless backend with nothing to do (no script step due, no
// animation, no input): the cost the game pays between messages. Goal: under 2 microseconds.
// The baseline is an empty loop body so the figure can be read against the machine.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "tools/isfasm/isfasm.h"

namespace {
bool PrepareGame(std::string& folder) {
  char templ[] = "/tmp/qv-bench-XXXXXX";
  if (!mkdtemp(templ)) return false;
  folder = templ;
  FILE* f = std::fopen((folder + "/ZIR.CHS").c_str(), "wb");
  if (!f) return false;
  std::fputs("[StartUpInfo]\r\nTITLE=Bench\r\n", f);
  std::fclose(f);
  for (const char* d : {"GGD", "CHT", "MIDI", "WMSC", "SE", "VOICE", "DATA"}) mkdir((folder + "/" + d).c_str(), 0755);
  // A scenario that waits: every pass finds nothing to do.
  const isfasm::Result start = isfasm::Assemble("start:\n  Wait 100000000\n  Goto start\n");
  if (!start.ok()) return false;
  FILE* isf = std::fopen((folder + "/CHT/START.isf").c_str(), "wb");
  if (!isf) return false;
  std::fwrite(start.file.data(), 1, start.file.size(), isf);
  std::fclose(isf);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return true;
}

bool g_started = false;

void BM_IdlePassNothingToDo(benchmark::State& state) {
  if (!g_started) {
    state.SkipWithError("the program did not start");
    return;
  }
  // One pass of the platform's loop: no event waits, so it runs one idle pass.
  bool running = true;
  for (auto _ : state) running = theApp.Step() && running;
  if (!running || g_quitRequested) state.SkipWithError("the main loop ended during the benchmark");
}
BENCHMARK(BM_IdlePassNothingToDo);

void BM_Baseline_EmptyLoop(benchmark::State& state) {
  long count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(++count);
}
BENCHMARK(BM_Baseline_EmptyLoop);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The program starts once for every run of the benchmark (it can start only once per process).
  std::string folder;
  if (PrepareGame(folder)) {
    theApp.Options.Headless = true;
    theApp.Options.GameFolder = folder;
    g_started = StartGame(theApp);
    // Let the scenario load and reach its wait.
    for (int i = 0; g_started && i < 100; ++i) theApp.Step();
  }
  benchmark::RunSpecifiedBenchmarks();
  if (g_started) theApp.Finish();
  benchmark::Shutdown();
  return 0;
}
