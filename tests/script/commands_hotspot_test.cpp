// The hotspot commands: what each hands the main window from its operands (the colour bytes
// turned round, neighbours and the reset value modulo 64 with their sign), the waiting choice
// that holds the command and the polled one that completes, and the hit map's failure box.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/script/interpreter_fixture.h"

using interp_test::Rig;

namespace {

// Checks what the hotspot commands pass to the main window by running scripts against a host that
// records each call. The records and navigation are kept by slot, the choice and hit map calls as
// text lines in order of arrival, so a test can compare whole sequences. The rig below drives an
// interpreter built on this host, and tests may set variables between building it and the first
// pass. BeginChoice returns true, which leaves a waiting choice open until the test calls
// SetReady, as a click would.
struct HotspotHost : interp_test::TestHost {
  std::map<int, HotspotRecord> records;
  std::map<int, NavigationRecord> navigation;
  std::vector<std::string> calls;
  std::vector<int32_t> resets;
  std::array<int32_t, 9> painted{};
  bool loadResult = false;
  void DefineHotspot(int slot, const HotspotRecord& r) override { records[slot] = r; }
  void SetHotspotNavigation(int slot, const NavigationRecord& n) override { navigation[slot] = n; }
  bool BeginChoice(int32_t i, int32_t k, int count, bool cancel, bool flag) override {
    calls.push_back("begin " + std::to_string(i) + " " + std::to_string(k) + " " + std::to_string(count) + " " +
                    std::to_string(cancel) + " " + std::to_string(flag));
    return true;
  }
  void EndChoice(int32_t i, int32_t k, int count, bool cancel, bool released) override {
    calls.push_back("end " + std::to_string(i) + " " + std::to_string(k) + " " + std::to_string(count) + " " +
                    std::to_string(cancel) + " " + std::to_string(released));
  }
  void ResetKeyboardSelection(int32_t v) override { resets.push_back(v); }
  bool LoadHitMap(const std::string& name, int32_t x, int32_t y) override {
    calls.push_back("load " + name + " " + std::to_string(x) + " " + std::to_string(y));
    return loadResult;
  }
  void FreeHitMap() override { calls.push_back("free"); }
  void PaintHitMap(const std::array<int32_t, 9>& v) override { painted = v; }
};

// Pass and RunToHalt hide the base rig's versions, because the interpreter here runs on hh and
// must take its time from there. The base host only supplies the settings that are copied over.
struct HotspotRig : Rig {
  HotspotHost hh;
  CScriptInterpreter& Begin(const std::string& text) {
    folder.Write("START", text);
    host.settings.SaveDir = folder.SaveDir();
    host.settings.ScriptSetName = "CHT";
    hh.settings = host.settings;
    interp = std::make_unique<CScriptInterpreter>(&hh, nullptr);
    return *interp;
  }
  bool Pass() {
    if (interp->TickWait(hh.now)) return interp->Step() != 0;
    // A pass spent waiting counts as progress unless the script has stopped.
    return !interp->IsStopped();
  }
  bool RunToHalt() {
    for (int i = 0; i < 1000; ++i) {
      // State 255 is what Halt leaves. It is not looked at before the first pass, so a state of
      // 255 at the start is not taken for a finished script. A command that is held for good runs
      // out the 1000 passes and gives false.
      if (interp->GetState() == 255 && i > 0) return true;
      if (!Pass()) return false;
    }
    return false;
  }
};

TEST(CommandsHotspot, DefineAndNavigationRecordsComeFromTheOperands) {
  HotspotRig rig;
  rig.Begin(
      "DefineHotspot 66, 10, -20, 300, var[3], 1, 40000, 0x11, 0x22, 0x33\n"
      "SetHotspotNavigation 5, -1, 63, 64, -65, 1, 2, 3, -63\n"
      "ResetHotspotFocus -70\n"
      "ResetHotspotFocus 65\n"
      "Halt\n");
  // Set before the first pass, so the var[3] operand is read as 555 when the command runs.
  rig.interp->SetVariable(3, 555);
  ASSERT_TRUE(rig.RunToHalt());
  ASSERT_EQ(rig.hh.records.count(2), 1u);  // slot 66 is slot 2
  const HotspotRecord& r = rig.hh.records[2];
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, -20);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 555);
  EXPECT_EQ(r.kind, 1);
  // 40000 is above 32767, so an id squeezed into a signed 16-bit number would come out negative.
  EXPECT_EQ(r.id, 40000);
  // Given red, green, blue; stored blue, green, red.
  EXPECT_EQ(r.colour[0], 0x33);
  EXPECT_EQ(r.colour[1], 0x22);
  EXPECT_EQ(r.colour[2], 0x11);
  ASSERT_EQ(rig.hh.navigation.count(5), 1u);
  const NavigationRecord& n = rig.hh.navigation[5];
  // The bytes are compared unsigned: -1 reads as 255 and -63 as 256 - 63 = 193.
  const uint8_t first[4] = {255, 63, 0, 255};  // -1, 63, 64 % 64, -65 % 64 = -1
  const uint8_t onward[4] = {1, 2, 3, 193};    // -63 stays -63
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(n.first[i], first[i]) << i;
    EXPECT_EQ(n.onward[i], onward[i]) << i;
  }
  EXPECT_EQ(n.valid, 1);
  // The remainder keeps the sign: -70 % 64 is -6, and 65 % 64 is 1.
  EXPECT_EQ(rig.hh.resets, (std::vector<int32_t>{-6, 1}));
}

TEST(CommandsHotspot, AWaitingChoiceHoldsTheCommandAPolledOneCompletes) {
  HotspotRig rig;
  CScriptInterpreter& in = rig.Begin(
      "HotspotInput 7, 8, 3, 4\n"     // polled (bit 1 clear), released mode (bit 2)
      "HotspotInput 9, 10, 200, 3\n"  // waiting, cancel allowed
      "SetVariable 1, 1\n"
      "Halt\n");
  // Ten passes are more than the script needs to reach the second choice, where it then stays.
  for (int i = 0; i < 10; ++i) rig.Pass();
  EXPECT_EQ(in.GetState(), 133);
  // The polled choice makes only an end call. The waiting one, with flags 3 (bit 0 cancel, bit 1
  // wait), makes only a begin call, and variable 1 stays 0 because the next command is not
  // reached.
  EXPECT_EQ(rig.hh.calls, (std::vector<std::string>{"end 7 8 3 0 1", "begin 9 10 200 1 0"}));
  EXPECT_EQ(in.GetVariable(1), 0);
  in.SetReady();  // what the main window's click does
  ASSERT_TRUE(rig.RunToHalt());
  EXPECT_EQ(in.GetVariable(1), 1);
}

TEST(CommandsHotspot, AWaitingChoiceWithoutAWindowToEndItCompletes) {
  Rig rig;
  // Flags 2 set just the wait bit. The plain rig's host has no choice to keep open, so the command
  // must complete by itself or the script would never reach Halt.
  rig.folder.Write("START", "HotspotInput 1, 2, 1, 2\nHalt\n");
  rig.Start();
  EXPECT_TRUE(rig.RunToHalt());
}

TEST(CommandsHotspot, TheHitMapCommandsAndTheirFailureBox) {
  HotspotRig rig;
  rig.Begin(
      "LoadHitMap \"MAP\", 5, var[2]\n"
      "FreeHitMap\n"
      "PaintHitMap 1, 2, 3, 4, 5, 6, 7, 8, 9\n"
      "Halt\n");
  rig.interp->SetVariable(2, -3);
  ASSERT_TRUE(rig.RunToHalt());
  // The failed load shows its box but does not stop the script, so the free and paint commands
  // still arrive.
  EXPECT_EQ(rig.hh.calls, (std::vector<std::string>{"load MAP 5 -3", "free"}));
  EXPECT_EQ(rig.hh.messages, (std::vector<std::string>{"选择布局图像加载失败"}));
  EXPECT_EQ(rig.hh.painted, (std::array<int32_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  HotspotRig ok;
  // The same command with a load that succeeds, showing that the box depends on the host's answer.
  ok.hh.loadResult = true;
  ok.Begin("LoadHitMap MAP, 0, 0\nHalt\n");
  ASSERT_TRUE(ok.RunToHalt());
  EXPECT_TRUE(ok.hh.messages.empty());
}

}  // namespace
