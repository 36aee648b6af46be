#pragma once
// Profile files (the start-up file): sections of key = value lines, read the way the platform's
// private-profile calls read them.
//
// Section and key names match without regard to ASCII case; the first match wins. Values lose the
// blanks around them and one pair of enclosing quotes. A missing file, section or key gives the
// default. Bytes are returned as they stand in the file (code page 932 text stays bytes).

#include <cstddef>
#include <string>

namespace plat {

// The value cut to size - 1 bytes (size 0 gives an empty string), as a buffer of size bytes
// would hold it.
std::string GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& def, size_t size);
// The value as a decimal number: leading blanks skipped, an optional sign, digits up to the first
// other character; a value without digits gives 0; a missing key gives def.
int GetProfileInt(const std::string& path, const std::string& section, const std::string& key, int def);

}  // namespace plat
