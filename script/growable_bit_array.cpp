/*
 * Packs bits eight to a byte, lowest bit first; SetBit lengthens the vector through Grow with
 * zeroed bytes, so a bit never set reads as 0.
 */
#include "script/growable_bit_array.h"

#include <new>

CGrowableBitArray::CGrowableBitArray() : bytes_(kInitialBytes, 0) {}

bool CGrowableBitArray::Grow(uint32_t n) {
  // Testing n alone first keeps the sum from wrapping.
  if (n > kMaxBits / 8 || bytes_.size() + n > kMaxBits / 8) return false;
  try {
    bytes_.resize(bytes_.size() + n, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int CGrowableBitArray::GetBit(uint32_t i) const {
  if (i >= BitCount()) return 0;
  return (bytes_[i >> 3] >> (i & 7)) & 1;
}

bool CGrowableBitArray::SetBit(uint32_t i, int b) {
  if (i >= BitCount()) {
    if (i >= kMaxBits) return false;
    // Enough whole 32-byte steps to hold bit i.
    uint32_t needed = ((i >> 3) + 1 + 31) / 32 * 32;
    // With 256 bytes held, bit 2048 gives needed = 288, so 32 are added.
    if (!Grow(needed - ByteSize())) return false;
  }
  uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
  if (b) bytes_[i >> 3] |= mask;
  else bytes_[i >> 3] &= static_cast<uint8_t>(~mask);
  return true;
}
