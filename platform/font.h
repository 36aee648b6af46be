#pragma once
// Fonts for the engine's text: a face found through fontconfig for a language's character set,
// sized as the platform the games were made for sized them, glyphs rasterised by FreeType.
//
// Sizes follow the logical-font rules of that platform:
//   - height > 0: the cell height (ascent + descent of the face) in pixels;
//   - height < 0: the character height (the em size) in pixels;
//   - height = 0: a default of 16 pixels of cell height.
//   - width > 0 narrows or widens the glyphs so that the face's average character width is that
//     many pixels; 0 keeps the natural width.
// A weight of 600 or more asks for bold and italic asks for a slanted face; when the face found
// has neither, they are synthesised (the outline emboldened, sheared).
//
// Glyphs come from a GlyphSource: the FreeType one for real fonts, or one a test supplies so that
// text layout can be checked without depending on which fonts a machine has.
//
// Text reaches the fonts as code page bytes of the font's character set (code page 932 for
// Japanese); one character is one or two bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Character sets (the platform's numbers) and the code page each implies.
enum : int32_t {
  kCharSetAnsi = 0,
  kCharSetShiftJis = 128,
  kCharSetHangul = 129,
  kCharSetGb2312 = 134,
  kCharSetBig5 = 136,
};
// "CP932" for 128 and so on; "CP1252" for the rest.
const char* CodePageForCharSet(int32_t charSet);
// The fontconfig language ("ja", "ko", "zh-cn", "zh-tw"; "en" for the rest).
const char* LanguageForCharSet(int32_t charSet);

struct FontSpec {
  int32_t height = 0;
  int32_t width = 0;
  int32_t weight = 400;  // 400 normal, 700 bold
  bool italic = false;
  int32_t charSet = kCharSetShiftJis;
  std::string face;  // in the character set's code page, as the games name faces; may be empty
};

struct FontMetrics {
  int32_t ascent = 0;   // pixels above the baseline
  int32_t descent = 0;  // pixels below it
  int32_t Height() const { return ascent + descent; }
};

// One glyph's coverage, placed relative to the pen: the pen is at the left of the character
// cell on its baseline; the image's top-left pixel is at (pen.x + left, baseline - top).
struct GlyphImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t advance = 0;  // pixels to the next character
  // 1 byte a pixel: 0 (no ink) .. 255 (full ink). Monochrome glyphs use only 0 and 255.
  std::vector<uint8_t> coverage;
  uint8_t At(int32_t x, int32_t y) const {
    return coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // Metrics of the face at the desc's size.
  virtual FontMetrics Metrics(const FontSpec& desc) = 0;
  // Rasterises one Unicode character at the desc's size: monochrome (mono true) or with grey
  // levels. A character the face lacks still gives an advance (its missing-glyph box or 0) and
  // true; false only when nothing can be produced.
  virtual bool Render(char32_t ch, const FontSpec& desc, bool mono, GlyphImage& out) = 0;
  // The family actually used (UTF-8), for diagnostics.
  virtual std::string FamilyName() const = 0;
};

// Converts one character's code page bytes to Unicode (iconv), for one character set.
class CodePageDecoder {
 public:
  explicit CodePageDecoder(int32_t charSet);
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;
  // U+FFFD for bytes that are not a character.
  char32_t Decode(const char* bytes, size_t length);

 private:
  void* cd_ = nullptr;  // iconv_t
};

class Font {
 public:
  // A face found through fontconfig for desc.face and the character set's language (falling
  // back to any face that covers the language); null when no usable face exists.
  static std::unique_ptr<Font> Create(const FontSpec& desc);
  // A font over a given glyph source (tests).
  static std::unique_ptr<Font> CreateWithSource(const FontSpec& desc,
                                                std::shared_ptr<GlyphSource> source);
  ~Font();

  // The same face at another size or style (no new search).
  std::unique_ptr<Font> WithSpec(const FontSpec& desc) const;
  const FontSpec& Desc() const { return spec_; }
  FontMetrics Metrics() const;
  GlyphSource& Source() const { return *source_; }

  // The character of `length` code page bytes (1 or 2) as Unicode.
  char32_t DecodeChar(const char* bytes, size_t length) const;
  bool Glyph(const char* bytes, size_t length, bool mono, GlyphImage& out) const;
  // Width of the characters of `length` bytes (the sum of their advances) and the cell height.
  int32_t ExtentWidth(const char* bytes, size_t length) const;
  int32_t ExtentHeight() const { return Metrics().Height(); }

 private:
  Font(const FontSpec& desc, std::shared_ptr<GlyphSource> source);
  FontSpec spec_;
  std::shared_ptr<GlyphSource> source_;
  std::unique_ptr<CodePageDecoder> decoder_;
};

// Box glyphs for tests: every character is a filled rectangle inset by one pixel from a cell of
// height x (height / 2 for one-byte characters of code below 0x80, else height) with the ascent
// at four fifths of the cell; the space character has no ink.
class BoxGlyphSource : public GlyphSource {
 public:
  FontMetrics Metrics(const FontSpec& desc) override;
  bool Render(char32_t ch, const FontSpec& desc, bool mono, GlyphImage& out) override;
  std::string FamilyName() const override { return "box"; }
  static int32_t CellHeight(const FontSpec& desc);
};

}  // namespace plat
