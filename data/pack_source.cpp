/*
 * Turns a pack's directory into entries in two passes: the first reads names and offsets and
 * checks the offsets, the second derives sizes, since each needs the following entry's offset. Any
 * failed check returns false with a reason, and the base class's Open then drops the partly filled
 * entries.
 */
#include "data/pack_source.h"

#include <vector>

#include "core/byte_io.h"

bool CPackSource::ReadDirectory(plat::FileHandle& pack, uint64_t fileSize, std::vector<PackEntry>& entries,
                                std::string& reason) {
  uint8_t head[2];
  if (pack.ReadAt(0, head, 2) != 2) {
    reason = "shorter than its index length";
    return false;
  }
  uint32_t indexLength = ByteReader(head, 2).u16();
  // The whole index must lie inside the file.
  if (2 + static_cast<uint64_t>(indexLength) > fileSize) {
    reason = "index longer than the file";
    return false;
  }
  std::vector<uint8_t> index(indexLength);
  if (pack.ReadAt(2, index.data(), index.size()) != static_cast<int64_t>(index.size())) {
    reason = "index cannot be read";
    return false;
  }
  ByteReader r(index);
  // Bytes after the last full 16 are ignored: an index length of 40 gives 2 entries.
  size_t count = indexLength / 16;
  entries.resize(count);
  for (size_t i = 0; i < count; ++i) {
    PackEntry& e = entries[i];
    r.read(e.name, PackEntry::kNameBytes);
    e.offset = r.u32();
    // An offset equal to fileSize passes and yields an empty entry.
    if (e.offset > fileSize) {
      reason = "an entry starts past the end of the file";
      return false;
    }
    // Sizes come from the next offset, so offsets must not go down.
    if (i > 0 && e.offset < entries[i - 1].offset) {
      reason = "entry offsets are not in ascending order";
      return false;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    uint64_t end = i + 1 < count ? entries[i + 1].offset : fileSize;
    // Cannot wrap below zero, as offsets ascend and stay within fileSize: offsets 100 and 150 in a
    // 400-byte file give sizes 50 and 250.
    uint64_t size = end - entries[i].offset;
    if (size > UINT32_MAX) {
      reason = "an entry is larger than 4 GB";
      return false;
    }
    entries[i].size = static_cast<uint32_t>(size);
  }
  return r.ok();
}

int64_t CPackSource::Search(const std::vector<PackKey>& keys, const PackKey& key) const {
  // Index order, first match.
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return static_cast<int64_t>(i);
  return -1;
}
