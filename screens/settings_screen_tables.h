#pragma once
// The settings screen's fixed tables: the keyboard neighbours with the Tab order, the sliders and
// the description pictures of the controls.

#include <array>
#include <cstdint>

namespace settings_screen {

// Picture slots and the names read into them.
inline constexpr int32_t kCanvasSlot = 0;
inline constexpr int32_t kPageSlot = 1;  // "op_h.ggp": the page and the plain looks
inline constexpr int32_t kPartsSlot = 2;  // "op_p.ggp": the looks of the controls
inline constexpr int32_t kTextSlot = 3;  // "set_txt.ggp": the descriptions
inline constexpr int32_t kComposeSlot = 5;
inline constexpr int32_t kBeforeSlot = 6;  // the game display from before
inline constexpr int32_t kGamePageSlot = 7;
inline constexpr int32_t kGamePageKind = 4;  // page 0 of the screen manager
inline constexpr const char* kNames[] = {"op_h.ggp", "op_p.ggp", "set_txt.ggp", "", "op_s.GGD"};
inline constexpr uint32_t kFadeMs = 400;
inline constexpr int32_t kOpeningCursor = 3;

// Up, down, left, right, the second four, Tab, Shift+Tab: one row per button 0..35.
struct NavigationRow {
  uint8_t up, down, left, right, secondUp, secondDown, secondLeft, secondRight, tab, shiftTab;
};
inline constexpr std::array<NavigationRow, 36> kNavigation = {{
    {17, 11, 2, 1, 17, 11, 2, 1, 11, 17},    {31, 3, 0, 2, 31, 3, 0, 2, 2, 21},
    {34, 3, 1, 0, 34, 3, 1, 0, 3, 1},        {1, 5, 4, 4, 4, 4, 4, 4, 5, 2},
    {1, 7, 3, 3, 3, 3, 3, 3, 5, 2},          {3, 8, 7, 6, 6, 6, 7, 6, 8, 3},
    {3, 8, 5, 7, 5, 7, 5, 7, 8, 3},          {4, 9, 6, 5, 6, 6, 6, 5, 8, 3},
    {5, 10, 9, 9, 9, 9, 9, 9, 15, 5},        {7, 10, 8, 8, 8, 8, 8, 8, 15, 5},
    {8, 15, 10, 10, 8, 15, 10, 10, 15, 5},   {0, 18, 18, 18, 0, 18, 11, 11, 12, 0},
    {18, 19, 19, 19, 18, 19, 12, 12, 13, 11}, {19, 20, 20, 14, 19, 20, 13, 13, 21, 12},
    {19, 20, 13, 20, 19, 20, 13, 20, 21, 12}, {10, 16, 15, 15, 10, 16, 15, 15, 16, 8},
    {15, 17, 16, 16, 15, 17, 16, 16, 17, 15}, {16, 0, 17, 17, 16, 0, 17, 17, 0, 16},
    {11, 12, 18, 18, 11, 12, 11, 11, 12, 0}, {12, 13, 19, 19, 12, 13, 12, 12, 13, 11},
    {13, 21, 20, 20, 13, 21, 13, 13, 21, 12}, {20, 26, 35, 22, 20, 26, 35, 22, 1, 13},
    {20, 27, 21, 23, 20, 27, 21, 23, 1, 13}, {20, 28, 22, 24, 20, 28, 22, 24, 1, 13},
    {20, 29, 23, 25, 20, 29, 23, 25, 1, 13}, {20, 30, 24, 26, 20, 30, 24, 26, 1, 13},
    {21, 31, 25, 27, 21, 31, 25, 27, 1, 13}, {22, 32, 26, 28, 22, 32, 26, 28, 1, 13},
    {23, 33, 27, 29, 23, 33, 27, 29, 1, 13}, {24, 34, 28, 30, 24, 34, 28, 30, 1, 13},
    {25, 35, 29, 31, 25, 35, 29, 31, 1, 13}, {26, 1, 30, 32, 26, 1, 30, 32, 1, 13},
    {27, 1, 31, 33, 27, 1, 31, 33, 1, 13},   {28, 1, 32, 34, 28, 1, 32, 34, 1, 13},
    {29, 2, 33, 35, 29, 2, 33, 35, 1, 13},   {30, 2, 34, 21, 30, 2, 34, 21, 1, 13},
}};

// Sliders 16..20: the maximum, the track and bar cells by look (normal, hover, pressed), the
// plain cell of "op_h.ggp", the cell whose place and width the pointer is measured against, and
// the steps of the arrow keys and of PageUp and PageDown.
struct SliderSpec {
  int32_t maximum;
  std::array<int32_t, 3> track;
  std::array<int32_t, 3> bar;
  int32_t plain;
  int32_t mouseCell;
  int32_t step;
  int32_t pageStep;
};
inline constexpr int32_t kFirstSlider = 16;
inline constexpr std::array<SliderSpec, 5> kSliders = {{
    {50, {108, 110, 110}, {109, 111, 111}, 16, 108, 1, 8},
    {128, {112, 114, 114}, {113, 115, 115}, 17, 113, 1, 32},
    {255, {116, 118, 118}, {117, 119, 119}, 18, 116, 8, 64},
    {255, {120, 122, 122}, {121, 123, 123}, 19, 120, 8, 64},
    {255, {124, 126, 126}, {125, 127, 127}, 20, 124, 8, 64},
}};

// The description cell of "set_txt.ggp" shown for a button (-1 none); cell 1's area is where
// every description stands.
inline constexpr int32_t kDescriptionArea = 1;
inline constexpr int32_t Description(int32_t button) {
  constexpr std::array<int32_t, 26> kCells = {34, 35, 36, 1,  2,  3,  4,  5,  6,  7,  8,  12, 14,
                                              16, 18, 9,  10, 11, 13, 15, 17, 19, 20, 21, 22, 23};
  if (button >= 0 && button < static_cast<int32_t>(kCells.size())) return kCells[static_cast<size_t>(button)];
  if (button == 37 || button == 38) return button;
  return -1;
}

}  // namespace settings_screen
