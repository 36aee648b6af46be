#pragma once
// Bounded little-endian reading and writing of binary formats. Every length, offset and count
// that comes from a file or a script goes through these: a read past the end fails (and leaves
// the reader failed) instead of touching memory outside the buffer. Structs are never dumped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

  size_t size() const { return size_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool ok() const { return ok_; }
  const uint8_t* data() const { return data_; }

  // Moves to an absolute offset; fails (and stays put) when it lies past the end.
  bool seek(size_t offset) {
    if (offset > size_) return fail();
    pos_ = offset;
    return true;
  }
  bool skip(size_t n) {
    if (n > remaining()) return fail();
    pos_ += n;
    return true;
  }
  // True when n bytes can be read from the current position.
  bool has(size_t n) const { return ok_ && n <= remaining(); }

  uint8_t u8() {
    uint8_t v = 0;
    read(&v, 1);
    return v;
  }
  uint16_t u16() {
    uint8_t b[2] = {};
    read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t u32() {
    uint8_t b[4] = {};
    read(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  // Copies n bytes out; on failure the destination is zero-filled.
  bool read(void* out, size_t n) {
    if (!has(n)) {
      if (n) std::memset(out, 0, n);
      return fail();
    }
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A pointer to the next n bytes, or null when fewer remain.
  const uint8_t* span(size_t n) {
    if (!has(n)) {
      fail();
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // A fixed-size name field: reads exactly `width` bytes and returns the bytes before the first
  // NUL (or all of them when the field has none). Never reads past the field.
  std::string fixedName(size_t width) {
    const uint8_t* p = span(width);
    if (!p) return {};
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
  }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  const std::vector<uint8_t>& bytes() const { return buf_; }
  std::vector<uint8_t>& bytes() { return buf_; }
  size_t size() const { return buf_.size(); }

  void u8(uint8_t v) { buf_.push_back(v); }
  void u16(uint16_t v) {
    buf_.push_back(static_cast<uint8_t>(v));
    buf_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
  // A fixed-size name field: the name cut to `width` bytes, NUL-padded.
  void fixedName(std::string_view name, size_t width) {
    size_t n = name.size() < width ? name.size() : width;
    bytes(name.data(), n);
    zeros(width - n);
  }
  // Overwrites 4 bytes at an offset already written (for sizes and offsets known later).
  bool patchU32(size_t offset, uint32_t v) {
    if (offset > buf_.size() || buf_.size() - offset < 4) return false;
    for (int i = 0; i < 4; ++i) buf_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return true;
  }

 private:
  std::vector<uint8_t> buf_;
};
