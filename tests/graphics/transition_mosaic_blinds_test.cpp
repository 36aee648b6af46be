// Transitions 9 to 16 frame by frame: the mosaics' block sizes, sampled pixels and level times,
// the blinds' strips in each frame, skip input, and parameters that once divided by zero or ran
// for ever.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "tests/graphics/effect_host_fixture.h"

namespace {

using effect_test::kNew;
using effect_test::kOld;
using effect_test::Origin;

class MosaicBlinds : public effect_test::CodedPages {
 protected:
  // Which lines (rows or columns) of a rectangle at (dx, dy) show the new picture, read along
  // each line's first pixel.
  std::vector<bool> OpenLines(int dx, int dy, int length, bool rows) const {
    std::vector<bool> open(length);
    for (int i = 0; i < length; ++i) open[i] = (rows ? At(dx, dy + i) : At(dx + i, dy)).tag == kNew;
    return open;
  }
};

// Lines opened by a frame: those open now that were not open before.
std::vector<int> Opened(const std::vector<bool>& before, const std::vector<bool>& now) {
  std::vector<int> lines;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] && !before[i]) lines.push_back(static_cast<int>(i));
  }
  return lines;
}

TEST_F(MosaicBlinds, MosaicInHalvesItsBlocksAtEqualStepsShowingTheTopLeftMagnified) {
  struct Level {
    uint32_t time;
    std::vector<std::pair<int, Origin>> probes;
  };
  std::vector<Level> levels;
  const int probes[][2] = {{0, 0}, {799, 599}, {511, 300}, {513, 300}, {37, 451}};
  host.onPresent = [&](uint32_t now) {
    Level l{now, {}};
    for (const auto& p : probes) l.probes.push_back({p[0] * 1000 + p[1], At(p[0], p[1])});
    levels.push_back(l);
  };
  const uint32_t start = host.time;
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 1000, 0, 0, 0, 0, 9);
  // 800 x 600 takes ten levels, blocks of 1024 down to 2, one every 100 ms.
  ASSERT_EQ(levels.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const int block = 1024 >> k;
    EXPECT_GE(levels[k].time - start, 100u * k);
    EXPECT_LT(levels[k].time - start, 100u * k + 5);
    for (const auto& [xy, origin] : levels[k].probes) {
      const int x = xy / 1000, y = xy % 1000;
      EXPECT_EQ(origin, (Origin{kNew, x / block, y / block})) << x << ", " << y;
    }
  }
  // Then the whole picture.
  EXPECT_EQ(At(799, 599), (Origin{kNew, 799, 599}));
  EXPECT_EQ(At(513, 300), (Origin{kNew, 513, 300}));
}

TEST_F(MosaicBlinds, MosaicBlocksSampleTheirCentreCutAtTheEdges) {
  // 11 on a 100 x 60 rectangle at (50, 40): seven levels, blocks of 128 down to 2.
  int frame = 0;
  host.onPresent = [&](uint32_t) {
    const int block = 128 >> frame++;
    for (int y = 0; y < 60; y += 7) {
      for (int x = 0; x < 100; x += 3) {
        const int x0 = x / block * block, y0 = y / block * block;
        const Origin want{kNew, std::min(x0 + block / 2, 99) + 10, std::min(y0 + block / 2, 59) + 20};
        ASSERT_EQ(At(50 + x, 40 + y), want) << "block " << block << " at " << x << ", " << y;
      }
    }
  };
  sm.Transition(1, 10, 20, 100, 60, 50, 40, 700, 0, 0, 0, 0, 11);
  EXPECT_EQ(frame, 7);
  EXPECT_EQ(At(50, 40), (Origin{kNew, 10, 20}));
  EXPECT_EQ(At(150, 40).tag, kOld);
}

TEST_F(MosaicBlinds, MosaicOutDoublesItsBlocksAndEndsBlack) {
  std::vector<Origin> corner;
  host.onPresent = [&](uint32_t) { corner.push_back(At(100 + 5, 100 + 6)); };
  sm.Transition(1, 0, 0, 1, 1, 100, 100, 300, 0, 0, 0, 0, 12);  // 1 x 1: one level of block 2
  EXPECT_EQ(corner.size(), 1u);
  corner.clear();
  sm.Transition(1, 0, 0, 40, 30, 100, 100, 600, 0, 0, 0, 0, 10);
  // Blocks of 2, 4, ... 64: the index pixel of block (5 / B, 6 / B).
  ASSERT_EQ(corner.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    const int block = 2 << k;
    EXPECT_EQ(corner[k], (Origin{kNew, 5 / block, 6 / block})) << block;
  }
  for (int x : {100, 139}) {
    const uint8_t* p = sm.GetPage(0)->Row(129) + x * 4;
    EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0);
  }
  EXPECT_EQ(At(140, 100).tag, kOld);
}

TEST_F(MosaicBlinds, AClickShowsTheMosaicInWholeAndTurnsTheMosaicOutBlack) {
  host.skipAtPoll = host.polls + 1;
  const uint32_t before = host.time;
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 100000, 0, 0, 0, 0, 9);
  EXPECT_LT(host.time - before, 100u);
  EXPECT_TRUE(host.presents.empty());
  EXPECT_EQ(At(400, 300), (Origin{kNew, 400, 300}));
  host.skipAtPoll = host.polls + 3;  // after the first two levels
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 100000, 0, 0, 0, 0, 12);
  EXPECT_EQ(host.presents.size(), 2u);
  EXPECT_EQ(At(400, 300).tag, -1);
}

TEST_F(MosaicBlinds, BlindsOpenEachPeriodFromItsStartInSteps) {
  // 13: rows of a 50 x 20 rectangle, period 8, step 3: three frames; the last of each period
  // opens what is left (2 lines), the period at the end is cut at the rectangle's end.
  std::vector<std::vector<bool>> seen;
  std::vector<uint32_t> times;
  const uint32_t start = host.time;
  host.onPresent = [&](uint32_t now) {
    seen.push_back(OpenLines(10, 10, 20, true));
    times.push_back(now - start);
  };
  host.skipAtPoll = 1;  // blinds do not look at skip input
  sm.Transition(1, 0, 0, 50, 20, 10, 10, 900, 8, 3, 0, 0, 13);
  ASSERT_EQ(seen.size(), 3u);
  const std::vector<bool> none(20, false);
  EXPECT_EQ(Opened(none, seen[0]), (std::vector<int>{0, 1, 2, 8, 9, 10, 16, 17, 18}));
  EXPECT_EQ(Opened(seen[0], seen[1]), (std::vector<int>{3, 4, 5, 11, 12, 13, 19}));
  EXPECT_EQ(Opened(seen[1], seen[2]), (std::vector<int>{6, 7, 14, 15}));
  EXPECT_LT(times[1], 310u);
  EXPECT_GE(times[1], 300u);
  EXPECT_GE(times[2], 600u);
  // Only the strips reach the window.
  for (const plat::Rect& r : host.presents) EXPECT_EQ(r.Width(), 50);
  EXPECT_EQ(At(59, 29), (Origin{kNew, 49, 19}));
  EXPECT_EQ(At(60, 10).tag, kOld);
}

TEST_F(MosaicBlinds, BlindsAlongColumnsAndAStepLongerThanThePeriod) {
  std::vector<std::vector<bool>> seen;
  host.onPresent = [&](uint32_t) { seen.push_back(OpenLines(0, 5, 12, false)); };
  sm.Transition(1, 0, 0, 12, 30, 0, 0, 400, 4, 9, 0, 0, 14);  // the step becomes 1
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(Opened(std::vector<bool>(12), seen[0]), (std::vector<int>{0, 4, 8}));
  EXPECT_EQ(Opened(seen[2], seen[3]), (std::vector<int>{3, 7, 11}));
}

TEST_F(MosaicBlinds, TwoEndedBlindsWalkOneStripForwardAndOneBack) {
  // 15: period 8, step 2 over 20 rows: three bands (the last cut), two passes of three frames.
  std::vector<std::vector<bool>> seen;
  host.onPresent = [&](uint32_t) { seen.push_back(OpenLines(3, 0, 20, true)); };
  sm.Transition(1, 0, 0, 40, 20, 0, 0, 600, 8, 2, 0, 0, 15);
  ASSERT_EQ(seen.size(), 6u);
  const std::vector<std::vector<int>> want = {
      {0, 1}, {8, 9, 14, 15}, {6, 7, 16, 17}, {2, 3}, {10, 11, 12, 13}, {4, 5, 18, 19}};
  std::vector<bool> before(20, false);
  for (size_t f = 0; f < want.size(); ++f) {
    EXPECT_EQ(Opened(before, seen[f]), want[f]) << "frame " << f;
    before = seen[f];
  }
  // 16 on columns: every column open at the end.
  sm.ClearPage(0, 0, 0, 0);
  sm.Transition(1, 0, 0, 21, 7, 0, 0, 100, 5, 2, 0, 0, 16);
  for (int x = 0; x < 21; ++x) EXPECT_EQ(At(x, 6), (Origin{kNew, x, 6}));
}

TEST_F(MosaicBlinds, PeriodsLongerThanTheRectangleKeepTheTimeWithoutRunningForEver) {
  // Frames with no strip inside the rectangle cost nothing: the effect still lasts its duration
  // (3000 frames of 1 ms), and a period of a thousand million frames of 0 ms ends at once.
  for (int number : {13, 14, 15, 16}) {
    for (int32_t period : {3000, 1000000000}) {
      SCOPED_TRACE(testing::Message() << number << " period " << period);
      sm.ClearPage(0, 0, 0, 0);
      host.presents.clear();
      const uint32_t start = host.time;
      sm.Transition(1, 0, 0, 800, 600, 0, 0, 3000, period, 1, 0, 0, number);
      if (period == 3000) {
        EXPECT_GE(host.time - start, 3000u);
      }
      EXPECT_LT(host.time - start, 3100u);
      EXPECT_LE(host.presents.size(), 800u);
      EXPECT_EQ(At(799, 599), (Origin{kNew, 799, 599}));
    }
  }
}

}  // namespace
