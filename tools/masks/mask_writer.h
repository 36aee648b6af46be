#pragma once
// Writes rule masks: 8-bit Windows bitmap files with a grey palette, whose pixel bytes are the
// mask. Used by tests and the demo's build.

#include <cstdint>
#include <string>
#include <vector>

namespace qvmask {

// A mask, top row first, one byte a pixel.
struct Mask {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> values;

  Mask() = default;
  Mask(int32_t w, int32_t h, uint8_t value = 0);
  uint8_t& At(int32_t x, int32_t y) { return values[static_cast<size_t>(y) * width + x]; }
  uint8_t At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
  // 0 at the left edge to 255 at the right (or top to bottom).
  void HorizontalRamp();
  void VerticalRamp();
  // 255 at the centre down to 0 at the farthest corner.
  void Radial();
};

// The file's bytes: "BM" header, a 40-byte info header (8 bits, no compression), 256 grey palette
// entries, rows bottom-up (top-down with a negative height when `topDown`), each padded to 4.
std::vector<uint8_t> WriteMask(const Mask& mask, bool topDown = false);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qvmask
