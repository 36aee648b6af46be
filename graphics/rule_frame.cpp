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
  first_ = true;
  return true;
}

namespace {

void ScalarRun(const uint8_t* mp, const uint32_t* o, const uint32_t* n, uint32_t* out, int32_t count,
               const uint16_t (&states)[256]) {
  for (int32_t i = 0; i < count; ++i) out[i] = Pixel(states[mp[i]], o[i], n[i]);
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

// Soft: w = clamp(m' + u, 0, 255), 0 for value 0; every pixel blends.
__attribute__((target("avx2"))) int32_t RuleSoftFrame(const uint8_t* mp, const uint32_t* o, const uint32_t* n,
                                                uint32_t* out, int32_t count, int32_t u) {
  const Blend8 k = MakeBlend8();
  const __m128i vu = _mm_set1_epi16(static_cast<short>(u));
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_set1_epi16(255);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i m = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mp + i)));
    __m128i w = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(m, vu), zero), top);
    w = _mm_andnot_si128(_mm_cmpeq_epi16(m, zero), w);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), BlendPixels(k, w, Load8(o + i), Load8(n + i)));
  }
  return i;
}

// Hard: the new pixel where 0 < m' < T, else the old one.
__attribute__((target("avx2"))) int32_t RuleHardFrame(const uint8_t* mp, const uint32_t* o, const uint32_t* n,
                                                uint32_t* out, int32_t count, int32_t t) {
  const __m256i vt = _mm256_set1_epi32(t);
  const __m256i zero = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mp + i)));
    const __m256i take = _mm256_and_si256(_mm256_cmpgt_epi32(vt, m), _mm256_cmpgt_epi32(m, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(Load8(o + i), Load8(n + i), take));
  }
  return i;
}

// Soft edge: a pixel starts at m' x W and blends over D, so the values still old and those
// already new form two ranges at the ends; the weights of the values between come from the
// frame's table, looked up 32 pixels at a time, a sixteenth of the table at a time.
__attribute__((target("avx2"))) int32_t RuleEdgeFrame(const uint8_t* mp, const uint32_t* o, const uint32_t* n,
                                                uint32_t* out, int32_t count, const uint16_t (&states)[256],
                                                int32_t oldFrom, int32_t newUpTo) {
  const Blend8 k = MakeBlend8();
  alignas(16) uint8_t weights[256];
  for (int v = 0; v < 256; ++v) weights[v] = static_cast<uint8_t>(states[v]);
  __m256i lut[16];
  for (int g = 0; g < 16; ++g) {
    lut[g] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(weights + 16 * g)));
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
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + j), res);
    }
  }
  return i;
}
#endif

}  // namespace

void Frames::Run(const uint16_t (&states)[256], uint64_t acc, size_t at, int32_t count, uint32_t* out) const {
  const uint8_t* mp = mapped_.data() + at;
  const uint32_t* o = old_.data() + at;
  const uint32_t* n = new_.data() + at;
  int32_t done = 0;
#if QV_RULE_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && type_ == kSoft && duration_ > 0) {
    done = RuleSoftFrame(mp, o, n, out, count, static_cast<int32_t>(std::min<int64_t>(
                                              static_cast<int64_t>(acc * 1024 / duration_) - 512, 255)));
  } else if (avx2 && type_ == kHard && duration_ > 0) {
    done = RuleHardFrame(mp, o, n, out, count, static_cast<int32_t>(std::min<uint64_t>(255, acc * 256 / duration_)));
  } else if (avx2 && type_ == kEdge) {
    // The values whose start lies after acc are old; those started at least D ago are new.
    const uint64_t w = edge_;
    const int32_t oldFrom = w == 0 ? 256 : static_cast<int32_t>(std::min<uint64_t>(acc / w + 1, 256));
    const int32_t newUpTo = acc < duration_ ? -1
                            : w == 0        ? 255
                                            : static_cast<int32_t>(std::min<uint64_t>((acc - duration_) / w, 255));
    done = RuleEdgeFrame(mp, o, n, out, count, states, oldFrom, newUpTo);
  }
#endif
  ScalarRun(mp + done, o + done, n + done, out + done, count - done, states);
}

void Frames::Compute(uint64_t acc, CSurface& frame, plat::Canvas* canvas) {
  if (!frame.Is32() || frame.Width() != width_ || frame.Height() != height_) return;
  uint16_t states[256];
  States(type_, acc, duration_, edge_, states);
  // How many values up to each one changed state: a block changed when a value between its
  // smallest and largest did.
  uint16_t changedUpTo[257];
  changedUpTo[0] = 0;
  for (int v = 0; v < 256; ++v) {
    changedUpTo[v + 1] = static_cast<uint16_t>(changedUpTo[v] + (first_ || states[v] != last_[v]));
  }
  std::memcpy(last_, states, sizeof(last_));
  const bool all = first_;
  first_ = false;
  if (changedUpTo[256] == 0) return;
  const int32_t blocksPerRow = (width_ + kBlock - 1) / kBlock;
  auto changed = [&](size_t block) {
    return all || changedUpTo[blockMax_[block] + 1] != changedUpTo[blockMin_[block]];
  };
  const bool toCanvas = canvas && canvas->Width() >= width_ && canvas->Height() >= height_;
  for (int32_t y = 0; y < height_; ++y) {
    const size_t rowAt = static_cast<size_t>(y) * width_;
    const size_t rowBlocks = static_cast<size_t>(y) * blocksPerRow;
    uint32_t* out = reinterpret_cast<uint32_t*>(frame.Row(y));
    int32_t dirtyLeft = width_, dirtyRight = 0;
    for (int32_t b = 0; b < blocksPerRow; ++b) {
      if (!changed(rowBlocks + b)) continue;
      // Neighbouring changed blocks run as one stretch.
      const int32_t x0 = b * kBlock;
      while (b + 1 < blocksPerRow && changed(rowBlocks + b + 1)) ++b;
      const int32_t x1 = std::min(width_, (b + 1) * kBlock);
      Run(states, acc, rowAt + x0, x1 - x0, out + x0);
      dirtyLeft = std::min(dirtyLeft, x0);
      dirtyRight = std::max(dirtyRight, x1);
    }
    if (toCanvas && dirtyRight > dirtyLeft) {
      std::memcpy(canvas->Row(y) + static_cast<size_t>(dirtyLeft) * 4, out + dirtyLeft,
                  static_cast<size_t>(dirtyRight - dirtyLeft) * 4);
    }
  }
}

}  // namespace rule_frame
