#pragma once
// A readable file object over one data-set entry: either a region of an open file (a folder's
// loose file, or an entry inside a pack) or an entry's bytes in memory (the cache's copy).
// Positions count from the entry's start; reads stop at the entry's end.

#include <cstddef>
#include <cstdint>

#include "data/data_source.h"
#include "platform/files.h"

class CEntryFile {
 public:
  enum class SeekFrom { Begin, Current, End };

  CEntryFile() = default;
  CEntryFile(const CEntryFile&) = delete;
  CEntryFile& operator=(const CEntryFile&) = delete;

  // Takes the handle over; the entry is the size bytes from start.
  void AttachHandle(plat::FileHandle handle, uint64_t start, uint32_t size);
  // Reads from a copy in memory (not growable, read-only).
  void AttachMemory(EntryBytes bytes);
  // Closes the handle or lets go of the bytes.
  void Detach();
  bool IsAttached() const { return handle_.IsOpen() || bytes_ != nullptr; }

  // Reads up to n bytes at the position and advances it; returns the bytes read.
  size_t Read(void* buffer, size_t n);
  // Moves the position; the result is kept inside 0 .. length. Returns the new position.
  uint64_t Seek(int64_t offset, SeekFrom from = SeekFrom::Begin);
  uint64_t GetPosition() const { return pos_; }
  uint32_t GetLength() const { return size_; }
  // The entry's bytes when the file reads from memory, else null.
  const uint8_t* MemoryData() const { return bytes_ ? bytes_->data() : nullptr; }

 private:
  plat::FileHandle handle_;
  EntryBytes bytes_;
  uint64_t start_ = 0;
  uint32_t size_ = 0;
  uint64_t pos_ = 0;
};
