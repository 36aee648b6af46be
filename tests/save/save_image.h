#pragma once
// "ZIR.CSA" images built byte by byte, apart from CSaveFile, so that a mistake shared by the
// file's reader and writer cannot hide in a fixture.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace save_image {

inline void PutU32(std::vector<uint8_t>& image, uint64_t at, uint32_t v) {
  if (image.size() < at + 4) image.resize(at + 4, 0);
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t GetU32(const std::vector<uint8_t>& image, uint64_t at) {
  if (image.size() < at + 4) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(image[at + i]) << (8 * i);
  return v;
}

// A new file's 7440 bytes: header words, settings defaults, an empty directory.
inline std::vector<uint8_t> NewFile() {
  std::vector<uint8_t> image(7440, 0);
  PutU32(image, 0, 7440);
  PutU32(image, 4, 64);
  image[2888] = 13;
  image[2891] = 1;
  std::memset(image.data() + 3088, 3, 255);
  return image;
}

inline void SetEntry(std::vector<uint8_t>& image, int entry, uint32_t offset, uint32_t size, uint32_t tag) {
  const uint64_t at = 3344 + 64 * static_cast<uint64_t>(entry);
  PutU32(image, at, offset);
  PutU32(image, at + 4, size);
  PutU32(image, at + 8, tag);
}

inline void Put(std::vector<uint8_t>& image, uint64_t at, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  if (image.size() < at + bytes.size()) image.resize(at + bytes.size(), 0);
  std::memcpy(image.data() + at, bytes.data(), bytes.size());
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

}  // namespace save_image
