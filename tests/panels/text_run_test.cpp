// The decoder of text runs: each byte rule, the run's end, and reads bounded by the bytes given.

#include "core/text_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp932.h"

namespace {

// The characters of a run as bytes, with "|" for the end and the bytes the end consumed.
std::string Decode(const std::vector<uint8_t>& bytes, size_t* consumedTotal = nullptr) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const TextRunUnit u = DecodeTextRunUnit(bytes.data() + pos, bytes.size() - pos);
    pos += u.consumed;
    if (u.kind == TextRunUnit::End) break;
    out.append(u.bytes, u.length);
    out += u.literal ? "'" : "";
  }
  if (consumedTotal) *consumedTotal = pos;
  return out;
}

std::string Table(uint8_t b) {
  return std::string{static_cast<char>(TextCharTable[b][0]),
                     static_cast<char>(TextCharTable[b][1])};
}

TEST(TextRun, EachByteRule) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string expect;
    size_t consumed;
  };
  const Case cases[] = {
      {{0x41, 0x42, 0x00, 0x43}, Table(0x41) + Table(0x42), 3},  // table characters, NUL ends
      {{0x7F, 0x41, 0x00}, "A'", 3},                             // 0x7F: the byte itself
      {{0x5C, 0x5C, 0x00}, Table(0x5C), 3},                      // doubled escape: one character
      {{0x5C, 0x00}, Table(0x5C), 2},                            // escape before the NUL is shown
      {{0x5C, 0x6E, 0x00}, Table(0x6E), 3},                      // escape then an ordinary byte
      {{0x82, 0xA0, 0x00}, "\x82\xA0", 3},                       // a two-byte character
      {{0x82, 0x00, 0x41, 0x00}, "", 2},                         // a lead byte before the NUL ends
      {{0x7F, 0x00}, "", 2},                                     // 0x7F before the NUL: nothing
      {{0x7F, 0x7F, 0x41, 0x00}, "A'", 4},           // the second 0x7F keeps its meaning
      {{0x7F, 0x5C, 0x5C, 0x00}, Table(0x5C), 4},    // so does an escape after 0x7F
      {{0x41, 0x42}, Table(0x41) + Table(0x42), 2},  // the bytes end: the run ends
      {{0x82}, "", 1},                               // a lead byte at the very end
      {{0x5C}, Table(0x5C), 1},                      // an escape at the very end
      {{}, "", 0},
  };
  for (const Case& c : cases) {
    size_t consumed = 0;
    EXPECT_EQ(Decode(c.bytes, &consumed), c.expect) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(consumed, c.consumed) << ::testing::PrintToString(c.bytes);
  }
}

TEST(TextRun, TheTableHoldsFullWidthCharactersOfCodePage932) {
  std::string utf8;
  ASSERT_TRUE(
      plat::Cp932ToUtf8(Table('A') + Table('z') + Table('0') + Table(' ') + Table('?'), utf8));
  EXPECT_EQ(utf8, "Ａｚ０\u3000？");
  for (int b = 1; b <= 0x80; ++b) {
    EXPECT_TRUE(plat::IsCp932LeadByte(TextCharTable[b][0])) << b;
    EXPECT_TRUE(plat::IsCp932TrailByte(TextCharTable[b][1])) << b;
  }
}

TEST(TextRun, EveryCutOfARunStaysInsideItsBytes) {
  // Under the sanitizers a read past `available` would be caught: each prefix of a run mixing
  // every rule is decoded from its own heap copy.
  const std::vector<uint8_t> run = {0x5C, 0x5C, 0x7F, 0x41, 0x82, 0xA0,
                                    0x5C, 0x7F, 0x42, 0x93, 0x00};
  for (size_t n = 0; n <= run.size(); ++n) {
    std::vector<uint8_t> cut(run.begin(), run.begin() + static_cast<long>(n));
    size_t consumed = 0;
    Decode(cut, &consumed);
    EXPECT_LE(consumed, n);
  }
}

}  // namespace
