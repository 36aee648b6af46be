#include "save/save_file.h"

#include <cstring>

#include "platform/files.h"

namespace {

using namespace save_layout;

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

class FileStorage : public SaveFileStorage {
 public:
  explicit FileStorage(plat::FileHandle handle) : handle_(std::move(handle)) {}
  bool ReadAt(uint64_t offset, void* buffer, size_t n) override {
    return handle_.ReadAt(offset, buffer, n) == static_cast<int64_t>(n);
  }
  bool WriteAt(uint64_t offset, const void* buffer, size_t n) override { return handle_.WriteAt(offset, buffer, n); }
  bool Flush() override { return handle_.Flush(); }
  int64_t Size() override { return handle_.Size(); }

 private:
  plat::FileHandle handle_;
};

}  // namespace

CSaveFile::CSaveFile() = default;

CSaveFile::~CSaveFile() { Close(); }

bool CSaveFile::Open(std::string_view path) {
  plat::FileHandle handle = plat::FileHandle::OpenForUpdate(path, true);
  if (!handle) return false;
  return OpenStorage(std::make_unique<FileStorage>(std::move(handle)), path);
}

bool CSaveFile::OpenStorage(std::unique_ptr<SaveFileStorage> storage, std::string_view path) {
  Close();
  if (!storage) return false;
  storage_ = std::move(storage);
  path_ = std::string(path.substr(0, path.size() < 259 ? path.size() : 259));
  damaged_ = false;
  damageMessage_.clear();
  std::memset(header_, 0, sizeof(header_));
  std::memset(directory_, 0, sizeof(directory_));

  const int64_t size = storage_->Size();
  if (size < 0) {
    storage_.reset();
    return false;
  }
  if (size == 0) {
    PutU32(header_, kFirstDataOffset);
    PutU32(header_ + 4, kEntryCount);
    header_[kAutoSpeedOffset] = 13;
    header_[kEffectSpeedOffset] = 0;
    header_[kSwitch2890Offset] = 0;
    header_[kSkipKindOffset] = 1;
    std::memset(header_ + kVoiceBytesOffset, 3, kVoiceBytesCount);
    Flush();
    std::memset(header_ + kReservedOffset, 255, kReservedSize);
    return true;
  }
  // An existing file: take what is there. A file too short for its directory, or with a header
  // that is not ours, is the player's data all the same: keep it untouched and read what can be
  // read.
  std::vector<uint8_t> image(kFirstDataOffset, 0);
  const size_t have = size < static_cast<int64_t>(kFirstDataOffset) ? static_cast<size_t>(size) : kFirstDataOffset;
  if (!storage_->ReadAt(0, image.data(), have)) {
    storage_.reset();
    return false;
  }
  std::memcpy(header_, image.data(), kHeaderSize);
  std::memcpy(directory_, image.data() + kHeaderSize, kDirectorySize);
  if (have < kFirstDataOffset || GetU32(header_) != kFirstDataOffset || GetU32(header_ + 4) != kEntryCount) {
    damaged_ = true;
    damageMessage_ = "存档文件已损坏。可以读取完好的存档，但本次无法保存。";
    if (have < kFirstDataOffset) {
      // Entries beyond what was read are unknown: treat them as free.
      const size_t dirHave = have > kHeaderSize ? have - kHeaderSize : 0;
      const size_t whole = (dirHave / kEntrySize) * kEntrySize;
      std::memset(directory_ + whole, 0, kDirectorySize - whole);
    }
  } else {
    for (int i = 0; i < static_cast<int>(kEntryCount); ++i) {
      const SaveDirectoryEntry e = Entry(i);
      if (e.offset != 0 && (e.offset < kFirstDataOffset || uint64_t{e.offset} + e.size > static_cast<uint64_t>(size))) {
        damageMessage_ = "存档文件不完整，部分存档无法读取。";
        break;
      }
    }
  }
  return true;
}

void CSaveFile::Close() {
  if (storage_ && !damaged_) Flush();
  storage_.reset();
}

bool CSaveFile::Flush() {
  if (!storage_ || damaged_) return false;
  if (!storage_->WriteAt(0, header_, kHeaderSize)) return false;
  if (!storage_->WriteAt(kHeaderSize, directory_, kDirectorySize)) return false;
  return storage_->Flush();
}

bool CSaveFile::ZeroFill(uint64_t offset, uint64_t n) {
  if (!storage_ || damaged_) return false;
  static const uint8_t zeros[4096] = {};
  while (n > 0) {
    const size_t chunk = n < sizeof(zeros) ? static_cast<size_t>(n) : sizeof(zeros);
    if (!storage_->WriteAt(offset, zeros, chunk)) return false;
    offset += chunk;
    n -= chunk;
  }
  return storage_->Flush();
}

bool CSaveFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  return storage_ && storage_->ReadAt(offset, buffer, n);
}

bool CSaveFile::WriteAt(uint64_t offset, const void* buffer, size_t n) {
  return storage_ && !damaged_ && storage_->WriteAt(offset, buffer, n);
}

int64_t CSaveFile::FileSize() { return storage_ ? storage_->Size() : -1; }

SaveDirectoryEntry CSaveFile::Entry(int entry) const {
  SaveDirectoryEntry e;
  if (entry < 0 || entry >= static_cast<int>(kEntryCount)) return e;
  const uint8_t* p = directory_ + static_cast<size_t>(entry) * kEntrySize;
  e.offset = GetU32(p);
  e.size = GetU32(p + 4);
  e.tag = GetU32(p + 8);
  return e;
}

bool CSaveFile::EntryUsable(int entry) {
  const SaveDirectoryEntry e = Entry(entry);
  if (e.offset == 0 || e.offset < kFirstDataOffset) return false;
  const int64_t size = FileSize();
  return size >= 0 && uint64_t{e.offset} + e.size <= static_cast<uint64_t>(size);
}

void CSaveFile::WriteEntryImage(int entry, const SaveDirectoryEntry& value) {
  uint8_t* p = directory_ + static_cast<size_t>(entry) * kEntrySize;
  PutU32(p, value.offset);
  PutU32(p + 4, value.size);
  PutU32(p + 8, value.tag);
}

bool CSaveFile::WriteEntryToFile(int entry) {
  const size_t at = static_cast<size_t>(entry) * kEntrySize;
  return storage_->WriteAt(kHeaderSize + at, directory_ + at, kEntrySize) && storage_->Flush();
}

bool CSaveFile::SetEntry(int entry, const SaveDirectoryEntry& value) {
  if (!storage_ || damaged_ || entry < 0 || entry >= static_cast<int>(kEntryCount)) return false;
  uint8_t saved[kEntrySize];
  uint8_t* p = directory_ + static_cast<size_t>(entry) * kEntrySize;
  std::memcpy(saved, p, kEntrySize);
  WriteEntryImage(entry, value);
  if (!WriteEntryToFile(entry)) {
    std::memcpy(p, saved, kEntrySize);
    return false;
  }
  return true;
}

void CSaveFile::SetHeaderByte(uint32_t offset, uint8_t value) {
  if (offset < kHeaderSize) header_[offset] = value;
}

uint64_t CSaveFile::AppendOffset(int64_t fileSize) const {
  // A damaged or cut file may keep entries whose blocks reach past its end. Appending inside such
  // a range would let that entry, once the file has grown over it, read and overwrite the new
  // block; so new blocks go after every range an entry claims.
  uint64_t at = static_cast<uint64_t>(fileSize) < kFirstDataOffset ? kFirstDataOffset : static_cast<uint64_t>(fileSize);
  uint64_t claimed = at;
  for (int i = 0; i < static_cast<int>(kEntryCount); ++i) {
    const SaveDirectoryEntry e = Entry(i);
    if (e.offset >= kFirstDataOffset && uint64_t{e.offset} + e.size > claimed) claimed = uint64_t{e.offset} + e.size;
  }
  // A directory whose claims are beyond any real file leaves nothing to protect there.
  return claimed < 0xFFFFFFFFull ? claimed : at;
}

bool CSaveFile::GrowEntry(int entry, uint32_t newSize) {
  if (!storage_ || damaged_ || entry < 0 || entry >= static_cast<int>(kEntryCount)) return false;
  SaveDirectoryEntry e = Entry(entry);
  if (e.offset == 0) return false;
  if (e.size >= newSize) return true;
  const int64_t fileSize = FileSize();
  if (fileSize < 0) return false;
  const uint64_t end = uint64_t{e.offset} + e.size;
  // A block inside the header or cut off by the end of the file is damage, not data to keep:
  // growing it would copy header bytes, or write zeros as far out as its size claims.
  if (e.offset < kFirstDataOffset || end > static_cast<uint64_t>(fileSize)) return false;
  const uint64_t append = AppendOffset(fileSize);
  if (end >= append) {
    // The last block grows where it is.
    if (!ZeroFill(end, uint64_t{newSize} - e.size)) return false;
    e.size = newSize;
    return SetEntry(entry, e);
  }
  // Any other block is copied to the end of the file; the old bytes stay until the entry points
  // at the copy, so a failure on the way loses nothing.
  std::vector<uint8_t> bytes(e.size);
  if (e.size && !storage_->ReadAt(e.offset, bytes.data(), e.size)) return false;
  bytes.resize(newSize, 0);
  const uint64_t at = append;
  if (at > 0xFFFFFFFFull - newSize) return false;
  if (!storage_->WriteAt(at, bytes.data(), bytes.size()) || !storage_->Flush()) return false;
  e.offset = static_cast<uint32_t>(at);
  e.size = newSize;
  return SetEntry(entry, e);
}

bool CSaveFile::WriteBlock(int entry, uint32_t tag, const std::vector<uint8_t>& bytes) {
  if (!storage_ || damaged_ || entry < 0 || entry >= static_cast<int>(kEntryCount)) return false;
  SaveDirectoryEntry e = Entry(entry);
  const int64_t fileSize = FileSize();
  if (fileSize < 0) return false;
  uint64_t at = 0;
  const bool inPlace = e.offset >= kFirstDataOffset && e.size >= bytes.size() &&
                       uint64_t{e.offset} + e.size <= static_cast<uint64_t>(fileSize);
  if (inPlace) {
    at = e.offset;
  } else {
    at = AppendOffset(fileSize);
    if (at + bytes.size() > 0xFFFFFFFFull) return false;
  }
  if (!bytes.empty() && !storage_->WriteAt(at, bytes.data(), bytes.size())) return false;
  if (!storage_->Flush()) return false;
  SaveDirectoryEntry updated;
  updated.offset = static_cast<uint32_t>(at);
  updated.size = inPlace ? e.size : static_cast<uint32_t>(bytes.size());
  updated.tag = tag;
  return SetEntry(entry, updated);
}
