#pragma once
// The fonts of the text drawn into pages and surfaces. Each drawing call asks for the font of
// its size and style; finding a face through fontconfig and opening it with FreeType costs far
// more than drawing a caption, so the fonts asked for are kept and handed out again. A font that
// could not be made is remembered as missing, so a machine without fonts does not search again
// on every call.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/font.h"

struct FontRecord;
class ScreenHost;

// The font of a language's record at a size and style: weight 900 when bold, else 400, the
// record's first face (at most its 30 bytes) and character set; height and italic as given.
plat::FontSpec LanguageFontSpec(const FontRecord& record, int32_t height, bool bold, bool italic);

class TextFontCache {
 public:
  // The font of `spec`, made through the host the first time; null when none can be made.
  const plat::Font* Get(const plat::FontSpec& spec, ScreenHost& host);

 private:
  struct Entry {
    plat::FontSpec spec;
    std::unique_ptr<plat::Font> font;  // null: it could not be made
  };
  // A game uses a handful of sizes and styles; past this the oldest go.
  static constexpr size_t kLimit = 16;
  std::vector<Entry> entries_;
  const ScreenHost* host_ = nullptr;  // the host the entries were made through
};
