// Choice hotspots as a player meets them: the highlight follows the pointer over rectangles and a
// hit map's area, a click picks, a right click cancels, the arrow keys and Enter pick in a choice
// the script polls, and Enter in a waiting choice reports the hotspot at the corner. Each choice
// leaves its two variables on the screen as white squares whose places say the values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// Row k (y = 220 + 40 k) of results: a square at x = 100 + 50 x index and one at x = 500 + 50 x
// key, each 30 x 30.
constexpr const char* kScenario = R"(
  ShowPage 0, 0, 0
  FillRect 0, 0x40, 0x80, 0xC0, 0, 0, 0, 800, 600
  SetFlag 1, 1
  SetVariable 20, 1
  DefineHotspot 0, 100, 100, 300, 200, 0, 1, 255, 0, 0
  DefineHotspot 1, 400, 100, 600, 200, 1, 20, 0, 255, 0
  DefineHotspot 2, 600, 400, 700, 500, 1, 20, 0, 0, 255
  LoadHitMap MAP, 0, 0
  SetVariable 14, 220
  HotspotInput 10, 11, 3, 3
  Gosub result
  HotspotInput 10, 11, 3, 3
  Gosub result
  HotspotInput 10, 11, 3, 4
  SetVariable 11, 0
poll:
  HotspotInput 10, 11, 3, 4
  IfChain var[11] != 0, goto polled
  Wait 20
  Goto poll
polled:
  Gosub result
  HotspotInput 10, 11, 3, 2
  Gosub result
  Wait 100000
  EndGame
result:
  CalcVariable 12, var[10] * 50 + 100
  CalcVariable 13, var[11] * 50 + 500
  FillRect 0, 255, 255, 255, 0, var[12], var[14], 30, 30
  FillRect 0, 255, 255, 255, 0, var[13], var[14], 30, 30
  CalcVariable 14, var[14] + 40
  Return
)";

const e2e::Rgb kGround{0x40, 0x80, 0xC0};
const e2e::Rgb kWhite{255, 255, 255};

// The row's squares stand where index and key put them, and nowhere else in the row.
void ExpectRow(const e2e::Picture& p, int row, int index, int key) {
  const int y = 220 + 40 * row + 15;
  for (int i = -2; i <= 2; ++i) {
    EXPECT_TRUE(e2e::PixelIs(p, 100 + 50 * i + 15, y, i == index ? kWhite : kGround)) << "row " << row << " index " << i;
  }
  for (int k = -1; k <= 2; ++k) {
    EXPECT_TRUE(e2e::PixelIs(p, 500 + 50 * k + 15, y, k == key ? kWhite : kGround)) << "row " << row << " key " << k;
  }
}

TEST(HotspotScenario, PointerAndKeysPickHotspotsIntoTheScriptsVariables) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", kScenario));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;
  // The map names hotspot 2 in (100, 400)-(200, 500); 255 elsewhere names none.
  const e2e::RunResult map = e2e::Run(e2e::ToolPath("pictures/qvpic"),
                                      {"ggd", g.game + "/GGD/MAP.ggd", "--size", "800x600", "--fill", "255",
                                       "--rect", "100,400,100,100,2"});
  ASSERT_EQ(map.exitCode, 0) << map.err;
  ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt",
                             "1000 move 150 150\n"
                             "1400 move 450 150\n"
                             "1800 move 150 450\n"
                             "2200 click 150 450\n"
                             "2600 rclick 450 150\n"
                             "3000 move 450 350\n"
                             "3200 press down\n3250 release down\n"
                             "3400 press right\n3450 release right\n"
                             "3600 press return\n3650 release return\n"
                             "4200 press return\n4250 release return\n"));
  const std::vector<int> times = {1200, 1600, 2000, 2400, 2800, 4000, 4600};
  std::vector<std::string> args = {"--headless", "--run-for", "5000", "--input", g.dir / "input.txt"};
  for (int t : times) args.insert(args.end(), {"--capture", std::to_string(t) + "=" + (g.dir / (std::to_string(t) + ".png"))});
  args.push_back(g.game);
  const e2e::RunResult run = g.Quorvane(args, 60000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("选择布局图像加载失败"), std::string::npos) << run.err;
  std::vector<e2e::Picture> shot(times.size());
  for (size_t i = 0; i < times.size(); ++i) ASSERT_TRUE(e2e::ReadPng(g.dir / (std::to_string(times[i]) + ".png"), shot[i])) << run.err;

  // The highlight is the hotspot's rectangle XORed with its colour, one hotspot at a time.
  EXPECT_TRUE(e2e::PixelIs(shot[0], 150, 150, {0xBF, 0x80, 0xC0}));
  EXPECT_TRUE(e2e::PixelIs(shot[0], 299, 199, {0xBF, 0x80, 0xC0}));
  EXPECT_TRUE(e2e::PixelIs(shot[0], 300, 150, kGround));
  EXPECT_TRUE(e2e::PixelIs(shot[0], 450, 150, kGround));
  EXPECT_TRUE(e2e::PixelIs(shot[1], 150, 150, kGround));
  EXPECT_TRUE(e2e::PixelIs(shot[1], 450, 150, {0x40, 0x7F, 0xC0}));
  // Over the map's area: hotspot 2, whose rectangle lies elsewhere.
  EXPECT_TRUE(e2e::PixelIs(shot[2], 450, 150, kGround));
  EXPECT_TRUE(e2e::PixelIs(shot[2], 150, 450, kGround));
  EXPECT_TRUE(e2e::PixelIs(shot[2], 650, 450, {0x40, 0x80, 0x3F}));
  // The click picked 2 with key 1; the next choice starts highlighted under the pointer.
  ExpectRow(shot[3], 0, 2, 1);
  EXPECT_TRUE(e2e::PixelIs(shot[3], 650, 450, {0x40, 0x80, 0x3F}));
  // The right click cancelled (-1) over hotspot 1, and took the highlight off.
  ExpectRow(shot[4], 1, 1, -1);
  EXPECT_TRUE(e2e::PixelIs(shot[4], 650, 450, kGround));
  EXPECT_TRUE(e2e::PixelIs(shot[4], 450, 150, kGround));
  // Polled: Down selects the default hotspot 0, Right moves to 1, Enter's release confirms (2).
  ExpectRow(shot[5], 2, 1, 2);
  EXPECT_TRUE(e2e::PixelIs(shot[5], 150, 150, kGround));
  // Enter in a waiting choice: key 1 and the hotspot at (0, 0), none.
  ExpectRow(shot[6], 3, -1, 1);
}

// The arrow keys move the selection without drawing; the highlight the pointer shows stays true
// to the screen through them, and the click takes it off, leaving the picture as it was.
TEST(HotspotScenario, ArrowKeysDuringAWaitingChoiceLeaveNoHighlightBehind) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", R"(
  ShowPage 0, 0, 0
  FillRect 0, 0x40, 0x80, 0xC0, 0, 0, 0, 800, 600
  SetFlag 1, 1
  DefineHotspot 0, 100, 100, 300, 200, 0, 1, 255, 0, 0
  DefineHotspot 1, 100, 300, 300, 400, 0, 1, 0, 255, 0
  HotspotInput 10, 11, 2, 2
  Wait 100000
  EndGame
)"));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;
  ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt",
                             "1000 move 150 150\n1200 press down\n1250 release down\n1400 move 151 150\n"
                             "1600 click 151 150\n"));
  const std::vector<int> times = {1300, 1500, 1800};
  std::vector<std::string> args = {"--headless", "--run-for", "2000", "--input", g.dir / "input.txt"};
  for (int t : times) args.insert(args.end(), {"--capture", std::to_string(t) + "=" + (g.dir / (std::to_string(t) + ".png"))});
  args.push_back(g.game);
  const e2e::RunResult run = g.Quorvane(args, 60000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const e2e::Rgb a{0xBF, 0x80, 0xC0};
  const e2e::Rgb want[3][2] = {{a, kGround}, {a, kGround}, {kGround, kGround}};
  for (size_t i = 0; i < times.size(); ++i) {
    e2e::Picture p;
    ASSERT_TRUE(e2e::ReadPng(g.dir / (std::to_string(times[i]) + ".png"), p)) << run.err;
    EXPECT_TRUE(e2e::PixelIs(p, 200, 150, want[i][0])) << "at " << times[i];
    EXPECT_TRUE(e2e::PixelIs(p, 200, 350, want[i][1])) << "at " << times[i];
  }
}

}  // namespace
