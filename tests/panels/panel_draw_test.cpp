// The panel's drawing helpers: slots, pictures, hit masks, blits, cells, button looks, captions
// and fades.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "panels/panel.h"
#include "tests/panels/test_panel_host.h"
#include "tools/pictures/pic_writer.h"

namespace {

// Bytes blue, green, red, fourth of a pixel, and its plane byte (-1 without a plane).
struct Px {
  uint8_t b, g, r, a;
  int plane;
};

Px At(const CSurface& s, int32_t x, int32_t y) {
  const uint8_t* p = s.Row(y) + static_cast<size_t>(x) * 4;
  const int plane = s.HasAlphaPlane() ? s.AlphaPlane()[static_cast<size_t>(y) * s.Width() + x] : -1;
  return {p[0], p[1], p[2], p[3], plane};
}

// A surface of w x h in one colour, with a plane of `plane` (or none for -1).
std::unique_ptr<CSurface> Solid(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r, int plane) {
  auto s = std::make_unique<CSurface>();
  s->Create32(w, h);
  if (plane >= 0) s->CreateAlphaPlane(w, h, true);
  s->Fill(b, g, r, static_cast<uint8_t>(plane >= 0 ? plane : 255));
  return s;
}

// A GGP of w x h in one colour (0xAARRGGBB) with the given cells.
std::vector<uint8_t> Ggp(int32_t w, int32_t h, uint32_t argb, std::vector<qvpic::Cell> cells) {
  qvpic::GgpOptions o;
  o.cells = std::move(cells);
  return qvpic::WriteGgp(qvpic::EncodePng(qvpic::Image(w, h, argb), true), o);
}

// A GGD mask of w x h whose index at (x, y) is (x + y) % 7.
std::vector<uint8_t> Mask(int32_t w, int32_t h) {
  const int32_t stride = qvpic::GgdStride(w);
  std::vector<uint8_t> idx(static_cast<size_t>(stride) * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) idx[static_cast<size_t>(y) * stride + x] = (x + y) % 7;
  return qvpic::WriteGgd(w, -h, std::vector<uint32_t>(256, 0), idx);
}

bool IsDirty(const CPanel& p) { return p.m_dirtyFlag != 0; }

TEST(PanelSlots, SurfacesAreMadeBoundAndDroppedByTheirKind) {
  TestPanelHost host;
  host.MakeCanvas(1, 2, 3);
  host.sheet = Solid(112, 84 * 60, 0, 0, 0, -1);
  host.windowPicture = Solid(10, 10, 0, 0, 0, 0);
  host.pages[5] = Solid(8, 8, 0, 0, 0, -1);
  CPanel p(host);

  ASSERT_TRUE(p.CreateSurface(7, 20, 10));
  const Px made = At(*p.SlotSurface(7), 19, 9);
  EXPECT_EQ(made.b + made.g + made.r + made.a, 0);
  EXPECT_EQ(made.plane, 0);  // transparent black
  EXPECT_EQ(p.m_slots[7].tag, SurfaceSlot::kOwned);
  const std::tuple<int32_t, int32_t, int32_t> refused[] = {
      {32, 5, 5}, {-1, 5, 5}, {7, 0, 5}, {7, 5, -1}};
  for (auto [slot, w, h] : refused)
    EXPECT_FALSE(p.CreateSurface(slot, w, h)) << slot << " " << w << "x" << h;
  EXPECT_NE(p.SlotSurface(7), nullptr) << "a refused size changes nothing";

  struct Case {
    int32_t kind;
    const CSurface* expect;
  };
  const Case cases[] = {{0, host.canvas.get()},        {1, host.sheet.get()},
                        {3, host.windowPicture.get()}, {9, host.pages[5].get()},
                        {4, nullptr} /* page 0 missing */, {12, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(p.BindAppSurface(1, c.kind), c.expect != nullptr) << c.kind;
    EXPECT_EQ(p.SlotSurface(1), c.expect) << c.kind;
  }
  // A snapshot is the panel's own: made anew on each binding, deleted on rebinding and reset.
  EXPECT_TRUE(p.BindAppSurface(2, 2));
  EXPECT_TRUE(p.BindAppSurface(2, 2));
  EXPECT_EQ(host.snapshots, 2);
  // Only the canvas and window 0's picture are on screen.
  EXPECT_TRUE(p.BindAppSurface(1, 0));
  EXPECT_TRUE(p.BindAppSurface(3, 3));
  EXPECT_TRUE(p.IsOnScreen(1) && p.IsOnScreen(3));
  EXPECT_FALSE(p.IsOnScreen(2) || p.IsOnScreen(7) || p.IsOnScreen(32));

  CSurface mine;
  mine.Create32(4, 4);
  EXPECT_FALSE(p.BindSurface(7, nullptr));
  EXPECT_NE(p.SlotSurface(7), nullptr) << "a missing surface changes nothing";
  EXPECT_TRUE(p.BindSurface(7, &mine));  // the owned surface in 7 goes
  EXPECT_TRUE(p.FillSlot(7, 9, 8, 7, 6));
  EXPECT_EQ(At(mine, 0, 0).r, 7);
  EXPECT_FALSE(p.FillSlot(8, 1, 1, 1, 1));
  p.Reset();  // deletes owned surfaces and snapshots only (bound ones stay with their owners)
  EXPECT_EQ(p.SlotSurface(7), nullptr);
  EXPECT_TRUE(host.canvas->HasBitmap() && mine.HasBitmap());
}

TEST(PanelSlots, PicturesLoadQuietlyAndAFailureSaysSoOnce) {
  TestPanelHost host;
  host.pictures["sl_p.ggp"] = Ggp(40, 20, 0xFF112233, {{0, 0, 0, 0, 4, 4}, {100, 50, 10, 2, 8, 6}});
  host.pictures["broken.ggp"] = std::vector<uint8_t>(host.pictures["sl_p.ggp"].begin(),
                                                     host.pictures["sl_p.ggp"].begin() + 60);
  CPanel p(host);
  ASSERT_TRUE(p.LoadPicture(2, "sl_p.ggp"));
  EXPECT_EQ(host.loads.back(), "sl_p.ggp (quiet)");
  EXPECT_EQ(p.SlotSurface(2)->CellCount(), 2);
  EXPECT_TRUE(host.messages.empty());

  for (const char* name : {"missing.ggp", "broken.ggp"}) {
    host.messages.clear();
    EXPECT_FALSE(p.LoadPicture(2, name));
    EXPECT_EQ(p.SlotSurface(2), nullptr) << "the old picture is gone";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::string(name) + " の読み込みに失敗しました。");
  }
  EXPECT_FALSE(p.LoadPicture(2, nullptr));
  EXPECT_FALSE(p.LoadPicture(40, "sl_p.ggp"));
}

TEST(PanelSlots, MasksFillFromTheirPictureAndLeaveTheRestButtonZero) {
  TestPanelHost host;
  host.masks["small.GGD"] = Mask(5, 3);  // narrower and shorter than the screen
  host.masks["large.GGD"] = Mask(900, 700);
  host.masks["broken.GGD"] = std::vector<uint8_t>(host.masks["small.GGD"].begin(),
                                                  host.masks["small.GGD"].begin() + 1000);
  CPanel p(host);

  ASSERT_TRUE(p.LoadHitMask("small.GGD"));
  const uint8_t* m = p.HitMask();
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[4], 4);
  EXPECT_EQ(m[2 * 800 + 4], 6);
  EXPECT_EQ(m[5], 0) << "beyond the picture's width: button 0";
  EXPECT_EQ(m[3 * 800], 0) << "below it: button 0";

  ASSERT_TRUE(p.LoadHitMask("large.GGD"));
  m = p.HitMask();
  EXPECT_EQ(m[599 * 800 + 799], (599 + 799) % 7) << "cut to 800 x 600";
  const SurfacePoint point{10, 3};
  EXPECT_EQ(p.HitTest(&point), 13 % 7);

  for (const char* name : {"broken.GGD", "missing.GGD"}) {
    EXPECT_FALSE(p.LoadHitMask(name)) << name;
    EXPECT_EQ(p.HitMask(), nullptr) << name;
  }
  EXPECT_TRUE(host.messages.empty()) << "masks fail silently";
  EXPECT_FALSE(p.LoadHitMask(nullptr));
  p.ClearHitMask();
  ASSERT_NE(p.HitMask(), nullptr);
  EXPECT_EQ(p.HitMask()[123456], NoButton);
}

TEST(PanelBlit, ModesCopyOrBlendAndOnlyOnScreenTargetsGrowTheDirtyRectangle) {
  struct Case {
    int32_t mode;
    int sourcePlane, targetPlane;  // -1: none
    bool drawn;
    Px expect;
  };
  // Source white (plane 128 where it has one) over a black target (plane 10 where it has one).
  const Case cases[] = {
      {0, 128, 10, true, {255, 255, 255, 128, 128}},  // colour and plane copied
      {0, -1, 10, true, {255, 255, 255, 255, 10}},    // the target keeps its plane
      {0, 128, -1, true, {255, 255, 255, 128, -1}},
      {1, 128, 10, true, {127, 127, 127, 10, 138}},   // blended, planes ORed
      {1, -1, 10, true, {255, 255, 255, 255, 10}},    // no plane to blend through: a copy
      {2, 128, 10, false, {0, 0, 0, 10, 10}},         // no such mode
  };
  for (const Case& c : cases) {
    TestPanelHost host;
    CPanel p(host);
    auto source = Solid(4, 4, 255, 255, 255, c.sourcePlane);
    auto target = Solid(16, 16, 0, 0, 0, c.targetPlane);
    if (c.targetPlane < 0) target->Fill(0, 0, 0, 10);
    p.BindSurface(1, source.get());
    p.BindSurface(2, target.get());
    EXPECT_EQ(p.Blit(c.mode, 1, 0, 0, 4, 4, 2, 3, 3), c.drawn) << c.mode;
    const Px got = At(*target, 3, 3);
    EXPECT_EQ(got.b, c.expect.b) << c.mode << " " << c.sourcePlane << " " << c.targetPlane;
    EXPECT_EQ(got.a, c.expect.a) << c.mode << " " << c.sourcePlane << " " << c.targetPlane;
    EXPECT_EQ(got.plane, c.expect.plane) << c.mode << " " << c.sourcePlane << " " << c.targetPlane;
    EXPECT_FALSE(IsDirty(p)) << "an off-screen target";
  }

  TestPanelHost host;
  host.MakeCanvas(0, 0, 0);
  CPanel p(host);
  auto source = Solid(50, 50, 9, 9, 9, -1);
  p.BindSurface(1, source.get());
  p.BindAppSurface(0, 0);
  EXPECT_FALSE(p.Blit(0, 1, 60, 60, 10, 10, 0, 0, 0)) << "wholly outside the source";
  EXPECT_FALSE(p.Blit(0, 5, 0, 0, 10, 10, 0, 0, 0)) << "an empty source slot";
  EXPECT_FALSE(IsDirty(p));
  EXPECT_TRUE(p.Blit(0, 1, 40, 0, 20, 10, 0, 790, 595));
  EXPECT_TRUE(rectutil::Equal(p.m_dirty, {790, 595, 810, 605})) << "the size asked for, unclipped";
  EXPECT_TRUE(p.Flush());
  EXPECT_TRUE(rectutil::Equal(host.repaints.back(), {790, 595, 810, 605}));
}

TEST(PanelCells, ACellIsDrawnAtItsOwnScreenPlaceAndSlotZeroIsNeverRead) {
  TestPanelHost host;
  host.MakeCanvas(0, 0, 0);
  host.pictures["p.ggp"] = Ggp(30, 30, 0xFF0000FF, {{}, {200, 100, 10, 10, 5, 4}});
  CPanel p(host);
  p.BindAppSurface(0, 0);
  ASSERT_TRUE(p.LoadPicture(2, "p.ggp"));

  ASSERT_TRUE(p.DrawCell(0, 0, 2, 1));
  EXPECT_EQ(At(*host.canvas, 200, 100).b, 255);
  EXPECT_EQ(At(*host.canvas, 204, 103).b, 255);
  EXPECT_EQ(At(*host.canvas, 205, 103).b, 0);
  EXPECT_TRUE(rectutil::Equal(p.m_dirty, {200, 100, 205, 104}));

  CellDescriptor cell{7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(p.GetCell(cell, 0, 1));
  EXPECT_EQ(cell.mode, 7) << "untouched";
  EXPECT_TRUE(p.GetCellAndSet(cell, 1, 2, 1));
  const CellDescriptor want{1, 200, 100, 10, 10, 5, 4, 2};
  EXPECT_EQ(std::memcmp(&cell, &want, sizeof cell), 0);
  EXPECT_TRUE(p.BlitCellAt(cell, 0, 0, 0));
  EXPECT_EQ(At(*host.canvas, 0, 0).b, 254);  // blended: full alpha is 255/256
  // A cell the picture does not have is an empty rectangle: nothing drawn, nothing read.
  EXPECT_TRUE(p.GetCell(cell, 2, 600));
  EXPECT_EQ(cell.width, 0);
  EXPECT_FALSE(p.DrawCell(0, 0, 2, 600));
  EXPECT_FALSE(p.DrawCell(0, 0, 2, -5));
}

TEST(PanelLooks, FourPartsStackEachButtonsLooksOverItsBackground) {
  TestPanelHost host;
  // The background: screen-aligned, red. The buttons: 10 x 8 looks at screen (100, 50), their
  // pictures half transparent green, blue and white.
  host.pictures["bg.ggp"] = Ggp(800, 600, 0xFFFF0000, {});
  qvpic::Image buttons(40, 8, 0);
  buttons.FillRect(0, 0, 10, 8, 0x8000FF00);
  buttons.FillRect(10, 0, 10, 8, 0x800000FF);
  buttons.FillRect(20, 0, 20, 8, 0xFFFFFFFF);
  qvpic::GgpOptions o;
  o.cells = {{}, {100, 50, 0, 0, 10, 8}, {100, 50, 10, 0, 10, 8}, {300, 20, 20, 0, 20, 6}};
  host.pictures["btn.ggp"] = qvpic::WriteGgp(qvpic::EncodePng(buttons, true), o);
  CPanel p(host);
  ASSERT_TRUE(p.LoadPicture(1, "bg.ggp"));
  ASSERT_TRUE(p.LoadPicture(2, "btn.ggp"));
  ASSERT_TRUE(p.CreateSurface(6, 100, 100));

  ButtonStateImages first, second;
  EXPECT_TRUE(p.SetButtonImages(first, 1, 2, 1, 2, -1, -1));  // normal and hover only
  EXPECT_TRUE(first.sources[0].set && first.sources[1].set);
  EXPECT_FALSE(first.sources[2].set || first.sources[3].set);
  ASSERT_TRUE(p.DrawFourParts(6, first));
  EXPECT_EQ(p.m_layoutWidth, 20);
  EXPECT_EQ(p.m_layoutHeight, 8);
  const CellDescriptor hover{0, 100, 50, 10, 0, 10, 8, 6};
  EXPECT_EQ(std::memcmp(&first.looks[1], &hover, sizeof hover), 0);
  const Px normal = At(*p.SlotSurface(6), 0, 0), lit = At(*p.SlotSurface(6), 10, 0);
  EXPECT_EQ(normal.r, 127);  // red behind half-covering green
  EXPECT_EQ(normal.g, 127);
  EXPECT_EQ(lit.b, 127);
  EXPECT_EQ(lit.r, 127);

  // A second button without a background goes on the next row, below the first.
  std::array<ButtonLookSource, 4> looks{};
  looks.fill({-1, 2, -1, 0});
  looks[2] = {-1, 2, 3, 0};
  EXPECT_TRUE(p.SetButtonImagesAt(second, looks));
  ASSERT_TRUE(p.DrawFourParts(6, second));
  EXPECT_EQ(second.looks[2].srcY, 8);
  EXPECT_EQ(second.looks[2].srcX, 0);
  EXPECT_EQ(At(*p.SlotSurface(6), 5, 10).r, 254);  // white blended over transparent black
  EXPECT_EQ(p.m_layoutWidth, 20);
  EXPECT_EQ(p.m_layoutHeight, 14);

  // Drawing such a look at its place on the screen.
  host.MakeCanvas(0, 0, 0);
  p.BindAppSurface(0, 0);
  EXPECT_TRUE(p.BlitCell(0, first.looks[1]));
  EXPECT_EQ(At(*host.canvas, 100, 50).b, 127);

  // A background read that the picture cannot give stops the composition.
  ButtonStateImages third;
  p.SetButtonImages(third, 4 /* empty */, 2, 1, -1, -1, -1);
  EXPECT_FALSE(p.DrawFourParts(6, third));
  EXPECT_EQ(p.m_layoutHeight, 14);
  p.Reset();
  EXPECT_EQ(p.m_layoutWidth + p.m_layoutHeight, 0);
}

TEST(PanelBlit, ScaledCopiesReduceIntoTheTargetWithoutTouchingTheDirtyRectangle) {
  TestPanelHost host;
  host.MakeCanvas(0, 0, 0);
  CPanel p(host);
  // 8 x 4: the left half black, the right half white.
  auto source = Solid(8, 4, 0, 0, 0, -1);
  source->FillRectRgb({4, 0, 8, 4}, 255, 255, 255);
  p.BindSurface(1, source.get());
  p.BindAppSurface(0, 0);
  ASSERT_TRUE(p.BlitScaled(1, 0, 0, 8, 4, 0, 10, 10, 2, 1));
  EXPECT_EQ(At(*host.canvas, 10, 10).r, 0);
  EXPECT_EQ(At(*host.canvas, 11, 10).r, 255);
  EXPECT_EQ(At(*host.canvas, 12, 10).r, 0) << "only the reduced size is copied";
  EXPECT_FALSE(IsDirty(p));
  EXPECT_FALSE(p.BlitScaled(1, 0, 0, 0, 4, 0, 0, 0, 2, 1));
  EXPECT_FALSE(p.BlitScaled(9, 0, 0, 8, 4, 0, 0, 0, 2, 1));
}

TEST(PanelText, CaptionsJoinTheDirtyRectangleWithoutRaisingItsFlag) {
  TestPanelHost host;
  CPanel p(host);
  p.CreateSurface(5, 200, 40);
  ASSERT_TRUE(p.DrawText(5, 10, 4, "AB", 1, 16, 0x00412313, false));
  ASSERT_EQ(host.captions.size(), 1u);
  EXPECT_EQ(host.captions[0].colour, 0x00412313u);
  EXPECT_EQ(host.captions[0].spacing, 1);
  EXPECT_TRUE(rectutil::Equal(p.m_dirty, {10, 4, 42, 20}));
  EXPECT_FALSE(IsDirty(p));
  EXPECT_FALSE(p.Flush());
  EXPECT_FALSE(p.DrawText(6, 0, 0, "A", 0, 16, 0, false));
  EXPECT_FALSE(p.DrawText(5, 0, 0, nullptr, 0, 16, 0, false));
}

TEST(PanelFade, TheEffectSpeedScalesTheFadeAndAFadeThatCannotRunStillShowsThePicture) {
  struct Case {
    int speed;
    bool fadeRuns;
    uint32_t duration;  // asked of the cross-fade, 0: none asked
    bool copied;        // the picture reached the canvas at once, with a repaint
  };
  const Case cases[] = {
      {0, true, 400, false}, {50, true, 200, false}, {100, true, 0, true},
      {101, true, 0, true},  // a damaged byte counts as the fastest, not as hours
      {255, true, 0, true},  {0, false, 400, true},  // no page shown yet: copied instead
  };
  for (const Case& c : cases) {
    TestPanelHost host;
    host.effectSpeed = c.speed;
    host.crossFadeRuns = c.fadeRuns;
    host.MakeCanvas(0, 0, 0);
    CPanel p(host);
    p.BindAppSurface(0, 0);
    p.CreateSurface(3, 800, 600);
    p.FillSlot(3, 0, 0, 200, 255);
    ASSERT_TRUE(p.FadeFromSlot(3, 0, 0, 800, 600, 0, 0, 400, 0)) << c.speed;
    EXPECT_EQ(host.crossFades.empty() ? 0u : host.crossFades[0].duration, c.duration) << c.speed;
    EXPECT_EQ(At(*host.canvas, 799, 599).r == 200, c.copied) << c.speed;
    EXPECT_EQ(host.repaints.size(), c.copied ? 1u : 0u) << c.speed;
  }
  TestPanelHost host;
  CPanel p(host);
  EXPECT_FALSE(p.FadeFromSlot(3, 0, 0, 8, 8, 0, 0, 400, 0));
}

TEST(PanelKeys, NavigationEntriesTheDefaultButtonAndTheMenuByte) {
  TestPanelHost host;
  CPanel p(host);
  EXPECT_TRUE(p.SetNavigation(63, 1, 2, 3, 4, 5, 6, 7, NoButton));
  EXPECT_EQ(p.m_navigation[63].secondRight, NoButton);
  EXPECT_EQ(p.m_navigation[63].valid, 1);
  EXPECT_FALSE(p.SetNavigation(64, 1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_FALSE(p.SetNavigation(-1, 1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_TRUE(p.SetDefaultButton(4));
  EXPECT_EQ(p.m_defaultButton, 4);
  p.SetMenuAllowed(0);
  p.SetMenuAllowed(1);
  EXPECT_EQ(host.menuBytes, (std::vector<uint8_t>{0, 1}));
}

}  // namespace
