// The transition dispatcher: whatever the effect, the display page ends as a plain copy would
// leave it (or untouched for the numbers that draw nothing), with 32- and 8-bit sources, clipped
// rectangles and bad page numbers.

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"

namespace {

// A page where every pixel differs: 37 x 23.
void Paint(CSurface& s, uint8_t seed) {
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width(); ++x) {
      row[x * 4 + 0] = static_cast<uint8_t>(x * 7 + seed);
      row[x * 4 + 1] = static_cast<uint8_t>(y * 11 + seed);
      row[x * 4 + 2] = static_cast<uint8_t>(x + y + seed);
      row[x * 4 + 3] = 255;
    }
  }
}

bool SameBlock(const CSurface& a, int ax, int ay, const CSurface& b, int bx, int by, int w,
               int h) {
  for (int y = 0; y < h; ++y) {
    if (std::memcmp(a.Row(ay + y) + ax * 4, b.Row(by + y) + bx * 4, static_cast<size_t>(w) * 4)) {
      return false;
    }
  }
  return true;
}

class TransitionFinal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sm.CreateSurfaces(), 1);
    ASSERT_EQ(sm.CreatePage(2, 37, 23), 1);
    Paint(*sm.GetPage(2), 3);
    Paint(*sm.GetPage(0), 100);
    ASSERT_EQ(sm.CreatePage(7, 800, 600), 1);
    Paint(*sm.GetPage(7), 100);  // what page 0 held before the transition
    sm.ShowPage(0, 0, 0);
  }
  CScreenManager sm;
};

TEST_F(TransitionFinal, EveryNumberEndsWithItsPicture) {
  for (int number = -1; number <= 30; ++number) {
    SCOPED_TRACE(number);
    Paint(*sm.GetPage(0), 100);
    sm.Transition(2, 4, 5, 20, 10, 300, 200, 0, 0, 0, 0, 0, number);
    const CSurface& display = *sm.GetPage(0);
    const CSurface& before = *sm.GetPage(7);
    if (number < 0 || (number >= 18 && number <= 21) || number > 27) {
      EXPECT_TRUE(SameBlock(display, 0, 0, before, 0, 0, 800, 600));
    } else if (number >= 22) {
      // The effect objects ignore the rectangle and show the whole source page.
      EXPECT_TRUE(SameBlock(display, 0, 0, *sm.GetPage(2), 0, 0, 37, 23));
      EXPECT_TRUE(SameBlock(display, 37, 0, before, 37, 0, 763, 600));
      EXPECT_TRUE(SameBlock(display, 0, 23, before, 0, 23, 37, 577));
    } else {
      if (number == 10 || number == 12) {
        // The mosaics out end black.
        for (int y = 200; y < 210; ++y) {
          for (int x = 300; x < 320; ++x) {
            const uint8_t* p = display.Row(y) + x * 4;
            ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << ", " << y;
          }
        }
      } else {
        EXPECT_TRUE(SameBlock(display, 300, 200, *sm.GetPage(2), 4, 5, 20, 10));
      }
      // Nothing outside the rectangle changed.
      EXPECT_TRUE(SameBlock(display, 0, 0, before, 0, 0, 800, 200));
      EXPECT_TRUE(SameBlock(display, 320, 200, before, 320, 200, 480, 10));
      EXPECT_TRUE(SameBlock(display, 0, 210, before, 0, 210, 800, 390));
    }
    EXPECT_FALSE(sm.IsTransitionRunning());
  }
}

TEST_F(TransitionFinal, CrossFadeWithoutTimeLandsOnTheDisplayPage) {
  // Shown page 7 instead of 0: the untimed cross-fade must not draw into page 0.
  Paint(*sm.GetPage(7), 50);
  sm.ShowPage(7, 0, 0);
  sm.Transition(2, 0, 0, 37, 23, 10, 10, 0, 0, 0, 0, 0, 17);
  EXPECT_TRUE(SameBlock(*sm.GetPage(7), 10, 10, *sm.GetPage(2), 0, 0, 37, 23));
  EXPECT_EQ(sm.GetPage(0)->Row(10)[10 * 4], static_cast<uint8_t>(10 * 7 + 100));
}

TEST_F(TransitionFinal, EightBitSourcesGoThroughThePalette) {
  plat::PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), 1, 2, 0};
  for (int number : {0, 1, 4, 5, 8, 9, 11, 13, 16, 22, 25, 26}) {
    SCOPED_TRACE(number);
    // Pages come from pictures; an 8-bit one is put in place the way a GGD picture would be.
    auto eight = std::make_unique<CSurface>();
    ASSERT_TRUE(eight->Create8(9, 5, reinterpret_cast<const uint8_t*>(palette)));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 9; ++x) eight->Row(y)[x] = static_cast<uint8_t>(x * 10 + y);
    }
    sm.m_pages[9] = std::move(eight);
    sm.Transition(9, 0, 0, 9, 5, 0, 0, 0, 0, 0, 0, 0, number);
    const uint8_t* p = sm.GetPage(0)->Row(4) + 8 * 4;
    EXPECT_EQ(p[0], 84);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 2);
  }
}

TEST_F(TransitionFinal, ClippedAndBadInputChangesOnlyWhatLiesOnBothPages) {
  // Half of the rectangle hangs off the left and top of the display page.
  sm.Transition(2, 0, 0, 37, 23, -30, -20, 0, 0, 0, 0, 0, 5);
  EXPECT_TRUE(SameBlock(*sm.GetPage(0), 0, 0, *sm.GetPage(2), 30, 20, 7, 3));
  EXPECT_TRUE(SameBlock(*sm.GetPage(0), 7, 0, *sm.GetPage(7), 7, 0, 793, 600));
  Paint(*sm.GetPage(0), 100);
  for (int32_t page : {-1, -127, -128, 3, INT32_MIN}) {
    for (int number : {0, 2, 6, 17}) {
      sm.Transition(page, 0, 0, 37, 23, 0, 0, 100, 0, 0, 0, 0, number);
    }
  }
  sm.Transition(2, 0, 0, 0, 23, 0, 0, 0, 0, 0, 0, 0, 7);
  sm.Transition(2, 0, 0, -37, -23, 37, 23, 0, 0, 0, 0, 0, 3);  // reversed: normalised
  sm.Transition(2, 100, 100, 37, 23, 0, 0, 0, 0, 0, 0, 0, 0);  // outside the source
  sm.Transition(2, 0, 0, 37, 23, 800, 600, 0, 0, 0, 0, 0, 0);  // outside the display
  EXPECT_TRUE(SameBlock(*sm.GetPage(0), 0, 0, *sm.GetPage(7), 0, 0, 800, 600));
  // Page numbers from 128 up wrap to the table.
  Paint(*sm.GetPage(0), 100);
  sm.Transition(130, 0, 0, 37, 23, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_TRUE(SameBlock(*sm.GetPage(0), 0, 0, *sm.GetPage(2), 0, 0, 37, 23));
}

TEST_F(TransitionFinal, NothingShownMeansNothingDrawn) {
  sm.HideDisplay();
  sm.Transition(2, 0, 0, 37, 23, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(SameBlock(*sm.GetPage(0), 0, 0, *sm.GetPage(7), 0, 0, 800, 600));
}

}  // namespace
