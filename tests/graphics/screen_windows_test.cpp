// The screen manager's road to the message windows: the set it owns, the forwarders and the
// operations that combine the windows' answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/screen_manager.h"
#include "tests/support/fake_message_window_set.h"

namespace {

// Each test here builds its own CScreenManager and reads back its answers or what a
// FakeMessageWindowSet recorded. Here CreateSurfaces gets no set and still returns 1, so callers
// need no null check of their own: lengths and visibility come back as 0, flags as false and
// pointers as null.
TEST(ScreenWindows, WithoutASetEveryForwarderAnswersNone) {
  CScreenManager sm;
  ASSERT_EQ(sm.CreateSurfaces(), 1);
  EXPECT_EQ(sm.MessageWindowSet(), nullptr);
  EXPECT_EQ(sm.GetShownTextLength(), 0);
  EXPECT_FALSE(sm.IsMessageWaitingForClick());
  EXPECT_FALSE(sm.LoadMessageWindow(0, {"W"}));
  EXPECT_EQ(sm.GetMessageWindowsVisibility(), 0);
  EXPECT_EQ(sm.GetMessageWindowPicture(0), nullptr);
  const uint8_t text[] = "abc";
  sm.SetMessageString(0, 0, text, 3);  // nothing to reach, nothing breaks
}

TEST(ScreenWindows, ASetWhoseWindowsCannotBeMadeIsDropped) {
  CScreenManager sm;
  auto set = std::make_unique<FakeMessageWindowSet>();
  set->createOk = false;
  // The result is still 1: a set that fails costs the manager its windows, not its surfaces.
  EXPECT_EQ(sm.CreateSurfaces(std::move(set)), 1);
  EXPECT_EQ(sm.MessageWindowSet(), nullptr);
}

// A 1 outranks a 2 wherever it stands. The last row has the 2 at index 0 and the 1 at index 7, so
// a scan that stopped at the first nonzero window would wrongly answer 2.
TEST(ScreenWindows, VisibilityIsOneWhenAnyWindowIsVisibleElseTwoWhenOneIsHidden) {
  struct Case {
    std::array<uint8_t, 8> windows;
    uint8_t expect;
  };
  const Case cases[] = {
      {{0, 1, 0, 0, 2, 0, 0, 0}, 1},  // window 1 shown, window 4 hidden by the player
      {{0, 0, 0, 0, 2, 0, 0, 0}, 2},
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{2, 0, 0, 0, 0, 0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    CScreenManager sm;
    auto set = std::make_unique<FakeMessageWindowSet>();
    set->visibility = c.windows;
    ASSERT_EQ(sm.CreateSurfaces(std::move(set)), 1);
    EXPECT_EQ(sm.GetMessageWindowsVisibility(), c.expect);
  }
}

TEST(ScreenWindows, StringsAreCutTo255BytesAndEndInANul) {
  CScreenManager sm;
  auto owned = std::make_unique<FakeMessageWindowSet>();
  // Taken before the move, because owned is null afterwards. The pointer stays usable only while
  // sm keeps the set.
  FakeMessageWindowSet* set = owned.get();
  ASSERT_EQ(sm.CreateSurfaces(std::move(owned)), 1);
  std::vector<uint8_t> text(300, 'x');
  sm.SetMessageString(2, 7, text.data(), text.size());
  EXPECT_EQ(set->lastString, std::string(255, 'x'));
}

TEST(ScreenWindows, LoopsReachAllEightWindowsAndPaintComposesThem) {
  CScreenManager sm;
  auto owned = std::make_unique<FakeMessageWindowSet>();
  FakeMessageWindowSet* set = owned.get();
  ASSERT_EQ(sm.CreateSurfaces(std::move(owned)), 1);
  // Drops whatever CreateSurfaces made the fake record, so the counts of 8 belong to the three
  // loops alone.
  set->calls.clear();
  sm.CloseAllMessageWindows();
  sm.CloseAllChoiceModes();
  sm.SlideHideAllMessageWindows(1);
  EXPECT_EQ(std::count(set->calls.begin(), set->calls.end(), "Close"), 8);
  EXPECT_EQ(std::count(set->calls.begin(), set->calls.end(), "CloseChoice"), 8);
  EXPECT_EQ(std::count(set->calls.begin(), set->calls.end(), "SlideHide"), 8);

  // Cleared before ShowPage, so the single Compose is counted over ShowPage and Snapshot together.
  set->calls.clear();
  sm.ShowPage(0, 0, 0);
  std::unique_ptr<CSurface> snap = sm.Snapshot();
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(std::count(set->calls.begin(), set->calls.end(), "Compose"), 1);
}

}  // namespace
