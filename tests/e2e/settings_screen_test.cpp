// The settings screen in a running game, headless, with its pictures and sounds made by our own
// tools: opened by the script's command, a click on the effect slider is heard at once in the
// run's sound and OK keeps it, and what OK changed is in the registry and the save file after the
// game has ended; opened by the player with the message window's settings button and closed with
// a right click, which leaves the settings as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/settings_pictures.h"
#include "tools/pictures/pic_writer.h"
#include "tools/sounds/sound_writer.h"

namespace {

using namespace settingspics;

constexpr int kEffectSlider = 19, kToggleA = 10, kOk = 1, kFullScreen = 3;
constexpr int kTone = 12000;

// Effect volume 0x80, text delay 0x40; window mode.
constexpr const char* kRegistry =
    "[HKEY_CURRENT_USER\\SOFTWARE\\QvTest\\Settings]\n"
    "\"DataDir\"=\".\\\\\"\n\"VoiceDir\"=\".\\\\\"\n\"SaveDir\"=\".\\\\\"\n\"MusicDir\"=\".\\\\\"\n"
    "\"VideoDir\"=\".\\\\\"\n\"UserSetup\"=hex:00,00,01,01,01,80,80,80,40,01\n";

std::string Point(SurfacePoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

struct SettingsGame : e2e::GameEnv {
  SettingsGame() : GameEnv({"--company", "QvTest", "--key", "Settings"}) {
    env["QV_REGISTRY_FILE"] = dir / "registry.txt";
    const std::string ggd = game + "/GGD/";
    ok = ok && e2e::WriteFile(dir / "registry.txt", kRegistry) && qvpic::WriteFile(ggd + "op_h.ggp", PagePicture()) &&
         qvpic::WriteFile(ggd + "op_p.ggp", PartsPicture()) && qvpic::WriteFile(ggd + "set_txt.ggp", TextPicture()) &&
         qvpic::WriteFile(ggd + "op_s.GGD", Mask()) && Sounds();
  }

  // The click sounds 880 Hz, and a 440 Hz effect the scenario loops, in a folder "SE" in place of
  // the smoke game's pack.
  bool Sounds() const {
    std::remove((game + "/SE").c_str());
    mkdir((game + "/SE").c_str(), 0755);
    auto tone = [&](const std::string& name, uint32_t ms, double hz) {
      const auto samples = soundwriter::Render({{ms, hz, kTone}}, 22050, 1);
      return soundwriter::WriteFile(game + "/SE/" + name, soundwriter::WaveBytes(samples, 22050, 1));
    };
    return tone("TITLE01.wav", 100, 880) && tone("TITLE02.wav", 100, 880) && tone("TITLE03.wav", 100, 880) &&
           tone("LOOP.wav", 500, 440);
  }

  bool Picture(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return qvpic::WriteFile(game + "/GGD/" + name, bytes);
  }

  ::testing::AssertionResult Scenario(const std::string& body) const {
    const std::string text = "  ShowPage 0, 0, 0\n  FillRect 0, 0, 0, 255, 0, 0, 0, 800, 600\n" + body +
                             "\nidle:\n  Wait 100000\n  Goto idle\n";
    if (!e2e::WriteFile(dir / "START.txt", text)) return ::testing::AssertionFailure() << "cannot write";
    const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {dir / "START.txt", game + "/CHT/START.isf"});
    if (as.exitCode != 0) return ::testing::AssertionFailure() << as.err;
    return ::testing::AssertionSuccess();
  }

  e2e::RunResult Play(uint32_t ms, const std::string& input, const std::vector<uint32_t>& times,
                      std::vector<e2e::Picture>& shots) const {
    std::vector<std::string> args = {"--headless", "--run-for", std::to_string(ms), "--capture-audio", dir / "run.wav"};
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

  // The mean absolute left sample of the run's sound from `fromMs` to `toMs`.
  double Level(uint32_t fromMs, uint32_t toMs) const {
    const std::string wav = e2e::ReadFile(dir / "run.wav");
    const size_t first = 44 + size_t{fromMs} * 441 / 10 * 4, last = 44 + size_t{toMs} * 441 / 10 * 4;
    if (last > wav.size() || first >= last) return -1;
    double sum = 0;
    for (size_t at = first; at < last; at += 4)
      sum += std::abs(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | (static_cast<uint8_t>(wav[at + 1]) << 8)));
    return sum / static_cast<double>((last - first) / 4);
  }

  // The "UserSetup" bytes the registry file holds (empty when it holds none).
  std::vector<int> UserSetup() const {
    const std::string text = e2e::ReadFile(dir / "registry.txt");
    const std::string key = "\"UserSetup\"=hex:";
    std::vector<int> bytes;
    size_t at = text.find(key);
    if (at == std::string::npos) return bytes;
    for (at += key.size(); at + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); at += 3)
      bytes.push_back(std::stoi(text.substr(at, 2), nullptr, 16));
    return bytes;
  }
};

// The pixel is the colour, give or take a blend's rounding.
::testing::AssertionResult Shows(const e2e::Picture& p, SurfacePoint at, e2e::Rgb want) {
  if (p.width != 800) return ::testing::AssertionFailure() << "no capture";
  const uint8_t* c = p.at(at.x, at.y);
  if (std::abs(c[0] - want.r) <= 1 && std::abs(c[1] - want.g) <= 1 && std::abs(c[2] - want.b) <= 1)
    return ::testing::AssertionSuccess();
  return e2e::PixelIs(p, at.x, at.y, want);
}
e2e::Rgb Part(int n) { return {n, static_cast<int>(PartGreen(n)), 0x40}; }
constexpr e2e::Rgb kPage{static_cast<int>(kPageRed), 0, 0}, kBlue{0, 0, 255};

TEST(SettingsScreen, TheScriptOpensItTheEffectSliderIsHeardAtOnceAndOkKeepsItAfterTheGame) {
  SettingsGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  LoadSound "LOOP.wav", 1
  PlaySound 65, 0
  Wait 600
  OpenSettingsScreen
  FillRect 0, 0, 255, 0, 0, 0, 0, 800, 600
)"));
  // The slider's tenth pixel gives (10 x 255 + 50) / 100 = 26; then toggle A, full screen, OK.
  const std::string input = "2000 click " + Point(Inside(kEffectSlider, 10)) + "\n3000 click " + Point(Inside(kToggleA)) +
                            "\n3200 click " + Point(Inside(kFullScreen)) + "\n3500 click " + Point(Inside(kOk)) + "\n";
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(5000, input, {400, 1800, 2500, 3100, 4800}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("[message box]"), std::string::npos) << r.err;

  EXPECT_TRUE(Shows(s[0], {400, 300}, kBlue)) << "the game before";
  EXPECT_TRUE(Shows(s[1], {400, 300}, kPage)) << "the settings page";
  EXPECT_TRUE(Shows(s[1], Inside(kOk), Part(102)));
  EXPECT_TRUE(Shows(s[1], Inside(kEffectSlider, 45), Part(121))) << "the bar at 128 of 255";
  EXPECT_TRUE(Shows(s[2], Inside(kEffectSlider, 45), Part(122))) << "the track beyond the bar at 26";
  EXPECT_TRUE(Shows(s[3], Inside(kToggleA), Part(85))) << "toggle A on";
  EXPECT_TRUE(Shows(s[4], {400, 300}, {0, 255, 0})) << "the screen closed and the script went on";

  const double before = g.Level(1000, 1900), during = g.Level(2200, 2900), after = g.Level(4000, 4800);
  EXPECT_GT(before, 500);
  EXPECT_LT(during, before * 0.5) << "the new volume is heard while the screen is open";
  EXPECT_GT(during, 10);
  EXPECT_NEAR(after, during, during * 0.2 + 5) << "OK keeps it";

  const std::vector<int> setup = g.UserSetup();
  ASSERT_EQ(setup.size(), 10u) << e2e::ReadFile(g.dir / "registry.txt");
  EXPECT_EQ(setup[6], 26) << "the effect volume in the registry";
  EXPECT_EQ(setup[5], 0x80);
  EXPECT_EQ(setup[0], 1) << "full screen chosen";
  const std::string file = e2e::ReadFile(g.game + "/ZIR.CSA");
  ASSERT_GT(file.size(), 2893u);
  EXPECT_EQ(file[2890], 1) << "toggle A in the save file's header";
}

TEST(SettingsScreen, ThePlayerOpensItWithTheSettingsButtonAndARightClickLeavesEverythingAsItWas) {
  SettingsGame g;
  ASSERT_TRUE(g.ok);
  // Window 0: 720 x 180 at (40, 400); button b at (10 + 50 b, 140) of it, 40 x 30, its four looks
  // in column 50 b, then its hover overlay; the indicator cells at (680, 10).
  qvpic::Image buttons(400, 160, 0xFF808080);
  qvpic::GgpOptions cells;
  cells.cells.push_back({});
  for (int b = 0; b < 8; ++b)
    for (int look = 0; look < 4; ++look) cells.cells.push_back({int16_t(10 + 50 * b), 140, int16_t(50 * b), int16_t(30 * look), 40, 30});
  for (int b = 0; b < 8; ++b) cells.cells.push_back({int16_t(5 + 50 * b), 135, int16_t(50 * b), 120, 50, 40});
  qvpic::GgpOptions indicator;
  for (int i = 0; i < 8; ++i) indicator.cells.push_back({680, 10, int16_t(20 * i), 0, 20, 20});
  std::vector<uint8_t> mask(800 * 600, 255);
  for (int b = 0; b < 8; ++b)
    for (int y = 540; y < 570; ++y)
      for (int x = 0; x < 40; ++x) mask[size_t(y) * 800 + size_t(50 + 50 * b + x)] = uint8_t(b);
  ASSERT_TRUE(g.Picture("WIN.ggp", qvpic::WriteGgp(qvpic::EncodePng(qvpic::Image(720, 180, 0xFF182848), true), {})));
  ASSERT_TRUE(g.Picture("BTN.ggp", qvpic::WriteGgp(qvpic::EncodePng(buttons, true), cells)));
  ASSERT_TRUE(g.Picture("IND.ggp", qvpic::WriteGgp(qvpic::EncodePng(qvpic::Image(160, 20, 0xFF00C000), true), indicator)));
  ASSERT_TRUE(g.Picture("BMASK.GGD", qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), mask)));
  ASSERT_TRUE(g.Scenario(R"(
  LoadMessageWindow 0, 0, "WIN", "BTN", "BMASK", "IND"
  MoveMessageWindow 0, 40, 400, 0, 0, 0
  OpenMessageWindow 0
  ShowMessage 1, 0, text "あいうえお"
  WaitClick 1, 0
)"));
  const std::string input = "1000 click 170 555\n2500 move " + Point(Inside(kEffectSlider, 10)) +
                            "\n2600 key End\n3000 rclick 700 590\n";
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(4500, input, {800, 2000, 2800, 4200}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Shows(s[0], {400, 300}, kBlue));
  EXPECT_TRUE(Shows(s[1], {400, 300}, kPage)) << "the settings button opened the screen";
  EXPECT_TRUE(Shows(s[2], Inside(kEffectSlider, 95), Part(123))) << "End: the hover bar to its end";
  EXPECT_TRUE(Shows(s[3], {400, 300}, kBlue)) << "cancelled: the game again";
  const std::vector<int> setup = g.UserSetup();
  ASSERT_EQ(setup.size(), 10u);
  EXPECT_EQ(setup[6], 0x80) << "Cancel put the effect volume back";
}

}  // namespace
