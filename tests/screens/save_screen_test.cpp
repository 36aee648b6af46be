// The save screen where it differs from the load screen: five pages, rows of empty slots that
// may be chosen, the two questions with the preview or the slot's old details, yes that saves
// and returns to the list brought up to date, a save that fails, and closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens/save_screen.h"
#include "tests/screens/slot_list_fixture.h"

namespace {

using namespace slotlist;

class SaveScreenTest : public SlotListTest<CSaveScreen> {};

SurfacePoint ThumbOfRow(int32_t r) { return {RowPlace(r).x + 30, RowPlace(r).y + 40}; }
SurfacePoint BadgeOfRow(int32_t r) { return {RowPlace(r).x + 160, RowPlace(r).y + 15}; }
constexpr SurfacePoint kQuestionThumb{222 + 50, 202 + 40};

TEST_F(SaveScreenTest, FivePagesWhoseRowsMayAllBeChosen) {
  OpenScreen();
  for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(screen.FilterButton(r), r);
  EXPECT_EQ(screen.FilterButton(10), NoButton);
  EXPECT_EQ(screen.FilterButton(14), 14);
  EXPECT_EQ(screen.FilterButton(19), NoButton);
  // No sixth tab is drawn; the wheel goes round five pages.
  EXPECT_NEAR_RGB(Canvas(Inside(TabPlace(5))), RgbOf(kSaveBackground));
  std::vector<int32_t> pages;
  for (int i = 0; i < 6; ++i) {
    screen.OnMouseWheel(0, -120, &idle);
    pages.push_back(screen.CurrentPage());
  }
  EXPECT_EQ(pages, (std::vector<int32_t>{1, 2, 3, 4, 0, 1}));
  screen.OnMouseWheel(0, 120, &idle);
  screen.OnMouseWheel(0, 120, &idle);
  EXPECT_EQ(screen.CurrentPage(), 4);
  // The sixth tab of the shared mask does nothing here.
  Click(Inside(TabPlace(5)));
  EXPECT_EQ(screen.CurrentPage(), 4);
  EXPECT_EQ(screen.m_state, Running);
}

TEST_F(SaveScreenTest, KeyboardNeighboursWithoutTheSixthTab) {
  ASSERT_TRUE(screen.Open());
  const std::vector<std::vector<int>> want = {{14, 13, 15, 13, 15}, {15, 14, 0, 14, 0},
                                              {16, 0, 0, 0, 0},     {9, 8, 10, 4, 10}};
  for (const auto& w : want) {
    const NavigationEntry& e = screen.m_navigation[size_t(w[0])];
    EXPECT_EQ((std::vector<int>{w[0], e.up, e.down, e.left, e.right}), w);
  }
}

TEST_F(SaveScreenTest, AnEmptySlotAsksWithThePreviewTheTimeNowAndTheCurrentTexts) {
  UseSlot(-1, "Now title", "Now text", 59);
  OpenScreen();
  const size_t before = panels.captions.size();
  Click(Inside(RowPlace(4)));
  ASSERT_EQ(screen.CurrentView(), CSlotListScreen::ViewQuestion);
  EXPECT_NEAR_RGB(Canvas({100, 100}), RgbOf(kSaveQuestion));
  // Page 0 reduced: one colour stays that colour.
  EXPECT_NEAR_RGB(Canvas(kQuestionThumb), RgbOf(kPageColour));
  const auto texts = CaptionsFrom(before);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[1], "26/12/19 12:34:59");
  EXPECT_EQ(texts[3], "Now text");
}

TEST_F(SaveScreenTest, AUsedSlotAsksToOverwriteWithItsOldDetails) {
  UseSlot(7, "Old", "Old text");
  OpenScreen();
  const size_t before = panels.captions.size();
  Click(Inside(RowPlace(7)));
  ASSERT_EQ(screen.CurrentView(), CSlotListScreen::ViewQuestion);
  EXPECT_NEAR_RGB(Canvas({100, 100}), RgbOf(kOverwriteQuestion));
  EXPECT_NEAR_RGB(Canvas(kQuestionThumb), RgbOf(ThumbnailColour(7)));
  EXPECT_EQ(CaptionsFrom(before)[3], "Old text");
}

TEST_F(SaveScreenTest, TheScenariosThumbnailPictureGivesThePreviewItsTopLeft) {
  qvpic::Image image(200, 150, 0xFF112233);
  image.FillRect(0, 0, 112, 84, 0xFF445566);
  panels.pictures["thumb.png"] = qvpic::EncodePng(image, true);
  screens.thumbnailPicture = "thumb.png";
  OpenScreen();
  Click(Inside(RowPlace(0)));
  EXPECT_NEAR_RGB(Canvas(kQuestionThumb), RgbOf(0xFF445566));
  EXPECT_NEAR_RGB(Canvas({222 + 110, 202 + 82}), RgbOf(0xFF445566));
}

TEST_F(SaveScreenTest, YesSavesAndTheListShowsTheSlotAsNewestWhileTheBadgeLeavesTheOldRow) {
  UseSlot(2);
  screens.newest = 2;
  OpenScreen();
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(2)), RgbOf(kBadge));
  Click(Inside(RowPlace(5)));
  // The slot is written by the time the sheet is read again; the test host has it now.
  UseSlot(5, "New", "New text");
  const size_t before = panels.captions.size();
  Click(Inside(kYesPlace));
  EXPECT_EQ(screens.saves, (std::vector<int32_t>{5}));
  EXPECT_EQ(screens.thumbnails, (std::vector<int32_t>{5}));
  EXPECT_EQ(screen.NewestSlot(), 5);
  EXPECT_TRUE(screen.IsUsed(5));
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  EXPECT_EQ(screen.m_state, Running);
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(5)), RgbOf(kBadge));
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(5)), RgbOf(ThumbnailColour(5)));
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(2)), RgbOf(kSaveBackground));
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(2)), RgbOf(ThumbnailColour(2)));
  const auto texts = CaptionsFrom(before);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "New text"), texts.end());
  // Back closes; the game's display fades back after the cursor and menu byte are restored.
  Click(Inside(kBackPlace));
  EXPECT_EQ(screen.m_state, CloseRequested);
  screen.Update(panels.now, &idle);
  EXPECT_EQ(screen.m_state, Closed);
  EXPECT_NEAR_RGB(Canvas({100, 100}), RgbOf(kCanvasColour));
  EXPECT_EQ(screens.cursorShape, screen.m_savedCursor);
}

TEST_F(SaveScreenTest, TheFirstSaveRedrawsOnlyItsOwnRow) {
  OpenScreen();
  Click(Inside(RowPlace(0)));
  UseSlot(0);
  const size_t before = panels.captions.size();
  Click(Inside(kYesPlace));
  EXPECT_EQ(screen.NewestSlot(), 0);
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(0)), RgbOf(kBadge));
  // One row's date and text, each twice.
  EXPECT_EQ(CaptionsFrom(before).size(), 4u);
}

TEST_F(SaveScreenTest, ASaveThatFailsLeavesTheListAsItWas) {
  UseSlot(1);
  screens.newest = 1;
  screens.saveWorks = false;
  OpenScreen();
  Click(Inside(RowPlace(3)));
  Click(Inside(kYesPlace));
  EXPECT_EQ(screens.saves, (std::vector<int32_t>{3}));
  EXPECT_TRUE(screens.thumbnails.empty());
  EXPECT_FALSE(screen.IsUsed(3));
  EXPECT_EQ(screen.NewestSlot(), 1);
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(1)), RgbOf(kBadge));
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(3)), RgbOf(kSaveBackground));
}

TEST_F(SaveScreenTest, NoReturnsWithoutSaving) {
  OpenScreen();
  Click(Inside(RowPlace(8)));
  Click(Inside(kNoPlace));
  EXPECT_TRUE(screens.saves.empty());
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  EXPECT_NEAR_RGB(Canvas({100, 100}), RgbOf(kSaveBackground));
}

}  // namespace
