#pragma once
// The "KY7MPX10" pack: an 8-byte magic, the entry count, 20 unread bytes, then 20-byte directory
// entries (12-byte name, offset, size) sorted by name without regard to ASCII case. Lookups are
// binary searches in that order.

#include "data/pack_source_base.h"

class CMpxPackSource : public CPackSourceBase {
 public:
  static constexpr char kMagic[8] = {'K', 'Y', '7', 'M', 'P', 'X', '1', '0'};
  static constexpr uint32_t kHeaderBytes = 32;
  static constexpr uint32_t kEntryBytes = 20;

  DataSourceKind Kind() const override { return DataSourceKind::MpxPack; }

 protected:
  bool ReadDirectory(plat::FileHandle& pack, uint64_t fileSize, std::vector<PackEntry>& entries,
                     std::string& reason) override;
  int64_t Search(const std::vector<PackKey>& keys, const PackKey& key) const override;
};
