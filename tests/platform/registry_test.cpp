/*
 * Exercises the registry store that keeps keys and values in a text file. Each fixture test gets
 * its own scratch folder, fills the store through its write calls or by writing raw text, then
 * checks the returned status and often the file's bytes. Between them they cover round trips,
 * damaged or malformed files, refused key names and a write that fails part-way. The last test
 * needs no folder and checks how environment variables pick the default path.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/registry.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/qv_reg_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The "sub" folder is not made here, so the store has to create it with the first key. Tests
    // that write the file directly call CreateKey first for that reason.
    path_ = dir_ + "/sub/registry.txt";
  }
  // Runs after a failed assertion too, so no test has to clean up for itself.
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  // Returns the raw bytes, or an empty string if the file cannot be opened.
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir_;
  std::string path_;
};

const char* kKey = "SOFTWARE\\Maker\\Game";

TEST_F(Registry, RoundTripsStringsAndBytes) {
  plat::RegistryStore store(path_);
  EXPECT_EQ(store.OpenKey(kKey), plat::RegStatus::Absent);
  EXPECT_FALSE(store.WriteString(kKey, "DataDir", "x"));  // existing keys only by default
  ASSERT_TRUE(store.CreateKey(kKey));
  const std::string odd = "C:\\Game\\\"q\"\n\x01\x83\x5c";  // CP932 with a 0x5C trail byte
  ASSERT_TRUE(store.WriteString(kKey, "DataDir", odd));
  const uint8_t bytes[] = {0x10, 0x00, 0xff, 0x7f};
  ASSERT_TRUE(store.WriteBinary(kKey, "WndPos", bytes, sizeof bytes));
  // Replaces the value written as "DataDir" above, so the read below gives "/srv/game/" and not
  // the odd string.
  ASSERT_TRUE(store.WriteString(kKey, "datadir", "/srv/game/"));  // same value, other case

  // A second store on the same path can only know these values from the file.
  plat::RegistryStore again(path_);
  std::string s;
  EXPECT_EQ(again.ReadString("software\\MAKER\\game\\", "DATADIR", 255, s), plat::RegStatus::Ok);
  EXPECT_EQ(s, "/srv/game/");
  std::vector<uint8_t> b;
  EXPECT_EQ(again.ReadBinary(kKey, "WndPos", 8, b), plat::RegStatus::Ok);
  EXPECT_EQ(b, std::vector<uint8_t>(bytes, bytes + 4));
  // The value has four bytes: a limit of 8 is enough, a limit of 3 gives MoreData.
  EXPECT_EQ(again.ReadBinary(kKey, "WndPos", 3, b), plat::RegStatus::MoreData);
  EXPECT_EQ(again.ReadString(kKey, "WndPos", 255, s), plat::RegStatus::WrongType);
  EXPECT_EQ(again.ReadBinary(kKey, "DataDir", 255, b), plat::RegStatus::WrongType);
  EXPECT_EQ(again.ReadString(kKey, "VoiceDir", 255, s), plat::RegStatus::Absent);
  EXPECT_EQ(again.ReadString("SOFTWARE\\Maker\\Other", "DataDir", 255, s), plat::RegStatus::Absent);

  // Written through the first store after the second has already read; the second must see it, so
  // neither may rely on contents it read earlier.
  ASSERT_TRUE(store.WriteString(kKey, "Odd", odd));
  EXPECT_EQ(again.ReadString(kKey, "Odd", 255, s), plat::RegStatus::Ok);
  EXPECT_EQ(s, odd);
  // Human-readable, in the export format.
  EXPECT_NE(Read().find("[HKEY_CURRENT_USER\\SOFTWARE\\Maker\\Game]"), std::string::npos);
  EXPECT_NE(Read().find("\"WndPos\"=hex:10,00,ff,7f"), std::string::npos);
}

TEST_F(Registry, DamagedStoreIsUnreadableAndNeverOverwritten) {
  plat::RegistryStore store(path_);
  ASSERT_TRUE(store.CreateKey(kKey));
  ASSERT_TRUE(store.WriteString(kKey, "DataDir", "d"));
  {
    // The inner block closes the stream, which puts the extra line on disk before the file is read
    // back.
    std::ofstream out(path_, std::ios::app);
    out << "garbage line\n";
  }
  const std::string damaged = Read();
  std::string s;
  // The key and value above the garbage are intact, yet one bad line makes the whole file
  // Unreadable, even to the store that wrote them.
  EXPECT_EQ(store.OpenKey(kKey), plat::RegStatus::Unreadable);
  EXPECT_EQ(store.ReadString(kKey, "DataDir", 255, s), plat::RegStatus::Unreadable);
  EXPECT_FALSE(store.WriteString(kKey, "DataDir", "new"));
  EXPECT_EQ(Read(), damaged);
}

TEST_F(Registry, KeyNamesThatWouldBreakTheFileAreRefused) {
  plat::RegistryStore store(path_);
  ASSERT_TRUE(store.CreateKey(kKey));
  // The length 12 keeps the zero byte and the B after it; without it the string would end at
  // "SOFTWARE\A", a valid name.
  for (const std::string& bad : std::vector<std::string>{"SOFTWARE\\Maker\\Ga\nme", std::string("SOFTWARE\\A\0B", 12), "SOFTWARE\\\x7f", "\\"}) {
    EXPECT_FALSE(store.CreateKey(bad));
    // Passing true lets the write create the key, so the refusal must come from the name and not
    // from a missing key.
    EXPECT_FALSE(store.WriteString(bad, "DataDir", "d", true));
  }
  // Code page 932 names (with 0x5C and ']' trail bytes) are kept as they are.
  const std::string japanese = "SOFTWARE\\\x83\x5c\x83\x74\x83\x67\x83\x5d";
  ASSERT_TRUE(store.WriteString(japanese, "DataDir", "d", true));
  std::string s;
  // Absent rather than Unreadable shows that the file still parses with the Japanese key name in
  // it.
  EXPECT_EQ(store.ReadString(kKey, "Missing", 255, s), plat::RegStatus::Absent);
  EXPECT_EQ(store.ReadString(japanese, "DataDir", 255, s), plat::RegStatus::Ok);
  EXPECT_EQ(s, "d");
  // Case is ignored in single-byte characters only: ア (83 41) and チ (83 61) are two keys.
  ASSERT_TRUE(store.WriteString("SOFTWARE\\\x83\x41", "V", "a", true));
  // The trail bytes 41 and 61 are 'A' and 'a' in ASCII. Folding case byte by byte would merge the
  // two keys, and the first would then read "b".
  ASSERT_TRUE(store.WriteString("SOFTWARE\\\x83\x61", "V", "b", true));
  EXPECT_EQ(store.ReadString("software\\\x83\x41", "v", 255, s), plat::RegStatus::Ok);
  EXPECT_EQ(s, "a");
  EXPECT_EQ(store.ReadString("SOFTWARE\\\x83\x61", "V", 255, s), plat::RegStatus::Ok);
  EXPECT_EQ(s, "b");
}

TEST_F(Registry, HostileFilesAreUnreadableNotFatal) {
  plat::RegistryStore store(path_);
  ASSERT_TRUE(store.CreateKey(kKey));  // makes the folder
  const std::string head = "[HKEY_CURRENT_USER\\SOFTWARE\\Maker\\Game]\n";
  // The last text has no "DataDir" at all, so Unreadable instead of Absent there comes from the
  // oversized value alone.
  const std::string cases[] = {
      head + "\"DataDir\"=\"\\q\"\n",        // unknown escape
      head + "\"DataDir\"=\"\\x4\"\n",       // short hex escape
      head + "\"DataDir\"=\"open\n",            // no closing quote
      head + "\"DataDir\"=hex:1\n",              // half a byte
      head + "\"DataDir\"=dword:00000001\n",     // a type this store does not keep
      "\"DataDir\"=\"before any key\"\n",
      "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n",
      "[HKEY_CURRENT_USER\\SOFTWARE\n",
      head + "\"Big\"=\"" + std::string((16u << 20) + 16, 'a') + "\"\n",  // past any sane size
  };
  for (const auto& text : cases) {
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out << text;
    }
    std::string s;
    // The message is cut to 80 characters because one of the texts is over 16 MiB long.
    EXPECT_EQ(store.ReadString(kKey, "DataDir", 255, s), plat::RegStatus::Unreadable) << text.substr(0, 80);
  }
  // A long line holding a long value is fine and reported by size.
  {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << head << "\"DataDir\"=\"" << std::string(100000, 'a') << "\"\n";
  }
  std::string s;
  EXPECT_EQ(store.ReadString(kKey, "DataDir", 255, s), plat::RegStatus::MoreData);
  // The limit counts the value's own bytes with no terminator, so exactly 100000 is enough.
  EXPECT_EQ(store.ReadString(kKey, "DataDir", 100000, s), plat::RegStatus::Ok);
}

TEST_F(Registry, FailedWriteLeavesTheOldFile) {
  plat::RegistryStore store(path_);
  ASSERT_TRUE(store.CreateKey(kKey));
  ASSERT_TRUE(store.WriteString(kKey, "DataDir", "old"));
  const std::string before = Read();
  // A file-size limit makes the write of the new contents fail half-way.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the test
  // process.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit drops, so it can be raised again without privileges. Ten spare bytes let a
  // new file be started, but a 4000-byte value in place of "old" cannot fit.
  small.rlim_cur = before.size() + 10;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool wrote = store.WriteString(kKey, "DataDir", std::string(4000, 'n'));
  // The limit holds for the whole process, so it is lifted before any check can report or write
  // something.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(Read(), before);
  std::string s;
  EXPECT_EQ(store.ReadString(kKey, "DataDir", 255, s), plat::RegStatus::Ok);
  EXPECT_EQ(s, "old");
  // No temporary file is left behind.
  EXPECT_EQ(std::system(("test $(ls -A " + dir_ + "/sub | wc -l) -eq 1").c_str()), 0);
}

TEST(RegistryPath, EnvironmentChoosesTheFile) {
  setenv("QV_REGISTRY_FILE", "/tmp/elsewhere.txt", 1);
  EXPECT_EQ(plat::RegistryStore::DefaultPath(), "/tmp/elsewhere.txt");
  // The variable set above takes precedence, so it has to go before the configuration folder can
  // decide the path.
  unsetenv("QV_REGISTRY_FILE");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because the setenv below may invalidate the text that getenv returned; afterwards the
  // pointer only tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(plat::RegistryStore::DefaultPath(), "/tmp/cfg/quorvane/registry.txt");
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
