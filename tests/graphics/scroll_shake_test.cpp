// The scroll view and the shake, driven as the periodic update drives them: a game clock moved by
// the test, the mouse, the right button, and what the window shows at each step.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/idle_deadline.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/canvas.h"
#include "platform/effect_host.h"

namespace {

class TickHost : public ScreenHost {
 public:
  plat::Canvas canvas;
  uint32_t now = 5000;
  bool advance = false;
  int readies = 0;
  int32_t mouseX = 0, mouseY = 0;
  CScreenManager* sm = nullptr;

  plat::Canvas* WindowCanvas() override { return &canvas; }
  void Repaint(const GameRect* r) override {
    if (sm) sm->Paint(canvas, r);
  }
  // Like the input state, a held press may be counted once only (Ctrl held counts every time).
  bool latching = false, latched = false;
  bool PollAdvance() override {
    if (!latching) return advance;
    if (!advance) return latched = false;
    if (latched) return false;
    return latched = true;
  }
  uint32_t GameTime() override { return now; }
  bool CursorPosition(int32_t& x, int32_t& y) override {
    x = mouseX;
    y = mouseY;
    return true;
  }
  void SetReady() override { ++readies; }
};

class NullEffects : public plat::EffectHost {
 public:
  uint32_t Now() override { return 0; }
  bool PollAdvance() override { return false; }
  void Present(const plat::Rect&) override {}
  void Repaint(const plat::Rect&) override {}
  void TickSound() override {}
};

// A page whose pixels say where they are: blue and green the x, red the y.
void Coordinates(CSurface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      uint8_t* p = s.Row(y) + x * 4;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(x >> 8);
      p[2] = static_cast<uint8_t>(y);
      p[3] = 255;
    }
}
int XAt(const uint8_t* p) { return p[0] | (p[1] << 8); }

class ScrollAndShake : public ::testing::Test {
 protected:
  void SetUp() override {
    host.sm = &sm;
    sm.SetHost(&host);
    sm.SetEffectHost(&effects);
    ASSERT_EQ(sm.CreateSurfaces(), 1);
    ASSERT_EQ(sm.CreatePage(4, 2000, 1200), 1);
    Coordinates(*sm.GetPage(4));
    Coordinates(*sm.GetPage(0));
    sm.ShowPage(0, 0, 0);
  }
  // Where the window shows a point, as the page point it shows (x only).
  int WindowX(int x, int y) { return XAt(host.canvas.Row(y) + x * 4); }
  bool Begin(int mode, ScreenPoint start, ScreenPoint end, uint32_t duration,
             GameRect window = {100, 50, 500, 350}) {
    return sm.BeginScrollView(mode, 4, {0, 0, 2000, 1200}, window, start, end, duration);
  }
  void TickAt(uint32_t t) {
    host.now = t;
    sm.Tick(t);
  }
  TickHost host;
  NullEffects effects;
  CScreenManager sm;
};

TEST_F(ScrollAndShake, AScrollViewShowsTheRegionAskedThenMovesToItsEndAndLeavesItThere) {
  ASSERT_TRUE(Begin(0, {-50, 30}, {5000, 30}, 1000));
  EXPECT_TRUE(sm.IsScrollViewActive());
  // A start left of the area is the area's edge; the window rectangle shows the view.
  EXPECT_EQ(WindowX(100, 50), 0);
  EXPECT_EQ(WindowX(499, 349), 399);
  EXPECT_EQ(host.canvas.Row(50)[100 * 4 + 2], 30);
  EXPECT_EQ(WindowX(99, 50), 99);  // beside it the display page
  // A snapshot meanwhile holds the view at its place and black beside it.
  {
    std::unique_ptr<CSurface> snap = sm.Snapshot();
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(XAt(snap->Row(50) + 100 * 4), 0);
    EXPECT_EQ(snap->Row(50)[100 * 4 + 2], 30);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(snap->Row(50)[99 * 4 + b], 0) << b;
  }
  // Halfway: half of the way to the end beyond the right edge, cut to 2000 - 400.
  TickAt(5100);
  TickAt(5300);
  TickAt(5500);
  EXPECT_EQ(WindowX(100, 50), 1600 / 2);
  // A long pause moves it by 200 ms at most.
  TickAt(9000);
  EXPECT_EQ(WindowX(100, 50), 1600 * 700 / 1000);
  EXPECT_EQ(host.readies, 0);
  for (uint32_t t = 9200; host.readies == 0 && t < 20000; t += 200) TickAt(t);
  EXPECT_EQ(host.readies, 1);
  EXPECT_FALSE(sm.IsScrollViewActive());
  // The end of the way stays on the display page, and in its records.
  EXPECT_EQ(XAt(sm.GetPage(0)->Row(60) + 100 * 4), 1600);
  EXPECT_EQ(WindowX(100, 60), 1600);
  const GraphicsOpRecord& copied = sm.OpLog().Records(0).back();
  EXPECT_EQ(copied.operation, kOpCopy);
  EXPECT_TRUE(rectutil::Equal(copied.dst, {100, 50, 500, 350}));
  TickAt(30000);
  EXPECT_EQ(host.readies, 1);
}

TEST_F(ScrollAndShake, ScrollViewsThatCannotRunAreRefused) {
  EXPECT_FALSE(sm.BeginScrollView(0, 4, {0, 0, 300, 200}, {0, 0, 400, 300}, {}, {}, 100));  // area fits
  EXPECT_FALSE(sm.BeginScrollView(0, -4, {0, 0, 2000, 1200}, {0, 0, 400, 300}, {}, {}, 100));
  EXPECT_FALSE(sm.BeginScrollView(0, 9, {0, 0, 2000, 1200}, {0, 0, 400, 300}, {}, {}, 100));
  EXPECT_FALSE(sm.BeginScrollView(0, 4, {0, 0, 2000, 1200}, {300, 300, 300, 500}, {}, {}, 100));
  EXPECT_FALSE(sm.BeginScrollView(0, 4, {500, 0, 100, 1200}, {0, 0, 400, 300}, {}, {}, 100));
  EXPECT_FALSE(sm.IsScrollViewActive());
  EXPECT_EQ(host.readies, 0);
  // A resting view would never end: it shows its start and the command goes on.
  EXPECT_FALSE(Begin(5, {700, 0}, {0, 0}, 100));
  EXPECT_FALSE(sm.IsScrollViewActive());
  EXPECT_EQ(XAt(sm.GetPage(0)->Row(50) + 100 * 4), 700);
}

TEST_F(ScrollAndShake, AnAreaNarrowerThanTheViewStillArrives) {
  ASSERT_TRUE(sm.BeginScrollView(0, 4, {1800, 0, 2000, 1200}, {0, 0, 400, 300}, {0, 0}, {0, 900}, 500));
  for (uint32_t t = 5100; host.readies == 0 && t < 9000; t += 100) TickAt(t);
  EXPECT_EQ(host.readies, 1);
  EXPECT_EQ(XAt(sm.GetPage(0)->Row(0)), 1800);
  EXPECT_EQ(sm.GetPage(0)->Row(0)[2], static_cast<uint8_t>(900));
}

TEST_F(ScrollAndShake, AdvanceHeldAtTheStartFinishesAtTheNextTick) {
  host.advance = true;
  ASSERT_TRUE(Begin(0, {0, 0}, {1000, 0}, 60000));
  host.advance = false;
  TickAt(5001);
  EXPECT_EQ(host.readies, 1);
  EXPECT_EQ(XAt(sm.GetPage(0)->Row(50) + 100 * 4), 1000);
  // A press held when a view without time starts is counted by the start, not again by a tick
  // in the same millisecond: the view ends when its millisecond has passed.
  host.latching = host.advance = true;
  host.now = 6000;
  ASSERT_TRUE(Begin(0, {0, 0}, {1000, 0}, 0));
  TickAt(6000);
  EXPECT_EQ(host.readies, 1);
  TickAt(6001);
  EXPECT_EQ(host.readies, 2);
}

TEST_F(ScrollAndShake, TheRightButtonByMode) {
  struct Case {
    int mode;
    bool finishesAtOnce;
    uint32_t hurriedDuration;  // 0: no hurry
  };
  // Mode 1 hurries the 3000 ms left into a third; mode 3, dragged a fifth of the way, takes its
  // time scaled by the way left.
  for (const Case& c : {Case{0, false, 0}, Case{1, false, 1000}, Case{2, true, 0}, Case{3, false, 3200},
                        Case{4, true, 0}}) {
    SCOPED_TRACE(c.mode);
    host.readies = 0;
    host.now = 5000;
    host.mouseX = 300;
    host.mouseY = 100;
    ASSERT_TRUE(Begin(c.mode, {0, 0}, {1000, 0}, 4000));
    if (c.mode <= 2) {
      TickAt(5100);
      for (uint32_t t = 5300; t <= 6000; t += 200) TickAt(t);
      TickAt(6000);
    } else {
      ASSERT_TRUE(sm.OnScrollViewButtonDown({300, 100}));
      sm.OnScrollViewMouseMove(1, {100, 100});
    }
    sm.SkipScrollView();
    sm.SkipScrollView();  // a second request does nothing more
    EXPECT_EQ(host.readies, c.finishesAtOnce ? 1 : 0);
    if (c.hurriedDuration) {
      EXPECT_EQ(sm.m_scroll.duration, c.hurriedDuration);
    }
    if (!c.finishesAtOnce && c.hurriedDuration) {
      for (uint32_t t = host.now + 100; host.readies == 0 && t < host.now + 20000; t += 100) TickAt(t);
      EXPECT_EQ(host.readies, 1);
      EXPECT_EQ(XAt(sm.GetPage(0)->Row(50) + 100 * 4), 1000);
    }
    if (sm.IsScrollViewActive()) {
      host.advance = true;  // end the unhurried one
      TickAt(host.now + 100);
      host.advance = false;
    }
  }
}

TEST_F(ScrollAndShake, DraggingMovesTheViewWithinTheArea) {
  host.mouseX = 200;
  host.mouseY = 100;
  ASSERT_TRUE(Begin(3, {100, 100}, {0, 0}, 1000));
  EXPECT_TRUE(sm.OnScrollViewButtonDown({200, 100}));
  sm.OnScrollViewMouseMove(1, {150, 90});  // the pointer moves left: the view moves right
  EXPECT_EQ(WindowX(100, 50), 150);
  sm.OnScrollViewMouseMove(1, {400, 300});  // past the area's left edge: cut there
  EXPECT_EQ(WindowX(100, 50), 0);
  sm.OnScrollViewMouseMove(2, {300, 300});  // not the left button alone: no move
  EXPECT_EQ(WindowX(100, 50), 0);
  sm.OnScrollViewMouseMove(1, {50, 20});  // outside the view: the drag ends
  sm.OnScrollViewMouseMove(1, {200, 100});
  EXPECT_EQ(WindowX(100, 50), 0);
  EXPECT_FALSE(sm.OnScrollViewButtonDown({10, 10}));
  sm.SkipScrollView();
  for (uint32_t t = 5100; host.readies == 0 && t < 9000; t += 100) TickAt(t);
  EXPECT_EQ(host.readies, 1);
}

TEST_F(ScrollAndShake, AShakeMovesThePictureBackAndForthAndEndsInPlace) {
  ASSERT_TRUE(sm.BeginShake(3, 4, 0, 600));
  std::vector<int> shown;   // the page x the window shows at its x = 100
  std::vector<uint32_t> steps;
  int last = WindowX(100, 300);
  for (uint32_t t = 5000; t < 6000 && host.readies == 0; t += 10) {
    TickAt(t);
    const int x = WindowX(100, 300);
    if (x != last || host.readies) {
      shown.push_back(x);
      steps.push_back(t);
      last = x;
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{104, 96, 104, 96, 104, 100}));
  ASSERT_EQ(steps.size(), 6u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(static_cast<int>(steps[i] - steps[i - 1]), 100, 10);
  EXPECT_EQ(host.readies, 1);
  EXPECT_FALSE(sm.IsShaking());
  EXPECT_EQ(WindowX(799, 300), 799);
}

TEST_F(ScrollAndShake, AShakeUncoversBlackStripsAndPaintsShifted) {
  ASSERT_TRUE(sm.BeginShake(2, 10, 6, 400));
  // Before the first step the picture is in place.
  sm.Paint(host.canvas, nullptr);
  EXPECT_EQ(WindowX(5, 5), 5);
  TickAt(5000);  // moved by -amplitude: the right and bottom strips are black
  EXPECT_EQ(WindowX(0, 0), 10);
  EXPECT_EQ(host.canvas.Row(300)[795 * 4 + 0], 0);
  EXPECT_EQ(host.canvas.Row(596)[10 * 4 + 0], 0);
  sm.Paint(host.canvas, nullptr);  // a repaint shows the same
  EXPECT_EQ(WindowX(0, 0), 10);
  TickAt(5200);  // moved by +amplitude: the left and top strips are black
  EXPECT_EQ(WindowX(20, 20), 10);
  EXPECT_EQ(host.canvas.Row(300)[5 * 4 + 0], 0);
  EXPECT_EQ(host.canvas.Row(3)[300 * 4 + 0], 0);
}

TEST_F(ScrollAndShake, TheIdleLoopIsToldWhenTheViewOrTheShakeNextMoves) {
  auto dueIn = [&](uint32_t now) {
    IdleDeadline due(now);
    sm.AddIdleDeadlines(due);
    return due.Any() ? static_cast<int>(due.MsLeft()) : -1;
  };
  // Ten pixels in a second: a pixel every 100 ms.
  ASSERT_TRUE(Begin(0, {0, 0}, {10, 0}, 1000));
  EXPECT_EQ(dueIn(5000), 100);
  TickAt(5150);
  EXPECT_EQ(dueIn(5150), 50);
  host.advance = true;
  TickAt(5160);
  host.advance = false;
  EXPECT_EQ(dueIn(5160), -1);  // ended
  // A view waiting for the mouse has nothing due; a shake is due at its next step.
  ASSERT_TRUE(Begin(3, {0, 0}, {10, 0}, 1000));
  EXPECT_EQ(dueIn(6000), -1);
  sm.SkipScrollView();
  for (uint32_t t = 6100; host.readies == 1 && t < 9000; t += 100) TickAt(t);
  ASSERT_TRUE(sm.BeginShake(2, 4, 4, 400));
  EXPECT_EQ(dueIn(7000), 0);
  TickAt(7000);
  EXPECT_EQ(dueIn(7000), 101);
}

TEST_F(ScrollAndShake, ShakesThatCannotRunAreRefusedAndHugeOnesEnd) {
  EXPECT_FALSE(sm.BeginShake(0, 4, 4, 100));
  EXPECT_FALSE(sm.BeginShake(3, 4, 4, 0));
  EXPECT_FALSE(sm.BeginShake(3, 0, 0, 100));
  EXPECT_FALSE(sm.BeginShake(3, -4, -1, 100));
  // One negative amplitude moves only along the other side; amplitudes beyond the screen are cut.
  ASSERT_TRUE(sm.BeginShake(1, -5, 30, 10));
  TickAt(5000);
  EXPECT_EQ(WindowX(300, 0), 300);
  EXPECT_EQ(host.canvas.Row(0)[300 * 4 + 2], 30);
  for (uint32_t t = 5010; host.readies == 0 && t < 6000; t += 10) TickAt(t);
  EXPECT_EQ(host.readies, 1);
  ASSERT_TRUE(sm.BeginShake(1, 100000, 0, 10));
  EXPECT_EQ(sm.m_shake.xAmplitude, 800);
  for (uint32_t t = 6010; host.readies == 1 && t < 7000; t += 10) TickAt(t);
  EXPECT_EQ(host.readies, 2);
  // Far more cycles than milliseconds: the shake still ends about when its time is over.
  ASSERT_TRUE(sm.BeginShake(1 << 29, 2, 2, 20));
  int ticks = 0;
  for (uint32_t t = 7000; host.readies == 2 && ticks < 1000; t += 1, ++ticks) TickAt(t);
  EXPECT_EQ(host.readies, 3);
  EXPECT_LT(ticks, 100);
}

}  // namespace
