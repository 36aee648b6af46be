#pragma once
// How a data set finds its members: the base path and its numbered siblings.

#include <cstdint>
#include <string>
#include <string_view>

#include "data/data_source.h"

// The name of member index of a set: the base itself for 0, else the base with the number
// inserted before the last component's extension (the program's bases have none, so it is the
// base followed by the number: GGD, GGD1, GGD2, ...).
std::string MemberPath(std::string_view base, uint32_t index);

// How many members exist: base, base1, base2, ... up to the first one missing (a file or a folder
// counts), at most 10000.
uint32_t CountNumberedFiles(std::string_view base);

// What member index is: missing, a folder, or a pack of either format (by its first 8 bytes). A
// file that cannot be opened counts as missing.
DataSourceKind ProbeDataSource(std::string_view base, uint32_t index);
