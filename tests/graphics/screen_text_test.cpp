// Text drawn into pages and surfaces by the screen manager: the rich-text program against the
// same characters drawn one by one, numbers of script variables, wrapped lines and their bad
// layouts, captions on surfaces, the fonts asked for and the repaints. Box glyphs of our own stand
// in for a real face, so every expectation is exact.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_settings.h"
#include "core/language.h"
#include "core/text_run.h"
#include "graphics/screen_host.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/font.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);
constexpr ColorRef kRed = MakeColorRef(255, 0, 0);
constexpr ColorRef kBlue = MakeColorRef(0, 0, 255);

// Box glyphs that advance by a fixed few pixels, so that a measured advance differs from the
// fixed one.
class NarrowGlyphs : public plat::BoxGlyphSource {
 public:
  bool Render(char32_t ch, const plat::FontSpec& desc, bool mono, plat::GlyphImage& out) override {
    const bool ok = BoxGlyphSource::Render(ch, desc, mono, out);
    out.advance = 5;
    return ok;
  }
};

// Plays the game's side for the manager: it hands out the font record, makes fonts from the
// current glyph source and serves script variables. It also logs the fonts asked for and the
// rectangles repainted, for the tests to compare.
class TextHost : public ScreenHost {
 public:
  TextHost() {
    std::memcpy(record.FaceName, "GOTHIC", 7);
    record.CharSet = plat::kCharSetShiftJis;
  }
  FontRecord record;
  bool hasRecord = true;
  bool failRecordFont = false;  // the record's face cannot be made; the default one can
  std::shared_ptr<plat::GlyphSource> glyphs = std::make_shared<plat::BoxGlyphSource>();
  std::map<int32_t, int32_t> variables;
  std::vector<plat::FontSpec> made;
  std::vector<GameRect> repaints;

  const FontRecord* LanguageFont() override { return hasRecord ? &record : nullptr; }
  std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec) override {
    // Logged before the failure below, so a refused font counts as a request too.
    made.push_back(spec);
    // A face name marks the record's font; the default one is asked for with an empty face.
    if (failRecordFont && !spec.face.empty()) return nullptr;
    return plat::Font::CreateWithSource(spec, glyphs);
  }
  int32_t GetVariable(int32_t index) override {
    auto it = variables.find(index);
    return it == variables.end() ? 0 : it->second;
  }
  void Repaint(const GameRect* r) override { repaints.push_back(r ? *r : ScreenRect); }
};

// One manager with page 2 to draw on. host is declared before sm so that it is destroyed after it,
// since sm is given a pointer to it.
struct Rig {
  TextHost host;
  CScreenManager sm;
  explicit Rig(int width = 300, int height = 80) {
    sm.SetHost(&host);
    EXPECT_EQ(sm.CreatePage(2, width, height), 1);
    host.repaints.clear();
  }
  CSurface& Page() { return *sm.GetPage(2); }
  void Draw(const Bytes& program, int32_t x = 10, int32_t y = 10) {
    sm.DrawRichText(2, x, y, program.data(), program.size());
  }
};

// One character (or unit of a number) as DrawRichText should draw it.
struct Unit {
  std::string bytes;
  ColorRef colour;
};

// A plain single byte is drawn as the two-byte character that TextCharTable holds for it.
std::string Table(uint8_t b) {
  return {static_cast<char>(TextCharTable[b][0]), static_cast<char>(TextCharTable[b][1])};
}

// A page of the same size drawn by hand with box glyphs of the given height.
class Hand {
 public:
  // The size comes from the surface to be compared, because SamePixels walks that one's bounds on
  // both.
  Hand(const CSurface& like, int32_t height, bool smooth = false) : height_(height), smooth_(smooth) {
    EXPECT_TRUE(s_.Create32(like.Width(), like.Height()));
    plat::FontSpec spec;
    spec.height = height;
    font_ = plat::Font::CreateWithSource(spec, std::make_shared<plat::BoxGlyphSource>());
  }
  // Each unit at the pen, the pen moved by its advance.
  Hand& Units(int32_t x, int32_t y, const std::vector<Unit>& units) {
    for (const Unit& u : units) x += s_.DrawText(x, y, u.colour, *font_, height_, u.bytes.c_str(), smooth_);
    return *this;
  }
  // Lines of white text, height + 2 apart.
  Hand& Lines(int32_t x, int32_t y, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      s_.DrawText(x, y, kWhite, *font_, height_, line.c_str(), smooth_);
      y += height_ + 2;
    }
    return *this;
  }
  // Refers to a member: on a temporary Hand the reference holds until the end of the full
  // expression, which is enough inside an EXPECT_TRUE.
  const CSurface& Surface() const { return s_; }

 private:
  CSurface s_;
  int32_t height_;
  bool smooth_;
  std::unique_ptr<plat::Font> font_;
};

::testing::AssertionResult SamePixels(const CSurface& got, const CSurface& want) {
  // The size of want is not checked, so it has to be at least as large as got. Three of the four
  // bytes are compared: colour counts, the fourth byte does not.
  for (int32_t y = 0; y < got.Height(); ++y)
    for (int32_t x = 0; x < got.Width(); ++x)
      if (std::memcmp(got.Row(y) + 4 * x, want.Row(y) + 4 * x, 3) != 0)
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

bool SameRect(const GameRect& a, const GameRect& b) { return rectutil::Equal(a, b); }

std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

// Sets the language for one test and puts it back.
struct LanguageScope {
  // The initializer reads LanguageIndex before the constructor body overwrites it; the destructor
  // puts it back even when a failed ASSERT leaves the test early.
  int32_t saved = LanguageIndex;
  explicit LanguageScope(int32_t language) { LanguageIndex = language; }
  ~LanguageScope() { LanguageIndex = saved; }
};

// ---- Rich text ---------------------------------------------------------------------------------

TEST(ScreenRichText, ProgramsDrawTheirCharactersOneAfterAnother) {
  struct Case {
    const char* what;
    Bytes program;
    std::vector<Unit> expect;
  };
  const std::string spaces = "  ";
  // How the cases read: 1 is followed by red, green and blue; 255 opens a run of characters up to
  // a NUL; 10 takes a two-byte variable index, low byte first, then the number of digits, zero
  // padding and half width; 2 turns the fixed advance on. In a run, 0x7F and the backslash change
  // how the next byte is taken. {10, 5, 0, 4, 0, 1} is variable 5 (42) in 4 digits padded with
  // spaces, drawn as two pairs: the spaces, then 42.
  const Case cases[] = {
      {"a colour, then table characters", {1, 255, 0, 0, 255, 0x41, 0x42, 0, 0}, {{Table(0x41), kRed}, {Table(0x42), kRed}}},
      {"0x7F: the byte itself", {255, 0x7F, 0x41, 0}, {{"A", kWhite}}},
      {"an escaped byte", {255, 0x5C, 0x6E, 0}, {{Table(0x6E), kWhite}}},
      {"two backslashes", {255, 0x5C, 0x5C, 0}, {{Table(0x5C), kWhite}}},
      {"a backslash before the run's end draws nothing", {255, 'A', 0x5C, 0, 255, 0x7F, 0x5C, 0, 255, 'B', 0x5C},
       {{Table('A'), kWhite}, {Table('B'), kWhite}}},
      {"three backslashes: the pair draws", {255, 0x5C, 0x5C, 0x5C, 0}, {{Table(0x5C), kWhite}}},
      {"a two-byte character", {255, 0x82, 0xA0, 'C', 0}, {{"\x82\xA0", kWhite}, {Table('C'), kWhite}}},
      {"a lead byte where the bytes end", {255, 'A', 0x82}, {{Table('A'), kWhite}}},
      {"a run without its NUL", {255, 'A', 'B'}, {{Table('A'), kWhite}, {Table('B'), kWhite}}},
      {"a colour cut short", {1, 255, 0}, {}},
      {"a variable cut short", {10, 5, 0, 4, 0}, {}},
      {"other codes do nothing", {7, 3, 255, 'A', 0}, {{Table('A'), kWhite}}},
      {"code 0 ends", {0, 255, 'A', 0}, {}},
      {"runs and colours in turn", {255, 'A', 0, 1, 0, 0, 255, 255, 'B', 0}, {{Table('A'), kWhite}, {Table('B'), kBlue}}},
      {"half-width digits in pairs", {10, 5, 0, 4, 0, 1}, {{spaces, kWhite}, {"42", kWhite}}},
      {"an odd digit alone", {10, 6, 0, 3, 1, 1}, {{"00", kWhite}, {"7", kWhite}}},
      {"full-width digits", {10, 7, 0, 1, 0, 0}, {{"\x82\x50", kWhite}, {"\x82\x51", kWhite}, {"\x82\x52", kWhite}}},
      {"fixed advance changes nothing in language 0", {2, 255, 'A', 0x7F, 'b', 0}, {{Table('A'), kWhite}, {"b", kWhite}}},
      {"no bytes", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new manager for each case, as the text colour set by one program would carry over into the
    // next.
    Rig rig;
    rig.host.variables = {{5, 42}, {6, 7}, {7, 123}};
    rig.Draw(c.program);
    EXPECT_TRUE(SamePixels(rig.Page(), Hand(rig.Page(), 16).Units(10, 10, c.expect).Surface()));
  }
}

TEST(ScreenRichText, TheColourStaysForLaterCalls) {
  Rig rig;
  rig.Draw({1, 255, 0, 0, 255, 0x41, 0});
  rig.Draw({255, 0x42, 0}, 10, 40);
  Hand hand(rig.Page(), 16);
  hand.Units(10, 10, {{Table(0x41), kRed}}).Units(10, 40, {{Table(0x42), kRed}});
  EXPECT_TRUE(SamePixels(rig.Page(), hand.Surface()));
}

TEST(ScreenRichText, RepaintsWhatItDrewOnTheShownPageOnly) {
  Rig rig(900, 700);
  rig.Draw({255, 'A', 'B', 0});
  EXPECT_TRUE(rig.host.repaints.empty());  // not the display page
  rig.sm.ShowPage(2, 3, 4);
  rig.host.repaints.clear();
  rig.Draw({255, 'A', 'B', 0});
  // (x - 2, y - 2, pen + 2, y + height + 2), less the scroll offset.
  ASSERT_EQ(rig.host.repaints.size(), 1u);
  // Two table characters of 16 pixels move the pen by 32, which gives {5, 4, 41, 24}.
  EXPECT_TRUE(SameRect(rig.host.repaints[0], {10 - 2 - 3, 10 - 2 - 4, 10 + 32 + 2 - 3, 10 + 16 + 2 - 4}));
  // Pages that do not exist: nothing drawn, nothing repainted, no byte read.
  rig.host.repaints.clear();
  const uint8_t program[] = {255, 'A', 0};
  for (int32_t page : {-1, 7, 128}) rig.sm.DrawRichText(page, 0, 0, program, sizeof program);
  EXPECT_TRUE(rig.host.repaints.empty());
  rig.sm.DrawRichText(2, 0, 0, nullptr, 100);  // no program: nothing read
}

TEST(ScreenRichText, FixedAdvanceInLanguageOneIsHalfTheHeightPerByte) {
  LanguageScope language(1);
  Rig rig(900, 700);
  // Set before the first drawing, because a font takes its glyph source when it is made and is
  // then kept.
  rig.host.glyphs = std::make_shared<NarrowGlyphs>();  // measured: 5 pixels a character
  rig.sm.ShowPage(2, 0, 0);
  rig.host.repaints.clear();
  rig.Draw({255, 'A', 'B', 0, 2, 255, 'A', 'B', 0});
  rig.Draw({255, 'A', 0});  // the next call starts with fixed advance off
  ASSERT_EQ(rig.host.repaints.size(), 2u);
  // The measured run moves the pen 5 + 5. After code 2 the two-byte table characters count 2 * (16
  // / 2) = 16 pixels each, so the right edge is 10 + 10 + 32 + 2 = 54.
  EXPECT_EQ(rig.host.repaints[0].right, 10 + 5 + 5 + 16 + 16 + 2);
  EXPECT_EQ(rig.host.repaints[1].right, 10 + 5 + 2);
  EXPECT_EQ(g_fixedAdvance, 0);  // put back after each character
}

TEST(ScreenRichText, SmoothFlagDrawsSmoothedCharacters) {
  Rig rig;
  rig.sm.SetTextLayout(30, 2, 1, 80, 1);
  rig.Draw({255, 'A', 0x7F, 'b', 0});
  EXPECT_TRUE(SamePixels(rig.Page(), Hand(rig.Page(), 16, true).Units(10, 10, {{Table('A'), kWhite}, {"b", kWhite}}).Surface()));
}

TEST(ScreenRichText, HugeHeightsStayInsideThePage) {
  Rig rig(900, 700);
  rig.sm.ShowPage(2, 0, 0);
  rig.host.repaints.clear();
  rig.sm.SetFontHeight(INT32_MAX);
  rig.sm.SetTextLayout(30, 2, 1, 80, 1);  // smoothed: the work picture is bounded by the glyph's
  rig.Draw({255, 'A', 0x82, 0xA0, 0, 10, 1, 0, 255, 1, 0}, INT32_MAX - 5, INT32_MAX - 5);
  rig.Draw({255, 'A', 0}, -100, -100);
  rig.sm.DrawWrappedText(2, 0, 0, Letters(80));
  // Positions saturate instead of wrapping (the sanitizers watch the pixel writes).
  // The first text lies wholly outside the screen and repaints nothing.
  ASSERT_EQ(rig.host.repaints.size(), 2u);
  // From (-100, -100) and from (0, 0) the huge characters reach past the right and bottom edges,
  // so the rectangle cut to the screen is the screen itself.
  EXPECT_TRUE(SameRect(rig.host.repaints[0], ScreenRect));
  EXPECT_TRUE(SameRect(rig.host.repaints[1], ScreenRect));
}

// ---- Numbers of script variables ---------------------------------------------------------------

TEST(ScreenRichText, FormatVariable) {
  struct Case {
    int32_t language, value, digits, pad, half;
    std::string expect;
  };
  const std::string fullZero = "\x82\x4F", fullSpace = "\x81\x40";
  std::string many(255, '0');
  many.back() = '5';
  std::string negative = "\x81\x7C";
  // Sign, 254 spaces and one digit: 256 full-width characters of 2 bytes, 512 bytes before the
  // NUL. This is the longest result here and so a lower bound for kFormattedVariableBytes.
  for (int i = 0; i < 254; ++i) negative += fullSpace;
  negative += "\x82\x50";
  // The digit count is a minimum that leaves out the sign: -7 in 3 digits takes the sign, two
  // spaces and one digit, and 123 in 1 digit is not cut. The sign goes before the padding.
  // INT32_MIN has no positive counterpart in 32 bits, so its digits cannot come from a plain
  // negation. Languages 1 and 3 give half-width text even with half = 0; 4 and -1 give an empty
  // string.
  const Case cases[] = {
      {0, 42, 4, 0, 0, fullSpace + fullSpace + "\x82\x53\x82\x51"},
      {0, 42, 4, 1, 0, fullZero + fullZero + "\x82\x53\x82\x51"},
      {0, -7, 3, 0, 0, "\x81\x7C" + fullSpace + fullSpace + "\x82\x56"},
      {0, 123, 1, 0, 0, "\x82\x50\x82\x51\x82\x52"},
      {0, 0, 0, 0, 0, fullZero},  // zero is one digit
      {0, 0, 3, 0, 1, "  0"},
      {0, INT32_MIN, 1, 0, 1, "-2147483648"},
      {0, 5, 255, 1, 1, many},
      {0, 5, 300, 1, 1, many},  // at most 255 digits
      {0, -1, 255, 0, 0, negative},
      {1, 42, 3, 1, 0, "042"},
      {3, -42, 4, 0, 0, "-  42"},
      {4, 42, 3, 1, 0, ""},
      {-1, 42, 3, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.value) + " " + std::to_string(c.digits));
    LanguageScope language(c.language);
    Rig rig;
    rig.host.variables[9] = c.value;
    char buffer[CScreenManager::kFormattedVariableBytes];
    std::memset(buffer, 'x', sizeof buffer);
    rig.sm.FormatVariable(9, c.digits, c.pad, buffer, c.half);
    EXPECT_EQ(std::string(buffer), c.expect);
  }
}

// ---- Wrapped text ------------------------------------------------------------------------------

TEST(ScreenWrappedText, DefaultLayoutCutsThirtyBytesAndIndentsFromTheThirdLine) {
  Rig rig;
  rig.sm.ShowPage(2, 0, 0);
  rig.host.repaints.clear();
  const std::string text = Letters(70);
  rig.sm.DrawWrappedText(2, 4, 6, text);
  // 70 letters fall into 30 + 30 + 10. The third line, index 2, is the first to be indented: one
  // space goes before it, which leaves room for 29 letters.
  const std::vector<std::string> lines = {text.substr(0, 30), text.substr(30, 30), " " + text.substr(60)};
  EXPECT_TRUE(SamePixels(rig.Page(), Hand(rig.Page(), 16).Lines(4, 6, lines).Surface()));
  // Every line drawn is repainted.
  ASSERT_EQ(rig.host.repaints.size(), 1u);
  // The lines share one repaint: the widest takes 30 * 8 = 240 pixels, and 3 lines of 16 + 2 make
  // 54, giving {2, 4, 246, 62}.
  EXPECT_TRUE(SameRect(rig.host.repaints[0], {2, 4, 4 + 240 + 2, 6 + 3 * 18 + 2}));
}

TEST(ScreenWrappedText, LayoutsFromTheScript) {
  struct Case {
    const char* what;
    int32_t lineLength, firstIndented, indent, limit;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string t = Letters(25);
  const Case cases[] = {
      {"line length 0", 0, 2, 1, 80, t, {}},
      {"negative line length", -5, 2, 1, 80, t, {}},
      {"an indent as long as the line", 10, 1, 10, 80, t, {t.substr(0, 10)}},
      {"an indent longer than the line", 10, 1, 15, 80, t, {t.substr(0, 10)}},
      {"a negative indent takes more", 10, 0, -2, 80, t, {t.substr(0, 12), t.substr(12, 12), t.substr(24)}},
      {"the limit counts the lines", 10, 5, 1, 12, t, {t.substr(0, 10), t.substr(10, 10)}},
      {"a negative limit", 10, 2, 1, -1, t, {t.substr(0, 10)}},
      {"a limit far below zero", 10, 2, 1, -15, t, {}},
      {"the text ends at its NUL", 10, 2, 1, 80, std::string("AB\0CD", 5), {"AB"}},
      {"no text", 10, 2, 1, 80, "", {}},
      {"a line is cut at 255 bytes", 300, 2, 1, 400, Letters(300), {Letters(255)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 255 letters of 8 pixels need 2040, so the page is wide enough to show where a line is cut.
    Rig rig(2100, 80);
    rig.sm.SetTextLayout(c.lineLength, c.firstIndented, c.indent, c.limit, 0);
    rig.sm.DrawWrappedText(2, 4, 6, c.text);
    EXPECT_TRUE(SamePixels(rig.Page(), Hand(rig.Page(), 16).Lines(4, 6, c.lines).Surface()));
  }
  Rig rig;
  for (int32_t page : {-1, 9, 128}) rig.sm.DrawWrappedText(page, 0, 0, "ABC");
  EXPECT_TRUE(rig.host.repaints.empty());
}

// ---- Captions on surfaces ----------------------------------------------------------------------

TEST(ScreenSurfaceText, ColourSpacingAndTheRectangleGivenBack) {
  Rig rig;
  // Bold off and italic on in the text state; the call below asks for bold itself, so the weight
  // tells which of the two counts.
  rig.sm.SetFontStyle(false, true);
  CSurface target;
  ASSERT_TRUE(target.Create32(100, 40));
  GameRect out{};
  EXPECT_TRUE(rig.sm.DrawTextOnSurfaceStyled(&target, 2, 3, "A\x82\xA0", false, &out, 16, 0x00102030, 3, 5, true));
  // The rectangle counts bytes, not the pixels drawn: 3 bytes * 16 = 48 wide, although A advances
  // by 8. The extra 5 is added to the height, while the character spacing of 3 is not in the
  // width: {2, 3, 50, 24}.
  EXPECT_TRUE(SameRect(out, {2, 3, 2 + 16 * 3, 3 + 16 + 5}));
  const ColorRef colour = MakeColorRef(0x10, 0x20, 0x30);
  Hand hand(target, 16);
  hand.Units(2, 3, {{"A", colour}}).Units(2 + 8 + 3, 3, {{"\x82\xA0", colour}});
  EXPECT_TRUE(SamePixels(target, hand.Surface()));
  // The font: the record's face and character set, the height and bold given, italic from the
  // text state.
  ASSERT_FALSE(rig.host.made.empty());
  const plat::FontSpec& spec = rig.host.made.back();
  EXPECT_EQ(spec.face, "GOTHIC");
  EXPECT_EQ(spec.charSet, plat::kCharSetShiftJis);
  EXPECT_EQ(spec.height, 16);
  EXPECT_EQ(spec.weight, 900);
  EXPECT_TRUE(spec.italic);

  EXPECT_TRUE(rig.sm.DrawTextOnSurface(&target, 0, 0, "AB", false, &out, 20, 0, false));
  EXPECT_TRUE(SameRect(out, {0, 0, 40, 20}));
  EXPECT_EQ(rig.host.made.back().weight, 400);
  EXPECT_FALSE(rig.sm.DrawTextOnSurface(nullptr, 0, 0, "AB", false, &out, 16, 0, false));
  EXPECT_FALSE(rig.sm.DrawTextOnSurface(&target, 0, 0, nullptr, false, &out, 16, 0, false));
  EXPECT_FALSE(rig.sm.DrawTextOnSurface(&target, 0, 0, "AB", false, nullptr, 16, 0, false));
}

// ---- Fonts -------------------------------------------------------------------------------------

TEST(ScreenTextFonts, TheRecordsFontOnceThenTheDefaultWhenItCannotBeMade) {
  Rig rig;
  rig.Draw({255, 'A', 0});
  rig.Draw({255, 'B', 0});
  ASSERT_EQ(rig.host.made.size(), 1u);  // kept between calls
  EXPECT_EQ(rig.host.made[0].face, "GOTHIC");
  EXPECT_EQ(rig.host.made[0].height, 16);
  EXPECT_EQ(rig.host.made[0].weight, 900);  // bold is on by default
  // Heights of zero and below are ignored, so no new font is made for them.
  rig.sm.SetFontHeight(0);                  // kept
  rig.sm.SetFontHeight(-4);
  rig.Draw({255, 'C', 0});
  EXPECT_EQ(rig.host.made.size(), 1u);
  rig.sm.SetFontHeight(20);
  rig.Draw({255, 'D', 0});
  ASSERT_EQ(rig.host.made.size(), 2u);
  EXPECT_EQ(rig.host.made[1].height, 20);

  // Without a record, or when its font cannot be made, the default font draws.
  for (bool noRecord : {true, false}) {
    SCOPED_TRACE(noRecord);
    Rig other;
    other.host.hasRecord = !noRecord;
    // The failure matters only when there is a record: then two fonts are asked for, the refused
    // one and the default. Without a record the default is the sole request.
    other.host.failRecordFont = true;
    other.Draw({255, 'A', 0});
    ASSERT_FALSE(other.host.made.empty());
    const plat::FontSpec& last = other.host.made.back();
    EXPECT_TRUE(last.face.empty());
    EXPECT_EQ(last.height, 0);
    EXPECT_EQ(last.weight, 400);
    EXPECT_EQ(other.host.made.size(), noRecord ? 1u : 2u);
    // The default font is asked for with height 0, yet the text still has to come out 16 pixels
    // high.
    EXPECT_TRUE(SamePixels(other.Page(), Hand(other.Page(), 16).Units(10, 10, {{Table('A'), kWhite}}).Surface()));
  }
}

}  // namespace
