#include "graphics/rule_frame.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface.h"
#include "platform/canvas.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_RULE_X86 1
#endif

namespace rule_frame {

uint8_t Mapped(int32_t type, bool invert, uint8_t m) {
  if (m == 0) return 0;
  if (type == kSoft) return invert ? static_cast<uint8_t>(256 - m) : m;
  return invert ? m : static_cast<uint8_t>(256 - m);
}

uint64_t EndValue(int32_t type, uint32_t duration, uint32_t edge) {
  return type == kEdge ? uint64_t{duration} + 255 * uint64_t{edge} : uint64_t{duration};
}

void States(int32_t type, uint64_t acc, uint32_t duration, uint32_t edge, uint16_t (&out)[256]) {
  if (type == kSoft) {
    if (duration == 0) {
      std::fill(std::begin(out), std::end(out), kNew);
      return;
    }
    // It starts at -512, so that no pixel begins before a quarter of the time.
    const int64_t u = std::min<int64_t>(static_cast<int64_t>(acc * 1024 / duration) - 512, 255);
    out[0] = 0;
    for (int v = 1; v < 256; ++v) out[v] = static_cast<uint16_t>(std::clamp<int64_t>(v + u, 0, 255));
  } else if (type == kHard) {
    const uint64_t t = duration == 0 ? 255 : std::min<uint64_t>(255, acc * 256 / duration);
    out[0] = kOld;
    for (int v = 1; v < 256; ++v) out[v] = static_cast<uint64_t>(v) < t ? kNew : kOld;
  } else if (type == kEdge) {
    for (int v = 0; v < 256; ++v) {
      const uint64_t start = static_cast<uint64_t>(v) * edge;
      if (acc < start) {
        out[v] = kOld;
      } else if (acc - start >= duration) {
        out[v] = kNew;
      } else {
        out[v] = static_cast<uint16_t>((acc - start) * 255 / duration);
      }
    }
  } else {
    std::fill(std::begin(out), std::end(out), kOld);
  }
}

bool Frames::Prepare(int32_t type, uint32_t duration, uint32_t edge, std::vector<uint8_t> mapped,
                     const CSurface& oldPic, const CSurface& newPic) {
  width_ = oldPic.Width();
  height_ = oldPic.Height();
  if (!oldPic.Is32() || !newPic.Is32() || newPic.Width() != width_ || newPic.Height() != height_ ||
      mapped.size() != static_cast<size_t>(width_) * height_) {
    return false;
  }
  type_ = type;
  duration_ = duration;
  edge_ = edge;
  mapped_ = std::move(mapped);
  const size_t count = mapped_.size();
  old_.resize(count);
  new_.resize(count);
  for (int32_t y = 0; y < height_; ++y) {
    std::memcpy(old_.data() + static_cast<size_t>(y) * width_, oldPic.Row(y), static_cast<size_t>(width_) * 4);
    std::memcpy(new_.data() + static_cast<size_t>(y) * width_, newPic.Row(y), static_cast<size_t>(width_) * 4);
  }
  const int32_t blocksPerRow = (width_ + kBlock - 1) / kBlock;
  blockMin_.assign(static_cast<size_t>(blocksPerRow) * height_, 255);
  blockMax_.assign(static_cast<size_t>(blocksPerRow) * height_, 0);
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* row = mapped_.data() + static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < width_; ++x) {
      const size_t b = static_cast<size_t>(y) * blocksPerRow + x / kBlock;
      blockMin_[b] = std::min(blockMin_[b], row[x]);
      blockMax_[b] = std::max(blockMax_[b], row[x]);
    }
  }
  rowNarrowest_.assign(static_cast<size_t>(height_), 256);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t b = 0; b < blocksPerRow; ++b) {
      const size_t at = static_cast<size_t>(y) * blocksPerRow + b;
      rowNarrowest_[y] = std::min<int32_t>(rowNarrowest_[y], blockMax_[at] - blockMin_[at] + 1);
    }
  }
  first_ = true;
  return true;
}

namespace {

// Each routine writes its pixels into the frame and, when there is one, the window canvas.
void ScalarRun(const uint8_t* mp, const uint32_t* o, const uint32_t* n, uint32_t* out, uint32_t* shown,
               int32_t count, const uint16_t (&states)[256]) {
  for (int32_t i = 0; i < count; ++i) {
    out[i] = Pixel(states[mp[i]], o[i], n[i]);
    if (shown) shown[i] = out[i];
  }
}

#if QV_RULE_X86
// Eight pixels a step. The weights of a step (8 x 16 bits) are spread over the channels so that
// each 128-bit half of the pixels unpacks in place: the low unpack holds pixels 0, 1 | 4, 5, the
// high one 2, 3 | 6, 7, and packing them back gives 0..3 | 4..7.
struct Blend8 {
  __m256i lo, hi, full;
};

__attribute__((target("avx2"))) inline Blend8 MakeBlend8() {
  return {_mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,  //
                           8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11),
          _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7,  //
                           12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15),
          _mm256_set1_epi16(255)};
}

__attribute__((target("avx2"))) inline __m256i BlendPixels(const Blend8& k, __m128i w16, __m256i po,
                                                           __m256i pn) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wb = _mm256_broadcastsi128_si256(w16);
  const __m256i wlo = _mm256_shuffle_epi8(wb, k.lo);
  const __m256i whi = _mm256_shuffle_epi8(wb, k.hi);
  const __m256i rlo = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pn, zero), wlo),
                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(po, zero), _mm256_sub_epi16(k.full, wlo))),
      8);
  const __m256i rhi = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pn, zero), whi),
                       _mm256_mullo_epi16(_mm256_unpackhi_epi8(po, zero), _mm256_sub_epi16(k.full, whi))),
      8);
  return _mm256_packus_epi16(rlo, rhi);
}

__attribute__((target("avx2"))) inline __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

__attribute__((target("avx2"))) inline void Store8(uint32_t* out, uint32_t* shown, int32_t i, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
  if (shown) _mm256_storeu_si256(reinterpret_cast<__m256i*>(shown + i), v);
}

// Soft: w = clamp(m' + u, 0, 255), 0 for value 0; every pixel blends.
__attribute__((target("avx2"))) int32_t RuleSoftFrame(const uint8_t* mp, const uint32_t* o, const uint32_t* n,
                                                uint32_t* out, uint32_t* shown, int32_t count, int32_t u) {
  const Blend8 k = MakeBlend8();
  const __m128i vu = _mm_set1_epi16(static_cast<short>(u));
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_set1_epi16(255);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i m = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mp + i)));
    __m128i w = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(m, vu), zero), top);
    w = _mm_andnot_si128(_mm_cmpeq_epi16(m, zero), w);
    Store8(out, shown, i, BlendPixels(k, w, Load8(o + i), Load8(n + i)));
  }
  return i;
}

// Hard: the new pixel where 0 < m' < T, else the old one.
__attribute__((target("avx2"))) int32_t RuleHardFrame(const uint8_t* mp, const uint32_t* o, const uint32_t* n,
                                                uint32_t* out, uint32_t* shown, int32_t count, int32_t t) {
  const __m256i vt = _mm256_set1_epi32(t);
  const __m256i zero = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mp + i)));
    const __m256i take = _mm256_and_si256(_mm256_cmpgt_epi32(vt, m), _mm256_cmpgt_epi32(m, zero));
    Store8(out, shown, i, _mm256_blendv_epi8(Load8(o + i), Load8(n + i), take));
  }
  return i;
}

// Soft edge: a pixel starts at m' x W and blends over D, so the values still old and those
// already new form two ranges at the ends; the weights of the values between come from the
// frame's table, looked up 32 pixels at a time, a sixteenth of the table at a time.
__attribute__((target("avx2"))) int32_t RuleEdgeFrame(const uint8_t* mp, const uint32_t* o, const uint32_t* n,
                                                uint32_t* out, uint32_t* shown, int32_t count,
                                                const uint8_t (&weights)[256], int32_t oldFrom, int32_t newUpTo) {
  const Blend8 k = MakeBlend8();
  __m256i lut[16];
  for (int g = 0; g < 16; ++g) {
    lut[g] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16 * g)));
  }
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  // Unsigned byte comparisons against the two ends (a bound beyond 0..255 matches nothing).
  const bool anyOld = oldFrom <= 255, anyNew = newUpTo >= 0;
  const __m256i vOld = _mm256_set1_epi8(static_cast<char>(anyOld ? oldFrom : 255));
  const __m256i vNew = _mm256_set1_epi8(static_cast<char>(anyNew ? newUpTo : 0));
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mp + i));
    const __m256i lo = _mm256_and_si256(m, nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(m, 4), nibble);
    __m256i w = _mm256_setzero_si256();
    for (int g = 0; g < 16; ++g) {
      w = _mm256_blendv_epi8(w, _mm256_shuffle_epi8(lut[g], lo),
                             _mm256_cmpeq_epi8(hi, _mm256_set1_epi8(static_cast<char>(g))));
    }
    const __m256i isOld = anyOld ? _mm256_cmpeq_epi8(_mm256_max_epu8(m, vOld), m) : _mm256_setzero_si256();
    const __m256i isNew = anyNew ? _mm256_cmpeq_epi8(_mm256_min_epu8(m, vNew), m) : _mm256_setzero_si256();
    alignas(32) uint8_t wb[32], ob[32], nb[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(wb), w);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ob), isOld);
    _mm256_store_si256(reinterpret_cast<__m256i*>(nb), isNew);
    for (int j = 0; j < 32; j += 8) {
      const __m128i w16 = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(wb + j)));
      const __m256i selOld = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ob + j)));
      const __m256i selNew = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(nb + j)));
      const __m256i po = Load8(o + i + j), pn = Load8(n + i + j);
      __m256i res = BlendPixels(k, w16, po, pn);
      res = _mm256_blendv_epi8(_mm256_blendv_epi8(res, po, selOld), pn, selNew);
      Store8(out, shown, i + j, res);
    }
  }
  return i;
}

// The same, 64 pixels a step: two byte permutes look the weights up in the whole table. A
// channel's new and old bytes are paired in 16-bit lanes with the pair (w, 255 - w), and one
// multiply-add of unsigned weights by signed pixels (each byte less 128) gives
// new x w + old x (255 - w) - 128 x 255 exactly, with no lane ever saturating.
#define QV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
struct PairIndices {
  alignas(64) uint8_t lo[4][64];
  alignas(64) uint8_t hi[4][64];
};
// Lane L of a quarter holds pixels 4L..4L+3; the low unpack pairs 4L and 4L+1, the high one 4L+2
// and 4L+3, eight bytes (four channels, two bytes each) a pixel.
constexpr PairIndices MakePairIndices() {
  PairIndices p{};
  for (int q = 0; q < 4; ++q) {
    for (int j = 0; j < 64; ++j) {
      const int pixel = 16 * q + 4 * (j / 16) + (j % 16) / 8;
      const int half = (j % 2) * 64;
      p.lo[q][j] = static_cast<uint8_t>(pixel + half);
      p.hi[q][j] = static_cast<uint8_t>(pixel + 2 + half);
    }
  }
  return p;
}
constexpr PairIndices kPairs = MakePairIndices();

struct Edge512 {
  __m512i t0, t1, t2, t3, c0, c1, c2, c3, vOld, vNew, bias, flip, invert;
  // Where the weight pairs of a quarter's low and high unpacks come from: byte 2k of a lane
  // takes w of its pixel, byte 2k + 1 takes 255 - w (the table's second half).
  __m512i pairLo[4], pairHi[4];
  bool anyOld, anyNew;

  QV_AVX512 Edge512(const uint8_t (&weights)[256], const uint8_t (&changed)[256], int32_t oldFrom,
                    int32_t newUpTo) {
    c0 = _mm512_loadu_si512(changed);
    c1 = _mm512_loadu_si512(changed + 64);
    c2 = _mm512_loadu_si512(changed + 128);
    c3 = _mm512_loadu_si512(changed + 192);
    t0 = _mm512_loadu_si512(weights);
    t1 = _mm512_loadu_si512(weights + 64);
    t2 = _mm512_loadu_si512(weights + 128);
    t3 = _mm512_loadu_si512(weights + 192);
    anyOld = oldFrom <= 255;
    anyNew = newUpTo >= 0;
    vOld = _mm512_set1_epi8(static_cast<char>(std::min(oldFrom, 255)));
    vNew = _mm512_set1_epi8(static_cast<char>(std::max(newUpTo, 0)));
    bias = _mm512_set1_epi16(128 * 255);
    flip = _mm512_set1_epi8(static_cast<char>(0x80));
    invert = _mm512_set1_epi8(static_cast<char>(0xFF));
    for (int q = 0; q < 4; ++q) {
      pairLo[q] = _mm512_load_si512(kPairs.lo[q]);
      pairHi[q] = _mm512_load_si512(kPairs.hi[q]);
    }
  }

  // Whole steps load and store plainly; the last one takes what is left through masks.
  template <bool kWhole>
  QV_AVX512 void Step(const uint8_t* mp, const uint32_t* o, const uint32_t* n, uint32_t* out,
                      uint32_t* shown, __mmask64 valid) const {
    const __m512i m = kWhole ? _mm512_loadu_si512(mp) : _mm512_maskz_loadu_epi8(valid, mp);
    const __mmask64 top = _mm512_movepi8_mask(m);
    // Pixels none of whose values changed keep what they show.
    const __m512i changed = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(c0, m, c1),
                                                   _mm512_permutex2var_epi8(c2, m, c3));
    if ((_mm512_test_epi8_mask(changed, changed) & valid) == 0) return;
    const __m512i w = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t0, m, t1),
                                             _mm512_permutex2var_epi8(t2, m, t3));
    const __m512i iw = _mm512_xor_si512(w, invert);
    const __mmask64 isOld = anyOld ? _mm512_cmpge_epu8_mask(m, vOld) : 0;
    const __mmask64 isNew = anyNew ? _mm512_cmple_epu8_mask(m, vNew) : 0;
    for (int q = 0; q < 4; ++q) {
      const __mmask16 here = static_cast<__mmask16>(valid >> (16 * q));
      if (!kWhole && here == 0) break;
      const uint32_t* oq = o + 16 * q;
      const uint32_t* nq = n + 16 * q;
      // Masked stores are slow on some processors: only a quarter cut short takes them.
      const bool full = kWhole || here == 0xFFFF;
      const __m512i po = full ? _mm512_loadu_si512(oq) : _mm512_maskz_loadu_epi32(here, oq);
      const __m512i pn = full ? _mm512_loadu_si512(nq) : _mm512_maskz_loadu_epi32(here, nq);
      const __m512i so = _mm512_xor_si512(po, flip), sn = _mm512_xor_si512(pn, flip);
      const __m512i lo = _mm512_maddubs_epi16(_mm512_permutex2var_epi8(w, pairLo[q], iw),
                                              _mm512_unpacklo_epi8(sn, so));
      const __m512i hi = _mm512_maddubs_epi16(_mm512_permutex2var_epi8(w, pairHi[q], iw),
                                              _mm512_unpackhi_epi8(sn, so));
      __m512i res = _mm512_packus_epi16(_mm512_srli_epi16(_mm512_add_epi16(lo, bias), 8),
                                        _mm512_srli_epi16(_mm512_add_epi16(hi, bias), 8));
      res = _mm512_mask_mov_epi32(res, static_cast<__mmask16>(isOld >> (16 * q)), po);
      res = _mm512_mask_mov_epi32(res, static_cast<__mmask16>(isNew >> (16 * q)), pn);
      if (full) {
        _mm512_storeu_si512(out + 16 * q, res);
        if (shown) _mm512_storeu_si512(shown + 16 * q, res);
      } else {
        _mm512_mask_storeu_epi32(out + 16 * q, here, res);
        if (shown) _mm512_mask_storeu_epi32(shown + 16 * q, here, res);
      }
    }
  }
};

QV_AVX512 int32_t RuleEdgeFrame512(const uint8_t* mp, const uint32_t* o, const uint32_t* n, uint32_t* out,
                                   uint32_t* shown, int32_t count, const uint8_t (&weights)[256],
                                   const uint8_t (&changed)[256], int32_t oldFrom, int32_t newUpTo) {
  const Edge512 k(weights, changed, oldFrom, newUpTo);
  int32_t i = 0;
  for (; i + 64 <= count; i += 64) {
    k.Step<true>(mp + i, o + i, n + i, out + i, shown ? shown + i : nullptr, ~__mmask64{0});
  }
  if (i < count) {
    k.Step<false>(mp + i, o + i, n + i, out + i, shown ? shown + i : nullptr, (__mmask64{1} << (count - i)) - 1);
  }
  return count;
}
#undef QV_AVX512
#endif

}  // namespace

// A frame's states as its routines use them.
struct Frames::FrameTable {
  const uint16_t (&states)[256];
  int32_t soft = 0, hard = 0;  // the soft progress u and the hard threshold T
  // Banded: the states are new up to newUpTo, old from oldFrom, weights between.
  bool banded = false;
  int32_t newUpTo = -1, oldFrom = 256;
  Routine routine = Routine::kPlain;
  alignas(64) uint8_t weights[256] = {};
  alignas(64) uint8_t changed[256] = {};  // 0xFF for a value whose state is not the last frame's
};

bool KernelRuns(Kernel kernel) {
#if QV_RULE_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
  if (kernel == Kernel::kAvx512) return avx512;
  if (kernel == Kernel::kAvx2) return avx2;
#endif
  return kernel == Kernel::kScalar;
}

Frames::Routine Frames::Choose(const FrameTable& table) const {
#if QV_RULE_X86
  const bool avx512 = kernel_ <= Kernel::kAvx512 && KernelRuns(Kernel::kAvx512);
  const bool avx2 = kernel_ <= Kernel::kAvx2 && KernelRuns(Kernel::kAvx2);
  if (avx2 && type_ == kSoft && duration_ > 0) return Routine::kSoft256;
  if (avx2 && type_ == kHard && duration_ > 0) return Routine::kHard256;
  if (avx512 && type_ == kEdge && table.banded) return Routine::kEdge512;
  if (avx2 && type_ == kEdge && table.banded) return Routine::kEdge256;
#else
  (void)table;
#endif
  return Routine::kPlain;
}

void Frames::Run(const FrameTable& table, size_t at, int32_t count, uint32_t* out, uint32_t* shown) const {
  const uint8_t* mp = mapped_.data() + at;
  const uint32_t* o = old_.data() + at;
  const uint32_t* n = new_.data() + at;
  int32_t done = 0;
#if QV_RULE_X86
  switch (table.routine) {
    case Routine::kSoft256:
      done = RuleSoftFrame(mp, o, n, out, shown, count, table.soft);
      break;
    case Routine::kHard256:
      done = RuleHardFrame(mp, o, n, out, shown, count, table.hard);
      break;
    case Routine::kEdge512:
      done = RuleEdgeFrame512(mp, o, n, out, shown, count, table.weights, table.changed, table.oldFrom,
                              table.newUpTo);
      break;
    case Routine::kEdge256:
      done = RuleEdgeFrame(mp, o, n, out, shown, count, table.weights, table.oldFrom, table.newUpTo);
      break;
    case Routine::kPlain:
      break;
  }
#endif
  ScalarRun(mp + done, o + done, n + done, out + done, shown ? shown + done : nullptr, count - done,
            table.states);
}

void Frames::Compute(uint64_t acc, CSurface& frame, plat::Canvas* canvas) {
  if (!frame.Is32() || frame.Width() != width_ || frame.Height() != height_) return;
  uint16_t states[256];
  States(type_, acc, duration_, edge_, states);
  FrameTable table{states};
  if (type_ == kSoft && duration_ > 0) {
    table.soft = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(acc * 1024 / duration_) - 512, 255));
  } else if (type_ == kHard && duration_ > 0) {
    table.hard = static_cast<int32_t>(std::min<uint64_t>(255, acc * 256 / duration_));
  }
  // The ends are read off the states themselves, so that the vector routines never disagree
  // with them; a table of another shape takes the plain routine.
  while (table.newUpTo < 255 && states[table.newUpTo + 1] == kNew) ++table.newUpTo;
  while (table.oldFrom > table.newUpTo + 1 && states[table.oldFrom - 1] == kOld) --table.oldFrom;
  table.banded = true;
  for (int v = table.newUpTo + 1; v < table.oldFrom; ++v) {
    table.banded = table.banded && states[v] < 256;
    table.weights[v] = static_cast<uint8_t>(states[v]);
  }
  table.routine = Choose(table);
  // How many values up to each one changed state: a block changed when a value between its
  // smallest and largest did.
  uint16_t changedUpTo[257];
  changedUpTo[0] = 0;
  for (int v = 0; v < 256; ++v) {
    const bool differs = first_ || states[v] != last_[v];
    table.changed[v] = differs ? 0xFF : 0;
    changedUpTo[v + 1] = static_cast<uint16_t>(changedUpTo[v] + differs);
  }
  std::memcpy(last_, states, sizeof(last_));
  const bool all = first_;
  first_ = false;
  if (changedUpTo[256] == 0) return;
  // A block whose values span more than the longest run of unchanged values holds a changed
  // one: rows made only of such blocks are run whole without asking block by block.
  int32_t longestUnchanged = 0;
  for (int v = 0, run = 0; v < 256; ++v) {
    run = changedUpTo[v + 1] == changedUpTo[v] ? run + 1 : 0;
    longestUnchanged = std::max(longestUnchanged, run);
  }
  const int32_t blocksPerRow = (width_ + kBlock - 1) / kBlock;
  auto changed = [&](size_t block) {
    return changedUpTo[blockMax_[block] + 1] != changedUpTo[blockMin_[block]];
  };
  const bool toCanvas = canvas && canvas->Width() >= width_ && canvas->Height() >= height_;
  for (int32_t y = 0; y < height_; ++y) {
    const size_t rowAt = static_cast<size_t>(y) * width_;
    const size_t rowBlocks = static_cast<size_t>(y) * blocksPerRow;
    uint32_t* out = reinterpret_cast<uint32_t*>(frame.Row(y));
    uint32_t* shown = toCanvas ? reinterpret_cast<uint32_t*>(canvas->Row(y)) : nullptr;
    // The 512-bit routine passes over unchanged pixels itself, faster than blocks are asked.
    if (all || table.routine == Routine::kEdge512 || rowNarrowest_[y] > longestUnchanged) {
      Run(table, rowAt, width_, out, shown);
      continue;
    }
    for (int32_t b = 0; b < blocksPerRow; ++b) {
      if (!changed(rowBlocks + b)) continue;
      // Neighbouring changed blocks run as one stretch.
      const int32_t x0 = b * kBlock;
      while (b + 1 < blocksPerRow && changed(rowBlocks + b + 1)) ++b;
      const int32_t x1 = std::min(width_, (b + 1) * kBlock);
      Run(table, rowAt + x0, x1 - x0, out + x0, shown ? shown + x0 : nullptr);
    }
  }
}

}  // namespace rule_frame
