// The registry key of a game: values read at start, "WndPos" and "UserSetup" written back at
// exit, and bad keys and values.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/e2e/e2e_support.h"

using e2e::GameEnv;
using e2e::RunResult;

namespace {
constexpr const char* kRegistryBroken = "注册表信息不正确。请重新安装。";
constexpr const char* kKey = "[HKEY_CURRENT_USER\\SOFTWARE\\QvTest\\Smoke]\n";
constexpr const char* kFolders =
    "\"DataDir\"=\".\\\\\"\n\"VoiceDir\"=\".\\\\\"\n\"SaveDir\"=\".\"\n\"MusicDir\"=\".\\\\\"\n\"VideoDir\"=\".\\\\\"\n";

struct KeyedGame : GameEnv {
  std::string registry;
  KeyedGame() : GameEnv({"--company", "QvTest", "--key", "Smoke"}) {
    registry = dir / "registry.txt";
    env["QV_REGISTRY_FILE"] = registry;
  }
  void Key(const std::string& values) { ASSERT_TRUE(e2e::WriteFile(registry, std::string(kKey) + values)); }
};

// The bytes of a hex value in the store ("name"=hex:01,02,...), or "" when absent.
std::string HexValue(std::string store, const std::string& name) {
  for (char& c : store) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string tag = "\"" + name + "\"=hex:";
  for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = store.find(tag);
  if (at == std::string::npos) return "";
  const size_t end = store.find('\n', at);
  return store.substr(at + tag.size(), end == std::string::npos ? std::string::npos : end - at - tag.size());
}
}  // namespace

TEST(AppRegistry, ValuesOfTheWrongSizeOrTypeKeepTheDefaultsAndAreWrittenBackWhole) {
  KeyedGame g;
  ASSERT_TRUE(g.ok);
  g.Key(std::string(kFolders) + "\"WndPos\"=hex:01,02,03,04\n\"UserSetup\"=\"not bytes\"\n");
  const RunResult r = g.Quorvane({"--headless", "--window", "--run-for", "300", g.game});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string store = e2e::ReadFile(g.registry);
  // 1024 x 768 desktop: centred at (110, 74); window mode, switches on, volumes 128, delay 3.
  EXPECT_EQ(HexValue(store, "WndPos"), "6e,00,00,00,4a,00,00,00") << store;
  EXPECT_EQ(HexValue(store, "UserSetup"), "00,00,01,01,01,80,80,80,03,01") << store;
}

TEST(AppRegistry, TheSettingsReadAtStartComeBackAtExitAndAltEnterIsKept) {
  KeyedGame g;
  ASSERT_TRUE(g.ok);
  g.Key(std::string(kFolders) + "\"WndPos\"=hex:14,00,00,00,1e,00,00,00\n"
                                "\"UserSetup\"=hex:00,00,01,00,01,10,20,30,05,00\n");
  const std::string input = g.dir / "input.txt";
  ASSERT_TRUE(e2e::WriteFile(input, "100 press Alt\n110 key Return\n120 release Alt\n"));
  const RunResult r = g.Quorvane({"--headless", "--input", input, "--run-for", "300", g.game});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string store = e2e::ReadFile(g.registry);
  EXPECT_EQ(HexValue(store, "WndPos"), "14,00,00,00,1e,00,00,00") << store;
  // Alt+Enter switched the window to full screen.
  EXPECT_EQ(HexValue(store, "UserSetup"), "01,00,01,00,01,10,20,30,05,00") << store;
}

TEST(AppRegistry, AnUnreadableFolderValueStopsAndLeavesThePlayersSettingsAlone) {
  KeyedGame g;
  ASSERT_TRUE(g.ok);
  const std::string values = "\"DataDir\"=hex:2e,5c\n\"VoiceDir\"=\".\\\\\"\n\"SaveDir\"=\".\\\\\"\n"
                             "\"MusicDir\"=\".\\\\\"\n\"VideoDir\"=\".\\\\\"\n"
                             "\"UserSetup\"=hex:01,00,01,01,01,10,20,30,05,01\n";
  g.Key(values);
  const std::string before = e2e::ReadFile(g.registry);
  const RunResult r = g.Quorvane({"--headless", "--run-for", "300", g.game});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(kRegistryBroken), std::string::npos) << r.err;
  EXPECT_EQ(e2e::ReadFile(g.registry), before);
}

TEST(AppRegistry, AMissingFolderValueOrAnOverlongOneStops) {
  for (const std::string& values :
       {std::string("\"DataDir\"=\".\\\\\"\n"),  // the other four are missing
        std::string(kFolders) + "\"InstallDir\"=\"" + std::string(300, 'x') + "\"\n"}) {
    KeyedGame g;
    ASSERT_TRUE(g.ok);
    g.Key(values);
    const RunResult r = g.Quorvane({"--headless", "--run-for", "300", g.game});
    EXPECT_EQ(r.exitCode, 1) << values;
    EXPECT_NE(r.err.find(kRegistryBroken), std::string::npos) << r.err;
  }
}

// --window and --fullscreen choose the mode of one run; the player's setting stays, unless the
// player switches during the run.
TEST(AppRegistry, TheCommandLinesDisplayModeIsNotWrittenBack) {
  struct Case {
    const char* option;
    const char* stored;  // UserSetup byte 0 before the run
    bool altEnter;
    const char* after;
  } cases[] = {{"--fullscreen", "00", false, "00"}, {"--window", "01", false, "01"}, {"--fullscreen", "00", true, "00"},
               {"--window", "00", true, "01"}};
  for (const Case& c : cases) {
    KeyedGame g;
    ASSERT_TRUE(g.ok);
    g.Key(std::string(kFolders) + "\"UserSetup\"=hex:" + c.stored + ",00,01,00,01,10,20,30,05,00\n");
    const std::string input = g.dir / "input.txt";
    ASSERT_TRUE(e2e::WriteFile(input, c.altEnter ? "100 press Alt\n110 key Return\n120 release Alt\n" : ""));
    const RunResult r = g.Quorvane({"--headless", c.option, "--input", input, "--run-for", "300", g.game});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(HexValue(e2e::ReadFile(g.registry), "UserSetup"), std::string(c.after) + ",00,01,00,01,10,20,30,05,00")
        << c.option << (c.altEnter ? " and Alt+Enter" : "");
  }
}

// A save folder too long for the save file's path ends start-up with a box, not a line on a
// terminal the player may never see.
TEST(AppRegistry, ASaveFolderTooLongEndsStartUpWithABox) {
  KeyedGame g;
  ASSERT_TRUE(g.ok);
  g.Key("\"DataDir\"=\".\\\\\"\n\"VoiceDir\"=\".\\\\\"\n\"SaveDir\"=\".\\\\" + std::string(250, 'a') +
        "\"\n\"MusicDir\"=\".\\\\\"\n\"VideoDir\"=\".\\\\\"\n");
  const RunResult r = g.Quorvane({"--headless", "--run-for", "300", g.game});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("[message box]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("存档文件夹的路径太长"), std::string::npos) << r.err;
}
