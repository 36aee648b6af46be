// Text drawn into the shown page by a scenario, with the installed Japanese Gothic face: rich
// text in two colours with a variable's digits, and a save title wrapped over three lines. Each
// character is judged by the ink in its cell (the cell's width is the text's advance), never by
// the shape of its glyph.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// The page is shown first, so each text reaches the canvas through its own repaint.
constexpr const char* kScenario = R"(; text drawn into the shown page
start:
  CreatePage 2, 800, 600
  ShowPage 2, 0, 0
  SetVariable 5, 42
  SetFontHeight 32
  DrawRichText 2, 100, 100, colour(255, 0, 0), text "日本", colour(0, 255, 0), text "AB", variable(5, 3, 1, 1)
  SetFontHeight 24
  SetFontStyle 0
  DrawRichText 2, 0, 0, colour(255, 255, 0)
  SetSaveTitle "ABCDEFGHIJKLMNOPQRST"
  SaveDataCommand 6, 10, 1, 2, 80, 0
  SaveDataCommand 5, 2, 100, 300, -1
  Wait 100000
  EndGame
)";

enum Ink { None, Red, Green, Yellow, Other };

Ink InkAt(const e2e::Picture& p, int x, int y) {
  const uint8_t* c = p.at(x, y);
  if (c[0] == 0 && c[1] == 0 && c[2] == 0) return None;
  if (c[0] > 128 && c[1] < 64 && c[2] < 64) return Red;
  if (c[0] < 64 && c[1] > 128 && c[2] < 64) return Green;
  if (c[0] > 128 && c[1] > 128 && c[2] < 64) return Yellow;
  return Other;
}

// A character cell of the canvas and what it should hold.
struct Cell {
  int left, top, width, height;
  Ink ink;  // None: an empty cell
};

// The ink of each cell: enough of its colour, nothing of another, and none outside the cells.
void ExpectCells(const e2e::Picture& p, const std::vector<Cell>& cells) {
  std::vector<uint8_t> inside(static_cast<size_t>(p.width) * p.height, 0);
  for (const Cell& c : cells) {
    SCOPED_TRACE("cell at " + std::to_string(c.left) + ", " + std::to_string(c.top));
    int count = 0, other = 0;
    for (int y = c.top; y < c.top + c.height; ++y)
      for (int x = c.left; x < c.left + c.width; ++x) {
        inside[static_cast<size_t>(y) * p.width + x] = 1;
        const Ink ink = InkAt(p, x, y);
        if (ink == None) continue;
        ink == c.ink ? ++count : ++other;
      }
    if (c.ink == None) {
      EXPECT_EQ(other, 0);
    } else {
      EXPECT_GE(count, c.width * c.height / 12);
      EXPECT_EQ(other, 0);
    }
  }
  int stray = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (!inside[static_cast<size_t>(y) * p.width + x] && InkAt(p, x, y) != None) ++stray;
  EXPECT_EQ(stray, 0) << "ink outside the character cells";
}

TEST(TextScenario, RichAndWrappedTextLandInTheirCellsInTheirColours) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(e2e::WriteFile(g.dir / "START.txt", kScenario));
  const e2e::RunResult as = e2e::Run(e2e::ToolPath("isfasm/isfasm"), {g.dir / "START.txt", g.game + "/CHT/START.isf"});
  ASSERT_EQ(as.exitCode, 0) << as.err;
  const std::string shot = g.dir / "text.png";
  const e2e::RunResult run = g.Quorvane({"--headless", "--run-for", "1500", "--capture", "1000=" + shot, g.game});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  e2e::Picture p;
  ASSERT_TRUE(e2e::ReadPng(shot, p)) << run.err;
  ASSERT_EQ(p.width, 800);

  std::vector<Cell> cells;
  // 日本 in red and the table's Ａ, Ｂ in green, 32 pixels each; the digits 0, 4, 2 half as wide.
  const Ink first[] = {Red, Red, Green, Green};
  for (int i = 0; i < 4; ++i) cells.push_back({100 + 32 * i, 100, 32, 32, first[i]});
  for (int i = 0; i < 3; ++i) cells.push_back({228 + 16 * i, 100, 16, 32, Green});
  // The title in 10-byte lines, 24 + 2 apart, from the second line on after two spaces.
  const std::string lines[] = {"ABCDEFGHIJ", "  KLMNOPQR", "  ST"};
  for (int line = 0; line < 3; ++line)
    for (size_t i = 0; i < lines[line].size(); ++i)
      cells.push_back({100 + 12 * static_cast<int>(i), 300 + 26 * line, 12, 24, lines[line][i] == ' ' ? None : Yellow});
  ExpectCells(p, cells);
}

}  // namespace
