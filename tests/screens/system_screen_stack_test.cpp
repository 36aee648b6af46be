// The screen stack with small test screens: what opening takes and pushes, what closing pops and
// restores, the queries, the forwarders, painting, and the panel channels it frees.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "screens/load_screen.h"
#include "screens/system_screen_stack.h"
#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"

namespace {

// What a test screen was asked, shared by every screen of one test.
struct Journal {
  // One list for all screens keeps the order of calls across screens testable. An entry is the
  // screen's name and the call, as in "s4 open" for the screen at index 4.
  std::vector<std::string> lines;
};

// A screen that opens when told to, closes when told to, and notes its calls.
template <typename Base = CSystemScreen>
class TestScreen : public Base {
 public:
  // The journal is held by reference and must outlive the screen.
  TestScreen(PanelHost& host, SystemScreenHost& screens, Journal& journal, std::string name)
      : Base(host, screens), journal_(journal), name_(std::move(name)) {}
  bool opens = true;
  bool afterLoad = true;

  // The call is noted before the refusal, so an opener that fails still leaves its "open" line. A
  // missing line therefore means that Open was not called at all.
  bool Open() override {
    Note("open");
    if (!opens) return false;
    return CPanel::Open();
  }
  void ResetPointer(const SurfacePoint* p) override {
    Note("pointer " + std::to_string(p->x) + "," + std::to_string(p->y));
    CPanel::ResetPointer(p);
  }
  // Goes straight to Running, so the first update after opening ends the opening phase. The this->
  // is needed because m_state belongs to a base that depends on the template parameter.
  void OnOpening() override { this->m_state = Running; }
  bool AfterGameLoaded() override {
    Note("loaded");
    return afterLoad;
  }
  // The input handlers do not call the base, so a click or key leaves a line in the journal and
  // changes no state.
  void OnLButtonDown(uint32_t, const SurfacePoint*) override { Note("ldown"); }
  void OnKeyUp(uint32_t vk, uint32_t, uint32_t) override { Note("keyup " + std::to_string(vk)); }
  // Only marks the screen; the closing itself happens in a later update of the stack.
  void RequestClose() { this->m_state = CloseRequested; }

 private:
  void Note(const std::string& s) { journal_.lines.push_back(name_ + " " + s); }
  Journal& journal_;
  std::string name_;
};

// The load entry is built on the real CLoadScreen, because WasGameLoaded answers from that class's
// flag, which SetLoaded raises without loading a slot.
class LoadedFlagScreen : public TestScreen<CLoadScreen> {
 public:
  using TestScreen<CLoadScreen>::TestScreen;
  void SetLoaded() { m_gameLoaded = 1; }
};

// Makes SetScreen public, so that the fixture can install its own screens instead of calling
// Create.
class TestStack : public CSystemScreenStack {
 public:
  using CSystemScreenStack::CSystemScreenStack;
  using CSystemScreenStack::SetScreen;
};

class ScreenStack : public ::testing::Test {
 protected:
  class Host : public TestPanelHost {
   public:
    bool snapshotFails = false;
    // A failed snapshot returns before the base is reached, so it is not counted there.
    std::unique_ptr<CSurface> Snapshot() override {
      if (snapshotFails) return nullptr;
      return TestPanelHost::Snapshot();
    }
  };

  // The stack owns the screens; the raw pointers kept here serve to steer them. screen[ScreenLoad]
  // stays null, since that screen has another type and is reached through load.
  void SetUp() override {
    for (int i = 0; i < 7; ++i) {
      if (i == ScreenLoad) {
        auto s = std::make_unique<LoadedFlagScreen>(host, screens, journal, "s2");
        load = s.get();
        stack.SetScreen(i, std::move(s));
        continue;
      }
      auto s = std::make_unique<TestScreen<>>(host, screens, journal, "s" + std::to_string(i));
      screen[i] = s.get();
      stack.SetScreen(i, std::move(s));
    }
  }
  // One periodic update.
  void Tick() { stack.Update(host.now += 50); }

  // The order of these members matters: the stack is destroyed first, and its screens refer to the
  // host, the screens' host and the journal declared above it.
  Host host;
  RecordingScreenHost screens;
  Journal journal;
  TestStack stack{host, screens};
  TestScreen<>* screen[7] = {};
  LoadedFlagScreen* load = nullptr;
};

TEST_F(ScreenStack, OnlyTheFirstScreenTakesASnapshotAndEachOpenerPushesItsScreen) {
  ASSERT_TRUE(stack.OpenMenu());
  EXPECT_EQ(host.snapshots, 1);
  ASSERT_NE(stack.Canvas(), nullptr);
  Tick();
  ASSERT_TRUE(stack.OpenSave());
  EXPECT_EQ(host.snapshots, 1);
  EXPECT_EQ(stack.Top(), 1);
  EXPECT_EQ(stack.Entry(0), ScreenMenu);
  EXPECT_EQ(stack.Entry(1), ScreenSave);
  // Each screen is given the pointer before it opens.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"s4 pointer 0,0", "s4 open", "s1 pointer 10,20", "s1 open"}));
  EXPECT_TRUE(stack.IsAnyOpen());
  EXPECT_TRUE(stack.IsOpen(ScreenSave));
  EXPECT_FALSE(stack.IsOpen(ScreenSettings));
}

TEST_F(ScreenStack, AScreenThatFailsToOpenPushesNothingAndTheSnapshotStays) {
  screen[ScreenBacklog]->opens = false;
  EXPECT_FALSE(stack.OpenBacklog());
  EXPECT_EQ(stack.Top(), -1);
  EXPECT_FALSE(stack.IsAnyOpen());
  EXPECT_NE(stack.Canvas(), nullptr);
  // The canvas of the failed opening is still there, but the stack is empty, so the next opener
  // needs a new snapshot. When that fails, the menu gets neither the pointer nor Open.
  host.snapshotFails = true;
  EXPECT_FALSE(stack.OpenMenu());
  EXPECT_EQ(stack.Top(), -1);
  EXPECT_EQ(journal.lines.back(), "s5 open") << "no snapshot, no open";
}

TEST_F(ScreenStack, AnOpenScreenIsPushedAgainWithoutOpeningAndPoppedTwice) {
  ASSERT_TRUE(stack.OpenMenu());
  ASSERT_TRUE(stack.OpenMenu());
  EXPECT_EQ(stack.Top(), 1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"s4 pointer 0,0", "s4 open"}));
  Tick();
  // Closing and popping take separate updates. With the menu at entries 0 and 1, the first Tick
  // closes the screen, the second brings Top from 1 to 0, and the third brings it to -1.
  screen[ScreenMenu]->RequestClose();
  Tick();  // closes itself
  Tick();  // upper entry popped; the lower gets the pointer
  EXPECT_EQ(stack.Top(), 0);
  EXPECT_TRUE(screens.calls.empty());
  Tick();  // lower entry popped: the game comes back
  EXPECT_EQ(stack.Top(), -1);
  EXPECT_FALSE(screens.calls.empty());
}

TEST_F(ScreenStack, EightEntriesRefuseEveryOpener) {
  // The same screen may fill the stack: eight pushes give entries 0 to 7. After that even the
  // menu, which is already open, is refused.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(stack.OpenMenu()) << i;
  EXPECT_EQ(stack.Top(), 7);
  EXPECT_FALSE(stack.OpenMenu());
  EXPECT_FALSE(stack.OpenSettings());
  EXPECT_FALSE(stack.Ask("?", nullptr, nullptr));
  EXPECT_FALSE(stack.OpenTitle(3));
  EXPECT_EQ(stack.Top(), 7);
}

TEST_F(ScreenStack, WhenTheTopClosesTheScreenBelowGetsThePointerInTheSameTick) {
  ASSERT_TRUE(stack.OpenMenu());
  ASSERT_TRUE(stack.OpenSettings());
  Tick();
  screen[ScreenSettings]->RequestClose();
  Tick();
  // Cleared after the screen has closed itself but before its entry is popped, so the pointer line
  // can only come from the popping update. The cursor set next shows that the position is read at
  // that moment.
  journal.lines.clear();
  screens.cursor = {333, 444};
  Tick();
  EXPECT_EQ(stack.Top(), 0);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"s4 pointer 333,444"}));
  EXPECT_TRUE(screens.calls.empty()) << "the game is not restored while a screen remains";
}

TEST_F(ScreenStack, TheLastCloseRestoresTheGameInOrder) {
  ASSERT_TRUE(stack.OpenLoad());
  Tick();
  load->SetLoaded();
  EXPECT_TRUE(stack.WasGameLoaded());
  load->RequestClose();
  Tick();
  // The screen has closed, but its entry is still on the stack. The loaded flag lasts until the
  // pop in the next update, so callers can still ask for it here.
  EXPECT_TRUE(stack.WasGameLoaded());
  screens.cursor = {700, 500};
  Tick();
  EXPECT_FALSE(stack.WasGameLoaded());
  EXPECT_FALSE(stack.IsAnyOpen());
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"flush", "move 700,500", "pointers 700,500",
                                                     "repaint 0,0,800,800"}));
  EXPECT_NE(stack.Canvas(), nullptr) << "the canvas is kept after the last close";
}

TEST_F(ScreenStack, NotifyGameLoadedStopsAtTheFirstScreenThatAnswersFalse) {
  // No screen is open here: the question goes to the screens by index, open or not. Index 3
  // answers false, so its own line is the last and 4 to 6 are not asked.
  screen[ScreenConfirm]->afterLoad = false;
  EXPECT_FALSE(stack.NotifyGameLoaded());
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"s0 loaded", "s1 loaded", "s2 loaded", "s3 loaded"}));
  screen[ScreenConfirm]->afterLoad = true;
  journal.lines.clear();
  EXPECT_TRUE(stack.NotifyGameLoaded());
  EXPECT_EQ(journal.lines.size(), 7u);
}

TEST_F(ScreenStack, IndexedOperationsAnswerNothingForIndicesThatNameNoScreen) {
  // Valid indices are 0 to 6, so -1 and 7 are the nearest misses on either side. The two calls
  // without a result need only return without harm.
  for (int32_t index : {-1, 7, 8, 1000}) {
    EXPECT_EQ(stack.SetScreenMode(index, 4), nullptr) << index;
    EXPECT_FALSE(stack.IsOpen(index)) << index;
    EXPECT_FALSE(stack.IsScreenInactive(index)) << index;
    stack.SetScreenPictureName(index, 0, "x");
    stack.ResetScreen(index);
  }
  EXPECT_EQ(stack.SetScreenMode(ScreenTitle, 9), screen[ScreenTitle]);
  EXPECT_EQ(screen[ScreenTitle]->Mode(), 9);
  stack.SetScreenPictureName(ScreenMenu, 1, "MENU.ggp");
  EXPECT_STREQ(screen[ScreenMenu]->Name(1), "MENU.ggp");
  EXPECT_TRUE(stack.AnyScreenInactive());
}

TEST_F(ScreenStack, InputGoesToTheTopScreenOnlyAndNowhereOnAnEmptyStack) {
  const SurfacePoint p{5, 5};
  stack.OnLButtonDown(0, &p);
  stack.OnKeyUp(27, 1, 0);
  EXPECT_TRUE(journal.lines.empty());
  ASSERT_TRUE(stack.OpenMenu());
  ASSERT_TRUE(stack.OpenBacklog());
  // Drops the lines of the two openings. The menu below the backlog must then add none.
  journal.lines.clear();
  stack.OnLButtonDown(0, &p);
  stack.OnKeyUp(27, 1, 0);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"s5 ldown", "s5 keyup 27"}));
}

TEST_F(ScreenStack, PaintCopiesTheUpdateRectangleOfTheCanvas) {
  plat::Canvas dc;
  stack.Paint(&dc, nullptr);  // no canvas yet, nothing given: nothing happens
  ASSERT_TRUE(stack.OpenMenu());
  stack.Canvas()->Fill(10, 20, 30, 0);
  // The sample at x 105, y 55 lies within 100 to 110 and 50 to 60, while x 111 is just past the
  // right edge. A pixel takes four bytes with blue first, so byte 0 is 10 and byte 2 is 30.
  const GameRect r{100, 50, 110, 60};
  stack.Paint(&dc, &r);
  EXPECT_EQ(dc.Row(55)[4 * 105 + 0], 10);
  EXPECT_EQ(dc.Row(55)[4 * 105 + 2], 30);
  EXPECT_EQ(dc.Row(55)[4 * 111 + 0], 0) << "outside the rectangle";
}

TEST_F(ScreenStack, TheNextUpdateIsDueAtOnceWhileAScreenOpensOrCloses) {
  IdleDeadline idle(host.now);
  stack.AddIdleDeadlines(idle);
  EXPECT_FALSE(idle.Any()) << "nothing open, no panel sound: only input matters";
  ASSERT_TRUE(stack.OpenMenu());
  // A fresh deadline for every phase keeps an earlier answer from showing in a later one.
  IdleDeadline opening(host.now);
  stack.AddIdleDeadlines(opening);
  EXPECT_TRUE(opening.Immediate());
  Tick();
  IdleDeadline running(host.now);
  stack.AddIdleDeadlines(running);
  EXPECT_FALSE(running.Any()) << "a running screen waits for input";
  screen[ScreenMenu]->RequestClose();
  // Asked before any Tick: the close request alone must make the next update due, or the screen
  // would wait for input before closing.
  IdleDeadline closing(host.now);
  stack.AddIdleDeadlines(closing);
  EXPECT_TRUE(closing.Immediate());
}

TEST(ScreenStackCreate, MakesTheSevenScreensAndABlackSheetAndLoadsTheThumbnails) {
  TestPanelHost host;
  RecordingScreenHost screens;
  CSystemScreenStack stack(host, screens);
  ASSERT_TRUE(stack.Create());
  for (int i = 0; i < 7; ++i) EXPECT_NE(stack.Screen(i), nullptr) << i;
  EXPECT_EQ(stack.Screen(7), nullptr);
  ASSERT_NE(stack.ThumbnailSheet(), nullptr);
  EXPECT_EQ(stack.ThumbnailSheet()->Width(), 112);
  // Room for 60 thumbnails of 112 x 84 in one column: 60 * 84 = 5040.
  EXPECT_EQ(stack.ThumbnailSheet()->Height(), 5040);
  EXPECT_FALSE(stack.ThumbnailSheet()->HasAlphaPlane());
  // The fourth byte of the first pixel in the last row, so the clearing must reach the sheet's
  // end.
  EXPECT_EQ(stack.ThumbnailSheet()->Row(5039)[3], 0);
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"thumbnails"}));
  // Creating the stack takes no snapshot; the canvas comes with the first opener.
  EXPECT_EQ(stack.Canvas(), nullptr);
}

}  // namespace
