// The panel base: its update dispatch, the hit test, keyboard navigation, the mouse and key
// rules, and the dirty rectangle.

#include "panels/panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "tests/panels/test_panel_host.h"

namespace {

// A panel that records the operations the base calls on it, with a filter that refuses the
// buttons in `refused`.
class RecordingPanel : public CPanel {
 public:
  using CPanel::CPanel;
  std::vector<std::string> calls;
  std::vector<int32_t> refused;

  void OnOpening() override { calls.push_back("OnOpening"); }
  void OnRunning() override { calls.push_back("OnRunning"); }
  void OnClosing() override { calls.push_back("OnClosing"); }
  void OnCloseRequested() override {
    calls.push_back("OnCloseRequested");
    CPanel::OnCloseRequested();
  }
  int32_t FilterButton(int32_t b) override {
    for (int32_t r : refused)
      if (r == b) return NoButton;
    return b;
  }
  void OnButton(int32_t b) override { calls.push_back("OnButton " + std::to_string(b)); }
  void DrawButtonNormal(int32_t b, int32_t) override {
    calls.push_back("Normal " + std::to_string(b));
  }
  void DrawButtonHover(int32_t b, int32_t s) override {
    calls.push_back("Hover " + std::to_string(b) + (s ? " sound" : ""));
  }
  void DrawButtonPressed(int32_t b, int32_t) override {
    calls.push_back("Pressed " + std::to_string(b));
  }

  void Run() {
    Open();
    m_state = Running;
    calls.clear();
  }
};

TEST(Panel, UpdateRunsTheHandlerOfTheStateItFound) {
  TestPanelHost host;
  RecordingPanel p(host);
  const SurfacePoint pt{5, 5};
  EXPECT_FALSE(p.Update(10, &pt));  // Closed: no handler
  EXPECT_TRUE(p.calls.empty());
  struct Case {
    PanelState state;
    const char* handler;
  };
  for (const Case c : {Case{Opening, "OnOpening"}, Case{Running, "OnRunning"},
                       Case{Closing, "OnClosing"}, Case{CloseRequested, "OnCloseRequested"}}) {
    p.m_state = c.state;
    p.calls.clear();
    EXPECT_TRUE(p.Update(20, &pt));
    ASSERT_EQ(p.calls.size(), 1u);
    EXPECT_EQ(p.calls[0], c.handler);
    EXPECT_EQ(p.m_tick, 20u);
  }
  // The click that closed the panel does not reach the game; the panel is closed.
  EXPECT_EQ(host.inputClears, 1);
  EXPECT_EQ(p.m_state, Closed);
  // While pictures move no handler runs, whatever the state.
  p.m_motionPhase = 1;
  p.calls.clear();
  EXPECT_TRUE(p.Update(30, &pt));
  EXPECT_TRUE(p.calls.empty());
}

TEST(Panel, HitTestReadsTheMaskThenTheRectangles) {
  TestPanelHost host;
  RecordingPanel p(host);
  std::vector<uint8_t> mask(800 * 600, 255);
  mask[10 * 800 + 10] = 7;
  mask[10 * 800 + 11] = 200;  // names no button of the 64
  EXPECT_FALSE(p.SetHitMask(std::vector<uint8_t>(100, 0)));
  EXPECT_TRUE(p.SetHitMask(std::move(mask)));
  p.m_buttons[2] = {0, 0, 50, 50, 1};
  p.m_buttons[5] = {5, 5, 40, 40, 1};
  p.m_buttons[6] = {5, 5, 40, 40, 0};  // disabled
  struct Case {
    SurfacePoint point;
    int32_t expect;
  };
  const Case cases[] = {
      {{10, 10}, 7},         // the mask
      {{11, 10}, NoButton},  // a mask byte beyond the buttons
      {{20, 20}, 5},         // mask 255: the rectangles, the higher index wins
      {{5, 20}, 2},          // on button 5's edge: outside it
      {{0, 20}, NoButton},   // on button 2's edge
      {{-1, 20}, NoButton},  // outside the screen the mask is not read
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.HitTest(&c.point), c.expect) << c.point.x << "," << c.point.y;
  EXPECT_EQ(p.HitTest(nullptr), NoButton);
  p.refused = {5};
  const SurfacePoint inside{20, 20};
  EXPECT_EQ(p.HitTest(&inside), NoButton);  // the filter has the last word
}

TEST(Panel, NavigationWalksRefusedButtonsAndStaysInsideTheTable) {
  TestPanelHost host;
  RecordingPanel p(host);
  p.Run();
  // 0 -down-> 1 (refused) -second down-> 2.
  p.m_navigation[0].down = 1;
  p.m_navigation[1].secondDown = 2;
  p.refused = {1};
  p.m_focus = 0;
  p.Navigate(plat::VK_DOWN);
  EXPECT_EQ(p.m_focus, 2);
  EXPECT_EQ(p.calls.back(), "Hover 2 sound");

  // Nothing focused: the default button.
  p.m_focus = p.m_hovered = NoButton;
  p.m_defaultButton = 3;
  p.Navigate(plat::VK_UP);
  EXPECT_EQ(p.m_focus, 3);

  // A walk that comes back to the start keeps it, without the hover sound.
  p.m_focus = 4;
  p.m_navigation[4].right = 5;
  p.m_navigation[5].secondRight = 4;
  p.refused = {5};
  p.calls.clear();
  p.Navigate(plat::VK_RIGHT);
  EXPECT_EQ(p.m_focus, 4);
  EXPECT_EQ(p.calls.back(), "Hover 4");

  // A ring of refused buttons that never leads back to the start: the walk gives up after its
  // hops on a refused button, so nothing is focused.
  p.m_focus = 4;
  p.m_navigation[4].up = 10;
  for (int32_t b = 10; b < 20; ++b)
    p.m_navigation[static_cast<size_t>(b)].secondUp = static_cast<uint8_t>(b == 19 ? 10 : b + 1);
  p.refused = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  p.Navigate(plat::VK_UP);
  EXPECT_EQ(p.m_focus, NoButton);
  EXPECT_EQ(p.calls.back(), "Hover 255 sound");

  // A neighbour byte beyond the 64 buttons ends the walk with no button.
  p.m_focus = 4;
  p.m_navigation[4].left = 200;
  p.Navigate(plat::VK_LEFT);
  EXPECT_EQ(p.m_focus, NoButton);
  // And so does a default button beyond them.
  p.m_defaultButton = 1000;
  p.Navigate(plat::VK_LEFT);
  EXPECT_EQ(p.m_focus, NoButton);
}

TEST(Panel, AButtonActsOnThePressAndNotWhileAKeyIsHeld) {
  TestPanelHost host;
  RecordingPanel p(host);
  p.m_buttons[3] = {0, 0, 100, 100, 1};
  const SurfacePoint pt{50, 50};
  p.OnLButtonDown(0, &pt);  // closed: nothing
  EXPECT_TRUE(p.calls.empty());
  p.Run();
  p.OnKeyDown(plat::VK_SPACE, 1, 0);
  p.OnLButtonDown(0, &pt);
  EXPECT_TRUE(p.calls.empty());
  p.OnKeyUp(plat::VK_SPACE, 1, 0);
  p.OnLButtonDown(0, &pt);
  EXPECT_EQ(p.calls, (std::vector<std::string>{"Pressed 3", "OnButton 3"}));
  EXPECT_EQ(p.m_lastActivated, 3);
  EXPECT_EQ(p.m_focus, 3);
}

TEST(Panel, EnterActsOncePerPress) {
  TestPanelHost host;
  RecordingPanel p(host);
  p.Run();
  p.m_focus = 2;
  p.OnKeyDown(plat::VK_RETURN, 1, 0);
  p.OnKeyDown(plat::VK_RETURN, 1, 0);  // the key's repeat
  EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "OnButton 2"), 1);
  p.OnKeyUp(plat::VK_RETURN, 1, 0);
  EXPECT_EQ(p.m_pressed, NoButton);
  EXPECT_EQ(p.m_focus, 2);
  EXPECT_EQ(p.calls.back(), "Hover 2");
}

TEST(Panel, FlushHandsTheDirtyRectangleOverOnce) {
  TestPanelHost host;
  RecordingPanel p(host);
  EXPECT_FALSE(p.Flush());
  p.AddDirty({10, 20, 30, 40});
  p.AddDirty({5, 25, 12, 60});
  EXPECT_TRUE(p.Flush());
  ASSERT_EQ(host.repaints.size(), 1u);
  EXPECT_TRUE(rectutil::Equal(host.repaints[0], {5, 20, 30, 60}));
  EXPECT_FALSE(p.Flush());
  EXPECT_TRUE(rectutil::Equal(p.m_dirty, CPanel::kEmptyDirty));
}

TEST(Panel, SetNameKeepsItsBounds) {
  TestPanelHost host;
  RecordingPanel p(host);
  p.SetName(3, "MENU.ggp");
  p.SetName(32, "x");
  p.SetName(4, nullptr);
  EXPECT_STREQ(p.Name(3), "MENU.ggp");
  EXPECT_EQ(p.Name(4), nullptr);
  EXPECT_EQ(p.Name(32), nullptr);
}

}  // namespace
