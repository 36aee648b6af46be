#pragma once
// A small cursor file for the smoke game and for tests.

#include <cstdint>
#include <vector>

#include "core/byte_io.h"

namespace smoke {

// A 32 x 32 cursor file: one 32-bit image, an arrow-ish triangle, hot spot at (1, 1).
inline std::vector<uint8_t> MakeCursorFile() {
  const int n = 32;
  ByteWriter dib;
  dib.u32(40);
  dib.i32(n);
  dib.i32(2 * n);  // XOR and AND masks
  dib.u16(1);
  dib.u16(32);
  dib.u32(0);
  dib.u32(0);
  dib.zeros(16);
  for (int y = n - 1; y >= 0; --y)  // bottom-up rows
    for (int x = 0; x < n; ++x) {
      const bool ink = x <= y && y < 24;
      dib.u32(ink ? 0xFFFFFFFFu : 0x00000000u);
    }
  dib.zeros(n * 4);  // AND mask: all zero (the alpha channel decides)
  ByteWriter f;
  f.u16(0);
  f.u16(2);  // cursor
  f.u16(1);
  f.u8(n);
  f.u8(n);
  f.u8(0);
  f.u8(0);
  f.u16(1);  // hot spot x
  f.u16(1);  // hot spot y
  f.u32(static_cast<uint32_t>(dib.size()));
  f.u32(22);
  f.bytes(dib.bytes().data(), dib.size());
  return f.bytes();
}

}  // namespace smoke
