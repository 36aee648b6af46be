// The choice hotspots' logic without a window: hit test, the arrow keys' two walks and the
// enabled scan, and the hit map loaded from a picture and painted from a page.

#include <gtest/gtest.h>

#include <set>

#include "app/hotspot_table.h"
#include "graphics/surface.h"

namespace {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// Records are enabled by "flag" id, and the test holds the set flags.
struct Table {
  std::set<int> on;
  HotspotTable t{[this](const HotspotRecord& r) { return on.count(r.id) != 0; }};
  Table() {
    for (int i = 0; i < kHotspotSlots; ++i) t.Record(i).id = static_cast<uint16_t>(1000 + i);  // never set
  }
  void Add(int slot, int l, int tp, int r, int b, bool enabled = true) {
    HotspotRecord& rec = t.Record(slot);
    rec.left = l;
    rec.top = tp;
    rec.right = r;
    rec.bottom = b;
    rec.id = static_cast<uint16_t>(slot);
    if (enabled) on.insert(slot);
  }
  void Nav(int slot, std::initializer_list<int> first, std::initializer_list<int> onward) {
    NavigationRecord& n = t.Navigation(slot);
    int i = 0;
    for (int v : first) n.first[i++] = static_cast<uint8_t>(v);
    i = 0;
    for (int v : onward) n.onward[i++] = static_cast<uint8_t>(v);
    n.valid = 1;
  }
};

TEST(HotspotTable, HitTestTakesTheLowestEnabledAndOnlyBelowTheCount) {
  Table a;
  a.Add(0, 100, 100, 200, 200, false);  // flag clear: never hit
  a.Add(1, 150, 150, 300, 300);
  a.Add(2, 100, 100, 400, 400);
  a.Add(3, 0, 0, 50, 50);
  a.t.SetCount(3);
  EXPECT_EQ(a.t.HitTest(120, 120), 2);  // 0 is disabled
  EXPECT_EQ(a.t.HitTest(160, 160), 1);  // overlap: the lower index
  EXPECT_EQ(a.t.HitTest(300, 299), 2);  // right edge of 1 is outside it
  EXPECT_EQ(a.t.HitTest(10, 10), -1);   // 3 lies beyond the count
  a.t.SetCount(200);                    // a byte from the script: at most the 64 records
  EXPECT_EQ(a.t.Count(), 64);
  EXPECT_EQ(a.t.HitTest(10, 10), 3);
  EXPECT_FALSE(a.t.IsEnabled(-1));
  EXPECT_FALSE(a.t.IsSlotEnabled(64));
}

TEST(HotspotTable, TheMapHitsThroughItsBytesAndAnUnpaintedMapNamesHotspotZero) {
  Table a;
  a.Add(0, 0, 0, 0, 0);
  a.Add(5, 0, 0, 0, 0);
  a.t.SetCount(8);
  EXPECT_EQ(a.t.HitTest(10, 10), -1);
  EXPECT_EQ(a.t.HitMapAt(0, 0), -1);
  CSurface page;
  ASSERT_TRUE(page.Create8(20, 10, nullptr));
  page.Row(2)[3] = 9;
  // Keep 0 over the whole screen: the page's non-zero pixel becomes 5, everything else 0.
  ASSERT_TRUE(a.t.PaintFromPage(page, 0, 0, 800, 600, 0, 0, 5, false));
  EXPECT_EQ(a.t.HitTest(3, 2), 5);
  EXPECT_EQ(a.t.HitTest(700, 500), 0);
  EXPECT_EQ(a.t.HitMapAt(799, 599), 0);
  EXPECT_EQ(a.t.HitMapAt(800, 0), -1);
  EXPECT_EQ(a.t.HitMapAt(0, -1), -1);
  a.t.FreeHitMap();
  EXPECT_EQ(a.t.HitTest(3, 2), -1);
}

TEST(HotspotTable, PaintReadsThePageAtColumnAndRowLessY0AndKeepsWhatItIsAskedTo) {
  Table a;
  CSurface page32;
  ASSERT_TRUE(page32.Create32(4, 4));
  page32.Row(0)[1 * 4 + 3] = 1;  // only the fourth byte: still a set pixel
  ASSERT_TRUE(a.t.PaintFromPage(page32, 0, 0, 800, 600, 0, 0, 7, false));
  EXPECT_EQ(a.t.HitMapAt(1, 0), 7);
  EXPECT_EQ(a.t.HitMapAt(0, 0), 0);
  // Rows from y0 = 10 read page row r - 10, columns read page column c; keep leaves the rest.
  CSurface page8;
  ASSERT_TRUE(page8.Create8(30, 5, nullptr));
  page8.Row(1)[20] = 1;
  ASSERT_TRUE(a.t.PaintFromPage(page8, 0, 0, 30, 15, 20, 10, 3, true));
  EXPECT_EQ(a.t.HitMapAt(20, 11), 3);
  EXPECT_EQ(a.t.HitMapAt(1, 0), 7);    // outside the rectangle
  EXPECT_EQ(a.t.HitMapAt(21, 11), 0);  // inside, not set, kept
  // Negative starts and a rectangle larger than the page stay inside map and page: what the page
  // does not cover counts as not set.
  ASSERT_TRUE(a.t.PaintFromPage(page8, -50, -50, 900, 700, -40, -30, 9, false));
  EXPECT_EQ(a.t.HitMapAt(799, 599), 0);
  EXPECT_EQ(a.t.HitMapAt(20, 0), 0);
  // A surface of no depth clears the rectangle whatever keep says.
  ASSERT_TRUE(a.t.PaintFromPage(page32, 0, 0, 800, 600, 0, 0, 7, false));
  CSurface none;
  ASSERT_TRUE(a.t.PaintFromPage(none, 0, 0, 2, 1, 0, 0, 5, true));
  EXPECT_EQ(a.t.HitMapAt(1, 0), 0);
}

TEST(HotspotTable, APictureIsCopiedWhereItFallsOnTheMapAndTheRestStays) {
  Table a;
  CSurface pic;
  ASSERT_TRUE(pic.Create8(13, 3, nullptr));  // rows padded to 16 bytes
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 13; ++x) pic.Row(y)[x] = static_cast<uint8_t>(10 * y + x + 1);
  ASSERT_TRUE(a.t.CopyPicture(pic, 795, 598));
  EXPECT_EQ(a.t.HitMapAt(795, 598), 1);
  EXPECT_EQ(a.t.HitMapAt(799, 599), 15);
  EXPECT_EQ(a.t.HitMapAt(794, 598), 0);
  ASSERT_TRUE(a.t.CopyPicture(pic, -10, -2));
  EXPECT_EQ(a.t.HitMapAt(0, 0), 21 + 10);  // picture row 2, column 10
  EXPECT_EQ(a.t.HitMapAt(2, 0), 21 + 12);
  EXPECT_EQ(a.t.HitMapAt(3, 0), 0);
  EXPECT_EQ(a.t.HitMapAt(799, 599), 15);  // the map is not cleared first
  CSurface full;
  ASSERT_TRUE(full.Create32(4, 4));
  EXPECT_FALSE(a.t.CopyPicture(full, 0, 0));  // not an 8-bit picture
}

struct DirectionCase {
  const char* what;
  int key;
  int expect;
};

// Start 0 at (300, 300, 400, 350) among neighbours on every side.
TEST(HotspotTable, TheGeometricSearchTakesTheNearestOverlappingOneOrWraps) {
  Table a;
  a.Add(0, 300, 300, 400, 350);
  a.Add(1, 350, 200, 450, 250);  // above, overlapping
  a.Add(2, 320, 100, 340, 150);  // above, farther
  a.Add(3, 400, 400, 500, 450);  // below, touching only at x = 400: no overlap
  a.Add(4, 250, 500, 310, 550);  // below, overlapping
  a.Add(5, 100, 320, 150, 340);  // left
  a.Add(6, 600, 310, 700, 360);  // right
  a.Add(7, 600, 310, 650, 360);  // right, same left edge: the higher index wins
  a.t.SetCount(8);
  const DirectionCase cases[] = {
      {"up: the nearest top above", kUp, 1},
      {"down: the nearest top below that overlaps", kDown, 4},
      {"left", kLeft, 5},
      {"right: equal edges go to the higher index", kRight, 7},
  };
  for (const DirectionCase& c : cases) EXPECT_EQ(a.t.FindInDirection(0, c.key), c.expect) << c.what;
  // From 2 upwards nothing is above: wrap to the overlapping one with the greatest top below.
  EXPECT_EQ(a.t.FindInDirection(2, kUp), 0);
  // With nothing overlapping at all, the start stays; a disabled or missing start is returned.
  EXPECT_EQ(a.t.FindInDirection(3, kLeft), 3);
  a.on.erase(0);
  EXPECT_EQ(a.t.FindInDirection(0, kUp), 0);
  EXPECT_EQ(a.t.FindInDirection(-1, kUp), -1);
}

TEST(HotspotTable, TheScriptsTableWalksOnwardUntilAnEnabledSlotOrGivesUp) {
  Table a;
  for (int i = 0; i < 6; ++i) a.Add(i, 0, 0, 0, 0);
  a.on.erase(1);
  a.on.erase(2);
  a.Nav(0, {1, 0, 0, 0}, {0, 0, 0, 0});
  a.Nav(1, {0, 0, 0, 0}, {2, 0, 0, 0});  // onward read also from records never set
  a.t.Navigation(2).onward[0] = 3;
  int t = 0;
  EXPECT_TRUE(a.t.NavigateByTable(t, kUp));
  EXPECT_EQ(t, 3);
  // A chain that comes back to its start leaves the hotspot where it was.
  a.t.Navigation(2).onward[0] = 0;
  t = 0;
  EXPECT_TRUE(a.t.NavigateByTable(t, kUp));
  EXPECT_EQ(t, 0);
  // A chain of disabled slots that never returns gives up after 64 steps.
  for (int i = 10; i < 64; ++i) a.t.Navigation(i).onward[1] = static_cast<uint8_t>(i + 1 < 64 ? i + 1 : 10);
  a.t.Navigation(0).first[1] = 10;
  t = 0;
  EXPECT_TRUE(a.t.NavigateByTable(t, kDown));
  EXPECT_EQ(t, 0);
  // -1 from the script is the byte 255: no slot, and nowhere to go on from.
  a.t.Navigation(0).first[2] = 255;
  t = 0;
  EXPECT_TRUE(a.t.NavigateByTable(t, kLeft));
  EXPECT_EQ(t, 0);
  // Without a valid record (or a hotspot) the table does not decide.
  t = 4;
  EXPECT_FALSE(a.t.NavigateByTable(t, kUp));
  t = -1;
  EXPECT_FALSE(a.t.NavigateByTable(t, kUp));
}

TEST(HotspotTable, TheEnabledScanWrapsRoundTheSlotsFromTheDefault) {
  Table a;
  a.Add(10, 0, 0, 10, 10);
  a.Add(50, 0, 0, 0, 0);
  a.t.SetCount(64);
  // No hotspot and no geometry: the default (0 at first) and the scan in the key's direction.
  EXPECT_EQ(a.t.NavigateFrom(-1, kRight), 10);
  EXPECT_EQ(a.t.NavigateFrom(-1, kLeft), 50);  // 0, 63, 62 .. 50
  a.t.SetDefaultHotspot(-5);                   // the reset command keeps the sign
  EXPECT_EQ(a.t.NavigateFrom(-1, kDown), 10);  // 59, 60 .. 63, 0 .. 10
  EXPECT_EQ(a.t.NavigateFrom(-1, kUp), 50);
  a.on.clear();
  EXPECT_EQ(a.t.NavigateFrom(-1, kUp), -5);  // nothing enabled: the candidate stays
}

}  // namespace
