#pragma once
// How the slot lists of the save and load screens put a slot's time stamp and texts into lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct SaveTime;

namespace slottext {

// The widest line of a slot's title or text, in bytes.
constexpr size_t kLineBytes = 26;

// "YY/MM/DD hh:mm:ss", the year in two digits.
std::string DateLine(const SaveTime& time);
// The title cut to one line.
std::string TitleLine(std::string_view title);
// The first `count` lines of a text: a line ends at a newline (dropped) or once it is as wide as
// a line; lines past the text's end are empty. No line ends inside a two-byte character: one that
// would be cut begins the next line instead.
std::vector<std::string> TextLines(std::string_view text, size_t count);

}  // namespace slottext
