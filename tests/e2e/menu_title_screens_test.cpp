// The in-game menu and the title screen as a player meets them, in the built program on the
// headless backend: the menu opened by a right click once the script allows it (and has switched
// right-click hiding of the message windows off), its buttons
// sliding in on their delays, the switched-off save and backlog buttons, a button that asks the
// stack for its screen, and the slide out on a second right click; the title fading in from the
// script's command and handing the player's choice to the script's variable.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tools/sounds/sound_writer.h"

namespace {

// Button b stands at (500, 100 + 60 b), 100 x 40; look k of it is drawn in LookColour (b, k).
constexpr int kX = 500, kTop = 100, kStep = 60, kW = 100, kH = 40;
int Y(int b) { return kTop + kStep * b; }
e2e::Rgb LookColour(int b, int k) { return {40 + 50 * k, 20 + 40 * b, 0x10}; }
std::string Hex(e2e::Rgb c) {
  char s[16];
  std::snprintf(s, sizeof s, "FF%02X%02X%02X", c.r, c.g, c.b);
  return s;
}

// The colour within the rounding of a blend through an opaque alpha plane.
::testing::AssertionResult Near(const e2e::Picture& p, int x, int y, e2e::Rgb want) {
  if (p.width != 800) return ::testing::AssertionFailure() << "no capture";
  const uint8_t* c = p.at(x, y);
  auto close = [](int a, int b) { return a + 2 >= b && b + 2 >= a; };
  if (close(c[0], want.r) && close(c[1], want.g) && close(c[2], want.b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int{c[0]} << ", " << int{c[1]}
                                       << ", " << int{c[2]} << "; expected " << want.r << ", " << want.g << ", "
                                       << want.b;
}

// The middle of button b with its left edge at x.
bool ButtonShows(const e2e::Picture& p, int b, int k, int x = kX) {
  return Near(p, x + kW / 2, Y(b) + kH / 2, LookColour(b, k));
}

constexpr e2e::Rgb kGround{0x40, 0x40, 0x40};

struct ScreensGame : e2e::GameEnv {
  ScreensGame() {
    if (!ok) return;
    // Folder data sets for the click and hover sounds (the smoke game's "SE" is a pack).
    std::remove((game + "/SE").c_str());
    mkdir((game + "/SE").c_str(), 0755);
    const auto click = soundwriter::Render({{60, 880, 8000}}, 22050, 1);
    ok = soundwriter::WriteFile(game + "/SE/TITLE01.wav", soundwriter::WaveBytes(click, 22050, 1)) &&
         soundwriter::WriteFile(game + "/SE/TITLE03.wav", soundwriter::WaveBytes(click, 22050, 1));
  }

  bool Qvpic(const std::vector<std::string>& args) const {
    const e2e::RunResult r = e2e::Run(e2e::ToolPath("pictures/qvpic"), args);
    if (r.exitCode != 0) ADD_FAILURE() << r.err;
    return r.exitCode == 0;
  }
  // A sheet of `looks` looks (columns) of five buttons (rows), with the cell table cellOf (b, k).
  template <typename CellOf>
  bool ButtonSheet(const std::string& name, int looks, CellOf cellOf) const {
    std::vector<std::string> args = {"ggp", game + "/GGD/" + name, "--size",
                                     std::to_string(kW * looks) + "x" + std::to_string(kH * 5), "--alpha"};
    std::vector<std::string> cells(5 * looks + 1, "0,0,0,0,0,0");
    for (int b = 0; b < 5; ++b)
      for (int k = 0; k < looks; ++k) {
        args.insert(args.end(), {"--rect", std::to_string(kW * k) + "," + std::to_string(kH * b) + "," +
                                               std::to_string(kW) + "," + std::to_string(kH) + "," +
                                               Hex(LookColour(b, k))});
        cells[static_cast<size_t>(cellOf(b, k))] = std::to_string(kX) + "," + std::to_string(Y(b)) + "," +
                                                   std::to_string(kW * k) + "," + std::to_string(kH * b) + "," +
                                                   std::to_string(kW) + "," + std::to_string(kH);
      }
    for (const std::string& c : cells) args.insert(args.end(), {"--cell", c});
    return Qvpic(args);
  }
  // An 800 x 600 mask naming button b inside its rectangle.
  bool Mask(const std::string& name) const {
    std::vector<std::string> args = {"ggd", game + "/GGD/" + name, "--size", "800x600", "--fill", "255"};
    for (int b = 0; b < 5; ++b)
      args.insert(args.end(), {"--rect", std::to_string(kX) + "," + std::to_string(Y(b)) + "," +
                                             std::to_string(kW) + "," + std::to_string(kH) + "," + std::to_string(b)});
    return Qvpic(args);
  }
};

// The script's commands these tests need may not be in the build yet: the test is then skipped.
bool Lacks(const e2e::RunResult& r, const char* opcode) {
  return r.err.find(std::string("script command ") + opcode) != std::string::npos &&
         r.err.find("is not available yet") != std::string::npos;
}

TEST(MenuScreen, ARightClickOpensItsButtonsSlideInAndItOpensTheScreenChosen) {
  ScreensGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.ButtonSheet("MENU.ggp", 4, [](int b, int k) { return 4 * b + 1 + k; }));
  ASSERT_TRUE(g.Mask("menu_s.GGD"));
  ASSERT_TRUE(g.Scenario(R"(
  CreatePage 2, 800, 600
  ClearPage 2, 0x40, 0x40, 0x40
  ShowPage 2, 0, 0
  SetEngineSwitch 21, 0
  SetMenuAllowed 1
  Wait 100000
)"));
  // The settings button comes last: what that screen does is its own affair.
  const std::string input =
      "300 rclick 300 300\n"    // the menu
      "1200 rclick 300 300\n"   // and away
      "2000 rclick 300 300\n"   // the menu again
      "2600 click 510 230\n";   // its settings button
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(3000, input, {250, 430, 1000, 1240, 1600, 2500}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  if (Lacks(r, "OpSetEngineSwitch")) GTEST_SKIP() << "the script's engine switches are not in this build";

  // Before: the game alone.
  EXPECT_TRUE(Near(s[0], kX + 50, Y(4) + 20, kGround));
  // Some 100 ms in: the close button at its place at once, button 1 (33 ms) on its way from
  // x 640, button 3 (99 ms) still waiting there.
  EXPECT_TRUE(ButtonShows(s[1], 4, 0));
  EXPECT_TRUE(Near(s[1], 720, Y(1) + 20, kGround)) << "button 1 has left x 640";
  EXPECT_TRUE(Near(s[1], 520, Y(1) + 20, kGround)) << "button 1 has not arrived";
  EXPECT_TRUE(ButtonShows(s[1], 3, 3, 640));
  // In place: save and backlog are off (no quick save allowed, nothing in the backlog yet),
  // load and settings on; nothing stays behind at x 640.
  EXPECT_TRUE(ButtonShows(s[2], 0, 3));
  EXPECT_TRUE(ButtonShows(s[2], 1, 0));
  EXPECT_TRUE(ButtonShows(s[2], 2, 0));
  EXPECT_TRUE(ButtonShows(s[2], 3, 3));
  EXPECT_TRUE(Near(s[2], 720, Y(1) + 20, kGround));
  // The second right click: the close button vanishes at once while button 3 (99 ms) still
  // waits at its place; then the game is back.
  EXPECT_TRUE(Near(s[3], kX + 50, Y(4) + 20, kGround));
  EXPECT_TRUE(ButtonShows(s[3], 3, 3));
  for (int b = 0; b < 5; ++b) {
    EXPECT_TRUE(Near(s[4], kX + 50, Y(b) + 20, kGround)) << b;
    EXPECT_TRUE(Near(s[4], 690, Y(b) + 20, kGround)) << b;
  }
  // Open again, and the settings screen asked of the stack: it says it cannot open yet, or it
  // names a picture of its own that this game lacks.
  EXPECT_TRUE(ButtonShows(s[5], 2, 0));
  EXPECT_TRUE(r.err.find("settings screen") != std::string::npos || r.err.find("op_") != std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("効果音ファイル"), std::string::npos) << r.err;
}

TEST(TitleScreen, FadesInFromTheScriptAndHandsTheChoiceToTheVariable) {
  ScreensGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Qvpic({"ggp", g.game + "/GGD/tit_0.ggp", "--fill", "800000"}));
  ASSERT_TRUE(g.Qvpic({"ggp", g.game + "/GGD/tit_1.ggp", "--fill", "008000"}));
  ASSERT_TRUE(g.Qvpic({"ggp", g.game + "/GGD/tit_h.ggp", "--fill", "203040"}));
  ASSERT_TRUE(g.ButtonSheet("tit_p.ggp", 3, [](int b, int k) { return b + 1 + 5 * k; }));
  ASSERT_TRUE(g.Mask("tit_s.GGD"));
  // After the title: a square at (0, 0) in red for 0 and in blue for 2.
  ASSERT_TRUE(g.Scenario(R"(
  CreatePage 0, 800, 600
  ClearPage 0, 0x40, 0x40, 0x40
  ShowPage 0, 0, 0
  OpenTitleScreen 20
  IfChain var[20] == 2, goto two
  FillRect 0, 255, 0, 0, 0, 0, 0, 50, 50
  Wait 100000
two:
  FillRect 0, 0, 0, 255, 0, 0, 0, 50, 50
  Wait 100000
)"));
  std::vector<e2e::Picture> s;
  const std::string input = "2600 move 520 230\n3000 click 520 230\n";
  const e2e::RunResult r = g.Play(3600, input, {500, 1200, 2500, 2800, 3500}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  if (Lacks(r, "OpOpenTitleScreen")) GTEST_SKIP() << "the script's title command is not in this build";

  // The first picture fades in over 801 ms, the second over 601, then the title with its
  // buttons over 401.
  ASSERT_EQ(s[0].width, 800) << r.err;
  const uint8_t* first = s[0].at(100, 500);
  EXPECT_GT(first[0], 0x40) << "tit_0 is coming in";
  EXPECT_LT(first[0], 0x80) << "tit_0 is not there yet";
  const uint8_t* second = s[1].at(100, 500);
  EXPECT_GT(second[1], 0x20) << "tit_1 is coming in";
  EXPECT_TRUE(Near(s[2], 100, 500, {0x20, 0x30, 0x40}));
  for (int b = 0; b < 5; ++b) EXPECT_TRUE(ButtonShows(s[2], b, 0)) << b;
  EXPECT_TRUE(ButtonShows(s[3], 2, 1)) << "hovered";
  // The choice reached the script, and the title stays on the display under what it draws.
  EXPECT_TRUE(e2e::PixelIs(s[4], 25, 25, {0, 0, 255}));
  EXPECT_TRUE(Near(s[4], 100, 500, {0x20, 0x30, 0x40}));
  EXPECT_EQ(r.err.find("の読み込みに失敗しました"), std::string::npos) << r.err;
}

}  // namespace
