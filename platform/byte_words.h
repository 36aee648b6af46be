#pragma once
// Eight bytes at a time: the tests on names that every data-set lookup runs (name checks, case
// folding, lookup keys) are done on 64-bit words. Inline, since they sit on the lookup path.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace byte_words {


inline constexpr uint64_t kEveryByte = 0x0101010101010101ull;
inline constexpr uint64_t kHighBits = 0x8080808080808080ull;

// n <= 8 bytes as a little-endian word (byte k in bits 8k..8k+7), the bytes past n zero.
inline uint64_t LoadLittle(const char* p, size_t n) {
  uint64_t w = 0;
  if (n == 8) {
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  for (size_t k = 0; k < n; ++k) w |= uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
  return w;
}

// 'A'..'Z' folded to 'a'..'z' in each of the eight bytes at once; every other byte (bytes of
// 0x80 and above included) unchanged. No byte's sum carries into its neighbour.
inline uint64_t FoldAsciiCase8(uint64_t x) {
  uint64_t low7 = x & (0x7F * kEveryByte);
  uint64_t atLeastA = low7 + (0x80 - 'A') * kEveryByte;
  uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kEveryByte;
  uint64_t upper = (atLeastA ^ aboveZ) & ~x & kHighBits;
  return x | (upper >> 2);
}

// The high bit of each byte set exactly where that byte of w is c (no borrow between bytes).
inline uint64_t BytesEqual(uint64_t w, unsigned char c) {
  constexpr uint64_t kLow7 = kEveryByte * 0x7F;
  uint64_t v = w ^ (kEveryByte * c);
  return ~(((v & kLow7) + kLow7) | v) & kHighBits;
}

}  // namespace byte_words
