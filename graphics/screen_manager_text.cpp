// Text drawn straight into pages and surfaces: the script's rich text (colours, variables as
// numbers, text runs), a save slot's title wrapped over lines, and the panels' captions. They
// share the screen manager's text state: colour, font height, bold and italic, the wrapped-text
// layout and the smooth flag.

#include <algorithm>
#include <cstring>

#include "core/game_rect.h"
#include "core/game_settings.h"
#include "core/language.h"
#include "core/text_run.h"
#include "graphics/rich_text.h"
#include "graphics/screen_manager.h"

namespace {

// The font of the text state's language record at a height and style. Without a record, or
// when its font cannot be made, the default font draws; null only when no font exists at all.
const plat::Font* TextFont(CScreenManager& sm, int32_t height, bool bold) {
  ScreenHost& host = sm.Env();
  if (const FontRecord* record = host.LanguageFont()) {
    const plat::FontSpec spec = LanguageFontSpec(*record, height, bold, sm.m_italic != 0);
    if (const plat::Font* font = sm.m_textFonts.Get(spec, host)) return font;
  }
  return sm.m_textFonts.Get(plat::FontSpec{}, host);
}

// Whether a unit is the character the decoder makes of an unescaped backslash right before the
// run's end (its bytes hold that one backslash, after dropped 0x7F bytes; an escaped backslash
// holds two).
bool LoneEscapeAtEnd(const TextRunUnit& unit, const uint8_t* at, const uint8_t* end) {
  constexpr uint8_t kBackslash = 0x5C;
  if (unit.kind != TextRunUnit::Character || unit.literal || unit.consumed == 0) return false;
  const uint8_t* last = at + unit.consumed;
  if (last[-1] != kBackslash || std::count(at, last, kBackslash) != 1) return false;
  return last == end || *last == 0;
}

// The bytes of a line of wrapped text, its NUL included.
constexpr size_t kLineBytes = 256;

}  // namespace

void CScreenManager::SetFontHeight(int32_t height) {
  if (height > 0) m_fontHeight = height;
}

void CScreenManager::SetFontStyle(bool bold, bool italic) {
  m_bold = bold ? 1 : 0;
  m_italic = italic ? 1 : 0;
}

void CScreenManager::SetTextLayout(int32_t lineLength, int32_t firstIndentedLine, int32_t indent,
                                   int32_t limit, int32_t smooth) {
  m_lineLength = lineLength;
  m_firstIndentLine = firstIndentedLine;
  m_indent = indent;
  m_textLimit = limit;
  m_textSmooth = smooth;
}

void CScreenManager::DrawRichText(int32_t page, int32_t x, int32_t y, const uint8_t* text,
                                  size_t length) {
  CSurface* surface = GetPage(page);
  if (!surface) return;
  const plat::Font* font = TextFont(*this, m_fontHeight, m_bold != 0);
  const bool smooth = m_textSmooth != 0;
  int32_t fixedAdvance = 0;
  int64_t pen = x;
  // One character (or a unit of a number) at the pen, with the call's fixed advance in force.
  auto draw = [&](const char* unit, bool number) {
    if (!font) return;
    const int32_t before = SwapFixedAdvanceFlag(fixedAdvance);
    const int32_t px = rectutil::Saturate(pen);
    const uint8_t red = m_textColour[2], green = m_textColour[1], blue = m_textColour[0];
    pen += number ? surface->DrawTextRgb(px, y, red, green, blue, *font, m_fontHeight, unit, smooth)
                  : surface->DrawText(px, y, MakeColorRef(red, green, blue), *font, m_fontHeight,
                                      unit, smooth);
    SwapFixedAdvanceFlag(before);
  };

  // Every byte read counts against the length, operands and runs included: a code whose
  // operands the length cuts short ends the program, and a run ends where the bytes do.
  size_t pos = 0;
  while (text && pos < length) {
    const uint8_t code = text[pos++];
    const size_t left = length - pos;
    if (code == RichTextEnd) break;
    if (code == RichTextColour) {
      if (left < 3) break;
      m_textColour[2] = text[pos];
      m_textColour[1] = text[pos + 1];
      m_textColour[0] = text[pos + 2];
      pos += 3;
    } else if (code == RichTextFixedAdvance) {
      fixedAdvance = fixedAdvance ? 0 : 1;
    } else if (code == RichTextVariable) {
      if (left < 5) break;
      const int32_t index = text[pos] | (text[pos + 1] << 8);
      char number[kFormattedVariableBytes];
      FormatVariable(index, text[pos + 2], text[pos + 3], number, text[pos + 4]);
      pos += 5;
      // Two bytes at a time: a full-width digit, or two half-width ones; a last byte alone.
      for (size_t i = 0; number[i]; i += 2) {
        const char unit[3] = {number[i], number[i + 1], '\0'};
        draw(unit, true);
        if (!number[i + 1]) break;
      }
    } else if (code == RichTextRun) {
      while (pos < length) {
        const TextRunUnit unit = DecodeTextRunUnit(text + pos, length - pos);
        const size_t at = pos;
        pos += std::max<size_t>(unit.consumed, 1);
        if (unit.kind == TextRunUnit::End) break;
        // Unlike a message window, text drawn into a page shows nothing for a backslash left to
        // escape the run's end: the run just ends.
        if (LoneEscapeAtEnd(unit, text + at, text + length)) continue;
        draw(unit.bytes, false);
      }
    }
  }

  RepaintPage(page, ToWindow({rectutil::Saturate(int64_t{x} - 2), rectutil::Saturate(int64_t{y} - 2),
                              rectutil::Saturate(pen + 2),
                              rectutil::Saturate(int64_t{y} + m_fontHeight + 2)}));
}

void CScreenManager::FormatVariable(int32_t index, int32_t digits, int32_t pad,
                                    char (&buffer)[kFormattedVariableBytes], int32_t halfWidth) {
  buffer[0] = '\0';
  const bool fullWidth = LanguageIndex == 0 && halfWidth == 0;
  if (!fullWidth && !(LanguageIndex >= 0 && LanguageIndex <= 3)) return;
  const int64_t value = Env().GetVariable(index);
  // 64 bits, so that the smallest value has a magnitude too; 0 is one digit.
  uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
  uint8_t decimal[20];
  int32_t count = 0;
  do {
    decimal[count++] = static_cast<uint8_t>(magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const int32_t width = std::max(count, std::clamp(digits, 0, 255));

  size_t at = 0;
  auto put = [&](uint8_t lead, uint8_t trail, char single) {
    if (fullWidth) {
      buffer[at++] = static_cast<char>(lead);
      buffer[at++] = static_cast<char>(trail);
    } else {
      buffer[at++] = single;
    }
  };
  if (value < 0) put(0x81, 0x7C, '-');
  for (int32_t position = width - 1; position >= 0; --position) {
    if (position < count)
      put(0x82, static_cast<uint8_t>(0x4F + decimal[position]), static_cast<char>('0' + decimal[position]));
    else if (pad != 0)
      put(0x82, 0x4F, '0');
    else
      put(0x81, 0x40, ' ');
  }
  buffer[at] = '\0';
}

void CScreenManager::DrawWrappedText(int32_t page, int32_t x, int32_t y, std::string_view text) {
  CSurface* surface = GetPage(page);
  text = text.substr(0, text.find('\0'));
  // A line length below 1 has no lines to cut (it would divide by zero).
  if (!surface || text.empty() || m_lineLength < 1) return;
  const plat::Font* font = TextFont(*this, m_fontHeight, m_bold != 0);
  if (!font) return;
  const ColorRef colour = MakeColorRef(m_textColour[2], m_textColour[1], m_textColour[0]);
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(text.size()), m_textLimit);
  const int64_t lines = n / m_lineLength + 1;
  const int64_t step = int64_t{m_fontHeight} + 2;
  size_t at = 0;
  int32_t widest = 0;
  for (int64_t i = 0; i < lines; ++i) {
    char line[kLineBytes] = {};
    size_t used = 0;
    const bool indented = i >= m_firstIndentLine;
    if (indented)
      for (int32_t k = 0; k < m_indent && used + 1 < kLineBytes; ++k) line[used++] = ' ';
    // An indent as long as the line takes no text; the position never moves back.
    const int64_t take = std::max<int64_t>(indented ? int64_t{m_lineLength} - m_indent : m_lineLength, 0);
    for (int64_t k = 0; k < take && at + k < text.size() && used + 1 < kLineBytes; ++k)
      line[used++] = text[at + k];
    at = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(at) + take, static_cast<int64_t>(text.size())));
    widest = std::max(widest, surface->DrawText(x, rectutil::Saturate(y + i * step), colour, *font,
                                                m_fontHeight, line, m_textSmooth != 0));
  }
  // The lines drawn, with the margin the rich text's repaint has.
  if (lines > 0)
    RepaintPage(page, ToWindow({rectutil::Saturate(int64_t{x} - 2), rectutil::Saturate(int64_t{y} - 2),
                                rectutil::Saturate(int64_t{x} + widest + 2),
                                rectutil::Saturate(int64_t{y} + lines * step + 2)}));
}

bool CScreenManager::DrawTextOnSurface(CSurface* surface, int32_t x, int32_t y, const char* text,
                                       bool smooth, GameRect* out, int32_t height, uint32_t colour,
                                       bool bold) {
  return DrawTextOnSurfaceStyled(surface, x, y, text, smooth, out, height, colour, 0, 0, bold);
}

bool CScreenManager::DrawTextOnSurfaceStyled(CSurface* surface, int32_t x, int32_t y,
                                             const char* text, bool smooth, GameRect* out,
                                             int32_t height, uint32_t colour, int32_t spacing,
                                             int32_t extraHeight, bool bold) {
  if (!surface || !text || !out) return false;
  if (const plat::Font* font = TextFont(*this, height, bold))
    surface->DrawTextSpacedRgb(x, y, static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour), *font, height, text, smooth, spacing);
  const int64_t bytes = static_cast<int64_t>(std::strlen(text));
  *out = {x, y, rectutil::Saturate(int64_t{x} + int64_t{height} * bytes),
          rectutil::Saturate(int64_t{y} + height + extraHeight)};
  return true;
}
