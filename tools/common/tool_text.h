#pragma once
// Small parsers for the tools' command lines: lists split at a separator, colours in hexadecimal
// and lists of decimal numbers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tooltext {

inline std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

// RRGGBB (opaque: alpha 0xFF) or AARRGGBB, as 0xAARRGGBB.
inline bool ParseColour(const std::string& s, uint32_t& out) {
  if (s.size() != 6 && s.size() != 8) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  if (*end) return false;
  out = static_cast<uint32_t>(v) | (s.size() == 6 ? 0xFF000000u : 0u);
  return true;
}

// Exactly n decimal numbers separated by commas.
inline bool ParseInts(const std::string& s, size_t n, std::vector<long>& out) {
  out.clear();
  for (const std::string& p : Split(s, ',')) {
    char* end = nullptr;
    out.push_back(std::strtol(p.c_str(), &end, 10));
    if (p.empty() || *end) return false;
  }
  return out.size() == n;
}

}  // namespace tooltext
