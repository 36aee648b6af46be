// The message window's system buttons in the built program on the headless backend: the pointer
// over a button changes its look in the capture and plays the hover sound, a click on the automatic-advance button lets
// the script's click waits end by themselves, a click on the skip button passes the messages, and the
// wait indicator steps while the game waits.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tools/sounds/sound_writer.h"

namespace {

constexpr const char* kRegistry =
    "[HKEY_CURRENT_USER\\SOFTWARE\\QvTest\\Buttons]\n"
    "\"DataDir\"=\".\\\\\"\n\"VoiceDir\"=\".\\\\\"\n\"SaveDir\"=\".\\\\\"\n\"MusicDir\"=\".\\\\\"\n"
    "\"VideoDir\"=\".\\\\\"\n\"UserSetup\"=hex:00,00,01,01,01,80,80,80,c8,01\n";

// Window 0 is a 720 x 180 picture at (40, 400). Button b stands at (10 + 50 b, 140) of it,
// 40 x 30; its looks come from column 50 b of the button picture, a row of 30 pixels a look, and
// its hover overlay is a yellow frame 5 pixels wide around it. The indicator's cells are 20 x 20
// at (680, 10) of the window; cell i is green 40 + 25 i.
constexpr int kWinX = 40, kWinY = 400;
constexpr const char* kLookColours[4] = {"FFC00000", "FF00C000", "FF0000C0", "FF808080"};

int ButtonX(int b) { return kWinX + 10 + 50 * b; }
constexpr int kButtonY = kWinY + 140;

struct ButtonGame : e2e::GameEnv {
  ButtonGame() : GameEnv({"--company", "QvTest", "--key", "Buttons"}) {
    env["QV_REGISTRY_FILE"] = dir / "registry.txt";
    ok = ok && e2e::WriteFile(dir / "registry.txt", kRegistry) &&
         Pic({"ggp", game + "/GGD/BG.ggp", "--fill", "204080"}) &&
         Pic({"ggp", game + "/GGD/WIN.ggp", "--size", "720x180", "--fill", "FF182848", "--alpha"}) &&
         Pic(ButtonPicture()) && Pic(IndicatorPicture()) && Pic(Mask()) &&
         Sounds();
  }

  // The feedback sounds in a folder "SE" in place of the smoke game's pack: the click 880 Hz,
  // the hover 440 Hz.
  bool Sounds() const {
    std::remove((game + "/SE").c_str());
    mkdir((game + "/SE").c_str(), 0755);
    auto tone = [&](const char* name, double hz) {
      const auto samples = soundwriter::Render({{300, hz, 12000}}, 22050, 1);
      return soundwriter::WriteFile(game + "/SE/" + name, soundwriter::WaveBytes(samples, 22050, 1));
    };
    return tone("TITLE01.wav", 880) && tone("TITLE03.wav", 440);
  }

  bool Pic(const std::vector<std::string>& args) const {
    return e2e::Run(e2e::ToolPath("pictures/qvpic"), args).exitCode == 0;
  }
  std::vector<std::string> ButtonPicture() const {
    std::vector<std::string> a = {"ggp", game + "/GGD/BTN.ggp", "--size", "400x160", "--fill", "00000000"};
    auto rect = [&](int x, int y, int w, int h, const std::string& c) {
      a.insert(a.end(), {"--rect", Ints({x, y, w, h}) + "," + c});
    };
    auto cell = [&](std::vector<int> v) { a.insert(a.end(), {"--cell", Ints(v)}); };
    cell({0, 0, 0, 0, 1, 1});
    for (int b = 0; b < 8; ++b)
      for (int r = 0; r < 4; ++r) {
        rect(50 * b, 30 * r, 40, 30, kLookColours[r]);
        cell({10 + 50 * b, 140, 50 * b, 30 * r, 40, 30});
      }
    for (int b = 0; b < 8; ++b) {
      rect(50 * b, 120, 50, 40, "FFFFFF00");
      rect(50 * b + 5, 125, 40, 30, "00000000");
      cell({5 + 50 * b, 135, 50 * b, 120, 50, 40});
    }
    a.push_back("--alpha");
    return a;
  }
  std::vector<std::string> IndicatorPicture() const {
    std::vector<std::string> a = {"ggp", game + "/GGD/IND.ggp", "--size", "160x20"};
    for (int i = 0; i < 8; ++i) {
      char colour[16];
      std::snprintf(colour, sizeof colour, "FF00%02XC8", 40 + 25 * i);
      a.insert(a.end(), {"--rect", Ints({20 * i, 0, 20, 20}) + "," + colour, "--cell",
                         Ints({680, 10, 20 * i, 0, 20, 20})});
    }
    return a;
  }
  std::vector<std::string> Mask() const {
    std::vector<std::string> a = {"ggd", game + "/GGD/BMASK.GGD", "--size", "800x600", "--fill", "255"};
    for (int b = 0; b < 8; ++b)
      a.insert(a.end(), {"--rect", Ints({ButtonX(b), kButtonY, 40, 30, b})});
    return a;
  }
  static std::string Ints(const std::vector<int>& v) {
    std::string s;
    for (int n : v) s += (s.empty() ? "" : ",") + std::to_string(n);
    return s;
  }

  ::testing::AssertionResult Scenario(const std::string& body) const {
    const std::string text = R"(
  CreatePage 2, 800, 600
  LoadPicture 2, "BG"
  ShowPage 2, 0, 0
  LoadMessageWindow 0, 0, "WIN", "BTN", "BMASK", "IND"
  MoveMessageWindow 0, 40, 400, 0, 0, 0
  OpenMessageWindow 0
)" + body + "\nidle:\n  Wait 100000\n  Goto idle\n";
    if (!e2e::WriteFile(dir / "START.txt", text)) return ::testing::AssertionFailure() << "cannot write";
    const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {dir / "START.txt", game + "/CHT/START.isf"});
    if (as.exitCode != 0) return ::testing::AssertionFailure() << as.err;
    return ::testing::AssertionSuccess();
  }

  e2e::RunResult Play(uint32_t ms, const std::string& input, const std::vector<uint32_t>& times,
                      std::vector<e2e::Picture>& shots, const std::string& audio = "") const {
    std::vector<std::string> args = {"--headless", "--run-for", std::to_string(ms)};
    if (!audio.empty()) args.insert(args.end(), {"--capture-audio", audio});
    e2e::WriteFile(dir / "input.txt", input);
    args.insert(args.end(), {"--input", dir / "input.txt"});
    for (uint32_t t : times)
      args.insert(args.end(), {"--capture", std::to_string(t) + "=" + dir / ("at" + std::to_string(t) + ".png")});
    args.push_back(game);
    e2e::RunResult r = Quorvane(args, 60000);
    shots.assign(times.size(), {});
    for (size_t i = 0; i < times.size(); ++i)
      if (!e2e::ReadPng(dir / ("at" + std::to_string(times[i]) + ".png"), shots[i])) shots[i] = {};
    return r;
  }
};

// The look button b shows in a capture: 'N', 'H', 'P', 'D', or '?'.
char LookOf(const e2e::Picture& p, int b) {
  const uint8_t* c = p.at(ButtonX(b) + 20, kButtonY + 15);
  const bool r = c[0] > 0xA0, g = c[1] > 0xA0, bl = c[2] > 0xA0;
  if (r && !g && !bl) return 'N';
  if (!r && g && !bl) return 'H';
  if (!r && !g && bl) return 'P';
  if (c[0] > 0x70 && c[0] < 0x90 && c[1] > 0x70 && c[1] < 0x90) return 'D';
  return '?';
}
std::string Looks(const e2e::Picture& p) {
  std::string s;
  for (int b = 0; b < 8; ++b) s += LookOf(p, b);
  return s;
}
bool OverlayOn(const e2e::Picture& p, int b) {
  const uint8_t* c = p.at(ButtonX(b) - 3, kButtonY - 3);
  return c[0] > 0xF0 && c[1] > 0xF0 && c[2] < 0x40;
}
// The indicator cell in a capture, -1 for none.
int IndicatorCell(const e2e::Picture& p) {
  const uint8_t* c = p.at(kWinX + 690, kWinY + 20);
  if (c[0] > 0x10 || c[2] < 0xC0) return -1;
  const int g = c[1] - 40;
  return g >= -2 && (g + 2) % 25 <= 4 ? (g + 2) / 25 : -1;
}
// What a capture of the run's sound holds from `fromMs` to `toMs`: its loudness (the mean
// absolute sample of the left channel) and its pitch (from the zero crossings).
struct Heard {
  double level = 0;
  double hz = 0;
};
Heard HeardAt(const std::string& wav, uint32_t fromMs, uint32_t toMs) {
  Heard h;
  const size_t first = 44 + size_t{fromMs} * 441 / 10 * 4, last = 44 + size_t{toMs} * 441 / 10 * 4;
  if (last > wav.size() || first >= last) return h;
  int crossings = 0;
  int16_t before = 0;
  for (size_t at = first; at < last; at += 4) {
    const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | (static_cast<uint8_t>(wav[at + 1]) << 8));
    h.level += std::abs(v);
    if (at > first && (v >= 0) != (before >= 0)) ++crossings;
    before = v;
  }
  const double samples = static_cast<double>(last - first) / 4;
  h.level /= samples;
  h.hz = crossings / 2.0 / (samples / 44100.0);
  return h;
}

bool Marker(const e2e::Picture& p, int x) { return e2e::PixelIs(p, x, 50, {255, 0, 0}); }

// Capture times every 25 ms over 600 ms from `from`.
std::vector<uint32_t> Every25(uint32_t from) {
  std::vector<uint32_t> t;
  for (uint32_t ms = 0; ms <= 600; ms += 25) t.push_back(from + ms);
  return t;
}
// How often the indicator stepped to its next frame over captures [first, first + count); -1 when
// a capture shows no frame or a frame that does not follow the one before.
int IndicatorSteps(const std::vector<e2e::Picture>& s, size_t first, size_t count) {
  int steps = 0;
  for (size_t i = first; i < first + count; ++i) {
    const int cell = IndicatorCell(s[i]);
    if (cell < 2) return -1;
    if (i == first) continue;
    const int before = IndicatorCell(s[i - 1]);
    if (cell == before) continue;
    if (cell != (before == 7 ? 2 : before + 1)) return -1;
    ++steps;
  }
  return steps;
}

TEST(MessageButtons, HoverChangesTheButtonAndTheAutomaticAdvanceButtonEndsTheWaitsByThemselves) {
  ButtonGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  SetTextSpeed 0, 0
  ShowMessage 1, 0, text "あいうえおかきくけこ"
  WaitClick 1, 0
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
  ShowMessage 2, 0, page, text "まみむめも"
  WaitClick 1, 0
  FillRect 2, 255, 0, 0, 0, 100, 0, 100, 100
)"));
  const std::string autoButton = std::to_string(ButtonX(5) + 20) + " " + std::to_string(kButtonY + 15);
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(6000,
                                  "1500 move " + std::to_string(ButtonX(2) + 20) + " " +
                                      std::to_string(kButtonY + 15) + "\n"
                                  "2500 move 400 100\n"
                                  "3000 click " + autoButton + "\n"
                                  "3100 move 400 100\n",
                                  {1000, 2000, 2900, 3200, 4200, 4400, 5500, 5700}, s, g.dir / "run.wav");
  ASSERT_FALSE(r.timedOut);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const e2e::Picture& p : s) ASSERT_EQ(p.width, 800);

  // Nothing in the backlog yet: its button is disabled.
  EXPECT_EQ(Looks(s[0]), "NNNDNNNN");
  // The pointer over the settings button: its hover look and overlay, and only there.
  EXPECT_EQ(Looks(s[1]), "NNHDNNNN");
  EXPECT_TRUE(OverlayOn(s[1], 2));
  EXPECT_FALSE(OverlayOn(s[0], 2));
  EXPECT_EQ(Looks(s[2]), "NNNDNNNN");
  EXPECT_FALSE(OverlayOn(s[2], 2));
  // The hover sound came with the hover, the click sound with the click, and nothing else.
  const std::string wav = e2e::ReadFile(g.dir / "run.wav");
  EXPECT_LT(HeardAt(wav, 1000, 1450).level, 50);
  const Heard hover = HeardAt(wav, 1520, 1780), click = HeardAt(wav, 3020, 3280);
  EXPECT_GT(hover.level, 1000);
  EXPECT_NEAR(hover.hz, 440, 20);
  EXPECT_LT(HeardAt(wav, 2000, 2950).level, 50);
  EXPECT_GT(click.level, 1000);
  EXPECT_NEAR(click.hz, 880, 20);

  // The click on the automatic-advance button switches the mode on: the button stays pressed,
  // the indicator stands on its idle cell, and each wait ends after its time without a click
  // (ten characters are 20 bytes, and five count as 20: 1300 ms each, the first counted from the
  // button's release).
  EXPECT_EQ(LookOf(s[3], 5), 'P');
  EXPECT_EQ(IndicatorCell(s[3]), 1);
  EXPECT_FALSE(Marker(s[4], 50));
  EXPECT_TRUE(Marker(s[5], 50));
  EXPECT_FALSE(Marker(s[6], 150));
  EXPECT_TRUE(Marker(s[7], 150));
  EXPECT_EQ(LookOf(s[7], 5), 'P');

  // While the script waits for the click the indicator steps every 200 ms.
  const std::vector<uint32_t> times = Every25(1000);
  ASSERT_EQ(g.Play(1700, "", times, s).exitCode, 0);
  EXPECT_NEAR(IndicatorSteps(s, 0, times.size()), 3, 1);
}

TEST(MessageButtons, TheSkipButtonPassesTheMessagesAndTheIndicatorRunsFaster) {
  ButtonGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  ShowMessage 1, 0, text "あいうえおかきくけこ", wait, page, text "さしすせそ", wait
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
  ShowMessage 2, 0, page, text "たちつてと", wait, page, text "なにぬねの", wait
  FillRect 2, 255, 0, 0, 0, 100, 0, 100, 100
)"));
  // The first run makes the save file; its skip kind then becomes the skip flag's.
  std::vector<e2e::Picture> s;
  ASSERT_EQ(g.Play(100, "", {}, s).exitCode, 0);
  std::string file = e2e::ReadFile(g.game + "/ZIR.CSA");
  ASSERT_GT(file.size(), 2891u);
  file[2891] = 0;
  ASSERT_TRUE(e2e::WriteFile(g.game + "/ZIR.CSA", file));

  const std::string skipButton = std::to_string(ButtonX(4) + 20) + " " + std::to_string(kButtonY + 15);
  std::vector<uint32_t> times = {1900, 2300};
  for (uint32_t t : Every25(2400)) times.push_back(t);
  const e2e::RunResult r = g.Play(4000, "2000 click " + skipButton + "\n2100 move 400 100\n", times, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const e2e::Picture& p : s) ASSERT_EQ(p.width, 800);
  EXPECT_FALSE(Marker(s[0], 50));
  EXPECT_EQ(LookOf(s[0], 4), 'N');
  // Skipping: both messages passed, the button pressed, saving refused, the indicator stepping
  // every 100 ms.
  EXPECT_TRUE(Marker(s[1], 50));
  EXPECT_TRUE(Marker(s[1], 150));
  EXPECT_EQ(LookOf(s[1], 4), 'P');
  EXPECT_EQ(LookOf(s[1], 7), 'D');
  EXPECT_NEAR(IndicatorSteps(s, 2, s.size() - 2), 6, 1);
}

}  // namespace
