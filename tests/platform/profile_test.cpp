/*
 * Writes a small INI file with CRLF line ends to a temporary path and reads it back through the
 * platform layer's string and integer lookups. String lookups run from a table of cases; integer
 * lookups and a missing file follow.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/profile.h"

namespace {

// mkstemp fills in the X's in place, so the name must be a writable array. fclose also closes the
// descriptor, and the caller deletes the file.
std::string WriteTemp(const std::string& content) {
  char name[] = "/tmp/qv_profile_XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  return name;
}

TEST(Profile, ReadsValuesWithThePlatformsRules) {
  const std::string path = WriteTemp(
      "; comment\r\n"
      "[Other]\r\nDATA=wrong\r\n"
      "[  StartUpInfo ]\r\n"
      "  Data =  .\\data\\  \r\n"
      "quoted=\"  spaced  \"\r\n"
      "Data=second\r\n"
      "empty=\r\n"
      "num= 42abc\r\n"
      "neg=-7\r\n"
      "word=abc\r\n"
      "sjis=\x83\x65\x83\x58\x83\x67\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    size_t size;
    std::string want;
  };
  const Case cases[] = {
      {"startupinfo", "DATA", "x", 260, ".\\data\\"},  // names without case, blanks trimmed, first wins
      {"StartUpInfo", "quoted", "", 260, "  spaced  "},
      {"StartUpInfo", "empty", "dflt", 260, ""},          // present but empty is not the default
      {"StartUpInfo", "missing", "dflt  ", 260, "dflt"},  // default loses trailing blanks
      {"Nope", "Data", "d", 260, "d"},
      {"StartUpInfo", "Data", "", 4, ".\\d"},             // cut to size - 1
      {"StartUpInfo", "Data", "", 0, ""},
      {"StartUpInfo", "sjis", "", 260, "\x83\x65\x83\x58\x83\x67"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::GetProfileString(path, c.section, c.key, c.def, c.size), c.want) << c.section << "/" << c.key;
  }
  // Leading digits count, so "42abc" gives 42. A word without digits gives 0, and the default 5 is
  // left for an absent key.
  EXPECT_EQ(plat::GetProfileInt(path, "StartUpInfo", "num", 5), 42);
  EXPECT_EQ(plat::GetProfileInt(path, "StartUpInfo", "neg", 5), -7);
  EXPECT_EQ(plat::GetProfileInt(path, "StartUpInfo", "word", 5), 0);
  EXPECT_EQ(plat::GetProfileInt(path, "StartUpInfo", "absent", 5), 5);
  std::remove(path.c_str());
  // The same key was found earlier, so this shows that values are not kept after the file is gone.
  EXPECT_EQ(plat::GetProfileString(path, "StartUpInfo", "Data", "gone", 260), "gone");
}

}  // namespace
