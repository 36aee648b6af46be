/*
 * Keeps script flags packed eight to a byte and moves them between the bank, stored blocks and
 * byte patterns. Single-flag access goes through Get and Apply, which check an index against
 * count_ alone, so bits_ must be long enough for count_ flags whenever either changes. Range
 * copies and block transfers go flag by flag through these two, which lets a range start at any
 * bit. Pattern tests instead compare whole bytes of bits_ with stored masks. Stored blocks carry
 * their own flag count, and a transfer is cut to what the block and the bank both hold.
 */
#include "script/flag_bank.h"

#include <algorithm>
#include <new>

#include "core/byte_io.h"

namespace {

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Stored flags a block offers from `bitOffset` on: limited by its recorded count and by the bytes
// present. Negative when the block cannot be used.
int64_t StoredFlagsAt(size_t blockSize, uint32_t storedCount, int bitOffset) {
  // Flags are counted in 64 bits and the smaller of record and bytes wins: a count of 20 with 2
  // bytes present gives 16, so offset 12 leaves 4 flags.
  if (bitOffset < 0 || blockSize < 4) return -1;
  int64_t present = static_cast<int64_t>(blockSize - 4) * 8;
  return std::min<int64_t>(storedCount, present) - bitOffset;
}

}  // namespace

CFlagBank::CFlagBank() { Resize(kInitialCount); }

bool CFlagBank::Resize(int n) {
  if (n < 1) {
    bits_.clear();
    count_ = 0;
    return true;
  }
  const int old = count_;
  try {
    // Rounds up to whole bytes: 8 flags take 1 byte, 9 flags take 2.
    bits_.resize(static_cast<size_t>((n - 1) / 8 + 1), 0);
  } catch (const std::bad_alloc&) {
    bits_.clear();
    bits_.shrink_to_fit();
    count_ = 0;  // an empty bank, so no later bounds test passes on missing bits
    return false;
  }
  // Flags from the old count on are new and clear, also when raw bytes (a loaded save slot)
  // brought set bits past the old count into its last byte.
  if (n > old && old > 0 && old % 8)
    bits_[static_cast<size_t>(old - 1) / 8] &= static_cast<uint8_t>((1u << (old % 8)) - 1);
  // Bits past the new count stay clear, so a later growth brings clear flags.
  if (n % 8) bits_.back() &= static_cast<uint8_t>((1u << (n % 8)) - 1);
  count_ = n;
  return true;
}

bool CFlagBank::Apply(int i, int op) {
  if (i < 0 || i >= count_) return false;
  uint8_t& byte = bits_[static_cast<size_t>(i) >> 3];
  uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
  switch (op) {
    case 0: byte &= static_cast<uint8_t>(~mask); break;
    case 1: byte |= mask; break;
    case 2: byte ^= mask; break;
    default: break;
  }
  return true;
}

bool CFlagBank::ApplyRange(int from, int to, int op) {
  // The 64-bit counter lets the loop end even when `to` is the largest int. A reversed range
  // touches nothing and returns true, and flags changed before a failing index stay changed.
  for (int64_t i = from; i <= to; ++i)
    if (!Apply(static_cast<int>(i), op)) return false;
  return true;
}

void CFlagBank::CopyRange(int src, int dst, int n) {
  if (n <= 0 || src < 0 || dst < 0) return;
  if (static_cast<int64_t>(src) + n > count_ || static_cast<int64_t>(dst) + n > count_) return;
  // When the target lies above the source, copying runs from the end: 0..2 to 1..3 moves 2, then
  // 1, then 0, so no flag is overwritten before it is read.
  if (src < dst) {
    for (int j = n - 1; j >= 0; --j) Set(dst + j, Get(src + j));
  } else {
    for (int j = 0; j < n; ++j) Set(dst + j, Get(src + j));
  }
}

void CFlagBank::StorePattern(int index, const uint8_t* bytes, size_t length) {
  if (index < 0 || index >= kPatternCount) return;
  auto& slot = patterns_[static_cast<size_t>(index)];
  try {
    // A null pointer stores an empty pattern that still counts as present; modes 0 and 1 then hold
    // and the others fail.
    slot.assign(bytes, bytes + (bytes ? length : 0));
    hasPattern_[static_cast<size_t>(index)] = true;
  } catch (const std::bad_alloc&) {
    slot.clear();
    hasPattern_[static_cast<size_t>(index)] = false;
  }
}

bool CFlagBank::HasPattern(int index) const {
  return index >= 0 && index < kPatternCount && hasPattern_[static_cast<size_t>(index)];
}

bool CFlagBank::TestPattern(int index, int mode) const {
  if (!HasPattern(index)) return false;
  const std::vector<uint8_t>& p = patterns_[static_cast<size_t>(index)];
  const bool all = mode == 0 || mode == 1;  // modes 0 and 1 hold unless a byte disproves them
  size_t pos = 0;
  while (pos < p.size() && p[pos] != 0xFF) {
    if (p.size() - pos < 4) break;  // a run head cut by the end of the pattern ends it
    // Both run fields are little-endian. Bytes 2, 0, 1, 0, 5 mean start byte 2, one mask of 5, so
    // flags 16 and 18 are tested.
    size_t start = static_cast<size_t>(p[pos] | (p[pos + 1] << 8));
    size_t n = static_cast<size_t>(p[pos + 2] | (p[pos + 3] << 8));
    pos += 4;
    for (size_t m = 0; m < n; ++m, ++pos) {
      if (pos >= p.size()) return all;
      uint8_t mask = p[pos];
      size_t at = start + m;
      uint8_t f = at < bits_.size() ? bits_[at] : 0;
      uint8_t hit = static_cast<uint8_t>(f & mask);
      switch (mode) {
        case 0: if (hit != mask) return false; break;
        case 1: if (hit != 0) return false; break;
        case 3: if (hit != mask) return true; break;
        default: if (hit != 0) return true; break;
      }
    }
  }
  return all;
}

void CFlagBank::WriteRange(ByteWriter& out, int from, int to) const {
  from = std::max(std::min(from, count_ - 1), 0);
  to = std::min(to, count_ - 1);
  int n = (count_ > 0 && to >= from) ? to - from + 1 : 0;
  out.u32(static_cast<uint32_t>(n));
  for (int byte = 0; byte < (n + 7) / 8; ++byte) {
    uint8_t b = 0;
    for (int bit = 0; bit < 8; ++bit) {
      // Bits are packed relative to `from`: for 10..19, flag 10 is bit 0 of the first byte and
      // flag 18 bit 0 of the second. Padding bits stay 0.
      int j = byte * 8 + bit;
      if (j < n && Get(from + j)) b |= static_cast<uint8_t>(1u << bit);
    }
    out.u8(b);
  }
}

bool CFlagBank::ReadRange(ByteReader& in, int from, int to) {
  from = std::max(std::min(from, count_ - 1), 0);
  to = std::min(to, count_ - 1);
  int64_t wanted = static_cast<int64_t>(to) - from + 1;
  if (wanted < 0) wanted = 0;
  int32_t stored = in.i32();
  if (!in.ok()) {
    ApplyRange(from, to, 0);
    return false;
  }
  // A negative stored count is taken as 0. With 3 stored flags and a range of 10, k is 3 and the
  // last 7 flags are cleared below.
  int64_t k = std::min<int64_t>(std::max(stored, 0), wanted);
  size_t bytes = static_cast<size_t>((k + 7) / 8);
  const uint8_t* p = in.span(bytes);
  if (!p) {
    // A block too short for its k flags contributes none of them: the whole range is cleared.
    ApplyRange(from, to, 0);
    return false;
  }
  for (int64_t j = 0; j < k; ++j) Set(static_cast<int>(from + j), (p[j >> 3] >> (j & 7)) & 1);
  for (int64_t j = k; j < wanted; ++j) Set(static_cast<int>(from + j), false);
  return true;
}

bool CFlagBank::WriteRangeAt(std::span<uint8_t> block, int from, int to, int bitOffset) const {
  // The empty bank needs its own test, since lowering both ends to -1 would still give a range of
  // one flag.
  if (block.size() < 4 || count_ == 0) return false;
  const uint32_t n = LoadU32(block.data());
  from = std::min(from, count_ - 1);
  to = std::min(to, count_ - 1);
  int64_t k = std::min<int64_t>(n, static_cast<int64_t>(to) - from + 1);
  // Never past the block's own flags: beyond them lies whatever follows it in the file.
  k = std::min(k, StoredFlagsAt(block.size(), n, bitOffset));
  if (k <= 0) return false;
  uint8_t* bits = block.data() + 4;
  for (int64_t j = 0; j < k; ++j) {
    int64_t s = bitOffset + j;
    uint8_t mask = static_cast<uint8_t>(1u << (s & 7));
    if (Get(static_cast<int>(from + j))) bits[s >> 3] |= mask;
    else bits[s >> 3] &= static_cast<uint8_t>(~mask);
  }
  return true;
}

bool CFlagBank::ReadRangeAt(std::span<const uint8_t> block, int from, int to, int bitOffset) {
  if (block.size() < 4) return false;
  const uint32_t n = LoadU32(block.data());
  from = std::max(std::min(from, count_ - 1), 0);
  to = std::min(to, count_ - 1);
  int64_t k = std::min<int64_t>(n, static_cast<int64_t>(to) - from + 1);
  k = std::min(k, StoredFlagsAt(block.size(), n, bitOffset));
  // Unlike ReadRange, flags the block does not supply keep their present values.
  if (k <= 0) return false;
  const uint8_t* bits = block.data() + 4;
  for (int64_t j = 0; j < k; ++j) {
    int64_t s = bitOffset + j;
    Set(static_cast<int>(from + j), (bits[s >> 3] >> (s & 7)) & 1);
  }
  return true;
}
