// The backlog screen in a running game, headless, with its pictures made by our own tools: after
// a few messages it opens from PageUp, the wheel and the backlog command, shows the earlier
// messages in its rows, scrolls, closes by Escape, the wheel and a right click, and the game goes
// on at the message where it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

constexpr const char* kRegistry =
    "[HKEY_CURRENT_USER\\SOFTWARE\\QvTest\\Backlog]\n"
    "\"DataDir\"=\".\\\\\"\n\"VoiceDir\"=\".\\\\\"\n\"SaveDir\"=\".\\\\\"\n\"MusicDir\"=\".\\\\\"\n"
    "\"VideoDir\"=\".\\\\\"\n\"UserSetup\"=hex:00,00,01,01,01,80,80,80,c8,01\n";

constexpr e2e::Rgb kGame{0x20, 0x40, 0x80};
constexpr e2e::Rgb kBackdrop{0x60, 0x30, 0x10};
constexpr e2e::Rgb kThumb{0x00, 0xC0, 0x00};

// Window 0 is a 720 x 180 picture at (40, 400) with the eight system buttons, 40 x 30 each at
// (10 + 50 b, 140) of it; button 3 opens the backlog. Four one-character messages, each waiting
// for a click; the red square at (0, 0) tells that
// the script has gone past the fourth.
constexpr const char* kScenario = R"(
  CreatePage 2, 800, 600
  LoadPicture 2, "BG"
  ShowPage 2, 0, 0
  LoadMessageWindow 0, 0, "WIN", "BTN", "BMASK", "IND"
  MoveMessageWindow 0, 40, 400, 0, 0, 0
  SetTextSpeed 0, 1
  SetEngineSwitch 15, 1
  OpenMessageWindow 0
  ShowMessage 1, 0, text "一", wait, page
  ShowMessage 2, 0, text "二", wait, page
  ShowMessage 3, 0, text "三", wait, page
  ShowMessage 4, 0, text "四", wait, page
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
  Wait 100000
)";

// Three messages are read by 2000; the fourth waits. The blocks begun by the page breaks before
// the second and the third are finished: the backlog offers two entries.
constexpr const char* kReadThree = "1000 click 400 300\n1500 click 400 300\n2000 click 400 300\n";

struct BacklogGame : e2e::GameEnv {
  BacklogGame() : GameEnv({"--company", "QvTest", "--key", "Backlog"}) {
    env["QV_REGISTRY_FILE"] = dir / "registry.txt";
    const std::string qvpic = e2e::ToolPath("pictures/qvpic");
    const std::string ggd = game + "/GGD/";
    // The list backdrop over the whole screen; the thumb, up and down arrows in three looks each
    // along one row, the arrows at the track's ends; the mask of the scroll bar.
    std::vector<std::string> parts = {"ggp", ggd + "blog_p.ggp", "--size", "360x33", "--fill", "000000",
                                      "--cell", "0,0,0,0,0,0"};
    for (int n = 1; n <= 9; ++n) {
      const std::string sx = std::to_string(40 * (n - 1));
      const char* place = n <= 3 ? "728,33," : (n <= 6 ? "728,2," : "728,540,");
      const char* height = n <= 3 ? "33" : "25";
      parts.insert(parts.end(), {"--rect", sx + ",0,40," + height + "," + (n <= 3 ? "00C000" : "808080"), "--cell",
                                 std::string(place) + sx + ",0,40," + height});
    }
    // The buttons' four looks in one colour, their hover overlays, the indicator's cells, the
    // buttons' mask.
    std::vector<std::string> buttons = {"ggp", ggd + "BTN.ggp", "--size", "400x160", "--fill", "FFC00000", "--alpha",
                                        "--cell", "0,0,0,0,1,1"};
    std::vector<std::string> mask = {"ggd", ggd + "BMASK.GGD", "--size", "800x600", "--fill", "255"};
    std::vector<std::string> indicator = {"ggp", ggd + "IND.ggp", "--size", "160x20", "--fill", "00C8C8"};
    for (int b = 0; b < 8; ++b) {
      const std::string x = std::to_string(10 + 50 * b), sx = std::to_string(50 * b);
      for (int r = 0; r < 4; ++r) buttons.insert(buttons.end(), {"--cell", x + ",140," + sx + "," + std::to_string(30 * r) + ",40,30"});
      mask.insert(mask.end(), {"--rect", std::to_string(50 + 50 * b) + ",540,40,30," + std::to_string(b)});
      indicator.insert(indicator.end(), {"--cell", "680,10," + std::to_string(20 * b) + ",0,20,20"});
    }
    for (int b = 0; b < 8; ++b)
      buttons.insert(buttons.end(), {"--cell", std::to_string(5 + 50 * b) + ",135," + std::to_string(50 * b) + ",120,50,40"});
    const std::vector<std::vector<std::string>> runs = {
        buttons, mask, indicator,
        {"ggp", ggd + "BG.ggp", "--fill", "204080"},
        {"ggp", ggd + "WIN.ggp", "--size", "720x180", "--fill", "E0182848", "--alpha"},
        {"ggp", ggd + "blog_b.ggp", "--fill", "603010", "--cell", "0,0,0,0,0,0", "--cell", "0,0,0,0,800,600"},
        parts,
        {"ggd", ggd + "bl_s.GGD", "--size", "800x600", "--fill", "255", "--rect", "728,2,40,25,5", "--rect",
         "728,33,40,471,6", "--rect", "728,540,40,25,7"},
    };
    ok = ok && e2e::WriteFile(dir / "registry.txt", kRegistry) && e2e::WriteFile(dir / "START.txt", kScenario) &&
         e2e::Run(e2e::ToolPath("isfasm/isfasm"), {dir / "START.txt", game + "/CHT/START.isf"}).exitCode == 0;
    for (const auto& args : runs) ok = ok && e2e::Run(qvpic, args).exitCode == 0;
  }

  e2e::RunResult Play(uint32_t ms, const std::string& input, const std::vector<uint32_t>& times,
                      std::vector<e2e::Picture>& shots) const {
    e2e::WriteFile(dir / "input.txt", input);
    return PlayCaptured(ms, {"--input", dir / "input.txt"}, times, shots);
  }
};

// Row r of the list holds text: the white ink of its first line, drawn one line step (26
// pixels) below the row's top at x 144.
bool RowInked(const e2e::Picture& p, int r) { return e2e::BrightPixels(p, 144, 28 + 112 * r + 24, 60, 28) >= 3; }

// The pixel is the colour, give or take the blend's rounding of an opaque picture.
bool Near(const e2e::Picture& p, int x, int y, e2e::Rgb want) {
  const uint8_t* c = p.at(x, y);
  return std::abs(c[0] - want.r) <= 1 && std::abs(c[1] - want.g) <= 1 && std::abs(c[2] - want.b) <= 1;
}

// The top of the thumb on the track, -1 when none is drawn.
int ThumbTop(const e2e::Picture& p) {
  for (int y = 33; y < 504; ++y)
    if (Near(p, 740, y, kThumb)) return y;
  return -1;
}

bool Marker(const e2e::Picture& p) { return e2e::PixelIs(p, 50, 50, {255, 0, 0}); }

TEST(BacklogScreen, PageUpShowsTheEarlierMessagesScrollsAndEscapeReturnsToTheGame) {
  BacklogGame g;
  ASSERT_TRUE(g.ok);
  std::vector<e2e::Picture> s;
  const std::string input = std::string(kReadThree) +
                            "2500 key pageup\n3200 key up\n3700 key escape\n4500 click 400 300\n";
  const e2e::RunResult r = g.Play(5200, input, {2400, 3000, 3500, 4200, 5100}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const e2e::Picture& p : s) ASSERT_GT(p.width, 0) << r.err;

  EXPECT_TRUE(e2e::PixelIs(s[0], 400, 100, kGame));
  EXPECT_FALSE(RowInked(s[0], 0));

  EXPECT_TRUE(Near(s[1], 600, 300, kBackdrop)) << "the backlog is open";
  EXPECT_TRUE(RowInked(s[1], 0)) << "the newest finished message in the top row";
  EXPECT_FALSE(RowInked(s[1], 1));
  EXPECT_EQ(ThumbTop(s[1]), 471) << "the thumb at the bottom of the track";

  EXPECT_TRUE(RowInked(s[2], 0)) << "one step up";
  EXPECT_TRUE(RowInked(s[2], 1));
  EXPECT_FALSE(RowInked(s[2], 2));
  EXPECT_EQ(ThumbTop(s[2]), 33) << "the oldest entry at the top";

  EXPECT_TRUE(e2e::PixelIs(s[3], 400, 100, kGame)) << "closed: the game's display again";
  EXPECT_FALSE(Marker(s[3])) << "the fourth message still waits";
  EXPECT_TRUE(Marker(s[4])) << "the click after closing reaches the game";
}

TEST(BacklogScreen, TheWheelAndTheBacklogCommandOpenItAndTheWheelAndARightClickCloseIt) {
  BacklogGame g;
  ASSERT_TRUE(g.ok);
  std::vector<e2e::Picture> s;
  const std::string input = std::string(kReadThree) +
                            "2500 wheel 1\n3200 wheel -1\n4000 command 32812\n4700 rclick 400 300\n"
                            "5500 click 400 300\n";
  const e2e::RunResult r = g.Play(6200, input, {3000, 3700, 4500, 5200, 6100}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const e2e::Picture& p : s) ASSERT_GT(p.width, 0) << r.err;
  EXPECT_TRUE(Near(s[0], 600, 300, kBackdrop)) << "opened by the wheel";
  EXPECT_TRUE(RowInked(s[0], 0));
  EXPECT_TRUE(e2e::PixelIs(s[1], 400, 100, kGame)) << "the wheel towards the player at the newest closes";
  EXPECT_TRUE(Near(s[2], 600, 300, kBackdrop)) << "opened by the command";
  EXPECT_TRUE(e2e::PixelIs(s[3], 400, 100, kGame)) << "a right click closes";
  EXPECT_FALSE(Marker(s[3]));
  EXPECT_TRUE(Marker(s[4]));
}

TEST(BacklogScreen, TheMessageWindowsBacklogButtonOpensIt) {
  BacklogGame g;
  ASSERT_TRUE(g.ok);
  std::vector<e2e::Picture> s;
  const std::string input = std::string(kReadThree) + "2500 click 210 550\n3200 key escape\n3800 click 400 300\n";
  const e2e::RunResult r = g.Play(4500, input, {3000, 3600, 4400}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const e2e::Picture& p : s) ASSERT_GT(p.width, 0) << r.err;
  EXPECT_TRUE(Near(s[0], 600, 300, kBackdrop)) << "opened by the button";
  EXPECT_TRUE(RowInked(s[0], 0));
  EXPECT_TRUE(e2e::PixelIs(s[1], 400, 100, kGame));
  EXPECT_FALSE(Marker(s[1]));
  EXPECT_TRUE(Marker(s[2]));
}

}  // namespace
