/*
 * Keeps the bank's values in one vector and moves them between memory, a sequential save stream
 * and a stored block edited in place. Increment and Decrement ignore an index outside the bank,
 * Fill clips its range to it, and CopyRange refuses a range that does not fit. The save stream
 * carries no count, so Read takes as many values as the bank holds at that moment, and the bank
 * must already have the size it was written with.
 */
#include "script/variable_bank.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/byte_io.h"

namespace {

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// How many elements a stored block offers from `offset` on: limited by its recorded count and by
// the bytes actually present. -1 when the block cannot be used at all.
int64_t ElementsAt(size_t blockSize, uint32_t storedCount, int offset) {
  // A block under 4 bytes is turned away first, since the unsigned subtraction below would wrap. A
  // 20-byte block with a recorded count of 10 holds 4 elements, so offset 1 leaves 3. An offset
  // past the end gives 0 or less, which callers treat as nothing to move.
  if (offset < 0 || blockSize < 4) return -1;
  int64_t present = static_cast<int64_t>((blockSize - 4) / 4);
  int64_t n = std::min<int64_t>(storedCount, present);
  return n - offset;
}

}  // namespace

CVariableBank::CVariableBank() { Resize(kInitialCount); }

bool CVariableBank::Resize(int n) {
  if (n < 0) n = 0;
  try {
    values_.resize(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    // A resize that throws leaves the old values in place, so they are dropped here to bring the
    // count to 0.
    values_.clear();
    values_.shrink_to_fit();
    return false;
  }
  return true;
}

// The sum is done unsigned because signed overflow is undefined; 2147483647 becomes -2147483648.
void CVariableBank::Increment(int i) {
  if (i >= 0 && static_cast<size_t>(i) < values_.size())
    values_[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<uint32_t>(values_[static_cast<size_t>(i)]) + 1u);
}

void CVariableBank::Decrement(int i) {
  if (i >= 0 && static_cast<size_t>(i) < values_.size())
    values_[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<uint32_t>(values_[static_cast<size_t>(i)]) - 1u);
}

void CVariableBank::Fill(int start, int n, int32_t v) {
  // A negative start shortens the run instead of shifting it: start -2 with n 5 sets variables 0
  // to 2. The 64-bit sum cannot overflow.
  int64_t lo = std::max<int64_t>(start, 0);
  int64_t hi = std::min<int64_t>(static_cast<int64_t>(start) + n, Count());
  for (int64_t i = lo; i < hi; ++i) values_[static_cast<size_t>(i)] = v;
}

void CVariableBank::CopyRange(int src, int dst, int n) {
  if (n <= 0 || src < 0 || dst < 0) return;
  int64_t count = Count();
  if (static_cast<int64_t>(src) + n > count || static_cast<int64_t>(dst) + n > count) return;
  std::memmove(values_.data() + dst, values_.data() + src, static_cast<size_t>(n) * sizeof(int32_t));
}

void CVariableBank::Write(ByteWriter& out) const {
  for (int32_t v : values_) out.i32(v);
}

bool CVariableBank::Read(ByteReader& in) {
  for (size_t i = 0; i < values_.size(); ++i) {
    if (!in.has(4)) {
      std::fill(values_.begin() + static_cast<std::ptrdiff_t>(i), values_.end(), 0);
      in.skip(in.remaining() + 1);  // leaves the reader failed, as a short read does
      return false;
    }
    values_[i] = in.i32();
  }
  return true;
}

bool CVariableBank::WriteRangeAt(std::span<uint8_t> block, int from, int to, int offset) const {
  if (block.size() < 4 || Count() == 0) return false;
  const uint32_t n = LoadU32(block.data());
  // A negative `from` is kept, and Get supplies 0 for those indexes: -2 to 1 stores 0, 0 and then
  // variables 0 and 1.
  from = std::min(from, Count() - 1);
  to = std::min(to, Count() - 1);
  int64_t k = std::min<int64_t>(n, static_cast<int64_t>(to) - from + 1);
  // Never past the block's own elements: beyond them lies whatever follows it in the file.
  k = std::min(k, ElementsAt(block.size(), n, offset));
  if (k <= 0) return false;
  for (int64_t j = 0; j < k; ++j)
    StoreU32(block.data() + 4 + 4 * (static_cast<size_t>(offset) + static_cast<size_t>(j)),
             static_cast<uint32_t>(Get(static_cast<int>(from + j))));
  return true;
}

bool CVariableBank::ReadRangeAt(std::span<const uint8_t> block, int from, int to, int offset) {
  if (block.size() < 4) return false;
  const uint32_t n = LoadU32(block.data());
  // Here a negative `from` is raised to 0 while the offset stays, so the element at `offset` lands
  // in variable 0.
  from = std::max(from, 0);
  to = std::min(to, Count() - 1);
  int64_t k = std::min<int64_t>(n, static_cast<int64_t>(to) - from + 1);
  k = std::min(k, ElementsAt(block.size(), n, offset));
  if (k <= 0) return false;
  for (int64_t j = 0; j < k; ++j)
    Set(static_cast<int>(from + j),
        static_cast<int32_t>(LoadU32(block.data() + 4 + 4 * (static_cast<size_t>(offset) + static_cast<size_t>(j)))));
  return true;
}
