// The frame decoders of the animation player: counts, the run-length pixel stream, key frames
// and copy / skip delta frames, each bounded by the bytes it was given and by the frame's size.
//
// Frames are decoded while the player waits for its next flip, so the stream is read in tokens
// rather than pixel by pixel: a pair and its count become one fill, and (with AVX2, far from the
// ends) a span of pixels that repeat nothing is found and widened from three bytes to four
// sixteen pixels at a time.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "graphics/frame_anim_player.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian words");

namespace {

// A count of the file: one byte below 0x80; two bytes ((c & 0x7f) << 8 | d); 0x7fff announces
// four more bytes. False when the bytes run out.
[[gnu::always_inline]] inline bool ReadCount(const uint8_t*& p, const uint8_t* end, uint32_t& out) {
  if (p == end) return false;
  const uint32_t c = *p++;
  if (c < 0x80) {
    out = c;
    return true;
  }
  if (p == end) return false;
  const uint32_t v = ((c & 0x7f) << 8) | *p++;
  if (v != 0x7fff) {
    out = v;
    return true;
  }
  if (end - p < 4) return false;
  out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  p += 4;
  return true;
}

inline uint32_t Pixel3(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16);
}

inline void Store(uint8_t* out, uint32_t v) { std::memcpy(out, &v, 4); }

// k copies of one pixel word, exactly k (no store past them).
[[gnu::always_inline]] inline void FillPixels(uint8_t* out, size_t k, uint32_t v) {
  size_t i = 0;
#if defined(__SSE2__)
  if (k >= 4) {
    const __m128i w = _mm_set1_epi32(static_cast<int>(v));
    for (; i + 4 <= k; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), w);
    if (i < k) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (k - 4) * 4), w);
    return;
  }
#endif
  for (; i < k; ++i) Store(out + i * 4, v);
}

#if defined(__SSE2__)
bool HasAvx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}
#endif

// The run-length pixel stream with its state (the pixel compared with, copies still owed), which
// carries over from one copy count of a delta frame to the next.
class PixelStream {
 public:
  PixelStream(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  // Writes up to n pixels at out (4 bytes each); the number written, fewer only when the stream
  // has ended.
  size_t Take(uint8_t* out, size_t n) {
    size_t done = 0;
#if defined(__SSE2__)
    if (owed_ == 0 && HasAvx2()) done = TakeBulk(out, n);
#endif
    while (done < n) {
      if (owed_ != 0) {
        const size_t k = static_cast<size_t>(std::min<uint64_t>(owed_, n - done));
        FillPixels(out + done * 4, k, run_);
        done += k;
        owed_ -= k;
        continue;
      }
      if (!hasPrev_) {
        // A token begins: a pair and its count (one fill), or a pixel that starts a span.
        if (end_ - p_ < 3) break;
        const uint32_t v = Pixel3(p_);
        if (n - done >= 2 && end_ - p_ >= 6 && Pixel3(p_ + 3) == v) {
          p_ += 6;
          uint32_t k = 0;
          const bool counted = ReadCount(p_, end_, k);
          const uint64_t run = counted ? std::max<uint32_t>(k, 2) : 2;
          const size_t now = static_cast<size_t>(std::min<uint64_t>(run, n - done));
          FillPixels(out + done * 4, now, v);
          done += now;
          if (!counted) {
            p_ = end_;
            break;
          }
          owed_ = run - now;
          run_ = v;
          continue;
        }
        Store(out + done * 4, v);
        p_ += 3;
        ++done;
        prev_ = v;
        hasPrev_ = true;
        continue;
      }
      done += TakeLiterals(out + done * 4, n - done);
      if (done >= n || end_ - p_ < 3) break;
      // The next pixel repeats the one before it: the count that closes its run follows.
      const uint32_t v = Pixel3(p_);
      p_ += 3;
      Store(out + done * 4, v);
      ++done;
      uint32_t k = 0;
      if (!ReadCount(p_, end_, k)) {
        p_ = end_;
        break;
      }
      owed_ = k > 2 ? k - 2 : 0;
      run_ = v;
      hasPrev_ = false;
    }
    return done;
  }

 private:
  // Pixels that differ from the one before them, copied as they stand, stopping before the first
  // pixel that repeats its predecessor (or at n, or where fewer than three bytes remain). Only
  // called right after a pixel was read: prev_ is that pixel.
  size_t TakeLiterals(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n && end_ - p_ >= 3) {
      const uint32_t v = Pixel3(p_);
      if (v == prev_) break;
      Store(out + done * 4, v);
      p_ += 3;
      ++done;
      prev_ = v;
    }
    return done;
  }

#if defined(__SSE2__)
  // Far from the end of the stream and of the pixels asked for, the same tokens are read without
  // a bound check for every byte, and stores may run ahead of the pixels decoded so far (at most
  // kAhead pixels, never past n): the pixels still to come overwrite them. Every two pixels take
  // at most 12 bytes of the stream (a pixel, its repeat and a six-byte count), so with kBulkBytes
  // left the stream cannot end before it has delivered them. Returns the pixels decoded and
  // leaves the state (copies still owed included) for the exact loop to go on from.
  static constexpr size_t kAhead = 40;
  static constexpr size_t kBulkPixels = 2 * kAhead + 16;
  static constexpr ptrdiff_t kBulkBytes = 640;

  __attribute__((target("avx2"))) size_t TakeBulk(uint8_t* out, size_t n) {
    const uint8_t* p = p_;
    size_t done = 0;
    bool hasPrev = hasPrev_;
    // prev_ is the pixel at p - 3 whenever hasPrev is set, so it is not kept in the loop.
    while (n - done >= kBulkPixels && end_ - p >= kBulkBytes) {
      uint8_t* o = out + done * 4;
      if (!hasPrev) {
        const uint32_t v = Load3(p);
        if (Load3(p + 3) != v) {
          Store(o, v);
          p += 3;
          ++done;
          hasPrev = true;
          continue;
        }
        p += 6;
        const uint64_t run = std::max<uint32_t>(BulkCount(p), 2);
        if (!BulkFill(o, run, n - done, v)) {
          done += FillNearTheEnd(o, run, n - done, v);
          break;
        }
        done += run;
        continue;
      }
      // Sixteen pixels, each compared with the one before it, and widened.
      const uint64_t m0 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 3)))));
      const uint64_t m1 = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 29)))));
      const uint64_t same = m0 | (m1 << 32);
      // Pixel i repeats its predecessor when bytes 3i, 3i + 1 and 3i + 2 all matched.
      const uint64_t repeats = same & (same >> 1) & (same >> 2) & 0x249249249249ull;
      Widen8(o, p);
      Widen8(o + 32, p + 24);
      if (repeats == 0) {
        p += 48;
        done += 16;
        continue;
      }
      const size_t literals = static_cast<size_t>(std::countr_zero(repeats)) / 3;
      p += literals * 3;
      // The repeat (already stored) and the count that closes its run.
      const uint32_t v = Load3(p);
      p += 3;
      done += literals + 1;
      hasPrev = false;
      const uint32_t k = BulkCount(p);
      if (k <= 2) continue;
      if (!BulkFill(out + done * 4, k - 2, n - done, v)) {
        done += FillNearTheEnd(out + done * 4, k - 2, n - done, v);
        break;
      }
      done += k - 2;
    }
    p_ = p;
    hasPrev_ = hasPrev;
    if (hasPrev) prev_ = Pixel3(p - 3);
    return done;
  }

  // A pixel read as a word (the byte after it is there in the bulk).
  static uint32_t Load3(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFF;
  }

  // Eight pixels of three bytes at p (32 bytes are read) widened to four at o.
  __attribute__((target("avx2"))) static void Widen8(uint8_t* o, const uint8_t* p) {
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                           0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i v = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), spread);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_shuffle_epi8(v, widen));
  }

  // A run that BulkFill could not store ahead of: exactly what fits, the rest owed. The pixels
  // stored.
  size_t FillNearTheEnd(uint8_t* o, uint64_t k, size_t room, uint32_t v) {
    const size_t now = static_cast<size_t>(std::min<uint64_t>(k, room));
    FillPixels(o, now, v);
    owed_ = k - now;
    run_ = v;
    return now;
  }

  // A count read without bounds (the caller knows the bytes are there).
  static uint32_t BulkCount(const uint8_t*& p) {
    const uint32_t c = p[0];
    if (c < 0x80) {
      p += 1;
      return c;
    }
    const uint32_t v = ((c & 0x7f) << 8) | p[1];
    p += 2;
    if (v != 0x7fff) return v;
    uint32_t k;
    std::memcpy(&k, p, 4);
    p += 4;
    return k;
  }

  // A run of k pixels at o with `room` pixels free there, storing ahead as far as kAhead; false
  // (nothing stored) when the run and what it stores ahead do not fit in the room.
  __attribute__((target("avx2"))) static bool BulkFill(uint8_t* o, uint64_t k, size_t room, uint32_t v) {
    const __m256i w = _mm256_set1_epi32(static_cast<int>(v));
    if (k <= kAhead) {
      for (size_t i = 0; i < kAhead; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i * 4), w);
      return true;
    }
    if (k + kAhead > room) return false;
    for (size_t i = 0; i < k; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i * 4), w);
    return true;
  }
#endif

  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t owed_ = 0;
  uint32_t run_ = 0;
  uint32_t prev_ = 0;
  bool hasPrev_ = false;
};

size_t PixelCount(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

void CFrameAnimPlayer::DecodeKeyFrame(uint8_t* pixels, const uint8_t* data, size_t size,
                                      int32_t width, int32_t height) {
  const size_t total = PixelCount(width, height);
  if (!pixels || !data || total == 0) return;
  PixelStream stream(data, size);
  stream.Take(pixels, total);
}

void CFrameAnimPlayer::DecodeDeltaFrame(uint8_t* pixels, const uint8_t* data, size_t size,
                                        int32_t width, int32_t height) {
  const size_t total = PixelCount(width, height);
  if (!pixels || !data || total == 0 || size < 4) return;
  const uint32_t streamOffset = static_cast<uint32_t>(data[0]) |
                                (static_cast<uint32_t>(data[1]) << 8) |
                                (static_cast<uint32_t>(data[2]) << 16) |
                                (static_cast<uint32_t>(data[3]) << 24);
  // An offset past the data leaves an empty pixel stream: copies end the frame, skips still run.
  const size_t start = std::min<size_t>(streamOffset, size);
  PixelStream stream(data + start, size - start);
  const uint8_t* control = data + 4;
  const uint8_t* const controlEnd = data + size;
  size_t done = 0;
  bool copy = true;
  while (done < total) {
    uint32_t count = 0;
    if (!ReadCount(control, controlEnd, count)) break;
    const size_t n = std::min<size_t>(count, total - done);
    if (copy) {
      const size_t got = stream.Take(pixels + done * 4, n);
      done += got;
      if (got < n) break;
    } else {
      done += n;
    }
    copy = !copy;
  }
}
