#pragma once
// "ZIR.CSA": every piece of persistent game data in one file. A 3344-byte header (which also
// carries the stored settings bytes), a directory of 64 entries of 64 bytes, then blocks placed
// by the directory: save slots 0..59, the persistent flags (60) and variables (61), the message
// flags (62) and the read-message list (63).
//
// Save data must never be lost: a block is written before the directory entry that points at
// it, every write is checked, and the directory entry changes in memory only once the block is
// safely in the file. A block that has to grow is moved to the end of the file (its old bytes
// stay where they were until the directory points elsewhere). A damaged file is never rewritten
// on a guess: its good blocks stay readable and writing is refused.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where the file's bytes live. The real file is plat::FileHandle; tests put in one that fails.
class SaveFileStorage {
 public:
  virtual ~SaveFileStorage() = default;
  // All n bytes or false.
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
  virtual bool WriteAt(uint64_t offset, const void* buffer, size_t n) = 0;
  virtual bool Flush() = 0;
  // The file's length, -1 on an error.
  virtual int64_t Size() = 0;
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

  // Opens or creates the file (the folder must exist). A new, empty file gets the default header
  // and an empty directory. An existing file that is too short for its header and directory, or
  // whose header is not ours, is kept as it is and opened read-only (IsDamaged); entries that
  // point past the end of the file are ignored (their slots read as empty) but stay in the file.
  // False only when the file cannot be opened at all.
  bool Open(std::string_view path);
  // The same over a storage of the caller's (tests).
  bool OpenStorage(std::unique_ptr<SaveFileStorage> storage, std::string_view path = {});
  void Close();
  bool IsOpen() const { return storage_ != nullptr; }
  // The file was found damaged when it was opened: nothing is written to it for this run.
  bool IsDamaged() const { return damaged_; }
  // What the player should be told about the damage (UTF-8), empty when the file is fine.
  const std::string& DamageMessage() const { return damageMessage_; }

  // Writes the header and directory images at offset 0 and flushes; false on any failure
  // (nothing without a file; refused for a damaged file).
  bool Flush();
  // Writes n zero bytes at the offset and flushes.
  bool ZeroFill(uint64_t offset, uint64_t n);
  // Makes room for a block of `newSize` bytes for the entry: nothing when the recorded size is
  // large enough; a block at the end of the file grows there; any other is copied to the end of
  // the file. The entry is updated in memory and in the file only after its bytes are in place.
  // False for a block that lies in the header or not wholly inside the file.
  bool GrowEntry(int entry, uint32_t newSize);

  // Reads and writes inside the file (false on any failure or short read).
  bool ReadAt(uint64_t offset, void* buffer, size_t n);
  bool WriteAt(uint64_t offset, const void* buffer, size_t n);
  int64_t FileSize();

  // The directory. Entry updates write the 64-byte entry and flush; on a failed write the entry
  // in memory is left as it was.
  SaveDirectoryEntry Entry(int entry) const;
  // True when the entry is in use and its whole block lies inside the file.
  bool EntryUsable(int entry);
  bool SetEntry(int entry, const SaveDirectoryEntry& value);

  // Writes a whole block for an entry safely: in place when it fits the recorded size, else at
  // the end of the file; then the directory entry (offset, size = bytes.size() or the larger
  // recorded size, tag) and a flush. On failure the directory is unchanged.
  bool WriteBlock(int entry, uint32_t tag, const std::vector<uint8_t>& bytes);

  // Header image (3344 bytes) and its settings bytes.
  const uint8_t* Header() const { return header_; }
  uint8_t HeaderByte(uint32_t offset) const { return offset < sizeof(header_) ? header_[offset] : 0; }
  // Changes a settings byte in the image; it reaches the file with the next Flush.
  void SetHeaderByte(uint32_t offset, uint8_t value);
  uint8_t AutoSpeed() const { return header_[save_layout::kAutoSpeedOffset]; }
  uint8_t EffectSpeed() const { return header_[save_layout::kEffectSpeedOffset]; }
  const std::string& Path() const { return path_; }

 private:
  void ReadDirectory(const uint8_t* bytes);
  void WriteEntryImage(int entry, const SaveDirectoryEntry& value);
  bool WriteEntryToFile(int entry);
  // Where a new block goes: the end of the file, or past the end of any block an entry claims
  // beyond it.
  uint64_t AppendOffset(int64_t fileSize) const;

  std::unique_ptr<SaveFileStorage> storage_;
  std::string path_;
  uint8_t header_[save_layout::kHeaderSize] = {};
  uint8_t directory_[save_layout::kDirectorySize] = {};
  bool damaged_ = false;
  std::string damageMessage_;
};
