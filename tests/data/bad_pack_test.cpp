/*
 * Feeds damaged, empty and oddly sized packs to CDataSet to pin down which ones it accepts. Packs
 * are first written correctly by the pack writer, then changed at fixed byte offsets, so each case
 * differs from a good pack in one respect. A damaged pack must fail the whole set, while an empty
 * one opens and finds nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "tests/data/data_fixture.h"

namespace {

using qvpack::PackFormat;

// Writes the low byte first and does not check the range, so all four bytes from at must already
// exist in b.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Both entries have four bytes of data, and the offsets and sizes patched by the tests rely on
// this.
std::vector<uint8_t> Written(PackFormat format) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qvpack::WritePack(format, {{"a.bin", Bytes("aaaa")}, {"b.bin", Bytes("bbbb")}}, out, error));
  return out;
}

// Offsets in the written fixtures: KY7MPX10 entries at 32 (+12 offset, +16 size), 20 bytes each;
// older pack index at 2, entries of 16 bytes (+12 offset).
TEST(BadPacks, PacksThatDoNotFitTheirFileFailTheSet) {
  // Each spoil function changes a fresh copy in place. The overflowing count matters because 32 +
  // 20 * 0xFFFFFFFF wraps to 12 in 32 bits, which would seem to fit the file.
  struct Case {
    const char* what;
    PackFormat format;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"empty file", PackFormat::Old, [](auto& b) { b.clear(); }},
      {"one byte", PackFormat::Old, [](auto& b) { b.resize(1); }},
      {"old: index longer than the file", PackFormat::Old, [](auto& b) { PutU16(b, 0, static_cast<uint16_t>(b.size())); }},
      {"old: index cut short", PackFormat::Old, [](auto& b) { b.resize(20); }},
      {"old: offset past the end", PackFormat::Old, [](auto& b) { PutU32(b, 2 + 16 + 12, 100000); }},
      {"old: offsets going down", PackFormat::Old, [](auto& b) { PutU32(b, 2 + 16 + 12, 10); }},
      {"mpx: header cut short", PackFormat::Mpx, [](auto& b) { b.resize(20); }},
      {"mpx: count past the end", PackFormat::Mpx, [](auto& b) { PutU32(b, 8, 3); }},
      {"mpx: count that overflows 32 bits", PackFormat::Mpx, [](auto& b) { PutU32(b, 8, 0xFFFFFFFFu); }},
      {"mpx: directory cut short", PackFormat::Mpx, [](auto& b) { b.resize(60); }},
      {"mpx: offset past the end", PackFormat::Mpx, [](auto& b) { PutU32(b, 32 + 12, 0xFFFFFFF0u); }},
      {"mpx: size past the end", PackFormat::Mpx, [](auto& b) { PutU32(b, 32 + 20 + 16, 5); }},
      {"mpx: huge size", PackFormat::Mpx, [](auto& b) { PutU32(b, 32 + 16, 0xFFFFFFFFu); }},
      {"mpx: data cut short", PackFormat::Mpx, [](auto& b) { b.resize(b.size() - 1); }},
      {"mpx: directory not sorted", PackFormat::Mpx, [](auto& b) { b[32] = 'z'; }},
  };
  for (const Case& c : cases) {
    ScratchFolder s;
    std::vector<uint8_t> bytes = Written(c.format);
    c.spoil(bytes);
    // The folder alone could supply a.bin, so the failures below show that a bad GGD1 is not just
    // skipped in favour of the base folder.
    s.file("GGD/a.bin", "from the folder");
    s.file("GGD1", bytes);
    CDataSet set;
    EXPECT_FALSE(set.Open(s.root() + "\\GGD", 10, false)) << c.what;
    EXPECT_FALSE(set.IsOpen()) << c.what;
    // Starts at 1 so that the later check proves LoadWhole sets it to 0 on failure.
    uint32_t size = 1;
    EXPECT_EQ(set.LoadWhole("a.bin", size), nullptr) << c.what;
    EXPECT_EQ(size, 0u);
  }
}

TEST(BadPacks, EmptyButWellFormedPacksFindNothing) {
  for (PackFormat format : {PackFormat::Mpx, PackFormat::Old}) {
    ScratchFolder s;
    s.pack("SE", format, {});
    CDataSet set;
    ASSERT_TRUE(set.Open(s.root() + "\\SE", 3, false));
    EXPECT_FALSE(set.Find("a.wav"));
    EXPECT_FALSE(set.Find("a"));
    EXPECT_FALSE(set.OpenHandle("a"));
  }
}

// Widens the index from 32 to 40 bytes and moves the data up by 8 to match.
TEST(BadPacks, AnOlderPackIndexNotAMultipleOf16IgnoresTheRemainder) {
  ScratchFolder s;
  std::vector<uint8_t> bytes = Written(PackFormat::Old);
  // 40 bytes of index: two whole entries and 8 bytes that are no entry.
  std::vector<uint8_t> padded(bytes.begin(), bytes.begin() + 34);
  // The original index ends at 2 + 2 * 16 = 34, so the filler goes there, ahead of the data.
  padded.insert(padded.end(), 8, 0);
  padded.insert(padded.end(), bytes.begin() + 34, bytes.end());
  PutU16(padded, 0, 40);
  // Data now starts at 2 + 40 = 42, with b.bin four bytes later at 46. The file ends at 50, which
  // gives b.bin its size of 4.
  PutU32(padded, 2 + 12, 42);
  PutU32(padded, 2 + 16 + 12, 46);
  s.file("DATA", padded);
  CDataSet set;
  ASSERT_TRUE(set.Open(s.root() + "\\DATA", 0, false));
  ASSERT_TRUE(set.Find("b.bin"));
  EXPECT_EQ(set.Size(), 4u);
}

}  // namespace
