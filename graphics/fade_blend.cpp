// Frame computation of the fades: three (colour fades) or two (cross-fades) 256-entry tables a
// frame, then half of the pixels through them.

#include "graphics/fade_blend.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/canvas.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fade_blend {

bool Picture::Take(const CSurface& surface) {
  pixels_.reset();
  width_ = height_ = 0;
  if (!surface.Is32()) return false;
  const int32_t w = surface.Width();
  const int32_t h = surface.Height();
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  pixels_.reset(new (std::nothrow) uint32_t[count]);
  if (!pixels_) return false;
  width_ = w;
  height_ = h;
  const int32_t evens = (w + 1) / 2;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = surface.Row(y);
    uint32_t* d = pixels_.get() + static_cast<size_t>(y) * w;
    for (int32_t x = 0; x < w; ++x, s += 4) {
      d[(x & 1) ? evens + x / 2 : x / 2] =
          uint32_t{s[0]} | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16);
    }
  }
  return true;
}

void Picture::PutBack(CSurface& surface) const {
  if (!pixels_ || !surface.Is32() || surface.Width() != width_ || surface.Height() != height_) {
    return;
  }
  const int32_t evens = (width_ + 1) / 2;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* d = surface.Row(y);
    const uint32_t* s = pixels_.get() + static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < width_; ++x, d += 4) {
      const uint32_t p = s[(x & 1) ? evens + x / 2 : x / 2];
      d[0] = static_cast<uint8_t>(p);
      d[1] = static_cast<uint8_t>(p >> 8);
      d[2] = static_cast<uint8_t>(p >> 16);
    }
  }
}

uint8_t Level(uint32_t elapsed, uint32_t duration) {
  if (duration == 0 || elapsed > duration) return 255;
  const uint64_t level = uint64_t{elapsed} * 255 / duration;
  return static_cast<uint8_t>(level > 255 ? 255 : level);
}

namespace {

#if defined(__SSE2__)
// floor(v / 255) for v in 0..65534, in 16-bit lanes: ((v + 1) * 257) >> 16.
inline __m128i Div255(__m128i v) {
  return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// Writes four results r0..r3 to frame pixels first, first + 2, first + 4, first + 6 of the
// eight pixels at `dst` (first 0 or 1), keeping the other pixels and every fourth byte.
inline void Scatter(uint8_t* dst, __m128i r, int first) {
  const __m128i mask = first ? _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0)
                             : _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  __m128i* p = reinterpret_cast<__m128i*>(dst);
  const __m128i f0 = _mm_loadu_si128(p);
  const __m128i f1 = _mm_loadu_si128(p + 1);
  const __m128i lo = _mm_unpacklo_epi32(r, r);  // r0 r0 r1 r1
  const __m128i hi = _mm_unpackhi_epi32(r, r);  // r2 r2 r3 r3
  _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(lo, mask), _mm_andnot_si128(mask, f0)));
  _mm_storeu_si128(p + 1, _mm_or_si128(_mm_and_si128(hi, mask), _mm_andnot_si128(mask, f1)));
}
#endif

// Runs over the pixels of one checkerboard half of a frame: for each row, `simd(row, i, first)`
// handles pixels i..i+3 of the half (frame x = first + 2i ...) while eight frame pixels from
// x = 2i lie inside the row, and `scalar(row, i, x)` the rest.
// Copies frame row y to the output canvas, cut to it.
void OutputRow(const CSurface& frame, int32_t y, const FrameOutput& out) {
  plat::Canvas& c = *out.canvas;
  const int32_t cy = out.y + y;
  if (cy < 0 || cy >= c.Height()) return;
  const int32_t left = std::max(0, out.x);
  const int32_t right = std::min(c.Width(), out.x + frame.Width());
  if (right <= left) return;
  std::memcpy(c.Row(cy) + static_cast<size_t>(left) * 4,
              frame.Row(y) + static_cast<size_t>(left - out.x) * 4,
              static_cast<size_t>(right - left) * 4);
}

template <typename Simd, typename Scalar>
void ForHalf(CSurface& frame, int32_t w, int32_t h, int parity, int32_t halfCount0,
             int32_t halfCount1, const FrameOutput& out, Simd simd, Scalar scalar) {
  for (int32_t y = 0; y < h; ++y) {
    const int first = (y + parity) & 1;
    const int32_t count = first ? halfCount1 : halfCount0;
    uint8_t* row = frame.Row(y);
    int32_t i = 0;
#if defined(__SSE2__)
    for (; 2 * i + 8 <= w && i + 4 <= count; i += 4) simd(y, row, i, first);
#else
    (void)simd;
#endif
    for (; i < count; ++i) {
      const int32_t x = first + 2 * i;
      if (x >= w) break;
      scalar(y, row, i, x, first);
    }
    if (out.canvas) OutputRow(frame, y, out);
  }
  if (out.canvas) {
    for (int32_t y = h; y < frame.Height(); ++y) OutputRow(frame, y, out);
  }
}

}  // namespace

void ColourFrame(CSurface& frame, const Picture& picture, uint8_t red, uint8_t green,
                 uint8_t blue, uint8_t weight, int parity, const FrameOutput& out) {
  const int32_t w = std::min(frame.Width(), picture.Width());
  const int32_t h = std::min(frame.Height(), picture.Height());
  if (!frame.Is32() || w <= 0 || h <= 0) return;
  uint8_t tr[256], tg[256], tb[256];
  const unsigned v = weight;
  const unsigned iv = 255 - v;
  for (unsigned i = 0; i < 256; ++i) {
    tr[i] = static_cast<uint8_t>((red * iv + i * v) / 255);
    tg[i] = static_cast<uint8_t>((green * iv + i * v) / 255);
    tb[i] = static_cast<uint8_t>((blue * iv + i * v) / 255);
  }
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i vw = _mm_set1_epi16(static_cast<int16_t>(v));
  const auto cb = static_cast<int16_t>(blue * iv);
  const auto cg = static_cast<int16_t>(green * iv);
  const auto cr = static_cast<int16_t>(red * iv);
  const __m128i base = _mm_set_epi16(0, cr, cg, cb, 0, cr, cg, cb);
#endif
  ForHalf(
      frame, w, h, parity, picture.HalfCount(0), picture.HalfCount(1), out,
      [&](int32_t y, uint8_t* row, int32_t i, int first) {
#if defined(__SSE2__)
        const __m128i p =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture.Half(y, first) + i));
        const __m128i lo =
            Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), vw), base));
        const __m128i hi =
            Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), vw), base));
        Scatter(row + static_cast<size_t>(2 * i) * 4, _mm_packus_epi16(lo, hi), first);
#else
        (void)y, (void)row, (void)i, (void)first;
#endif
      },
      [&](int32_t y, uint8_t* row, int32_t i, int32_t x, int first) {
        const uint32_t p = picture.Half(y, first)[i];
        uint8_t* d = row + static_cast<size_t>(x) * 4;
        d[0] = tb[p & 0xFF];
        d[1] = tg[(p >> 8) & 0xFF];
        d[2] = tr[(p >> 16) & 0xFF];
      });
}

void CrossFrame(CSurface& frame, const Picture& old, const Picture& next, uint8_t level,
                int parity, const FrameOutput& out) {
  const int32_t w = std::min({frame.Width(), old.Width(), next.Width()});
  const int32_t h = std::min({frame.Height(), old.Height(), next.Height()});
  if (!frame.Is32() || w <= 0 || h <= 0 || old.Width() != next.Width()) return;
  uint8_t a[256], b[256];
  for (unsigned i = 0; i < 256; ++i) {
    a[i] = static_cast<uint8_t>(i * level / 255);
    b[i] = static_cast<uint8_t>(i - a[i]);
  }
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i lv = _mm_set1_epi16(level);
#endif
  ForHalf(
      frame, w, h, parity, old.HalfCount(0), old.HalfCount(1), out,
      [&](int32_t y, uint8_t* row, int32_t i, int first) {
#if defined(__SSE2__)
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old.Half(y, first) + i));
        const __m128i n =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(next.Half(y, first) + i));
        const __m128i olo = _mm_unpacklo_epi8(o, zero);
        const __m128i ohi = _mm_unpackhi_epi8(o, zero);
        const __m128i rlo = _mm_add_epi16(_mm_sub_epi16(olo, Div255(_mm_mullo_epi16(olo, lv))),
                                          Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(n, zero), lv)));
        const __m128i rhi = _mm_add_epi16(_mm_sub_epi16(ohi, Div255(_mm_mullo_epi16(ohi, lv))),
                                          Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(n, zero), lv)));
        Scatter(row + static_cast<size_t>(2 * i) * 4, _mm_packus_epi16(rlo, rhi), first);
#else
        (void)y, (void)row, (void)i, (void)first;
#endif
      },
      [&](int32_t y, uint8_t* row, int32_t i, int32_t x, int first) {
        const uint32_t o = old.Half(y, first)[i];
        const uint32_t n = next.Half(y, first)[i];
        uint8_t* d = row + static_cast<size_t>(x) * 4;
        d[0] = static_cast<uint8_t>(b[o & 0xFF] + a[n & 0xFF]);
        d[1] = static_cast<uint8_t>(b[(o >> 8) & 0xFF] + a[(n >> 8) & 0xFF]);
        d[2] = static_cast<uint8_t>(b[(o >> 16) & 0xFF] + a[(n >> 16) & 0xFF]);
      });
}

}  // namespace fade_blend
