#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/cp932.h"
#include "platform/system.h"

namespace {

TEST(CrtRandom, FollowsTheRunTimesSequence) {
  plat::CrtRandom r;  // seed 1, as without srand
  const int want[] = {41, 18467, 6334, 26500, 19169};
  for (int w : want) EXPECT_EQ(r.Next(), w);
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
  r.Seed(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, plat::CrtRandom::kMax);
  }
}

TEST(Cp932, LeadTrailAndRoundTrips) {
  EXPECT_TRUE(plat::IsCp932LeadByte(0x81));
  EXPECT_TRUE(plat::IsCp932LeadByte(0xFC));
  EXPECT_FALSE(plat::IsCp932LeadByte(0xA0));  // half-width katakana are single bytes
  EXPECT_FALSE(plat::IsCp932LeadByte(0x80));
  EXPECT_TRUE(plat::IsCp932TrailByte(0x5C));
  EXPECT_FALSE(plat::IsCp932TrailByte(0x7F));
  EXPECT_EQ(plat::Cp932CharWidth("\x95\x5c", 0), 2u);  // the trail byte is a backslash
  EXPECT_EQ(plat::Cp932CharWidth("\x95", 0), 1u);

  struct Case {
    std::string cp932;
    std::string utf8;
  };
  const Case cases[] = {
      {"abc\\", "abc\\"},
      {"\x83\x65\x83\x58\x83\x67", "テスト"},
      {"\x95\x5c\x8e\xa6", "表示"},
      {"\xb1\xb2", "ｱｲ"},
      {"\x87\x40", "①"},  // an extension row of the code page
      {"\x81\x60", "～"},  // the code page's wave dash
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(plat::Cp932ToUtf8(c.cp932, out));
    EXPECT_EQ(out, c.utf8);
    EXPECT_TRUE(plat::Utf8ToCp932(c.utf8, out));
    EXPECT_EQ(out, c.cp932);
  }
  std::string out;
  EXPECT_FALSE(plat::Cp932ToUtf8("ok\x81", out));  // cut in the middle of a character
  EXPECT_EQ(plat::Cp932ToUtf8Lossy("a\x81\x20" "b"), "a? b");
  EXPECT_FALSE(plat::Utf8ToCp932("\xF0\x9F\x98\x80", out));  // no form in the code page
  EXPECT_EQ(plat::Utf8ToCp932Lossy("x\xF0\x9F\x98\x80y"), "x?y");
  // Bytes the code page leaves undefined, a lead byte at the end, and broken UTF-8: one '?' per
  // character, the rest kept.
  EXPECT_EQ(plat::Cp932ToUtf8Lossy("\x80" "a\xA0" "b\xFD\xFE\xFF" "c\x81"), "?a?b???c?");
  EXPECT_EQ(plat::Utf8ToCp932Lossy("\x80\x80" "a\xC3" "b\xED\xA0\x80" "c"), "?a?b?c");
}

TEST(InstanceLock, SecondHolderIsRefused) {
  const std::string title = "Test \x83\x65/../ Title";
  const std::string path = plat::InstanceLock::LockPathFor(title);
  EXPECT_EQ(path.find("/../"), std::string::npos);
  plat::InstanceLock a;
  plat::InstanceLock b;
  ASSERT_EQ(a.Acquire(title), plat::InstanceLock::Result::Acquired);
  EXPECT_EQ(b.Acquire(title), plat::InstanceLock::Result::HeldElsewhere);
  EXPECT_NE(plat::InstanceLock::LockPathFor(title + "x"), path);
  a.Release();
  EXPECT_EQ(b.Acquire(title), plat::InstanceLock::Result::Acquired);
}

TEST(Spawn, RunsProgramsWithoutAShell) {
  EXPECT_TRUE(plat::StartProgram("true", {}));
  EXPECT_TRUE(plat::StartProgram("/bin/sh", {"-c", "exit 0"}));
  EXPECT_FALSE(plat::StartProgram("SETUP.EXE", {"/PARA"}));
  EXPECT_FALSE(plat::StartProgram("", {}));
  // Shell syntax in a name is just a name that does not exist.
  EXPECT_FALSE(plat::StartProgram("true; touch /tmp/qv_should_not_exist", {}));
  EXPECT_NE(access("/tmp/qv_should_not_exist", F_OK), 0);
}

TEST(Spawn, RunAndWaitGivesTheExitCodeAndKeepsTheCallerAlive) {
  uint32_t code = 99;
  int pumps = 0;
  EXPECT_TRUE(plat::RunProgramAndWait("/bin/sh", {"-c", "sleep 0.1; exit 7"}, [&] {
    ++pumps;
    return true;
  }, code));
  EXPECT_EQ(code, 7u);
  EXPECT_GT(pumps, 0);
  // The caller giving up (the game is closing) ends the wait; the program runs on.
  pumps = 0;
  code = 99;
  EXPECT_TRUE(plat::RunProgramAndWait("/bin/sh", {"-c", "sleep 2"}, [&] { return ++pumps < 1; }, code));
  EXPECT_EQ(pumps, 1);
  EXPECT_EQ(code, 0u);
  code = 99;
  EXPECT_FALSE(plat::RunProgramAndWait("SETUP.EXE", {"/PARA"}, nullptr, code));
  EXPECT_EQ(code, 99u);
}

TEST(Events, AutoResetReleasesOneWaitAnyFindsTheSetOne) {
  plat::Event a;
  plat::Event b(true);
  EXPECT_EQ(plat::Event::WaitAny({&a, &b}, 0), -1);
  b.Set();
  EXPECT_EQ(plat::Event::WaitAny({&a, &b}, 0), 1);
  EXPECT_TRUE(b.IsSet());  // manual reset stays set
  b.Reset();
  std::atomic<bool> woke{false};
  plat::Thread t;
  ASSERT_TRUE(t.Start([&] {
    woke = a.Wait(5000);
  }));
  a.Set();
  t.Join();
  EXPECT_TRUE(woke);
  EXPECT_FALSE(a.IsSet());  // auto reset consumed it
  EXPECT_TRUE(plat::ProcessorHasMmx());
}

}  // namespace
