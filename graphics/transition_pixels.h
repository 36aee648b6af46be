#pragma once
// Pixel access shared by the transitions that write straight into the display page: a source
// pixel as the four bytes it lands as (32-bit sources as they are, 8-bit ones as their palette
// entry), and the pixel copy of the scratch rectangle.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"

namespace transition_pixels {

// An 8-bit source without a palette (never made by the decoders) reads as black.
inline const plat::PaletteEntry* PaletteOf(const CSurface* surface) {
  static const plat::PaletteEntry kBlack[256] = {};
  const plat::PaletteEntry* p = surface ? surface->Palette() : nullptr;
  return p ? p : kBlack;
}

// The four bytes of an 8-bit index as they land on a 32-bit page.
inline void FromPalette(const plat::PaletteEntry* palette, uint8_t index, uint8_t* out) {
  const plat::PaletteEntry& e = palette[index];
  out[0] = e.blue;
  out[1] = e.green;
  out[2] = e.red;
  out[3] = e.reserved;
}

// Pixels of the scratch rectangle, relative to its top-left corner.
struct ScratchPixels {
  const TransitionScratch& s;
  const plat::PaletteEntry* palette;

  explicit ScratchPixels(const CScreenManager& sm)
      : s(sm.Scratch()), palette(PaletteOf(sm.GetPage(sm.Scratch().srcPage))) {}

  uint8_t* Dest(int32_t col, int32_t row) const {
    return s.dstPixels + static_cast<ptrdiff_t>(row) * s.dstStride + static_cast<ptrdiff_t>(col) * 4;
  }
  // The source pixel's four bytes into `out`.
  void Source(int32_t col, int32_t row, uint8_t* out) const {
    const uint8_t* p = s.srcPixels + static_cast<ptrdiff_t>(row) * s.srcStride;
    if (s.srcBytesPerPixel == 1) {
      FromPalette(palette, p[col], out);
    } else {
      std::memcpy(out, p + static_cast<ptrdiff_t>(col) * 4, 4);
    }
  }
  void Copy(int32_t col, int32_t row) const { Source(col, row, Dest(col, row)); }
};

}  // namespace transition_pixels
