#include <gtest/gtest.h>

#include <climits>

#include "app/cursor_set.h"

TEST(CursorSet, NumbersMapToSlots) {
  struct Case {
    int64_t number;
    int slot;
  } cases[] = {{-15, -1}, {-14, 0}, {-2, 12}, {-1, 13}, {0, 14}, {31, 45}, {32, 0}, {45, 13}, {46, 14},
               {INT_MIN, -1}, {INT_MAX, static_cast<int>((int64_t{INT_MAX} + 14) % 46)}};
  for (const Case& c : cases) EXPECT_EQ(CCursorSet::SlotOf(c.number), c.slot) << c.number;
}

TEST(CursorSet, BaseOverrideAndTemporaryCursors) {
  CCursorSet set;
  EXPECT_EQ(set.Base(), 1);
  EXPECT_EQ(set.Current(), -1);
  set.SetBase(-2);
  EXPECT_EQ(set.Base(), 12);
  EXPECT_EQ(set.Current(), 12);
  set.SetOverride(0);  // an empty loadable slot changes nothing
  EXPECT_EQ(set.Override(), -1);
  set.SetOverride(-14);
  EXPECT_EQ(set.Override(), 0);
  EXPECT_EQ(set.Current(), 0);
  set.ShowTemporary(-4);
  EXPECT_EQ(set.Current(), 10);
  EXPECT_EQ(set.Override(), 0);
  set.Restore();
  EXPECT_EQ(set.Current(), 0);
  set.ClearOverride();  // the override was shown: the base comes back
  EXPECT_EQ(set.Current(), 12);
  set.SetOverride(-14);
  set.ShowTemporary(-4);
  set.ClearOverride();  // not shown: nothing to restore
  EXPECT_EQ(set.Current(), 10);
  set.SetOverride(-100);  // no slot at all
  set.SetBase(-100);
  EXPECT_EQ(set.Base(), 12);
  EXPECT_FALSE(set.Load(-100, "x.cur"));
  EXPECT_FALSE(set.LoadFromBytes(0, nullptr, 0));
}

#include "tools/smokedata/cursor_file.h"

TEST(CursorSet, LoadsCursorFilesFromMemory) {
  CCursorSet set;
  const std::vector<uint8_t> cur = smoke::MakeCursorFile();
  ASSERT_TRUE(set.LoadFromBytes(0, cur.data(), cur.size()));
  EXPECT_TRUE(set.HasSlot(14));
  set.SetBase(0);
  EXPECT_EQ(set.Base(), 14);
  set.SetOverride(0);
  // Loading into the slot that is the base and the override: slot 1 becomes the base again and
  // the override ends.
  ASSERT_TRUE(set.LoadFromBytes(0, cur.data(), cur.size()));
  EXPECT_EQ(set.Base(), 1);
  EXPECT_EQ(set.Override(), -1);
  EXPECT_EQ(set.Current(), -1);
  // Damaged bytes load nothing and leave the slot as it was.
  EXPECT_FALSE(set.LoadFromBytes(1, cur.data(), 30));
  EXPECT_FALSE(set.HasSlot(15));
  std::vector<uint8_t> bad = cur;
  bad[2] = 7;  // not a cursor file
  EXPECT_FALSE(set.LoadFromBytes(1, bad.data(), bad.size()));
  // Without a main window there is no "DATA" set to load from.
  EXPECT_FALSE(set.Load(2, "ARROW.CUR"));
}
