#pragma once
// A small game for the main-loop benchmarks: a temporary game folder with a start-up file, the
// data-set folders and a first scenario written in the assembler's text.

#include <string>

// Writes the game and points the registry stand-in and the instance lock into it.
bool PrepareBenchGame(std::string& folder, const char* startScenario);

// The middle of the game window's client area on the desktop, as it is placed in window mode.
struct WindowPos {
  int x = 0;
  int y = 0;
};
WindowPos BenchWindowCentre();

// The SDL child of the idle-sleep benchmarks (idle_sleep_bench.cpp).
int RunSdlIdleChild();
