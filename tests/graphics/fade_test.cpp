// Colour fades and cross-fades: the blend level, the checkerboard halves, the frame arithmetic,
// and the end states the fades leave in the display page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "graphics/fade_blend.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/canvas.h"

namespace {

// Members follow the byte order of a 32-bit pixel, so expected values read blue first: Bgr{0, 0,
// 255} is pure red. The fourth byte has no member, and tests that care about it read the row
// directly.
struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

Bgr At(const CSurface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + x * 4;
  return {p[0], p[1], p[2]};
}

void Solid(CSurface& s, uint8_t b, uint8_t g, uint8_t r) { s.Fill(b, g, r, 255); }

TEST(FadeBlend, LevelFollowsTheElapsedTime) {
  EXPECT_EQ(fade_blend::Level(0, 1000), 0);
  // 500 * 255 / 1000 is 127.5, and the fraction is dropped.
  EXPECT_EQ(fade_blend::Level(500, 1000), 127);
  EXPECT_EQ(fade_blend::Level(1000, 1000), 255);
  EXPECT_EQ(fade_blend::Level(1001, 1000), 255);
  // A fade with no duration counts as complete at once, so the level is full even at time 0.
  EXPECT_EQ(fade_blend::Level(0, 0), 255);
  // Long fades do not overflow.
  EXPECT_EQ(fade_blend::Level(4000000000u, 4200000000u), 242);
}

TEST(FadeBlend, CheckerboardHalvesAlternateAndCoverOddSizes) {
  CSurface oldS, newS, frame;
  ASSERT_TRUE(oldS.Create32(5, 3));
  ASSERT_TRUE(newS.Create32(5, 3));
  ASSERT_TRUE(frame.Create32(5, 3));
  Solid(oldS, 0, 0, 0);
  Solid(newS, 200, 100, 50);
  fade_blend::Picture o, n;
  ASSERT_TRUE(o.Take(oldS));
  ASSERT_TRUE(n.Take(newS));
  frame.Fill(0, 0, 0, 0);
  // With parity 1, row 0 gets columns 1 and 3, and row 1 gets columns 0, 2 and 4. The other
  // squares must keep the zeros from the Fill above.
  fade_blend::CrossFrame(frame, o, n, 255, 1);  // the first frame: x + y odd
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(At(frame, x, y), ((x + y) % 2 ? Bgr{200, 100, 50} : Bgr{0, 0, 0})) << x << "," << y;
    }
  }
  // Parity 0 writes only the remaining squares, so the full picture also depends on the first
  // call's half still being there.
  fade_blend::CrossFrame(frame, o, n, 255, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(frame, x, y), (Bgr{200, 100, 50}));
  }
}

TEST(FadeBlend, FrameArithmetic) {
  CSurface a, b, frame;
  ASSERT_TRUE(a.Create32(2, 1));
  ASSERT_TRUE(b.Create32(2, 1));
  ASSERT_TRUE(frame.Create32(2, 1));
  Solid(a, 255, 100, 0);
  Solid(b, 0, 200, 255);
  fade_blend::Picture pa, pb;
  ASSERT_TRUE(pa.Take(a));
  ASSERT_TRUE(pb.Take(b));
  // Cross-fade: old - old * L / 255 + new * L / 255 at L = 100, on pixel (1, 0).
  fade_blend::CrossFrame(frame, pa, pb, 100, 1);
  // Green is 100 - 100 * 100 / 255 + 200 * 100 / 255, with each quotient truncated by itself to 39
  // and 78, giving 139.
  EXPECT_EQ(At(frame, 1, 0), (Bgr{static_cast<uint8_t>(255 - 100), 100 - 39 + 78, 100}));
  // Colour fade: (colour * (255 - v) + picture * v) / 255, with the colour given red first.
  fade_blend::ColourFrame(frame, pa, 255, 0, 0, 0, 1);
  EXPECT_EQ(At(frame, 1, 0), (Bgr{0, 0, 255}));
  fade_blend::ColourFrame(frame, pa, 255, 0, 0, 51, 1);
  // At v = 51 green is 100 * 51 / 255 = 20, and red is 255 * 204 / 255 = 204.
  EXPECT_EQ(At(frame, 1, 0), (Bgr{51, 20, 204}));
}

// Every pixel of both halves against the formulas at every level, over widths that do and do not
// fill the groups of four and of eight pixels the vector paths take, with the fourth bytes kept.
TEST(FadeBlend, WholeFramesMatchTheFormulas) {
  // Width 1 also covers rows where a half has no pixel at all, such as row 0 with parity 1.
  for (int width : {1, 4, 7, 16, 17, 37, 40}) {
    SCOPED_TRACE(width);
    CSurface a, b, frame;
    ASSERT_TRUE(a.Create32(width, 5));
    ASSERT_TRUE(b.Create32(width, 5));
    ASSERT_TRUE(frame.Create32(width, 5));
    uint32_t seed = 7;
    // The fixed seed repeats the same bytes on every run. The shift takes higher bits because the
    // lowest bits of such a generator repeat after very short cycles.
    auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < width * 4; ++x) {
        a.Row(y)[x] = next();
        b.Row(y)[x] = next();
        frame.Row(y)[x] = 77;
      }
    }
    fade_blend::Picture pa, pb;
    ASSERT_TRUE(pa.Take(a));
    ASSERT_TRUE(pb.Take(b));
    for (int parity : {1, 0}) {
      for (int level = 0; level <= 255; ++level) {
        fade_blend::CrossFrame(frame, pa, pb, static_cast<uint8_t>(level), parity);
        for (int y = 0; y < 5; ++y) {
          // The first column is the one that makes x + y match the parity: row 1 with parity 1
          // starts at 0. The other half is skipped because this call does not write it.
          for (int x = (y + parity) & 1; x < width; x += 2) {
            for (int c = 0; c < 3; ++c) {
              const int o = a.Row(y)[x * 4 + c];
              const int n = b.Row(y)[x * 4 + c];
              // The two divisions must stay separate. For o = 1, n = 0 and level 100 this gives 1
              // - 0 + 0 = 1, while one division over the sum would give 155 / 255 = 0.
              ASSERT_EQ(frame.Row(y)[x * 4 + c], o - o * level / 255 + n * level / 255);
            }
            ASSERT_EQ(frame.Row(y)[x * 4 + 3], 77);
          }
        }
        const uint8_t red = 200, green = 9, blue = 255;
        fade_blend::ColourFrame(frame, pa, red, green, blue, static_cast<uint8_t>(level), parity);
        // Reordered to match the bytes in memory, since ColourFrame takes red first.
        const int colour[3] = {blue, green, red};
        for (int y = 0; y < 5; ++y) {
          for (int x = (y + parity) & 1; x < width; x += 2) {
            for (int c = 0; c < 3; ++c) {
              const int p = a.Row(y)[x * 4 + c];
              ASSERT_EQ(frame.Row(y)[x * 4 + c], (colour[c] * (255 - level) + p * level) / 255);
            }
            ASSERT_EQ(frame.Row(y)[x * 4 + 3], 77);
          }
        }
      }
    }
  }
}

// What a frame shows in the canvas is the frame itself, whole rows where the frame lies inside the
// canvas and cut rows where it sticks out.
TEST(FadeBlend, CrossFramesReachTheCanvasAsComputed) {
  CSurface a, b, frame;
  ASSERT_TRUE(a.Create32(45, 6));
  ASSERT_TRUE(b.Create32(45, 6));
  ASSERT_TRUE(frame.Create32(45, 6));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 45 * 4; ++x) {
      a.Row(y)[x] = static_cast<uint8_t>(x * 7 + y);
      b.Row(y)[x] = static_cast<uint8_t>(255 - x * 3 - y * 11);
      frame.Row(y)[x] = 5;
    }
  }
  fade_blend::Picture pa, pb;
  ASSERT_TRUE(pa.Take(a));
  ASSERT_TRUE(pb.Take(b));
  for (int ox : {10, -20, 780}) {
    SCOPED_TRACE(ox);
    plat::Canvas canvas;
    // The 9s mark canvas pixels no frame may touch, so a write outside the frame's rectangle shows
    // up below.
    std::fill(canvas.Pixels(), canvas.Pixels() + canvas.Size(), uint8_t{9});
    fade_blend::CrossFrame(frame, pa, pb, 90, 1, {&canvas, ox, 597});
    // The halves use different levels, and the comparison waits for both, so the canvas must still
    // hold the first half after the second is drawn.
    fade_blend::CrossFrame(frame, pa, pb, 91, 0, {&canvas, ox, 597});
    for (int cy = 0; cy < canvas.Height(); ++cy) {
      for (int cx = 0; cx < canvas.Width(); ++cx) {
        // Canvas position to frame position: with ox = -20, canvas column 0 shows frame column 20.
        const int fx = cx - ox, fy = cy - 597;
        const uint8_t* c = canvas.Row(cy) + cx * 4;
        if (fx >= 0 && fx < 45 && fy >= 0 && fy < 6) {
          // All four bytes are compared, so the frame's fourth byte has to reach the canvas as
          // well.
          ASSERT_EQ(std::memcmp(c, frame.Row(fy) + fx * 4, 4), 0) << cx << "," << cy;
        } else {
          ASSERT_EQ(c[0], 9) << cx << "," << cy;
        }
      }
    }
  }
}

class ScreenFades : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests can use the pages
    // without checking them.
    ASSERT_EQ(sm.CreateSurfaces(), 1);
    sm.ShowPage(0, 0, 0);
  }
  CScreenManager sm;
};

TEST_F(ScreenFades, FadeOutWithoutTimeFillsTheVisibleAreaWithTheColourAsRedGreenBlue) {
  // Page -1 names no page to bring in: the screen goes to the colour, and a duration of 0 gets
  // there within the call.
  sm.FadeColour(0, -1, 255, 0, 0);
  EXPECT_EQ(At(*sm.GetPage(0), 0, 0), (Bgr{0, 0, 255}));
  EXPECT_EQ(At(*sm.GetPage(0), 799, 599), (Bgr{0, 0, 255}));
  EXPECT_EQ(sm.FadeOverlay(), nullptr);
}

TEST_F(ScreenFades, FadeOutOfAScrolledPageFillsOnlyWhatIsVisible) {
  ASSERT_EQ(sm.CreatePage(3, 1000, 700), 1);
  sm.ClearPage(3, 1, 2, 3);
  // The view starts at (100, 50), so an 800 x 600 screen shows columns 100 to 899 and rows 50 to
  // 649. The checks below sit on both sides of those corners.
  sm.ShowPage(3, 100, 50);
  sm.FadeColour(0, -1, 0, 255, 0);
  EXPECT_EQ(At(*sm.GetPage(3), 99, 49), (Bgr{1, 2, 3}));
  EXPECT_EQ(At(*sm.GetPage(3), 100, 50), (Bgr{0, 255, 0}));
  EXPECT_EQ(At(*sm.GetPage(3), 899, 649), (Bgr{0, 255, 0}));
  EXPECT_EQ(At(*sm.GetPage(3), 900, 650), (Bgr{1, 2, 3}));
}

TEST_F(ScreenFades, FadeInWithoutTimeShowsThePageAndLeavesTheRestBlack) {
  ASSERT_EQ(sm.CreatePage(4, 400, 300), 1);
  sm.ClearPage(4, 10, 20, 30);
  // Page 0 starts out grey so that black outside the 400 x 300 picture can only come from the
  // fade.
  sm.ClearPage(0, 9, 9, 9);
  sm.FadeColour(0, 4, 255, 255, 255);
  EXPECT_EQ(At(*sm.GetPage(0), 399, 299), (Bgr{10, 20, 30}));
  EXPECT_EQ(At(*sm.GetPage(0), 400, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(*sm.GetPage(0), 799, 599), (Bgr{0, 0, 0}));
  // The page itself is untouched; page numbers from 128 up wrap.
  EXPECT_EQ(At(*sm.GetPage(4), 0, 0), (Bgr{10, 20, 30}));
  // Repainted so that the result of the previous fade cannot satisfy the next check.
  sm.ClearPage(0, 9, 9, 9);
  // 132 - 128 = 4, the same page as before.
  sm.FadeColour(0, 132, 0, 0, 0);
  EXPECT_EQ(At(*sm.GetPage(0), 0, 0), (Bgr{10, 20, 30}));
}

TEST_F(ScreenFades, SteppedScreenFadeEndsInTheColourAndClearsItsState) {
  sm.ClearPage(0, 50, 60, 70);
  sm.FadeColourInThread(0, -1, 0, 0, 255);
  // Both flags are read straight after the call, so the fade must have ended and reset them by the
  // time it returns.
  EXPECT_FALSE(sm.IsScreenFadeRunning());
  EXPECT_FALSE(sm.IsTransitionRunning());
  EXPECT_EQ(At(*sm.GetPage(0), 5, 5), (Bgr{255, 0, 0}));
}

}  // namespace
