#include "save/save_file.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/byte_io.h"
#include "platform/cp932.h"
#include "platform/files.h"

namespace {

using namespace save_layout;

constexpr uint64_t kFourGiB = 0x100000000ull;

// An entry: offset, size and tag, then reserved bytes. The commit note lies in the reserved
// bytes: magic, the entry's new offset, size and tag, and a check word over them and the entry
// number.
constexpr uint32_t kFieldsSize = 12;
constexpr uint32_t kNoteAt = kFieldsSize;
constexpr uint32_t kNoteSize = 20;
constexpr uint32_t kNoteMagic = 0x4A535651;  // "QVSJ"

constexpr const char* kHeldElsewhere = "存档文件正被另一个程序使用。可以读取存档，但本次无法保存。";
constexpr const char* kDamaged = "存档文件已损坏。可以读取完好的存档，但本次无法保存。";
constexpr const char* kIncomplete = "存档文件不完整，部分存档无法读取。";

uint32_t NoteCheck(int entry, const uint8_t* note) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(entry));
  w.bytes(note, kNoteSize - 4);
  return static_cast<uint32_t>(crc32(0L, w.bytes().data(), static_cast<uInt>(w.size())));
}

std::vector<uint8_t> NoteFor(int entry, const SaveDirectoryEntry& value) {
  ByteWriter w;
  w.u32(kNoteMagic);
  w.u32(value.offset);
  w.u32(value.size);
  w.u32(value.tag);
  w.u32(NoteCheck(entry, w.bytes().data()));
  return w.bytes();
}

// The value a whole note holds; false for a torn or absent one.
bool ReadNote(int entry, const uint8_t* entryImage, SaveDirectoryEntry& value) {
  ByteReader in(entryImage + kNoteAt, kNoteSize);
  if (in.u32() != kNoteMagic) return false;
  value.offset = in.u32();
  value.size = in.u32();
  value.tag = in.u32();
  return in.u32() == NoteCheck(entry, entryImage + kNoteAt);
}

// 64 bytes: offset, size, tag, reserved zeros.
void PutEntry(uint8_t* image, const SaveDirectoryEntry& value) {
  ByteWriter w;
  w.u32(value.offset);
  w.u32(value.size);
  w.u32(value.tag);
  w.zeros(kEntrySize - kFieldsSize);
  std::memcpy(image, w.bytes().data(), kEntrySize);
}

class FileStorage : public SaveFileStorage {
 public:
  FileStorage(plat::FileHandle handle, std::string path, bool heldElsewhere)
      : handle_(std::move(handle)), path_(std::move(path)), heldElsewhere_(heldElsewhere) {}
  bool ReadAt(uint64_t offset, void* buffer, size_t n) override {
    return handle_.ReadAt(offset, buffer, n) == static_cast<int64_t>(n);
  }
  bool WriteAt(uint64_t offset, const void* buffer, size_t n) override { return handle_.WriteAt(offset, buffer, n); }
  bool Flush() override { return handle_.Flush(); }
  int64_t Size() override { return handle_.Size(); }
  bool HeldElsewhere() const override { return heldElsewhere_; }

  bool MoveAside(std::string& copyName) override {
    const int64_t size = handle_.Size();
    if (size < 0) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!bytes.empty() && !ReadAt(0, bytes.data(), bytes.size())) return false;
    // Every earlier copy is kept: the first free name is taken.
    for (int i = 1; i < 100; ++i) {
      const std::string name = path_ + ".bak" + (i == 1 ? std::string() : std::to_string(i));
      plat::FileHandle copy = plat::FileHandle::CreateNew(name);
      if (!copy) {
        if (copy.LastError() == EEXIST) continue;
        return false;
      }
      // The copy must be on the disk, under its name, before the file it came from is emptied.
      if (!copy.WriteAt(0, bytes.data(), bytes.size()) || !copy.Flush() || !copy.Close() || !plat::SyncFolderOf(name))
        return false;
      if (!handle_.Truncate(0) || !handle_.Flush()) return false;
      const size_t cut = name.find_last_of("\\/");
      copyName = plat::Cp932ToUtf8Lossy(cut == std::string::npos ? name : name.substr(cut + 1));
      return true;
    }
    return false;
  }

 private:
  plat::FileHandle handle_;
  std::string path_;
  bool heldElsewhere_;
};

}  // namespace

CSaveFile::CSaveFile() = default;

CSaveFile::~CSaveFile() { Close(); }

bool CSaveFile::Open(std::string_view path) {
  plat::FileHandle handle = plat::FileHandle::OpenForUpdate(path, true);
  if (!handle) return false;
  // Two programs writing their directories over each other lose slots; the one that comes
  // second may read. A file system without locks leaves only the single-instance rule.
  const bool held = handle.TryLockExclusive() == plat::FileHandle::LockResult::HeldElsewhere;
  return OpenStorage(std::make_unique<FileStorage>(std::move(handle), std::string(path), held), path);
}

void CSaveFile::StartNewImages() {
  std::memset(header_, 0, sizeof(header_));
  std::memset(directory_, 0, sizeof(directory_));
  ByteWriter w;
  w.u32(kFirstDataOffset);
  w.u32(kEntryCount);
  std::memcpy(header_, w.bytes().data(), w.size());
  header_[kAutoSpeedOffset] = 13;
  header_[kEffectSpeedOffset] = 0;
  header_[kSwitch2890Offset] = 0;
  header_[kSkipKindOffset] = 1;
  std::memset(header_ + kVoiceBytesOffset, 3, kVoiceBytesCount);
}

bool CSaveFile::OpenStorage(std::unique_ptr<SaveFileStorage> storage, std::string_view path) {
  Close();
  if (!storage) return false;
  storage_ = std::move(storage);
  path_ = std::string(path.substr(0, path.size() < 259 ? path.size() : 259));
  readOnly_ = storage_->HeldElsewhere();
  broken_ = false;
  notice_ = readOnly_ ? kHeldElsewhere : "";
  for (BlockState& b : blocks_) b = BlockState{};
  std::memset(header_, 0, sizeof(header_));
  std::memset(directory_, 0, sizeof(directory_));

  int64_t size = storage_->Size();
  if (size < 0) {
    storage_.reset();
    return false;
  }
  // A file shorter than its header and directory (a first run stopped while writing them) holds
  // no slot; refusing it would leave saving off until the player deleted it by hand.
  std::string copy;
  if (size > 0 && size < static_cast<int64_t>(kFirstDataOffset) && !readOnly_ && storage_->MoveAside(copy)) {
    notice_ = "存档文件不完整，已另存为 " + copy + "，并新建了存档文件。";
    size = storage_->Size();
    if (size < 0) {
      storage_.reset();
      return false;
    }
  }
  if (size == 0) {
    StartNewImages();
    Flush();
    std::memset(header_ + kReservedOffset, 255, kReservedSize);
    return true;
  }
  // An existing file: take what is there. One too short for its directory, or with a header
  // that is not ours, is the player's data all the same: kept untouched, read where it can be.
  const size_t have = size < static_cast<int64_t>(kFirstDataOffset) ? static_cast<size_t>(size) : kFirstDataOffset;
  if (!storage_->ReadAt(0, header_, std::min<size_t>(have, kHeaderSize)) ||
      (have > kHeaderSize && !storage_->ReadAt(kHeaderSize, directory_, have - kHeaderSize))) {
    storage_.reset();
    return false;
  }
  ByteReader words(header_, 8);
  const uint32_t firstData = words.u32();
  const uint32_t entryCount = words.u32();
  if (have < kFirstDataOffset || firstData != kFirstDataOffset || entryCount != kEntryCount) {
    readOnly_ = true;
    if (notice_.empty()) notice_ = kDamaged;
  }
  std::vector<uint8_t> repaired;
  ResolveEntries(size, repaired);
  if (IsWritable()) RepairEntries(repaired);
  return true;
}

CSaveFile::BlockState CSaveFile::StateOf(int entry, const SaveDirectoryEntry& e, int64_t fileSize) {
  BlockState b;
  if (e.offset == 0) return b;
  uint64_t size = e.size;
  // Older versions placed a new persistent-flags block at the first data offset plus the size
  // of sixty slots, and recorded that size: the block itself is its count and bits, and the
  // slots saved later lie inside the recorded range.
  if (entry == kEntryPersistentFlags && e.offset == uint64_t{kFirstDataOffset} + e.size && e.size % kSlotCount == 0 &&
      e.size / kSlotCount > kOlderSlotBase &&
      uint64_t{e.offset} + 4 <= static_cast<uint64_t>(fileSize)) {
    uint8_t raw[4];
    if (storage_->ReadAt(e.offset, raw, 4)) {
      ByteReader in(raw, 4);
      const uint64_t count = in.u32();
      if (4 + (count + 7) / 8 <= e.size) size = 4 + (count + 7) / 8;
    }
  }
  // The message flags come from outside the program, which reads them from the offset whatever
  // size the entry records: they claim every byte the file holds from there, so that no block
  // is written over them and a size past the end of the file does not lose them.
  if (entry == kEntryMessageFlags && fileSize >= 0 && e.offset <= static_cast<uint64_t>(fileSize))
    size = static_cast<uint64_t>(fileSize) - e.offset;
  const uint64_t end = uint64_t{e.offset} + size;
  if (e.offset < kFirstDataOffset || end > static_cast<uint64_t>(fileSize) || end > kFourGiB) {
    b.lost = true;
    return b;
  }
  b.size = static_cast<uint32_t>(size);
  b.usable = true;
  return b;
}

void CSaveFile::ResolveEntries(int64_t fileSize, std::vector<uint8_t>& repaired) {
  bool changed = false;
  bool anyLost = false;
  for (int i = 0; i < static_cast<int>(kEntryCount); ++i) {
    uint8_t* p = directory_ + static_cast<size_t>(i) * kEntrySize;
    SaveDirectoryEntry value = Entry(i);
    static const uint8_t clear[kEntrySize - kFieldsSize] = {};
    if (std::memcmp(p + kFieldsSize, clear, sizeof(clear)) != 0) {
      // A whole note means the new block was durable before the entry was touched: the switch
      // is finished. A torn one was being written, or cleared after the switch: the entry stands.
      SaveDirectoryEntry noted;
      if (ReadNote(i, p, noted) && (noted.offset == 0 || !StateOf(i, noted, fileSize).lost)) value = noted;
      PutEntry(p, value);
      changed = true;
    }
    blocks_[i] = StateOf(i, value, fileSize);
    anyLost = anyLost || blocks_[i].lost;
  }
  repaired.clear();
  if (!changed && !anyLost) return;
  repaired.assign(directory_, directory_ + kDirectorySize);
  // What is lost stays so: an entry left pointing past the end would come back as a slot of
  // whatever bytes a later block puts there.
  for (int i = 0; i < static_cast<int>(kEntryCount); ++i)
    if (blocks_[i].lost) PutEntry(directory_ + static_cast<size_t>(i) * kEntrySize, SaveDirectoryEntry{});
  if (anyLost && notice_.empty()) notice_ = kIncomplete;
}

void CSaveFile::RepairEntries(const std::vector<uint8_t>& repaired) {
  if (repaired.empty()) return;
  // First the entries as resolved, with their reserved bytes clear (an entry whose note was
  // whole keeps it until this write is durable); then each lost entry is cleared by a commit of
  // its own, from that clean state.
  const std::vector<uint8_t> cleared(directory_, directory_ + kDirectorySize);
  std::memcpy(directory_, repaired.data(), kDirectorySize);
  if (!storage_->WriteAt(kHeaderSize, directory_, kDirectorySize) || !storage_->Flush()) broken_ = true;
  // A lost entry that could not be cleared would differ between the file and this run: nothing
  // more is written then.
  for (int i = 0; i < static_cast<int>(kEntryCount); ++i)
    if (blocks_[i].lost && IsWritable() && !CommitEntry(i, SaveDirectoryEntry{})) broken_ = true;
  std::memcpy(directory_, cleared.data(), kDirectorySize);
}

void CSaveFile::Close() {
  if (IsWritable()) Flush();
  storage_.reset();
}

bool CSaveFile::WriteHeader() { return storage_->WriteAt(0, header_, kHeaderSize); }

bool CSaveFile::Flush() {
  if (!IsWritable()) return false;
  // The directory on disk is the image byte for byte (every change went through a commit), so
  // rewriting it can never leave an entry half changed.
  if (!WriteHeader()) return false;
  if (!storage_->WriteAt(kHeaderSize, directory_, kDirectorySize)) return false;
  return storage_->Flush();
}

bool CSaveFile::WriteZeros(uint64_t offset, uint64_t n) {
  static const uint8_t zeros[4096] = {};
  while (n > 0) {
    const size_t chunk = n < sizeof(zeros) ? static_cast<size_t>(n) : sizeof(zeros);
    if (!storage_->WriteAt(offset, zeros, chunk)) return false;
    offset += chunk;
    n -= chunk;
  }
  return true;
}

bool CSaveFile::ZeroFill(uint64_t offset, uint64_t n) {
  if (!IsWritable() || offset < kFirstDataOffset || n > kFourGiB || offset > kFourGiB - n || Claimed(offset, n))
    return false;
  return WriteZeros(offset, n) && storage_->Flush();
}

bool CSaveFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  return storage_ && storage_->ReadAt(offset, buffer, n);
}

int64_t CSaveFile::FileSize() { return storage_ ? storage_->Size() : -1; }

SaveDirectoryEntry CSaveFile::Entry(int entry) const {
  SaveDirectoryEntry e;
  if (entry < 0 || entry >= static_cast<int>(kEntryCount)) return e;
  ByteReader in(directory_ + static_cast<size_t>(entry) * kEntrySize, kEntrySize);
  e.offset = in.u32();
  e.size = in.u32();
  e.tag = in.u32();
  return e;
}

bool CSaveFile::EntryUsable(int entry) const {
  return storage_ && entry >= 0 && entry < static_cast<int>(kEntryCount) && blocks_[entry].usable;
}

bool CSaveFile::EntryLost(int entry) const {
  return entry >= 0 && entry < static_cast<int>(kEntryCount) && blocks_[entry].lost;
}

uint32_t CSaveFile::BlockSize(int entry) const { return EntryUsable(entry) ? blocks_[entry].size : 0; }

bool CSaveFile::ReadBlock(int entry, std::vector<uint8_t>& out) {
  out.clear();
  if (!EntryUsable(entry)) return false;
  out.assign(blocks_[entry].size, 0);
  return out.empty() || ReadAt(Entry(entry).offset, out.data(), out.size());
}

void CSaveFile::SetHeaderByte(uint32_t offset, uint8_t value) {
  if (offset < kHeaderSize) header_[offset] = value;
}

bool CSaveFile::Claimed(uint64_t offset, uint64_t n) const {
  for (int i = 0; i < static_cast<int>(kEntryCount); ++i) {
    if (!blocks_[i].usable || blocks_[i].size == 0) continue;
    const uint64_t start = Entry(i).offset;
    if (offset < start + blocks_[i].size && start < offset + n) return true;
  }
  return false;
}

bool CSaveFile::FindFreeSpace(uint64_t n, uint32_t& at) const {
  std::vector<std::pair<uint64_t, uint64_t>> claims;
  for (int i = 0; i < static_cast<int>(kEntryCount); ++i) {
    if (!blocks_[i].usable || blocks_[i].size == 0) continue;
    const uint64_t start = Entry(i).offset;
    claims.emplace_back(start, start + blocks_[i].size);
  }
  std::sort(claims.begin(), claims.end());
  // The first gap that holds the block: blocks freed by earlier saves are used again.
  uint64_t cursor = kFirstDataOffset;
  for (const auto& [start, end] : claims) {
    if (start >= cursor && start - cursor >= n) break;
    cursor = std::max(cursor, end);
  }
  if (cursor + n > kFourGiB) return false;
  at = static_cast<uint32_t>(cursor);
  return true;
}

bool CSaveFile::WriteEntryImage(int entry) {
  const size_t at = static_cast<size_t>(entry) * kEntrySize;
  return storage_->WriteAt(kHeaderSize + at, directory_ + at, kEntrySize) && storage_->Flush();
}

bool CSaveFile::CommitEntry(int entry, const SaveDirectoryEntry& value) {
  const std::vector<uint8_t> note = NoteFor(entry, value);
  uint8_t image[kEntrySize];
  PutEntry(image, value);
  const uint64_t at = kHeaderSize + static_cast<uint64_t>(entry) * kEntrySize;
  if (storage_->WriteAt(at + kNoteAt, note.data(), note.size()) && storage_->Flush() &&
      storage_->WriteAt(at, image, kEntrySize) && storage_->Flush()) {
    std::memcpy(directory_ + static_cast<size_t>(entry) * kEntrySize, image, kEntrySize);
    return true;
  }
  // A failed write (not a crash): put the entry back as it was, note cleared, so that this run
  // and the file agree again. When even that fails, the file is left alone for the rest of the
  // run; the next one sorts out what is there.
  if (!WriteEntryImage(entry)) broken_ = true;
  return false;
}

bool CSaveFile::WriteBlock(int entry, uint32_t tag, const std::vector<uint8_t>& bytes) {
  if (!IsWritable() || entry < 0 || entry >= static_cast<int>(kEntryCount)) return false;
  const uint64_t size = std::max<uint64_t>(bytes.size(), BlockSize(entry));
  uint32_t at = 0;
  if (!FindFreeSpace(size, at)) return false;
  // The block and the header first, durable before the entry points at the block.
  if (!bytes.empty() && !storage_->WriteAt(at, bytes.data(), bytes.size())) return false;
  if (!WriteZeros(uint64_t{at} + bytes.size(), size - bytes.size())) return false;
  if (!WriteHeader() || !storage_->Flush()) return false;
  if (!CommitEntry(entry, SaveDirectoryEntry{at, static_cast<uint32_t>(size), tag})) return false;
  blocks_[entry] = BlockState{static_cast<uint32_t>(size), true, false};
  return true;
}

bool CSaveFile::GrowEntry(int entry, uint32_t newSize) {
  if (!IsWritable() || !EntryUsable(entry)) return false;
  if (BlockSize(entry) >= newSize) return true;
  std::vector<uint8_t> bytes;
  if (!ReadBlock(entry, bytes)) return false;
  bytes.resize(newSize, 0);
  return WriteBlock(entry, Entry(entry).tag, bytes);
}
