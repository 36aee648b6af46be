// The save file as the program meets it at start and at exit: one that cannot be opened stops
// the start with a box; a damaged directory whose entries all name one slot's block comes out of
// a run with every slot as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/save/save_image.h"

namespace {

bool Assemble(const e2e::GameEnv& g, const std::string& name, const std::string& text) {
  const std::string src = g.dir / (name + ".txt");
  return e2e::WriteFile(src, text) &&
         e2e::Run(e2e::ToolPath("isfasm/isfasm"), {src, g.game + "/CHT/" + name + ".isf"}).exitCode == 0;
}

TEST(SaveFileRun, ASaveFileThatCannotBeOpenedStopsTheStartWithABox) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_EQ(mkdir((g.game + "/ZIR.CSA").c_str(), 0700), 0);  // a folder where the file should be
  const e2e::RunResult r = g.Quorvane({"--headless", "--run-for", "1000", g.game});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("[message box]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("无法打开存档文件"), std::string::npos) << r.err;
}

TEST(SaveFileRun, ARunOverADirectoryWhoseEntriesShareOneBlockChangesNoSlot) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  ASSERT_TRUE(Assemble(g, "START", "SetVariable 10, 42\nSaveDataCommand 1, 0, 0\nHalt\n"));
  ASSERT_EQ(g.Quorvane({"--headless", "--run-for", "500", g.game}).exitCode, 0);
  std::vector<uint8_t> file = save_image::ReadFile(g.game + "/ZIR.CSA");
  const uint32_t at = save_image::GetU32(file, 3344);
  const uint32_t size = save_image::GetU32(file, 3344 + 4);
  ASSERT_EQ(at, 7440u);
  ASSERT_GE(file.size(), uint64_t{at} + size);
  for (int e = 1; e < 64; ++e) save_image::SetEntry(file, e, at, size, e < 60 ? e + 3 : e - 60);
  ASSERT_TRUE(save_image::WriteFile(g.game + "/ZIR.CSA", file));

  ASSERT_TRUE(Assemble(g, "START", ".messages 8\nBeginMessage 1\nEndMessage\nHalt\n"));
  const e2e::RunResult r = g.Quorvane({"--headless", "--run-for", "500", g.game});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<uint8_t> after = save_image::ReadFile(g.game + "/ZIR.CSA");
  ASSERT_GE(after.size(), uint64_t{at} + size);
  EXPECT_TRUE(std::equal(file.begin() + at, file.begin() + at + size, after.begin() + at))
      << "the block every slot reads is as it was";
  for (int e = 0; e < 60; ++e)
    EXPECT_TRUE(std::equal(file.begin() + 3344 + 64 * e, file.begin() + 3344 + 64 * (e + 1), after.begin() + 3344 + 64 * e))
        << "slot " << e;
  EXPECT_NE(save_image::GetU32(after, 3344 + 63 * 64), at) << "the read-message list went into a block of its own";
}

}  // namespace
