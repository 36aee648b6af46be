#pragma once
// The message the player sees when the picture set cannot be opened at start-up.

#include <string>
#include <string_view>

// The text, "%s" standing for the set's name.
inline constexpr char kLinkFileUnavailableFormat[] = "連結ファイル %s が使用できません。";

// The text filled with the set's name (code page 932 bytes, converted to UTF-8 here).
std::string FormatLinkFileUnavailable(std::string_view setName);
