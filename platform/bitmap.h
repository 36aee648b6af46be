#pragma once
// Device-independent bitmaps and the raster operations the engine's pictures are built from.
//
// Two layouts, both top-down (row 0 is the top row):
//   - 32 bits: 4 bytes a pixel, blue, green, red and a fourth byte; rows are width x 4 bytes.
//   - 8 bits: one palette index a pixel; rows are padded to a multiple of 4 bytes; a palette of
//     256 entries (blue, green, red, reserved).
// A new bitmap's pixels are all zero.
//
// Every operation clips what it is given against the bitmaps it touches, so nothing is ever read
// or written outside a bitmap whatever the rectangles say; empty or inverted rectangles draw
// nothing (the stretches mirror for inverted ones, as the platform the game was made for did).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// Right and bottom exclusive.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // Never overflows: a span wider than int32 can hold comes out as INT32_MAX (or INT32_MIN).
  int32_t Width() const { return Span(left, right); }
  int32_t Height() const { return Span(top, bottom); }
  bool IsEmpty() const { return right <= left || bottom <= top; }

 private:
  static int32_t Span(int32_t a, int32_t b) {
    const int64_t d = static_cast<int64_t>(b) - a;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
  }
};

// The intersection; all zeros when it is empty (the platform's rule).
Rect Intersect(const Rect& a, const Rect& b);
// Left/right and top/bottom swapped where reversed.
Rect Normalized(const Rect& r);

struct PaletteEntry {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};

class Bitmap {
 public:
  // The largest bitmap the program makes: either side at most kMaxSide pixels, and at most
  // kMaxPixels pixels in all (a quarter of a gigabyte at 32 bits).
  static constexpr int32_t kMaxSide = 32767;
  static constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

  Bitmap() = default;
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;

  // True when a bitmap of that size can be made at all (positive sides within the limits).
  static bool SizeAllowed(int64_t width, int64_t height);

  // A zeroed bitmap replaces whatever was there. False (and the bitmap empty) when the size is
  // not allowed or the memory cannot be had.
  bool Create32(int32_t width, int32_t height);
  // palette: 256 entries; null gives an all-black palette. The reserved bytes are set to 0.
  bool Create8(int32_t width, int32_t height, const PaletteEntry* palette);
  void Reset();

  bool IsValid() const { return pixels_ != nullptr; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitsPerPixel() const { return bpp_; }
  int32_t BytesPerPixel() const { return bpp_ / 8; }
  // Bytes from one row to the next.
  int32_t Stride() const { return stride_; }
  size_t SizeBytes() const { return static_cast<size_t>(stride_) * static_cast<size_t>(height_); }
  uint8_t* Pixels() { return pixels_; }
  const uint8_t* Pixels() const { return pixels_; }
  uint8_t* Row(int32_t y) { return pixels_ + static_cast<size_t>(y) * static_cast<size_t>(stride_); }
  const uint8_t* Row(int32_t y) const {
    return pixels_ + static_cast<size_t>(y) * static_cast<size_t>(stride_);
  }
  Rect Bounds() const { return Rect{0, 0, width_, height_}; }
  // 256 entries for an 8-bit bitmap, else null.
  PaletteEntry* Palette() { return bpp_ == 8 ? palette_ : nullptr; }
  const PaletteEntry* Palette() const { return bpp_ == 8 ? palette_ : nullptr; }

 private:
  bool Allocate(int32_t width, int32_t height, int32_t bpp);

  uint8_t* pixels_ = nullptr;  // 64-byte aligned
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  int32_t bpp_ = 0;
  PaletteEntry palette_[256] = {};
};

// Rows for 8-bit bitmaps: ((width + 3) / 4) x 4 bytes.
int32_t Stride8(int32_t width);

// A union of rectangles, for blits that only touch part of the target.
class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { Add(r); }
  void Add(const Rect& r);  // empty rectangles are ignored
  void Clear() { rects_.clear(); }
  bool IsEmpty() const { return rects_.empty(); }
  bool Contains(int32_t x, int32_t y) const;
  // The smallest rectangle holding the region (all zeros when empty).
  Rect Bounds() const;
  // Disjoint rectangles covering exactly the region, each inside `clip`.
  std::vector<Rect> Pieces(const Rect& clip) const;
  const std::vector<Rect>& Rects() const { return rects_; }

 private:
  std::vector<Rect> rects_;
};

// ---- Raster operations -------------------------------------------------------------------
// A 1:1 copy of the width x height block at (sx, sy) of src to (dx, dy) of dst, cut to both
// bitmaps. Source and destination may be the same bitmap and overlap. Both 32-bit, both 8-bit
// (the indices are copied), or 8-bit into 32-bit (through the source palette, fourth byte 0).
void CopyBlock(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, int32_t sx, int32_t sy,
               int32_t width, int32_t height);
// The same, only where the region holds the destination pixel.
void CopyBlockRegion(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, int32_t sx,
                     int32_t sy, int32_t width, int32_t height, const Region& clip);
// Raw destination form for canvases that are not Bitmaps: a 32-bit picture at `pixels` with
// `pitch` bytes a row. `orSource` ORs the source into the target instead of copying.
void CopyBlockTo(uint8_t* pixels, int32_t pitch, int32_t targetWidth, int32_t targetHeight,
                 int32_t dx, int32_t dy, const Bitmap& src, int32_t sx, int32_t sy,
                 int32_t width, int32_t height, const Region* clip, bool orSource);

enum class StretchMode : uint8_t {
  Nearest,      // pixel replication / dropping
  AreaAverage,  // box-filter averaging when shrinking, bilinear when enlarging (stands in for
                // the platform's halftone stretch)
};
// Stretches the source rectangle onto the destination rectangle. A rectangle given reversed
// (right < left or bottom < top) mirrors along that axis. Destination pixels outside dst and
// source pixels outside src are never touched; a source rectangle reaching outside src reads
// only the pixels inside it. Same bitmap as source and destination is allowed (the source is
// copied first when they overlap).
void Stretch(Bitmap& dst, const Rect& dstRect, const Bitmap& src, const Rect& srcRect,
             StretchMode mode);

// 32-bit only: the clipped rectangle becomes blue, green, red, fourth.
void FillSolid(Bitmap& dst, const Rect& rect, uint8_t blue, uint8_t green, uint8_t red,
               uint8_t fourth);
// 32-bit only: the clipped rectangle's blue, green and red bytes are XORed with the colour's;
// the fourth byte is kept.
void InvertSolid(Bitmap& dst, const Rect& rect, uint8_t blue, uint8_t green, uint8_t red);

}  // namespace plat
