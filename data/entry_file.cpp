/*
 * Reads one entry from a file region or from shared bytes, with one position and one length check
 * for both sources. Attaching detaches whatever was there before, which also puts the position
 * back to 0.
 */
#include "data/entry_file.h"

#include <cstring>

void CEntryFile::AttachHandle(plat::FileHandle handle, uint64_t start, uint32_t size) {
  Detach();
  handle_ = std::move(handle);
  start_ = start;
  size_ = size;
}

void CEntryFile::AttachMemory(EntryBytes bytes) {
  Detach();
  // The size is taken before the move leaves bytes empty.
  size_ = bytes ? static_cast<uint32_t>(bytes->size()) : 0;
  bytes_ = std::move(bytes);
}

void CEntryFile::Detach() {
  handle_.Close();
  bytes_.reset();
  start_ = 0;
  size_ = 0;
  pos_ = 0;
}

size_t CEntryFile::Read(void* buffer, size_t n) {
  // Seek and Read keep pos_ at or below size_, so this cannot wrap.
  uint64_t left = size_ - pos_;
  if (n > left) n = static_cast<size_t>(left);
  if (n == 0) return 0;
  if (bytes_) {
    std::memcpy(buffer, bytes_->data() + pos_, n);
    pos_ += n;
    return n;
  }
  // With start_ 1000 and pos_ 20 this reads from file offset 1020.
  int64_t r = handle_.ReadAt(start_ + pos_, buffer, n);
  if (r <= 0) return 0;
  pos_ += static_cast<uint64_t>(r);
  return static_cast<size_t>(r);
}

uint64_t CEntryFile::Seek(int64_t offset, SeekFrom from) {
  int64_t base = from == SeekFrom::Begin ? 0 : from == SeekFrom::Current ? static_cast<int64_t>(pos_) : size_;
  // Kept far from the int64 limits so that the sum cannot overflow.
  constexpr int64_t kLimit = int64_t{1} << 40;
  if (offset > kLimit) offset = kLimit;
  if (offset < -kLimit) offset = -kLimit;
  int64_t target = base + offset;
  if (target < 0) target = 0;
  if (target > static_cast<int64_t>(size_)) target = size_;
  pos_ = static_cast<uint64_t>(target);
  return pos_;
}
