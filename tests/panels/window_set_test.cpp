// The set of eight windows: numbers outside 0..7, the order of composing, the choice window, the
// layout rectangle a load gives, and what window 0 alone answers.

#include <gtest/gtest.h>

#include <string>

#include "graphics/screen_manager.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "tests/panels/window_fixture.h"

namespace {

using WindowSet = WindowTest;

// The list takes the values just outside each end, -1 and 8, plus 255 and the lowest int32_t, so a
// check on one side only, or a cut to fewer bits, would show. Each setter is called without a
// result to test; what matters is that the set's state afterwards is unchanged.
TEST_F(WindowSet, NumbersOutsideZeroToSevenSelectNoWindow) {
  const Program p = Program().Text("A");
  for (int32_t n : {-1, 8, 255, INT32_MIN}) {
    EXPECT_FALSE(set->LoadWindow(n, {"win.png"}));
    EXPECT_EQ(set->GetVisibility(n), 0);
    EXPECT_EQ(set->GetWindowPicture(n), nullptr);
    set->StartText(n, p.bytes.data(), p.bytes.size());
    set->OpenChoice(n, 1, 2);
    set->SetString(n, 0, "x");
    set->Move(n, 1, 1);
    set->SlideHide(n, 1);
  }
  EXPECT_EQ(set->ChoiceWindow(), 0);
  // StartText on a number without a window must not report a completed command either.
  EXPECT_EQ(host.readyCount, 0);
}

// Window 7 is loaded before window 3, so blue on top cannot come from the order of loading.
TEST_F(WindowSet, WindowSevenIsComposedLastAndCoversTheOthers) {
  host.AddPicture("red.png", 50, 50, 0xFFFF0000);
  host.AddPicture("blue.png", 50, 50, 0xFF0000FF);
  ASSERT_TRUE(set->LoadWindow(7, {"blue.png"}));
  ASSERT_TRUE(set->LoadWindow(3, {"red.png"}));
  set->Move(7, 10, 10);
  set->Move(3, 10, 10);
  set->OpenText(3);
  set->OpenText(7);
  CSurface target;
  ASSERT_TRUE(target.Create32(800, 600));
  set->Compose(target, {0, 0}, {0, 0, 800, 600});
  // Pixels are stored blue, green, red: bytes 80 and 82 of row 20 are the blue and red of pixel
  // (20, 20), which lies 10 pixels inside both pictures and away from window 0 at (100, 400).
  EXPECT_GT(target.Row(20)[4 * 20 + 0], 200);  // blue
  EXPECT_LT(target.Row(20)[4 * 20 + 2], 10);
}

TEST_F(WindowSet, ChoiceKeysGoToTheWindowThatLastOpenedChoiceMode) {
  host.AddPicture("c.png", 200, 100);
  ASSERT_TRUE(set->LoadWindow(3, {"c.png"}));
  set->AddChoice(3, 0, "A", 0, 10, 50, 20);
  set->OpenChoice(3, 1, 2);
  set->CloseChoice(3);
  set->OpenChoice(3, 1, 2);
  // The key call carries no window number, so the set has to remember window 3 across the close
  // and the second open.
  set->OnChoiceKeyDown(plat::VK_DOWN);
  EXPECT_EQ(set->Window(3)->m_items[0].hover, 1);
  EXPECT_EQ(set->ChoiceWindow(), 3);
  set->OpenChoice(9, 1, 2);  // no such window: the choice window stays
  EXPECT_EQ(set->ChoiceWindow(), 3);
}

TEST_F(WindowSet, ALoadGivesTheDefaultLayoutUnlessTheScriptSetOne) {
  host.AddPicture("w2.png", 300, 80);
  ASSERT_TRUE(set->LoadWindow(2, {"w2.png"}));
  // The default is the picture's size moved by 16: 16 + 300 = 316 and 16 + 80 = 96. Opening the
  // text then cuts it at the picture's edges, giving 300 and 80.
  EXPECT_TRUE(rectutil::Equal(set->Window(2)->m_layoutRect, {16, 16, 316, 96}));
  set->OpenText(2);
  EXPECT_TRUE(rectutil::Equal(set->Window(2)->m_textRect, {16, 16, 300, 80}));
  // The rectangle is set before the load, which must not replace it with the default.
  set->SetTextRect(4, 30, 20, 250, 70);
  ASSERT_TRUE(set->LoadWindow(4, {"w2.png"}));
  EXPECT_TRUE(rectutil::Equal(set->Window(4)->m_layoutRect, {30, 20, 250, 70}));
}

TEST_F(WindowSet, WaitingAndTheShownTextCountAreAnsweredFromTheWindows) {
  EXPECT_FALSE(set->IsAnyWaitingForClick());
  host.AddPicture("w5.png", 300, 80);
  ASSERT_TRUE(set->LoadWindow(5, {"w5.png"}));
  set->OpenText(5);
  // Without a typing delay a single pass shows the whole text and reaches the wait.
  set->SetTypingDelay(5, 0);
  const Program p = Program().Text("AB").WaitClick();
  set->StartText(5, p.bytes.data(), p.bytes.size());
  Pass();
  EXPECT_TRUE(set->IsAnyWaitingForClick());
  EXPECT_EQ(set->GetShownTextLength(), 0);  // window 0's count
  set->SetTypingDelay(0, 0);
  Start(Program().Text("ABC"));
  Pass();
  // Three letters count as 6 because each is shown as a two-byte character.
  EXPECT_EQ(set->GetShownTextLength(), 6);
  set->SetShownTextLength(1);
  EXPECT_EQ(set->GetShownTextLength(), 1);
  set->StopAllWaiting();
  EXPECT_FALSE(set->IsAnyWaitingForClick());
  EXPECT_FALSE(set->IsBacklogAvailable());
  // Rows hold their command until the master program has run out.
  set->StartRows(0, p.bytes.data(), p.bytes.size());
  // The one completion is that of "ABC" above; StartRows has added none.
  EXPECT_EQ(host.readyCount, 1);
  EXPECT_EQ(set->Window(0)->TextState(), TypingRows);
}

TEST_F(WindowSet, TheScreenManagerPresentsTheWindowsOverTheDisplayPage) {
  auto owned = std::make_unique<CMessageWindowSet>(host);
  // The manager takes ownership of the set, so this pointer is good only as long as sm lives.
  CMessageWindowSet* s = owned.get();
  CScreenManager sm;
  ASSERT_EQ(sm.CreateSurfaces(std::move(owned)), 1);
  ASSERT_TRUE(sm.LoadMessageWindow(1, {"win.png"}));
  sm.MoveMessageWindow(1, 100, 100);
  EXPECT_EQ(sm.GetMessageWindowsVisibility(), 0);
  sm.OpenMessageWindow(1);
  EXPECT_EQ(sm.GetMessageWindowsVisibility(), 1);
  sm.ShowPage(0, 0, 0);
  plat::Canvas canvas;
  sm.Paint(canvas, nullptr);
  EXPECT_NE(canvas.PixelAt(150, 150), 0u);  // the window over the black page
  EXPECT_EQ(canvas.PixelAt(50, 50), 0u);
  // The paint composes in bands of rows: the same pixels as composing in one piece.
  ASSERT_TRUE(sm.LoadMessageWindow(0, {"win.png"}));
  sm.MoveMessageWindow(0, 90, 130);  // across the bands' edges, over window 1
  sm.OpenMessageWindow(0);
  sm.SetMessageTypingDelay(0, 0);
  const Program text = Program().Text("ABCDEFGH");
  sm.StartMessageText(0, text.bytes.data(), text.bytes.size());
  sm.UpdateMessageWindows();
  ASSERT_EQ(host.readyCount, 1);
  sm.Paint(canvas, nullptr);
  CSurface whole;
  ASSERT_TRUE(whole.Create32(800, 600));
  // The reference picture: page 0 with the windows composed over it in a single call, compared
  // below with what the banded paint left on the canvas.
  whole.CopyRect({0, 0}, *sm.GetPage(0), {0, 0, 800, 600});
  s->Compose(whole, {0, 0}, {0, 0, 800, 600});
  int differing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint8_t* p = whole.Row(y) + 4 * x;
      // Packs the bytes as 0x00RRGGBB, the form PixelAt returns. Counting the differences gives
      // one failure instead of up to 480000.
      differing += canvas.PixelAt(x, y) != (uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    }
  EXPECT_EQ(differing, 0);
  sm.CloseMessageWindow(0);
  sm.SlideHideAllMessageWindows(1);
  // The answer is 2 as soon as the slide begins and stays 2 once it is over, when the window no
  // longer paints.
  EXPECT_EQ(sm.GetMessageWindowsVisibility(), 2);
  host.now += 1000;
  sm.UpdateMessageWindows();  // the slides are over
  sm.Paint(canvas, nullptr);
  EXPECT_EQ(canvas.PixelAt(150, 150), 0u);
  EXPECT_EQ(s->GetVisibility(1), 2);
}

}  // namespace
