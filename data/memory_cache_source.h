#pragma once
// The memory cache of a data set: whole entries copied from the set's file members, kept in order
// of use (most recent first) and evicted least recent first once more than the capacity are held.

#include <cstdint>
#include <list>
#include <string>

#include "data/data_source.h"

struct CacheNode {
  static constexpr size_t kMaxNameBytes = 63;
  std::string name;   // as requested, cut to 63 bytes
  EntryBytes data;    // the whole entry
  uint32_t size = 0;
  uint32_t readPosition = 0;
};

class CMemoryCacheSource : public CDataSource {
 public:
  bool Open(std::string_view path, bool sequentialHint) override;
  void Close() override;
  bool Find(std::string_view name) override;
  plat::FileHandle OpenHandle(std::string_view) override { return {}; }
  void Deselect() override { m_selected = nullptr; }
  uint32_t Size() const override { return m_selected ? m_selected->size : 0; }
  void Seek(int64_t offset) override;
  size_t Read(void* buffer, size_t n) override;
  uint32_t EntryOffset() const override { return 0; }
  void SetCapacity(int32_t count) override { m_capacity = count; }
  bool AddToCache(std::string_view name, CDataSource& source) override;
  EntryBytes CachedData() const override { return m_selected ? m_selected->data : nullptr; }
  DataSourceKind Kind() const override { return DataSourceKind::MemoryCache; }

  int32_t Capacity() const { return m_capacity; }
  int32_t NodeCount() const { return static_cast<int32_t>(m_nodes.size()); }
  // Names from the most recent to the least recent (for diagnostics and tests).
  std::list<std::string> NamesByUse() const;

 private:
  std::list<CacheNode> m_nodes;  // front: most recent; back: least recent
  CacheNode* m_selected = nullptr;
  int32_t m_capacity = 0;
};
