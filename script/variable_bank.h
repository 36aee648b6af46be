#pragma once
// The script's variables: signed 32-bit values addressed by index. Reads outside the bank give 0
// and writes outside it do nothing; arithmetic wraps at 32 bits.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "script/value_operand.h"

class ByteReader;
class ByteWriter;

class CVariableBank {
 public:
  static constexpr int kInitialCount = 2048;

  CVariableBank();

  // n variables; old values kept as far as both sizes reach, new ones 0. n below 0 counts as 0.
  // On an allocation failure the result is false and the bank is left empty (count 0).
  bool Resize(int n);
  int Count() const { return static_cast<int>(values_.size()); }

  int32_t Get(int i) const {
    return (i >= 0 && static_cast<size_t>(i) < values_.size()) ? values_[static_cast<size_t>(i)] : 0;
  }
  void Set(int i, int32_t v) {
    if (i >= 0 && static_cast<size_t>(i) < values_.size()) values_[static_cast<size_t>(i)] = v;
  }
  void Increment(int i);
  void Decrement(int i);
  // Variables max(start, 0) .. min(start + n, count) - 1 = v.
  void Fill(int start, int n, int32_t v);
  // The value operand decoding, reading variables from this bank.
  int32_t DecodeOperand(uint32_t raw, RandomSource random) const {
    return DecodeValueOperand(raw, this, random);
  }
  // Nothing unless both ranges lie inside the bank; overlapping ranges copy correctly.
  void CopyRange(int src, int dst, int n);

  // Every variable as count x i32, little-endian (the save-slot form, no count in front).
  void Write(ByteWriter& out) const;
  // Reads count x i32; false (and values from the failure point on 0) when the input ends early.
  bool Read(ByteReader& in);

  // Persistent block form, `block` = the whole stored block (u32 n, then n x i32).
  // Writes variables from .. from + k - 1 into stored elements offset .. offset + k - 1, k as large
  // as the block's count, the range and the bank allow. False (and nothing written) for a negative
  // offset, a block too short for its header, or nothing to write.
  bool WriteRangeAt(std::span<uint8_t> block, int from, int to, int offset) const;
  // The reverse: variables from .. from + k - 1 = stored elements offset .. offset + k - 1.
  bool ReadRangeAt(std::span<const uint8_t> block, int from, int to, int offset);

  const std::vector<int32_t>& Values() const { return values_; }

 private:
  std::vector<int32_t> values_;
};
