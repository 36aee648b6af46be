// Choice mode: items and labels, the keyboard's nearest item, the mouse and Enter picks, and the
// commit of a deferred pick.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "tests/panels/window_fixture.h"

namespace {

class Choices : public WindowTest {
 protected:
  // Items at (x, y) of the layout rectangle, 100 x 20 each.
  void Items(const std::vector<SurfacePoint>& at, int32_t count = -1) {
    set->ClearChoices(0);
    for (size_t i = 0; i < at.size(); ++i)
      set->AddChoice(0, static_cast<int32_t>(i), "ITEM", at[i].x, at[i].y, 100, 20);
    set->OpenChoice(0, count < 0 ? static_cast<int32_t>(at.size()) : count, 2);
  }
  // The screen point inside item i.
  SurfacePoint On(int32_t i) const {
    const GameRect& r = w->m_items[static_cast<size_t>(i)].rect;
    return {kX + r.left + 5, kY + r.top + 5};
  }
  int32_t Hovered() const {
    for (int32_t i = 0; i < w->m_choiceCount; ++i)
      if (w->m_items[static_cast<size_t>(i)].hover) return i;
    return -1;
  }
};

TEST_F(Choices, ChoiceRectanglesFollowTheLayoutAndLabelsDoNot) {
  set->SetTextRect(0, 20, 10, 300, 100);
  set->AddChoice(0, 0, "A", 5, 6, 50, 20);
  set->AddLabelArea(0, "L", 5, 6, 50, 20, 0xFF, 0);
  set->AddChoice(0, 32, "X", 0, 0, 1, 1);  // ignored
  EXPECT_TRUE(rectutil::Equal(w->m_items[0].rect, {25, 16, 75, 36}));
  EXPECT_TRUE(rectutil::Equal(w->m_labels[0].rect, {5, 6, 55, 26}));
  for (int i = 0; i < 40; ++i) set->AddLabelArea(0, "L", 0, 0, 1, 1, 0, 0);
  EXPECT_EQ(w->m_labelCount, 32);
}

TEST_F(Choices, AListLongerThanTheWindowHoldsIsCut) {
  set->ClearChoices(0);
  for (int i = 0; i < 32; ++i) set->AddChoice(0, i, "I", 0, i * 2, 10, 2);
  set->OpenChoice(0, 255, 2);
  EXPECT_EQ(w->m_choiceCount, 32);
  set->ChoiceControl(0, 5, 1);
  set->OnMouseMove(0, {kX + 20, kY + 20});
  set->OnChoiceKeyDown(plat::VK_DOWN);
  set->OpenChoice(0, -1, 2);
  EXPECT_EQ(w->m_choiceCount, 0);
}

TEST_F(Choices, ArrowKeysFindTheNearestItemAndWrap) {
  Items({{0, 0 + 10}, {0, 40}, {0, 70}});  // one column
  struct Case {
    int32_t from;
    uint32_t key;
    int32_t to;
  };
  const Case cases[] = {
      {-1, plat::VK_RIGHT, 0},  // nothing highlighted: the topmost, whatever the arrow
      {0, plat::VK_DOWN, 1},   {1, plat::VK_UP, 0},
      {0, plat::VK_UP, 2},    // the topmost wraps to the lowest
      {2, plat::VK_DOWN, 0},  // and the lowest to the topmost
  };
  for (const Case& c : cases)
    EXPECT_EQ(w->FindNearestChoice(c.from, c.key), c.to) << c.from << " " << c.key;
  // Through the set to the window that opened choice mode.
  set->OnChoiceKeyDown(plat::VK_DOWN);
  EXPECT_EQ(Hovered(), 0);
  set->OnChoiceKeyDown(plat::VK_DOWN);
  EXPECT_EQ(Hovered(), 1);
  // Two items side by side.
  Items({{0, 10}, {200, 10}});
  EXPECT_EQ(w->FindNearestChoice(0, plat::VK_RIGHT), 1);
  EXPECT_EQ(w->FindNearestChoice(1, plat::VK_LEFT), 0);
  EXPECT_EQ(w->FindNearestChoice(1, plat::VK_RIGHT), 0);  // wraps to the leftmost
}

TEST_F(Choices, AClickOnAnItemStoresThePickAndCompletesTheCommand) {
  Items({{0, 10}, {0, 40}});
  set->ChoiceControl(0, 7, 0);
  // Pressing on one item and releasing on another picks nothing.
  set->OnLButtonDown(1, On(0));
  set->OnLButtonUp(0, On(1));
  EXPECT_EQ(host.readyCount, 0);
  set->OnLButtonDown(1, On(1));
  set->OnLButtonUp(0, On(1));
  EXPECT_EQ(host.variables[7], 1);
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_EQ(w->m_choiceState, ChoiceNone);
  // Without a choice running a click is an ordinary advance.
  const int advances = host.clickAdvances;
  set->OnLButtonDown(1, On(0));
  set->OnLButtonUp(0, On(0));
  EXPECT_GT(host.clickAdvances, advances);
}

// The pressed item follows the pointer while it is an item; a press beside the items, or one that
// left them, picks nothing wherever it is released.
TEST_F(Choices, APressFollowsThePointerOnlyWhileOnAnItem) {
  Items({{0, 10}, {0, 40}});
  const SurfacePoint beside{kX + 300, kY + 100};  // in the window, on no item
  struct Case {
    const char* name;
    std::vector<SurfacePoint> path;  // press at the first, move through the rest, release at the last
    int32_t pick;                    // -1: nothing
  };
  const Case cases[] = {
      {"same item", {On(1), On(1)}, 1},
      {"dragged to another item", {On(0), On(1)}, 1},
      {"pressed beside the items", {beside, On(1)}, -1},
      {"dragged off and back", {On(0), beside, On(0)}, -1},
  };
  for (const Case& c : cases) {
    host.variables.erase(7);
    set->ChoiceControl(0, 7, 0);
    const int ready = host.readyCount;
    set->OnLButtonDown(1, c.path.front());
    for (const SurfacePoint& p : c.path) set->OnMouseMove(1, p);
    set->OnLButtonUp(0, c.path.back());
    if (c.pick < 0) {
      EXPECT_EQ(host.readyCount, ready) << c.name;
      EXPECT_EQ(host.variables.count(7), 0u) << c.name;
      set->ChoiceControl(0, 7, 2);  // cancel before the next case
    } else {
      EXPECT_EQ(host.readyCount, ready + 1) << c.name;
      EXPECT_EQ(host.variables[7], c.pick) << c.name;
    }
  }
}

TEST_F(Choices, APickWhileThePlayerHidesTheWindowsIsIgnored) {
  Items({{0, 10}});
  set->ChoiceControl(0, 7, 0);
  host.windowState = 2;
  set->OnLButtonDown(1, On(0));
  set->OnLButtonUp(0, On(0));
  EXPECT_EQ(host.readyCount, 0);
  EXPECT_EQ(host.variables.count(7), 0u);
}

TEST_F(Choices, EnterPicksTheHighlightedItem) {
  Items({{0, 10}, {0, 40}});
  set->ChoiceControl(0, 3, 0);
  set->OnChoiceKeyDown(plat::VK_DOWN);
  set->OnChoiceKeyDown(plat::VK_DOWN);
  set->OnChoiceKeyDown(plat::VK_RETURN);
  set->OnChoiceKeyUp(plat::VK_RETURN);
  // The main window delivers the key's release as a click at (-1, -1).
  host.clickFromKey = true;
  set->OnLButtonUp(0, {-1, -1});
  EXPECT_EQ(host.variables[3], 1);
  EXPECT_EQ(host.readyCount, 1);
}

TEST_F(Choices, ADeferredPickIsStoredByTheCommit) {
  Items({{0, 10}, {0, 40}});
  set->ChoiceControl(0, 4, 1);
  set->ChoiceControl(0, 4, 3);
  EXPECT_EQ(host.variables[4], -2);  // nothing selected
  host.cursorValid = true;
  host.cursor = On(0);
  host.rightHeld = true;
  set->ChoiceControl(0, 4, 3);
  EXPECT_EQ(host.variables[4], -1);  // the right button held over the window
  host.rightHeld = false;
  set->OnLButtonDown(1, On(1));
  set->OnLButtonUp(0, On(1));
  EXPECT_EQ(host.readyCount, 0);  // deferred: only selected
  set->ChoiceControl(0, 4, 3);
  EXPECT_EQ(host.variables[4], 1);
}

TEST_F(Choices, ShufflingMovesEveryItemOfTwoOrMore) {
  Items({{0, 10}});
  const GameRect one = w->m_items[0].rect;
  set->ShuffleChoices(0);
  EXPECT_TRUE(rectutil::Equal(w->m_items[0].rect, one));
  Items({{0, 10}, {0, 40}, {0, 70}});
  std::vector<GameRect> before;
  for (int i = 0; i < 3; ++i) before.push_back(w->m_items[static_cast<size_t>(i)].rect);
  for (int r : {0, 1, 7}) {
    host.randomValue = r;
    std::vector<GameRect> start;
    for (int i = 0; i < 3; ++i) start.push_back(w->m_items[static_cast<size_t>(i)].rect);
    set->ShuffleChoices(0);
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(
          rectutil::Equal(w->m_items[static_cast<size_t>(i)].rect, start[static_cast<size_t>(i)]))
          << r << " " << i;
  }
  EXPECT_EQ(w->m_items[0].text, "ITEM");
}

TEST_F(Choices, TheMouseHighlightsTheItemUnderItAndCapturesWhileOnOne) {
  Items({{0, 10}, {0, 40}});
  set->ChoiceControl(0, 2, 1);
  set->OnMouseMove(0, On(1));
  EXPECT_EQ(Hovered(), 1);
  EXPECT_EQ(host.captures, 1);
  EXPECT_GT(Ink(0, 2), 0);  // drawn in its look (the text surface has its text)
  set->OnMouseMove(0, {kX + 300, kY + 100});
  EXPECT_EQ(Hovered(), -1);
  EXPECT_EQ(host.releases, 1);
}

}  // namespace
