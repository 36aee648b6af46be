/*
 * Turns a font description and code page bytes into glyph images and text widths. Font::Create has
 * fontconfig pick a face file, which a FreeType glyph source opens; Font joins that source to a
 * decoder for its character set. Glyph and ExtentWidth first decode bytes to one Unicode
 * character, then call the source's Render with the font's own spec. One source may serve several
 * Font objects, so the FreeType source sets the face's size again at each Metrics or Render call
 * whenever it differs. A box-drawing source can take FreeType's place behind the same interface.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <cstring>

namespace plat {

const char* CodePageForCharSet(int32_t charSet) {
  switch (charSet) {
    case kCharSetShiftJis: return "CP932";
    case kCharSetHangul: return "CP949";
    case kCharSetGb2312: return "CP936";
    case kCharSetBig5: return "CP950";
    default: return "CP1252";
  }
}

// The cases must stay in step with CodePageForCharSet: one number chooses both how the bytes are
// decoded and which language the face has to cover.
const char* LanguageForCharSet(int32_t charSet) {
  switch (charSet) {
    case kCharSetShiftJis: return "ja";
    case kCharSetHangul: return "ko";
    case kCharSetGb2312: return "zh-cn";
    case kCharSetBig5: return "zh-tw";
    default: return "en";
  }
}

// ---- Code page conversion -------------------------------------------------------------------

CodePageDecoder::CodePageDecoder(int32_t charSet) {
  iconv_t cd = iconv_open("UTF-32LE", CodePageForCharSet(charSet));
  // iconv_open reports failure as (iconv_t)-1, not null. It is stored as null so that the
  // destructor and Decode need only a null test.
  cd_ = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
}

CodePageDecoder::~CodePageDecoder() {
  if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

char32_t CodePageDecoder::Decode(const char* bytes, size_t length) {
  if (!bytes || length == 0 || length > 2) return U'\uFFFD';
  // ASCII never reaches iconv, so it decodes even when no converter could be opened, and byte 0x5C
  // stays U+005C in every character set.
  if (length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80)
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[0]));
  if (!cd_) return U'\uFFFD';
  // Puts the converter back in its initial state, so that a failed earlier call cannot affect this
  // character.
  iconv(static_cast<iconv_t>(cd_), nullptr, nullptr, nullptr, nullptr);
  char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
  unsigned char out[8] = {};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = length, ol = sizeof out;
  // A conversion counts only if it reports no error, consumes every input byte and yields at least
  // one four-byte unit. A lone lead byte therefore ends as U+FFFD.
  if (iconv(static_cast<iconv_t>(cd_), &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 ||
      sizeof out - ol < 4)
    return U'\uFFFD';
  // The bytes are joined by hand from the little-endian output, so the host's byte order does not
  // matter: 42 30 00 00 gives U+3042.
  return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                               (static_cast<uint32_t>(out[3]) << 24));
}

namespace {

// The face name as UTF-8 for fontconfig; empty when it does not convert.
std::string FaceToUtf8(const std::string& face, int32_t charSet) {
  if (face.empty()) return {};
  iconv_t cd = iconv_open("UTF-8", CodePageForCharSet(charSet));
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = face;
  // Leaves room for four UTF-8 bytes per input byte. The string is cut afterwards to what was
  // written: a two-byte character gets a 12-byte buffer, and if 3 bytes are used, 9 are left over
  // and the size becomes 3.
  std::string out(in.size() * 4 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // An unconvertible name becomes empty, which makes FindFace skip the search by family instead of
  // failing.
  if (r == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - ol);
  return out;
}

// ---- FreeType glyphs -------------------------------------------------------------------------

// Glyphs larger than this (in pixels a side) are drawn at this size: sizes come from scripts, and
// the smoothing work pictures grow with the square of it.
constexpr double kMaxPixelSize = 1024.0;

class FreeTypeGlyphSource : public GlyphSource {
 public:
  // The face belongs to the library, so it is released first. Both tests matter because Open can
  // fail halfway and leave either one null.
  ~FreeTypeGlyphSource() override {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  bool Open(const std::string& file, int index, bool bold, bool italic, std::string family) {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return false;
    }
    if (FT_New_Face(library_, file.c_str(), index, &face_) != 0) {
      face_ = nullptr;
      return false;
    }
    if (!FT_IS_SCALABLE(face_)) return false;
    // What the face itself is: fontconfig reports the style it was asked for when it plans to
    // synthesise one, so its answer cannot tell a real bold face from a regular one.
    (void)bold;
    (void)italic;
    faceBold_ = (face_->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    faceItalic_ = (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    family_ = std::move(family);
    return true;
  }

  FontMetrics Metrics(const FontSpec& desc) override {
    FontMetrics m;
    Sized(desc, &m);
    return m;
  }

  bool Render(char32_t ch, const FontSpec& desc, bool mono, GlyphImage& out) override {
    out = GlyphImage{};
    if (!Sized(desc, nullptr)) return false;
    const FT_UInt index = FT_Get_Char_Index(face_, ch);
    // Embedded bitmaps are refused so that the slot holds an outline, which the synthetic slant
    // below needs.
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face_, index, flags) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    // Synthesis applies only when the face lacks the style itself, otherwise a real bold face
    // would be thickened twice. The limit of 600 matches the one FindFace uses for its request.
    if (desc.weight >= 600 && !faceBold_) FT_GlyphSlot_Embolden(slot);
    if (desc.italic && !faceItalic_) FT_GlyphSlot_Oblique(slot);
    // The advance is in 1/64 pixel and is rounded to the nearest pixel: 672 (10.5 pixels) gives
    // 704 >> 6 = 11. It is read after emboldening, which can change it.
    out.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.width = static_cast<int32_t>(bm.width);
    out.height = static_cast<int32_t>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // A glyph without ink, such as a space, has a 0 by 0 bitmap; coverage stays empty and the call
    // still succeeds with its advance.
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int32_t y = 0; y < out.height; ++y) {
      // Rows are stepped by pitch, not width, because a bitmap row may be padded and a monochrome
      // one packs eight pixels in a byte.
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * out.width;
      for (int32_t x = 0; x < out.width; ++x) {
        // Monochrome pixels are stored with the leftmost in the highest bit: x = 10 reads byte 1
        // with mask 0x80 >> 2 = 0x20.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
          dst[x] = row[x];
      }
    }
    return true;
  }

  std::string FamilyName() const override { return family_; }

 private:
  // Sets the face's size for the desc (cell height for positive heights, character height for
  // negative ones) and gives its metrics.
  bool Sized(const FontSpec& desc, FontMetrics* metrics) {
    if (!face_) return false;
    const double upem = face_->units_per_EM ? face_->units_per_EM : 1000;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    double ascUnits = face_->ascender, descUnits = -face_->descender;
    // FreeType marks an absent OS/2 table with version 0xFFFF. When the table's Windows ascent and
    // descent are usable they replace the face's general ones, and they decide how a cell height
    // becomes an em size.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      ascUnits = os2->usWinAscent;
      descUnits = os2->usWinDescent;
    }
    // Keeps the division below from meeting a zero or negative cell.
    if (ascUnits + descUnits <= 0) {
      ascUnits = upem * 0.88;
      descUnits = upem * 0.12;
    }
    const int32_t height = desc.height == 0 ? 16 : desc.height;
    // With 1000 units per em, ascent 900 and descent 300, a height of 24 gives 24 * 1000 / 1200 =
    // 20 pixels per em, while -24 gives 24 directly.
    const double wanted =
        height > 0 ? height * upem / (ascUnits + descUnits) : -static_cast<double>(height);
    const double ppemY = std::clamp(wanted, 1.0, kMaxPixelSize);
    double ppemX = ppemY;
    if (desc.width > 0) {
      const double avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
      // Scales only horizontally: width 12 with an average character of 500 units in an em of 1000
      // gives 24 pixels per em across.
      ppemX = std::clamp(desc.width * upem / avg, 1.0, kMaxPixelSize);
    }
    // FreeType takes sizes in 1/64 point; at 72 dpi a point is a pixel, so multiplying by 64 is
    // enough.
    const FT_F26Dot6 cx = static_cast<FT_F26Dot6>(std::lround(ppemX * 64));
    const FT_F26Dot6 cy = static_cast<FT_F26Dot6>(std::lround(ppemY * 64));
    if (cx != sizeX_ || cy != sizeY_) {
      if (FT_Set_Char_Size(face_, cx, cy, 72, 72) != 0) return false;
      sizeX_ = cx;
      sizeY_ = cy;
    }
    if (metrics) {
      metrics->ascent = static_cast<int32_t>(std::lround(ascUnits * ppemY / upem));
      // For an unclamped cell height the descent is the remainder, so the two always add up to the
      // height asked for. Ascent 875 and descent 125 of 1000 at height 20 give 17.5 and 2.5:
      // rounded apart they would make 21, here they are 18 and 2.
      metrics->descent = height > 0 && ppemY == wanted ? height - metrics->ascent
                                    : static_cast<int32_t>(std::lround(descUnits * ppemY / upem));
    }
    return true;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool faceBold_ = false;
  bool faceItalic_ = false;
  std::string family_;
  // The size last set on the face, in 1/64 pixel. Zero means none yet; since sizes are clamped to
  // at least one pixel, the first call always sets one.
  FT_F26Dot6 sizeX_ = 0;
  FT_F26Dot6 sizeY_ = 0;
};

// A face for the desc: the named family when fontconfig finds one that covers the language, else
// the best face for the language alone.
std::shared_ptr<GlyphSource> FindFace(const FontSpec& desc) {
  // fontconfig keeps its configuration for the whole process; it is handed back at exit so that
  // nothing of it is left behind.
  static std::once_flag finiAtExit;
  std::call_once(finiAtExit, [] { std::atexit([] { FcFini(); }); });
  const char* lang = LanguageForCharSet(desc.charSet);
  const std::string family = FaceToUtf8(desc.face, desc.charSet);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool withFamily = attempt == 0;
    // With no usable family name the first pass is skipped and the search goes by language alone.
    if (withFamily && family.empty()) continue;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    if (withFamily)
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcPatternAddInteger(pattern, FC_WEIGHT, desc.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: they apply the user's configuration and
    // fill in the properties left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) continue;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcLangSet* has = nullptr;
    // fontconfig returns its nearest font even when that font lacks the language, so coverage is
    // checked here. The same language for another territory is accepted. The family returned is
    // not compared with the one requested.
    bool covers = FcPatternGetLangSet(match, FC_LANG, 0, &has) == FcResultMatch &&
                  FcLangSetHasLang(has, reinterpret_cast<const FcChar8*>(lang)) != FcLangDifferentLang;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    FcPatternGetString(match, FC_FAMILY, 0, &name);
    std::shared_ptr<GlyphSource> source;
    if (covers && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      auto ft = std::make_shared<FreeTypeGlyphSource>();
      if (ft->Open(reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_DEMIBOLD,
                   slant != FC_SLANT_ROMAN, name ? reinterpret_cast<const char*>(name) : ""))
        source = ft;
    }
    // The file and family strings belong to the match, so it is destroyed only after Open has used
    // the path and copied the family.
    FcPatternDestroy(match);
    if (source) return source;
  }
  return nullptr;
}

}  // namespace

// ---- Font -----------------------------------------------------------------------------------

Font::Font(const FontSpec& desc, std::shared_ptr<GlyphSource> source)
    : spec_(desc), source_(std::move(source)),
      decoder_(std::make_unique<CodePageDecoder>(desc.charSet)) {}

Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontSpec& desc) {
  std::shared_ptr<GlyphSource> source = FindFace(desc);
  if (!source) return nullptr;
  return std::unique_ptr<Font>(new Font(desc, std::move(source)));
}

std::unique_ptr<Font> Font::CreateWithSource(const FontSpec& desc,
                                             std::shared_ptr<GlyphSource> source) {
  if (!source) return nullptr;
  return std::unique_ptr<Font>(new Font(desc, std::move(source)));
}

// The glyph source is shared, not copied, and desc.face starts no search. The decoder is new, so a
// different character set in desc does change how bytes are read.
std::unique_ptr<Font> Font::WithSpec(const FontSpec& desc) const {
  return std::unique_ptr<Font>(new Font(desc, source_));
}

FontMetrics Font::Metrics() const { return source_->Metrics(spec_); }

char32_t Font::DecodeChar(const char* bytes, size_t length) const {
  return decoder_->Decode(bytes, length);
}

// Bytes that do not decode are still rendered, as whatever the source gives for U+FFFD.
bool Font::Glyph(const char* bytes, size_t length, bool mono, GlyphImage& out) const {
  return source_->Render(DecodeChar(bytes, length), spec_, mono, out);
}

int32_t Font::ExtentWidth(const char* bytes, size_t length) const {
  int32_t total = 0;
  size_t i = 0;
  while (i < length) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    bool lead = false;
    // In code page 932 the bytes 0xA1 to 0xDF are single-byte katakana, hence the gap between the
    // two lead ranges.
    if (spec_.charSet == kCharSetShiftJis)
      lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    else if (spec_.charSet != kCharSetAnsi)
      lead = b >= 0x81 && b <= 0xFE;
    // A lead byte at the end of the text or before a NUL counts as one byte, so the scan neither
    // reads past length nor swallows the NUL.
    const size_t n = lead && i + 1 < length && bytes[i + 1] != '\0' ? 2 : 1;
    GlyphImage g;
    // Advances are those of monochrome rendering. With box glyphs and a 16-pixel cell, bytes 41 82
    // A0 measure 8 + 16 = 24. A character that cannot be rendered adds nothing.
    if (source_->Render(DecodeChar(bytes + i, n), spec_, true, g)) total += g.advance;
    i += n;
  }
  return total;
}

// ---- Box glyphs -----------------------------------------------------------------------------

int32_t BoxGlyphSource::CellHeight(const FontSpec& desc) {
  if (desc.height == 0) return 16;
  // Widened to 64 bits before negation, because the lowest 32-bit value has no positive
  // counterpart. Here a negative height counts as the cell height too.
  const int64_t h = desc.height > 0 ? desc.height : -static_cast<int64_t>(desc.height);
  return static_cast<int32_t>(std::min<int64_t>(h, 1024));
}

FontMetrics BoxGlyphSource::Metrics(const FontSpec& desc) {
  const int32_t cell = CellHeight(desc);
  FontMetrics m;
  m.ascent = cell * 4 / 5;
  // Taken as the remainder so that integer division loses no pixel: a cell of 16 splits into 12
  // and 4.
  m.descent = cell - m.ascent;
  return m;
}

bool BoxGlyphSource::Render(char32_t ch, const FontSpec& desc, bool mono, GlyphImage& out) {
  out = GlyphImage{};
  const int32_t cell = CellHeight(desc);
  const int32_t w = ch < 0x80 ? cell / 2 : cell;
  out.advance = w;
  // A cell under three pixels has no room for ink inside the one-pixel border, so it yields only
  // its advance; at cell height 5 an ASCII character is 2 wide and stays blank.
  if (ch == U' ' || w < 3 || cell < 3) return true;
  out.width = w - 2;
  out.height = cell - 2;
  out.left = 1;
  // One pixel below the top of the cell: with a cell of 16 the ascent is 12 and top is 11, and the
  // 14 rows end one pixel above the cell's bottom.
  out.top = Metrics(desc).ascent - 1;
  out.coverage.assign(static_cast<size_t>(out.width) * out.height, 255);
  return true;
}

}  // namespace plat
