// Timing of the blocking effects, driven by an effect host whose clock moves a fixed step on every
// read: what the display page holds partway through, the frames presented, and skip input.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "graphics/screen_host.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "tests/graphics/effect_host_fixture.h"

namespace {

using effect_test::StepHost;

class EffectTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sm.CreateSurfaces(), 1);
    sm.ClearPage(1, 255, 255, 255);  // the source: white
    sm.ShowPage(0, 0, 0);            // the display page: black
    sm.SetEffectHost(&host);
  }
  bool White(int x, int y) const { return sm.GetPage(0)->Row(y)[x * 4] == 255; }
  int WhiteColumns(int row) const {
    int n = 0;
    for (int x = 0; x < 800; ++x) n += White(x, row);
    return n;
  }
  CScreenManager sm;
  StepHost host;
};

TEST_F(EffectTiming, WipeIsHalfwayAtHalfTime) {
  int atHalf = -1;
  uint32_t start = 0;
  host.onPresent = [&](uint32_t now) {
    if (start == 0) start = now;
    if (atHalf < 0 && now - start >= 500) atHalf = WhiteColumns(300);
  };
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 1000, 0, 0, 0, 0, 1);
  // 800 columns over 1000 ms: 400 at half time, give or take one frame's strip.
  EXPECT_GE(atHalf, 390);
  EXPECT_LE(atHalf, 410);
  EXPECT_TRUE(White(0, 300));
  EXPECT_EQ(WhiteColumns(599), 800);
  // The first strip starts at the left edge; each reveals at most 8 columns.
  ASSERT_FALSE(host.presents.empty());
  EXPECT_EQ(host.presents.front().left, 0);
  for (const plat::Rect& r : host.presents) EXPECT_LE(r.Width(), 8);
  EXPECT_GE(host.repaints, 1);
}

TEST_F(EffectTiming, WipesRunFromTheirEdgeAndSkipShowsAllAtOnce) {
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 1000, 0, 0, 0, 0, 2);  // from the right
  EXPECT_EQ(host.presents.front().right, 800);
  sm.ClearPage(0, 0, 0, 0);
  host.presents.clear();
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 1000, 0, 0, 0, 0, 4);  // from the bottom
  EXPECT_EQ(host.presents.front().bottom, 600);
  EXPECT_EQ(host.presents.front().Width(), 800);
  sm.ClearPage(0, 0, 0, 0);
  host.presents.clear();
  host.skipAtPoll = host.polls + 3;
  const uint32_t before = host.time;
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 100000, 0, 0, 0, 0, 3);
  EXPECT_LT(host.time - before, 1000u);
  EXPECT_TRUE(White(400, 599));
}

TEST_F(EffectTiming, DitherDrawsSixtyThreeCellsThenTheWholeAtSixtyThreeSixtyFourths) {
  std::vector<int> whites;
  uint32_t lastPresent = 0;
  host.onPresent = [&](uint32_t now) {
    int n = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) n += White(x, y);
    }
    whites.push_back(n);
    lastPresent = now;
  };
  const uint32_t start = host.time;
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 6400, 0, 0, 0, 0, 0);
  ASSERT_EQ(whites.size(), 64u);
  for (int k = 0; k < 63; ++k) EXPECT_EQ(whites[k], k + 1);
  EXPECT_EQ(whites[63], 64);
  EXPECT_GE(lastPresent - start, 6300u);
  // A click stops the cells; the whole picture still waits for 63/64 of the time.
  sm.ClearPage(0, 0, 0, 0);
  whites.clear();
  host.skipAtPoll = host.polls + 2;
  const uint32_t start2 = host.time;
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 6400, 0, 0, 0, 0, 0);
  ASSERT_EQ(whites.size(), 3u);
  EXPECT_EQ(whites[1], 2);
  EXPECT_EQ(whites[2], 64);
  EXPECT_GE(lastPresent - start2, 6300u);
}

TEST_F(EffectTiming, SweepGivesEveryLineOnePhaseAFrameAndIgnoresSkip) {
  // A 40 x 32 rectangle: each line (column) holds two pixels of each of its 16 phases.
  host.skipAtPoll = 1;
  int frame = 0;
  bool checked = false;
  host.onPresent = [&](uint32_t) {
    if (frame == 24 + 15) {  // frame c = 24: lines 24 (done) to 39 (first phase)
      for (int line = 24; line < 40; ++line) {
        int copied = 0;
        for (int row = 0; row < 32; ++row) copied += White(line, row);
        EXPECT_EQ(copied, 2 * (24 - line + 16)) << line;
      }
      checked = true;
    }
    ++frame;
  };
  sm.Transition(1, 0, 0, 40, 32, 0, 0, 2000, 0, 0, 0, 0, 5);
  EXPECT_TRUE(checked);
  EXPECT_EQ(frame, 40 + 15);
  for (int x = 0; x < 40; ++x) EXPECT_TRUE(White(x, 31));
  EXPECT_FALSE(White(40, 0));
}

// The effect speed of the save file scales every duration; at 100, or while effects are
// skipped, the duration is 0 and effects 0 to 8 still draw every frame, only without waiting.
TEST_F(EffectTiming, TheEffectSpeedScalesTheDurationAndWithoutTimeEveryFrameIsStillDrawn) {
  struct SpeedHost : ScreenHost {
    int speed = 0;
    bool skipped = false;
    int EffectSpeed() override { return speed; }
    bool EffectsSkipped() override { return skipped; }
  } env;
  sm.SetHost(&env);
  struct Case {
    int speed;
    bool skipped;
    int number;
    size_t presents;
    uint32_t atLeast, below;  // when the last frame is shown, in ms after the start
  };
  // The dither over 6400 ms shows 63 cells and the whole picture at 63/64; a sweep over 40
  // lines and 4000 ms shows 55 bands, the last after the wait of frame 38, (38 + 16) / 72 of
  // the time.
  const Case cases[] = {
      {0, false, 0, 64, 6300, 6400},  {50, false, 0, 64, 3150, 3200},
      {100, false, 0, 64, 0, 400},    {0, true, 0, 64, 0, 400},
      {50, false, 5, 55, 1500, 1530}, {100, false, 7, 55, 0, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.skipped ? " skipped" : "")
                                    << " transition " << c.number);
    env.speed = c.speed;
    env.skipped = c.skipped;
    sm.ClearPage(0, 0, 0, 0);
    host.presents.clear();
    uint32_t last = 0;
    host.onPresent = [&](uint32_t now) { last = now; };
    const uint32_t start = host.time;
    const bool sweep = c.number != 0;
    sm.Transition(1, 0, 0, sweep ? 40 : 800, sweep ? 40 : 600, 0, 0, sweep ? 4000 : 6400, 0, 0,
                  0, 0, c.number);
    EXPECT_EQ(host.presents.size(), c.presents);
    EXPECT_GE(last - start, c.atLeast);
    EXPECT_LT(last - start, c.below);
    EXPECT_TRUE(White(39, 39));
  }
  sm.SetHost(nullptr);
}

TEST_F(EffectTiming, FadeFramesFollowTheLevelAndKeepTheColourOrder) {
  bool sawRedHalf = false;
  host.onPresent = [&](uint32_t) {
    const CSurface* overlay = sm.FadeOverlay();
    ASSERT_NE(overlay, nullptr);
    const uint8_t* p = overlay->Row(0) + 4;  // x + y odd: drawn in the first frame
    if (p[2] > 60 && p[2] < 200) sawRedHalf = true;
    EXPECT_EQ(p[0], 0);  // never blue
  };
  sm.FadeColour(1000, -1, 255, 0, 0);
  EXPECT_TRUE(sawRedHalf);
  EXPECT_LE(host.presents.size(), 255u);
  EXPECT_GE(host.presents.size(), 100u);
  EXPECT_EQ(sm.FadeOverlay(), nullptr);
  EXPECT_EQ(sm.GetPage(0)->Row(599)[799 * 4 + 2], 255);
  // A click ends the fade-in at once with the page shown.
  host.presents.clear();
  host.onPresent = nullptr;
  host.skipAtPoll = host.polls + 1;
  sm.FadeColour(100000, 1, 0, 0, 0);
  EXPECT_EQ(host.presents.size(), 1u);
  EXPECT_TRUE(White(799, 599));
}

TEST_F(EffectTiming, CrossFadeBlendsAndEndsWithTheCopy) {
  int mid = -1;
  host.onPresent = [&](uint32_t) {
    const uint8_t v = sm.FadeOverlay()->Row(11)[10 * 4];
    if (mid < 0 && v > 100 && v < 160) mid = v;
  };
  sm.Transition(1, 0, 0, 100, 100, 50, 50, 500, 0, 0, 0, 0, 17);
  EXPECT_GT(mid, 0);
  EXPECT_TRUE(White(50, 50));
  EXPECT_TRUE(White(149, 149));
  EXPECT_FALSE(White(150, 150));
  EXPECT_FALSE(sm.IsTransitionRunning());
  EXPECT_EQ(sm.FadeOverlay(), nullptr);
}

TEST_F(EffectTiming, AClockThatStandsStillDoesNotHangAnEffect) {
  host.step = 0;
  for (int number : {0, 1, 5, 17}) sm.Transition(1, 0, 0, 64, 64, 0, 0, 2, 0, 0, 0, 0, number);
  sm.FadeColour(2, -1, 0, 0, 255);
  EXPECT_EQ(sm.GetPage(0)->Row(0)[0], 255);
}

TEST_F(EffectTiming, SteppedScreenFadeAdvancesWithTheMainLoop) {
  sm.FadeColourInThread(300, -1, 0, 0, 255);
  EXPECT_TRUE(sm.IsScreenFadeRunning());
  EXPECT_TRUE(sm.IsTransitionRunning());
  int steps = 0;
  while (sm.StepScreenFade() && steps < 100000) ++steps;
  EXPECT_GT(steps, 10);
  EXPECT_FALSE(sm.IsScreenFadeRunning());
  EXPECT_FALSE(sm.IsTransitionRunning());
  EXPECT_EQ(sm.GetPage(0)->Row(0)[0], 255);  // blue
}

}  // namespace
