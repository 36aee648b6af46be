// The system commands as a player meets them in the built program on the headless backend: the
// engine switch that hides and shows the message windows, the picture set opened again on
// another name, a set that cannot be opened ending the game, and the script's cursors.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

struct SystemGame : e2e::GameEnv {
  // Pictures as {file under the game folder, qvpic arguments after the file}.
  bool Pictures(const std::vector<std::vector<std::string>>& pictures) const {
    for (const auto& p : pictures) {
      std::filesystem::create_directories(std::filesystem::path(game + "/" + p[0]).parent_path());
      std::vector<std::string> args = {"ggp", game + "/" + p[0]};
      args.insert(args.end(), p.begin() + 1, p.end());
      const e2e::RunResult r = e2e::Run(e2e::ToolPath("pictures/qvpic"), args);
      if (r.exitCode != 0) {
        ADD_FAILURE() << r.err;
        return false;
      }
    }
    return true;
  }
  ::testing::AssertionResult Scenario(const std::string& text) const {
    if (!e2e::WriteFile(dir / "START.txt", text)) return ::testing::AssertionFailure() << "cannot write";
    const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {dir / "START.txt", game + "/CHT/START.isf"});
    if (as.exitCode != 0) return ::testing::AssertionFailure() << as.err;
    return ::testing::AssertionSuccess();
  }
  // Runs for `ms` with a capture at each time, read into `shots`.
  e2e::RunResult Play(uint32_t ms, const std::vector<uint32_t>& times, std::vector<e2e::Picture>& shots) const {
    return PlayCaptured(ms, {}, times, shots);
  }
};

TEST(SystemCommands, EngineSwitch13HidesAndShowsTheMessageWindows) {
  SystemGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Pictures({{"GGD/BG.ggp", "--fill", "204080"}, {"GGD/WIN.ggp", "--size", "720x180", "--fill", "FF182848"}}));
  ASSERT_TRUE(g.Scenario(R"(
  CreatePage 2, 800, 600
  LoadPicture 2, "BG"
  ShowPage 2, 0, 0
  LoadMessageWindow 0, 0, "WIN"
  MoveMessageWindow 0, 40, 400, 0, 0, 0
  OpenMessageWindow 0
  ShowMessage 1, 0, text "見える。"
  Wait 1000
  SetEngineSwitch 13, 0
  Wait 1000
  SetEngineSwitch 13, 1
  Wait 100000
)"));
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(4000, {900, 1800, 3500}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const bool shown[] = {true, false, true};
  for (size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(s[i].width, 800) << r.err;
    EXPECT_EQ(e2e::PixelIs(s[i], 45, 450, {0x18, 0x28, 0x48}), shown[i]);
    EXPECT_EQ(e2e::PixelIs(s[i], 45, 450, {0x20, 0x40, 0x80}), !shown[i]);
  }
}

TEST(SystemCommands, PictureSetOpenedOnAnotherNameShowsItsPictures) {
  SystemGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Pictures({{"GGD/PIC.ggp", "--fill", "FF0000"}, {"ALT/PIC.ggp", "--fill", "00FF00"}}));
  ASSERT_TRUE(g.Scenario(R"(
  CreatePage 2, 800, 600
  LoadPicture 2, "PIC"
  ShowPage 2, 0, 0
  Wait 1000
  OpenDataSet 1, ALT
  LoadPicture 2, "PIC"
  ShowPage 2, 0, 0
  Wait 100000
)"));
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(3000, {500, 2000}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(e2e::PixelIs(s[0], 400, 300, {255, 0, 0}));
  EXPECT_TRUE(e2e::PixelIs(s[1], 400, 300, {0, 255, 0}));
}

TEST(SystemCommands, PictureSetWithoutMemberEndsTheGameAfterItsMessage) {
  SystemGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario("  OpenDataSet 1, NONE\n  Wait 100000\n"));
  const e2e::RunResult r = g.Quorvane({"--headless", "--run-for", "60000", g.game}, 60000);
  ASSERT_FALSE(r.timedOut);
  EXPECT_NE(r.err.find("无法使用图形文件 NONE。"), std::string::npos) << r.err;
}

// The smoke game's "DATA" pack holds ARROW.CUR, a 32 x 32 cursor with its hot spot at (1, 1).
TEST(SystemCommands, TheScriptsCursorsReachThePointer) {
  SystemGame g;
  ASSERT_TRUE(g.ok);
  g.env["QV_TRACE_CURSORS"] = "1";
  ASSERT_TRUE(g.Scenario(R"(
  Wait 100
  LoadCursor 3, "ARROW.CUR"
  SelectCursor 3
  Wait 100
  SelectCursor 26
  Wait 100
  SelectCursor 35
  Wait 100000
)"));
  const e2e::RunResult r = g.Quorvane({"--headless", "--run-for", "1000", g.game}, 60000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The arrow at start-up, the loaded cursor, nothing for the empty slot of 26, then cursor 35,
  // which wraps to slot 3 among the system cursors (the diagonal sizing arrow).
  const std::string trace = "[cursor] system 0\n[cursor] image 32x32 hot 1,1\n[cursor] system 5\n";
  std::string cursors;
  for (size_t at = r.err.find("[cursor]"); at != std::string::npos; at = r.err.find("[cursor]", at + 1))
    cursors += r.err.substr(at, r.err.find('\n', at) + 1 - at);
  EXPECT_EQ(cursors, trace) << r.err;
}

}  // namespace
