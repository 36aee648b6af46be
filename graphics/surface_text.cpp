// Text drawn into surfaces: plain characters, characters smoothed by drawing them at twice the
// size over the background and averaging, and antialiased text written into the pixels and the
// alpha plane of transparent layers (the message windows).

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/helpers.h"
#include "core/language.h"
#include "graphics/surface.h"
#include "platform/font.h"
#include "platform/text.h"

namespace {

// The byte width of the character at p (NUL-terminated text).
int32_t CharBytes(const char* p) {
  // A byte below 0x80 stands alone. For a higher byte, the second argument says how many bytes may
  // be looked at: 1 when the terminator comes next, so a lead byte cut off at the end of the text
  // does not take the NUL with it and carry the loops past the end.
  if (static_cast<unsigned char>(p[0]) < 0x80) return 1;
  return CharWidthAt(p, p[1] ? 2 : 1);
}

// Positions from scripts may be anything; pen arithmetic is done in 64 bits and cut back here.
int32_t Pen(int64_t v) {
  // A quarter of the 32-bit range leaves headroom, so callers can still add a shadow offset or a
  // character extent to the result without signed overflow.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 4, INT32_MAX / 4));
}

// The description is doubled in 64 bits before the clamp, so a huge size cannot wrap. The sign of
// the height survives, a width of 0 stays 0, and a negative width becomes 0.
plat::FontSpec Doubled(const plat::Font& font) {
  plat::FontSpec desc = font.Desc();
  desc.height = static_cast<int32_t>(std::clamp<int64_t>(2 * static_cast<int64_t>(desc.height), -(1 << 20), 1 << 20));
  desc.width = static_cast<int32_t>(std::clamp<int64_t>(2 * static_cast<int64_t>(desc.width), 0, 1 << 20));
  return desc;
}

}  // namespace

int32_t CSurface::TextAdvance(const plat::Font& font, const char* text, int32_t bytes,
                              int32_t height) {
  // With the nominal rule and height 16, a one-byte character advances 8 pixels and a two-byte one
  // 16; odd products round down, so one byte at height 13 gives 6. Null text under language 1 also
  // takes this rule, as there is nothing to measure. An unlisted language gives 0.
  switch (LanguageIndex) {
    case 1:
      if (text && g_fixedAdvance == 0) return font.ExtentWidth(text, static_cast<size_t>(bytes));
      return Pen(static_cast<int64_t>(bytes) * height / 2);
    case 0:
    case 2:
    case 3:
      return Pen(static_cast<int64_t>(bytes) * height / 2);
    default:
      return 0;
  }
}

// The common loop behind the plain, spaced and shadowed calls. Each character is measured, drawn
// at the pen and stepped over, and the pen and total stay in 64 bits until they are used. Spacing
// follows the last character too.
int32_t CSurface::DrawTextRun(int32_t x, int32_t y, ColorRef color, const plat::Font& font,
                              int32_t height, const char* text, bool smooth, int32_t spacing,
                              bool shadow, ColorRef shadowColor, int32_t shadowDx,
                              int32_t shadowDy) {
  if (!text) return 0;
  int64_t pen = x, total = 0;
  const int32_t py = Pen(y);
  for (const char* p = text; *p;) {
    const int32_t n = CharBytes(p);
    const int32_t advance = TextAdvance(font, p, n, height);
    // Tested inside the loop rather than before it, so that the advance is still added up when
    // there is nothing to draw on.
    if (Is32()) {
      const int32_t px = Pen(pen);
      // The shadow goes down just before its own character, so the character covers it, but it can
      // fall on the characters already drawn to the left.
      if (shadow)
        plat::DrawChar(m_bitmap, px + shadowDx, py + shadowDy, font, p, static_cast<size_t>(n),
                       ColorRefBlue(shadowColor), ColorRefGreen(shadowColor),
                       ColorRefRed(shadowColor));
      if (smooth)
        DrawTextSupersampled(font, px, py, color, p, n);
      else
        plat::DrawChar(m_bitmap, px, py, font, p, static_cast<size_t>(n), ColorRefBlue(color),
                       ColorRefGreen(color), ColorRefRed(color));
    }
    pen += static_cast<int64_t>(advance) + spacing;
    total += static_cast<int64_t>(advance) + spacing;
    p += n;
  }
  RestoreCodePage();
  return Pen(total);
}

int32_t CSurface::DrawText(int32_t x, int32_t y, ColorRef color, const plat::Font& font,
                           int32_t height, const char* text, bool smooth) {
  return DrawTextRun(x, y, color, font, height, text, smooth, 0, false, 0, 0, 0);
}

int32_t CSurface::DrawTextRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                              const plat::Font& font, int32_t height, const char* text,
                              bool smooth) {
  return DrawText(x, y, MakeColorRef(red, green, blue), font, height, text, smooth);
}

int32_t CSurface::DrawTextSpaced(int32_t x, int32_t y, ColorRef color, const plat::Font& font,
                                 int32_t height, const char* text, bool smooth, int32_t spacing) {
  return DrawTextRun(x, y, color, font, height, text, smooth, spacing, false, 0, 0, 0);
}

int32_t CSurface::DrawTextSpacedRgb(int32_t x, int32_t y, uint8_t red, uint8_t green,
                                    uint8_t blue, const plat::Font& font, int32_t height,
                                    const char* text, bool smooth, int32_t spacing) {
  return DrawTextSpaced(x, y, MakeColorRef(red, green, blue), font, height, text, smooth, spacing);
}

int32_t CSurface::DrawTextShadow(int32_t x, int32_t y, ColorRef color, ColorRef shadowColor,
                                 const plat::Font& font, int32_t height, const char* text,
                                 bool shadow) {
  return DrawTextRun(x, y, color, font, height, text, false, 0, shadow, shadowColor, 2, 1);
}

// Copies the background at twice the size, draws the character over it with a doubled font and
// averages each 2 x 2 block back. A block without ink averages four equal values and so returns
// its own colour. Ink that reaches beyond the rounded extent is lost, since the work bitmap ends
// there.
int32_t CSurface::DrawTextSupersampled(const plat::Font& font, int32_t x, int32_t y,
                                       ColorRef color, const char* text, int32_t bytes) {
  if (!Is32() || !text || bytes <= 0) return -1;
  // The character's extent, rounded up to a multiple of 4.
  const int32_t cx = (font.ExtentWidth(text, static_cast<size_t>(bytes)) + 3) / 4 * 4;
  const int32_t cy = (font.ExtentHeight() + 3) / 4 * 4;
  if (cx <= 0 || cy <= 0) return 0;
  std::unique_ptr<plat::Font> big = font.WithSpec(Doubled(font));
  plat::Bitmap work;
  if (!big || !work.Create32(2 * cx, 2 * cy)) return -1;
  // The background under the character, doubled; only the part inside this surface is read.
  const plat::Rect area = plat::Intersect(plat::Rect{x, y, x + cx, y + cy}, m_bitmap.Bounds());
  // A character wholly off the surface counts as drawn, not as a failure.
  if (area.IsEmpty()) return 0;
  for (int32_t j = area.top; j < area.bottom; ++j) {
    const uint8_t* s = Row(j);
    uint8_t* d0 = work.Row(2 * (j - y));
    uint8_t* d1 = work.Row(2 * (j - y) + 1);
    for (int32_t i = area.left; i < area.right; ++i) {
      // Work coordinates are relative to the character's corner: the pixel at x + 3 fills work
      // columns 6 and 7, from byte 24.
      const size_t o = static_cast<size_t>(2 * (i - x)) * 4;
      std::memcpy(d0 + o, s + static_cast<size_t>(i) * 4, 4);
      std::memcpy(d0 + o + 4, s + static_cast<size_t>(i) * 4, 4);
      std::memcpy(d1 + o, s + static_cast<size_t>(i) * 4, 4);
      std::memcpy(d1 + o + 4, s + static_cast<size_t>(i) * 4, 4);
    }
  }
  plat::DrawChar(work, 0, 0, *big, text, static_cast<size_t>(bytes), ColorRefBlue(color),
                 ColorRefGreen(color), ColorRefRed(color));
  // 2 x 2 box filter back into the surface, only inside it.
  for (int32_t j = area.top; j < area.bottom; ++j) {
    const uint8_t* w0 = work.Row(2 * (j - y));
    const uint8_t* w1 = work.Row(2 * (j - y) + 1);
    uint8_t* d = Row(j);
    for (int32_t i = area.left; i < area.right; ++i) {
      const size_t o = static_cast<size_t>(2 * (i - x)) * 4;
      uint8_t* p = d + static_cast<size_t>(i) * 4;
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>((w0[o + k] + w0[o + 4 + k] + w1[o + k] + w1[o + 4 + k]) >> 2);
      // The fourth byte is cleared over the whole visible box, including pixels the character left
      // unchanged.
      p[3] = 0;
    }
  }
  return 0;
}

// The whole string is first collected as single bits in a picture twice the surface's size, then
// reduced in one pass, so overlapping characters merge before coverage is counted.
int32_t CSurface::DrawTextAlpha(int32_t x, int32_t y, ColorRef color, ColorRef shadowColor,
                                const plat::Font& font, int32_t height, const char* text,
                                bool shadow, GameRect* inked) {
  if (!Is32() || !HasAlphaPlane() || !text) return 0;
  const int32_t ww = 2 * Width(), wh = 2 * Height();
  // Rows are padded to whole 32-bit units: a surface 100 wide needs 200 bits, which gives 28
  // bytes.
  const int32_t stride = (ww + 31) / 32 * 4;
  std::unique_ptr<uint8_t[]> work(new (std::nothrow)
                                      uint8_t[static_cast<size_t>(stride) * wh]());
  std::unique_ptr<plat::Font> big = font.WithSpec(Doubled(font));
  if (!work || !big) {
    RestoreCodePage();
    return 0;
  }
  int64_t pen = x, total = 0;
  plat::Rect ink;
  for (const char* p = text; *p;) {
    const int32_t n = CharBytes(p);
    plat::DrawCharBits(work.get(), stride, ww, wh, Pen(2 * pen), Pen(2 * static_cast<int64_t>(y)),
                       *big, p, static_cast<size_t>(n), &ink);
    int32_t advance = TextAdvance(*big, p, n, height);
    // The pen counts surface pixels, whereas a width measured with the doubled font is in work
    // pixels.
    if (LanguageIndex == 1) advance /= 2;
    pen += advance;
    total += advance;
    p += n;
  }
  // Only the rows and columns the characters inked hold anything to reduce.
  if (!ink.IsEmpty()) {
    // Begins round down and ends round up, so partly inked pixels are kept. Ink from column 21 to
    // 50 gives bytes 2 to 7, which are surface columns 8 to 28.
    const int32_t rowBegin = ink.top / 2, rowEnd = (ink.bottom + 1) / 2;
    const int32_t byteBegin = ink.left / 8, byteEnd = (ink.right + 7) / 8;
    ReduceTextCoverageIn(work.get(), stride, color, shadowColor, shadow, rowBegin, rowEnd,
                         byteBegin, byteEnd);
    // Left unchanged when nothing was inked. The two-pixel margin is added even without a shadow,
    // so the rectangle may be larger than the ink.
    if (inked) {
      // The reduction writes inside those rows and bytes, and the shadow two pixels further.
      const GameRect written = rectutil::Intersect(
          {4 * byteBegin, rowBegin, 4 * byteEnd + 2, rowEnd + 2}, {0, 0, Width(), Height()});
      *inked = rectutil::Union(*inked, written);
    }
  }
  RestoreCodePage();
  return Pen(total);
}

void CSurface::ReduceTextCoverage(const uint8_t* work, int32_t workStride, ColorRef color,
                                  ColorRef shadowColor, bool shadow) {
  ReduceTextCoverageIn(work, workStride, color, shadowColor, shadow, 0, Height(), 0, workStride);
}

void CSurface::ReduceTextCoverageIn(const uint8_t* work, int32_t workStride, ColorRef color,
                                    ColorRef shadowColor, bool shadow, int32_t rowBegin,
                                    int32_t rowEnd, int32_t byteBegin, int32_t byteEnd) {
  if (!Is32() || !HasAlphaPlane() || !work) return;
  // Indexed by how many of a pixel's four work bits are set; a single one already gives 128.
  static constexpr uint8_t kAlpha[5] = {0, 128, 170, 212, 255};
  const int32_t w = Width(), h = Height();
  // A surface 10 wide has 20 bits a row, hence 3 bytes; the test on px below drops the last byte's
  // unused half.
  const int32_t columns = std::min({workStride, (2 * w + 7) / 8, byteEnd});
  rowBegin = std::max(rowBegin, 0);
  rowEnd = std::min(rowEnd, h);
  byteBegin = std::max(byteBegin, 0);
  const uint8_t tb = ColorRefBlue(color), tg = ColorRefGreen(color), tr = ColorRefRed(color);
  const uint8_t sb = ColorRefBlue(shadowColor), sg = ColorRefGreen(shadowColor),
                sr = ColorRefRed(shadowColor);
  uint8_t* plane = AlphaPlane();
  // The bottom row gets no text: rows are read in pairs and the last pair is not taken.
  for (int32_t r = rowBegin; r < rowEnd && r + 1 < h; ++r) {
    const uint8_t* row0 = work + static_cast<size_t>(2 * r) * workStride;
    const uint8_t* row1 = row0 + workStride;
    for (int32_t b = byteBegin; b < columns; ++b) {
      const uint8_t b0 = row0[b], b1 = row1[b];
      if ((b0 | b1) == 0) continue;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t px = 4 * b + k;
        if (px >= w) break;
        // Pixel k owns two neighbouring bits in both rows, from the top bit down. With b0 = 0xC0
        // and b1 = 0x80, pixel 0 counts 3 and gets alpha 212.
        const int hi = 7 - 2 * k, lo = 6 - 2 * k;
        const int c = ((b0 >> hi) & 1) + ((b0 >> lo) & 1) + ((b1 >> hi) & 1) + ((b1 >> lo) & 1);
        if (c == 0) continue;
        uint8_t* p = Row(r) + static_cast<size_t>(px) * 4;
        p[0] = tb;
        p[1] = tg;
        p[2] = tr;
        p[3] = kAlpha[c];
        plane[static_cast<size_t>(r) * w + px] = kAlpha[c];
        // The shadow lands two rows further down, in a row not yet visited, so text there later
        // overwrites it and no separate shadow pass is needed. Its alpha is 128 whatever the
        // coverage.
        if (shadow && px + 2 < w && r + 2 < h) {
          uint8_t* q = Row(r + 2) + static_cast<size_t>(px + 2) * 4;
          q[0] = sb;
          q[1] = sg;
          q[2] = sr;
          q[3] = 128;
          plane[static_cast<size_t>(r + 2) * w + px + 2] = 128;
        }
      }
    }
  }
}
