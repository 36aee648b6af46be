/*
 * Turns the bytes of a mask file into a tightly packed, top-down image, checking each size against
 * the buffer before a pixel is copied.
 */
#include "graphics/rule_mask.h"

#include <algorithm>

#include "core/byte_io.h"

namespace rule_mask {

bool Read(const uint8_t* data, size_t size, Image& out) {
  out = Image{};
  if (!data || size < kPixelsOffset) return false;
  ByteReader in(data, size);
  in.seek(kWidthOffset);
  const int32_t width = in.i32();
  const int32_t stored = in.i32();
  if (!in.ok() || width <= 0 || width > kMaxSide || stored == 0 || stored < -kMaxSide ||
      stored > kMaxSide) {
    return false;
  }
  const bool topDown = stored < 0;
  const int32_t height = topDown ? -stored : stored;
  const size_t stride = RowStride(width);
  // 64-bit: the sides are bounded, the product is checked against what the file holds.
  const uint64_t need = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  // The subtraction cannot wrap, because a buffer shorter than kPixelsOffset was refused above.
  if (need > size - kPixelsOffset) return false;
  out.width = width;
  out.height = height;
  out.values.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    // With a height of 3 stored bottom-up, file row 0 lands in image row 2.
    const int32_t y = topDown ? row : height - 1 - row;
    const uint8_t* src = data + kPixelsOffset + static_cast<size_t>(row) * stride;
    std::copy(src, src + width, out.values.begin() + static_cast<size_t>(y) * width);
  }
  return true;
}

}  // namespace rule_mask
