// Transitions 22 to 27: the effect objects stepped by hand (where each half is after a given
// time, which lines of which band the soft wipe has opened), and through the dispatcher (frames
// composed with the message windows, the time they take, a click).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "graphics/transition_effect.h"
#include "tests/graphics/effect_host_fixture.h"

namespace {

using effect_test::kNew;
using effect_test::kOld;
using effect_test::Origin;

class EffectObjects : public effect_test::CodedPages {
 protected:
  TransitionParams Params(uint32_t duration, int32_t source = 1) {
    TransitionParams p;
    p.screenManager = &sm;
    p.source = sm.GetPage(source);
    p.target = sm.GetDisplaySurface();
    p.duration = duration;
    return p;
  }
  // Steps and draws an object; true when it drew.
  static bool Advance(CTransitionEffect& e, uint32_t ms) {
    if (!e.Step(ms)) return false;
    e.Draw(nullptr);
    return true;
  }
  // Rows (or columns) whose first pixel shows the new picture.
  std::vector<int> OpenLines(bool rows, int length) const {
    std::vector<int> open;
    for (int i = 0; i < length; ++i) {
      if ((rows ? At(0, i) : At(i, 0)).tag == kNew) open.push_back(i);
    }
    return open;
  }
};

std::vector<int> Range(int from, int to) {  // [from, to]
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(EffectObjects, SlideInHalvesComeInFromBothEdges) {
  CSlideInHTransition slide;
  sm.m_transitionRunning = 1;
  ASSERT_TRUE(slide.Init(Params(1000)));
  EXPECT_FALSE(sm.IsTransitionRunning());  // the frames show the message windows
  EXPECT_FALSE(slide.Step(0));
  ASSERT_TRUE(Advance(slide, 500));  // e = 400 x 500 / 1000 = 200
  EXPECT_EQ(At(0, 10), (Origin{kNew, 200, 10}));
  EXPECT_EQ(At(199, 10), (Origin{kNew, 399, 10}));
  EXPECT_EQ(At(200, 10), (Origin{kOld, 200, 10}));
  EXPECT_EQ(At(599, 10), (Origin{kOld, 599, 10}));
  EXPECT_EQ(At(600, 10), (Origin{kNew, 400, 10}));
  EXPECT_EQ(At(799, 599), (Origin{kNew, 599, 599}));
  EXPECT_FALSE(slide.Finished());
  ASSERT_TRUE(Advance(slide, 500));
  EXPECT_TRUE(slide.Finished());
  EXPECT_EQ(At(400, 300), (Origin{kNew, 400, 300}));

  // Along the height, and with an odd side the middle line keeps the old picture to the end.
  ASSERT_EQ(sm.CreatePage(5, 40, 301), 1);
  effect_test::PaintCoded(*sm.GetPage(5), kOld);
  ASSERT_EQ(sm.CreatePage(6, 40, 301), 1);
  effect_test::PaintCoded(*sm.GetPage(6), kNew);
  sm.ShowPage(5, 0, 0);
  CSlideInVTransition vertical;
  ASSERT_TRUE(vertical.Init(Params(1000, 6)));
  ASSERT_TRUE(Advance(vertical, 999));  // e = 150 x 999 / 1000 = 149
  EXPECT_EQ(At(3, 0), (Origin{kNew, 3, 1}));
  EXPECT_EQ(At(3, 148), (Origin{kNew, 3, 149}));
  EXPECT_EQ(At(3, 150), (Origin{kOld, 3, 150}));
  EXPECT_EQ(At(3, 152), (Origin{kNew, 3, 150}));
  ASSERT_TRUE(Advance(vertical, 1));
  EXPECT_EQ(At(3, 150), (Origin{kNew, 3, 150}));
}

TEST_F(EffectObjects, SplitOutMovesTheOldHalvesApartOverTheNewPicture) {
  CSplitOutHTransition split;
  ASSERT_TRUE(split.Init(Params(1000)));
  ASSERT_TRUE(Advance(split, 250));  // e = 100, gap [300, 500)
  EXPECT_EQ(At(0, 7), (Origin{kOld, 100, 7}));
  EXPECT_EQ(At(299, 7), (Origin{kOld, 399, 7}));
  EXPECT_EQ(At(300, 7), (Origin{kNew, 300, 7}));
  EXPECT_EQ(At(499, 7), (Origin{kNew, 499, 7}));
  EXPECT_EQ(At(500, 7), (Origin{kOld, 400, 7}));
  EXPECT_EQ(At(799, 7), (Origin{kOld, 699, 7}));
  ASSERT_TRUE(Advance(split, 250));  // the halves keep moving: e = 200
  EXPECT_EQ(At(0, 7), (Origin{kOld, 200, 7}));
  EXPECT_EQ(At(200, 7), (Origin{kNew, 200, 7}));
  ASSERT_TRUE(Advance(split, 600));
  EXPECT_TRUE(split.Finished());
  EXPECT_EQ(At(0, 7), (Origin{kNew, 0, 7}));
  EXPECT_EQ(At(799, 599), (Origin{kNew, 799, 599}));

  effect_test::PaintCoded(*sm.GetPage(0), kOld);
  CSplitOutVTransition vertical;
  ASSERT_TRUE(vertical.Init(Params(600)));
  ASSERT_TRUE(Advance(vertical, 300));  // e = 150, gap [150, 450)
  EXPECT_EQ(At(5, 0), (Origin{kOld, 5, 150}));
  EXPECT_EQ(At(5, 150), (Origin{kNew, 5, 150}));
  EXPECT_EQ(At(5, 449), (Origin{kNew, 5, 449}));
  EXPECT_EQ(At(5, 450), (Origin{kOld, 5, 300}));
}

TEST_F(EffectObjects, AClickOrNoTimeGivesTheFinalPictureAtTheNextStep) {
  CSplitOutVTransition split;
  ASSERT_TRUE(split.Init(Params(100000)));
  host.skipAtPoll = host.polls + 1;
  ASSERT_TRUE(Advance(split, 1));
  EXPECT_TRUE(split.Finished());
  EXPECT_EQ(At(0, 0), (Origin{kNew, 0, 0}));

  host.skipAtPoll = 0;
  effect_test::PaintCoded(*sm.GetPage(0), kOld);
  CSoftWipeTransition wipe;
  ASSERT_TRUE(wipe.Init(Params(0)));  // no time and no stagger: no fill time at all
  ASSERT_TRUE(Advance(wipe, 1));
  EXPECT_TRUE(wipe.Finished());
  EXPECT_EQ(At(799, 599), (Origin{kNew, 799, 599}));
}

TEST_F(EffectObjects, SoftWipeOpensTheFarBandFirstEachFromItsTopLine) {
  // 100 lines a band, stagger 500 of 1000 ms: six bands, band q starting at (6 - q) x 83 ms and
  // filling over 500 ms. After 300 ms band 5 has opened 43 lines past its first, band 4 26,
  // band 3 10. Steps of 150 ms stay under the 200 ms cap.
  TransitionParams p = Params(1000);
  p.linesPerBand = 100;
  p.staggerTime = 500;
  p.direction = 0;
  CSoftWipeTransition wipe;
  ASSERT_TRUE(wipe.Init(p));
  ASSERT_TRUE(Advance(wipe, 150));
  ASSERT_TRUE(Advance(wipe, 150));
  EXPECT_EQ(OpenLines(true, 600), Join(Join(Range(300, 310), Range(400, 426)), Range(500, 543)));

  // Direction 1 opens from the top band, each band from its bottom line (row 0 is a band of
  // its own that starts at once).
  effect_test::PaintCoded(*sm.GetPage(0), kOld);
  p.direction = 1;
  CSoftWipeTransition up;
  ASSERT_TRUE(up.Init(p));
  ASSERT_TRUE(Advance(up, 150));
  ASSERT_TRUE(Advance(up, 150));
  EXPECT_EQ(OpenLines(true, 600),
            Join(Join(Join(Range(0, 0), Range(57, 100)), Range(174, 200)), Range(290, 300)));

  // Direction 2 wipes the 800 columns the same way: eight bands, 62 ms apart.
  effect_test::PaintCoded(*sm.GetPage(0), kOld);
  p.direction = 2;
  CSoftWipeTransition columns;
  ASSERT_TRUE(columns.Init(p));
  ASSERT_TRUE(Advance(columns, 150));
  ASSERT_TRUE(Advance(columns, 150));
  const std::vector<int> open = OpenLines(false, 800);
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.back(), 747);
  EXPECT_EQ(At(747, 599), (Origin{kNew, 747, 599}));
  EXPECT_EQ(At(748, 0).tag, kOld);
}

TEST_F(EffectObjects, SoftWipeCapsEachFrameAndWaitsOutAStaggerAsLongAsTheDuration) {
  TransitionParams p = Params(1000);
  p.linesPerBand = 600;  // one band
  CSoftWipeTransition wipe;
  ASSERT_TRUE(wipe.Init(p));
  // A frame 900 ms late moves the wipe on by only 200 ms: 600 x 200 / 1000 lines.
  ASSERT_TRUE(Advance(wipe, 900));
  EXPECT_EQ(OpenLines(true, 600), Range(0, 120));

  effect_test::PaintCoded(*sm.GetPage(0), kOld);
  p.staggerTime = 1000;
  CSoftWipeTransition waiting;
  ASSERT_TRUE(waiting.Init(p));
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(Advance(waiting, 100));
  EXPECT_TRUE(OpenLines(true, 600).empty());
  ASSERT_TRUE(Advance(waiting, 100));
  EXPECT_TRUE(waiting.Finished());
  EXPECT_EQ(OpenLines(true, 600).size(), 600u);
}

TEST_F(EffectObjects, SoftWipeStaysInsidePagesOfOtherSizesAndDepths) {
  // A source smaller than the screen, an 8-bit source, a target smaller than the lines, bands
  // longer than the screen and a direction outside 0..3: nothing is read or written outside a
  // page (the sanitizers watch), and the end shows what the source holds.
  plat::PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), 9, 8, 0};
  auto eight = std::make_unique<CSurface>();
  ASSERT_TRUE(eight->Create8(30, 20, reinterpret_cast<const uint8_t*>(palette)));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) eight->Row(y)[x] = static_cast<uint8_t>(x + y);
  }
  sm.m_pages[9] = std::move(eight);
  ASSERT_EQ(sm.CreatePage(3, 200, 100), 1);
  effect_test::PaintCoded(*sm.GetPage(3), kNew);
  for (int32_t source : {3, 9}) {
    for (int32_t direction : {0, 1, 3, 7}) {
      SCOPED_TRACE(testing::Message() << source << " / " << direction);
      TransitionParams p = Params(500, source);
      p.linesPerBand = 5000;
      p.direction = direction;
      p.staggerTime = -50;
      CSoftWipeTransition wipe;
      ASSERT_TRUE(wipe.Init(p));
      while (!wipe.Finished()) ASSERT_TRUE(Advance(wipe, 40));
    }
  }
  const uint8_t* px = sm.GetPage(0)->Row(19) + 29 * 4;
  EXPECT_EQ(px[0], 48);
  EXPECT_EQ(px[1], 9);
  EXPECT_EQ(At(100, 50).tag, kNew);  // page 3 still shows beyond page 9's corner
  EXPECT_EQ(At(250, 50).tag, kOld);
  // A display page smaller than the lines.
  ASSERT_EQ(sm.CreatePage(4, 64, 48), 1);
  sm.ShowPage(4, 0, 0);
  TransitionParams p = Params(300);
  p.direction = 2;
  CSoftWipeTransition small;
  ASSERT_TRUE(small.Init(p));
  while (!small.Finished()) ASSERT_TRUE(Advance(small, 30));
  EXPECT_EQ(At(63, 47), (Origin{kNew, 63, 47}));
}

TEST_F(EffectObjects, TheDispatcherDrivesThemForTheirDurationWithTheWindowsComposed) {
  for (int number = 22; number <= 27; ++number) {
    SCOPED_TRACE(number);
    effect_test::PaintCoded(*sm.GetPage(0), kOld);
    host.presents.clear();
    bool flagClear = true;
    host.onPresent = [&](uint32_t) { flagClear = flagClear && !sm.IsTransitionRunning(); };
    const uint32_t start = host.time;
    // The rectangle is not used: the whole page comes in.
    sm.Transition(1, 10, 10, 20, 20, 300, 300, 600, 0, 50, 0, 100, number);
    EXPECT_GE(host.time - start, 600u);
    EXPECT_LT(host.time - start, 700u);
    EXPECT_GT(host.presents.size(), 100u);
    EXPECT_TRUE(flagClear);
    EXPECT_EQ(At(0, 0), (Origin{kNew, 0, 0}));
    EXPECT_EQ(At(799, 599), (Origin{kNew, 799, 599}));
  }
  // A click ends them at the next step.
  host.onPresent = nullptr;
  host.skipAtPoll = host.polls + 5;
  const uint32_t start = host.time;
  sm.Transition(1, 0, 0, 800, 600, 0, 0, 100000, 0, 0, 0, 0, 23);
  EXPECT_LT(host.time - start, 100u);
  EXPECT_EQ(At(400, 300), (Origin{kNew, 400, 300}));
}

}  // namespace
