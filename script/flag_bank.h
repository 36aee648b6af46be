#pragma once
// Packed script flags (flag i is bit i mod 8 of byte i / 8) and the bit patterns the scenario
// stores for its pattern tests. An index outside the bank reads 0 and writes nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ByteReader;
class ByteWriter;

class CFlagBank {
 public:
  static constexpr int kInitialCount = 2048;
  static constexpr int kPatternCount = 100;

  CFlagBank();

  // n flags, old bits kept as far as both sizes reach, new bits clear. n below 1 leaves an empty
  // bank. On an allocation failure the result is false and the bank is left empty (count 0).
  bool Resize(int n);
  int Count() const { return count_; }
  int ByteSize() const { return static_cast<int>(bits_.size()); }  // (count - 1) / 8 + 1

  // op 0 clears, 1 sets, 2 toggles, anything else changes nothing; false only outside the bank.
  bool Apply(int i, int op);
  // Apply for from .. to inclusive, stopping at (and returning false on) the first index outside.
  bool ApplyRange(int from, int to, int op);
  int Get(int i) const {
    if (i < 0 || i >= count_) return 0;
    return (bits_[static_cast<size_t>(i) >> 3] >> (i & 7)) & 1;
  }
  void Set(int i, bool on) { Apply(i, on ? 1 : 0); }
  // Nothing unless both ranges lie inside the bank; overlapping ranges copy correctly.
  void CopyRange(int src, int dst, int n);

  // Pattern slots 0..99 (others ignored). A pattern is a list of runs {u16 start byte, u16 n,
  // n mask bytes} ended by a byte 0xFF where a run would begin.
  void StorePattern(int index, const uint8_t* bytes, size_t length);
  // Modes: 0 all masked flags set, 1 all clear, 2 (and above 3) some set, 3 some clear. False for
  // an index without a pattern. A run that goes past the stored pattern ends it; bank bytes
  // outside the bank read as 0.
  bool TestPattern(int index, int mode) const;
  bool HasPattern(int index) const;

  // Stored flag block: u32 n, then (n + 7) / 8 bytes; stored flag j = flag from + j.
  // from and to are first lowered to count - 1; n = to - from + 1 (0 when to < from).
  void WriteRange(ByteWriter& out, int from, int to) const;
  // Reads a stored block at the reader's position into from .. ; flags of the range beyond the
  // stored count are cleared. False when the block is cut short (the range is then cleared from
  // the first missing flag on).
  bool ReadRange(ByteReader& in, int from, int to);
  // Read-modify-write inside an existing stored block (`block` = u32 n and its bytes): stored
  // flags offset .. offset + k - 1 = flags from .. from + k - 1, other bits kept. False (nothing
  // written) for a negative offset, a block too short for its header, or nothing to write.
  bool WriteRangeAt(std::span<uint8_t> block, int from, int to, int bitOffset) const;
  // The reverse: flags from .. from + k - 1 = stored flags offset .. offset + k - 1. False when
  // nothing lies at or after the offset.
  bool ReadRangeAt(std::span<const uint8_t> block, int from, int to, int bitOffset);

  // The packed bits (ByteSize() bytes), for save slots.
  const std::vector<uint8_t>& Bytes() const { return bits_; }
  std::vector<uint8_t>& Bytes() { return bits_; }

 private:
  std::vector<uint8_t> bits_;
  int count_ = 0;
  std::array<std::vector<uint8_t>, kPatternCount> patterns_;
  std::array<bool, kPatternCount> hasPattern_{};
};
