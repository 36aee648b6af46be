// A scenario builds pictures on pages, saves a slot, draws something else and loads the slot: the
// scenario "LOAD" replays the slot's picture log, and the window shows what it showed at the save,
// pixel for pixel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// Loose timing: each phase waits long enough that a capture in its middle falls after all its
// drawing, whatever the transitions took.
constexpr const char* kStart = R"(; build, save, draw over, load
start:
  LoadPicture 2, "BACK"
  LoadPicture 3, "SIGN"
  LoadPicture 4, "SMALL"
  CreatePage 5, 300, 200
  ClearPage 5, 0, 0, 255
  Transition 0, 4, 10, 10, 150, 100, 5, 100, 50
  ShowPage 0, 0, 0
  Transition 0, 2, 0, 0, 800, 600, 0, 0, 0
  LoadPicture 1, "SMALL"
  Transition 1, 3, 0, 0, 64, 64, 0, 100, 100
  Transition 20, 5, 0, 0, 300, 200, 0, 400, 300, 128
  Transition 2, 4, 0, 0, 200, 200, 300, 50, 350
  Transition 21, 3, 0, 0, 64, 64, 0, 600, 80, 90
  FillRect 0, 0, 255, 0, 0, 10, 560, 780, 30
  Wait 5000
  SaveDataCommand 1, 0, 0
  Wait 5000
  LoadPicture 0, "SMALL"
  FillRect 2, 255, 255, 255, 0, 0, 0, 800, 600
  CreatePage 5, 800, 600
  Transition 0, 2, 0, 0, 800, 300, 0, 0, 300
  Wait 5000
  SaveDataCommand 2, 0
  Wait 100000
  EndGame
)";

constexpr const char* kLoad = R"(; after a load: the pictures of the slot
load:
  ReplayGraphicsLog
  ReplayGraphicsLog
  ShowPage 0, 0, 0
  Wait 100000
  EndGame
)";

int Differences(const e2e::Picture& a, const e2e::Picture& b) {
  int n = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
  return n;
}

TEST(SaveLoadPictures, TheCanvasAfterALoadIsTheCanvasAtTheSave) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  const std::string qvpic = e2e::ToolPath("pictures/qvpic");
  const std::vector<std::vector<std::string>> pictures = {
      {"ggp", g.game + "/GGD/BACK.ggp", "--gradient", "103070,F0C020",
       "--rect", "0,0,100,100,FFFF00"},
      {"ggp", g.game + "/GGD/SMALL.ggp", "--size", "400x300", "--checker", "25,20A040,E0E0E0"},
      {"ggp", g.game + "/GGD/SIGN.ggp", "--size", "64x64", "--fill", "80FF0000", "--rect",
       "16,16,32,32,FF0000FF", "--alpha"},
  };
  for (const auto& args : pictures) {
    const e2e::RunResult r = e2e::Run(qvpic, args);
    ASSERT_EQ(r.exitCode, 0) << qvpic << ": " << r.err;
  }
  const std::string isfasm = e2e::ToolPath("isfasm/isfasm");
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", kStart));
  ASSERT_TRUE(e2e::WriteFile(g.dir / "LOAD.txt", kLoad));
  for (const char* name : {"START", "LOAD"}) {
    const e2e::RunResult as = e2e::Run(
        isfasm, {g.dir / (std::string(name) + ".txt"), g.game + "/CHT/" + name + ".isf"});
    ASSERT_EQ(as.exitCode, 0) << as.err;
  }

  const std::string atSave = g.dir / "save.png", drawnOver = g.dir / "over.png",
                    afterLoad = g.dir / "load.png";
  const e2e::RunResult run = g.Quorvane({"--headless", "--run-for", "24000", "--capture",
                                         "9000=" + atSave, "--capture", "14000=" + drawnOver,
                                         "--capture", "22000=" + afterLoad, g.game},
                                        60000);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  e2e::Picture a, b, c;
  ASSERT_TRUE(e2e::ReadPng(atSave, a)) << run.err;
  ASSERT_TRUE(e2e::ReadPng(drawnOver, b));
  ASSERT_TRUE(e2e::ReadPng(afterLoad, c));
  ASSERT_EQ(a.width, 800);
  ASSERT_EQ(c.width, 800);
  // The scene is really built, and really drawn over before the load.
  EXPECT_EQ(a.at(50, 50)[0], 0xFF);
  EXPECT_EQ(a.at(50, 50)[2], 0x00);
  EXPECT_GT(Differences(a, b), 100000);
  EXPECT_EQ(Differences(a, c), 0);
  EXPECT_EQ(run.err.find("damaged"), std::string::npos) << run.err;
}

}  // namespace
