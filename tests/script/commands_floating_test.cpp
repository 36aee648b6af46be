// The floating window's commands against a floating window: what each changes, which window
// numbers reach it, and when the script stops.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "panels/floating_message_window.h"
#include "platform/backend.h"
#include "tests/script/interpreter_fixture.h"
#include "tests/support/fake_skin_wnd_host.h"

using interp_test::Rig;

namespace {

struct FloatingRig : Rig {
  FakeSkinWndHost skinHost;
  std::unique_ptr<CFloatingMessageWindow> fw;

  explicit FloatingRig(bool withWindow = true) {
    plat::SelectBackend(plat::BackendKind::Headless);
    skinHost.pictures["NINE"] = [] { return FakeSkinWndHost::NineCellSource(); };
    skinHost.pictures["ICONS"] = [] { return FakeSkinWndHost::Picture32(32, 16, [](int32_t, int32_t) { return 1u; }); };
    if (withWindow) {
      fw = std::make_unique<CFloatingMessageWindow>(skinHost);
      host.floating = fw.get();
    }
  }
  bool RunLines(const std::string& lines) {
    folder.Write("START", lines + "\nHalt\n");
    Start();
    return RunToHalt(200);
  }
};

TEST(CommandsFloating, GeometryFlagsInOrder) {
  struct Case {
    std::string lines;
    uint8_t movable;
    int32_t x, y, scriptX, scriptY, width, height;
  };
  const Case cases[] = {
      // Movable, the script position stored and moved to.
      {"SetFloatingWindow 5, 10, 20, 0, 0, 3", 1, 10, 20, 10, 20, 0, 0},
      // Bit 3: stored without moving.
      {"SetFloatingWindow 5, 10, 20, 0, 0, 11", 1, 0, 0, 10, 20, 0, 0},
      // Fixed: moved to the new script position even without the move.
      {"SetFloatingWindow 5, 10, 20, 0, 0, 2", 0, 10, 20, 10, 20, 0, 0},
      {"SetFloatingWindow 5, 10, 20, 0, 0, 10", 0, 10, 20, 10, 20, 0, 0},
      // Bit 2 alone: the size (no skin yet: stored as given).
      {"SetFloatingWindow 9, 10, 20, 100, 50, 5", 1, 0, 0, 0, 0, 100, 50},
      // Windows 0..4 reach nothing.
      {"SetFloatingWindow 4, 10, 20, 100, 50, 7", 1, 0, 0, 0, 0, 0, 0},
      // With a nine-cell skin the size fits the grid.
      {"LoadFloatingSkin 5, 1, NINE\nSetFloatingWindow 255, 0, 0, 100, 50, 5", 1, 0, 0, 0, 0, 96, 40},
  };
  for (const Case& c : cases) {
    FloatingRig rig;
    ASSERT_TRUE(rig.RunLines(c.lines)) << c.lines;
    EXPECT_FALSE(rig.interp->IsStopped()) << c.lines;
    EXPECT_EQ(rig.fw->IsMovable(), c.movable) << c.lines;
    EXPECT_EQ(rig.fw->CurrentX(), c.x) << c.lines;
    EXPECT_EQ(rig.fw->CurrentY(), c.y) << c.lines;
    EXPECT_EQ(rig.fw->ScriptX(), c.scriptX) << c.lines;
    EXPECT_EQ(rig.fw->ScriptY(), c.scriptY) << c.lines;
    EXPECT_EQ(rig.fw->GetWidth(), c.width) << c.lines;
    EXPECT_EQ(rig.fw->GetHeight(), c.height) << c.lines;
  }
}

TEST(CommandsFloating, SkinIconsAndItemsReachTheWindow) {
  FloatingRig rig;
  ASSERT_TRUE(rig.RunLines("SetFloatingWindow 5, 40, 30, 64, 60, 7\nLoadFloatingSkin 6, 1, NINE\n"
                           "LoadFloatingIcons 7, 16, ICONS\nSetFloatingItem 5, 2, 1, 16, 10\n"
                           "SetFloatingItem 4, 3, 1, 16, 10\nLoadFloatingSkin 5, 1, NINE"));
  EXPECT_FALSE(rig.interp->IsStopped());
  EXPECT_EQ(rig.fw->GetSkinKind(), CSkinWnd::SkinNineCell);
  EXPECT_EQ(rig.fw->GetWidth(), 64);
  EXPECT_EQ(rig.fw->IconCellSize(), 16);
  EXPECT_EQ(rig.fw->Item(2).used, 1);
  EXPECT_EQ(rig.fw->Item(2).x, 16);
  EXPECT_EQ(rig.fw->Item(3).used, 0);  // window 4
  // Nothing ever opens the window, whatever the commands; loading a skin again keeps the script
  // going.
  EXPECT_FALSE(rig.fw->IsOpen());
  EXPECT_EQ(rig.skinHost.loads, (std::vector<std::string>{"NINE", "ICONS", "NINE"}));
}

TEST(CommandsFloating, LoadsThatCannotBeDoneStopTheScriptWithoutAMessage) {
  struct Case {
    std::string line;
    bool withWindow;
  };
  const Case cases[] = {
      {"LoadFloatingSkin 4, 1, NINE", true},     // a message window's number
      {"LoadFloatingSkin 5, 1, NOPE", true},     // a missing picture
      {"LoadFloatingSkin 5, 0, NOPE", true},
      {"LoadFloatingIcons 0, 16, ICONS", true},
      {"LoadFloatingIcons 5, 16, NOPE", true},
      {"LoadFloatingSkin 5, 1, NINE", false},    // no floating window
      {"LoadFloatingIcons 5, 16, ICONS", false},
  };
  for (const Case& c : cases) {
    FloatingRig rig(c.withWindow);
    rig.RunLines(c.line);
    EXPECT_TRUE(rig.interp->IsStopped()) << c.line;
    EXPECT_TRUE(rig.host.messages.empty()) << c.line;
  }
  // Without a floating window the others change nothing and go on.
  FloatingRig none(false);
  EXPECT_TRUE(none.RunLines("SetFloatingWindow 5, 1, 2, 3, 4, 7\nSetFloatingItem 5, 0, 1, 2, 3"));
  EXPECT_FALSE(none.interp->IsStopped());
}

}  // namespace
