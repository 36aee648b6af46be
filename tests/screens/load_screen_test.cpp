// The load screen and the slot list it shares with the save screen: the page it opens on, the
// rows with their thumbnails, badge and texts, which buttons may be hit, pages by tab, wheel and
// keys, the question view, yes that loads and no that returns, closing, and missing pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "screens/load_screen.h"
#include "tests/screens/slot_list_fixture.h"

namespace {

using namespace slotlist;

class LoadScreenTest : public SlotListTest<CLoadScreen> {};

// Row r of the page on the canvas: its thumbnail at (26, 10) and its badge at (152, 8) within it.
SurfacePoint ThumbOfRow(int32_t r) { return {RowPlace(r).x + 30, RowPlace(r).y + 40}; }
SurfacePoint BadgeOfRow(int32_t r) { return {RowPlace(r).x + 160, RowPlace(r).y + 15}; }

TEST_F(LoadScreenTest, WithNoSavedGameOpensOnPageOneWithNothingToChoose) {
  OpenScreen();
  EXPECT_EQ(screen.CurrentPage(), 0);
  EXPECT_EQ(screen.NewestSlot(), -1);
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  // Rows show the list's picture; the first tab is pressed, the others and back normal.
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(0)), RgbOf(kLoadBackground));
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(0)), RgbOf(kLoadBackground));
  EXPECT_NEAR_RGB(Canvas(Inside(TabPlace(0))), RgbOf(CellColour(3)));
  EXPECT_NEAR_RGB(Canvas(Inside(TabPlace(1))), RgbOf(CellColour(4)));
  EXPECT_NEAR_RGB(Canvas(Inside(TabPlace(5))), RgbOf(CellColour(28)));
  EXPECT_NEAR_RGB(Canvas(Inside(kBackPlace)), RgbOf(CellColour(16)));
  for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(screen.FilterButton(r), NoButton) << r;
  Click(Inside(RowPlace(0)));
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  // The list's cursor and no menu while it is open.
  EXPECT_EQ(screens.cursorShape, 3);
  ASSERT_FALSE(panels.menuBytes.empty());
  EXPECT_EQ(panels.menuBytes.back(), 0);
}

TEST_F(LoadScreenTest, OpensOnThePageOfTheNewestSlotWithItsBadge) {
  UseSlot(37);
  UseSlot(31);
  screens.newest = 37;
  OpenScreen();
  EXPECT_EQ(screen.CurrentPage(), 3);
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(7)), RgbOf(kBadge));
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(7)), RgbOf(ThumbnailColour(37)));
  EXPECT_NEAR_RGB(Canvas(BadgeOfRow(1)), RgbOf(kLoadBackground));
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(1)), RgbOf(ThumbnailColour(31)));
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(0)), RgbOf(kLoadBackground));
  EXPECT_EQ(screen.FilterButton(7), 7);
  EXPECT_EQ(screen.FilterButton(0), NoButton);
}

TEST_F(LoadScreenTest, AnyNewestNumberOutsideTheFirstFivePagesOpensPageOne) {
  for (int32_t newest : {55, 60, -7, 1000}) {
    screens.newest = newest;
    ASSERT_TRUE(screen.Open());
    EXPECT_EQ(screen.CurrentPage(), 0) << newest;
    EXPECT_EQ(screen.NewestSlot(), -1) << newest;
    screen.Reset();
  }
}

TEST_F(LoadScreenTest, ButtonsTheMaskMayName) {
  UseSlot(2);
  OpenScreen();
  struct Case {
    int32_t value, list;
  };
  // In the list: used rows, tabs but the current one, back, the sixth tab; nothing else.
  const Case cases[] = {{0, NoButton}, {2, 2}, {9, NoButton}, {10, NoButton}, {11, 11},
                        {14, 14},      {15, 15}, {16, 16},    {17, NoButton}, {18, NoButton},
                        {19, NoButton}, {63, NoButton}, {200, NoButton}, {NoButton, NoButton}};
  for (const Case& c : cases) EXPECT_EQ(screen.FilterButton(c.value), c.list) << c.value;
  // A mask byte naming no button is none.
  Click({785, 5});
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);

  Click(Inside(RowPlace(2)));
  ASSERT_EQ(screen.CurrentView(), CSlotListScreen::ViewQuestion);
  // In the question: 0 and 1 of its mask are yes and no, and 17 and 18 themselves.
  const Case question[] = {{0, 17}, {1, 18}, {17, 17}, {18, 18}, {2, NoButton},
                           {15, NoButton}, {16, NoButton}, {19, NoButton}, {33, NoButton}};
  for (const Case& c : question) EXPECT_EQ(screen.FilterButton(c.value), c.list) << c.value;
}

TEST_F(LoadScreenTest, KeyboardNeighbours) {
  ASSERT_TRUE(screen.Open());
  struct Case {
    int32_t button, up, down, left, right;
  };
  const Case cases[] = {{0, 15, 1, 15, 5},   {3, 2, 4, 7, 8},      {7, 6, 8, 2, 3},
                        {9, 8, 10, 4, 10},   {12, 11, 13, 11, 13}, {14, 13, 16, 13, 16},
                        {15, 16, 0, 16, 0},  {16, 14, 15, 14, 15}, {17, 18, 18, 18, 18},
                        {18, 17, 17, 17, 17}};
  for (const Case& c : cases) {
    const NavigationEntry& e = screen.m_navigation[size_t(c.button)];
    EXPECT_EQ((std::vector<int>{e.up, e.down, e.left, e.right, e.valid}),
              (std::vector<int>{c.up, c.down, c.left, c.right, 1}))
        << c.button;
    EXPECT_EQ((std::vector<int>{e.secondUp, e.secondDown, e.secondLeft, e.secondRight}),
              (std::vector<int>{c.up, c.down, c.left, c.right}))
        << c.button;
  }
}

TEST_F(LoadScreenTest, TheSixthPageHoldsTheQuickSaves) {
  UseSlot(53, "Quick", "Saved quickly");
  OpenScreen();
  Click(Inside(TabPlace(5)));
  EXPECT_EQ(screen.CurrentPage(), 5);
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(3)), RgbOf(ThumbnailColour(53)));
  EXPECT_NEAR_RGB(Canvas(Inside(TabPlace(5))), RgbOf(CellColour(30)));  // pressed: the current page
  EXPECT_NEAR_RGB(Canvas(Inside(TabPlace(0))), RgbOf(CellColour(1)));
  EXPECT_EQ(screen.FilterButton(16), NoButton);
  EXPECT_EQ(screen.FilterButton(3), 3);
  // Clicking the current tab changes nothing.
  const size_t fades = panels.crossFades.size();
  screen.OnButton(16);
  EXPECT_EQ(panels.crossFades.size(), fades);
}

TEST_F(LoadScreenTest, TheWheelCyclesThroughTheSixPagesAndRestsInTheQuestion) {
  UseSlot(0);
  OpenScreen();
  std::vector<int32_t> pages;
  for (int i = 0; i < 7; ++i) {
    screen.OnMouseWheel(0, -120, &idle);
    pages.push_back(screen.CurrentPage());
  }
  EXPECT_EQ(pages, (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 1}));
  screen.OnMouseWheel(0, 120, &idle);
  screen.OnMouseWheel(0, 120, &idle);
  EXPECT_EQ(screen.CurrentPage(), 5);
  screen.OnMouseWheel(0, -120, &idle);
  EXPECT_EQ(screen.CurrentPage(), 0);
  // Held buttons and keys stop the wheel, and so does the question view.
  screen.m_leftHeld = 1;
  screen.OnMouseWheel(0, -120, &idle);
  EXPECT_EQ(screen.CurrentPage(), 0);
  screen.m_leftHeld = 0;
  Click(Inside(RowPlace(0)));
  ASSERT_EQ(screen.CurrentView(), CSlotListScreen::ViewQuestion);
  screen.OnMouseWheel(0, -120, &idle);
  EXPECT_EQ(screen.CurrentPage(), 0);
}

TEST_F(LoadScreenTest, PageKeysChooseOnThePressAndTurnOnTheRelease) {
  OpenScreen();
  screen.OnKeyDown(plat::VK_PRIOR, 1, 0);
  EXPECT_EQ(screen.m_pressed, 16);
  EXPECT_EQ(screen.CurrentPage(), 0);
  screen.OnKeyUp(plat::VK_PRIOR, 1, 0);
  EXPECT_EQ(screen.CurrentPage(), 5);
  EXPECT_EQ(screen.m_pressed, NoButton);
  EXPECT_EQ(screen.m_hovered, 16);
  screen.OnKeyDown(plat::VK_NEXT, 1, 0);
  screen.OnKeyUp(plat::VK_NEXT, 1, 0);
  EXPECT_EQ(screen.CurrentPage(), 0);
}

TEST_F(LoadScreenTest, ARowShowsItsTimeAndTextsTwiceInTheTwoColours) {
  UseSlot(4, "A title", "First line\nSecond");
  OpenScreen();
  // Row 4 in the work surface: the date at (244, 426), the lines from (172, 448), 22 apart.
  std::vector<TestPanelHost::Caption> row;
  for (const auto& c : panels.captions)
    if (c.at.y >= 416 && c.at.y < 520) row.push_back(c);
  ASSERT_EQ(row.size(), 6u);
  EXPECT_EQ(row[0].text, "26/12/19 12:34:00");
  EXPECT_EQ(row[0].at.x, 245);
  EXPECT_EQ(row[0].at.y, 427);
  EXPECT_EQ(row[0].colour, 0xEEE4DCu);
  EXPECT_EQ(row[1].at.x, 244);
  EXPECT_EQ(row[1].at.y, 426);
  EXPECT_EQ(row[1].colour, 0x412313u);
  EXPECT_EQ(row[1].height, 16);
  EXPECT_FALSE(row[1].bold);
  EXPECT_EQ(row[3].text, "First line");
  EXPECT_EQ(row[3].at.x, 172);
  EXPECT_EQ(row[3].at.y, 448);
  EXPECT_EQ(row[5].text, "Second");
  EXPECT_EQ(row[5].at.y, 470);
}

TEST_F(LoadScreenTest, TheTitleModeShowsTheTitleCutAndTwoLines) {
  screen.SetMode(SlotTitleMode);
  UseSlot(0, std::string(40, 'T'), "one\ntwo\nthree");
  OpenScreen();
  std::vector<std::string> dark;
  for (const auto& c : panels.captions)
    if (c.colour == 0x412313u && c.at.y < 104) dark.push_back(c.text + "@" + std::to_string(c.at.y));
  EXPECT_EQ(dark, (std::vector<std::string>{"26/12/19 12:34:00@10", std::string(26, 'T') + "@32",
                                            "one@54", "two@76"}));
}

TEST_F(LoadScreenTest, AChosenRowAsksWithItsDetailsAndYesLoadsIt) {
  UseSlot(12, "T", "Saved text");
  screens.newest = 12;
  OpenScreen();
  ASSERT_EQ(screen.CurrentPage(), 1);
  const size_t before = panels.captions.size();
  Click(Inside(RowPlace(2)));
  ASSERT_EQ(screen.CurrentView(), CSlotListScreen::ViewQuestion);
  EXPECT_EQ(screen.ChosenSlot(), 12);
  EXPECT_EQ(screen.m_focus, CSlotListScreen::kYes);
  EXPECT_NEAR_RGB(Canvas({100, 100}), RgbOf(kLoadQuestion));
  EXPECT_NEAR_RGB(Canvas({222 + 50, 202 + 40}), RgbOf(ThumbnailColour(12)));
  EXPECT_NEAR_RGB(Canvas(Inside(kYesPlace)), RgbOf(CellColour(20)));  // hover
  EXPECT_NEAR_RGB(Canvas(Inside(kNoPlace)), RgbOf(CellColour(22)));
  const auto texts = CaptionsFrom(before);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(panels.captions[before + 1].at.x, 444);
  EXPECT_EQ(panels.captions[before + 3].at.x, 372);
  EXPECT_EQ(panels.captions[before + 3].at.y, 224);
  // A click on the list's place does nothing now.
  Click(Inside(kBackPlace));
  EXPECT_EQ(screen.m_state, Running);

  Click(Inside(kYesPlace));
  EXPECT_EQ(screens.loads, (std::vector<int32_t>{12}));
  EXPECT_EQ(screens.notifications, 1);
  EXPECT_TRUE(screen.WasGameLoaded());
  EXPECT_EQ(screen.m_state, CloseRequested);
  // Closing after a load leaves the screen's last picture on the display page.
  const size_t fades = panels.crossFades.size();
  screen.Update(panels.now, &idle);
  EXPECT_EQ(screen.m_state, Closed);
  EXPECT_NEAR_RGB(PixelAt(*panels.pages[0], 100, 100), RgbOf(kLoadQuestion));
  EXPECT_EQ(panels.crossFades.size(), fades);
  EXPECT_EQ(screens.cursorShape, 3);  // the loaded game's to set
  // The flag stays until the stack clears it; a new opening clears it too.
  EXPECT_TRUE(screen.WasGameLoaded());
  ASSERT_TRUE(screen.Open());
  EXPECT_FALSE(screen.WasGameLoaded());
}

TEST_F(LoadScreenTest, NoFadesBackToTheListExactlyAsItWas) {
  UseSlot(3);
  OpenScreen();
  CSurface list;
  list.Create32(800, 600);
  list.CopyRect({0, 0}, *panels.canvas, {0, 0, 800, 600});
  Click(Inside(RowPlace(3)));
  ASSERT_EQ(screen.CurrentView(), CSlotListScreen::ViewQuestion);
  Click(Inside(kNoPlace));
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  EXPECT_EQ(screen.m_focus, NoButton);
  EXPECT_EQ(screen.m_pressed, NoButton);
  EXPECT_TRUE(screens.loads.empty());
  for (int32_t y = 0; y < 600; y += 7)
    for (int32_t x = 0; x < 800; x += 7)
      ASSERT_EQ(PixelAt(*panels.canvas, x, y), PixelAt(list, x, y)) << x << "," << y;
  // The list's mask is back: the row may be chosen again.
  EXPECT_EQ(screen.FilterButton(3), 3);
}

TEST_F(LoadScreenTest, RightButtonAndEscapeAnswerNoInTheQuestionAndCloseTheList) {
  UseSlot(1);
  OpenScreen();
  Click(Inside(RowPlace(1)));
  screen.OnRButtonDown(0, &idle);
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  Click(Inside(RowPlace(1)));
  screen.OnKeyDown(plat::VK_ESCAPE, 1, 0);
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewList);
  screen.OnKeyUp(plat::VK_ESCAPE, 1, 0);
  // With a button held the right button does nothing.
  screen.m_leftHeld = 1;
  screen.OnRButtonDown(0, &idle);
  EXPECT_EQ(screen.m_state, Running);
  screen.m_leftHeld = 0;
  screen.OnKeyDown(plat::VK_ESCAPE, 1, 0);
  EXPECT_EQ(screen.m_state, CloseRequested);
  EXPECT_EQ(screen.m_lastActivated, CSlotListScreen::kBack);
  // Closing without a load fades the game's display back and restores what the opening saved.
  panels.effectSpeed = 0;
  screen.Update(panels.now, &idle);
  EXPECT_EQ(screen.m_state, Closed);
  ASSERT_FALSE(panels.crossFades.empty());
  EXPECT_EQ(panels.crossFades.back().duration, 400u);
  EXPECT_EQ(screens.cursorShape, screen.m_savedCursor);
  EXPECT_TRUE(screens.loads.empty());
}

TEST_F(LoadScreenTest, FadesTakeTheirTimesScaledByTheEffectSpeed) {
  UseSlot(0);
  panels.effectSpeed = 50;
  OpenScreen();
  Click(Inside(TabPlace(1)));
  Click(Inside(TabPlace(0)));
  Click(Inside(RowPlace(0)));
  std::vector<uint32_t> durations;
  for (const auto& f : panels.crossFades) durations.push_back(f.duration);
  EXPECT_EQ(durations, (std::vector<uint32_t>{200, 100, 100, 100}));
}

TEST_F(LoadScreenTest, HoverAndPressedRowsWearTheFrameOverTheirNormalLook) {
  UseSlot(6);
  OpenScreen();
  const SurfacePoint p = Inside(RowPlace(6));
  screen.Update(panels.now, &p);
  EXPECT_EQ(screen.m_hovered, 6);
  EXPECT_NEAR_RGB(Canvas({RowPlace(6).x + 200, RowPlace(6).y + 2}), RgbOf(kFrame));
  EXPECT_NEAR_RGB(Canvas(ThumbOfRow(6)), RgbOf(ThumbnailColour(6)));
  screen.Update(panels.now, &idle);
  EXPECT_NEAR_RGB(Canvas({RowPlace(6).x + 200, RowPlace(6).y + 2}), RgbOf(kLoadBackground));
  // The arrow keys walk past rows of empty slots.
  screen.OnKeyDown(plat::VK_DOWN, 1, 0);
  screen.OnKeyUp(plat::VK_DOWN, 1, 0);
  EXPECT_EQ(screen.m_focus, 6);
}

TEST_F(LoadScreenTest, MissingPicturesAreNamedAndTheScreenStillWorks) {
  panels.pictures.clear();
  panels.masks.clear();
  UseSlot(0);
  ASSERT_TRUE(screen.Open());
  EXPECT_EQ(panels.messages.size(), 3u);
  screen.Update(panels.now, &idle);
  EXPECT_EQ(screen.m_state, Running);
  screen.OnButton(0);
  EXPECT_EQ(screen.CurrentView(), CSlotListScreen::ViewQuestion);
  screen.OnButton(CSlotListScreen::kNo);
  screen.OnMouseWheel(0, -120, &idle);
  EXPECT_EQ(screen.CurrentPage(), 1);
  screen.OnKeyDown(plat::VK_ESCAPE, 1, 0);
  screen.Update(panels.now, &idle);
  EXPECT_EQ(screen.m_state, Closed);
}

}  // namespace
