// The save and load screens as a player meets them: the script opens the save screen, a click on
// a row and on yes writes the slot, whose thumbnail, badge and time appear in the list; later the
// load screen shows the slot, and a click on it and on yes brings back the game's pictures and
// variables.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/save/save_image.h"

namespace {

constexpr const char* kStart = R"(; a scene, saved through the screen, drawn over, then loaded
start:
  LoadPicture 2, "BACK"
  ShowPage 0, 0, 0
  Transition 0, 2, 0, 0, 800, 600, 0, 0, 0
  SetVariable 10, 300
  OpenSaveLoadScreen 0
  FillRect 0, 0, 0, 255, 0, 0, 0, 800, 600
  SetVariable 10, 0
  Wait 1000
  OpenSaveLoadScreen 1
  Wait 100000
  EndGame
)";

// After the load: the slot's pictures, and a square placed by the restored variable.
constexpr const char* kLoad = R"(; the slot's pictures and a square at x = var 10
load:
  ReplayGraphicsLog
  ReplayGraphicsLog
  ShowPage 0, 0, 0
  FillRect 0, 0, 255, 0, 0, var[10], 10, 50, 50
  Wait 100000
  EndGame
)";

// The screens' pictures: backgrounds and questions in one colour each, the parts with the looks
// of every button in a grid (cell n at ((n-1) mod 3 x 60, (n-1) / 3 x 30)), the badge and the
// row frame, and the two hit masks.
std::vector<std::vector<std::string>> ScreenPictures(const std::string& ggd) {
  std::vector<std::vector<std::string>> out = {
      {"ggp", ggd + "/BACK.ggp", "--fill", "C04020"},
      {"ggp", ggd + "/LOAD_b.ggp", "--fill", "203040"},
      {"ggp", ggd + "/save_b.ggp", "--fill", "304020"},
      {"ggp", ggd + "/LOAD_k.ggp", "--fill", "605040"},
      {"ggp", ggd + "/save_k.ggp", "--fill", "406050"},
      {"ggp", ggd + "/uwa_k.ggp", "--fill", "504060"},
  };
  std::vector<std::string> parts = {"ggp", ggd + "/sl_p.ggp", "--size", "400x600", "--alpha",
                                    "--fill", "00000000", "--cell", "0,0,0,0,0,0"};
  auto place = [](int n) {
    if (n <= 15) return std::to_string(100 + 70 * ((n - 1) / 3)) + ",20";
    if (n <= 18) return std::string("700,550");
    if (n <= 21) return std::string("300,400");
    if (n <= 24) return std::string("450,400");
    return std::string("450,20");  // the sixth tab
  };
  std::vector<std::string> rects;
  for (int n = 1; n <= 30; ++n) {
    if (n == 25) {
      rects.insert(rects.end(), {"--rect", "0,440,40,20,FFF01010"});
      parts.insert(parts.end(), {"--cell", "0,0,0,440,40,20"});
    } else if (n == 26) {
      parts.insert(parts.end(), {"--cell", "0,0,0,0,0,0"});
    } else if (n == 27) {
      rects.insert(rects.end(), {"--rect", "0,330,380,10,FFF0F000"});
      parts.insert(parts.end(), {"--cell", "0,0,0,330,380,100"});
    } else {
      const int sx = ((n - 1) % 3) * 60, sy = ((n - 1) / 3) * 30;
      char colour[16];
      std::snprintf(colour, sizeof colour, "FF%02X4080", n * 8);
      rects.insert(rects.end(), {"--rect", std::to_string(sx) + "," + std::to_string(sy) +
                                               ",60,30," + colour});
      parts.insert(parts.end(), {"--cell", place(n) + "," + std::to_string(sx) + "," +
                                               std::to_string(sy) + ",60,30"});
    }
  }
  parts.insert(parts.end(), rects.begin(), rects.end());
  out.push_back(parts);
  std::vector<std::string> list = {"ggd", ggd + "/sl_mask.GGD", "--size", "800x600", "--fill", "255"};
  for (int r = 0; r < 10; ++r)
    list.insert(list.end(), {"--rect", std::to_string(r < 5 ? 0 : 392) + "," +
                                           std::to_string(72 + 104 * (r % 5)) + ",380,100," +
                                           std::to_string(r)});
  for (int p = 0; p < 6; ++p)
    list.insert(list.end(), {"--rect", std::to_string(100 + 70 * p) + ",20,60,30," +
                                           std::to_string(p < 5 ? 10 + p : 16)});
  list.insert(list.end(), {"--rect", "700,550,60,30,15"});
  out.push_back(list);
  out.push_back({"ggd", ggd + "/slk_mask.GGD", "--size", "800x600", "--fill", "255", "--rect",
                 "300,400,60,30,0", "--rect", "450,400,60,30,1"});
  return out;
}

// Pixels of the rectangle that are far from the colour: the ink of the row's texts.
int PixelsOtherThan(const e2e::Picture& p, int x, int y, int w, int h, e2e::Rgb c) {
  int n = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      const uint8_t* q = p.at(xx, yy);
      n += std::abs(q[0] - c.r) + std::abs(q[1] - c.g) + std::abs(q[2] - c.b) > 30;
    }
  return n;
}

TEST(SaveLoadScreens, AClickSavesIntoASlotThatTheLoadScreenShowsAndLoads) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  const std::string qvpic = e2e::ToolPath("pictures/qvpic");
  for (const auto& args : ScreenPictures(g.game + "/GGD")) {
    const e2e::RunResult r = e2e::Run(qvpic, args);
    ASSERT_EQ(r.exitCode, 0) << args[1] << ": " << r.err;
  }
  const std::string isfasm = e2e::ToolPath("isfasm/isfasm");
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", kStart));
  ASSERT_TRUE(e2e::WriteFile(g.dir / "LOAD.txt", kLoad));
  for (const char* name : {"START", "LOAD"}) {
    const e2e::RunResult as = e2e::Run(
        isfasm, {g.dir / (std::string(name) + ".txt"), g.game + "/CHT/" + name + ".isf"});
    ASSERT_EQ(as.exitCode, 0) << as.err;
  }
  // Row 0, yes, back; later row 0 and yes on the load screen.
  ASSERT_TRUE(e2e::WriteFile(g.dir / "input.txt",
                             "1500 click 50 120\n2500 click 320 410\n4500 click 720 560\n"
                             "7500 click 50 120\n8500 click 320 410\n"));
  const std::vector<std::string> times = {"1000", "3500", "6800", "8000", "10500"};
  std::vector<std::string> args = {"--headless", "--run-for", "11000", "--input", g.dir / "input.txt"};
  for (const std::string& t : times) args.insert(args.end(), {"--capture", t + "=" + (g.dir / (t + ".png"))});
  args.push_back(g.game);
  const e2e::RunResult run = g.Quorvane(args, 90000);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<e2e::Picture> shot(times.size());
  for (size_t i = 0; i < times.size(); ++i)
    ASSERT_TRUE(e2e::ReadPng(g.dir / (times[i] + ".png"), shot[i])) << times[i] << "\n" << run.err;

  const e2e::Rgb back{0xC0, 0x40, 0x20}, saveList{0x30, 0x40, 0x20}, loadList{0x20, 0x30, 0x40};
  // The save screen is open on an empty list: row 0 shows the list's picture.
  EXPECT_TRUE(e2e::PixelIs(shot[0], 80, 120, saveList));
  EXPECT_TRUE(e2e::PixelIs(shot[0], 10, 590, saveList));
  // After the save: row 0 holds the game's thumbnail, the newest badge and its time stamp.
  EXPECT_TRUE(e2e::PixelIs(shot[1], 80, 120, back));
  // Blended pictures come out a step darker where their plane is opaque.
  EXPECT_TRUE(e2e::PixelIs(shot[1], 170, 90, {0xEF, 0x10, 0x10}));
  EXPECT_GT(PixelsOtherThan(shot[1], 244, 82, 140, 18, saveList), 30);
  EXPECT_EQ(PixelsOtherThan(shot[1], 244, 186, 140, 18, saveList), 0) << "row 1 stays empty";
  // The slot is in the save file.
  const std::vector<uint8_t> file = save_image::ReadFile(g.game + "/ZIR.CSA");
  ASSERT_GE(file.size(), 7440u);
  EXPECT_NE(save_image::GetU32(file, 3344), 0u);
  EXPECT_EQ(save_image::GetU32(file, 3344 + 64), 0u);
  // The load screen shows the slot; its question shows its thumbnail.
  EXPECT_TRUE(e2e::PixelIs(shot[2], 80, 120, back));
  EXPECT_TRUE(e2e::PixelIs(shot[2], 10, 590, loadList));
  EXPECT_TRUE(e2e::PixelIs(shot[3], 100, 500, {0x5F, 0x4F, 0x40}));
  EXPECT_TRUE(e2e::PixelIs(shot[3], 270, 240, back));
  // Loaded: the scene of the save is back (not the blue drawn over it) and the square stands
  // where the restored variable puts it.
  EXPECT_TRUE(e2e::PixelIs(shot[4], 100, 300, back));
  EXPECT_TRUE(e2e::PixelIs(shot[4], 325, 35, {0, 255, 0}));
  EXPECT_TRUE(e2e::PixelIs(shot[4], 25, 35, back));
}

}  // namespace
