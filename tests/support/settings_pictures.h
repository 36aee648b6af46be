#pragma once
// The settings screen's pictures for tests, made by the picture writers: every control has its
// own 100 x 20 place on the screen; cell n of the parts is a block whose red is n (and whose green
// is a scramble of n, so that cells that follow each other stay apart through a blend's
// rounding); the page is one colour with a plain look of another; the descriptions all stand in
// one area below the controls; the mask names each control at its place.

#include <cstdint>
#include <vector>

#include "graphics/surface.h"
#include "tools/pictures/pic_writer.h"

namespace settingspics {

constexpr uint32_t kPageRed = 250;   // "op_h.ggp" everywhere but its plain look
constexpr uint32_t kPlainRed = 245;  // the plain look of an unusable control
constexpr int32_t kDescriptionY = 500;

inline SurfacePoint Place(int32_t button) { return {10 + (button % 6) * 130, 10 + (button / 6) * 30}; }
inline SurfacePoint Inside(int32_t button, int32_t dx = 5) { return {Place(button).x + dx, Place(button).y + 5}; }

// The control a cell of "op_p.ggp" belongs to.
inline int32_t OwnerOfPart(int32_t cell) {
  if (cell >= 1 && cell <= 20) return 21 + (cell - 1) / 4;
  const struct {
    int32_t first, last, button;
  } ranges[] = {{61, 63, 3},   {64, 66, 4},   {67, 69, 5},   {70, 72, 6},    {73, 75, 7},    {76, 78, 8},
                {79, 81, 9},   {82, 85, 10},  {86, 89, 15},  {90, 93, 11},   {94, 97, 12},   {98, 101, 13},
                {102, 104, 1}, {105, 107, 2}, {108, 111, 16}, {112, 115, 17}, {116, 119, 18}, {120, 123, 19},
                {124, 127, 20}, {128, 130, 0}, {131, 133, 14}};
  for (const auto& r : ranges)
    if (cell >= r.first && cell <= r.last) return r.button;
  return -1;
}

// The parts: cell n at its control's place.
inline uint32_t PartGreen(int32_t n) { return uint32_t(n * 37) & 0xFF; }
inline std::vector<uint8_t> PartsPicture(bool withCells = true, bool sliderMouseCells = true) {
  qvpic::Image image(800, 340, 0xFF000000);
  qvpic::GgpOptions o;
  o.cells.push_back({});
  for (int32_t n = 1; n <= 133; ++n) {
    const int16_t sx = static_cast<int16_t>(((n - 1) % 8) * 100), sy = static_cast<int16_t>(((n - 1) / 8) * 20);
    image.FillRect(sx, sy, 100, 20, 0xFF000040u | (uint32_t(n) << 16) | (PartGreen(n) << 8));
    const int32_t owner = OwnerOfPart(n);
    const SurfacePoint at = owner >= 0 ? Place(owner) : SurfacePoint{0, 580};
    qvpic::Cell c{static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), sx, sy, 100, 20};
    if (!sliderMouseCells && n == 113) c = {};  // the message speed slider's mouse cell
    o.cells.push_back(c);
  }
  if (!withCells) o.cells.clear();
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), o);
}

// The page: cell 1 the whole of it, cells 11..25 the plain looks (one block of kPlainRed).
inline std::vector<uint8_t> PagePicture() {
  qvpic::Image image(800, 600, 0xFF000000u | (kPageRed << 16));
  image.FillRect(0, 580, 100, 20, 0xFF000000u | (kPlainRed << 16));
  qvpic::GgpOptions o;
  o.cells.assign(26, {});
  o.cells[1] = {0, 0, 0, 0, 800, 600};
  for (int32_t b = 11; b <= 25; ++b) o.cells[static_cast<size_t>(b)] = {int16_t(Place(b).x), int16_t(Place(b).y), 0, 580, 100, 20};
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), o);
}

// Descriptions: cell n, red 200 + n, all over the area of cell 1.
inline std::vector<uint8_t> TextPicture() {
  qvpic::Image image(800, 40 * 50, 0xFF000000);
  qvpic::GgpOptions o;
  o.cells.push_back({});
  for (int32_t n = 1; n <= 38; ++n) {
    image.FillRect(0, 50 * (n - 1), 800, 50, 0xFF000000u | (uint32_t(200 + n) << 16));
    o.cells.push_back({0, kDescriptionY, 0, int16_t(50 * (n - 1)), 800, 50});
  }
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), o);
}

inline std::vector<uint8_t> Mask() {
  std::vector<uint8_t> indices(800 * 600, 255);
  for (int32_t b = 0; b <= 25; ++b)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) indices[size_t(Place(b).y + y) * 800 + size_t(Place(b).x + x)] = uint8_t(b);
  return qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), indices);
}

}  // namespace settingspics
