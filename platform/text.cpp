/*
 * Draws one character of a Font as solid ink, into either a 32-bit bitmap or a packed 1-bit
 * picture. Both entry points check their target and then give ForInk a lambda that writes a single
 * pixel. ForInk finds the glyph, places and clips it, so the lambdas need no bounds test of their
 * own. The result is the advance, or 0 when the target is refused or there is no glyph.
 */
#include "platform/text.h"

#include <algorithm>

namespace plat {

namespace {

// Calls put(px, py) for every inked pixel of the character's glyph placed with its cell's
// top-left at (x, y), cut to [0, width) x [0, height) and the optional clip.
// `inked`, when given, grows to hold the glyph's area that was visited.
template <typename Put>
int32_t ForInk(int32_t x, int32_t y, int32_t width, int32_t height, const Rect* clip,
               const Font& font, const char* bytes, size_t length, Put put,
               Rect* inked = nullptr) {
  GlyphImage g;
  if (!bytes || length == 0 || !font.Glyph(bytes, length, true, g)) return 0;
  Rect bounds{0, 0, width, height};
  if (clip) bounds = Intersect(bounds, *clip);
  // g.top counts upwards from the baseline: with y 10, ascent 20 and g.top 15 the baseline is row
  // 30 and the glyph starts at row 15. The 64-bit sums keep extreme positions from wrapping.
  const int64_t baseline = static_cast<int64_t>(y) + font.Metrics().ascent;
  const int64_t ox = static_cast<int64_t>(x) + g.left;
  const int64_t oy = baseline - g.top;
  // A glyph wholly outside the bounds gives an empty range: nothing is drawn, but the advance is
  // still returned.
  const int64_t x0 = std::max<int64_t>(ox, bounds.left), x1 = std::min<int64_t>(ox + g.width, bounds.right);
  const int64_t y0 = std::max<int64_t>(oy, bounds.top), y1 = std::min<int64_t>(oy + g.height, bounds.bottom);
  for (int64_t py = y0; py < y1; ++py)
    for (int64_t px = x0; px < x1; ++px)
      if (g.At(static_cast<int32_t>(px - ox), static_cast<int32_t>(py - oy)) >= 128)
        put(static_cast<int32_t>(px), static_cast<int32_t>(py));
  if (inked && x0 < x1 && y0 < y1) {
    const Rect area{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                    static_cast<int32_t>(y1)};
    // An empty rectangle is replaced, not merged, or its corner would stretch the result.
    if (inked->IsEmpty()) {
      *inked = area;
    } else {
      inked->left = std::min(inked->left, area.left);
      inked->top = std::min(inked->top, area.top);
      inked->right = std::max(inked->right, area.right);
      inked->bottom = std::max(inked->bottom, area.bottom);
    }
  }
  return g.advance;
}

}  // namespace

int32_t DrawChar(Bitmap& dst, int32_t x, int32_t y, const Font& font, const char* bytes,
                 size_t length, uint8_t blue, uint8_t green, uint8_t red, const Rect* clip) {
  if (!dst.IsValid() || dst.BitsPerPixel() != 32) return 0;
  return ForInk(x, y, dst.Width(), dst.Height(), clip, font, bytes, length,
                [&](int32_t px, int32_t py) {
                  uint8_t* p = dst.Row(py) + static_cast<size_t>(px) * 4;
                  p[0] = blue;
                  p[1] = green;
                  p[2] = red;
                  p[3] = 0;
                });
}

int32_t DrawCharBits(uint8_t* bits, int32_t stride, int32_t width, int32_t height, int32_t x,
                     int32_t y, const Font& font, const char* bytes, size_t length, Rect* inked) {
  if (!bits || stride <= 0 || width <= 0 || height <= 0 || width > stride * 8) return 0;
  return ForInk(x, y, width, height, nullptr, font, bytes, length, [&](int32_t px, int32_t py) {
    // Pixel 10 lies in byte 1 under mask 0x80 >> 2 = 0x20.
    bits[static_cast<size_t>(py) * stride + (px >> 3)] |= static_cast<uint8_t>(0x80 >> (px & 7));
  }, inked);
}

}  // namespace plat
