#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/byte_io.h"
#include "script/flag_bank.h"
#include "script/variable_bank.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FlagBank, BoundsAndResize) {
  CFlagBank f;
  EXPECT_EQ(f.Count(), 2048);
  EXPECT_EQ(f.ByteSize(), 256);
  EXPECT_FALSE(f.Apply(2048, 1));
  EXPECT_FALSE(f.Apply(-1, 1));
  EXPECT_EQ(f.Get(2048), 0);
  EXPECT_EQ(f.Get(-5), 0);
  ASSERT_TRUE(f.Apply(2047, 1));
  ASSERT_TRUE(f.Apply(3, 2));
  ASSERT_TRUE(f.Resize(2049));
  EXPECT_EQ(f.ByteSize(), 257);
  EXPECT_TRUE(f.Apply(2048, 1));
  EXPECT_EQ(f.Get(2047), 1);
  EXPECT_EQ(f.Get(3), 1);
  EXPECT_TRUE(f.Apply(3, 2));
  EXPECT_EQ(f.Get(3), 0);
  EXPECT_TRUE(f.Apply(4, 9));  // an unknown op is inside the bank and changes nothing
  EXPECT_EQ(f.Get(4), 0);

  // Shrinking drops the flags past the end, so growing again brings them back clear.
  ASSERT_TRUE(f.Resize(10));
  ASSERT_TRUE(f.Apply(9, 1));
  ASSERT_TRUE(f.Resize(9));
  ASSERT_TRUE(f.Resize(16));
  EXPECT_EQ(f.Get(9), 0);

  // Raw bytes (a save slot's flags) may carry set bits past the count: growing still brings
  // clear flags.
  ASSERT_TRUE(f.Resize(9));
  f.Bytes().back() = 0xFF;
  ASSERT_TRUE(f.Resize(2056));
  EXPECT_EQ(f.Get(8), 1);
  for (int i = 9; i < 16; ++i) EXPECT_EQ(f.Get(i), 0) << i;
}

TEST(FlagBank, RangesAndCopies) {
  CFlagBank f;
  EXPECT_TRUE(f.ApplyRange(10, 5, 1));
  EXPECT_EQ(f.Get(5) + f.Get(10), 0);
  EXPECT_FALSE(f.ApplyRange(2046, 2050, 1));  // stops at the first index outside
  EXPECT_EQ(f.Get(2047), 1);

  f.Apply(0, 1);
  f.Apply(2, 1);
  f.CopyRange(0, 1, 3);  // overlapping, copied from the end backwards
  EXPECT_EQ((std::vector<int>{f.Get(0), f.Get(1), f.Get(2), f.Get(3)}), (std::vector<int>{1, 1, 0, 1}));
  f.CopyRange(1, 0, 3);
  EXPECT_EQ((std::vector<int>{f.Get(0), f.Get(1), f.Get(2), f.Get(3)}), (std::vector<int>{1, 0, 1, 1}));
  f.CopyRange(2040, 0, 10);  // a source past the end: nothing
  EXPECT_EQ(f.Get(0), 1);
}

TEST(FlagBank, PatternTests) {
  CFlagBank f;
  f.Apply(8, 1);   // byte 1, bit 0
  f.Apply(9, 1);   // byte 1, bit 1
  f.Apply(17, 1);  // byte 2, bit 1
  struct Case {
    Bytes pattern;
    bool modes[5];  // 0 all set, 1 all clear, 2 some set, 3 some clear, 4 as 2
  };
  const Case cases[] = {
      {{0xFF}, {true, true, false, false, false}},
      {{}, {true, true, false, false, false}},
      {{1, 0, 1, 0, 0x03, 0xFF}, {true, false, true, false, true}},
      {{1, 0, 2, 0, 0x03, 0x03, 0xFF}, {false, false, true, true, true}},
      {{5, 0, 0, 0, 1, 0, 1, 0, 0x03, 0xFF}, {true, false, true, false, true}},  // an empty run is skipped
      {{4, 0, 1, 0, 0x80, 0xFF}, {false, true, false, true, false}},
      {{0x00, 0x10, 1, 0, 0x01, 0xFF}, {false, true, false, true, false}},  // bytes past the bank read 0
      {{1, 0, 9, 0, 0x03}, {true, false, true, false, true}},  // a run cut by the pattern's end stops there
  };
  for (const Case& c : cases) {
    f.StorePattern(7, c.pattern.data(), c.pattern.size());
    for (int mode = 0; mode < 5; ++mode)
      EXPECT_EQ(f.TestPattern(7, mode), c.modes[mode]) << "mode " << mode << " pattern size " << c.pattern.size();
  }
  EXPECT_FALSE(f.TestPattern(8, 1));    // no pattern stored
  EXPECT_FALSE(f.TestPattern(100, 1));  // outside 0..99
  f.StorePattern(100, nullptr, 0);
  EXPECT_FALSE(f.HasPattern(100));
}

TEST(FlagBank, StoredBlocks) {
  CFlagBank f;
  for (int i : {0, 2, 9, 11}) f.Apply(i, 1);
  ByteWriter w;
  f.WriteRange(w, 5, 4);
  EXPECT_EQ(w.bytes(), (Bytes{0, 0, 0, 0}));
  ByteWriter w2;
  f.WriteRange(w2, 0, 9);
  EXPECT_EQ(w2.bytes(), (Bytes{10, 0, 0, 0, 0x05, 0x02}));

  // 16 flags read from a block of 10: the first 10 from the block, the other 6 cleared.
  CFlagBank g;
  g.ApplyRange(100, 115, 1);
  ByteReader r(w2.bytes());
  ASSERT_TRUE(g.ReadRange(r, 100, 115));
  for (int j = 0; j < 16; ++j) EXPECT_EQ(g.Get(100 + j), j == 0 || j == 2 || j == 9 ? 1 : 0) << j;

  // A cut block fails and clears the range.
  Bytes cut = {10, 0, 0, 0, 0x05};
  ByteReader rc(cut);
  g.ApplyRange(100, 115, 1);
  EXPECT_FALSE(g.ReadRange(rc, 100, 115));
  EXPECT_EQ(g.Get(100), 0);

  // Read-modify-write inside a block keeps the neighbouring bits.
  Bytes block = {12, 0, 0, 0, 0xFF, 0xFF, 0xAA};  // 12 stored flags, one spare byte after them
  CFlagBank h;
  h.Apply(1, 1);
  ASSERT_TRUE(h.WriteRangeAt(block, 0, 2, 3));  // flags 0..2 into stored 3..5
  EXPECT_EQ(block, (Bytes{12, 0, 0, 0, 0xD7, 0xFF, 0xAA}));
  ASSERT_TRUE(h.WriteRangeAt(block, 0, 7, 10));  // only stored 10 and 11 exist
  EXPECT_EQ(block, (Bytes{12, 0, 0, 0, 0xD7, 0xFB, 0xAA}));
  EXPECT_FALSE(h.WriteRangeAt(block, 0, 7, -1));  // a negative offset would write before the block
  EXPECT_FALSE(h.WriteRangeAt(block, 0, 7, 12));

  CFlagBank k;
  ASSERT_TRUE(k.ReadRangeAt(block, 20, 30, 3));
  EXPECT_EQ(k.Get(20), 0);
  EXPECT_EQ(k.Get(21), 1);
  EXPECT_EQ(k.Get(22), 0);
  EXPECT_EQ(k.Get(29), 0);  // stored 12 is beyond the block's count
  EXPECT_FALSE(k.ReadRangeAt(block, 0, 5, 12));
  EXPECT_FALSE(k.ReadRangeAt(block, 0, 5, -4));
  EXPECT_FALSE(k.ReadRangeAt(Bytes{1, 0}, 0, 5, 0));
}

TEST(VariableBank, BoundsArithmeticAndRanges) {
  CVariableBank v;
  EXPECT_EQ(v.Count(), 2048);
  v.Set(2048, 5);
  v.Set(-1, 5);
  EXPECT_EQ(v.Get(2048), 0);
  EXPECT_EQ(v.Get(-1), 0);
  v.Set(3, INT_MAX);
  v.Increment(3);
  EXPECT_EQ(v.Get(3), INT_MIN);
  v.Decrement(3);
  EXPECT_EQ(v.Get(3), INT_MAX);
  v.Increment(5000);

  v.Fill(-3, 5, 7);
  EXPECT_EQ((std::vector<int>{v.Get(0), v.Get(1), v.Get(2)}), (std::vector<int>{7, 7, 0}));
  v.Fill(2046, 100, 9);
  EXPECT_EQ(v.Get(2047), 9);
  v.Fill(INT_MAX - 1, INT_MAX, 1);  // no overflow in the end

  v.Set(10, 1);
  v.Set(11, 2);
  v.Set(12, 3);
  v.CopyRange(10, 11, 3);
  EXPECT_EQ((std::vector<int>{v.Get(11), v.Get(12), v.Get(13)}), (std::vector<int>{1, 2, 3}));
  v.CopyRange(2047, 0, 2);
  EXPECT_EQ(v.Get(0), 7);

  ASSERT_TRUE(v.Resize(4));
  EXPECT_EQ(v.Get(0), 7);
  EXPECT_EQ(v.Get(4), 0);
  ASSERT_TRUE(v.Resize(8));
  EXPECT_EQ(v.Get(3), INT_MAX);
  EXPECT_EQ(v.Get(7), 0);
}

TEST(VariableBank, StoredForms) {
  CVariableBank v;
  v.Resize(3);
  v.Set(0, -2);
  v.Set(2, 0x01020304);
  ByteWriter w;
  v.Write(w);
  EXPECT_EQ(w.bytes(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 4, 3, 2, 1}));
  CVariableBank u;
  u.Resize(3);
  ByteReader r(w.bytes());
  ASSERT_TRUE(u.Read(r));
  EXPECT_EQ(u.Values(), v.Values());
  Bytes cut(w.bytes().begin(), w.bytes().begin() + 6);
  ByteReader rc(cut);
  EXPECT_FALSE(u.Read(rc));
  EXPECT_EQ(u.Get(0), -2);
  EXPECT_EQ(u.Get(2), 0);

  // Persistent block: 3 stored elements, then 4 bytes that belong to something else.
  Bytes block = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_TRUE(v.WriteRangeAt(block, 0, 2, 1));  // only elements 1 and 2 exist from offset 1
  EXPECT_EQ(block, (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_FALSE(v.WriteRangeAt(block, 0, 2, -1));
  EXPECT_FALSE(v.WriteRangeAt(block, 0, 2, 3));

  CVariableBank x;
  ASSERT_TRUE(x.ReadRangeAt(block, -5, 100, 1));  // from raised to 0
  EXPECT_EQ(x.Get(0), -2);
  EXPECT_EQ(x.Get(1), 0);
  EXPECT_EQ(x.Get(2), 0);
  EXPECT_FALSE(x.ReadRangeAt(block, 0, 5, -1));
  EXPECT_FALSE(x.ReadRangeAt(block, 0, 5, 3));
}

}  // namespace
