#pragma once
// The older pack: a 16-bit index length, 16-byte index entries (12-byte name, offset), then the
// entries' data. An entry runs to the next entry's offset, the last one to the end of the file.
// Names are searched in index order; the first match wins.

#include "data/pack_source_base.h"

class CPackSource : public CPackSourceBase {
 public:
  DataSourceKind Kind() const override { return DataSourceKind::Pack; }

 protected:
  bool ReadDirectory(plat::FileHandle& pack, uint64_t fileSize, std::vector<PackEntry>& entries,
                     std::string& reason) override;
  int64_t Search(const std::vector<PackKey>& keys, const PackKey& key) const override;
};
