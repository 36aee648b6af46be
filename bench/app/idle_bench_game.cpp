/*
 * Builds a temporary game folder, assembles the given scenario into its CHT/START.isf and points
 * two XDG variables at the folder. The benchmarks call it before StartGame.
 */
#include "bench/app/idle_bench_game.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/game_app.h"
#include "tools/isfasm/isfasm.h"

bool PrepareBenchGame(std::string& folder, const char* startScenario) {
  // mkdtemp overwrites the X characters in place, so this must be a writable array.
  char templ[] = "/tmp/qv-bench-XXXXXX";
  if (!mkdtemp(templ)) return false;
  folder = templ;
  FILE* f = std::fopen((folder + "/ZIR.CHS").c_str(), "wb");
  if (!f) return false;
  std::fputs("[StartUpInfo]\r\nTITLE=Bench\r\n", f);
  std::fclose(f);
  for (const char* d : {"GGD", "CHT", "MIDI", "WMSC", "SE", "VOICE", "DATA"}) mkdir((folder + "/" + d).c_str(), 0755);
  const isfasm::Result start = isfasm::Assemble(startScenario);
  if (!start.ok()) return false;
  FILE* isf = std::fopen((folder + "/CHT/START.isf").c_str(), "wb");
  if (!isf) return false;
  std::fwrite(start.file.data(), 1, start.file.size(), isf);
  std::fclose(isf);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return true;
}

// Adds half of the 800 x 600 client area to the window position.
WindowPos BenchWindowCentre() { return WindowPos{theApp.WindowLeft + 400, theApp.WindowTop + 300}; }
