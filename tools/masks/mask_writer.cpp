/*
 * Builds 8-bit greyscale gradients in memory and serialises them as uncompressed BMP bytes. Each
 * fill overwrites the whole mask, so the last one wins. Encoding only reads the mask and is
 * separate from disk output, so the bytes can be examined without creating a file.
 */
#include "tools/masks/mask_writer.h"

#include <cmath>
#include <cstdio>

namespace qvmask {

Mask::Mask(int32_t w, int32_t h, uint8_t value)
    : width(w), height(h), values(static_cast<size_t>(w) * h, value) {}

// Multiplying before dividing keeps the steps even: width 5 gives 0, 63, 127, 191, 255. A single
// column gets 0, avoiding division by zero.
void Mask::HorizontalRamp() {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      At(x, y) = static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
}

void Mask::VerticalRamp() {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      At(x, y) = static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
}

void Mask::Radial() {
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
  const double far = std::sqrt(cx * cx + cy * cy);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      // White at the centre, 0 at the corners; a 1x1 mask has far == 0 and becomes 255.
      At(x, y) = static_cast<uint8_t>(far > 0 ? 255 - std::lround(d * 255 / far) : 255);
    }
}

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
}  // namespace

std::vector<uint8_t> WriteMask(const Mask& mask, bool topDown) {
  // BMP rows are padded to multiples of four bytes: width 5 gives stride 8.
  const uint32_t stride = (static_cast<uint32_t>(mask.width) + 3) & ~3u;
  const uint32_t image = stride * static_cast<uint32_t>(mask.height);
  std::vector<uint8_t> b;
  b.reserve(1078 + image);
  b.push_back('B');
  b.push_back('M');
  // 1078 is 14 + 40 header bytes plus the 1024-byte palette.
  Put32(b, 1078 + image);
  Put32(b, 0);
  Put32(b, 1078);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(mask.width));
  Put32(b, static_cast<uint32_t>(topDown ? -mask.height : mask.height));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 0);
  Put32(b, image);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 256);
  Put32(b, 0);
  for (uint32_t i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) b.push_back(static_cast<uint8_t>(i));
    b.push_back(0);
  }
  for (int32_t row = 0; row < mask.height; ++row) {
    // Row order must match the height's sign above: negative means top row first.
    const int32_t y = topDown ? row : mask.height - 1 - row;
    for (int32_t x = 0; x < mask.width; ++x) b.push_back(mask.At(x, y));
    for (uint32_t pad = static_cast<uint32_t>(mask.width); pad < stride; ++pad) b.push_back(0);
  }
  return b;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first so that it happens even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace qvmask
