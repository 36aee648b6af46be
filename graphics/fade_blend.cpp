// Frame computation of the fades: three (colour fades) or two (cross-fades) 256-entry tables a
// frame, then half of the pixels through them.

#include "graphics/fade_blend.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/canvas.h"

#if defined(__SSE2__)
#include <immintrin.h>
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
  // 64-bit: the frame may be placed anywhere.
  const int64_t cy = int64_t{out.y} + y;
  if (cy < 0 || cy >= c.Height()) return;
  const int64_t left = std::max<int64_t>(0, out.x);
  const int64_t right = std::min<int64_t>(c.Width(), int64_t{out.x} + frame.Width());
  if (right <= left) return;
  std::memcpy(c.Row(static_cast<int>(cy)) + static_cast<size_t>(left) * 4,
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

namespace {

// floor(x * level / 255) for x in 0..255 is (x * CrossFactor(level)) >> 16 for every level below
// 255 (the factor rounds level * 65536 / 255 up; the excess stays below what could reach the next
// integer). Level 255 is the new picture itself and is handled apart.
inline uint16_t CrossFactor(uint8_t level) {
  return static_cast<uint16_t>((uint32_t{level} * 65536 + 254) / 255);
}

// Where the rows of a cross-fade frame go besides the frame: the canvas row that shows frame
// pixel 0 of the row, when the whole frame row lies inside the canvas, else none (then the row is
// copied cut to the canvas afterwards).
uint8_t* DirectCanvasRow(const CSurface& frame, int32_t y, const FrameOutput& out) {
  if (!out.canvas) return nullptr;
  plat::Canvas& c = *out.canvas;
  const int64_t cy = int64_t{out.y} + y;
  if (cy < 0 || cy >= c.Height() || out.x < 0 || int64_t{out.x} + frame.Width() > c.Width())
    return nullptr;
  return c.Row(static_cast<int>(cy)) + static_cast<size_t>(out.x) * 4;
}

#if defined(__SSE2__)
// Four results of the half at `first` merged into the eight frame pixels at `row` (fourth bytes
// kept), stored into the frame and, when given, straight into the canvas row.
inline void MergeStore(uint8_t* row, uint8_t* canvasRow, __m128i r, int first) {
  const __m128i mask = first ? _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0)
                             : _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  __m128i* p = reinterpret_cast<__m128i*>(row);
  const __m128i m0 = _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi32(r, r), mask),
                                  _mm_andnot_si128(mask, _mm_loadu_si128(p)));
  const __m128i m1 = _mm_or_si128(_mm_and_si128(_mm_unpackhi_epi32(r, r), mask),
                                  _mm_andnot_si128(mask, _mm_loadu_si128(p + 1)));
  _mm_storeu_si128(p, m0);
  _mm_storeu_si128(p + 1, m1);
  if (canvasRow) {
    __m128i* c = reinterpret_cast<__m128i*>(canvasRow);
    _mm_storeu_si128(c, m0);
    _mm_storeu_si128(c + 1, m1);
  }
}

// old - (old x f >> 16) + (new x f >> 16) for the bytes of four packed pixels.
inline __m128i Cross4(__m128i o, __m128i n, __m128i f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i olo = _mm_unpacklo_epi8(o, zero);
  const __m128i ohi = _mm_unpackhi_epi8(o, zero);
  const __m128i rlo = _mm_add_epi16(_mm_sub_epi16(olo, _mm_mulhi_epu16(olo, f)),
                                    _mm_mulhi_epu16(_mm_unpacklo_epi8(n, zero), f));
  const __m128i rhi = _mm_add_epi16(_mm_sub_epi16(ohi, _mm_mulhi_epu16(ohi, f)),
                                    _mm_mulhi_epu16(_mm_unpackhi_epi8(n, zero), f));
  return _mm_packus_epi16(rlo, rhi);
}
#endif

// The 256-bit form of the row loop: eight pixels of the half (sixteen frame pixels) a step.
// Returns how many pixels of the half it did.
__attribute__((target("avx2"))) int32_t CrossRowAvx2(uint8_t* row, uint8_t* canvasRow,
                                                     const uint32_t* o, const uint32_t* n,
                                                     int32_t count, int32_t w, int first,
                                                     uint8_t level) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i f = _mm256_set1_epi16(static_cast<int16_t>(CrossFactor(level)));
  const bool full = level == 255;
  const __m256i mask = first ? _mm256_set1_epi64x(0x00FFFFFF00000000LL)
                             : _mm256_set1_epi64x(0x0000000000FFFFFFLL);
  int32_t i = 0;
  for (; 2 * i + 16 <= w && i + 8 <= count; i += 8) {
    const __m256i ov = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + i));
    const __m256i nv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
    __m256i r;
    if (full) {
      r = nv;
    } else {
      const __m256i olo = _mm256_unpacklo_epi8(ov, zero);
      const __m256i ohi = _mm256_unpackhi_epi8(ov, zero);
      const __m256i rlo = _mm256_add_epi16(_mm256_sub_epi16(olo, _mm256_mulhi_epu16(olo, f)),
                                           _mm256_mulhi_epu16(_mm256_unpacklo_epi8(nv, zero), f));
      const __m256i rhi = _mm256_add_epi16(_mm256_sub_epi16(ohi, _mm256_mulhi_epu16(ohi, f)),
                                           _mm256_mulhi_epu16(_mm256_unpackhi_epi8(nv, zero), f));
      r = _mm256_packus_epi16(rlo, rhi);
    }
    // r0..r7 in order; spread as r0 r0 r1 r1 r2 r2 r3 r3 | r4 r4 ... r7 r7.
    // Lane 0 gets r0r1 and r4r5, lane 1 r2r3 and r6r7: the low halves then spread into the
    // first eight frame pixels, the high halves into the next eight.
    const __m256i q = _mm256_permute4x64_epi64(r, 0xD8);
    __m256i* p = reinterpret_cast<__m256i*>(row + static_cast<size_t>(2 * i) * 4);
    const __m256i m0 = _mm256_or_si256(_mm256_and_si256(_mm256_unpacklo_epi32(q, q), mask),
                                       _mm256_andnot_si256(mask, _mm256_loadu_si256(p)));
    const __m256i m1 = _mm256_or_si256(_mm256_and_si256(_mm256_unpackhi_epi32(q, q), mask),
                                       _mm256_andnot_si256(mask, _mm256_loadu_si256(p + 1)));
    _mm256_storeu_si256(p, m0);
    _mm256_storeu_si256(p + 1, m1);
    if (canvasRow) {
      __m256i* c = reinterpret_cast<__m256i*>(canvasRow + static_cast<size_t>(2 * i) * 4);
      _mm256_storeu_si256(c, m0);
      _mm256_storeu_si256(c + 1, m1);
    }
  }
  return i;
}

}  // namespace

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
  const bool avx2 = __builtin_cpu_supports("avx2");
#if defined(__SSE2__)
  const __m128i f = _mm_set1_epi16(static_cast<int16_t>(CrossFactor(level)));
#endif
  // One pass a row: the half is blended, merged with the frame's other half and stored into the
  // frame and into the canvas at once, so the frame row is not read a second time to show it.
  for (int32_t y = 0; y < h; ++y) {
    const int first = (y + parity) & 1;
    const int32_t count = old.HalfCount(first);
    const uint32_t* o = old.Half(y, first);
    const uint32_t* n = next.Half(y, first);
    uint8_t* row = frame.Row(y);
    uint8_t* canvasRow = DirectCanvasRow(frame, y, out);
    int32_t i = avx2 ? CrossRowAvx2(row, canvasRow, o, n, count, w, first, level) : 0;
#if defined(__SSE2__)
    for (; 2 * i + 8 <= w && i + 4 <= count; i += 4) {
      const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
      const __m128i r =
          level == 255 ? nv
                       : Cross4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i)), nv, f);
      MergeStore(row + static_cast<size_t>(2 * i) * 4,
                 canvasRow ? canvasRow + static_cast<size_t>(2 * i) * 4 : nullptr, r, first);
    }
#endif
    // Frame pixels from here on were not yet stored into the canvas.
    const int32_t shownUpTo = 2 * i;
    for (; i < count; ++i) {
      const int32_t x = first + 2 * i;
      if (x >= w) break;
      uint8_t* d = row + static_cast<size_t>(x) * 4;
      d[0] = static_cast<uint8_t>(b[o[i] & 0xFF] + a[n[i] & 0xFF]);
      d[1] = static_cast<uint8_t>(b[(o[i] >> 8) & 0xFF] + a[(n[i] >> 8) & 0xFF]);
      d[2] = static_cast<uint8_t>(b[(o[i] >> 16) & 0xFF] + a[(n[i] >> 16) & 0xFF]);
    }
    if (canvasRow) {
      if (shownUpTo < frame.Width())
        std::memcpy(canvasRow + static_cast<size_t>(shownUpTo) * 4,
                    row + static_cast<size_t>(shownUpTo) * 4,
                    static_cast<size_t>(frame.Width() - shownUpTo) * 4);
    } else if (out.canvas) {
      OutputRow(frame, y, out);
    }
  }
  if (out.canvas) {
    for (int32_t y = h; y < frame.Height(); ++y) OutputRow(frame, y, out);
  }
}

}  // namespace fade_blend
