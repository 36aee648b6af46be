/*
 * Checks the plat file layer in two groups: how a game path with backslashes, double-byte
 * characters and careless case finds a file on disk, and how files are then read and written.
 * Cases that touch the disk build their own ScratchFolder and compare results with its real paths,
 * so none depends on another's files. Request paths mostly use a different case from the file on
 * disk, so the I/O cases pass through the same case-blind lookup that the path cases check
 * directly.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files.h"
#include "tests/data/data_fixture.h"

namespace {

TEST(FilesPaths, WindowsPathsBecomePosix) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {".\\GGD\\bg01.ggp", "GGD/bg01.ggp"},
      {".\\", "."},
      {"save\\\\ZIR.CSA", "save/ZIR.CSA"},
      {"\\abs\\path\\", "/abs/path"},
      {"/mixed\\styles/x", "/mixed/styles/x"},
      {"a\\.\\..\\b", "a/../b"},
      // 0x95 0x5C is one character whose trail byte is a backslash, not a separator.
      {"\x95\x5C\\a", "\xE8\xA1\xA8/a"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> p = plat::ToPosixPath(c.in);
    // Stops here on a refused path, because the next line dereferences the optional.
    ASSERT_TRUE(p) << c.in;
    EXPECT_EQ(*p, c.out) << c.in;
  }
  EXPECT_FALSE(plat::ToPosixPath(std::string(plat::kMaxPath + 1, 'a')));
  // The explicit length keeps the NUL and the 'b'; a plain literal would end at "a", a valid path.
  EXPECT_FALSE(plat::ToPosixPath(std::string("a\0b", 3)));
  EXPECT_FALSE(plat::ToPosixPath(""));
}

TEST(FilesPaths, ComponentsResolveWithoutCaseAndPreferExactMatches) {
  ScratchFolder s;
  s.file("Data/BG01.GGP", "x");
  // This pair differs only by case, so the test needs a case-sensitive file system; elsewhere the
  // second file would overwrite the first.
  s.file("Data/a.txt", "lower");
  s.file("Data/A.txt", "upper");
  s.file("\xE8\xA1\xA8/Voice.ogg", "v");  // a UTF-8 folder name on disk
  EXPECT_EQ(plat::ResolvePath(s.root() + "\\data\\bg01.ggp"), s.path("Data/BG01.GGP"));
  EXPECT_EQ(plat::ResolvePath(s.root() + "\\DATA\\a.txt"), s.path("Data/a.txt"));
  EXPECT_EQ(plat::ResolvePath(s.root() + "\\DATA\\A.txt"), s.path("Data/A.txt"));
  // No exact match: the first in listing order ('A' before 'a' among equals).
  EXPECT_EQ(plat::ResolvePath(s.root() + "\\data\\a.TXT"), s.path("Data/A.txt"));
  // Of the three 0x5C bytes after the root, only the first and last separate; the middle one
  // belongs to the folder's name.
  EXPECT_EQ(plat::ResolvePath(s.root() + "\\\x95\x5C\\VOICE.OGG"), s.path("\xE8\xA1\xA8/Voice.ogg"));
  EXPECT_FALSE(plat::ResolvePath(s.root() + "\\data\\missing.ggp"));
  EXPECT_EQ(plat::GetPathKind(s.root() + "\\data"), plat::PathKind::Folder);
  EXPECT_EQ(plat::GetPathKind(s.root() + "\\data\\bg01.ggp"), plat::PathKind::File);
  // The existing folder takes its case from the disk, while the new name keeps the caller's. An
  // existing file, as on the next line, keeps its disk name, so saving makes no second copy.
  EXPECT_EQ(plat::ResolvePathForCreate(s.root() + "\\data\\NEW.csa"), s.path("Data/NEW.csa"));
  EXPECT_EQ(plat::ResolvePathForCreate(s.root() + "\\data\\bg01.GGP"), s.path("Data/BG01.GGP"));
  EXPECT_FALSE(plat::ResolvePathForCreate(s.root() + "\\nofolder\\x"));

  CurrentFolder here(s.root());
  EXPECT_EQ(plat::ResolvePath(".\\data\\Bg01.ggp"), "Data/BG01.GGP");
}

TEST(FilesPaths, WildcardSearchInListingOrder) {
  ScratchFolder s;
  for (const char* n : {"b.isf", "A.isf", "c.txt", "bg01", "bg01.png", "BG01.ggp", "bg010.png"})
    s.file(std::string("d/") + n, "x");
  s.folder("d/sub.isf");
  // Joins the names in the order returned and marks folders with '/', so one string comparison
  // checks matches, order and kind.
  auto names = [&](const std::string& pattern) {
    std::string out;
    for (const plat::FoundFile& f : plat::FindFiles(s.root() + "\\d\\" + pattern))
      out += f.name + (f.isFolder ? "/ " : " ");
    return out;
  };
  EXPECT_EQ(names("*.isf"), "A.isf b.isf sub.isf/ ");
  // ".*" also matches a name without an extension, but bg010.png stays out. Order ignores case: by
  // bytes, BG01.ggp would come first.
  EXPECT_EQ(names("bg01.*"), "bg01 BG01.ggp bg01.png ");
  EXPECT_EQ(names("?.*"), "A.isf b.isf c.txt ");
  EXPECT_EQ(names("C.TXT"), "c.txt ");
  EXPECT_EQ(names("none*"), "");
  // Double-byte characters whose trail bytes are 'A' and 'a' (0x83 0x41, 0x83 0x61) are two
  // different characters, not two cases of one; '?' stands for a whole character.
  s.file("k/\xE3\x82\xA2.ggp", "a");  // 0x83 0x41
  EXPECT_TRUE(plat::FindFiles(s.root() + "\\k\\\x83\x61.*").empty());
  ASSERT_EQ(plat::FindFiles(s.root() + "\\k\\\x83\x41.*").size(), 1u);
  ASSERT_EQ(plat::FindFiles(s.root() + "\\k\\?.ggp").size(), 1u);
  EXPECT_TRUE(plat::FindFiles(s.root() + "\\k\\??.ggp").empty());
  EXPECT_TRUE(plat::FindFiles(s.root() + "\\missing\\*").empty());
}

// Two adjacent dots are refused anywhere, even in "a..b", while separate dots pass. In
// "abcdefg..x" the dots are bytes 7 and 8, counted from 0, so the pair straddles the eight-byte
// boundary.
TEST(FilesPaths, NamesFromScriptsMustBePlainFileNames) {
  struct Case {
    std::string name;
    bool safe;
  } cases[] = {
      {"bg01.ggp", true},     {"BG01", true},          {"\x95\x5C.ggp", true},  // trail byte 0x5C
      {"", false},            {"..", false},           {"a..b", false},
      {"..\\x.txt", false},   {"sub\\x.txt", false},   {"sub/x.txt", false},
      {"\\x", false},         {std::string("a\0b", 3), false},
      // across and after the first eight bytes
      {"abcdefgh.txt", true}, {"a.b.c.d.e.f.g", true}, {"abcdefg..x", false},
      {"abcdefgh..", false},  {"abcdefghij/k", false}, {std::string("abcdefghi\0", 10), false},
      {"abcdefghijklmn\\o", false}, {"abcdefg\x95\x5C.ggp", true},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(FilesIo, WholeFileReadHonoursItsLimit) {
  ScratchFolder s;
  s.file("f.bin", "0123456789");
  s.folder("dir");
  std::vector<uint8_t> out;
  EXPECT_EQ(plat::ReadWholeFile(s.root() + "\\F.BIN", out, 10), plat::ReadWholeResult::Ok);
  EXPECT_EQ(out, Bytes("0123456789"));
  EXPECT_EQ(plat::ReadWholeFile(s.root() + "\\f.bin", out, 9), plat::ReadWholeResult::TooLarge);
  // The vector held ten bytes from the read above, so this shows that a refused read clears it.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(plat::ReadWholeFile(s.root() + "\\nope", out, 9), plat::ReadWholeResult::Missing);
  EXPECT_EQ(plat::ReadWholeFile(s.root() + "\\dir", out, 9), plat::ReadWholeResult::NotAFile);
}

TEST(FilesIo, HandlesReadSeekWriteAndReportFailures) {
  ScratchFolder s;
  s.file("f.bin", "abcdef");
  plat::FileHandle r = plat::FileHandle::OpenRead(s.root() + "\\F.bin");
  ASSERT_TRUE(r);
  EXPECT_EQ(r.Size(), 6);
  char buf[8] = {};
  r.Seek(4);
  // From offset 4 of 6 only two bytes remain, so a request for 8 returns 2; ReadExact below treats
  // such a shortfall as failure.
  EXPECT_EQ(r.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(r.Tell(), 6u);
  EXPECT_FALSE(r.ReadExact(buf, 1));
  EXPECT_EQ(r.ReadAt(1, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "bc");
  EXPECT_FALSE(r.Write("x", 1));  // opened for reading only
  EXPECT_NE(r.LastError(), 0);

  plat::FileHandle missing = plat::FileHandle::OpenRead(s.root() + "\\none");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.LastError(), ENOENT);
  EXPECT_FALSE(plat::FileHandle::OpenRead(s.root()));  // a folder
  // With false a missing file is not created; the same call with true below creates it.
  EXPECT_FALSE(plat::FileHandle::OpenForUpdate(s.root() + "\\save.csa", false));

  plat::FileHandle w = plat::FileHandle::OpenForUpdate(s.root() + "\\SAVE.csa", true);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w.Write("hello", 5));
  EXPECT_TRUE(w.WriteAt(10, "!", 1));  // past the end: the gap reads as zeros
  EXPECT_TRUE(w.Flush());
  EXPECT_EQ(w.Size(), 11);
  // Cuts off the gap and the "!" at offset 10, leaving the first five of 11 bytes.
  EXPECT_TRUE(w.Truncate(5));
  EXPECT_TRUE(w.Close());
  std::vector<uint8_t> out;
  ASSERT_EQ(plat::ReadWholeFile(s.root() + "\\save.csa", out, 100), plat::ReadWholeResult::Ok);
  EXPECT_EQ(out, Bytes("hello"));
}

}  // namespace
