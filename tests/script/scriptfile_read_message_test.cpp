/*
 * Checks the record of which messages have been read, kept as one bit set per script, and the
 * growable bit array. Register selects the current script, and SetRead and IsRead then act on that
 * script's bits, so it has to come first, also after Load. Save writes the nodes sorted by name,
 * and Load accepts such an image in any order but refuses a damaged one as a whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_io.h"
#include "script/growable_bit_array.h"
#include "script/read_message_index.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ReadMessageIndex, RegisterGrowsAndKeepsBits) {
  CReadMessageIndex index;
  ASSERT_TRUE(index.Register("A.isf", 32));
  ASSERT_NE(index.Current(), nullptr);
  // 32 messages get 8 bytes, not 4. The sizes in these tests fit 4 * (n / 32 + 1): 1 gives 4, 40
  // gives 8 and 100 gives 16. Bit 63 is therefore usable below.
  EXPECT_EQ(index.Current()->bits.size(), 8u);
  index.SetRead(31);
  index.SetRead(63);
  ASSERT_TRUE(index.Register("a.ISF", 20));  // the same script: names ignore case
  EXPECT_EQ(index.NodeCount(), 1u);
  // Registering with a smaller count does not shrink the bits, otherwise the mark at 63 would be
  // lost.
  EXPECT_EQ(index.Current()->bits.size(), 8u);
  ASSERT_TRUE(index.Register("A.isf", 100));
  EXPECT_EQ(index.Current()->bits.size(), 16u);
  EXPECT_TRUE(index.IsRead(31));
  EXPECT_TRUE(index.IsRead(63));
  EXPECT_FALSE(index.IsRead(64));

  // Beyond the node's bits nothing is read or written.
  index.SetRead(128);
  EXPECT_FALSE(index.IsRead(128));
  EXPECT_FALSE(index.IsRead(0xFFFFFFFFu));

  // A script without messages has no node: its marks must not land in A's bits.
  ASSERT_TRUE(index.Register("B.isf", 0));
  EXPECT_EQ(index.Current(), nullptr);
  index.SetRead(1);
  EXPECT_FALSE(index.IsRead(31));
  ASSERT_TRUE(index.Register("A.isf", 32));
  EXPECT_FALSE(index.IsRead(1));
  EXPECT_FALSE(index.Register("C.isf", CReadMessageIndex::kMaxMessages + 1));
}

// Builds a saved image by hand: total size and node count, a 28-byte record per node (20-byte
// name, bit size, bit offset), then the bits. Offsets count from the start of the image. For nodes
// of 8, 4 and 4 bytes the bits start at 8 + 3 * 28 = 92, 100 and 104, and the total is 108.
Bytes Image(const std::vector<std::pair<std::string, Bytes>>& nodes) {
  ByteWriter w;
  uint32_t total = 8 + 28 * static_cast<uint32_t>(nodes.size());
  for (const auto& n : nodes) total += static_cast<uint32_t>(n.second.size());
  w.u32(total);
  w.u32(static_cast<uint32_t>(nodes.size()));
  uint32_t offset = 8 + 28 * static_cast<uint32_t>(nodes.size());
  for (const auto& n : nodes) {
    w.fixedName(n.first, 20);
    w.u32(static_cast<uint32_t>(n.second.size()));
    w.u32(offset);
    offset += static_cast<uint32_t>(n.second.size());
  }
  for (const auto& n : nodes) w.bytes(n.second.data(), n.second.size());
  return w.bytes();
}

TEST(ReadMessageIndex, SavesInNameOrderAndLoadsBack) {
  CReadMessageIndex index;
  index.Register("b", 1);
  index.SetRead(0);
  index.Register("A", 40);
  // Bit 33 is byte 4, bit 1, hence the 2 in the fifth byte of the expected image.
  index.SetRead(33);
  index.Register("c", 1);
  Bytes expected = Image({{"A", {0, 0, 0, 0, 2, 0, 0, 0}}, {"b", {1, 0, 0, 0}}, {"c", {0, 0, 0, 0}}});
  EXPECT_EQ(index.SavedSize(), expected.size());
  EXPECT_EQ(index.Save(), expected);

  CReadMessageIndex loaded;
  ASSERT_TRUE(loaded.Load(expected));
  EXPECT_EQ(loaded.Current(), nullptr);
  EXPECT_EQ(loaded.Save(), expected);
  loaded.Register("B", 1);
  EXPECT_TRUE(loaded.IsRead(0));

  // A stored list out of order is sorted on loading (the lookup bisects), duplicates dropped.
  CReadMessageIndex unsorted;
  ASSERT_TRUE(unsorted.Load(Image({{"c", {0, 0, 0, 0}}, {"A", {0, 0, 0, 0, 2, 0, 0, 0}}, {"b", {1, 0, 0, 0}},
                                   {"B", {0, 0, 0, 0}}})));
  // Of "b" and "B" the one stored first survives, with its bit set.
  EXPECT_EQ(unsorted.Save(), expected);
}

TEST(ReadMessageIndex, DamagedImagesAreRefused) {
  // 40 bytes: 8 of header, a 28-byte record and 4 of bits. The record starts at 8, so its size
  // field is at 28 and its offset field at 32. A size of 5 from offset 36 ends at 41, one past the
  // total.
  Bytes good = Image({{"A", {1, 0, 0, 0}}});
  auto patched = [&](size_t at, uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"total size 0", patched(0, 0)},
      {"total beyond the data", patched(0, 1000)},
      {"records beyond the total", patched(4, 2)},
      {"huge count", patched(4, 0x10000000u)},
      {"bits beyond the total", patched(8 + 20, 5)},
      {"bit offset beyond the total", patched(8 + 24, 0xFFFFFFF0u)},
      {"empty name", patched(8, 0)},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
  };
  for (const auto& [what, image] : cases) {
    CReadMessageIndex index;
    // A node present beforehand shows that a refused image also empties the index instead of
    // keeping the old contents.
    index.Register("Z", 1);
    EXPECT_FALSE(index.Load(image)) << what;
    EXPECT_EQ(index.NodeCount(), 0u) << what;
  }
}

TEST(GrowableBitArray, GrowsOnDemandWithinItsLimit) {
  CGrowableBitArray log;
  EXPECT_EQ(log.BitCount(), 2048u);
  // Reading past the end gives 0, while writing a set bit there grows the array.
  EXPECT_EQ(log.GetBit(5000), 0);
  ASSERT_TRUE(log.SetBit(7, 1));
  ASSERT_TRUE(log.SetBit(5000, 1));
  EXPECT_GE(log.BitCount(), 5001u);
  EXPECT_EQ(log.ByteSize() % 32, 0u);
  EXPECT_EQ(log.GetBit(7), 1);
  EXPECT_EQ(log.GetBit(5000), 1);
  EXPECT_EQ(log.GetBit(4999), 0);
  ASSERT_TRUE(log.SetBit(5000, 0));
  EXPECT_EQ(log.GetBit(5000), 0);
  uint32_t before = log.ByteSize();
  EXPECT_FALSE(log.SetBit(0xFFFFFFF0u, 1));  // a bogus id does not allocate gigabytes
  EXPECT_EQ(log.ByteSize(), before);
  // The argument is the number of bytes to add, not the new size.
  EXPECT_TRUE(log.Grow(32));
  EXPECT_EQ(log.ByteSize(), before + 32);
}

}  // namespace
