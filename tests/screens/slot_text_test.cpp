// How a slot's time stamp, title and text become the lines of a row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "save/save_file.h"
#include "screens/slot_text.h"

namespace {

using Lines = std::vector<std::string>;

TEST(SlotText, TextLinesEndAtNewlinesOrAfterTwentySixBytes) {
  const std::string sixty(60, 'x');
  struct Case {
    std::string text;
    size_t count;
    Lines lines;
  };
  const Case cases[] = {
      {"one\ntwo", 3, {"one", "two", ""}},
      {sixty, 3, {std::string(26, 'x'), std::string(26, 'x'), std::string(8, 'x')}},
      {"\nsecond", 3, {"", "second", ""}},
      {"a\n\nc\nd", 2, {"a", ""}},
      {"", 2, {"", ""}},
      // A full line ends before the newline that follows it, so that newline is a line of its own.
      {std::string(26, 'y') + "\nz", 3, {std::string(26, 'y'), "", "z"}},
      // A two-byte character that would be cut begins the next line.
      {std::string(25, 'k') + "\x82\xa0" + "e", 2, {std::string(25, 'k'), "\x82\xa0" "e"}},
  };
  for (const Case& c : cases) EXPECT_EQ(slottext::TextLines(c.text, c.count), c.lines) << c.text;
}

TEST(SlotText, TitleIsCutToOneLine) {
  EXPECT_EQ(slottext::TitleLine(std::string(40, 'T')), std::string(26, 'T'));
  EXPECT_EQ(slottext::TitleLine("short"), "short");
  EXPECT_EQ(slottext::TitleLine("two\nlines"), "two");
}

TEST(SlotText, DateHasTwoDigitFieldsAndTheYearModHundred) {
  SaveTime t;
  t.year = 2007, t.month = 3, t.day = 9, t.hour = 4, t.minute = 5, t.second = 6;
  EXPECT_EQ(slottext::DateLine(t), "07/03/09 04:05:06");
  // Fields from a damaged file still fit.
  t.year = 65535, t.month = 65535, t.day = 65535;
  EXPECT_EQ(slottext::DateLine(t), "35/65535/65535 04:05:06");
}

}  // namespace
