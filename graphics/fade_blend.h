#pragma once
// The pixel work of the fades and cross-fades: kept copies of the pictures, the blend level from
// the elapsed time, and one checkerboard half of a frame.

#include <cstdint>
#include <memory>

#include "graphics/surface.h"

namespace plat {
class Canvas;
}

namespace fade_blend {

// A copy of a 32-bit surface's blue, green and red bytes, one 32-bit word a pixel (fourth byte
// 0). Each row keeps its pixels of even x first, then those of odd x, so that one checkerboard
// half of a row is one run of memory.
class Picture {
 public:
  // False when the memory cannot be had or the surface is not 32-bit.
  bool Take(const CSurface& surface);
  // Writes blue, green and red back into a surface of the same size; the fourth bytes stay.
  void PutBack(CSurface& surface) const;
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The pixels of row y whose x has the parity `odd` (x = odd, odd + 2, ...), and their count.
  const uint32_t* Half(int32_t y, int odd) const {
    return pixels_.get() + static_cast<size_t>(y) * width_ + (odd ? (width_ + 1) / 2 : 0);
  }
  int32_t HalfCount(int odd) const { return odd ? width_ / 2 : (width_ + 1) / 2; }

 private:
  std::unique_ptr<uint32_t[]> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// 255 once more than `duration` ms have passed (and always for a duration of 0), else
// elapsed x 255 / duration.
uint8_t Level(uint32_t elapsed, uint32_t duration);

// Where a finished frame goes as well: each row, once computed, is copied to `canvas` at
// (x, y) + its row (cut to the canvas), while it is still in the cache.
struct FrameOutput {
  plat::Canvas* canvas = nullptr;
  int32_t x = 0;
  int32_t y = 0;
};

// One half of a colour-fade frame: the pixels whose x + y has the parity `parity` (1 odd,
// 0 even) become colour x (255 - weight) / 255 + picture x weight / 255, byte by byte.
void ColourFrame(CSurface& frame, const Picture& picture, uint8_t red, uint8_t green,
                 uint8_t blue, uint8_t weight, int parity, const FrameOutput& out = {});

// One half of a cross-fade frame: old - old x level / 255 + next x level / 255, byte by byte.
void CrossFrame(CSurface& frame, const Picture& old, const Picture& next, uint8_t level,
                int parity, const FrameOutput& out = {});

}  // namespace fade_blend
