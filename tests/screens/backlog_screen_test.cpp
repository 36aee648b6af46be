// The backlog screen inside the real stack, against a history filled in the test, pictures made
// by the picture writers and the real audio device rendered headless: what opening shows, the
// paging and scrolling by keys, wheel, arrows, track and thumb, the plates and the voice replay,
// the looping effects paused while it is open, closing, and pictures that cannot be had.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/backlog_line.h"
#include "core/idle_deadline.h"
#include "panels/panel.h"
#include "platform/input.h"
#include "screens/backlog_screen.h"
#include "screens/system_screen_stack.h"
#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"
#include "tests/screens/screen_sound.h"
#include "tools/pictures/pic_writer.h"

namespace {

// Drives the backlog screen through the real screen stack: a test fills the history, opens the
// screen, sends keys, mouse events and clock ticks to the stack, then checks the screen's fields,
// canvas pixels, loaded sound sizes and what the two fake hosts recorded. The pictures are
// synthetic and give every part its own colour, so one pixel tells which cell was drawn. The
// history has to be filled before opening, because the screen starts on the newest entry it finds.
// Opening needs one update to reach Running and closing needs two more, so tests look at a
// requested close before they tick.
constexpr uint32_t kBackdropColour = 0xFF2040A0;
// The lengths differ so that the byte count loaded in a channel tells which sound it holds. In the
// tests below TITLE01 goes with a click, TITLE02 with closing, TITLE03 with hovering.
constexpr size_t kTitle01 = 300, kTitle02 = 500, kTitle03 = 700, kVoice = 900;
// The scroll bar's places on the screen: up arrow, track, down arrow.
constexpr int16_t kBarX = 728;
constexpr int16_t kUpY = 2, kDownY = 540;
// The track runs from 33 to 504, so a thumb 33 high can have its top between 33 and 471. That
// travel of 438 is the number in the thumb formula of the scroll tests.
constexpr int32_t kThumbH = 33;

// Every cell of "blog_p.ggp" in its own opaque colour.
uint32_t CellColour(int n) {
  // Red rises and green falls by 4 a cell, well beyond the tolerance of 1 in CanvasIs, so
  // neighbouring cells cannot be confused. Cell 13 has red 52 and green 203; the highest cell, 54,
  // has 216 and 39, so neither byte overflows.
  return 0xFF000000u | (static_cast<uint32_t>(n * 4) << 16) | (static_cast<uint32_t>(255 - n * 4) << 8) | 0x40u;
}

// The list backdrop covers the screen (cell 1 at the origin).
std::vector<uint8_t> BackdropPicture() {
  qvpic::Image image(800, 600, kBackdropColour);
  qvpic::GgpOptions o;
  // A cell lists its place on the screen, its place in the picture, then its size. Cell 0 is an
  // empty filler, so that the real cells count from 1.
  o.cells = {{}, {0, 0, 0, 0, 800, 600}};
  return qvpic::WriteGgp(qvpic::EncodePng(image, false), o);
}

// Cells 1..9 (thumb, up arrow, down arrow, each in three looks, 40 x 33 or 40 x 25) along the
// top row; the 45 plates of 80 x 100 in rows of ten below.
std::vector<uint8_t> PartsPicture() {
  // 540 rows are the 40 of the top strip plus five rows of plates 100 high; 45 plates at ten a row
  // leave the fifth row half full.
  qvpic::Image image(800, 540);
  qvpic::GgpOptions o;
  o.cells.push_back({});
  for (int n = 1; n <= 9; ++n) {
    const int16_t h = n <= 3 ? kThumbH : 25;
    // The thumb's cells carry y 0, since its place depends on the scroll position; the arrows
    // carry their fixed places.
    const int16_t y = n <= 3 ? 0 : (n <= 6 ? kUpY : kDownY);
    image.FillRect(40 * (n - 1), 0, 40, h, CellColour(n));
    o.cells.push_back({kBarX, y, static_cast<int16_t>(40 * (n - 1)), 0, 40, h});
  }
  // Plates come in threes, normal, hover and pressed, so set s begins at cell 10 + 3 * s. The
  // tests rely on this: character 2 shows cells 16 to 18.
  for (int n = 10; n < 55; ++n) {
    const int i = n - 10;
    // Cell 37, for example, has i = 27 and is taken from (560, 240).
    const int16_t sx = static_cast<int16_t>(80 * (i % 10)), sy = static_cast<int16_t>(40 + 100 * (i / 10));
    image.FillRect(sx, sy, 80, 100, CellColour(n));
    o.cells.push_back({0, 0, sx, sy, 80, 100});
  }
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), o);
}

// One byte for each screen pixel names the button under it: 0 to 4 the plates by row, 5 the up
// arrow, 6 the track, 7 the down arrow. 255 fills the places without a button.
std::vector<uint8_t> ButtonMask() {
  std::vector<uint8_t> m(800 * 600, 255);
  auto fill = [&](int x, int y, int w, int h, uint8_t b) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) m[static_cast<size_t>(j * 800 + i)] = b;
  };
  // The rows come from the screen's own RowY, so the mask follows the layout if the row spacing
  // changes.
  for (int r = 0; r < 5; ++r) fill(52, CBacklogScreen::RowY(r), 80, 100, static_cast<uint8_t>(r));
  fill(kBarX, kUpY, 40, 25, 5);
  // The track button spans y 33 to 503, which covers the thumb in its lowest place too. Thumb and
  // track therefore share byte 6, and the screen has to tell them apart by the pointer's y.
  fill(kBarX, 33, 40, 471, 6);
  fill(kBarX, kDownY, 40, 25, 7);
  fill(0, 580, 10, 10, 40);  // a byte that names no button of this screen
  return qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), m);
}

// A default entry has no voice and so gets no plate. The voice name goes without its extension:
// "v1" finds the sound stored as "v1.ogg".
struct Entry {
  std::string voice;
  uint8_t character = 0;
};

// Message window 0's history as the screen manager would forward it.
class BacklogHost : public RecordingScreenHost {
 public:
  // Oldest first, so the last index is the newest entry.
  std::vector<Entry> entries;
  int builds = 0;
  // When false, looping effects silenced at opening are not started again at closing.
  bool interpreter = true;
  std::vector<int32_t> cursors;

  // The count is enough here, since the test has already put the entries in place.
  void BuildBacklogPages() override { ++builds; }
  int32_t GetBacklogPageCount() override { return static_cast<int32_t>(entries.size()); }
  void GetBacklogVoiceName(int32_t e, char* out, size_t size) override {
    if (!out || !size) return;
    // The terminator goes in before the range check, so an entry out of range yields an empty name
    // and not stale bytes. A long name is cut to the buffer by snprintf.
    out[0] = '\0';
    if (e >= 0 && e < GetBacklogPageCount()) std::snprintf(out, size, "%s", entries[static_cast<size_t>(e)].voice.c_str());
  }
  bool GetBacklogEntry(int32_t e, BacklogLine& out) override {
    if (e < 0 || e >= GetBacklogPageCount()) return false;
    // The character is the one field filled in; the rest of the line stays as the caller passed
    // it.
    out.character = entries[static_cast<size_t>(e)].character;
    return true;
  }
  bool HasInterpreter() override { return interpreter; }
  void SetCursorShape(int32_t n) override { cursors.push_back(n); }
};

// Gives panel code the stack's canvas to draw on, so that CanvasIs sees its output. Until SetUp
// stores the pointer it answers null.
class ScreenPanelHost : public TestPanelHost {
 public:
  CSystemScreenStack* stack = nullptr;
  CSurface* ScreenCanvas() override { return stack ? stack->Canvas() : nullptr; }
};

class BacklogScreen : public ::testing::Test {
 protected:
  // The sound manager is taken after Start, and both hosts get their stack pointer before Create,
  // so nothing the stack calls on them finds a null stack.
  void SetUp() override {
    sound_.Put("TITLE01", kTitle01);
    sound_.Put("TITLE02", kTitle02);
    sound_.Put("TITLE03", kTitle03);
    sound_.PutVoice("v1.ogg", kVoice);
    ASSERT_TRUE(sound_.Start(host));
    host.stack = &stack;
    host.crossFadeRuns = false;  // the fades' pictures arrive at once
    screens.stack = &stack;
    screens.sound = sound_.manager;
    host.pictures["blog_b.ggp"] = BackdropPicture();
    host.pictures["blog_p.ggp"] = PartsPicture();
    host.masks["bl_s.GGD"] = ButtonMask();
    ASSERT_TRUE(stack.Create());
  }

  void Fill(int count) {
    screens.entries.assign(static_cast<size_t>(count), Entry{});
  }
  // Host clock and update time advance together, so a deadline computed from host.now agrees with
  // what the stack was last told.
  void Tick(uint32_t ms = 50) { stack.Update(host.now += ms); }
  // The closing steps, then the pop.
  void Settle() {
    Tick();
    Tick();
  }
  // OpenBacklog reports whether the opening was accepted, and the first update completes it. A
  // failed ASSERT in here leaves this helper, not the test that called it.
  void Open() {
    ASSERT_TRUE(stack.OpenBacklog());
    Tick();
    ASSERT_EQ(Screen().m_state, Running);
  }
  CBacklogScreen& Screen() { return *static_cast<CBacklogScreen*>(stack.Screen(ScreenBacklog)); }
  // The release follows at once, so that no key counts as held when the next one arrives.
  void Key(uint32_t vk) {
    stack.OnKeyDown(vk, 1, 0);
    stack.OnKeyUp(vk, 1, 0);
  }
  bool CanvasIs(SurfacePoint p, uint32_t argb) {
    // Pixels lie as blue, green, red in memory, which is why shifting argb by 8 * i matches byte
    // i. The fourth byte is not compared, and a difference of 1 is allowed for the rounding of a
    // blend.
    const uint8_t* px = stack.Canvas()->Row(p.y) + 4 * p.x;
    for (int i = 0; i < 3; ++i)
      if (std::abs(int{px[i]} - int((argb >> (8 * i)) & 0xFF)) > 1) return false;
    return true;
  }
  bool Closing() { return Screen().m_state == CloseRequested; }
  uint32_t Sound() { return sound_.Loaded(PanelSoundChannel); }
  // The rows drawn by the last page: their entries.
  std::vector<int32_t> DrawnEntries(size_t since) {
    std::vector<int32_t> e;
    for (size_t i = since; i < host.backlogDraws.size(); ++i) e.push_back(host.backlogDraws[i][0]);
    return e;
  }

  ScreenSound sound_;
  ScreenPanelHost host;
  BacklogHost screens;
  // Declared last because it keeps working with both hosts: members are destroyed in reverse
  // order, so the stack goes before them.
  CSystemScreenStack stack{host, screens};
};

// With seven entries the first shown is 6, which puts the thumb at 6 * 438 / 6 + 33 = 471. Older
// entries appear only on scrolling back, so a single row is drawn.
TEST_F(BacklogScreen, OpensOnTheNewestEntryAloneWithTheThumbAtTheBottom) {
  Fill(7);
  screens.entries[6] = {"v1", 16};  // character 16 takes plate set 1
  Open();
  EXPECT_EQ(screens.builds, 1);
  EXPECT_EQ(Screen().m_first, 6);
  ASSERT_EQ(host.backlogDraws.size(), 1u);
  EXPECT_EQ(host.backlogDraws[0], (std::array<int32_t, 7>{6, 144, 28, 0, 20, 0, 6}));
  EXPECT_TRUE(CanvasIs({400, 300}, kBackdropColour));
  EXPECT_TRUE(CanvasIs({60, 40}, CellColour(13))) << "the plate of character 16 in its normal look";
  EXPECT_TRUE(CanvasIs({60, 150}, kBackdropColour)) << "no entry in row 1";
  EXPECT_TRUE(CanvasIs({740, 480}, CellColour(1))) << "the thumb at 471";
  EXPECT_EQ(Screen().m_thumb.y, 471);
  EXPECT_TRUE(CanvasIs({740, kUpY + 5}, CellColour(4)));
  EXPECT_TRUE(CanvasIs({740, kDownY + 5}, CellColour(7)));
  ASSERT_EQ(host.crossFades.size(), 1u);
  EXPECT_EQ(host.crossFades[0].duration, 200u);
  EXPECT_EQ(screens.cursors, (std::vector<int32_t>{3}));
  ASSERT_FALSE(host.menuBytes.empty());
  EXPECT_EQ(host.menuBytes.back(), 0);

  Key(plat::VK_UP);
  EXPECT_EQ(DrawnEntries(1), (std::vector<int32_t>{5, 6})) << "one step up shows the two newest";
  // Entry 6 was drawn at 28 when it stood alone; as the second row it moves down by 112 to 140.
  EXPECT_EQ(host.backlogDraws[2][2], 140);
}

// The mask still names the up arrow here, so the click does reach the screen. It must neither
// scroll, nor close, nor paint an arrow that was not there.
TEST_F(BacklogScreen, WithOneEntryNeitherArrowsNorThumbAreDrawn) {
  Fill(1);
  Open();
  EXPECT_TRUE(CanvasIs({740, 40}, kBackdropColour));
  EXPECT_TRUE(CanvasIs({740, kUpY + 5}, kBackdropColour));
  EXPECT_TRUE(CanvasIs({740, kDownY + 5}, kBackdropColour));
  const SurfacePoint up{740, kUpY + 5};
  stack.OnLButtonDown(0, &up);
  EXPECT_EQ(Screen().m_first, 0);
  EXPECT_EQ(Screen().m_state, Running);
  EXPECT_TRUE(CanvasIs(up, kBackdropColour));
}

// The actions run in order after opening on the newest entry; first and closes are the state
// expected after the last of them.
struct ScrollCase {
  int count;
  std::vector<const char*> actions;
  int first;
  bool closes;
};

class BacklogScroll : public BacklogScreen, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(BacklogScroll, KeysAndWheelMoveTheFirstEntryOrClose) {
  const ScrollCase& c = GetParam();
  Fill(c.count);
  Open();
  for (const char* a : c.actions) {
    // Copied into a string so that the comparisons below go by content and not by pointer.
    const std::string s = a;
    if (s == "up") Key(plat::VK_UP);
    else if (s == "down") Key(plat::VK_DOWN);
    else if (s == "pgup") Key(plat::VK_PRIOR);
    else if (s == "pgdn") Key(plat::VK_NEXT);
    else if (s == "home") Key(plat::VK_HOME);
    else if (s == "end") Key(plat::VK_END);
    else if (s == "esc") Key(plat::VK_ESCAPE);
    else if (s == "wheel+") stack.OnMouseWheel(0, 120, nullptr);
    else if (s == "wheel-") stack.OnMouseWheel(0, -120, nullptr);
    else FAIL() << s;
  }
  EXPECT_EQ(Screen().m_first, c.first);
  // Read without a tick in between: the next updates would carry the close through and the request
  // could no longer be seen.
  EXPECT_EQ(Closing(), c.closes);
  if (!c.closes) {
    // The division truncates: with 100 entries, first entry 1 gives 438 / 99 = 4 and a thumb at
    // 37. Fewer than two entries leave nothing to divide by, so the top of the track is expected.
    const int32_t y = c.count >= 2 ? c.first * 438 / (c.count - 1) + 33 : 33;
    EXPECT_EQ(Screen().m_thumb.y, y);
  }
}

// A page is five entries and is clamped: from 6 page up gives 1, then 0. Going down from the
// newest entry closes the screen, whereas page down from 5 first stops at 6 and closes on the next
// press. Going up from the oldest does nothing. In an empty history the wheel closes but the down
// key does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BacklogScroll,
    ::testing::Values(ScrollCase{7, {"up"}, 5, false}, ScrollCase{7, {"up", "up", "up", "up", "up", "up", "up"}, 0, false},
                      ScrollCase{7, {"down"}, 6, true}, ScrollCase{7, {"pgup"}, 1, false},
                      ScrollCase{7, {"pgup", "pgup"}, 0, false}, ScrollCase{7, {"home"}, 0, false},
                      ScrollCase{7, {"home", "end"}, 6, false}, ScrollCase{7, {"home", "pgdn"}, 5, false},
                      ScrollCase{7, {"home", "pgdn", "pgdn"}, 6, false},
                      ScrollCase{7, {"home", "pgdn", "pgdn", "pgdn"}, 6, true},
                      ScrollCase{7, {"home", "down"}, 1, false}, ScrollCase{7, {"home", "up"}, 0, false},
                      ScrollCase{7, {"home", "pgup"}, 0, false}, ScrollCase{7, {"wheel+"}, 5, false},
                      ScrollCase{7, {"wheel-"}, 6, true}, ScrollCase{7, {"home", "wheel-"}, 1, false},
                      ScrollCase{7, {"home", "wheel+"}, 0, false}, ScrollCase{7, {"esc"}, 6, true},
                      ScrollCase{100, {"home", "down"}, 1, false}, ScrollCase{1, {"up"}, 0, false},
                      ScrollCase{1, {"pgup"}, 0, false}, ScrollCase{1, {"down"}, 0, true},
                      ScrollCase{1, {"pgdn"}, 0, true}, ScrollCase{1, {"wheel-"}, 0, true},
                      ScrollCase{0, {"end"}, 0, false}, ScrollCase{0, {"wheel-"}, 0, true},
                      ScrollCase{0, {"down"}, 0, false}));

TEST_F(BacklogScreen, ArrowsStepAndTheTrackPagesByFive) {
  Fill(20);
  Open();
  const SurfacePoint up{740, kUpY + 5}, down{740, kDownY + 5};
  stack.OnLButtonDown(0, &up);
  EXPECT_EQ(Screen().m_first, 18);
  EXPECT_TRUE(CanvasIs(up, CellColour(6))) << "the up arrow stays pressed";
  EXPECT_EQ(Sound(), ScreenSound::LoadedBytes(kTitle01));
  stack.OnLButtonUp(0, &up);
  stack.OnLButtonDown(0, &down);
  EXPECT_EQ(Screen().m_first, 19);
  EXPECT_TRUE(CanvasIs(down, CellColour(9)));
  stack.OnLButtonUp(0, &down);

  // The thumb stands at 471 with entry 19 first, so a press at 100 hits the track above it and
  // pages from 19 to 14 without starting a drag.
  const SurfacePoint aboveThumb{740, 100};
  stack.OnLButtonDown(0, &aboveThumb);
  EXPECT_EQ(Screen().m_first, 14);
  EXPECT_EQ(Screen().m_dragging, 0);
  EXPECT_EQ(Screen().m_trackPressed, 1);
  EXPECT_TRUE(CanvasIs({740, Screen().m_thumb.y + 2}, CellColour(3))) << "the thumb pressed";
  stack.OnLButtonUp(0, &aboveThumb);
  // The three clicks go 14, 9, 4, 0. At entry 4 the thumb is at 125, so y 100 is still above it.
  for (int i = 0; i < 3; ++i) {
    stack.OnLButtonDown(0, &aboveThumb);
    stack.OnLButtonUp(0, &aboveThumb);
  }
  EXPECT_EQ(Screen().m_first, 0) << "clamped at the oldest";
  const SurfacePoint belowThumb{740, 500};
  stack.OnLButtonDown(0, &belowThumb);
  EXPECT_EQ(Screen().m_first, 5);
  stack.OnLButtonUp(0, &belowThumb);
  // The clicks go 5, 10, 15, 19. By the fourth the thumb covers 471 to 503, so y 500 lands on the
  // thumb itself and the entry stays.
  for (int i = 0; i < 4; ++i) {
    stack.OnLButtonDown(0, &belowThumb);
    stack.OnLButtonUp(0, &belowThumb);
  }
  EXPECT_EQ(Screen().m_first, 19) << "clamped at the newest";
}

TEST_F(BacklogScreen, TheThumbFollowsADragWithinTheTrack) {
  Fill(7);
  Open();
  Key(plat::VK_HOME);
  ASSERT_EQ(Screen().m_thumb.y, 33);
  // The host has to report the button as held for the moves to count as a drag; clearing it
  // further down is what ends the press.
  host.keysDown[plat::VK_LBUTTON] = true;
  const SurfacePoint onThumb{740, 40};
  stack.OnLButtonDown(0, &onThumb);
  EXPECT_EQ(Screen().m_dragging, 1);
  // The press took the thumb 7 pixels below its top, and that distance is kept: the pointer at 259
  // puts the top at 252. The 219 travelled give 219 * 6 / 438 = entry 3.
  const SurfacePoint middle{740, 40 + 219};
  stack.OnMouseMove(0, &middle);
  EXPECT_EQ(Screen().m_first, 3);
  EXPECT_EQ(Screen().m_thumb.y, 252);
  EXPECT_TRUE(CanvasIs({740, 255}, CellColour(3)));
  EXPECT_TRUE(CanvasIs({740, 40}, kBackdropColour)) << "the old place restored";
  const SurfacePoint below{740, 700};
  stack.OnMouseMove(0, &below);
  EXPECT_EQ(Screen().m_first, 6);
  EXPECT_EQ(Screen().m_thumb.y, 471) << "the drawn thumb stays on the track";
  const SurfacePoint stillBelow{740, 600};
  stack.OnMouseMove(0, &stillBelow);
  EXPECT_EQ(Screen().m_dragging, 0) << "past the newest the drag stops";
  EXPECT_EQ(Screen().m_thumb.y, 471);
  const SurfacePoint top{740, 10};
  stack.OnMouseMove(0, &top);
  EXPECT_EQ(Screen().m_first, 6) << "outside the track the thumb does not take the pointer again";
  const SurfacePoint back{740, 100};
  stack.OnMouseMove(0, &back);
  EXPECT_EQ(Screen().m_dragging, 1) << "back on the track the thumb takes the pointer again";
  EXPECT_EQ(Screen().m_first, 6);
  // The thumb was taken again at 100 while drawn at 471, so moving up by 60 brings it to 411. That
  // gives 378 * 6 / 438 = 5, and the thumb stays under the pointer's control and does not snap to
  // entry 5's own place, 398.
  const SurfacePoint up{740, 40};
  stack.OnMouseMove(0, &up);
  EXPECT_EQ(Screen().m_thumb.y, 411);
  EXPECT_EQ(Screen().m_first, 5);
  host.keysDown[plat::VK_LBUTTON] = false;
  stack.OnMouseMove(0, &top);
  EXPECT_EQ(Screen().m_trackPressed, 0);
}

TEST_F(BacklogScreen, PlatesAreButtonsOnlyForVoicedEntriesWhileVoiceDataArePresent) {
  Fill(3);
  screens.entries[0] = {"v1", 2};
  screens.entries[2] = {"v1", 0};
  Open();
  // From the oldest entry, rows 0 to 2 hold entries 0 to 2, so row and entry numbers agree in the
  // checks that follow.
  Key(plat::VK_HOME);
  CBacklogScreen& s = Screen();
  EXPECT_EQ(s.FilterButton(0), 0);
  EXPECT_EQ(s.FilterButton(1), NoButton);
  EXPECT_EQ(s.FilterButton(2), 2);
  EXPECT_EQ(s.FilterButton(3), NoButton) << "no entry in row 3";
  EXPECT_EQ(s.FilterButton(6), 6);
  EXPECT_EQ(s.FilterButton(40), 40) << "other values pass unchanged";
  EXPECT_TRUE(CanvasIs({60, 40}, CellColour(16)));
  EXPECT_TRUE(CanvasIs({60, 150}, kBackdropColour));
  EXPECT_TRUE(CanvasIs({60, 260}, CellColour(10)));

  const SurfacePoint plate{60, 40};
  stack.OnMouseMove(0, &plate);
  EXPECT_TRUE(CanvasIs(plate, CellColour(17))) << "hover";
  EXPECT_EQ(Sound(), ScreenSound::LoadedBytes(kTitle03));
  stack.OnLButtonDown(0, &plate);
  EXPECT_TRUE(CanvasIs(plate, CellColour(18))) << "pressed";
  EXPECT_EQ(sound_.Loaded(PanelVoiceTestChannel), ScreenSound::LoadedBytes(kVoice)) << "the voice replayed";
  EXPECT_TRUE(sound_.manager->IsPlaying(PanelVoiceTestChannel));
  stack.OnRButtonDown(0, &plate);
  EXPECT_TRUE(Closing());
  EXPECT_EQ(Sound(), ScreenSound::LoadedBytes(kTitle02));
  Settle();
  EXPECT_FALSE(sound_.manager->IsPlaying(PanelVoiceTestChannel)) << "a replayed voice stops at closing";
  EXPECT_FALSE(stack.IsOpen(ScreenBacklog));

  // Reopening starts on entry 2, which has a voice, so row 0 loses its plate because of the
  // setting alone.
  host.settings.VoiceDataPresent = 0;
  Open();
  EXPECT_EQ(Screen().FilterButton(0), NoButton);
  EXPECT_TRUE(CanvasIs({60, 40}, kBackdropColour)) << "no plate without voice data";
  Key(plat::VK_ESCAPE);
  Settle();
  // Restored first, so that the missing sound manager is the one reason left for having no plate.
  host.settings.VoiceDataPresent = 1;
  screens.sound = nullptr;
  Open();
  EXPECT_EQ(Screen().FilterButton(0), NoButton) << "no plate without sound";
}

TEST_F(BacklogScreen, LoopingEffectsFallSilentWhileOpenAndPlayAgainAfter) {
  CSoundManager& m = *sound_.manager;
  const std::vector<uint8_t> pcm(4000, 1);
  ASSERT_TRUE(m.CreateChannel(3, plat::PcmFormat{}, pcm.data(), static_cast<uint32_t>(pcm.size())));
  ASSERT_TRUE(m.CreateChannel(4, plat::PcmFormat{}, pcm.data(), static_cast<uint32_t>(pcm.size())));
  m.Play(3, true, false);
  m.Play(4, false, false);
  ASSERT_TRUE(m.IsPlaying(3));
  Fill(3);
  Open();
  EXPECT_FALSE(m.IsPlaying(3));
  EXPECT_TRUE(m.IsPlaying(4)) << "a sound played once goes on";
  // Stopped by hand while the screen is open, to show that closing restarts the loops it silenced
  // and not whatever had been playing.
  m.Stop(4, false);
  Key(plat::VK_ESCAPE);
  Settle();
  EXPECT_TRUE(m.IsPlaying(3));
  EXPECT_FALSE(m.IsPlaying(4));
  EXPECT_EQ(screens.cursors.back(), Screen().m_savedCursor) << "the cursor of before";

  screens.interpreter = false;
  Open();
  Key(plat::VK_ESCAPE);
  Settle();
  EXPECT_FALSE(m.IsPlaying(3)) << "without the interpreter nothing is started again";
}

TEST_F(BacklogScreen, WhileItWaitsForThePlayerTheLoopSleepsAndClosingFadesBackToTheDisplayOfBefore) {
  Fill(4);
  // Called directly, not through Open, because the state before the first update is what is being
  // checked.
  ASSERT_TRUE(stack.OpenBacklog());
  IdleDeadline opening(host.now);
  stack.AddIdleDeadlines(opening);
  EXPECT_TRUE(opening.Immediate()) << "the opening runs on the next update";
  Tick();
  IdleDeadline open(host.now);
  stack.AddIdleDeadlines(open);
  EXPECT_FALSE(open.Any()) << "nothing of the screen runs on the clock";
  stack.OnRButtonDown(0, nullptr);
  IdleDeadline closing(host.now);
  stack.AddIdleDeadlines(closing);
  EXPECT_TRUE(closing.Immediate());
  Settle();
  EXPECT_FALSE(stack.IsAnyOpen());
  EXPECT_EQ(stack.Top(), -1);
  ASSERT_EQ(host.crossFades.size(), 2u);
  EXPECT_EQ(host.crossFades[1].duration, 200u);
  EXPECT_TRUE(CanvasIs({400, 300}, 0xFF000000u)) << "the game's display again";
}

TEST_F(BacklogScreen, PicturesThatCannotBeHadMakeTheOpenFail) {
  Fill(3);
  for (const char* name : {"blog_b.ggp", "blog_p.ggp", "bl_s.GGD"}) {
    const auto pictures = host.pictures;
    const auto masks = host.masks;
    // The name is in one of the two maps; erasing it from the other does nothing. Both are put
    // back so that the next round lacks a single file.
    host.pictures.erase(name);
    host.masks.erase(name);
    EXPECT_FALSE(stack.OpenBacklog()) << name;
    EXPECT_FALSE(stack.IsAnyOpen()) << name;
    host.pictures = pictures;
    host.masks = masks;
  }
  // Present but not a picture, so the failure comes from decoding and not from loading.
  host.pictures["blog_p.ggp"] = {1, 2, 3};
  EXPECT_FALSE(stack.OpenBacklog());
  EXPECT_FALSE(stack.IsAnyOpen());
  // Four opens have failed by now, and at least three of them must have left a message.
  EXPECT_GE(host.messages.size(), 3u) << "the pictures' messages";
  host.pictures["blog_p.ggp"] = PartsPicture();
  // After all those failures a complete set still opens, so a failed open must leave nothing
  // behind that blocks the next.
  Open();
}

}  // namespace
