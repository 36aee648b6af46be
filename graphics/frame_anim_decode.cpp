// The frame decoders of the animation player: counts, the run-length pixel stream, key frames
// and copy / skip delta frames, each bounded by the bytes it was given and by the frame's size.

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/frame_anim_player.h"

static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian words");

namespace {

// A count of the file: one byte below 0x80; two bytes ((c & 0x7f) << 8 | d); 0x7fff announces
// four more bytes. False when the bytes run out.
bool ReadCount(const uint8_t*& p, const uint8_t* end, uint32_t& out) {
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

// The run-length pixel stream with its state (the pixel compared with, copies still owed), which
// carries over from one copy count of a delta frame to the next.
class PixelStream {
 public:
  PixelStream(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  // Writes up to n pixels at out (4 bytes each); the number written, fewer only when the stream
  // has ended.
  size_t Take(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
      if (owed_ != 0) {
        const size_t k = static_cast<size_t>(std::min<uint64_t>(owed_, n - done));
        for (size_t i = 0; i < k; ++i) Store(out + (done + i) * 4, run_);
        done += k;
        owed_ -= k;
        continue;
      }
      done += TakeLiterals(out + done * 4, n - done);
      if (done >= n) break;
      if (end_ - p_ < 3) break;
      const uint32_t v = Pixel3(p_);
      p_ += 3;
      Store(out + done * 4, v);
      ++done;
      if (hasPrev_ && v == prev_) {
        uint32_t k = 0;
        if (!ReadCount(p_, end_, k)) {
          p_ = end_;
          break;
        }
        owed_ = k > 2 ? k - 2 : 0;
        run_ = v;
        hasPrev_ = false;
      } else {
        prev_ = v;
        hasPrev_ = true;
      }
    }
    return done;
  }

 private:
  // Pixels that differ from the one before them, copied as they stand, stopping before the first
  // pixel that repeats its predecessor (or at n, or where fewer than three bytes remain).
  size_t TakeLiterals(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n && end_ - p_ >= 3) {
      const uint32_t v = Pixel3(p_);
      if (hasPrev_ && v == prev_) break;
      Store(out + done * 4, v);
      p_ += 3;
      ++done;
      prev_ = v;
      hasPrev_ = true;
    }
    return done;
  }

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
