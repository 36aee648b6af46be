// The message windows' slides, stepped by the clock: in from below the screen, out and closed,
// away and back at the player's request, the script held until the last slide ends, and the
// sleeping loop told when the next step is due.

#include <gtest/gtest.h>

#include "core/idle_deadline.h"
#include "tests/panels/window_fixture.h"

namespace {

class Slides : public WindowTest {
 protected:
  IdleDeadline Due() {
    IdleDeadline d(host.now);
    set->AddIdleDeadlines(d);
    return d;
  }
};

TEST_F(Slides, AWindowSlidesInFromBelowTheScreenAndHoldsTheScriptMeanwhile) {
  set->Close(0);
  set->SlideIn(0, 200);
  EXPECT_TRUE(w->IsSliding());
  EXPECT_TRUE(w->IsOpen());
  EXPECT_EQ(w->m_y, 600);
  EXPECT_EQ(host.running, std::vector<bool>{false});
  Pass(100);
  EXPECT_EQ(w->m_y, 500) << "half way in half the time";
  EXPECT_EQ(w->m_x, kX);
  Pass(50);
  EXPECT_EQ(w->m_y, 450);
  Pass(50);
  EXPECT_EQ(w->m_y, kY);
  EXPECT_FALSE(w->IsSliding());
  EXPECT_EQ(host.running, (std::vector<bool>{false, true}));
  // The slide repainted the union of where the window was and where it went, on screen only.
  for (const GameRect& r : host.repaints) EXPECT_LE(r.bottom, 600);
  set->SlideIn(0, 200);
  EXPECT_FALSE(w->IsSliding()) << "an open window does not slide in";
}

TEST_F(Slides, ASlideOutClosesTheWindowAtItsEndAndItsHomeStays) {
  set->SlideOut(0, 100);
  Pass(50);
  EXPECT_EQ(w->m_y, 500);
  EXPECT_TRUE(w->IsOpen());
  Pass(50);
  EXPECT_FALSE(w->IsOpen());
  EXPECT_EQ(w->m_y, kY) << "back at its home position";
  EXPECT_EQ(host.running.back(), true);
  // A window the player has hidden closes at once.
  set->OpenText(0);
  set->SlideHide(0, 1);
  Pass(1000);
  host.running.clear();
  set->SlideOut(0, 100);
  EXPECT_FALSE(w->IsSliding());
  EXPECT_FALSE(w->IsOpen());
  EXPECT_TRUE(host.running.empty());
}

TEST_F(Slides, HideSlidesTakeTheirTimeFromTheEffectSpeed) {
  host.effectSpeed = 50;
  set->SlideHide(0, 1);
  EXPECT_EQ(set->GetVisibility(0), 2);
  EXPECT_TRUE(w->IsSliding());
  Pass(50);
  EXPECT_EQ(w->m_y, 500);
  Pass(50);
  EXPECT_EQ(w->m_y, 600);
  EXPECT_FALSE(w->IsSliding());
  host.effectSpeed = 100;
  set->SlideHide(0, 0);
  EXPECT_EQ(set->GetVisibility(0), 1);
  EXPECT_TRUE(w->IsSliding()) << "0 ms: the window jumps on the next update";
  Pass(0);
  EXPECT_EQ(w->m_y, kY);
  EXPECT_FALSE(w->IsSliding());
  host.effectSpeed = 250;  // beyond what the file should hold: no slide
  set->SlideHide(0, 1);
  Pass(0);
  EXPECT_EQ(w->m_y, 600);
}

TEST_F(Slides, HidingDuringAShowSlideReversesFromWhereTheWindowIs) {
  set->SlideHide(0, 1);
  Pass(200);
  set->SlideHide(0, 0);  // shown again, sliding up
  Pass(100);
  EXPECT_EQ(w->m_y, 500);
  set->SlideHide(0, 1);  // hidden again half way
  Pass(50);
  EXPECT_EQ(w->m_y, 525) << "from 500 towards 600 over 200 ms";
  Pass(150);
  EXPECT_EQ(w->m_y, 600);
  set->SlideHide(0, 0);
  Pass(200);
  EXPECT_EQ(w->m_y, kY) << "the rest position is the one the first hide kept";
}

TEST_F(Slides, HidingAHiddenWindowBringsItBackAndAShownWindowStaysWhereItRests) {
  set->SlideHide(0, 1);
  Pass(200);
  set->SlideHide(0, 1);
  EXPECT_EQ(set->GetVisibility(0), 1);
  Pass(200);
  EXPECT_EQ(w->m_y, kY);
  set->SlideHide(0, 0);
  EXPECT_FALSE(w->IsSliding());
  EXPECT_EQ(w->m_y, kY);
  // An open or close slide is not interrupted by the player's hide.
  set->SlideOut(0, 200);
  set->SlideHide(0, 1);
  EXPECT_EQ(set->GetVisibility(0), 1);
  // A window that is not loaded does not slide.
  set->SlideHide(3, 1);
  set->SlideIn(3, 200);
  EXPECT_FALSE(set->Window(3)->IsSliding());
}

TEST_F(Slides, TheScriptStepsAgainOnlyWhenTheLastSlideEnds) {
  host.AddPicture("w1.png", 200, 50);
  ASSERT_TRUE(set->LoadWindow(1, {"w1.png"}));
  set->Move(1, 0, 0);
  set->SlideIn(1, 300);
  set->SlideOut(0, 100);
  EXPECT_TRUE(set->IsAnySliding());
  Pass(150);
  EXPECT_FALSE(w->IsSliding());
  EXPECT_TRUE(set->IsAnySliding());
  EXPECT_EQ(host.running, (std::vector<bool>{false, false}));
  Pass(150);
  EXPECT_FALSE(set->IsAnySliding());
  EXPECT_EQ(host.running.back(), true);
  // A window closed while it slides away stops there, at its home, and the script goes on.
  set->SlideHide(1, 1);
  set->Close(1);
  Pass(10);
  EXPECT_FALSE(set->IsAnySliding());
  EXPECT_EQ(set->Window(1)->m_y, 0);
  EXPECT_EQ(host.running.back(), true);
}

TEST_F(Slides, TheSleepingLoopIsToldWhenTheWindowNextMoves) {
  set->SetTypingDelay(0, 0);
  set->Close(0);
  set->SlideIn(0, 2000);  // 200 pixels in 2000 ms: a pixel every 10 ms
  IdleDeadline d = Due();
  ASSERT_TRUE(d.Any());
  EXPECT_EQ(d.MsLeft(), 10u);
  Pass(15);
  EXPECT_EQ(Due().MsLeft(), 5u);
  Pass(1985);
  EXPECT_EQ(w->m_y, kY);
  EXPECT_FALSE(Due().Any()) << "at rest and idle: nothing falls due";
  // While a screen is open the slide waits, and so does the loop.
  set->SlideHide(0, 1);
  host.screenOpen = true;
  EXPECT_FALSE(Due().Any());
  Pass(1000);
  EXPECT_EQ(w->m_y, kY);
  host.screenOpen = false;
  Pass(0);
  EXPECT_EQ(w->m_y, 600);
}

}  // namespace
