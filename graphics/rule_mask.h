#pragma once
// Rule masks: 8-bit bitmap files whose pixel bytes (not their palette) say when each pixel of a
// rule transition changes. The header's width and height are read at offsets 18 and 22, the
// palette is skipped, and the rows (bottom row first, each padded to 4 bytes) start at 1078.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rule_mask {

inline constexpr size_t kWidthOffset = 18;
inline constexpr size_t kHeightOffset = 22;
inline constexpr size_t kPixelsOffset = 1078;  // 14 + 40 + 1024
// Masks larger than this on a side are refused (a screen is 800 x 600).
inline constexpr int32_t kMaxSide = 16384;

// A mask's bytes, top row first, `width` bytes a row.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> values;
};

// False (and `out` empty) when the bytes are not a mask this engine can read: shorter than the
// header and palette, a width or height of 0 or beyond kMaxSide, or rows that do not fit in the
// file. A negative height is a top-down mask.
bool Read(const uint8_t* data, size_t size, Image& out);

// Padded row size of a mask row in the file.
inline size_t RowStride(int32_t width) { return (static_cast<size_t>(width) + 3) & ~size_t{3}; }

}  // namespace rule_mask
