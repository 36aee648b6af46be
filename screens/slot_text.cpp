#include "screens/slot_text.h"

#include <cstdio>

#include "core/helpers.h"
#include "save/save_file.h"

namespace slottext {

namespace {

// The bytes of `text` from `pos` that fit one line before `end` (a newline or the text's end).
size_t FitLine(std::string_view text, size_t pos) {
  size_t i = pos;
  while (i < text.size() && text[i] != '\n') {
    const size_t width =
        IsCp932LeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i - pos + width > kLineBytes) break;
    i += width;
  }
  return i - pos;
}

}  // namespace

std::string DateLine(const SaveTime& t) {
  char line[64];
  std::snprintf(line, sizeof line, "%02d/%02d/%02d %02d:%02d:%02d", t.year % 100, t.month, t.day,
                t.hour, t.minute, t.second);
  return line;
}

std::string TitleLine(std::string_view title) {
  return std::string(title.substr(0, FitLine(title, 0)));
}

std::vector<std::string> TextLines(std::string_view text, size_t count) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (lines.size() < count) {
    if (pos >= text.size()) {
      lines.emplace_back();
      continue;
    }
    const size_t length = FitLine(text, pos);
    lines.emplace_back(text.substr(pos, length));
    pos += length;
    // A line full at 26 bytes ends there; a newline right after it begins the next, empty line.
    if (length < kLineBytes && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

}  // namespace slottext
