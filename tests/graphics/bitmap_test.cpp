// The platform's bitmaps: regions, clipped and region-limited blits, stretches.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bitmap.h"

namespace {

using plat::Bitmap;
using plat::Rect;
using plat::Region;

uint32_t Get(const Bitmap& b, int x, int y) {
  uint32_t v;
  std::memcpy(&v, b.Row(y) + 4 * x, 4);
  return v;
}

void Numbered(Bitmap& b, int w, int h) {
  ASSERT_TRUE(b.Create32(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = 0x01000000u * (x + 1) + 0x10000u * (y + 1) + 0x0101u;
      std::memcpy(b.Row(y) + 4 * x, &v, 4);
    }
}

TEST(Bitmap, RegionPiecesAreDisjointAndExact) {
  Region r;
  r.Add({0, 0, 4, 4});
  r.Add({2, 2, 6, 6});
  r.Add({10, 10, 10, 20});  // empty: ignored
  const auto pieces = r.Pieces({0, 0, 100, 100});
  int area = 0;
  for (const Rect& p : pieces) area += p.Width() * p.Height();
  EXPECT_EQ(area, 16 + 16 - 4);
  for (int y = -1; y < 8; ++y)
    for (int x = -1; x < 8; ++x) {
      int hits = 0;
      for (const Rect& p : pieces) hits += x >= p.left && x < p.right && y >= p.top && y < p.bottom;
      EXPECT_EQ(hits, r.Contains(x, y) ? 1 : 0) << x << "," << y;
    }
  EXPECT_EQ(r.Bounds().right, 6);
  EXPECT_TRUE(r.Pieces({50, 50, 60, 60}).empty());
}

TEST(Bitmap, RegionBlitTouchesOnlyTheRegion) {
  Bitmap src;
  Numbered(src, 8, 8);
  std::vector<uint8_t> canvas(10 * 10 * 4, 0);
  Region clip({3, 3, 5, 5});
  plat::CopyBlockTo(canvas.data(), 40, 10, 10, 1, 1, src, 0, 0, 8, 8, &clip, false);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      uint32_t v;
      std::memcpy(&v, &canvas[(y * 10 + x) * 4], 4);
      EXPECT_EQ(v, clip.Contains(x, y) ? Get(src, x - 1, y - 1) : 0u) << x << "," << y;
    }
  // OR mode; and a block reaching past every edge stays inside the canvas.
  plat::CopyBlockTo(canvas.data(), 40, 10, 10, -4, 7, src, 0, 0, 8, 8, nullptr, true);
  plat::CopyBlockTo(canvas.data(), 40, 10, 10, 0, 0, src, -100, -100, 1000, 1000, nullptr, false);
}

TEST(Bitmap, StretchNearestAndMirrored) {
  Bitmap src;
  Numbered(src, 2, 2);
  Bitmap dst;
  ASSERT_TRUE(dst.Create32(4, 4));
  plat::Stretch(dst, {0, 0, 4, 4}, src, {0, 0, 2, 2}, plat::StretchMode::Nearest);
  EXPECT_EQ(Get(dst, 0, 0), Get(src, 0, 0));
  EXPECT_EQ(Get(dst, 1, 1), Get(src, 0, 0));
  EXPECT_EQ(Get(dst, 2, 1), Get(src, 1, 0));
  EXPECT_EQ(Get(dst, 3, 3), Get(src, 1, 1));
  // A destination given right-to-left mirrors horizontally.
  plat::Stretch(dst, {4, 0, 0, 4}, src, {0, 0, 2, 2}, plat::StretchMode::Nearest);
  EXPECT_EQ(Get(dst, 0, 0), Get(src, 1, 0));
  EXPECT_EQ(Get(dst, 3, 3), Get(src, 0, 1));
  // Same size with averaging is an exact copy.
  Bitmap big;
  Numbered(big, 5, 3);
  Bitmap same;
  ASSERT_TRUE(same.Create32(5, 3));
  plat::Stretch(same, {0, 0, 5, 3}, big, {0, 0, 5, 3}, plat::StretchMode::AreaAverage);
  EXPECT_EQ(std::memcmp(same.Pixels(), big.Pixels(), big.SizeBytes()), 0);
  // Onto itself.
  plat::Stretch(big, {0, 0, 5, 3}, big, {1, 0, 3, 2}, plat::StretchMode::AreaAverage);
}

TEST(Bitmap, EightBitCopiesAndStretchesKeepIndices) {
  plat::PaletteEntry pal[256] = {};
  Bitmap a, b;
  ASSERT_TRUE(a.Create8(6, 2, pal));
  ASSERT_TRUE(b.Create8(3, 1, pal));
  for (int x = 0; x < 6; ++x) a.Row(0)[x] = static_cast<uint8_t>(10 + x);
  plat::CopyBlock(b, 0, 0, a, 2, 0, 5, 1);
  EXPECT_EQ(b.Row(0)[0], 12);
  EXPECT_EQ(b.Row(0)[2], 14);
  plat::Stretch(b, {0, 0, 3, 1}, a, {0, 0, 6, 1}, plat::StretchMode::AreaAverage);
  EXPECT_EQ(b.Row(0)[0], 11);  // indices are sampled at pixel centres, never averaged
  EXPECT_EQ(b.Row(0)[1], 13);
  Bitmap c32;
  ASSERT_TRUE(c32.Create32(2, 2));
  plat::CopyBlock(a, 0, 0, c32, 0, 0, 2, 2);  // 32 into 8 bits: refused
  EXPECT_EQ(a.Row(0)[0], 10);
}

}  // namespace

namespace {

TEST(Bitmap, StretchWithExtremeRectanglesStaysBoundedAndInside) {
  Bitmap src, dst;
  Numbered(src, 4, 4);
  ASSERT_TRUE(dst.Create32(8, 8));
  const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  for (auto mode : {plat::StretchMode::Nearest, plat::StretchMode::AreaAverage}) {
    plat::Stretch(dst, huge, src, {0, 0, 4, 4}, mode);   // only the visible 8 x 8 is computed
    plat::Stretch(dst, {0, 0, 8, 8}, src, huge, mode);   // a source range far past the bitmap
    plat::Stretch(dst, {INT32_MAX, 0, INT32_MIN, 8}, src, {4, 4, 0, 0}, mode);
  }
  // Every pixel came from the source's colours (edge pixels for the parts outside it).
  EXPECT_NE(Get(dst, 7, 7), 0u);
}

}  // namespace
