// Text into surfaces: advances, placement, shadows, smoothing and the alpha-plane reduction, on
// box glyphs of our own; and one check with the installed Japanese Gothic font.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "core/language.h"
#include "graphics/surface.h"
#include "platform/font.h"
#include "platform/text.h"

namespace {

std::unique_ptr<plat::Font> BoxFont(int height) {
  plat::FontSpec desc;
  desc.height = height;
  return plat::Font::CreateWithSource(desc, std::make_shared<plat::BoxGlyphSource>());
}

std::array<uint8_t, 4> Px(const CSurface& s, int x, int y) {
  std::array<uint8_t, 4> v;
  std::memcpy(v.data(), s.Row(y) + 4 * x, 4);
  return v;
}

std::unique_ptr<CSurface> Blank(int w, int h, uint8_t grey = 0x40, bool plane = false) {
  auto s = std::make_unique<CSurface>();
  EXPECT_TRUE(s->Create32(w, h));
  s->Fill(grey, grey, grey, 0x11);
  if (plane) {
    EXPECT_TRUE(s->CreateAlphaPlane(w, h, true));
  }
  return s;
}

TEST(SurfaceText, AdvanceIsHalfTheHeightPerByte) {
  auto font = BoxFont(16);
  EXPECT_EQ(CSurface::TextAdvance(*font, "A", 1, 16), 8);
  EXPECT_EQ(CSurface::TextAdvance(*font, "\x93\xFA", 2, 16), 16);
  EXPECT_EQ(CSurface::TextAdvance(*font, "A", 1, 15), 7);  // truncated
  auto s = Blank(100, 20);
  // "A" + 日 + "b": 8 + 16 + 8, independent of the font's own widths.
  EXPECT_EQ(s->DrawText(0, 0, 0, *font, 16, "A\x93\xFA" "b", false), 32);
  EXPECT_EQ(s->DrawTextSpaced(0, 0, 0, *font, 16, "A\x93\xFA" "b", false, 3), 41);
  EXPECT_EQ(s->DrawText(0, 0, 0, *font, 16, "", false), 0);
  // A lead byte at the very end stands alone.
  EXPECT_EQ(s->DrawText(0, 0, 0, *font, 16, "A\x93", false), 16);
}

TEST(SurfaceText, PlainTextInkAndShadow) {
  auto font = BoxFont(16);
  auto s = Blank(60, 24);
  // Box glyph of "A" at (10, 4): ink columns 11..16, rows 5..18 (cell 16, inset 1).
  s->DrawTextRgb(10, 4, 0xFF, 0x80, 0x00, *font, 16, "A", false);
  EXPECT_EQ(Px(*s, 11, 5), (std::array<uint8_t, 4>{0x00, 0x80, 0xFF, 0}));
  EXPECT_EQ(Px(*s, 16, 18), (std::array<uint8_t, 4>{0x00, 0x80, 0xFF, 0}));
  EXPECT_EQ(Px(*s, 10, 5), (std::array<uint8_t, 4>{0x40, 0x40, 0x40, 0x11}));
  EXPECT_EQ(Px(*s, 17, 5), (std::array<uint8_t, 4>{0x40, 0x40, 0x40, 0x11}));
  EXPECT_EQ(Px(*s, 11, 19), (std::array<uint8_t, 4>{0x40, 0x40, 0x40, 0x11}));

  auto t = Blank(60, 24);
  t->DrawTextShadow(10, 4, MakeColorRef(255, 255, 255), MakeColorRef(0, 0, 255), *font, 16, "A",
                    true);
  EXPECT_EQ(Px(*t, 18, 19), (std::array<uint8_t, 4>{255, 0, 0, 0}));     // shadow at +2, +1
  EXPECT_EQ(Px(*t, 16, 18), (std::array<uint8_t, 4>{255, 255, 255, 0}));  // text over it
  // Text that runs off every edge is cut, never written outside.
  t->DrawText(-5, -10, 0, *font, 16, "AAAAAAAAAAAAAAAA", false);
  t->DrawText(55, 20, 0, *font, 16, "\x93\xFA", true);
}

TEST(SurfaceText, SmoothTextKeepsBackgroundAndFillsInterior) {
  auto font = BoxFont(16);
  auto s = Blank(40, 30, 0x20);
  s->DrawText(4, 4, MakeColorRef(200, 100, 0), *font, 16, "A", true);
  EXPECT_EQ(Px(*s, 8, 10)[2], 200);  // interior: every sample inked
  EXPECT_EQ(Px(*s, 8, 10)[1], 100);
  EXPECT_EQ(Px(*s, 30, 25)[0], 0x20);  // far away: untouched
  // The cell's corner: one of its four samples is inked.
  EXPECT_EQ(Px(*s, 4, 4)[0], (3 * 0x20 + 0) >> 2);
  EXPECT_EQ(Px(*s, 4, 4)[2], (3 * 0x20 + 200) >> 2);
  EXPECT_EQ(s->DrawTextSupersampled(*font, 38, 28, 0, "A", 1), 0);  // cut at the edge
}

TEST(SurfaceText, AlphaReductionCoverageTable) {
  // A 4 x 3 surface; its work picture is 8 x 6 bits, one byte a row.
  auto s = Blank(4, 3, 0x40, true);
  std::memset(s->AlphaPlane(), 7, 12);
  uint8_t work[6] = {};
  // Output row 0: pixel 0 has 1 bit, pixel 1 two, pixel 2 three, pixel 3 four.
  work[0] = 0b10'10'11'11;
  work[1] = 0b00'10'10'11;
  s->ReduceTextCoverage(work, 1, MakeColorRef(1, 2, 3), 0, false);
  const uint8_t expect[4] = {128, 170, 212, 255};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(s->AlphaPlane()[x], expect[x]) << x;
    EXPECT_EQ(Px(*s, x, 0), (std::array<uint8_t, 4>{3, 2, 1, expect[x]}));
  }
  EXPECT_EQ(s->AlphaPlane()[4], 7);  // no coverage: kept
  // The bottom row never gets text, even with ink in its work rows.
  uint8_t bottom[6] = {0, 0, 0, 0, 0xFF, 0xFF};
  s->ReduceTextCoverage(bottom, 1, 0, 0, false);
  EXPECT_EQ(s->AlphaPlane()[8], 7);
  EXPECT_EQ(Px(*s, 0, 2), (std::array<uint8_t, 4>{0x40, 0x40, 0x40, 0x11}));
}

TEST(SurfaceText, AlphaReductionShadow) {
  auto s = Blank(5, 5, 0x40, true);
  uint8_t work[10 * 2] = {};  // 10 x 10 bits, 2 bytes a row
  work[0] = 0x80;             // a lone text pixel at (0, 0), coverage 1
  s->ReduceTextCoverage(work, 2, MakeColorRef(255, 255, 255), MakeColorRef(9, 8, 7), true);
  EXPECT_EQ(s->AlphaPlane()[0], 128);
  EXPECT_EQ(s->AlphaPlane()[2 * 5 + 2], 128);
  EXPECT_EQ(Px(*s, 2, 2), (std::array<uint8_t, 4>{7, 8, 9, 128}));
  // Text written later (a lower row) replaces the shadow.
  uint8_t both[10 * 2] = {};
  both[0] = 0x80;
  both[4 * 2] = 0x0C;  // work row 4: output pixel (2, 2), coverage 2
  s->ReduceTextCoverage(both, 2, MakeColorRef(255, 255, 255), MakeColorRef(9, 8, 7), true);
  EXPECT_EQ(Px(*s, 2, 2), (std::array<uint8_t, 4>{255, 255, 255, 170}));
  // Shadows past the right or bottom edge are not written.
  uint8_t edge[10 * 2] = {};
  edge[2 * 6 + 1] = 0xC0;  // work row 6: output pixel (4, 3); its shadow would be at (6, 5)
  s->ReduceTextCoverage(edge, 2, 0, 0, true);
  EXPECT_EQ(s->AlphaPlane()[3 * 5 + 4], 170);
}

TEST(SurfaceText, DrawTextAlphaNeedsPlane) {
  auto font = BoxFont(16);
  auto s = Blank(40, 20);
  EXPECT_EQ(s->DrawTextAlpha(0, 0, 0xFFFFFF, 0, *font, 16, "AB", false), 0);
  EXPECT_EQ(Px(*s, 5, 8), (std::array<uint8_t, 4>{0x40, 0x40, 0x40, 0x11}));
  auto p = Blank(40, 20, 0x40, true);
  EXPECT_EQ(p->DrawTextAlpha(2, 1, MakeColorRef(10, 20, 30), 0, *font, 16, "AB", true), 16);
  EXPECT_EQ(p->AlphaPlane()[8 * 40 + 5], 255);  // inside the first box
  EXPECT_EQ(Px(*p, 5, 8), (std::array<uint8_t, 4>{30, 20, 10, 255}));
  EXPECT_EQ(p->AlphaPlane()[8 * 40 + 30], 0);   // past the text
  EXPECT_EQ(p->AlphaPlane()[19 * 40 + 5], 0);   // the bottom row
}

// ---- The installed Japanese font ---------------------------------------------------------------

struct InkBox {
  int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

InkBox Ink(const CSurface& s, int x0, int x1) {
  InkBox b;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (s.Row(y)[4 * x + 2] > 0x80) {
        ++b.count;
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

TEST(SurfaceText, JapaneseGothicInkWhereTheCharactersAre) {
  plat::FontSpec desc;
  desc.height = 24;
  desc.charSet = plat::kCharSetShiftJis;
  desc.face = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
  auto font = plat::Font::Create(desc);
  if (!font) GTEST_SKIP() << "no Japanese font installed";
  EXPECT_EQ(font->Metrics().Height(), 24);  // a positive height is the cell height

  auto s = std::make_unique<CSurface>();
  ASSERT_TRUE(s->Create32(120, 40));
  // 日本 then ASCII "A": advances 24, 24, 12 with language 0.
  EXPECT_EQ(s->DrawTextRgb(10, 8, 255, 0, 0, *font, 24, "\x93\xFA\x96\x7B" "A", false), 60);
  const InkBox first = Ink(*s, 0, 34), second = Ink(*s, 34, 58), third = Ink(*s, 58, 120);
  EXPECT_GT(first.count, 40);
  EXPECT_GT(second.count, 40);
  EXPECT_GT(third.count, 10);
  // Each character's ink lies inside its own cell.
  EXPECT_GE(first.left, 10);
  EXPECT_LE(first.right, 33);
  EXPECT_GE(second.left, 34);
  EXPECT_LE(second.right, 57);
  EXPECT_GE(third.left, 58);
  EXPECT_LE(third.right, 70);
  for (const InkBox& b : {first, second, third}) {
    EXPECT_GE(b.top, 8);
    EXPECT_LE(b.bottom, 8 + 24);
  }

  // Bold and italic are synthesised when the face has neither.
  plat::FontSpec boldSpec = desc;
  boldSpec.weight = 700;
  auto bold = plat::Font::Create(boldSpec);
  ASSERT_TRUE(bold);
  auto b = std::make_unique<CSurface>();
  ASSERT_TRUE(b->Create32(120, 40));
  b->DrawTextRgb(10, 8, 255, 0, 0, *bold, 24, "\x93\xFA", false);
  EXPECT_GT(Ink(*b, 0, 120).count, first.count + first.count / 10);

  plat::FontSpec italicSpec = desc;
  italicSpec.italic = true;
  auto italic = plat::Font::Create(italicSpec);
  ASSERT_TRUE(italic);
  auto it = std::make_unique<CSurface>();
  ASSERT_TRUE(it->Create32(120, 40));
  it->DrawTextRgb(10, 8, 255, 0, 0, *italic, 24, "\x93\xFA", false);
  int differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) differ += (it->Row(y)[4 * x + 2] > 0x80) != (s->Row(y)[4 * x + 2] > 0x80);
  EXPECT_GT(differ, 20);

  // A negative height is the character height: a smaller cell than the same positive one.
  plat::FontSpec em = desc;
  em.height = -24;
  auto emFont = plat::Font::Create(em);
  ASSERT_TRUE(emFont);
  EXPECT_GT(emFont->Metrics().Height(), 24);
}

}  // namespace
