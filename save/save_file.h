#pragma once
// "ZIR.CSA": every piece of persistent game data in one file. A 3344-byte header (which also
// carries the stored settings bytes), a directory of 64 entries of 64 bytes, then blocks placed
// by the directory: save slots 0..59, the persistent flags (60) and variables (61), the message
// flags (62) and the read-message list (63).
//
// Nothing the player keeps may be lost or mixed, wherever the program is stopped:
// - A block is never rewritten where it lies. Its new bytes go into space that no entry claims
//   and are made durable; only then does the entry switch to them. The old block stays whole
//   until that moment and is free space afterwards, so re-saving reuses it and the file does not
//   keep growing.
// - Switching an entry is a two-step commit inside the entry's own 64 bytes: the new offset,
//   size and tag are first noted, with a check word, in the entry's reserved bytes and made
//   durable; then the entry is rewritten with them and the note cleared. Opening finishes a
//   switch whose note is whole and ignores a torn one, so a cut write at any byte leaves the old
//   block or the new one. At rest the reserved bytes are 0, as in every file.
// - Opening checks each entry against the file: one whose block lies in the header or the
//   directory, or runs past the end of the file or past 4 GiB, is lost for good (its entry is
//   cleared) and claims nothing. Blocks that overlap or are shared stay readable; since nothing
//   is ever written where any entry claims bytes, saving one of them never touches another.
//   The message flags (62), which only other tools write, claim everything the file holds from
//   their offset, whatever size they record.
// - The file is locked while it is open: a second program reads it but never writes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where the file's bytes live. The real file is a plat::FileHandle; tests put in their own.
class SaveFileStorage {
 public:
  virtual ~SaveFileStorage() = default;
  // All n bytes or false.
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
  virtual bool WriteAt(uint64_t offset, const void* buffer, size_t n) = 0;
  // Makes every write so far durable before any later one.
  virtual bool Flush() = 0;
  // The file's length, -1 on an error.
  virtual int64_t Size() = 0;
  // Another program holds the file: it may be read, never written.
  virtual bool HeldElsewhere() const { return false; }
  // Copies the file's bytes into a new file beside it (never over an earlier copy), then empties
  // this one; the copy's name (UTF-8) goes to copyName. False when either step failed.
  virtual bool MoveAside(std::string& copyName) {
    (void)copyName;
    return false;
  }
};

// One directory entry.
struct SaveDirectoryEntry {
  uint32_t offset = 0;  // 0 = free
  uint32_t size = 0;    // recorded size of the block
  uint32_t tag = 0;
};

// Offsets and sizes of the file and of a save slot record.
namespace save_layout {
inline constexpr uint32_t kHeaderSize = 3344;
inline constexpr uint32_t kDirectorySize = 4096;
inline constexpr uint32_t kEntryCount = 64;
inline constexpr uint32_t kEntrySize = 64;
inline constexpr uint32_t kFirstDataOffset = 7440;
inline constexpr uint32_t kReservedOffset = 8;
inline constexpr uint32_t kReservedSize = 2880;
inline constexpr uint32_t kAutoSpeedOffset = 2888;
inline constexpr uint32_t kEffectSpeedOffset = 2889;
inline constexpr uint32_t kSwitch2890Offset = 2890;
inline constexpr uint32_t kSkipKindOffset = 2891;
inline constexpr uint32_t kSwitch2892Offset = 2892;
inline constexpr uint32_t kQuickConfirmOffOffset = 2893;
inline constexpr uint32_t kVoiceBytesOffset = 3088;
inline constexpr uint32_t kVoiceBytesCount = 255;

inline constexpr int kSlotCount = 60;
inline constexpr int kQuickSlotFirst = 50;
inline constexpr int kEntryPersistentFlags = 60;
inline constexpr int kEntryPersistentVariables = 61;
inline constexpr int kEntryMessageFlags = 62;
inline constexpr int kEntryReadMessages = 63;

// SaveSlotRecord
inline constexpr uint32_t kTimeSize = 16;             // SYSTEMTIME
inline constexpr uint32_t kBitmapHeaderOffset = 16;   // BITMAPINFOHEADER, 40 bytes
inline constexpr uint32_t kThumbnailOffset = 56;
inline constexpr int kThumbnailWidth = 112;
inline constexpr int kThumbnailHeight = 84;
inline constexpr uint32_t kThumbnailBytes = 112 * 84 * 3;  // 28224, B G R, rows top-down
inline constexpr uint32_t kTextsOffset = 28280;       // save title 80, last message 80
inline constexpr uint32_t kTextSize = 80;
inline constexpr uint32_t kFlagsOffset = 28440;
inline constexpr uint32_t kSoundNamesSize = 41 * 13;  // 533
inline constexpr uint32_t kSoundStatesSize = 41;
inline constexpr uint32_t kPictureNameSize = 260;
// A slot's size in the older reckoning still used for the persistent-flags placement: F + 4 V +
// this.
inline constexpr uint32_t kOlderSlotBase = 28488;
// Size of a slot record: 29014 + F + 4 V + 264 + n.
constexpr uint32_t SlotRecordSize(uint32_t flagBytes, uint32_t variables, uint32_t graphicsBytes) {
  return 29014 + flagBytes + 4 * variables + 264 + graphicsBytes;
}
}  // namespace save_layout

// The SYSTEMTIME of a slot's time stamp.
struct SaveTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0,
           milliseconds = 0;
};

// The sound channels saved with a slot: the file name of each channel 0..40 and whether it was
// playing looped (the music channel 33: playing).
struct SoundStateBlock {
  static constexpr int kChannels = 41;
  static constexpr size_t kNameSize = 13;
  char names[kChannels][kNameSize] = {};
  uint8_t states[kChannels] = {};
};

class CSaveFile {
 public:
  CSaveFile();
  virtual ~CSaveFile();
  CSaveFile(const CSaveFile&) = delete;
  CSaveFile& operator=(const CSaveFile&) = delete;

  // Opens or creates the file (the folder must exist) and locks it; false only when it cannot be
  // opened for reading and writing at all. A new, empty file gets the default header and an
  // empty directory. A file too short for its header and directory can hold no slot: it is
  // copied aside and a new file started. A file whose header is not ours, or that another
  // program holds, is read but never written. Notice() says what the player should be told.
  bool Open(std::string_view path);
  // The same over a storage of the caller's (tests).
  bool OpenStorage(std::unique_ptr<SaveFileStorage> storage, std::string_view path = {});
  void Close();
  bool IsOpen() const { return storage_ != nullptr; }
  // Saving is possible: the file is ours, this program alone holds it, and no failed write has
  // left it in a state this run no longer knows.
  bool IsWritable() const { return storage_ && !readOnly_ && !broken_; }
  // What the player should hear about the file as it was found (UTF-8), empty when all is well.
  const std::string& Notice() const { return notice_; }

  // Writes the header and directory images at offset 0 and flushes; false on any failure or
  // when the file may not be written.
  bool Flush();
  // Writes n zero bytes at the offset and flushes; refused for bytes in the header or the
  // directory or claimed by any entry.
  bool ZeroFill(uint64_t offset, uint64_t n);
  // Gives the entry's block at least newSize bytes (the old bytes, then zeros), moved like any
  // rewritten block; nothing when it is large enough. False for an entry without a block.
  bool GrowEntry(int entry, uint32_t newSize);

  // Reads inside the file (false on any failure or short read).
  bool ReadAt(uint64_t offset, void* buffer, size_t n);
  int64_t FileSize();

  // The directory entry as the file holds it (a lost entry reads as free).
  SaveDirectoryEntry Entry(int entry) const;
  // The entry has a block, wholly inside the file and past the directory.
  bool EntryUsable(int entry) const;
  // The entry pointed outside the file when it was opened; it stays empty until written anew.
  bool EntryLost(int entry) const;
  // The bytes the entry's block holds: its recorded size, except for a persistent-flags block
  // that older versions placed with the size of sixty slots (then its count and bits).
  uint32_t BlockSize(int entry) const;
  bool ReadBlock(int entry, std::vector<uint8_t>& out);
  // Writes a whole block for an entry and commits it (see above), with the header: the bytes go
  // into free space, padded with zeros to the entry's old size when that was larger, then the
  // entry becomes {offset, size, tag}. On failure the entry is unchanged.
  bool WriteBlock(int entry, uint32_t tag, const std::vector<uint8_t>& bytes);

  // Header image (3344 bytes) and its settings bytes.
  const uint8_t* Header() const { return header_; }
  uint8_t HeaderByte(uint32_t offset) const { return offset < sizeof(header_) ? header_[offset] : 0; }
  // Changes a settings byte in the image; it reaches the file with the next save or Flush.
  void SetHeaderByte(uint32_t offset, uint8_t value);
  uint8_t AutoSpeed() const { return header_[save_layout::kAutoSpeedOffset]; }
  uint8_t EffectSpeed() const { return header_[save_layout::kEffectSpeedOffset]; }
  const std::string& Path() const { return path_; }

 private:
  struct BlockState {
    uint32_t size = 0;  // bytes the block holds (BlockSize)
    bool usable = false;
    bool lost = false;
  };

  void StartNewImages();
  // Finishes or drops half-done commits, then sorts every entry into free, usable or lost, in
  // memory; RepairEntries then brings the file in line when it may be written.
  void ResolveEntries(int64_t fileSize, std::vector<uint8_t>& repaired);
  void RepairEntries(const std::vector<uint8_t>& repaired);
  BlockState StateOf(int entry, const SaveDirectoryEntry& e, int64_t fileSize);
  bool CommitEntry(int entry, const SaveDirectoryEntry& value);
  bool WriteEntryImage(int entry);
  bool WriteHeader();
  bool WriteZeros(uint64_t offset, uint64_t n);
  // The lowest offset where n bytes overlap neither the directory nor any claimed block.
  bool FindFreeSpace(uint64_t n, uint32_t& at) const;
  bool Claimed(uint64_t offset, uint64_t n) const;

  std::unique_ptr<SaveFileStorage> storage_;
  std::string path_;
  uint8_t header_[save_layout::kHeaderSize] = {};
  uint8_t directory_[save_layout::kDirectorySize] = {};
  BlockState blocks_[save_layout::kEntryCount];
  bool readOnly_ = false;
  bool broken_ = false;
  std::string notice_;
};
