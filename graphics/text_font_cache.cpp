/*
 * Builds font specs from language records and looks fonts up by comparing specs field by field, so
 * a request that differs in one field gets its own entry.
 */
#include "graphics/text_font_cache.h"

#include <cstring>

#include "core/game_settings.h"
#include "graphics/screen_host.h"

namespace {

constexpr int32_t kBoldWeight = 900;
constexpr int32_t kNormalWeight = 400;

bool SameSpec(const plat::FontSpec& a, const plat::FontSpec& b) {
  return a.height == b.height && a.width == b.width && a.weight == b.weight && a.italic == b.italic &&
         a.charSet == b.charSet && a.face == b.face;
}

}  // namespace

plat::FontSpec LanguageFontSpec(const FontRecord& record, int32_t height, bool bold, bool italic) {
  plat::FontSpec spec;
  spec.height = height;
  spec.width = 0;
  spec.weight = bold ? kBoldWeight : kNormalWeight;
  spec.italic = italic;
  spec.charSet = record.CharSet;
  // The bounded length lets a name fill the whole array without a terminating zero.
  spec.face.assign(record.FaceName, strnlen(record.FaceName, sizeof record.FaceName));
  return spec;
}

const plat::Font* TextFontCache::Get(const plat::FontSpec& spec, ScreenHost& host) {
  if (host_ != &host) {
    entries_.clear();
    host_ = &host;
  }
  for (const Entry& e : entries_)
    if (SameSpec(e.spec, spec)) return e.font.get();
  // Hits do not reorder the list, so the front is the entry made first, not the least used.
  // Erasing it frees its font, so a returned pointer may not outlive a later call.
  if (entries_.size() >= kLimit) entries_.erase(entries_.begin());
  entries_.push_back(Entry{spec, host.CreateFont(spec)});
  return entries_.back().font.get();
}
