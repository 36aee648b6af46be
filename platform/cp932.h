#pragma once
// Code page 932 (Japanese Shift JIS as the platform's run-time knew it): lead and trail bytes and
// conversion to and from UTF-8 at the platform's edge.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Lead bytes 0x81-0x9F and 0xE0-0xFC; trail bytes 0x40-0x7E and 0x80-0xFC.
constexpr bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsCp932TrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
// Byte width (1 or 2) of the character at pos; 1 for a lead byte without a valid trail byte.
size_t Cp932CharWidth(std::string_view text, size_t pos);

// Strict conversions: false (out holds what converted before the fault) on a byte sequence that
// is not valid in the source or has no form in the target.
bool Cp932ToUtf8(std::string_view cp932, std::string& out);
bool Utf8ToCp932(std::string_view utf8, std::string& out);
// Lenient forms for display: every unconvertible character becomes '?'.
std::string Cp932ToUtf8Lossy(std::string_view cp932);
std::string Utf8ToCp932Lossy(std::string_view utf8);

}  // namespace plat
