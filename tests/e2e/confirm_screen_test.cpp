// The confirmation screen in a running game, headless, with its pictures and click sounds made by
// our own tools: the quit question asked on closing and answered with the mouse, F3's saved
// notice that writes the quick save when it closes, and F4's question whose yes loads it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/save/save_image.h"

namespace {

constexpr e2e::Rgb kEndQuestion{0x30, 0x50, 0xA0};
constexpr e2e::Rgb kSavedNotice{0xA0, 0x50, 0x30};
constexpr e2e::Rgb kLoadQuestion{0x30, 0xA0, 0x50};
constexpr e2e::Rgb kBlack{0, 0, 0};
// Inside every question's box, beside its buttons; and the buttons.
constexpr int kBoxX = 210, kBoxY = 260;
constexpr const char* kYes = "300 350";
constexpr const char* kNo = "500 350";

std::string Hex(e2e::Rgb c) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X%02X%02X", c.r, c.g, c.b);
  return s;
}

// The questions' pictures (800 x 600, cell 1 the box in the middle), the buttons' six looks
// (yes at (250, 330), no at (450, 330)), their hit mask, and the three click sounds in a loose
// "SE" folder in place of the smoke game's pack.
bool AddConfirmationScreen(const e2e::GameEnv& g) {
  const std::string qvpic = e2e::ToolPath("pictures/qvpic");
  const std::string dir = g.game + "/GGD/";
  const std::string box = "200,250,200,250,400,200";
  std::vector<std::vector<std::string>> runs;
  const std::pair<const char*, e2e::Rgb> questions[] = {
      {"end_k.ggp", kEndQuestion}, {"q_save.ggp", kSavedNotice}, {"q_load.ggp", kLoadQuestion}};
  for (const auto& [name, colour] : questions)
    runs.push_back({"ggp", dir + name, "--fill", Hex(colour), "--cell", "0,0,0,0,0,0", "--cell", box});
  std::vector<std::string> buttons = {"ggp", dir + "kakunin.ggp", "--size", "600x40", "--fill", "000000",
                                      "--cell", "0,0,0,0,0,0"};
  for (int i = 0; i < 6; ++i) {
    const int grey = 0x10 * (i + 1);  // normal, hover, pressed of yes; then of no
    const std::string x = std::to_string(100 * i);
    buttons.insert(buttons.end(), {"--rect", x + ",0,100,40," + Hex({grey, grey, grey}), "--cell",
                                   std::string(i < 3 ? "250" : "450") + ",330," + x + ",0,100,40"});
  }
  runs.push_back(buttons);
  runs.push_back({"ggd", dir + "kak_mask.GGD", "--size", "800x600", "--fill", "255", "--rect", "250,330,100,40,0",
                  "--rect", "450,330,100,40,1"});
  for (const auto& args : runs)
    if (e2e::Run(qvpic, args).exitCode != 0) return false;
  std::error_code ec;
  std::filesystem::remove(g.game + "/SE", ec);
  if (mkdir((g.game + "/SE").c_str(), 0700) != 0) return false;
  for (const char* name : {"TITLE01", "TITLE02", "TITLE03"})
    if (e2e::Run(e2e::ToolPath("sounds/qvsound"), {"wav", g.game + "/SE/" + name + ".wav", "60:880:8000"}).exitCode != 0)
      return false;
  return true;
}

// The pixel is the colour, give or take the blend's rounding of an opaque picture.
::testing::AssertionResult Shows(const e2e::Picture& p, int x, int y, e2e::Rgb want) {
  const uint8_t* c = p.at(x, y);
  if (std::abs(c[0] - want.r) <= 1 && std::abs(c[1] - want.g) <= 1 && std::abs(c[2] - want.b) <= 1)
    return ::testing::AssertionSuccess();
  return e2e::PixelIs(p, x, y, want);
}

bool Assemble(const e2e::GameEnv& g, const std::string& name, const std::string& text) {
  const std::string src = g.dir / (name + ".txt");
  return e2e::WriteFile(src, text) &&
         e2e::Run(e2e::ToolPath("isfasm/isfasm"), {src, g.game + "/CHT/" + name + ".isf"}).exitCode == 0;
}

struct Played {
  e2e::RunResult result;
  std::vector<e2e::Picture> shots;
};

// Runs the game with timed input and a capture at each of `times`.
Played Play(const e2e::GameEnv& g, const std::string& input, const std::vector<int>& times, int runFor) {
  Played out;
  const std::string inputFile = g.dir / "input.txt";
  e2e::WriteFile(inputFile, input);
  std::vector<std::string> args = {"--headless", "--run-for", std::to_string(runFor), "--input", inputFile};
  for (int t : times) args.insert(args.end(), {"--capture", std::to_string(t) + "=" + (g.dir / (std::to_string(t) + ".png"))});
  args.push_back(g.game);
  out.result = g.Quorvane(args, 60000);
  for (int t : times) {
    out.shots.emplace_back();
    e2e::ReadPng(g.dir / (std::to_string(t) + ".png"), out.shots.back());
  }
  return out;
}

TEST(ConfirmScreen, TheQuitQuestionIsAskedOnTheScreenAndAnsweredWithTheMouse) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(AddConfirmationScreen(g));

  // No: the game goes on to the end of the run, the question gone.
  const Played no = Play(g, std::string("300 close\n1000 click ") + kNo + "\n", {800, 1500}, 2500);
  ASSERT_EQ(no.result.exitCode, 0) << no.result.err;
  ASSERT_EQ(no.shots[0].width, 800) << no.result.err;
  EXPECT_TRUE(Shows(no.shots[0], kBoxX, kBoxY, kEndQuestion));
  EXPECT_TRUE(Shows(no.shots[0], 300, 350, {0x20, 0x20, 0x20})) << "yes in its hover look";
  EXPECT_TRUE(Shows(no.shots[1], kBoxX, kBoxY, kBlack));
  EXPECT_EQ(no.result.err.find("[message box]"), std::string::npos) << no.result.err;

  // Yes: a second close while the question is up is ignored, and the yes ends the game.
  const Played yes = Play(g, std::string("300 close\n600 close\n1000 click ") + kYes + "\n", {900}, 600000);
  EXPECT_FALSE(yes.result.timedOut) << "yes must end the run long before --run-for";
  EXPECT_EQ(yes.result.exitCode, 0) << yes.result.err;
  EXPECT_TRUE(Shows(yes.shots[0], kBoxX, kBoxY, kEndQuestion));
}

TEST(ConfirmScreen, WithoutItsPicturesTheQuitQuestionSaysSoAndTheWindowCloses) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  const Played r = Play(g, "300 close\n", {}, 600000);
  EXPECT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_NE(r.result.err.find("end_k.ggp の読み込みに失敗しました。"), std::string::npos) << r.result.err;
}

// Red and waiting for a click (the quick keys allowed), then green and waiting again; the
// scenario "LOAD" a quick load starts fills the screen blue.
constexpr const char* kStart = R"(
  ShowPage 0, 0, 0
  FillRect 0, 255, 0, 0, 0, 0, 0, 800, 600
  WaitClick 1, 0
  FillRect 0, 0, 255, 0, 0, 0, 0, 800, 600
  WaitClick 1, 0
  Wait 100000
  EndGame
)";
constexpr const char* kLoad = R"(
  ShowPage 0, 0, 0
  FillRect 0, 0, 0, 255, 0, 0, 0, 800, 600
  Wait 100000
  EndGame
)";

TEST(ConfirmScreen, F3ShowsTheSavedNoticeAndSavesWhenItClosesAndF4AsksBeforeItLoads) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(AddConfirmationScreen(g));
  ASSERT_TRUE(Assemble(g, "START", kStart));
  ASSERT_TRUE(Assemble(g, "LOAD", kLoad));
  // F3 at 500: the notice until 2500, the save then. A click at 3500 goes on to green; F4 at
  // 4000 asks, a no at 4500 leaves the game as it is, F4 at 5000 asks again and a yes at 5500
  // loads the quick save.
  const std::string input = std::string("500 key F3\n3500 click 400 300\n4000 key F4\n4500 click ") + kNo +
                            "\n5000 key F4\n5500 click " + kYes + "\n";
  const Played r = Play(g, input, {400, 1500, 2400, 3000, 4300, 4800, 5300, 6500}, 7000);
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  const e2e::Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  const e2e::Rgb expect[] = {red, kSavedNotice, kSavedNotice, red, kLoadQuestion, green, kLoadQuestion, blue};
  const int times[] = {400, 1500, 2400, 3000, 4300, 4800, 5300, 6500};
  for (size_t i = 0; i < std::size(expect); ++i) {
    ASSERT_EQ(r.shots[i].width, 800) << r.result.err;
    EXPECT_TRUE(Shows(r.shots[i], kBoxX, kBoxY, expect[i])) << "at " << times[i];
  }
  EXPECT_EQ(r.result.err.find("[message box]"), std::string::npos) << r.result.err;
  const std::vector<uint8_t> file = save_image::ReadFile(g.game + "/ZIR.CSA");
  ASSERT_GE(file.size(), 3344u + 64 * 64);
  EXPECT_NE(save_image::GetU32(file, 3344 + 64 * 50), 0u) << "the quick save went into slot 50";
  EXPECT_EQ(save_image::GetU32(file, 3344 + 64 * 51), 0u);
}

}  // namespace
