#pragma once
// Reading a whole entry of one of the main window's data sets.

#include <cstdint>
#include <string>
#include <vector>

// The entry `name` of the "DATA" set; false when there is no such set or entry.
bool LoadOtherDataEntry(const std::string& name, std::vector<uint8_t>& out);
