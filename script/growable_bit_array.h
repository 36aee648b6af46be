#pragma once
// The read log: one bit per message id, grown on demand when a higher id is marked.

#include <cstddef>
#include <cstdint>
#include <vector>

class CGrowableBitArray {
 public:
  static constexpr uint32_t kInitialBytes = 256;
  // Ids at or above this are ignored: they come from scripts, and a bogus id must not make the
  // log allocate gigabytes (16 M ids = 2 MB).
  static constexpr uint32_t kMaxBits = 1u << 24;

  CGrowableBitArray();
  virtual ~CGrowableBitArray() = default;

  // Adds n zeroed bytes; false (and nothing changed) when that passes the limit or fails.
  bool Grow(uint32_t n);
  // 0 at or beyond the bit count.
  int GetBit(uint32_t i) const;
  // Grows as needed; false when the id is beyond the limit (nothing changed).
  bool SetBit(uint32_t i, int b);

  uint32_t ByteSize() const { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t BitCount() const { return ByteSize() * 8; }

 private:
  std::vector<uint8_t> bytes_;
};
