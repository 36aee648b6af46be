#pragma once
// One member of a data set: a folder of loose files, a pack in one of the two formats, or the
// memory cache of whole entries. A member has at most one selected entry at a time; Size, Seek
// and Read act on it.
//
// Positions are always counted from the selected entry's start and reading never passes the
// entry's end, whatever kind of member holds it: a caller that reads more than the entry gets a
// short count, never the bytes of the next entry.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/files.h"

enum class DataSourceKind : uint8_t { Missing = 0, Folder = 1, Pack = 2, MpxPack = 3, MemoryCache = 4 };

// A whole entry in memory.
class EntryBuffer {
 public:
  // An uninitialised buffer of n bytes (callers fill it completely), or null when there is not
  // enough memory. data() is never null, also for n = 0.
  static std::shared_ptr<EntryBuffer> Allocate(size_t n);

  const uint8_t* data() const { return bytes_.get(); }
  uint8_t* data() { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

// Shared, so that bytes handed to a reader outlive the cache's own reference when the cache
// evicts the entry meanwhile.
using EntryBytes = std::shared_ptr<const EntryBuffer>;

class CDataSource {
 public:
  virtual ~CDataSource() = default;

  // Opens the member at path (a Windows-style path, as the set builds it).
  virtual bool Open(std::string_view path, bool sequentialHint) = 0;
  // Releases everything the member holds.
  virtual void Close() = 0;
  // Selects the entry and positions reading at its start.
  virtual bool Find(std::string_view name) = 0;
  // A new handle of the caller's, positioned at the entry's start (closed handle when not found).
  // The entry also becomes the selected one, so that Size tells the caller how much to read.
  virtual plat::FileHandle OpenHandle(std::string_view name) = 0;
  // Forgets the selected entry.
  virtual void Deselect() = 0;
  // Size of the selected entry, 0 without one.
  virtual uint32_t Size() const = 0;
  // Sets the reading position to offset bytes from the selected entry's start (negative offsets
  // are taken as 0, offsets past the end as the end).
  virtual void Seek(int64_t offset) = 0;
  // Reads up to n bytes of the selected entry at the reading position and advances it. Returns
  // the bytes read: fewer than n at the entry's end or when the file cannot be read.
  virtual size_t Read(void* buffer, size_t n) = 0;
  // Offset of the selected entry in its container, 0 for folders and the cache.
  virtual uint32_t EntryOffset() const = 0;
  // Cache only; nothing for the others.
  virtual void SetCapacity(int32_t count) {}
  // Cache only: copies the entry selected in source. False for the others.
  virtual bool AddToCache(std::string_view name, CDataSource& source) { return false; }
  // Cache only: the selected entry's bytes; null for the others.
  virtual EntryBytes CachedData() const { return nullptr; }

  virtual DataSourceKind Kind() const = 0;
};
