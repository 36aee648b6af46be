/*
 * Owns pixel memory and implements the clipped copies, stretches and fills that work on it,
 * together with the rectangle and region arithmetic they rest on. The copies first cut the block
 * with ClipBlock, then split it by Region::Pieces if a region is given, and move it row by row
 * through ForRows. CopyBlock and CopyBlockRegion hand 32-bit targets to CopyBlockTo and handle
 * 8-bit targets themselves. Stretch works out weighted source pixels for each axis with AxisTaps
 * before it touches the target. A bitmap needs a successful Create32 or Create8 first, since the
 * drawing functions return without effect on an invalid one.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace plat {

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that are apart give crossed edges, such as left 20 and right 10; those must not
  // reach callers. Rectangles that only touch also count as empty, because right and bottom are
  // exclusive.
  if (r.IsEmpty()) return Rect{};
  return r;
}

Rect Normalized(const Rect& r) {
  Rect n = r;
  if (n.left > n.right) std::swap(n.left, n.right);
  if (n.top > n.bottom) std::swap(n.top, n.bottom);
  return n;
}

// Integer division rounds up to the next multiple of 4: width 5 gives (8 / 4) * 4 = 8, and width 4
// stays 4.
int32_t Stride8(int32_t width) { return ((width + 3) / 4) * 4; }

// ---- Bitmap ----------------------------------------------------------------------------------

Bitmap::~Bitmap() { Reset(); }

// The member initialisers have already made this bitmap empty, so the Reset inside the assignment
// frees a null pointer, which does nothing.
Bitmap::Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    Reset();
    pixels_ = other.pixels_;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    bpp_ = other.bpp_;
    // The palette lives inside the object, so it has to be copied, while the pixels change owner
    // by pointer alone.
    std::memcpy(palette_, other.palette_, sizeof palette_);
    // The source must give up the pointer, or both destructors would free the same block.
    other.pixels_ = nullptr;
    other.width_ = other.height_ = other.stride_ = other.bpp_ = 0;
  }
  return *this;
}

// Takes 64-bit sides so that a caller's computed size is checked before it is narrowed. Both
// limits matter: 32767 x 32767 passes the side test but is far above kMaxPixels, while 8192 x 8192
// is exactly 2^26 pixels and is allowed. With the sides checked first, the product cannot
// overflow.
bool Bitmap::SizeAllowed(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return false;
  if (width > kMaxSide || height > kMaxSide) return false;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxPixels;
}

// Shared by Create32 and Create8. The old pixels go first, so a failure leaves the bitmap empty
// rather than with its former picture. Any bpp other than 32 gets the 8-bit row layout.
bool Bitmap::Allocate(int32_t width, int32_t height, int32_t bpp) {
  Reset();
  if (!SizeAllowed(width, height)) return false;
  const int32_t stride = bpp == 32 ? width * 4 : Stride8(width);
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  // Rounded up so that vector loops may read whole 64-byte blocks of the last row.
  const size_t rounded = (bytes + 63) / 64 * 64;
  // The rounding also gives a size that is a multiple of the alignment, as C11 asks of
  // aligned_alloc. An 8-bit 10 x 3 bitmap has a stride of 12 and 36 bytes, so 64 are reserved.
  void* p = std::aligned_alloc(64, rounded);
  if (!p) return false;
  std::memset(p, 0, rounded);
  pixels_ = static_cast<uint8_t*>(p);
  width_ = width;
  height_ = height;
  stride_ = stride;
  bpp_ = bpp;
  return true;
}

bool Bitmap::Create32(int32_t width, int32_t height) { return Allocate(width, height, 32); }

bool Bitmap::Create8(int32_t width, int32_t height, const PaletteEntry* palette) {
  if (!Allocate(width, height, 8)) return false;
  // Allocate leaves palette_ alone, so passing this bitmap's own palette still works: each entry
  // is then copied onto itself.
  for (int i = 0; i < 256; ++i) {
    palette_[i] = palette ? palette[i] : PaletteEntry{};
    palette_[i].reserved = 0;
  }
  return true;
}

// Leaves the old palette entries in place; they cannot be reached through Palette(), which returns
// null once bpp_ is 0. Calling it again is harmless.
void Bitmap::Reset() {
  std::free(pixels_);
  pixels_ = nullptr;
  width_ = height_ = stride_ = bpp_ = 0;
}

// ---- Region ----------------------------------------------------------------------------------

void Region::Add(const Rect& r) {
  if (!r.IsEmpty()) rects_.push_back(r);
}

bool Region::Contains(int32_t x, int32_t y) const {
  for (const Rect& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

Rect Region::Bounds() const {
  if (rects_.empty()) return Rect{};
  Rect b = rects_.front();
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// Cuts the plane into horizontal bands at every top and bottom edge, then merges the spans inside
// each band. The squares (0,0)-(10,10) and (5,5)-(15,15) give edges 0, 5, 10, 15 and the pieces
// (0,0)-(10,5), (0,5)-(15,10) and (5,10)-(15,15). Overlaps therefore come out once, which matters
// for OR copies and saves repeated work. Pieces are ordered top to bottom, then left to right.
std::vector<Rect> Region::Pieces(const Rect& clip) const {
  std::vector<Rect> parts;
  std::vector<Rect> cut;
  for (const Rect& r : rects_) {
    Rect c = Intersect(r, clip);
    if (!c.IsEmpty()) cut.push_back(c);
  }
  if (cut.empty()) return parts;
  std::vector<int32_t> ys;
  for (const Rect& r : cut) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (size_t b = 0; b + 1 < ys.size(); ++b) {
    const int32_t top = ys[b], bottom = ys[b + 1];
    spans.clear();
    // No rectangle has an edge strictly inside a band, so each one either spans the band's full
    // height or misses it. A band in a gap between rectangles gets no spans and yields no piece.
    for (const Rect& r : cut)
      if (r.top <= top && r.bottom >= bottom) spans.emplace_back(r.left, r.right);
    std::sort(spans.begin(), spans.end());
    size_t i = 0;
    while (i < spans.size()) {
      // With spans sorted by left edge, one run grows while the next span starts at or before its
      // right edge, so touching spans join too. The maximum keeps a long span from being shortened
      // by a smaller one inside it.
      int32_t left = spans[i].first, right = spans[i].second;
      size_t j = i + 1;
      while (j < spans.size() && spans[j].first <= right) right = std::max(right, spans[j++].second);
      parts.push_back(Rect{left, top, right, bottom});
      i = j;
    }
  }
  return parts;
}

// ---- Copies ---------------------------------------------------------------------------------

namespace {

// Cuts a block copy to the source and target bounds. False when nothing is left.
bool ClipBlock(int32_t targetWidth, int32_t targetHeight, int32_t& dx, int32_t& dy,
               int32_t srcWidth, int32_t srcHeight, int32_t& sx, int32_t& sy, int32_t& width,
               int32_t& height) {
  if (width <= 0 || height <= 0) return false;
  // Works in 64 bits because offsets near the int32 limits would overflow when added. Cutting one
  // side moves the other by the same amount: dx 5, sx -3, width 10 becomes dx 8, sx 0, width 7.
  int64_t x0 = dx, y0 = dy, s0 = sx, t0 = sy, w = width, h = height;
  if (s0 < 0) { x0 -= s0; w += s0; s0 = 0; }
  if (t0 < 0) { y0 -= t0; h += t0; t0 = 0; }
  if (x0 < 0) { s0 -= x0; w += x0; x0 = 0; }
  if (y0 < 0) { t0 -= y0; h += y0; y0 = 0; }
  // The near edges are settled by now, so the far edges only limit the length. A block wholly
  // outside either bitmap ends up with zero or negative length and is rejected below.
  w = std::min<int64_t>({w, srcWidth - s0, targetWidth - x0});
  h = std::min<int64_t>({h, srcHeight - t0, targetHeight - y0});
  if (w <= 0 || h <= 0) return false;
  dx = static_cast<int32_t>(x0);
  dy = static_cast<int32_t>(y0);
  sx = static_cast<int32_t>(s0);
  sy = static_cast<int32_t>(t0);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

void OrBytes(uint8_t* d, const uint8_t* s, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] |= s[i];
}

// One row of n pixels from src (8 or 32 bits) into a 32-bit row.
void ConvertRow(uint8_t* d, const uint8_t* s, int32_t n, const Bitmap& src, bool orSource) {
  if (src.BitsPerPixel() == 32) {
    if (orSource)
      OrBytes(d, s, static_cast<size_t>(n) * 4);
    else
      std::memmove(d, s, static_cast<size_t>(n) * 4);
    return;
  }
  const PaletteEntry* pal = src.Palette();
  for (int32_t i = 0; i < n; ++i) {
    const PaletteEntry& e = pal[s[i]];
    // Palette entries are written in the target's byte order. The zero fourth byte clears the
    // target's in a plain copy, but leaves it as it was in an OR copy.
    uint8_t px[4] = {e.blue, e.green, e.red, 0};
    if (orSource)
      OrBytes(d + 4 * i, px, 4);
    else
      std::memcpy(d + 4 * i, px, 4);
  }
}

// The rows of a clipped block, in an order that is safe when source and target share memory.
template <typename RowFn>
void ForRows(bool bottomUp, int32_t height, RowFn fn) {
  if (bottomUp) {
    for (int32_t r = height - 1; r >= 0; --r) fn(r);
  } else {
    for (int32_t r = 0; r < height; ++r) fn(r);
  }
}

}  // namespace

void CopyBlockTo(uint8_t* pixels, int32_t pitch, int32_t targetWidth, int32_t targetHeight,
                 int32_t dx, int32_t dy, const Bitmap& src, int32_t sx, int32_t sy,
                 int32_t width, int32_t height, const Region* clip, bool orSource) {
  if (!pixels || !src.IsValid()) return;
  if (!ClipBlock(targetWidth, targetHeight, dx, dy, src.Width(), src.Height(), sx, sy, width,
                 height))
    return;
  const int32_t bpp = src.BytesPerPixel();
  auto copyPart = [&](int32_t px, int32_t py, int32_t w, int32_t h) {
    // px, py: target position inside the clipped block.
    const bool sameMemory = src.Pixels() == pixels;
    // A block moving down within the same pixels has to start at its last row, or it would
    // overwrite source rows not yet read.
    const bool bottomUp = sameMemory && dy > sy;
    ForRows(bottomUp, h, [&](int32_t r) {
      uint8_t* d = pixels + static_cast<size_t>(py + r) * pitch + static_cast<size_t>(px) * 4;
      // dx, dy, sx and sy are the values after ClipBlock, so the part's offset in the target is
      // also its offset in the source. With dx 10 and sx 2, a part starting at px 13 reads from
      // source column 5.
      const uint8_t* s = src.Row(sy + (py - dy) + r) + static_cast<size_t>(sx + (px - dx)) * bpp;
      ConvertRow(d, s, w, src, orSource);
    });
  };
  if (!clip) {
    copyPart(dx, dy, width, height);
    return;
  }
  for (const Rect& p : clip->Pieces(Rect{dx, dy, dx + width, dy + height}))
    copyPart(p.left, p.top, p.Width(), p.Height());
}

void CopyBlockRegion(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, int32_t sx,
                     int32_t sy, int32_t width, int32_t height, const Region& clip) {
  if (!dst.IsValid() || !src.IsValid()) return;
  if (dst.BitsPerPixel() == 32) {
    CopyBlockTo(dst.Pixels(), dst.Stride(), dst.Width(), dst.Height(), dx, dy, src, sx, sy, width,
                height, &clip, false);
    return;
  }
  if (src.BitsPerPixel() != 8) return;  // no 32 -> 8 conversion
  if (!ClipBlock(dst.Width(), dst.Height(), dx, dy, src.Width(), src.Height(), sx, sy, width,
                 height))
    return;
  for (const Rect& p : clip.Pieces(Rect{dx, dy, dx + width, dy + height})) {
    const bool bottomUp = &dst == &src && dy > sy;
    ForRows(bottomUp, p.Height(), [&](int32_t r) {
      // Only indices move; the target keeps its own palette, so the colours may differ when the
      // palettes do.
      std::memmove(dst.Row(p.top + r) + p.left,
                   src.Row(sy + (p.top - dy) + r) + sx + (p.left - dx),
                   static_cast<size_t>(p.Width()));
    });
  }
}

void CopyBlock(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, int32_t sx, int32_t sy,
               int32_t width, int32_t height) {
  if (!dst.IsValid() || !src.IsValid()) return;
  if (dst.BitsPerPixel() == 32) {
    CopyBlockTo(dst.Pixels(), dst.Stride(), dst.Width(), dst.Height(), dx, dy, src, sx, sy, width,
                height, nullptr, false);
    return;
  }
  if (src.BitsPerPixel() != 8) return;
  if (!ClipBlock(dst.Width(), dst.Height(), dx, dy, src.Width(), src.Height(), sx, sy, width,
                 height))
    return;
  // Copying rows 0 and 1 down by one shows the need: going top first, row 0 would replace row 1
  // before row 1 had been copied to row 2. Sideways overlap within a row is covered by memmove.
  const bool bottomUp = &dst == &src && dy > sy;
  ForRows(bottomUp, height, [&](int32_t r) {
    std::memmove(dst.Row(dy + r) + dx, src.Row(sy + r) + sx, static_cast<size_t>(width));
  });
}

// ---- Stretch --------------------------------------------------------------------------------

namespace {

struct Tap {
  int32_t index;
  uint32_t weight;  // the taps of one output pixel sum to 65536
};

// Source taps for the output pixels first .. first + count - 1 of an axis of n pixels (only the
// visible ones are computed, however large the rectangle). srcA..srcB is the normalised source
// range, [lo, hi) the part of it inside the bitmap; mirror reverses the mapping.
std::vector<std::vector<Tap>> AxisTaps(int64_t n, int64_t first, int64_t count, int64_t srcA,
                                       int64_t srcB, int32_t lo, int32_t hi, bool mirror,
                                       StretchMode mode) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(count));
  // Source pixels per output pixel: above 1 shrinks, below 1 enlarges. It uses the full, unclipped
  // ranges, so clipping does not change the scale or shift the picture.
  const double scale = static_cast<double>(srcB - srcA) / static_cast<double>(n);
  auto clampIndex = [&](double j) {
    return static_cast<int32_t>(std::clamp<double>(j, lo, hi - 1));
  };
  for (int64_t k = 0; k < count; ++k) {
    const int64_t i = first + k;
    const double li = static_cast<double>(mirror ? n - 1 - i : i);
    std::vector<Tap>& out = taps[static_cast<size_t>(k)];
    if (mode == StretchMode::Nearest) {
      // Samples at the output pixel's centre. Stretching 2 source pixels to 4 gives positions
      // 0.25, 0.75, 1.25 and 1.75, hence indices 0, 0, 1, 1.
      out.push_back({clampIndex(std::floor(srcA + (li + 0.5) * scale)), 65536});
      continue;
    }
    std::vector<std::pair<int32_t, double>> w;
    if (scale >= 1.0) {
      // Shrinking: the output pixel covers the source interval [a, b), and each source pixel
      // weighs as much as its overlap with it. For 3 pixels onto 2, the first output covers [0,
      // 1.5), so pixel 0 counts 1 and pixel 1 counts 0.5.
      const double a = srcA + li * scale, b = srcA + (li + 1) * scale;
      // Coverage outside the bitmap goes to its edge pixels in one piece, so the loop only ever
      // runs over pixels that exist.
      const double before = std::min(b, static_cast<double>(lo)) - a;
      if (before > 0) w.emplace_back(lo, before);
      const double after = b - std::max(a, static_cast<double>(hi));
      if (after > 0) w.emplace_back(hi - 1, after);
      const double j0 = std::max(std::floor(a), static_cast<double>(lo));
      const double j1 = std::min(b, static_cast<double>(hi));
      for (double j = j0; j < j1; j += 1.0) {
        const double cover = std::min(b, j + 1) - std::max(a, j);
        if (cover > 0) w.emplace_back(static_cast<int32_t>(j), cover);
      }
    } else {
      // Enlarging: c is the sample position measured between source pixel centres, and f the share
      // of the right-hand neighbour. For 2 pixels onto 4, output 1 has c = 0.25, giving weights
      // 0.75 and 0.25. Output 0 has c = -0.25, and clamping sends both of its taps to pixel 0.
      const double c = srcA + (li + 0.5) * scale - 0.5;
      const double f0 = std::floor(c);
      const double f = c - f0;
      w.emplace_back(clampIndex(f0), 1.0 - f);
      if (f > 0) w.emplace_back(clampIndex(f0 + 1), f);
    }
    double total = 0;
    for (auto& p : w) total += p.second;
    uint32_t given = 0;
    for (size_t q = 0; q < w.size(); ++q) {
      // The last tap takes whatever remains, so rounding can never make the sum differ from 65536
      // and a flat colour stays exact. Overlaps of 1 and 0.5 become 43691 and 21845.
      uint32_t v = q + 1 == w.size()
                       ? 65536 - given
                       : static_cast<uint32_t>(std::lround(w[q].second / total * 65536.0));
      // Several weights rounded up could together pass 65536; without this cap the unsigned
      // subtraction for a later tap would wrap around.
      if (v > 65536 - given) v = 65536 - given;
      given += v;
      if (v) out.push_back({w[q].first, v});
    }
  }
  return taps;
}

inline void PixelOf(const Bitmap& src, int32_t x, int32_t y, uint8_t out[4]) {
  if (src.BitsPerPixel() == 32) {
    std::memcpy(out, src.Row(y) + static_cast<size_t>(x) * 4, 4);
  } else {
    const PaletteEntry& e = src.Palette()[src.Row(y)[x]];
    out[0] = e.blue;
    out[1] = e.green;
    out[2] = e.red;
    out[3] = 0;
  }
}

}  // namespace

void Stretch(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect,
             StretchMode mode) {
  if (!dst.IsValid() || !src.IsValid()) return;
  if (dst.BitsPerPixel() == 8 && src.BitsPerPixel() != 8) return;
  const Rect d = Normalized(dstRect);
  const Rect s = Normalized(srcRect);
  if (d.IsEmpty() || s.IsEmpty()) return;
  const Rect sIn = Intersect(s, src.Bounds());
  const Rect dIn = Intersect(d, dst.Bounds());
  if (sIn.IsEmpty() || dIn.IsEmpty()) return;
  // 8-bit indices cannot be averaged.
  if (dst.BitsPerPixel() == 8) mode = StretchMode::Nearest;

  // A copy of the source when it is the destination itself, so that rows are read unchanged.
  Bitmap copy;
  const Bitmap* from = &src;
  if (&src == &dst) {
    bool ok = src.BitsPerPixel() == 32 ? copy.Create32(src.Width(), src.Height())
                                       : copy.Create8(src.Width(), src.Height(), src.Palette());
    if (!ok) return;
    std::memcpy(copy.Pixels(), src.Pixels(), src.SizeBytes());
    from = &copy;
  }

  // Read from the rectangles as given, since the normalised ones have lost their direction.
  // Reversing both source and destination cancels out.
  const bool mirrorX = (dstRect.left > dstRect.right) != (srcRect.left > srcRect.right);
  const bool mirrorY = (dstRect.top > dstRect.bottom) != (srcRect.top > srcRect.bottom);
  // Subtracted in 64 bits because Rect::Width() saturates, and a capped width would falsify the
  // scale of a huge rectangle.
  const int64_t dw = static_cast<int64_t>(d.right) - d.left, dh = static_cast<int64_t>(d.bottom) - d.top;
  const auto tx = AxisTaps(dw, dIn.left - static_cast<int64_t>(d.left), dIn.Width(), s.left, s.right,
                           sIn.left, sIn.right, mirrorX, mode);
  const auto ty = AxisTaps(dh, dIn.top - static_cast<int64_t>(d.top), dIn.Height(), s.top, s.bottom,
                           sIn.top, sIn.bottom, mirrorY, mode);

  if (dst.BitsPerPixel() == 8) {
    for (int32_t y = dIn.top; y < dIn.bottom; ++y) {
      // Nearest mode yields exactly one tap per output pixel, so the first is the only one.
      const int32_t sy = ty[static_cast<size_t>(y - dIn.top)][0].index;
      for (int32_t x = dIn.left; x < dIn.right; ++x)
        dst.Row(y)[x] = from->Row(sy)[tx[static_cast<size_t>(x - dIn.left)][0].index];
    }
    return;
  }

  // Vertical pass into one row of sums over the used source columns, then the horizontal pass.
  const int32_t cols = sIn.Width();
  // Four running sums per source column, one for each byte of the pixel. 8-bit sources are
  // averaged as colours, since PixelOf looks them up in the palette first.
  std::vector<uint64_t> acc(static_cast<size_t>(cols) * 4);
  uint8_t px[4];
  for (int32_t y = dIn.top; y < dIn.bottom; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (const Tap& t : ty[static_cast<size_t>(y - dIn.top)]) {
      for (int32_t c = 0; c < cols; ++c) {
        PixelOf(*from, sIn.left + c, t.index, px);
        uint64_t* a = &acc[static_cast<size_t>(c) * 4];
        for (int k = 0; k < 4; ++k) a[k] += static_cast<uint64_t>(px[k]) * t.weight;
      }
    }
    uint8_t* out = dst.Row(y);
    for (int32_t x = dIn.left; x < dIn.right; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (const Tap& t : tx[static_cast<size_t>(x - dIn.left)]) {
        // Tap indices are clamped to the visible source range, so subtracting its left edge always
        // lands inside acc.
        const uint64_t* a = &acc[static_cast<size_t>(t.index - sIn.left) * 4];
        for (int k = 0; k < 4; ++k) sum[k] += a[k] * t.weight;
      }
      // Each pass multiplies by weights summing to 65536, so the total is scaled by 2^32 and needs
      // 64 bits. Adding 2^31 before the shift rounds to nearest: 99.5 becomes 100.
      for (int k = 0; k < 4; ++k)
        out[static_cast<size_t>(x) * 4 + k] =
            static_cast<uint8_t>(std::min<uint64_t>(255, (sum[k] + (uint64_t{1} << 31)) >> 32));
    }
  }
}

// ---- Fills ----------------------------------------------------------------------------------

void FillSolid(Bitmap& dst, const Rect& rect, uint8_t blue, uint8_t green, uint8_t red,
               uint8_t fourth) {
  if (!dst.IsValid() || dst.BitsPerPixel() != 32) return;
  const Rect r = Intersect(rect, dst.Bounds());
  if (r.IsEmpty()) return;
  const uint32_t v = static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) |
                     (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(fourth) << 24);
  uint8_t px[4] = {blue, green, red, fourth};
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* row = dst.Row(y) + static_cast<size_t>(r.left) * 4;
    // v serves only to spot a fill with all four bytes zero, which memset can do a row at a time.
    if (v == 0) {
      std::memset(row, 0, static_cast<size_t>(r.Width()) * 4);
      continue;
    }
    for (int32_t x = 0; x < r.Width(); ++x) std::memcpy(row + 4 * x, px, 4);
  }
}

void InvertSolid(Bitmap& dst, const Rect& rect, uint8_t blue, uint8_t green, uint8_t red) {
  if (!dst.IsValid() || dst.BitsPerPixel() != 32) return;
  const Rect r = Intersect(rect, dst.Bounds());
  if (r.IsEmpty()) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* row = dst.Row(y) + static_cast<size_t>(r.left) * 4;
    for (int32_t x = 0; x < r.Width(); ++x) {
      // XOR undoes itself, so the same call made twice restores the picture. With blue 255, a byte
      // of 200 becomes 55 and then 200 again; a colour byte of 0 changes nothing.
      row[4 * x] ^= blue;
      row[4 * x + 1] ^= green;
      row[4 * x + 2] ^= red;
    }
  }
}

}  // namespace plat
