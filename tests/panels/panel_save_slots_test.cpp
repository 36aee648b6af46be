// What the slot lists read of a save slot, and the backlog's entries drawn into a slot.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panels/panel.h"
#include "tests/panels/test_panel_host.h"

namespace {

TEST(PanelSaveSlots, UsedSlotsAndTheRunningGameAnswerOthersLeaveTheOutputAlone) {
  TestPanelHost host;
  TestPanelHost::Slot used;
  used.time = {2026, 3, 4, 12, 21, 5, 9, 500};
  std::strcpy(used.texts, "Chapter 1");
  std::strcpy(used.texts + 80, "The last line.");
  host.slots[59] = used;
  TestPanelHost::Slot running;
  std::strcpy(running.texts, "now");
  host.slots[-1] = running;
  CPanel p(host);

  struct Case {
    int32_t slot;
    bool answers;
    const char* title;
  };
  for (const Case c : {Case{59, true, "Chapter 1"}, Case{-1, true, "now"}, Case{0, false, ""},
                       Case{60, false, ""}, Case{-2, false, ""}}) {
    std::string title = "untouched", text = "untouched";
    SaveTime time{1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(p.GetSlotTitle(c.slot, title), c.answers) << c.slot;
    EXPECT_EQ(p.GetSlotText(c.slot, text), c.answers) << c.slot;
    EXPECT_EQ(p.GetSlotDate(c.slot, time), c.answers) << c.slot;
    EXPECT_EQ(title, c.answers ? c.title : "untouched") << c.slot;
    if (!c.answers) {
      EXPECT_EQ(text, "untouched") << c.slot;
      EXPECT_EQ(time.year, 1) << c.slot;
    }
  }
  std::string text;
  SaveTime time;
  ASSERT_TRUE(p.GetSlotText(59, text));
  EXPECT_EQ(text, "The last line.");
  ASSERT_TRUE(p.GetSlotDate(59, time));
  EXPECT_EQ(time.year, 2026);
  EXPECT_EQ(time.second, 9);
}

TEST(PanelSaveSlots, TextsStayInsideTheirFieldAndNeverEndInHalfACharacter) {
  TestPanelHost host;
  TestPanelHost::Slot slot;
  // A title without its NUL runs into the text; the text has none either.
  std::memset(slot.texts, 'A', 160);
  host.slots[3] = slot;
  // A title cut by bytes after 78: its last character lost its second byte.
  std::memset(slot.texts, 0, 160);
  std::memset(slot.texts, 'B', 77);
  slot.texts[77] = '\x82';
  slot.texts[78] = '\xA0';  // a whole two-byte character ends at 78
  slot.texts[80] = 'x';
  slot.texts[81] = '\x88';  // then a lead byte with nothing after it
  host.slots[4] = slot;
  std::memset(slot.texts, 0, 160);
  std::memcpy(slot.texts, "ab\x82\xA0" "c\x82", 6);
  host.slots[5] = slot;
  CPanel p(host);

  std::string title, text;
  ASSERT_TRUE(p.GetSlotTitle(3, title));
  ASSERT_TRUE(p.GetSlotText(3, text));
  EXPECT_EQ(title, std::string(79, 'A'));
  EXPECT_EQ(text, std::string(79, 'A'));
  ASSERT_TRUE(p.GetSlotTitle(4, title));
  EXPECT_EQ(title, std::string(77, 'B') + "\x82\xA0");
  ASSERT_TRUE(p.GetSlotText(4, text));
  EXPECT_EQ(text, "x");
  ASSERT_TRUE(p.GetSlotTitle(5, title));
  EXPECT_EQ(title, "ab\x82\xA0" "c");
}

TEST(PanelSaveSlots, BacklogEntriesAreDrawnIntoASlotWithTheLayoutPassedOn) {
  TestPanelHost host;
  CPanel p(host);
  p.CreateSurface(7, 400, 500);
  EXPECT_TRUE(p.DrawBacklogEntry(3, 144, 28, 7, 20, 0xFFFFFF, 0x110A00, 0, 6));
  ASSERT_EQ(host.backlogDraws.size(), 1u);
  EXPECT_EQ(host.backlogDraws[0], (std::array<int32_t, 7>{3, 144, 28, 0, 20, 0, 6}));
  EXPECT_FALSE(p.DrawBacklogEntry(3, 144, 28, 8, 20, 0, 0, 0, 6));
  EXPECT_FALSE(p.DrawBacklogEntry(3, 144, 28, 32, 20, 0, 0, 0, 6));
  EXPECT_EQ(host.backlogDraws.size(), 1u);
}

}  // namespace
