// Moving pictures: where a sprite is at each tick, what it leaves behind, and the end of the
// motion phase.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/panel.h"
#include "tests/panels/test_panel_host.h"

namespace {

// A panel whose state handlers say when they run.
class Screen : public CPanel {
 public:
  using CPanel::CPanel;
  int runs = 0;
  void OnRunning() override { ++runs; }
};

// The canvas pixels that are not the background (grey) nor the sprite (red), and the sprite's
// left edge on row y (-1 when no red pixel).
struct Scan {
  int foreign = 0;
  int spriteLeft = -1;
  int spritePixels = 0;
};

Scan ScanCanvas(const CSurface& canvas) {
  Scan s;
  for (int32_t y = 0; y < canvas.Height(); ++y)
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      const uint8_t* p = canvas.Row(y) + static_cast<size_t>(x) * 4;
      if (p[2] == 254 && p[0] == 0) {
        ++s.spritePixels;
        if (s.spriteLeft < 0) s.spriteLeft = x;
      } else if (!(p[0] == 90 && p[1] == 90 && p[2] == 90)) {
        ++s.foreign;
      }
    }
  return s;
}

class PanelMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    host.MakeCanvas(90, 90, 90);
    panel.Open();
    panel.m_state = Running;
    ASSERT_TRUE(panel.CreateSurface(2, 128, 20));
    panel.FillSlot(2, 0, 0, 255, 255);  // opaque red
  }
  void At(uint32_t tick) {
    const SurfacePoint point{0, 0};
    panel.Update(tick, &point);
  }
  TestPanelHost host;
  Screen panel{host};
};

TEST_F(PanelMotion, ASlideFollowsTheTickAndLeavesNoTrail) {
  panel.m_tick = 1000;
  // The menu's slide: from x 640 to 100, 200 ms, after 50 ms.
  ASSERT_TRUE(panel.StartMotion(2, 0, 0, 128, 20, 640, 300, 100, 300, 200, 50));
  EXPECT_EQ(panel.m_motionPhase, 1);
  struct Step {
    uint32_t tick;
    int left;
    bool moving;
  };
  const Step steps[] = {
      {1000, 640, true},   // before its start: at the start point
      {1050, 640, true},   // started
      {1150, 370, true},   // half way: 640 - 540 x 100 / 200
      {1249, 103, true},   // 640 - 540 x 199 / 200 = 102.7, towards the end
      {1250, 100, false},  // over: at the end, and the phase ends
  };
  for (const Step& s : steps) {
    At(s.tick);
    const Scan scan = ScanCanvas(*host.canvas);
    EXPECT_EQ(scan.spriteLeft, s.left) << s.tick;
    EXPECT_EQ(scan.spritePixels, 128 * 20) << s.tick;
    EXPECT_EQ(scan.foreign, 0) << "no copy of the sprite stays behind, at " << s.tick;
    EXPECT_EQ(panel.m_motionPhase, s.moving ? 1 : 0) << s.tick;
  }
  EXPECT_EQ(panel.runs, 0) << "no handler while pictures move";
  EXPECT_FALSE(host.repaints.empty());
  EXPECT_EQ(panel.m_sprites[0].active, 0);
  EXPECT_EQ(panel.m_sprites[0].temporary, nullptr);
  At(1300);
  EXPECT_EQ(panel.runs, 1) << "the state handler runs again";
}

TEST_F(PanelMotion, FinishingPutsEverySpriteAtItsEndInOneCall) {
  panel.m_tick = 5000;
  ASSERT_TRUE(panel.StartMotion(2, 0, 0, 128, 20, 640, 100, 100, 100, 400, 0));
  const SurfacePoint source{0, 0}, size{128, 20}, from{640, 400}, to{200, 400};
  ASSERT_TRUE(panel.StartMotion(2, &source, &size, &from, &to, 400, 300));
  At(5100);
  panel.FinishMotions();
  EXPECT_EQ(panel.m_motionPhase, 0);
  const Scan scan = ScanCanvas(*host.canvas);
  EXPECT_EQ(scan.spritePixels, 2 * 128 * 20);
  EXPECT_EQ(scan.foreign, 0);
  const uint8_t* end = host.canvas->Row(400) + 200 * 4;
  EXPECT_EQ(end[2], 254) << "the delayed sprite too";
  EXPECT_EQ(panel.FindFreeMotion(), 0);
}

TEST_F(PanelMotion, ThirtyTwoSpritesAtMostAndNoneWithoutWhatItNeeds) {
  for (int i = 0; i < CPanel::kSpriteCount; ++i)
    ASSERT_TRUE(panel.StartMotion(2, 0, 0, 4, 4, 0, i * 5, 10, i * 5, 100, 0)) << i;
  EXPECT_EQ(panel.FindFreeMotion(), NoButton);
  EXPECT_FALSE(panel.StartMotion(2, 0, 0, 4, 4, 0, 0, 10, 0, 100, 0));
  panel.StopMotion(7);
  EXPECT_EQ(panel.FindFreeMotion(), 7);
  panel.StopMotion(32);  // nothing
  panel.Reset();
  EXPECT_EQ(panel.FindFreeMotion(), 0);
  EXPECT_EQ(panel.m_motionPhase, 0);

  ASSERT_TRUE(panel.CreateSurface(2, 4, 4));
  const SurfacePoint p{0, 0};
  EXPECT_FALSE(panel.StartMotion(2, &p, nullptr, &p, &p, 100, 0)) << "a missing point";
  EXPECT_FALSE(panel.StartMotion(9, 0, 0, 4, 4, 0, 0, 10, 0, 100, 0)) << "an empty slot";
  EXPECT_FALSE(panel.StartMotion(2, 0, 0, 1 << 30, 4, 0, 0, 10, 0, 100, 0))
      << "a background that cannot be kept";
  host.canvas.reset();
  EXPECT_FALSE(panel.StartMotion(2, 0, 0, 4, 4, 0, 0, 10, 0, 100, 0)) << "no canvas";
  EXPECT_EQ(panel.FindFreeMotion(), 0);
}

}  // namespace
