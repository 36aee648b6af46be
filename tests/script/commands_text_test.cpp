// The commands that draw text into pages: rich text from the rest of its instruction, and a save
// title wrapped in the layout the script sets. Box glyphs stand in for a real face: every
// character cell is a box inset by one pixel, so ink is counted per cell.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/screen_host.h"
#include "graphics/screen_manager.h"
#include "platform/font.h"
#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

class BoxFontHost : public ScreenHost {
 public:
  std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec) override {
    return plat::Font::CreateWithSource(spec, std::make_shared<plat::BoxGlyphSource>());
  }
};

struct TextRig : Rig {
  BoxFontHost screenHost;
  CScreenManager screen;
  TextRig() {
    screen.SetHost(&screenHost);
    EXPECT_EQ(screen.CreatePage(2, 200, 80), 1);
    host.screen = &screen;
  }
  bool RunLines(const std::string& lines) {
    folder.Write("START", lines + "\nHalt\n");
    Start();
    return RunToHalt(200);
  }
  // Pixels of the colour (red, green, blue) in the page rectangle.
  int Ink(int left, int top, int right, int bottom, uint8_t red, uint8_t green, uint8_t blue) {
    const CSurface& page = *screen.GetPage(2);
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const uint8_t* p = page.Row(y) + 4 * x;
        n += p[0] == blue && p[1] == green && p[2] == red;
      }
    return n;
  }
  int AnyInk() { return 200 * 80 - Ink(0, 0, 200, 80, 0, 0, 0); }
};

// A box glyph of height 16 inks (width - 2) x 14 pixels: 196 for a full-width cell, 84 for a
// half-width one.
constexpr int kFullCell = 14 * 14;
constexpr int kHalfCell = 6 * 14;

TEST(CommandsText, RichTextDrawsTheRestOfItsInstruction) {
  TextRig rig;
  ASSERT_TRUE(rig.RunLines(
      "SetVariable 3, 7\n"
      "DrawRichText 2, 10, 20, colour(255, 0, 0), text \"AB\", variable(3, 2, 1, 1)\n"
      // A run without its NUL ends with its instruction: the bytes of the next are not text.
      "DrawRichText 2, 10, 50, 0xFF, 'C'\n"
      "SetVariable 4, 1"));
  EXPECT_EQ(rig.Ink(10, 20, 26, 36, 255, 0, 0), kFullCell);  // Ａ
  EXPECT_EQ(rig.Ink(26, 20, 42, 36, 255, 0, 0), kFullCell);  // Ｂ
  EXPECT_EQ(rig.Ink(42, 20, 58, 36, 255, 0, 0), 2 * kHalfCell);  // "07"
  EXPECT_EQ(rig.Ink(10, 50, 26, 66, 255, 0, 0), kFullCell);  // Ｃ, still red
  EXPECT_EQ(rig.AnyInk(), 3 * kFullCell + 2 * kHalfCell);
  EXPECT_EQ(rig.interp->GetVariable(4), 1);
}

TEST(CommandsText, RichTextWithItsOperandsCutShortDrawsNothing) {
  TextRig rig;
  rig.folder.Write("START", "op 91, v:2, v:10\nHalt\n");
  rig.Start();
  rig.Run(5);
  EXPECT_TRUE(rig.interp->IsStopped());
  EXPECT_EQ(rig.AnyInk(), 0);
}

TEST(CommandsText, SaveTitleWrappedInTheScriptsLayout) {
  TextRig rig;
  // Four bytes a line; from line 1 on, one space and three bytes.
  ASSERT_TRUE(rig.RunLines(
      "SetSaveTitle \"ABCDEFGHIJ\"\n"
      "SaveDataCommand 6, 4, 1, 1, 80, 0\n"
      "SaveDataCommand 5, 2, 0, 0, -1\n"
      "SaveDataCommand 5, 2, 100, 0, 7"));  // an empty slot draws nothing
  for (int line = 0; line < 3; ++line)
    for (int cell = 0; cell < 4; ++cell) {
      SCOPED_TRACE(std::to_string(line) + " " + std::to_string(cell));
      const bool space = line > 0 && cell == 0;
      EXPECT_EQ(rig.Ink(8 * cell, 18 * line, 8 * cell + 8, 18 * line + 16, 255, 255, 255), space ? 0 : kHalfCell);
    }
  EXPECT_EQ(rig.AnyInk(), 10 * kHalfCell);
}

}  // namespace
