/*
 * Reads single settings from an INI-style text file. Each call goes through Lookup, which reads
 * the whole file again and scans it line by line, so edits are seen at once and no state is shared
 * between calls. GetProfileString then applies the default and the size limit, while GetProfileInt
 * parses the text as a number.
 */
#include "platform/profile.h"
#include "platform/files.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace plat {

namespace {


std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The raw value of section/key, or nothing when the file, the section or the key is missing.
std::optional<std::string> Lookup(const std::string& path, const std::string& section, const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string_view rest(content);
  bool inSection = false;
  const std::string_view wantSection = Trim(section);
  const std::string_view wantKey = Trim(key);
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    // Without a final newline the last line runs to the end of the content, and the empty rest
    // ends the loop.
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // A header without a closing bracket takes the remainder of the line as its name.
      const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      // Set anew at each header, so a section that appears twice is searched in both places.
      inSection = EqualsNoCaseCp932(name, wantSection);
      continue;
    }
    if (!inSection) continue;
    // Splits at the first equals sign, so "a=b=c" gives the key "a" and the value "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (!EqualsNoCaseCp932(Trim(line.substr(0, eq)), wantKey)) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // The length test keeps a lone quote character from counting as both ends of a pair. Blanks
    // inside the quotes survive, since trimming came before.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\''))) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::string GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& def, size_t size) {
  std::string value;
  if (auto found = Lookup(path, section, key)) {
    value = std::move(*found);
  } else {
    // The platform strips trailing blanks from the default too.
    value = def;
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  }
  if (size == 0) return std::string();
  // One byte is left for the terminator of the caller's buffer: size 5 keeps at most 4 bytes.
  if (value.size() > size - 1) value.resize(size - 1);
  return value;
}

int GetProfileInt(const std::string& path, const std::string& section, const std::string& key, int def) {
  const auto value = Lookup(path, section, key);
  if (!value) return def;
  // Trimmed again because blanks inside quotes are still there, as in " 7".
  std::string_view s = Trim(*value);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  uint32_t n = 0;  // wraps on overflow as the platform's parser did
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10u + static_cast<uint32_t>(c - '0');
  }
  // Negation is done unsigned, where wrapping is defined: "-12abc" gives -12, and "4294967297"
  // wraps to 1.
  return static_cast<int>(negative ? 0u - n : n);
}

}  // namespace plat
