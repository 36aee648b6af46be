#pragma once
// Drawing characters of a Font into pictures. The engine's text calls draw one character at a
// time with the character cell's top-left corner at the given point, a transparent background
// and a solid text colour, as the platform's text output did.

#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/font.h"

namespace plat {

// One character of `length` code page bytes into a 32-bit bitmap: every pixel of the glyph's
// (monochrome) ink becomes blue, green, red with fourth byte 0. Clipped to the bitmap and, when
// given, to clip. Returns the character's advance.
int32_t DrawChar(Bitmap& dst, int32_t x, int32_t y, const Font& font, const char* bytes,
                 size_t length, uint8_t blue, uint8_t green, uint8_t red,
                 const Rect* clip = nullptr);

// The same into a 1-bit top-down picture (rows of `stride` bytes, most significant bit the
// leftmost pixel, `width` x `height` pixels): ink sets bits, nothing is cleared. `inked`, when
// given, grows to hold every bit the character set.
int32_t DrawCharBits(uint8_t* bits, int32_t stride, int32_t width, int32_t height, int32_t x,
                     int32_t y, const Font& font, const char* bytes, size_t length,
                     Rect* inked = nullptr);

}  // namespace plat
