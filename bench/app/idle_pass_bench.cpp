// One pass of the main loop on the headless backend with nothing to do (no script step due, no
// animation, no input): the cost the game pays between messages. Goal: under 2 microseconds.
// The baseline is an empty loop body so the figure can be read against the machine.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "bench/app/idle_bench_game.h"

namespace {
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
  if (argc > 1 && std::strcmp(argv[1], "--sdl-idle-child") == 0) return RunSdlIdleChild();
  benchmark::Initialize(&argc, argv);
  // The program starts once for every run of the benchmark (it can start only once per process).
  std::string folder;
  // A scenario that waits: every pass finds nothing to do.
  if (PrepareBenchGame(folder, "start:\n  Wait 100000000\n  Goto start\n")) {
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
