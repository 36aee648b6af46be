// The per-pixel blend through the source's alpha plane, in its two forms: the plain one keeps the
// destination's fourth byte, the vector one (used when the processor probe says so) runs the
// same formula over all four bytes of a pixel at once.

#include <immintrin.h>

#include <cstring>

#include "graphics/surface.h"

namespace {

inline uint8_t BlendByte(uint32_t s, uint32_t d, uint32_t a) {
  return static_cast<uint8_t>((s * a + d * (256 - a)) >> 8);
}

}  // namespace

void CSurface::AlphaBlendPlain(int32_t x, int32_t y, int32_t width, int32_t height,
                               const CSurface& source, int32_t sx, int32_t sy) {
  if (!Is32() || !source.Is32() || !source.HasAlphaPlane()) return;
  const int32_t srcPlaneStride = source.Width();
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* d = Row(y + r) + static_cast<size_t>(x) * 4;
    const uint8_t* s = source.Row(sy + r) + static_cast<size_t>(sx) * 4;
    const uint8_t* a = source.AlphaPlane() + static_cast<size_t>(sy + r) * srcPlaneStride + sx;
    for (int32_t i = 0; i < width; ++i, d += 4, s += 4) {
      const uint32_t av = a[i];
      if (av == 0) continue;
      d[0] = BlendByte(s[0], d[0], av);
      d[1] = BlendByte(s[1], d[1], av);
      d[2] = BlendByte(s[2], d[2], av);
    }
  }
}

namespace {

// Four pixels: ((d << 8) + (s - d) * a) >> 8 per byte. That equals (s * a + d * (256 - a)) >> 8:
// the true value lies in 0..65280, so 16-bit arithmetic modulo 65536 gets it exactly with one
// multiplication instead of two.
inline __m128i Blend4(__m128i sp, __m128i dp, uint32_t a4) {
  const __m128i zero = _mm_setzero_si128();
  __m128i av = _mm_cvtsi32_si128(static_cast<int>(a4));
  av = _mm_unpacklo_epi8(av, av);
  av = _mm_unpacklo_epi16(av, av);  // a0 x4, a1 x4, a2 x4, a3 x4 (bytes)
  const __m128i aLo = _mm_unpacklo_epi8(av, zero), aHi = _mm_unpackhi_epi8(av, zero);
  const __m128i sLo = _mm_unpacklo_epi8(sp, zero), sHi = _mm_unpackhi_epi8(sp, zero);
  const __m128i dLo = _mm_unpacklo_epi8(dp, zero), dHi = _mm_unpackhi_epi8(dp, zero);
  const __m128i rLo = _mm_srli_epi16(
      _mm_add_epi16(_mm_slli_epi16(dLo, 8), _mm_mullo_epi16(_mm_sub_epi16(sLo, dLo), aLo)), 8);
  const __m128i rHi = _mm_srli_epi16(
      _mm_add_epi16(_mm_slli_epi16(dHi, 8), _mm_mullo_epi16(_mm_sub_epi16(sHi, dHi), aHi)), 8);
  return _mm_packus_epi16(rLo, rHi);
}

}  // namespace

namespace {

// Eight pixels with 256-bit vectors, where the processor has them.
__attribute__((target("avx2"))) void BlendRowAvx2(uint8_t* d, const uint8_t* s, const uint8_t* a,
                                                   int32_t& i, int32_t width) {
  const __m256i zero = _mm256_setzero_si256();
  // Each lane spreads four alpha bytes over its four pixels' bytes.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                          4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  for (; i + 8 <= width; i += 8) {
    int64_t a8;
    std::memcpy(&a8, a + i, 8);
    if (a8 == 0) continue;
    const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
    const __m256i av = _mm256_shuffle_epi8(_mm256_set1_epi64x(a8), spread);
    const __m256i aLo = _mm256_unpacklo_epi8(av, zero), aHi = _mm256_unpackhi_epi8(av, zero);
    const __m256i sLo = _mm256_unpacklo_epi8(sp, zero), sHi = _mm256_unpackhi_epi8(sp, zero);
    const __m256i dLo = _mm256_unpacklo_epi8(dp, zero), dHi = _mm256_unpackhi_epi8(dp, zero);
    const __m256i rLo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(dLo, 8),
                         _mm256_mullo_epi16(_mm256_sub_epi16(sLo, dLo), aLo)),
        8);
    const __m256i rHi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(dHi, 8),
                         _mm256_mullo_epi16(_mm256_sub_epi16(sHi, dHi), aHi)),
        8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_packus_epi16(rLo, rHi));
  }
}

// The compiler's own 512-bit intrinsics start from undefined vectors, which its flow analysis
// takes for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen pixels with 512-bit vectors. The even and odd bytes of each pixel are taken apart in
// 16-bit lanes by a mask and a shift, so that one widening of the alpha bytes serves both; the
// arithmetic is the same as above.
__attribute__((target("avx512f,avx512bw"))) void BlendRowAvx512(uint8_t* d, const uint8_t* s,
                                                                 const uint8_t* a, int32_t& i,
                                                                 int32_t width) {
  const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
  const __m512i highBytes = _mm512_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 16 <= width; i += 16) {
    const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    if (_mm_testz_si128(a16, a16)) continue;
    const __m512i sp = _mm512_loadu_si512(s + 4 * i);
    const __m512i dp = _mm512_loadu_si512(d + 4 * i);
    __m512i av = _mm512_cvtepu8_epi32(a16);
    av = _mm512_or_si512(av, _mm512_slli_epi32(av, 16));  // a in both halves of its pixel
    const __m512i dEven = _mm512_and_si512(dp, lowBytes), dOdd = _mm512_srli_epi16(dp, 8);
    const __m512i sEven = _mm512_and_si512(sp, lowBytes), sOdd = _mm512_srli_epi16(sp, 8);
    const __m512i rEven = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_slli_epi16(dEven, 8),
                         _mm512_mullo_epi16(_mm512_sub_epi16(sEven, dEven), av)),
        8);
    const __m512i rOdd = _mm512_and_si512(
        _mm512_add_epi16(_mm512_slli_epi16(dOdd, 8),
                         _mm512_mullo_epi16(_mm512_sub_epi16(sOdd, dOdd), av)),
        highBytes);
    _mm512_storeu_si512(d + 4 * i, _mm512_or_si512(rEven, rOdd));
  }
}
#pragma GCC diagnostic pop

}  // namespace

void CSurface::AlphaBlendMmx(int32_t x, int32_t y, int32_t width, int32_t height,
                             const CSurface& source, int32_t sx, int32_t sy) {
  if (!Is32() || !source.Is32() || !source.HasAlphaPlane()) return;
  const int32_t srcPlaneStride = source.Width();
  const bool avx512 = __builtin_cpu_supports("avx512bw");
  const bool avx2 = __builtin_cpu_supports("avx2");
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* d = Row(y + r) + static_cast<size_t>(x) * 4;
    const uint8_t* s = source.Row(sy + r) + static_cast<size_t>(sx) * 4;
    const uint8_t* a = source.AlphaPlane() + static_cast<size_t>(sy + r) * srcPlaneStride + sx;
    int32_t i = 0;
    if (avx512) BlendRowAvx512(d, s, a, i, width);
    if (avx2) BlendRowAvx2(d, s, a, i, width);
    for (; i + 4 <= width; i += 4) {
      uint32_t a4;
      std::memcpy(&a4, a + i, 4);
      if (a4 == 0) continue;  // (s * 0 + d * 256) >> 8 is d: nothing to write
      const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), Blend4(sp, dp, a4));
    }
    for (; i < width; ++i) {
      const uint32_t av = a[i];
      uint8_t* dp = d + 4 * i;
      const uint8_t* sp = s + 4 * i;
      for (int k = 0; k < 4; ++k) dp[k] = BlendByte(sp[k], dp[k], av);
    }
  }
}
