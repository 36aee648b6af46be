// Page operations of the screen manager: creation, clears, fills, copies, blends, stretches,
// the display page and bad page numbers.

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/backend.h"

namespace {

// Four bytes in the order they lie in a page row: blue, green, red, alpha. The defaulted
// comparison covers all four, so an expectation on a whole pixel checks the fourth byte as well as
// the colour.
struct Px {
  uint8_t b, g, r, a;
  bool operator==(const Px&) const = default;
};

Px PixelAt(const CSurface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

void SetPixel(CSurface& s, int x, int y, Px v) {
  uint8_t* p = s.Row(y) + x * 4;
  p[0] = v.b;
  p[1] = v.g;
  p[2] = v.r;
  p[3] = v.a;
}

// gtest builds a new fixture object for each test, so pages, display state and flags set on sm do
// not reach the next one. The assertion in SetUp keeps the test body from running without pages 0
// and 1.
class ScreenPages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sm.CreateSurfaces(), 1); }
  CScreenManager sm;
};

TEST_F(ScreenPages, CreateSurfacesMakesTwoBlackPages) {
  for (int page : {0, 1}) {
    CSurface* s = sm.GetPage(page);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width(), 800);
    EXPECT_EQ(s->Height(), 600);
    EXPECT_FALSE(s->HasAlphaPlane());
    EXPECT_EQ(PixelAt(*s, 799, 599), (Px{0, 0, 0, 0}));
  }
  EXPECT_EQ(sm.GetPage(2), nullptr);
  EXPECT_FALSE(sm.IsDisplayShown());
}

TEST_F(ScreenPages, CreatePageSizesAndFreeing) {
  ASSERT_EQ(sm.CreatePage(5, 37, 23), 1);
  CSurface* s = sm.GetPage(5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Width(), 37);
  EXPECT_TRUE(s->HasAlphaPlane());
  // Index 36 is the last column of row 0 in a page 37 wide; staying in the first row makes the
  // check independent of how rows are laid out.
  EXPECT_EQ(s->AlphaPlane()[36], 0);
  // Zero or negative sizes free the page and still succeed.
  EXPECT_EQ(sm.CreatePage(5, 0, 10), 1);
  EXPECT_EQ(sm.GetPage(5), nullptr);
  EXPECT_EQ(sm.CreatePage(5, -3, 10), 1);
  // A size nothing can hold fails and leaves the page empty.
  EXPECT_EQ(sm.CreatePage(6, 2000000000, 2000000000), 0);
  EXPECT_EQ(sm.GetPage(6), nullptr);
}

TEST_F(ScreenPages, PageNumbersOutsideTheTableDoNothing) {
  // Cut to a signed byte, -129 would turn into 127 and lose its sign, so the range has to be
  // checked on the full 32-bit number.
  for (int32_t bad : {-1, -128, -129, 128, 1000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(sm.CreatePage(bad, 10, 10), 0);
    EXPECT_EQ(sm.GetPage(bad), nullptr);
    sm.ClearPage(bad, 1, 2, 3);
    sm.FillRect(bad, 1, 2, 3, 0, 0, 10, 10, false);
    sm.CopyRect(bad, 0, 0, 10, 10, 0, 0, 0);
    sm.CopyRect(0, 0, 0, 10, 10, bad, 0, 0);
    sm.BlendRect(bad, 0, 0, 10, 10, 0, 0, 0, 128);
    sm.AlphaBlendRect(0, 0, 0, 10, 10, bad, 0, 0, 128);
    EXPECT_EQ(sm.StretchRect(0, bad, {0, 0, 5, 5}, 0, {0, 0, 5, 5}), 0);
    sm.ShowPage(bad, 0, 0);
    EXPECT_FALSE(sm.IsDisplayShown());
    EXPECT_EQ(sm.LoadPicture(bad, "X"), 0);
  }
  EXPECT_EQ(PixelAt(*sm.GetPage(0), 0, 0), (Px{0, 0, 0, 0}));
}

TEST_F(ScreenPages, ClearPageBlackIsTransparentAnyColourOpaque) {
  ASSERT_EQ(sm.CreatePage(3, 4, 4), 1);
  CSurface& s = *sm.GetPage(3);
  // One step of red is enough to make the page opaque: both the fourth byte of the pixel and the
  // separate alpha plane go to 255, and black takes both back to 0.
  sm.ClearPage(3, 0, 0, 1);
  EXPECT_EQ(PixelAt(s, 2, 2), (Px{0, 0, 1, 255}));
  EXPECT_EQ(s.AlphaPlane()[5], 255);
  sm.ClearPage(3, 0, 0, 0);
  EXPECT_EQ(PixelAt(s, 2, 2), (Px{0, 0, 0, 0}));
  EXPECT_EQ(s.AlphaPlane()[5], 0);
  // Blue, green, red order.
  sm.ClearPage(3, 10, 20, 30);
  EXPECT_EQ(PixelAt(s, 0, 0), (Px{10, 20, 30, 255}));
}

TEST_F(ScreenPages, FillRectClipsAndInverts) {
  ASSERT_EQ(sm.CreatePage(2, 8, 8), 1);
  CSurface& s = *sm.GetPage(2);
  // Red, green, blue order; parts outside the page are cut off.
  sm.FillRect(2, 200, 100, 50, -4, 6, 100, 100, false);
  // The rectangle starts at x = -4 and y = 6, so in this 8 x 8 page it covers rows 6 and 7 in
  // full; row 5 stays black.
  EXPECT_EQ(PixelAt(s, 0, 7).r, 200);
  EXPECT_EQ(PixelAt(s, 7, 7).b, 50);
  EXPECT_EQ(PixelAt(s, 0, 5).r, 0);
  // Inverting combines the colour with the pixel by exclusive or: red 200 ^ 255 = 55.
  sm.FillRect(2, 0xFF, 0, 0, 0, 6, 1, 1, true);
  EXPECT_EQ(PixelAt(s, 0, 6).r, 200 ^ 0xFF);
  // Empty, inverted and far-away rectangles, and sizes that would overflow.
  sm.FillRect(2, 1, 1, 1, 3, 3, 0, 5, false);
  sm.FillRect(2, 1, 1, 1, 3, 3, -2, -2, false);
  // Added in 32 bits, INT32_MAX + INT32_MAX overflows, while INT32_MIN + INT32_MAX = -1 ends left
  // of the page. No expectation follows; these calls just have to return.
  sm.FillRect(2, 1, 1, 1, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, false);
  sm.FillRect(2, 1, 1, 1, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, false);
}

TEST_F(ScreenPages, CopyRectClipsToBothPages) {
  ASSERT_EQ(sm.CreatePage(2, 10, 10), 1);
  ASSERT_EQ(sm.CreatePage(3, 10, 10), 1);
  sm.ClearPage(2, 9, 8, 7);
  sm.CopyRect(2, -5, -5, 8, 8, 3, 7, 7);
  CSurface& d = *sm.GetPage(3);
  // The cut-off source corner moves the point: (7, 7) + (5, 5) is outside, so nothing lands.
  EXPECT_EQ(PixelAt(d, 9, 9), (Px{0, 0, 0, 0}));
  sm.CopyRect(2, 0, 0, 100, 100, 3, 8, 8);
  EXPECT_EQ(PixelAt(d, 9, 9), (Px{9, 8, 7, 255}));
  EXPECT_EQ(PixelAt(d, 7, 9), (Px{0, 0, 0, 0}));
  // A missing destination draws nothing and does not fail.
  sm.CopyRect(2, 0, 0, 4, 4, 50, 0, 0);
  EXPECT_EQ(sm.GetPage(50), nullptr);
}

// Each product is shifted down by 8 before the sum. For green 255 over 100 at opacity 128 that is
// 127 + 49 = 176, where one shift of the whole sum would give 177. The destination keeps its own
// fourth byte (9), whatever the source holds (7).
TEST_F(ScreenPages, BlendRectRoundsEachProductDown) {
  ASSERT_EQ(sm.CreatePage(2, 4, 1), 1);
  ASSERT_EQ(sm.CreatePage(3, 4, 1), 1);
  CSurface& s = *sm.GetPage(2);
  CSurface& d = *sm.GetPage(3);
  SetPixel(s, 0, 0, {255, 255, 255, 7});
  SetPixel(d, 0, 0, {0, 100, 255, 9});
  SetPixel(s, 1, 0, {0, 0, 0, 0});
  SetPixel(d, 1, 0, {255, 255, 255, 9});
  SetPixel(s, 2, 0, {200, 100, 0, 0});
  SetPixel(d, 2, 0, {0, 100, 200, 0});
  const struct {
    int opacity;
    Px p0, p1, p2;
  } cases[] = {
      // ((s * o) >> 8) + ((d * (255 - o)) >> 8)
      {255, {254, 254, 254, 9}, {0, 0, 0, 9}, {199, 99, 0, 0}},
      {0, {0, 99, 254, 9}, {254, 254, 254, 9}, {0, 99, 199, 0}},
      {128, {127, 176, 253, 9}, {126, 126, 126, 9}, {100, 99, 99, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opacity);
    CSurface& dd = d;
    // Blending writes into the destination, so its pixels are put back before each opacity.
    SetPixel(dd, 0, 0, {0, 100, 255, 9});
    SetPixel(dd, 1, 0, {255, 255, 255, 9});
    SetPixel(dd, 2, 0, {0, 100, 200, 0});
    GameRect touched, src;
    ASSERT_TRUE(sm.BlendSurfaces(&s, 0, 0, 3, 1, &dd, 0, 0, c.opacity, &touched, &src));
    EXPECT_EQ(PixelAt(dd, 0, 0), c.p0);
    EXPECT_EQ(PixelAt(dd, 1, 0), c.p1);
    EXPECT_EQ(PixelAt(dd, 2, 0), c.p2);
    EXPECT_EQ(touched.right, 3);
  }
  EXPECT_FALSE(sm.BlendSurfaces(nullptr, 0, 0, 3, 1, &d, 0, 0, 5, nullptr, nullptr));
}

TEST_F(ScreenPages, AlphaBlendPlainAndMmxDifferOnlyWhereTheWeightIsZero) {
  ASSERT_EQ(sm.CreatePage(2, 3, 1), 1);
  CSurface& s = *sm.GetPage(2);
  SetPixel(s, 0, 0, {255, 255, 255, 255});
  SetPixel(s, 1, 0, {255, 255, 255, 255});
  SetPixel(s, 2, 0, {255, 255, 255, 255});
  s.AlphaPlane()[0] = 0;    // skipped by both
  s.AlphaPlane()[1] = 1;    // weight (1 * 100) / 255 = 0: written by the plain path only
  s.AlphaPlane()[2] = 255;  // weight 100
  for (uint8_t mmx : {0, 1}) {
    SCOPED_TRACE(int{mmx});
    sm.m_mmx = mmx;
    // A new destination for each path, so the second does not blend over the result of the first.
    CSurface d;
    ASSERT_TRUE(d.Create32(3, 1));
    for (int x = 0; x < 3; ++x) SetPixel(d, x, 0, {200, 200, 200, 77});
    ASSERT_TRUE(sm.AlphaBlendSurfaces(&s, 0, 0, 3, 1, &d, 0, 0, 100, nullptr, nullptr));
    EXPECT_EQ(PixelAt(d, 0, 0), (Px{200, 200, 200, 77}));
    // With weight 0 the plain path still computes (200 * 255) >> 8 = 199 and sets the fourth byte
    // to 0; the other path leaves the pixel alone.
    EXPECT_EQ(PixelAt(d, 1, 0), (mmx ? Px{200, 200, 200, 77} : Px{199, 199, 199, 0}));
    // (255 * 100 + 200 * 155) >> 8 = 220
    EXPECT_EQ(PixelAt(d, 2, 0), (Px{220, 220, 220, 0}));
  }
}

TEST_F(ScreenPages, ShowAndHideDisplay) {
  EXPECT_EQ(sm.GetDisplaySurface(), sm.GetPage(0));
  sm.ShowPage(9, 0, 0);  // no such page
  EXPECT_FALSE(sm.IsDisplayShown());
  sm.ShowPage(1, 3, 4);
  EXPECT_TRUE(sm.IsDisplayShown());
  EXPECT_EQ(sm.GetDisplayPage(), 1);
  EXPECT_EQ(sm.ScrollX(), 3);
  sm.HideDisplay();
  EXPECT_FALSE(sm.IsDisplayShown());
  // Shown again at the same page and offset after hiding.
  sm.ShowPage(1, 3, 4);
  // A shortcut for an unchanged page and offset would fail here, as both equal the values from
  // before the hiding.
  EXPECT_TRUE(sm.IsDisplayShown());
}

TEST_F(ScreenPages, StretchModes) {
  ASSERT_EQ(sm.CreatePage(2, 2, 2), 1);
  ASSERT_EQ(sm.CreatePage(3, 8, 8), 1);
  sm.ClearPage(2, 50, 60, 70);
  EXPECT_EQ(sm.StretchRect(0, 2, {0, 0, 2, 2}, 3, {0, 0, 4, 4}), 1);
  EXPECT_EQ(PixelAt(*sm.GetPage(3), 3, 3).r, 70);
  EXPECT_EQ(PixelAt(*sm.GetPage(3), 5, 5).r, 0);
  // The target reaches 2 pixels past the 8 x 8 page and is still accepted; the part inside is
  // drawn.
  EXPECT_EQ(sm.StretchRect(1, 2, {0, 0, 2, 2}, 3, {6, 6, 10, 10}), 1);
  EXPECT_EQ(PixelAt(*sm.GetPage(3), 7, 7).g, 60);
  EXPECT_EQ(sm.StretchRect(2, 2, {0, 0, 2, 2}, 3, {0, 0, 1, 1}), 0);
  EXPECT_EQ(sm.StretchRect(0, 2, {0, 0, 2, 2}, 44, {0, 0, 1, 1}), 0);
}

TEST_F(ScreenPages, ThumbnailIsZeroWhileNothingIsShownAndBgrWhenShown) {
  std::vector<uint8_t> buffer(CScreenManager::kThumbnailBytes, 0xAA);
  sm.MakeThumbnail(buffer.data(), -1);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
  sm.ClearPage(0, 10, 20, 30);
  sm.ShowPage(0, 0, 0);
  sm.MakeThumbnail(buffer.data(), -1);
  EXPECT_EQ(buffer[0], 10);
  EXPECT_EQ(buffer[1], 20);
  EXPECT_EQ(buffer[2], 30);
  // The last byte is the red of the last pixel, so pixels are packed at 3 bytes up to the end of
  // the buffer.
  EXPECT_EQ(buffer[CScreenManager::kThumbnailBytes - 1], 30);

  // A thumbnail picture named by the script replaces the page, also when it cannot be loaded.
  struct NamedThumbnailHost : ScreenHost {
    std::string ThumbnailPictureName() override { return "NOSUCH"; }
  } host;
  // Page 0 is still shown, so zeros here can come only from the named picture that failed to load.
  sm.SetHost(&host);
  sm.MakeThumbnail(buffer.data(), -1);
  // host is a local and sm outlives it, so the pointer is taken back before the test ends.
  sm.SetHost(nullptr);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(ScreenPages, SnapshotCoversAtLeastTheScreen) {
  ASSERT_EQ(sm.CreatePage(4, 1000, 300), 1);
  sm.ClearPage(4, 1, 2, 3);
  sm.ShowPage(4, 0, 0);
  std::unique_ptr<CSurface> snap = sm.Snapshot();
  ASSERT_NE(snap, nullptr);
  // Width and height are taken separately as the larger of page and screen: max(1000, 800) and
  // max(300, 600). Rows from 300 down have no page behind them and stay zero.
  EXPECT_EQ(snap->Width(), 1000);
  EXPECT_EQ(snap->Height(), 600);
  EXPECT_EQ(PixelAt(*snap, 999, 299), (Px{1, 2, 3, 255}));
  EXPECT_EQ(PixelAt(*snap, 999, 300), (Px{0, 0, 0, 0}));
}

}  // namespace
