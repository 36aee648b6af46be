#pragma once
// Writers for the two pack formats the engine reads, from (name, bytes) pairs. Used by qvpack and
// by tests that need packs (well-formed ones; tests corrupt the bytes themselves).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvpack {

enum class PackFormat { Mpx, Old };

struct PackInput {
  std::string name;  // at most 12 bytes (code page 932)
  std::vector<uint8_t> bytes;
};

// The older pack: u16 index length, 16-byte entries (12-byte name, u32 offset) in the order
// given, then the data in the same order. At most 4095 entries.
bool WriteOldPack(const std::vector<PackInput>& entries, std::vector<uint8_t>& out, std::string& error);

// The "KY7MPX10" pack: magic, u32 count, 20 zero bytes, 20-byte entries (12-byte name, u32 offset,
// u32 size) sorted by name without regard to ASCII case, then the data in directory order. Names
// equal without regard to case are refused (the reader could find only one of them).
bool WriteMpxPack(const std::vector<PackInput>& entries, std::vector<uint8_t>& out, std::string& error);

bool WritePack(PackFormat format, const std::vector<PackInput>& entries, std::vector<uint8_t>& out,
               std::string& error);

// Writes bytes to a file (replacing it).
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace qvpack
