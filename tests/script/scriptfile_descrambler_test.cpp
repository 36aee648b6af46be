/*
 * Pins down how scrambled scripts are recognised and restored, and how each kind's code bytes are
 * transformed. Scramble changes the bytes in place and appends a trailer. DescrambleScript looks
 * for that trailer, undoes the keystream and leaves the trailer in the buffer. Fixed expected
 * bytes guard the keystream, since a round trip alone would still pass if both directions changed
 * together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/script_descrambler.h"

namespace {

// Computed once from the tables by an independent implementation of the keystream; a change to
// the tables or the keystream breaks every scenario already built, and this test with it.
const std::vector<uint8_t> kScrambled40 = {
    0x4C, 0x35, 0x44, 0x48, 0x56, 0x42, 0x4A, 0x40, 0x4B, 0x4B, 0x38, 0x51, 0x4D, 0x34,
    0x3A, 0x49, 0x45, 0x55, 0x5E, 0x2A, 0x26, 0x50, 0x24, 0x4D, 0x4B, 0x2A, 0x22, 0x5E,
    0x45, 0x5A, 0x55, 0x46, 0x14, 0x18, 0x15, 0x65, 0x11, 0x6B, 0x68, 0x17};

// Bytes equal to their own index, so a byte handled at the wrong position shows up. Values would
// repeat from 256 on; the callers stay at 64 or below.
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

TEST(ScriptDescrambler, KnownAnswer) {
  char key[CScriptDescrambler::kMaxKeyLength];
  ASSERT_EQ(CScriptDescrambler::DeriveKey(key), 16);
  EXPECT_EQ(std::string(key, 16), "O5R98Y40UN742P4P");

  CScriptDescrambler d;
  EXPECT_TRUE(d.CheckKeyTable());
  std::vector<uint8_t> data = Counting(40);
  ASSERT_TRUE(d.Scramble(data));
  ASSERT_EQ(data.size(), 40u + CScriptDescrambler::kTrailerSize);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 40), kScrambled40);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()) + 40, 16), "QVRN-ISF-KSTREAM");

  EXPECT_TRUE(CScriptDescrambler::HasTrailer(data.data(), data.size()));
  // The function gets a bare pointer and size, so it cannot shorten the vector: the 16 trailer
  // bytes are still at 40..55 afterwards.
  ASSERT_EQ(DescrambleScript("X.isf", data.data(), data.size()), 1);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 40), Counting(40));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()) + 40, 16), "QVRN-ISF-KSTREAM");
}

TEST(ScriptDescrambler, DataWithoutTrailerIsLeftAlone) {
  // 0, 5 and 15 bytes are too short to hold a trailer, 16 is exactly its length, and 64 leaves
  // room for data before it. The result is 1 here too, so 1 does not tell whether anything was
  // descrambled.
  for (size_t n : {0u, 5u, 15u, 16u, 64u}) {
    std::vector<uint8_t> data = Counting(n);
    EXPECT_EQ(DescrambleScript("X.isf", data.data(), data.size()), 1);
    EXPECT_EQ(data, Counting(n));
  }
}

TEST(ScriptDescrambler, AlphabetAndHex) {
  EXPECT_EQ(CScriptDescrambler::AlphabetChar(0), 'O');
  EXPECT_EQ(CScriptDescrambler::AlphabetChar(36), 'O');
  EXPECT_EQ(CScriptDescrambler::AlphabetChar(-1), 'C');  // counted back from the end
  EXPECT_EQ(CScriptDescrambler::AlphabetIndex('O'), 0);
  EXPECT_EQ(CScriptDescrambler::AlphabetIndex('m'), CScriptDescrambler::AlphabetIndex('M'));
  EXPECT_EQ(CScriptDescrambler::AlphabetIndex('8'), 1);
  // An unknown character gives 0, the same as 'O', so a caller cannot tell the two apart.
  EXPECT_EQ(CScriptDescrambler::AlphabetIndex('!'), 0);
  for (int p = 0; p < 36; ++p) EXPECT_EQ(CScriptDescrambler::AlphabetIndex(CScriptDescrambler::AlphabetChar(p)), p);

  EXPECT_EQ(CScriptDescrambler::ParseHex("10", 2), 16u);
  EXPECT_EQ(CScriptDescrambler::ParseHex("1z", 2), 16u + 35u);  // letters count 10..35
  EXPECT_EQ(CScriptDescrambler::ParseHex("12!4", 0), 0x12u);    // stops at the first other byte
  EXPECT_EQ(CScriptDescrambler::ParseHex("123", 2), 0x12u);
}

TEST(ScriptDescrambler, KindTransforms) {
  // A fixed example for the direction: undoing turns right by two bits, so 0x01 becomes 0x40 and
  // 0x80 becomes 0x20. The round trip below would also pass with both directions swapped.
  uint8_t rot[2] = {0x01, 0x80};
  ASSERT_TRUE(CScriptDescrambler::UnapplyKind(static_cast<uint16_t>(ScriptKind::Rotate), 0, rot, 2));
  EXPECT_EQ(rot[0], 0x40);
  EXPECT_EQ(rot[1], 0x20);

  const uint16_t kinds[] = {static_cast<uint16_t>(ScriptKind::Xor), static_cast<uint16_t>(ScriptKind::Rotate),
                            static_cast<uint16_t>(ScriptKind::Invert)};
  for (uint16_t kind : kinds) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    std::vector<uint8_t> stored = all;
    ASSERT_TRUE(CScriptDescrambler::ApplyKind(kind, 0x5A, stored.data(), stored.size()));
    // Without this check, a pair of functions that do nothing would pass the round trip.
    EXPECT_NE(stored, all);
    ASSERT_TRUE(CScriptDescrambler::UnapplyKind(kind, 0x5A, stored.data(), stored.size()));
    EXPECT_EQ(stored, all) << kind;
  }
  uint8_t x[3] = {1, 2, 3};
  ASSERT_TRUE(CScriptDescrambler::UnapplyKind(static_cast<uint16_t>(ScriptKind::Xor), 0, x, 3));
  EXPECT_EQ(x[2], 3);  // key 0 leaves the bytes as they are
  EXPECT_FALSE(CScriptDescrambler::UnapplyKind(static_cast<uint16_t>(ScriptKind::Debug), 0, x, 3));
  EXPECT_FALSE(CScriptDescrambler::UnapplyKind(0x1234, 0, x, 3));
}

}  // namespace
