/*
 * Checks the byte-string helpers against fixed cases: how many bytes a character takes in code
 * page 932, default file extensions, a closing backslash on a path, and raw copy and clear. The
 * width tests share one piece of global state, the active code page, which a CharWidthAt call
 * switches and RestoreCodePage puts back. Helpers with a string form and a buffer form are tried
 * in both where their limits differ.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/helpers.h"

// Width 2 needs a lead byte (0x81 to 0x9F or 0xE0 to 0xFC) followed by a trail byte (0x40 to 0xFC
// except 0x7F); a lead byte with anything else after it, the terminator included, counts as 1.
TEST(CharWidthAt, FollowsCodePage932LeadAndTrailBytes) {
  struct Case {
    uint8_t first, second;
    int width;
  } cases[] = {
      {0x82, 0xA0, 2}, {0x82, 0x00, 1}, {0x82, 0x3F, 1}, {0x82, 0x40, 2}, {0x82, 0x7F, 1},
      {0xB1, 0x82, 1},  // half-width katakana is one byte
      {0x80, 0x40, 1}, {0xA0, 0x40, 1}, {0xFD, 0x40, 1}, {0xE0, 0x40, 2}, {0xFC, 0xFC, 2},
      {0x9F, 0xFD, 1}, {'A', 'B', 1},
  };
  for (const Case& c : cases) {
    const char text[3] = {static_cast<char>(c.first), static_cast<char>(c.second), 0};
    // The int conversions make a failure print the byte values in hex, since a uint8_t would be
    // streamed as a character.
    EXPECT_EQ(CharWidthAt(text), c.width) << std::hex << int(c.first) << " " << int(c.second);
  }
}

TEST(CharWidthAt, NeverReadsPastTheText) {
  const std::string lead = "\x82";
  EXPECT_EQ(CharWidthAt(lead, 0), 1);
  EXPECT_EQ(CharWidthAt(lead, 5), 1);
  // With a char pointer the second argument is the number of bytes available, not a position, so
  // the trail byte that is there must not count.
  EXPECT_EQ(CharWidthAt("\x82\xA0", 1), 1);  // only one byte available
}

TEST(CharWidthAt, SwitchesTheCodePageOnFirstUse) {
  // An earlier test in the same process may already have switched the code page, so the starting
  // state is forced first.
  RestoreCodePage();
  EXPECT_FALSE(CodePage932Active());
  CharWidthAt("a");
  EXPECT_TRUE(CodePage932Active());
  RestoreCodePage();
  EXPECT_FALSE(CodePage932Active());
}

// A dot anywhere counts, even in a folder name: "dir.x\a" stays as it is, while an empty name
// becomes just ".ogg".
TEST(AddDefaultExtension, AddsOnlyToNamesWithoutADot) {
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {{"a", "a.ogg"}, {"a.b", "a.b"}, {".a", ".a"}, {"dir.x\\a", "dir.x\\a"}, {"", ".ogg"}};
  for (const Case& c : cases) {
    std::string s = c.name;
    AddDefaultExtension(s, ".ogg");
    EXPECT_EQ(s, c.result);
  }
  // A dot after the first 260 bytes does not count.
  std::string longName(260, 'x');
  longName += ".ogg";
  EXPECT_FALSE(HasExtension(longName));
  EXPECT_FALSE(HasExtension(longName.c_str()));
}

TEST(AddDefaultExtension, BufferFormRefusesWhatDoesNotFit) {
  // A refusal must leave the buffer as it was, with no half-written extension.
  char exact[6] = "abc";  // "abc" + ".ogg" + NUL needs 8
  EXPECT_FALSE(AddDefaultExtension(exact, sizeof exact, ".ogg"));
  EXPECT_STREQ(exact, "abc");
  // 3 + 4 characters and the NUL fill the 8 bytes exactly, the smallest size that is accepted.
  char fits[8] = "abc";
  EXPECT_TRUE(AddDefaultExtension(fits, sizeof fits, ".ogg"));
  EXPECT_STREQ(fits, "abc.ogg");
  // There is no NUL within the given size, so the search for the end has to stop at the size and
  // the call has to fail.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(AddDefaultExtension(unterminated, sizeof unterminated, ".x"));
}

TEST(AppendBackslash, TakesATrailByteOf0x5CForPartOfItsCharacter) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a", "a\\"},
      {"a\\", "a\\"},
      {"", "\\"},
      {"\x95\x5C", "\x95\x5C\\"},  // a two-byte character whose second byte is 0x5C
      {"\x95\x5C\\", "\x95\x5C\\"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    AppendBackslash(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(CopyBytes, CopiesAndClears) {
  uint8_t src[7] = {1, 2, 3, 4, 5, 6, 7};
  uint8_t dst[7] = {};
  CopyBytes(dst, src, 7);
  EXPECT_EQ(0, std::memcmp(src, dst, 7));
  // Clearing bytes 1 to 5 leaves 1 and 7 at the two ends, which shows that neither neighbour is
  // touched.
  ZeroBytes(dst + 1, 5);
  const uint8_t want[7] = {1, 0, 0, 0, 0, 0, 7};
  EXPECT_EQ(0, std::memcmp(dst, want, 7));
}

