#pragma once
// The main window's choice hotspots as the script defines them: 64 rectangles, each enabled by a
// script flag or variable and highlighted in its own colour, and one arrow-key navigation record
// per slot. The interpreter fills them (through its host); the main window hit-tests and walks
// them.

#include <cstdint>

constexpr int kHotspotSlots = 64;

struct HotspotRecord {
  // A point is inside when left <= x < right and top <= y < bottom (client coordinates).
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint8_t kind = 0;  // 0: enabled while flag `id` is set; else while variable `id` is not 0
  uint16_t id = 0;
  uint8_t colour[3] = {};  // blue, green, red
  uint8_t highlighted = 0;
};

// Neighbour order within each group of four: up, down, left, right.
struct NavigationRecord {
  uint8_t first[4] = {};   // where an arrow key goes from this hotspot
  uint8_t onward[4] = {};  // where to go on from there when that slot is not enabled
  uint8_t valid = 0;       // 1 once the script has set the record
};
