// The skinned pop-up and the floating window: skin building, sizes and positions, the window's
// paint, the drag and what goes back to the owner, and the floating window's icons and items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/floating_message_window.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "platform/popup_window.h"
#include "tests/support/fake_skin_wnd_host.h"

namespace {

uint8_t BlueAt(const CSurface* s, int32_t x, int32_t y) { return s->Row(y)[4 * x]; }

struct SkinRig : ::testing::Test {
  FakeSkinWndHost host;
  void SetUp() override {
    plat::SelectBackend(plat::BackendKind::Headless);
    host.pictures["NINE"] = [] { return FakeSkinWndHost::NineCellSource(); };
    host.pictures["WHOLE"] = [] {
      return FakeSkinWndHost::Picture32(60, 30, [](int32_t x, int32_t) { return x < 30 ? 0x000040u : 0u; });
    };
    host.pictures["ICONS"] = [] {
      // Two 8 x 8 cells side by side: cell 0 green, cell 1 red.
      return FakeSkinWndHost::Picture32(16, 8, [](int32_t x, int32_t) { return x < 8 ? 0x008000u : 0x800000u; });
    };
  }
};

TEST_F(SkinRig, NineCellSizesFitTheGrid) {
  struct Case {
    int32_t w, h, fw, fh;
  };
  for (const Case& c : {Case{100, 50, 96, 40}, Case{30, 95, 48, 80}, Case{48, 60, 48, 60}, Case{-5, -5, 48, 40},
                        Case{16, 39, 48, 40}}) {
    CSkinWnd wnd(host);
    ASSERT_TRUE(wnd.Resize(c.w, c.h));  // no skin yet: the size is stored
    ASSERT_TRUE(wnd.LoadSkin(1, "NINE"));
    EXPECT_EQ(wnd.GetWidth(), c.fw) << c.w << " x " << c.h;
    EXPECT_EQ(wnd.GetHeight(), c.fh) << c.w << " x " << c.h;
    EXPECT_EQ(wnd.Skin()->Width(), c.fw);
    EXPECT_EQ(wnd.BackSurface()->Height(), c.fh);
  }
}

TEST_F(SkinRig, NineCellSkinTilesEdgesAndCentre) {
  CSkinWnd wnd(host);
  wnd.Resize(96, 60);
  ASSERT_TRUE(wnd.LoadSkin(1, "NINE"));
  ASSERT_EQ(wnd.GetSkinKind(), CSkinWnd::SkinNineCell);
  const CSurface* skin = wnd.Skin();
  // Corners.
  EXPECT_EQ(BlueAt(skin, 0, 0), 1);
  EXPECT_EQ(BlueAt(skin, 95, 0), 3);
  EXPECT_EQ(BlueAt(skin, 0, 59), 7);
  EXPECT_EQ(BlueAt(skin, 95, 59), 9);
  // The top and bottom edges at x 16..79, the sides at y 10..49, the centre between.
  for (int32_t x : {16, 32, 48, 64, 79}) {
    EXPECT_EQ(BlueAt(skin, x, 0), 2) << x;
    EXPECT_EQ(BlueAt(skin, x, 55), 8) << x;
    EXPECT_EQ(BlueAt(skin, x, 10), 5) << x;
    EXPECT_EQ(BlueAt(skin, x, 49), 5) << x;
  }
  for (int32_t y : {10, 30, 49}) {
    EXPECT_EQ(BlueAt(skin, 0, y), 4) << y;
    EXPECT_EQ(BlueAt(skin, 90, y), 6) << y;
  }
  // The back surface holds the skin.
  EXPECT_EQ(BlueAt(wnd.BackSurface(), 40, 30), 5);
}

TEST_F(SkinRig, EightBitSourceGivesAnEightBitSkin) {
  host.pictures["NINE8"] = [] {
    auto s = std::make_unique<CSurface>();
    uint8_t palette[1024] = {};
    palette[4 * 3] = 77;  // entry 3: blue 77
    s->Create8(48, 40, palette);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 48; ++x) s->Row(y)[x] = 3;
    return s;
  };
  CSkinWnd wnd(host);
  ASSERT_TRUE(wnd.LoadSkin(1, "NINE8"));
  EXPECT_TRUE(wnd.Skin()->Is8());
  EXPECT_EQ(BlueAt(wnd.BackSurface(), 20, 20), 77);  // through the palette
}

TEST_F(SkinRig, WholePictureSkinTakesThePictureSizeAndIgnoresResize) {
  CSkinWnd wnd(host);
  ASSERT_TRUE(wnd.LoadSkin(0, "WHOLE"));
  EXPECT_EQ(wnd.GetSkinKind(), CSkinWnd::SkinWhole);
  EXPECT_EQ(wnd.GetWidth(), 60);
  EXPECT_TRUE(wnd.Resize(200, 200));
  EXPECT_EQ(wnd.GetWidth(), 60);
  EXPECT_EQ(wnd.GetHeight(), 30);
}

TEST_F(SkinRig, ResizeRebuildsANineCellSkin) {
  CSkinWnd wnd(host);
  ASSERT_TRUE(wnd.LoadSkin(1, "NINE"));
  ASSERT_TRUE(wnd.Resize(100, 100));
  EXPECT_EQ(wnd.GetWidth(), 96);
  EXPECT_EQ(wnd.GetHeight(), 100);
  EXPECT_EQ(BlueAt(wnd.Skin(), 95, 99), 9);
  // A size no surface can have: false, the kind stays, and a sane size builds again.
  EXPECT_FALSE(wnd.Resize(1 << 30, 1 << 30));
  EXPECT_EQ(wnd.GetSkinKind(), CSkinWnd::SkinNineCell);
  EXPECT_EQ(wnd.BackSurface(), nullptr);
  EXPECT_TRUE(wnd.Resize(48, 40));
  EXPECT_EQ(BlueAt(wnd.BackSurface(), 47, 39), 9);
}

TEST_F(SkinRig, MissingSkinLeavesNone) {
  CSkinWnd wnd(host);
  ASSERT_TRUE(wnd.LoadSkin(1, "NINE"));
  EXPECT_FALSE(wnd.LoadSkin(1, "NOPE"));
  EXPECT_EQ(wnd.GetSkinKind(), CSkinWnd::SkinNone);
  EXPECT_EQ(wnd.Skin(), nullptr);
  EXPECT_EQ(wnd.BackSurface(), nullptr);
  EXPECT_FALSE(wnd.LoadSkin(0, "NOPE"));
  EXPECT_FALSE(wnd.Open());  // nothing to show
}

TEST_F(SkinRig, PositionsFollowMovability) {
  CSkinWnd wnd(host);
  wnd.MoveTo(10, 20);
  EXPECT_EQ(wnd.CurrentX(), 10);
  wnd.SetMovable(0);  // differs from the script position (0, 0): moved there
  EXPECT_EQ(wnd.CurrentX(), 0);
  EXPECT_EQ(wnd.CurrentY(), 0);
  wnd.MoveTo(30, 40);  // fixed: only the script position is taken
  EXPECT_EQ(wnd.CurrentX(), 0);
  wnd.SetScriptPosition(50, 60);  // fixed: follows the script position
  EXPECT_EQ(wnd.CurrentX(), 50);
  EXPECT_EQ(wnd.CurrentY(), 60);
  wnd.SetMovable(1);
  wnd.SetScriptPosition(5, 6);  // movable: stored only
  EXPECT_EQ(wnd.CurrentX(), 50);
  EXPECT_EQ(wnd.ScriptX(), 5);
}

TEST_F(SkinRig, OpenWindowShowsSkinOverTheScreenAndRefusesANewSkin) {
  host.screen[1] = 0x20;  // the game screen is green 0x20
  CSkinWnd wnd(host);
  wnd.MoveTo(100, 200);
  ASSERT_TRUE(wnd.LoadSkin(0, "WHOLE"));
  ASSERT_TRUE(wnd.Open());
  EXPECT_TRUE(wnd.IsOpen());
  EXPECT_TRUE(wnd.IsPopupVisible());
  EXPECT_EQ(wnd.PopupX(), 100);
  EXPECT_EQ(wnd.PopupWidth(), 60);
  // Left half: blue 0x40 ORed over the screen and part of the shape; right half black: not.
  const uint8_t* left = wnd.Picture().Row(5) + 4 * 5;
  EXPECT_EQ(left[0], 0x40);
  EXPECT_EQ(left[1], 0x20);
  ASSERT_EQ(wnd.Shape().size(), 60u * 30u);
  EXPECT_EQ(wnd.Shape()[5 * 60 + 5], 255);
  EXPECT_EQ(wnd.Shape()[5 * 60 + 45], 0);
  EXPECT_FALSE(wnd.LoadSkin(1, "NINE"));
  EXPECT_EQ(wnd.GetSkinKind(), CSkinWnd::SkinWhole);
  wnd.MoveTo(120, 210);
  EXPECT_EQ(wnd.PopupX(), 120);
  EXPECT_EQ(wnd.PopupY(), 210);
  wnd.DestroyWindow();
  EXPECT_FALSE(wnd.IsOpen());
  EXPECT_FALSE(wnd.HasPopup());
  EXPECT_TRUE(wnd.LoadSkin(1, "NINE"));
}

TEST_F(SkinRig, DragOnTheBorderMovesTheWindow) {
  CSkinWnd wnd(host);
  wnd.MoveTo(100, 100);
  wnd.Resize(96, 60);
  ASSERT_TRUE(wnd.LoadSkin(1, "NINE"));
  ASSERT_TRUE(wnd.Open());
  // Press on the top border at (40, 4): a drag starts and captures the mouse.
  plat::headless::InjectPopupMouseMove(wnd, 40, 4);
  wnd.OnLButtonDown(plat::MK_LBUTTON, 40, 4);
  EXPECT_TRUE(wnd.IsDragging());
  EXPECT_TRUE(wnd.HasPopupCapture());
  // The cursor moves to (300, 250) of the owner: the frame follows.
  plat::headless::InjectPopupMouseMove(wnd, 200, 150);
  wnd.OnMouseMove(plat::MK_LBUTTON, 200, 150);
  EXPECT_TRUE(wnd.DragFrameShown());
  EXPECT_EQ(wnd.DragFrame().left, 260);
  EXPECT_EQ(wnd.DragFrame().top, 246);
  wnd.OnLButtonUp(0, 200, 150);
  EXPECT_FALSE(wnd.IsDragging());
  EXPECT_FALSE(wnd.HasPopupCapture());
  EXPECT_FALSE(wnd.DragFrameShown());
  EXPECT_EQ(wnd.CurrentX(), 260);
  EXPECT_EQ(wnd.CurrentY(), 246);
  EXPECT_EQ(wnd.PopupX(), 260);
  EXPECT_TRUE(wnd.IsPopupVisible());
  EXPECT_EQ(host.owner, (std::vector<std::string>{"focus"}));
}

TEST_F(SkinRig, PressInsideOrOnAFixedWindowGoesToTheOwner) {
  CSkinWnd wnd(host);
  ASSERT_TRUE(wnd.LoadSkin(1, "NINE"));
  ASSERT_TRUE(wnd.Open());
  wnd.OnLButtonDown(plat::MK_LBUTTON, 20, 15);  // inside the border
  EXPECT_FALSE(wnd.IsDragging());
  wnd.SetMovable(0);
  wnd.OnLButtonDown(plat::MK_LBUTTON, 2, 2);  // the border, but fixed
  EXPECT_FALSE(wnd.IsDragging());
  EXPECT_EQ(host.owner, (std::vector<std::string>{"focus", "focus"}));
}

TEST_F(SkinRig, KeysWheelAndActivationGoBackToTheOwner) {
  CSkinWnd wnd(host);
  ASSERT_TRUE(wnd.LoadSkin(1, "NINE"));
  ASSERT_TRUE(wnd.Open());
  wnd.OnLButtonDown(plat::MK_LBUTTON, 1, 1);
  wnd.OnMouseMove(plat::MK_LBUTTON, 5, 5);
  ASSERT_TRUE(wnd.IsDragging());
  wnd.OnKeyDown(plat::VK_ESCAPE, false);  // ends the drag, then reaches the owner
  EXPECT_FALSE(wnd.IsDragging());
  EXPECT_FALSE(wnd.DragFrameShown());
  wnd.OnKeyUp(plat::VK_ESCAPE);
  wnd.OnKeyDown(112, false);  // F1: help only
  wnd.OnMouseWheel(0, 120);
  EXPECT_EQ(host.owner, (std::vector<std::string>{"backlog 27", "down 27", "focus", "up 27", "focus", "help",
                                                  "wheel 120"}));
  wnd.OnActivate(true);
  EXPECT_EQ(host.resumed, 0);
  host.mediaPaused = true;
  wnd.OnActivate(true);
  EXPECT_EQ(host.resumed, 1);
}

TEST(FloatingWindow, IconPictureAndItems) {
  plat::SelectBackend(plat::BackendKind::Headless);
  FakeSkinWndHost host;
  host.pictures["ICONS"] = [] {
    return FakeSkinWndHost::Picture32(16, 8, [](int32_t x, int32_t) { return x < 8 ? 0x008000u : 0x800000u; });
  };
  host.pictures["NINE"] = [] { return FakeSkinWndHost::NineCellSource(); };
  CFloatingMessageWindow fw(host);
  ASSERT_TRUE(fw.SetIconPicture("ICONS", 8));
  EXPECT_EQ(fw.IconCellSize(), 8);
  // A failed second load leaves none.
  EXPECT_FALSE(fw.SetIconPicture("NOPE", 8));
  EXPECT_EQ(fw.IconPicture(), nullptr);
  EXPECT_EQ(fw.IconCellSize(), 0);
  ASSERT_TRUE(fw.SetIconPicture("ICONS", 8));
  for (uint8_t bad : {uint8_t{32}, uint8_t{255}}) fw.SetItem(bad, 1, 2, 3);
  for (int i = 0; i < CFloatingMessageWindow::kItemCount; ++i) EXPECT_EQ(fw.Item(i).used, 0);
  fw.SetItem(3, 0x101, 20, 12);  // the cell is the low byte: 1
  EXPECT_EQ(fw.Item(3).used, 1);
  EXPECT_EQ(fw.Item(3).iconCell, 1);
  EXPECT_EQ(fw.Item(3).x, 20);
  // Open with the skin: the item's red cell lies on the back surface over the skin.
  ASSERT_TRUE(fw.LoadSkin(1, "NINE"));
  ASSERT_TRUE(fw.Open());
  const uint8_t* p = fw.BackSurface()->Row(14) + 4 * 22;
  EXPECT_EQ(p[2], 0x80);
  EXPECT_EQ(p[1], 0);
  // An item set while open is drawn at once; a cell beyond the picture draws nothing.
  fw.SetItem(4, 0, 30, 12);
  EXPECT_EQ(fw.BackSurface()->Row(14)[4 * 32 + 1], 0x80);
  fw.SetItem(5, 9, 0, 0);
  EXPECT_EQ(BlueAt(fw.BackSurface(), 2, 2), 1);
  EXPECT_EQ(fw.Picture().Row(14)[4 * 22 + 2], 0x80);  // and shown
  fw.ResetHover();
  EXPECT_EQ(fw.HoverIndex(), -1);
}

}  // namespace
