// The message windows as a player meets them, in the built program on the headless backend: a
// message typed character by character, click waits that hold the script until a click, a page
// break, a string slot and variables in full-width digits, the read mark kept in the save file
// and what Shift and Ctrl make of it on a later run, choices picked by mouse and by keyboard,
// hiding and showing the windows, and automatic advance.
//
// When the main loop sleeps, the headless clock jumps to the earliest time the loop was told of
// (or to the next timed input or capture): text typed at its typing delay between two captures
// has woken the loop for each character.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// The game's key, with its folders in the game folder and a text delay of 200: the windows type
// a character every 100 ms.
constexpr const char* kRegistry =
    "[HKEY_CURRENT_USER\\SOFTWARE\\QvTest\\Messages]\n"
    "\"DataDir\"=\".\\\\\"\n\"VoiceDir\"=\".\\\\\"\n\"SaveDir\"=\".\\\\\"\n\"MusicDir\"=\".\\\\\"\n"
    "\"VideoDir\"=\".\\\\\"\n\"UserSetup\"=hex:00,00,01,01,01,80,80,80,c8,01\n";
constexpr uint32_t kTypingDelay = 100;
// Opening a window slides it in from below the screen first (200 ms at effect speed 0); the
// script goes on when it is in place.
constexpr uint32_t kOpenSlideMs = 200;

// Window 0 is a 720 x 180 picture at (40, 400); its text starts 16 pixels in and is drawn in
// 16-pixel cells on lines 22 pixels apart. The marker square at (0, 0) tells that the script
// has gone past the message.
constexpr int kWinX = 40, kWinY = 400;
constexpr const char* kWindowSetup = R"(
  CreatePage 2, 800, 600
  LoadPicture 2, "BG"
  ShowPage 2, 0, 0
  LoadMessageWindow 0, 0, "WIN"
  MoveMessageWindow 0, 40, 400, 0, 0, 0
  SetTextSpeed 0, 1
)";

struct MessageGame : e2e::GameEnv {
  MessageGame() : GameEnv({"--company", "QvTest", "--key", "Messages"}) {
    env["QV_REGISTRY_FILE"] = dir / "registry.txt";
    const std::string qvpic = e2e::ToolPath("pictures/qvpic");
    ok = ok && e2e::WriteFile(dir / "registry.txt", kRegistry) &&
         e2e::Run(qvpic, {"ggp", game + "/GGD/BG.ggp", "--fill", "204080"}).exitCode == 0 &&
         e2e::Run(qvpic, {"ggp", game + "/GGD/WIN.ggp", "--size", "720x180", "--fill", "E0182848", "--alpha"})
                 .exitCode == 0 &&
         e2e::Run(qvpic, {"ggp", game + "/GGD/CHOICE.ggp", "--size", "400x200", "--fill", "E0302030", "--alpha"})
                 .exitCode == 0;
  }

  // Assembles START from the window set-up and `body`.
  ::testing::AssertionResult Scenario(const std::string& body) const {
    return GameEnv::Scenario(std::string(kWindowSetup) + body + "\n  Wait 100000\n");
  }
};

// The text of the cell at (column, line) of window 0, as a mask of its bright pixels (the white
// text, without its shadow or the window behind it).
std::string Cell(const e2e::Picture& p, int column, int line) {
  std::string mask;
  const int x0 = kWinX + 16 + 16 * column, y0 = kWinY + 18 + 22 * line;
  for (int y = y0; y < y0 + 16; ++y) {
    for (int x = x0; x < x0 + 16; ++x) mask += e2e::BrightPixels(p, x, y, 1, 1) ? '#' : '.';
    mask += '\n';
  }
  return mask;
}

bool Inked(const e2e::Picture& p, int column, int line) {
  return e2e::BrightPixels(p, kWinX + 16 + 16 * column, kWinY + 18 + 22 * line, 16, 16) >= 3;
}

// The inked cells of a line, from the left, as long as they follow each other; -1 when a cell
// further on is inked too (the text is not a run from the line's start).
int InkedRun(const e2e::Picture& p, int line) {
  int n = 0;
  while (n < 40 && Inked(p, n, line)) ++n;
  for (int c = n; c < 40; ++c)
    if (Inked(p, c, line)) return -1;
  return n;
}

bool Marker(const e2e::Picture& p, int x = 50) { return e2e::PixelIs(p, x, 50, {255, 0, 0}); }

// ---- The save file's read-message list ----------------------------------------------------------

uint32_t U32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

// The read marks of the scenario START in "ZIR.CSA": directory entry 63 holds the list, a node
// per script with its bits (bit i of the little-endian word i / 32 for message i).
std::vector<bool> ReadMarks(const MessageGame& g, int messages) {
  const std::string file = e2e::ReadFile(g.game + "/ZIR.CSA");
  const uint32_t at = U32(file, 3344 + 63 * 64);
  const uint32_t size = U32(file, 3344 + 63 * 64 + 4);
  std::vector<bool> marks(static_cast<size_t>(messages), false);
  if (at == 0 || uint64_t{at} + size > file.size()) return marks;
  const std::string list = file.substr(at, size);
  for (uint32_t n = 0; n < U32(list, 4); ++n) {
    const size_t record = 8 + 28 * static_cast<size_t>(n);
    if (record + 28 > list.size()) break;
    if (list.compare(record, 10, std::string("START.isf\0", 10)) != 0) continue;
    const uint32_t bytes = U32(list, record + 20), offset = U32(list, record + 24);
    for (int i = 0; i < messages; ++i)
      if (static_cast<uint32_t>(i / 8) < bytes && offset + i / 8 < list.size())
        marks[static_cast<size_t>(i)] = (U32(list, offset + i / 32 * 4) >> (i % 32)) & 1;
  }
  return marks;
}

// ---- Tests ------------------------------------------------------------------------------------

TEST(MessageWindows, AMessageIsTypedWaitsForClicksBreaksItsPageAndPrintsStringsAndVariables) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  SetWindowString 0, 0, "太郎"
  SetVariable 5, 42
  SetVariable 6, -12
  OpenMessageWindow 0
  ShowMessage 1, 0, text "あいうえおかきくけこ", wait, page, string(0), text "と太郎\n", op(0), variable(5, 4, 1), text "００４２\n", op(0), variable(6, 4, 0), text "－　　１２", wait
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
)"));
  const std::vector<uint32_t> times = {250, 450, 650, 850, 1050, 2200, 4500, 8000, 9500};
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(10000, "5000 click 400 300\n9000 click 400 300\n", times, s);
  ASSERT_FALSE(r.timedOut);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i].width, 800) << "no capture at " << times[i];

  // Ink grows from the left, a character per typing delay.
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(times[i]);
    EXPECT_NEAR(InkedRun(s[i], 0), static_cast<int>((times[i] - kOpenSlideMs) / kTypingDelay) + 1, 1);
    if (i > 0) {
      EXPECT_GT(InkedRun(s[i], 0), InkedRun(s[i - 1], 0));
    }
    EXPECT_FALSE(Marker(s[i]));
  }
  // At the click wait: the whole first page, and the script held, until the click at 5000.
  for (size_t i : {5, 6}) {
    EXPECT_EQ(InkedRun(s[i], 0), 10) << times[i];
    EXPECT_EQ(InkedRun(s[i], 1), 0) << times[i];
    EXPECT_FALSE(Marker(s[i])) << times[i];
  }
  // The click turned the page: "太郎と太郎" where the first page was, the slot printed at once
  // the same as the text typed after it.
  const e2e::Picture& page = s[7];
  EXPECT_EQ(InkedRun(page, 0), 5);
  EXPECT_EQ(Cell(page, 0, 0), Cell(page, 3, 0));
  EXPECT_EQ(Cell(page, 1, 0), Cell(page, 4, 0));
  // 42 in four cells padded with zeros, and -12 as a minus before four cells padded with spaces,
  // each as the full-width characters of the text typed beside it.
  EXPECT_EQ(InkedRun(page, 1), 8);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Cell(page, c, 1), Cell(page, c + 4, 1)) << "cell " << c << " of 0042";
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(Cell(page, c, 2), Cell(page, c + 5, 2)) << "cell " << c << " of -12";
    EXPECT_EQ(Inked(page, c, 2), c != 1 && c != 2) << "cell " << c << " of -12";
  }
  EXPECT_FALSE(Marker(page)) << "the second wait holds the script too";
  EXPECT_TRUE(Marker(s[8])) << "the second click ends the message";
  EXPECT_EQ(ReadMarks(g, 3), (std::vector<bool>{false, true, false}));
}

// Run 1 reads message 1 and stops at its wait. On a later run Shift held passes a message read
// before at once and stops at one never read; Ctrl held passes both.
TEST(MessageWindows, AReadMessageIsKeptInTheSaveFileAndShiftOrCtrlPassItOnTheNextRun) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  OpenMessageWindow 0
  ShowMessage 1, 0, text "読んだメッセージ。", wait, text "続き。"
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
  ShowMessage 2, 0, page, text "まだ読んでいないメッセージ。", wait, text "続き。"
  FillRect 2, 255, 0, 0, 0, 100, 0, 100, 100
)"));
  std::vector<e2e::Picture> s;
  ASSERT_EQ(g.Play(3000, "", {2500}, s).exitCode, 0);
  EXPECT_FALSE(Marker(s[0]));
  EXPECT_EQ(ReadMarks(g, 3), (std::vector<bool>{false, true, false}));
  const std::string afterFirstRun = e2e::ReadFile(g.game + "/ZIR.CSA");

  // Both wait one typing delay before their first character: message 1 for the delay it was
  // started with, message 2 because it is read for the first time.
  const e2e::RunResult shift = g.Play(4000, "10 press Shift\n", {500, 3500}, s);
  ASSERT_EQ(shift.exitCode, 0) << shift.err;
  EXPECT_TRUE(Marker(s[0])) << "message 1 was read before: passed at once";
  EXPECT_GT(InkedRun(s[0], 0), 0);
  EXPECT_LT(InkedRun(s[0], 0), 6) << "message 2 is typed";
  EXPECT_EQ(InkedRun(s[1], 0), 14);
  EXPECT_FALSE(Marker(s[1], 150)) << "message 2 was never read: it waits";
  EXPECT_EQ(ReadMarks(g, 3), (std::vector<bool>{false, true, true}));

  ASSERT_TRUE(e2e::WriteFile(g.game + "/ZIR.CSA", afterFirstRun));
  const e2e::RunResult ctrl = g.Play(1000, "10 press Ctrl\n", {500}, s);
  ASSERT_EQ(ctrl.exitCode, 0) << ctrl.err;
  EXPECT_TRUE(Marker(s[0]));
  EXPECT_TRUE(Marker(s[0], 150)) << "Ctrl passes what was never read as well";
}

TEST(MessageWindows, AClickOrEnterDuringTypingShowsThePageAtOnceAndTheWaitStillHolds) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  OpenMessageWindow 0
  ShowMessage 1, 0, text "あいうえおかきくけこさしすせそたちつてと", wait, text "なにぬねのはひふへほ", wait, text "まみむめも"
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
)"));
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(6000,
                                  "700 click 400 300\n"
                                  "3200 click 400 300\n"
                                  "4200 press Return\n4700 release Return\n",
                                  {650, 900, 3100, 3400, 4600, 4900}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(InkedRun(s[0], 0), 5);
  EXPECT_EQ(InkedRun(s[1], 0), 20) << "the click shows the rest of the page at once";
  EXPECT_EQ(InkedRun(s[2], 0), 20) << "and the wait holds";
  EXPECT_EQ(InkedRun(s[3], 0), 30) << "the click at the wait: the text goes on at once";
  EXPECT_EQ(InkedRun(s[4], 0), 30) << "Enter held: nothing yet";
  EXPECT_FALSE(Marker(s[4]));
  EXPECT_TRUE(Marker(s[5])) << "Enter's release ends the wait";
}

// Esc, Space, the right button and a left click while they are hidden, at a message's click wait
// and then at a script that asks for the windows' state.
TEST(MessageWindows, TheWindowsHideAndShowAndTheScriptSeesTheirState) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  SetTextSpeed 0, 0
  OpenMessageWindow 0
  ShowMessage 1, 0, text "隠して、また出す。", wait, text "続き。"
loop:
  JumpIfEngineState 13, 0, hidden
  FillRect 2, 0, 255, 0, 0, 0, 0, 100, 100
  Wait 20
  Goto loop
hidden:
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
  Wait 20
  Goto loop
)"));
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(9000,
                                  "1000 key Escape\n"
                                  "2000 click 400 300\n"  // shows them, and only that
                                  "3000 key Space\n4000 key Space\n"
                                  "5000 click 400 300\n"  // ends the wait
                                  "6000 rclick 400 300\n7000 rclick 400 300\n"
                                  "8000 key Escape\n",
                                  {900, 1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int window[] = {1, 0, 1, 0, 1, 1, 0, 1, 0};  // the window on screen at each capture
  for (size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(InkedRun(s[i], 0) > 0, window[i] == 1);
    EXPECT_EQ(e2e::PixelIs(s[i], kWinX + 5, kWinY + 5, {32, 64, 128}), window[i] == 0) << "the page behind";
  }
  EXPECT_FALSE(e2e::PixelIs(s[2], 50, 50, {0, 255, 0})) << "the left click only showed the windows";
  EXPECT_EQ(InkedRun(s[2], 0), 9);
  EXPECT_EQ(InkedRun(s[5], 0), 12);
  const e2e::Rgb state[] = {{0, 255, 0}, {255, 0, 0}, {0, 255, 0}, {255, 0, 0}};
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(e2e::PixelIs(s[5 + i], 50, 50, state[i])) << "capture " << 5 + i;
}

// The pick reaches the script's variable: by the mouse on the second item, then by the keys (the
// first arrow highlights the top item, Down moves and wraps, Enter picks).
TEST(MessageWindows, ChoicesArePickedByTheMouseAndByTheKeyboard) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  LoadMessageWindow 1, 0, "CHOICE"
  MoveMessageWindow 1, 200, 150, 0, 0, 0
  SetWindowColours 1, 255,255,255, 0,0,0, 40,40,80, 255,255,0, 0,0,0, 120,40,40
  AddChoiceItem 1, 0, 0, 0, 368, 40, "はい"
  AddChoiceItem 1, 1, 0, 50, 368, 40, "いいえ"
  AddChoiceItem 1, 2, 0, 100, 368, 40, "わからない"
  SetVariable 10, -5
  SetVariable 11, -5
  OpenChoiceMode 1, 3, 2
  ChoiceControl 1, 10, 0
  CloseChoiceMode 1
  IfChain var[10] == 1, goto second
  Halt
second:
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
  OpenChoiceMode 1, 3, 2
  ChoiceControl 1, 11, 0
  CloseChoiceMode 1
  IfChain var[11] == 2, goto done
  Halt
done:
  FillRect 2, 255, 0, 0, 0, 100, 0, 100, 100
)"));
  // Item 1 is at (216, 216)-(584, 256) on the screen: the window's layout rectangle starts 16
  // pixels in.
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(5000,
                                  "500 move 300 230\n600 click 300 230\n"
                                  "1000 move 700 550\n"
                                  "1500 key Down\n1600 key Down\n1700 key Down\n1800 key Down\n1900 key Up\n"
                                  "2500 key Return\n",
                                  {400, 900, 2400, 3000}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(e2e::BrightPixels(s[0], 216, 166, 64, 20), 20) << "the items are drawn";
  EXPECT_FALSE(Marker(s[0])) << "the script waits for the pick";
  EXPECT_TRUE(Marker(s[1])) << "the mouse picked item 1";
  EXPECT_FALSE(Marker(s[2], 150));
  EXPECT_TRUE(Marker(s[3], 150)) << "the keys picked item 2";
}

// Automatic advance (the menu command a window's button sends) ends a click wait after a time
// that grows with the text shown: 13 x 10 ms for every two bytes, at least for 20 bytes.
TEST(MessageWindows, AutomaticAdvanceEndsAClickWaitAfterATimeFromTheTextShown) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  SetTextSpeed 0, 0
  OpenMessageWindow 0
  ShowMessage 1, 0, text "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
  WaitClick 1, 0
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
  ShowMessage 2, 0, page, text "まみむめも"
  WaitClick 1, 0
  FillRect 2, 255, 0, 0, 0, 100, 0, 100, 100
)"));
  std::vector<e2e::Picture> s;
  // 30 characters are 60 bytes: 3900 ms after the window has slid in; then 5 characters count
  // as 20 bytes: 1300 ms more.
  const e2e::RunResult r = g.Play(6000, "0 command 32803\n", {4050, 4150, 5350, 5450}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(Marker(s[0]));
  EXPECT_TRUE(Marker(s[1]));
  EXPECT_FALSE(Marker(s[2], 150));
  EXPECT_TRUE(Marker(s[3], 150));
}


// ---- Rows, slides and the backlog ---------------------------------------------------------------

// The top edge of window 0 in a capture (the first row at x 700 that is not the page behind it),
// 600 when it is below the screen.
int WindowTop(const e2e::Picture& p) {
  for (int y = 300; y < 600; ++y)
    if (!e2e::PixelIs(p, 700, y, {32, 64, 128})) return y;
  return 600;
}

// Two rows typed side by side under their master program: row 1 stops at its line feed, row 2
// runs out, the window waits; the click turns the page and row 1 goes on at its line's start.
TEST(MessageWindows, RowsAreTypedSideBySideAndWaitTogetherAtTheirLinesEnds) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  OpenMessageWindow 0
  SetLineProgram 0, 1, text "あいう\nえお"
  SetLineProgram 0, 2, text "かき"
  SetLineProgram 0, 0, op(18)
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
)"));
  std::vector<e2e::Picture> s;
  const e2e::RunResult r = g.Play(4000, "2000 click 400 300\n", {450, 1500, 2700}, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i].width, 800) << i;
  // A character of each row per typing delay, each row on its own line.
  EXPECT_GE(InkedRun(s[0], 0), 1);
  EXPECT_EQ(InkedRun(s[0], 0), InkedRun(s[0], 1));
  EXPECT_LE(InkedRun(s[0], 0), 2);
  EXPECT_EQ(InkedRun(s[1], 0), 3);
  EXPECT_EQ(InkedRun(s[1], 1), 2);
  EXPECT_FALSE(Marker(s[1])) << "the rows hold the script at their wait";
  EXPECT_EQ(InkedRun(s[2], 0), 2) << "a new page: row 1's second line";
  EXPECT_EQ(InkedRun(s[2], 1), 0);
  EXPECT_TRUE(Marker(s[2])) << "the rows are done";
}

// Opening slides the window up from below the screen in 200 ms while the script waits; Space
// slides it down out of the screen and back.
TEST(MessageWindows, WindowsSlideInAndAwayByTheClock) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  OpenMessageWindow 0
  FillRect 2, 255, 0, 0, 0, 0, 0, 100, 100
)"));
  std::vector<e2e::Picture> s;
  const std::vector<uint32_t> times = {50, 100, 150, 300, 1050, 1100, 1300, 2100, 2300};
  const e2e::RunResult r = g.Play(2500, "1000 key Space\n2000 key Space\n", times, s);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int top[] = {550, 500, 450, kWinY, 450, 500, 600, 500, kWinY};
  for (size_t i = 0; i < s.size(); ++i) {
    ASSERT_EQ(s[i].width, 800) << i;
    EXPECT_NEAR(WindowTop(s[i]), top[i], 12) << "at " << times[i];
  }
  EXPECT_FALSE(Marker(s[1])) << "the script waits for the slide";
  EXPECT_TRUE(Marker(s[3]));
}

// The backlog keys open the backlog only once two message blocks hold text: before, PageUp does
// nothing; after, it reaches the backlog screen (which is not there yet and says so).
TEST(MessageWindows, TheBacklogCountsAsAvailableOnceTwoBlocksHoldText) {
  MessageGame g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(g.Scenario(R"(
  SetEngineSwitch 15, 1
  OpenMessageWindow 0
  ShowMessage 1, 0, text "一", wait, page
  ShowMessage 2, 0, text "二", wait, page
  ShowMessage 3, 0, text "三", wait, page
)"));
  std::vector<e2e::Picture> s;
  const e2e::RunResult early =
      g.Play(3000, "1000 click 400 300\n1500 key PageUp\n2000 click 400 300\n", {}, s);
  ASSERT_EQ(early.exitCode, 0) << early.err;
  EXPECT_EQ(early.err.find("blog_b.ggp"), std::string::npos) << early.err;
  const e2e::RunResult later =
      g.Play(3000, "1000 click 400 300\n2000 click 400 300\n2500 key PageUp\n", {}, s);
  ASSERT_EQ(later.exitCode, 0) << later.err;
  // The screen tries to open; this game has none of its pictures.
  EXPECT_NE(later.err.find("blog_b.ggp"), std::string::npos) << later.err;
}

}  // namespace
