// Surfaces: creation, clipping, copies, blends (both paths), fills and planes.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "graphics/surface.h"

namespace {

// A 32-bit surface whose pixel (x, y) is (x, y, x + y, 0x40), with a plane when asked.
std::unique_ptr<CSurface> Pattern(int w, int h, bool plane = false) {
  auto s = std::make_unique<CSurface>();
  // EXPECT rather than ASSERT, since googletest's fatal assertions return without a value and do
  // not compile in a function that returns one.
  EXPECT_TRUE(s->Create32(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s->Row(y) + 4 * x;
      // The casts keep coordinates modulo 256. On the 900 x 700 page of the canvas test, x = 809
      // is stored as 41.
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x + y);
      p[3] = 0x40;
    }
  if (plane) {
    EXPECT_TRUE(s->CreateAlphaPlane(w, h, true));
  }
  return s;
}

// Returns a copy of the four bytes in memory order: blue, green, red, fourth. The copy does not
// follow later changes to the surface. Nothing is clipped here, so x and y must lie inside it.
std::array<uint8_t, 4> Px(const CSurface& s, int x, int y) {
  std::array<uint8_t, 4> v;
  std::memcpy(v.data(), s.Row(y) + 4 * x, 4);
  return v;
}

// Writes the fourth byte too, and like Px needs a point inside the surface.
void SetPx(CSurface& s, int x, int y, std::array<uint8_t, 4> v) {
  std::memcpy(s.Row(y) + 4 * x, v.data(), 4);
}


TEST(Surface, CreationZeroesAndRefusesBadSizes) {
  CSurface s;
  EXPECT_EQ(s.BitsPerPixel(), 0);
  EXPECT_EQ(s.Width(), 0);
  ASSERT_TRUE(s.Create32(5, 3));
  EXPECT_EQ(s.BitsPerPixel(), 32);
  // Five pixels of 4 bytes make 20. The 8-bit surface below has 5 bytes a row, padded to a
  // multiple of 4, which gives 8.
  EXPECT_EQ(s.Stride(), 20);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s.Row(y)[i], 0);

  uint8_t pal[1024];
  // Gives the fourth byte of entry 1 the value 49 (7 * 7), so the 0 expected below shows that it
  // is not taken over from the input.
  for (int i = 0; i < 1024; ++i) pal[i] = static_cast<uint8_t>(i * 7);
  CSurface e;
  ASSERT_TRUE(e.Create8(5, 2, pal));
  EXPECT_EQ(e.BitsPerPixel(), 8);
  EXPECT_EQ(e.Stride(), 8);
  EXPECT_EQ(e.Palette()[1].blue, pal[4]);
  EXPECT_EQ(e.Palette()[1].red, pal[6]);
  EXPECT_EQ(e.Palette()[1].reserved, 0);  // the fourth byte is always 0

  // Zero and negative sides are refused, and so are sizes that are merely too large: 40000 x 1
  // needs just 160000 bytes but has too long a side, while 20000 x 20000 would need 1.6 billion
  // bytes. A refused surface must be left without a bitmap.
  for (auto [w, h] : std::vector<std::pair<int, int>>{
           {0, 5}, {5, 0}, {-1, 5}, {5, -3}, {40000, 1}, {20000, 20000}}) {
    CSurface bad;
    EXPECT_FALSE(bad.Create32(w, h)) << w << "x" << h;
    EXPECT_FALSE(bad.HasBitmap());
  }
  // Re-creating frees the old plane: a plane never outlives the bitmap it was made for.
  ASSERT_TRUE(s.CreateAlphaPlane(5, 3, true));
  ASSERT_TRUE(s.Create32(7, 7));
  EXPECT_FALSE(s.HasAlphaPlane());
  EXPECT_FALSE(s.CreateAlphaPlane(5, 3, true));  // a plane of another size is refused
  EXPECT_TRUE(s.CreateAlphaPlane(7, 7, false));
}

TEST(Surface, CellsAndName) {
  CSurface s;
  std::vector<PictureCell> cells(600);
  // The width doubles as the cell's index, so Cell(511) can be told from its neighbours.
  for (int i = 0; i < 600; ++i) cells[i].width = static_cast<int16_t>(i);
  s.SetCells(cells.data(), 600);
  // The count is cut to 512, which makes 511 the last valid index; 512 and -1 give null instead of
  // reading past the table.
  EXPECT_EQ(s.CellCount(), 512);
  EXPECT_EQ(s.Cell(511)->width, 511);
  EXPECT_EQ(s.Cell(512), nullptr);
  EXPECT_EQ(s.Cell(-1), nullptr);
  // A negative count empties the table; the 512 cells set before do not linger.
  s.SetCells(cells.data(), -4);
  EXPECT_EQ(s.CellCount(), 0);
  s.SetPictureName(std::string(300, 'a'));
  EXPECT_EQ(s.PictureName().size(), 259u);
}

// One row of the clip table: the point and rectangle passed in, whether anything is left to draw,
// and the values both must hold afterwards.
struct ClipCase {
  const char* what;
  SurfacePoint point;
  GameRect rect;
  bool drawn;
  SurfacePoint outPoint;
  GameRect outRect;
};

// Clip rewrites both arguments in place. What the source edge cuts from the rectangle's left or
// top is added to the point, and what the destination edge cuts there is added to the rectangle.
// When nothing is left, both come back as zeros.
TEST(Surface, ClipTable) {
  auto src = Pattern(10, 10);
  auto dst = Pattern(20, 20);
  // Worked rows, with a 10 x 10 source and a 20 x 20 destination: a rectangle starting at (-2, -1)
  // loses 2 columns and 1 row, so point (3, 4) becomes (5, 5). Point (-3, -2) moves to (0, 0) and
  // the rectangle starts at (3, 2) instead. At x = 17 just 20 - 17 = 3 columns fit. The last row
  // holds extreme values whose sums would overflow 32 bits.
  const ClipCase cases[] = {
      {"inside", {3, 4}, {1, 2, 5, 6}, true, {3, 4}, {1, 2, 5, 6}},
      {"source cut left/top", {3, 4}, {-2, -1, 5, 6}, true, {5, 5}, {0, 0, 5, 6}},
      {"source cut right/bottom", {0, 0}, {5, 5, 15, 15}, true, {0, 0}, {5, 5, 10, 10}},
      {"reversed rect normalised", {3, 4}, {5, 6, 1, 2}, true, {3, 4}, {1, 2, 5, 6}},
      {"negative point", {-3, -2}, {0, 0, 10, 10}, true, {0, 0}, {3, 2, 10, 10}},
      {"destination cut right", {17, 0}, {0, 0, 10, 10}, true, {17, 0}, {0, 0, 3, 10}},
      {"source wholly outside", {0, 0}, {11, 11, 15, 15}, false, {0, 0}, {0, 0, 0, 0}},
      {"destination wholly outside", {25, 25}, {0, 0, 5, 5}, false, {0, 0}, {0, 0, 0, 0}},
      {"far negative point", {-100, 0}, {0, 0, 10, 10}, false, {0, 0}, {0, 0, 0, 0}},
      {"empty rect", {2, 2}, {4, 4, 4, 9}, false, {0, 0}, {0, 0, 0, 0}},
      {"huge values", {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false,
       {0, 0}, {0, 0, 0, 0}},
  };
  for (const ClipCase& c : cases) {
    // Copies, because Clip overwrites what it is given and the table is const.
    SurfacePoint p = c.point;
    GameRect r = c.rect;
    EXPECT_EQ(dst->Clip(p, *src, r), c.drawn) << c.what;
    EXPECT_EQ(p.x, c.outPoint.x) << c.what;
    EXPECT_EQ(p.y, c.outPoint.y) << c.what;
    EXPECT_EQ(r.left, c.outRect.left) << c.what;
    EXPECT_EQ(r.top, c.outRect.top) << c.what;
    EXPECT_EQ(r.right, c.outRect.right) << c.what;
    EXPECT_EQ(r.bottom, c.outRect.bottom) << c.what;
    EXPECT_LE(r.left, r.right) << c.what;  // never reversed
  }
}

TEST(Surface, CopyTouchesOnlyClippedRectangle) {
  auto src = Pattern(10, 10);
  CSurface dst;
  ASSERT_TRUE(dst.Create32(8, 8));
  GameRect out;
  // The 5 x 6 source rectangle meets an 8 x 8 surface at (6, 6), so 2 x 2 pixels remain. The
  // rectangle reported is the one drawn in the destination, not the one read.
  dst.Copy({6, 6}, *src, {2, 3, 7, 9}, &out);
  EXPECT_EQ(out.left, 6);
  EXPECT_EQ(out.top, 6);
  EXPECT_EQ(out.right, 8);
  EXPECT_EQ(out.bottom, 8);
  EXPECT_EQ(Px(dst, 6, 6), Px(*src, 2, 3));
  EXPECT_EQ(Px(dst, 7, 7), Px(*src, 3, 4));
  EXPECT_EQ(Px(dst, 5, 6), (std::array<uint8_t, 4>{0, 0, 0, 0}));

  // out still holds {6, 6, 8, 8} from the first copy, so the zero extents show that it is written
  // even when nothing is drawn.
  dst.Copy({0, 0}, *src, {20, 20, 30, 30}, &out);  // wholly outside: nothing, empty rectangle
  EXPECT_EQ(out.right - out.left, 0);
  EXPECT_EQ(out.bottom - out.top, 0);
}

TEST(Surface, SelfCopyOverlapDoesNotSmear) {
  // The shifts need different copy orders. Moving down must not overwrite rows still to be read,
  // moving up needs the opposite order, and {2, 0} overlaps within a single row.
  for (auto [dx, dy] : std::vector<std::pair<int, int>>{{1, 1}, {-1, -1}, {2, 0}, {0, -2}}) {
    auto s = Pattern(12, 12, true);
    // An untouched twin to compare with, since the copy overwrites part of its own source.
    auto ref = Pattern(12, 12, true);
    // The 144 plane values are all different, so a byte taken from the wrong place shows.
    for (int i = 0; i < 144; ++i) {
      s->AlphaPlane()[i] = static_cast<uint8_t>(i);
      ref->AlphaPlane()[i] = static_cast<uint8_t>(i);
    }
    s->CopyWithPlane({3 + dx, 3 + dy}, *s, {3, 3, 9, 9});
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(Px(*s, 3 + dx + x, 3 + dy + y), Px(*ref, 3 + x, 3 + y)) << dx << "," << dy;
        EXPECT_EQ(s->AlphaPlane()[(3 + dy + y) * 12 + 3 + dx + x],
                  ref->AlphaPlane()[(3 + y) * 12 + 3 + x]);
      }
  }
}

TEST(Surface, CopyFrom8BitUsesPalette) {
  uint8_t pal[1024] = {};
  pal[4 * 7 + 0] = 10;
  pal[4 * 7 + 1] = 20;
  pal[4 * 7 + 2] = 30;
  pal[4 * 7 + 3] = 99;
  CSurface src;
  ASSERT_TRUE(src.Create8(3, 3, pal));
  src.Row(1)[1] = 7;
  auto dst = Pattern(4, 4);
  dst->CopyRect({0, 0}, src, {0, 0, 3, 3});
  // Index 7 is looked up in the palette. The fourth byte is 0, neither the 99 passed in the
  // palette nor the 0x40 that Pattern left in the destination.
  EXPECT_EQ(Px(*dst, 1, 1), (std::array<uint8_t, 4>{10, 20, 30, 0}));
  EXPECT_EQ(Px(*dst, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

// One channel's blend: plane value, source byte, destination byte and the byte expected.
struct BlendCase {
  uint8_t a, s, d, expect;
};

// The blend is (s * a + d * (256 - a)) >> 8. The weights add up to 256, so equal colours stay as
// they are, but at the largest plane value, 255, the destination still counts for 1/256 and 255
// over 0 gives 254.
TEST(Surface, AlphaBlendFormulaBothPaths) {
  const BlendCase cases[] = {
      {255, 0, 255, 0},    // (0 * 255 + 255 * 1) >> 8
      {128, 255, 0, 127},  // (255 * 128) >> 8
      {255, 255, 0, 254},  // not the source exactly
      {0, 200, 17, 17},    // untouched
      {1, 255, 255, 255},
      {64, 100, 200, 175},  // (6400 + 200 * 192) >> 8 = 175
  };
  for (uint8_t mmx : {0, 1}) {
    for (const BlendCase& c : cases) {
      CSurface src, dst;
      ASSERT_TRUE(src.Create32(1, 1));
      ASSERT_TRUE(dst.Create32(1, 1));
      ASSERT_TRUE(src.CreateAlphaPlane(1, 1, true));
      SetPx(src, 0, 0, {c.s, c.s, c.s, c.s});
      SetPx(dst, 0, 0, {c.d, c.d, c.d, c.d});
      src.AlphaPlane()[0] = c.a;
      dst.AlphaBlend(0, 0, 1, 1, src, 0, 0, mmx != 0);
      auto p = Px(dst, 0, 0);
      EXPECT_EQ(p[0], c.expect) << "mmx " << int(mmx) << " a " << int(c.a);
      EXPECT_EQ(p[1], c.expect);
      EXPECT_EQ(p[2], c.expect);
      // Only the vector path blends the fourth byte.
      EXPECT_EQ(p[3], mmx ? c.expect : c.d);
    }
  }
}

TEST(Surface, AlphaBlendPathsAgreeOnColourBytes) {
  // Odd sizes and offsets exercise the vector loop and its tail.
  const int w = 37, h = 9;
  auto src = Pattern(w, h, true);
  // 37 is odd, so its multiples run through all 256 values before repeating; the 333 pixels
  // therefore hold each plane value at least once.
  for (int i = 0; i < w * h; ++i) src->AlphaPlane()[i] = static_cast<uint8_t>((i * 37) % 256);
  // The destinations are larger than the blended area, so comparing them whole also catches a path
  // that writes beside it.
  auto a = Pattern(w + 5, h + 2);
  auto b = Pattern(w + 5, h + 2);
  for (int y = 0; y < h + 2; ++y)
    for (int x = 0; x < w + 5; ++x) {
      SetPx(*a, x, y, {uint8_t(255 - x), uint8_t(y * 9), uint8_t(x * 3), uint8_t(x ^ y)});
      SetPx(*b, x, y, Px(*a, x, y));
    }
  a->AlphaBlendPlain(3, 1, w - 1, h - 1, *src, 1, 1);
  b->AlphaBlendMmx(3, 1, w - 1, h - 1, *src, 1, 1);
  // The paths are required to differ in the fourth byte. Making them agree there would break this
  // test as well as the formula test above.
  int fourthDiffers = 0;
  for (int y = 0; y < h + 2; ++y)
    for (int x = 0; x < w + 5; ++x) {
      auto pa = Px(*a, x, y), pb = Px(*b, x, y);
      ASSERT_EQ(pa[0], pb[0]) << x << "," << y;
      ASSERT_EQ(pa[1], pb[1]);
      ASSERT_EQ(pa[2], pb[2]);
      fourthDiffers += pa[3] != pb[3];
    }
  EXPECT_GT(fourthDiffers, 0);
}

TEST(Surface, AlphaBlendNeedsPlaneAnd32Bits) {
  auto src = Pattern(4, 4);  // no plane
  auto dst = Pattern(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPx(*dst, x, y, {9, 9, 9, 9});
  // Without a source plane the call draws nothing; it does not fall back to a plain copy as
  // CopyAlpha does.
  dst->AlphaBlend(0, 0, 4, 4, *src, 0, 0);
  EXPECT_EQ(Px(*dst, 2, 2), (std::array<uint8_t, 4>{9, 9, 9, 9}));
  // Rectangles out of range are clipped, never read outside.
  auto planeSrc = Pattern(4, 4, true);
  std::memset(planeSrc->AlphaPlane(), 255, 16);
  // Starting at (-2, -2) puts source pixel (2, 2) on (0, 0), hence the 2 in the expected value: (2
  // * 255 + 9) >> 8 = 2.
  dst->AlphaBlend(-2, -2, 100, 100, *planeSrc, 0, 0);
  // Source x plus width exceeds 32 bits, so the clipping must not rely on a plain int sum. The
  // start lies outside the source and nothing is drawn.
  dst->AlphaBlend(0, 0, INT32_MAX, INT32_MAX, *planeSrc, INT32_MAX - 1, 0);
  EXPECT_EQ(Px(*dst, 0, 0)[0], ((2 * 255 + 9) >> 8));
}

TEST(Surface, CopyAlphaBlendsAndOrsPlanes) {
  auto src = Pattern(2, 1, true);
  SetPx(*src, 0, 0, {255, 255, 255, 0});
  SetPx(*src, 1, 0, {255, 255, 255, 0});
  src->AlphaPlane()[0] = 128;
  src->AlphaPlane()[1] = 0;
  auto dst = Pattern(2, 1, true);
  SetPx(*dst, 0, 0, {0, 0, 0, 5});
  SetPx(*dst, 1, 0, {1, 2, 3, 4});
  dst->AlphaPlane()[0] = 0x0F;
  dst->AlphaPlane()[1] = 0x30;
  GameRect out;
  // Pixel 0 blends to (255 * 128) >> 8 = 127 and its plane byte becomes 0x0F | 0x80 = 0x8F. Pixel
  // 1 has plane value 0, so its four bytes and its 0x30 stay.
  dst->CopyAlpha({0, 0}, *src, {0, 0, 2, 1}, &out);
  EXPECT_EQ(Px(*dst, 0, 0)[0], 127);
  EXPECT_EQ(Px(*dst, 1, 0), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(dst->AlphaPlane()[0], 0x8F);
  EXPECT_EQ(dst->AlphaPlane()[1], 0x30);
  EXPECT_EQ(out.right, 2);

  // Without a source plane: a plain copy, destination plane unchanged.
  auto plain = Pattern(2, 1);
  dst->CopyAlpha({0, 0}, *plain, {0, 0, 2, 1}, nullptr);
  // Pixel 1 is the telling one: the blend above left it alone, and now it must change.
  EXPECT_EQ(Px(*dst, 1, 0), Px(*plain, 1, 0));
  EXPECT_EQ(dst->AlphaPlane()[0], 0x8F);
  // CopyWithPlane also keeps the destination's plane when the source has none to copy.
  dst->CopyWithPlane({0, 0}, *plain, {0, 0, 2, 1});
  EXPECT_EQ(dst->AlphaPlane()[1], 0x30);
}

TEST(Surface, FillsAndInverts) {
  auto s = Pattern(6, 4, true);
  // The arguments follow memory order (blue, green, red, fourth), and the last one also fills the
  // plane. Index 23 is 3 * 6 + 5, the plane's final byte.
  s->Fill(1, 2, 3, 4);
  EXPECT_EQ(Px(*s, 5, 3), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(s->AlphaPlane()[23], 4);

  s->FillRectRgb({4, 2, 10, 10}, 30, 20, 10);  // red, green, blue; cut to the surface
  EXPECT_EQ(Px(*s, 5, 3), (std::array<uint8_t, 4>{10, 20, 30, 0}));
  EXPECT_EQ(Px(*s, 3, 3), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(s->AlphaPlane()[23], 4);  // the plane is not touched

  // The colour is built as red, green, blue but stored blue first, so 0xCC lands in byte 0. Right
  // and bottom are exclusive, which leaves (2, 2) alone.
  s->FillRect({2, 2, 0, 0}, MakeColorRef(0xAA, 0xBB, 0xCC));  // reversed: same as {0,0,2,2}
  EXPECT_EQ(Px(*s, 0, 0), (std::array<uint8_t, 4>{0xCC, 0xBB, 0xAA, 0}));
  EXPECT_EQ(Px(*s, 2, 2), (std::array<uint8_t, 4>{1, 2, 3, 4}));

  // Cut to the surface, this is the single pixel (0, 3). The masks come as red, green, blue and
  // are XORed in: 0xFF hits byte 2, 0x0F byte 1, and 0x00 leaves blue unchanged.
  s->InvertRect({-5, 3, 1, 99}, 0xFF, 0x0F, 0x00);
  EXPECT_EQ(Px(*s, 0, 3), (std::array<uint8_t, 4>{1, 2 ^ 0x0F, 3 ^ 0xFF, 4}));
  EXPECT_EQ(Px(*s, 1, 3), (std::array<uint8_t, 4>{1, 2, 3, 4}));

  s->FillRect({100, 100, 200, 200}, 0);  // outside: nothing
  s->FillRect({3, 3, 3, 3}, 0);          // empty: nothing
  // Colour 0 would have turned this pixel into zeros had either call drawn anything.
  EXPECT_EQ(Px(*s, 3, 3), (std::array<uint8_t, 4>{1, 2, 3, 4}));

  // An 8-bit surface is left as it is.
  CSurface e;
  ASSERT_TRUE(e.Create8(4, 4, nullptr));
  e.Row(0)[0] = 9;
  e.Fill(1, 2, 3, 4);
  e.FillRect({0, 0, 4, 4}, 0xFFFFFF);
  EXPECT_EQ(e.Row(0)[0], 9);
}

TEST(Surface, StretchShrinksByAveraging) {
  CSurface src;
  ASSERT_TRUE(src.Create32(4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // A checkerboard of 0 and 200: each 2 x 2 block averages (0 + 200 + 200 + 0) / 4 = 100,
      // while picking a single source pixel would give 0 or 200.
      uint8_t v = (x + y) % 2 ? 200 : 0;
      SetPx(src, x, y, {v, v, v, v});
    }
  CSurface dst;
  ASSERT_TRUE(dst.Create32(2, 2));
  dst.StretchFrom(src, {0, 0, 4, 4}, {0, 0, 2, 2});
  EXPECT_EQ(Px(dst, 0, 0)[0], 100);
  EXPECT_EQ(Px(dst, 1, 1)[2], 100);
  // Mirrored, partly outside both: stays inside, no crash (checked under the sanitizers).
  dst.StretchFrom(src, {4, -3, 0, 9}, {5, -1, -3, 3});
  dst.StretchFrom(src, {0, 0, 0, 4}, {0, 0, 2, 2});  // empty source: nothing
}

}  // namespace

#include "platform/canvas.h"

namespace {

TEST(Surface, BlitToCanvasCopiesOrsAndHonoursTheRegion) {
  auto page = Pattern(900, 700);
  plat::Canvas canvas;
  // Reversed rectangle (normalised), starting off the canvas's left edge: cut, never outside.
  page->BlitToDC(canvas, {810, 620, 10, 20}, {-5, 0});
  // The rectangle normalises to {10, 20, 810, 620} and loses 5 columns on the left, so canvas (0,
  // 0) shows page (15, 20). The mask leaves the fourth byte out of the comparison.
  EXPECT_EQ(canvas.PixelAt(0, 0), 0x00FFFFFFu & (Px(*page, 15, 20)[0] | (Px(*page, 15, 20)[1] << 8) |
                                                (Px(*page, 15, 20)[2] << 16)));
  // 800 source columns from x = 10, the first 5 cut off at the canvas's left edge.
  EXPECT_EQ(std::memcmp(canvas.Row(599) + 4 * 794, page->Row(619) + 4 * 809, 4), 0);
  // The 795 columns left fill 0 to 794, so column 795 keeps its initial 0.
  EXPECT_EQ(canvas.PixelAt(795, 10), 0u);

  // A background of 1s tells ORing from copying: 100 | 1 is 101, where a copy would leave 100.
  std::memset(canvas.Pixels(), 0x01, canvas.Size());
  // Right and bottom are exclusive here too, so column 110 lies outside the region.
  plat::Region region({100, 100, 110, 105});
  page->BlitToDcPaint(canvas, {0, 0, 800, 600}, {0, 0}, &region);
  EXPECT_EQ(canvas.Row(100)[4 * 100], 100 | 0x01);  // ORed inside the region
  EXPECT_EQ(canvas.Row(99)[4 * 100], 0x01);         // untouched outside it
  EXPECT_EQ(canvas.Row(100)[4 * 110], 0x01);

  CSurface empty;
  empty.BlitToDC(canvas, {0, 0, 800, 600}, {0, 0});  // no bitmap: nothing
  EXPECT_EQ(canvas.Row(0)[0], 0x01);
}

}  // namespace
