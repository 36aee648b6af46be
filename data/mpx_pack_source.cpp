#include "data/mpx_pack_source.h"

#include <cstring>
#include <vector>

#include "core/byte_io.h"

bool CMpxPackSource::ReadDirectory(plat::FileHandle& pack, uint64_t fileSize, std::vector<PackEntry>& entries,
                                   std::string& reason) {
  uint8_t header[kHeaderBytes];
  if (fileSize < kHeaderBytes || pack.ReadAt(0, header, kHeaderBytes) != kHeaderBytes) {
    reason = "shorter than its header";
    return false;
  }
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    reason = "not a KY7MPX10 pack";
    return false;
  }
  uint32_t count = ByteReader(header + 8, 4).u32();
  if (static_cast<uint64_t>(count) * kEntryBytes > fileSize - kHeaderBytes) {
    reason = "directory runs past the end of the file";
    return false;
  }
  std::vector<uint8_t> dir(static_cast<size_t>(count) * kEntryBytes);
  if (pack.ReadAt(kHeaderBytes, dir.data(), dir.size()) != static_cast<int64_t>(dir.size())) {
    reason = "directory cannot be read";
    return false;
  }
  ByteReader r(dir);
  entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    PackEntry& e = entries[i];
    r.read(e.name, PackEntry::kNameBytes);
    e.offset = r.u32();
    e.size = r.u32();
    if (e.offset > fileSize || e.size > fileSize - e.offset) {
      reason = "an entry runs past the end of the file";
      return false;
    }
    // Lookups are binary searches: a directory out of order would hide entries.
    if (i > 0 && plat::CompareNoCase(entries[i - 1].Name(), e.Name()) > 0) {
      reason = "directory is not sorted by name";
      return false;
    }
  }
  return r.ok();
}

int64_t CMpxPackSource::Search(const std::vector<PackKey>& keys, const PackKey& key) const {
  // The games' own probe sequence (it decides which entry a stem search meets), with signed
  // bounds so that an empty table or a name before the first entry ends the search instead of
  // wrapping around and reading outside the table.
  int64_t lo = 0, hi = static_cast<int64_t>(keys.size()) - 1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    const PackKey& k = keys[static_cast<size_t>(mid)];
    if (key == k) return mid;
    if (key < k)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}
