// The message window's system buttons: looks that follow the game's state, hover and press, the
// wait indicator on the clock, each button's action, and pictures, masks and cells that are
// missing or wrong.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/menu_commands.h"
#include "panels/message_window.h"
#include "panels/message_window_buttons.h"
#include "panels/message_window_set.h"
#include "tests/panels/test_panel_host.h"
#include "tools/pictures/pic_writer.h"

namespace {

// Drives the system buttons of the message window through a host whose answers the tests set and
// whose requests are recorded. Pictures and the mask are built in memory with a distinct colour
// for each look and indicator cell, so a test reads what was drawn by sampling single pixels of
// the window picture. The usual course is to change the host's state, open the buttons, let a pass
// move the clock and update them, then check looks, repaint rectangles, recorded actions and idle
// deadlines. The last test runs the same buttons inside a whole window set instead of alone.
constexpr int kOriginX = 100, kOriginY = 400;
// Must stay apart from what is drawn over it: its red, 0x10 = 16, lies below the 20 of the first
// indicator cell, and the colour equals none of the looks. That is how LookOf and IndicatorCell
// can answer -1 for an undrawn place.
constexpr uint32_t kWindowColour = 0xFF102030;
// Looks by colour: normal, hover, pressed, disabled.
constexpr uint32_t kLookColours[4] = {0xFFC00000, 0xFF00C000, 0xFF0000C0, 0xFF808080};
constexpr int kIndicatorX = 360, kIndicatorY = 90;

// The queries return plain fields that a test changes between passes, and the actions only append
// to lists or raise counters. No screen really opens, so a test checks the request and not its
// effect.
class ButtonsHost : public TestPanelHost {
 public:
  // With these defaults saving is not allowed, yet the save button still looks normal, because
  // that refusal shows only during a skip. The backlog button is the one that starts disabled.
  uint8_t quickSave = 0, quickLoad = 1, waitQuickKeys = 1;
  bool backlog = false, autoMode = false, clickWait = false, fastKey = false;
  int32_t skipKind = 0;
  std::vector<uint32_t> commands;
  std::vector<std::string> opened;  // screens and questions, by name
  std::vector<std::pair<int32_t, int32_t>> modes;
  std::string question;
  ConfirmCallback callback = nullptr;
  void* user = nullptr;
  bool confirmOpens = true;
  int closes = 0, titles = 0, soundSnapshots = 0;
  CMessageWindowSet* windows = nullptr;  // window 0's picture comes from it when set

  CSurface* MessageWindowPicture(int32_t w) override {
    return windows ? windows->GetWindowPicture(w) : TestPanelHost::MessageWindowPicture(w);
  }

  uint8_t QuickSaveAllowed() override { return quickSave; }
  uint8_t QuickLoadAllowed() override { return quickLoad; }
  void SendCommand(uint32_t id) override { commands.push_back(id); }
  void PostClose() override { ++closes; }
  bool OpenSettingsScreen() override { return Open("settings"); }
  bool OpenBacklogScreen() override { return Open("backlog"); }
  bool OpenLoadScreen() override { return Open("load"); }
  bool OpenSaveScreen() override { return Open("save"); }
  CPanel* SetScreenMode(int32_t index, int32_t mode) override {
    modes.emplace_back(index, mode);
    return nullptr;
  }
  // Question, callback and user pointer are stored even when confirmOpens is false; in that case
  // the short circuit keeps "confirm" out of the opened list.
  bool ShowConfirmDialog(const char* message, ConfirmCallback cb, void* u) override {
    question = message;
    callback = cb;
    user = u;
    return confirmOpens && Open("confirm");
  }
  void ReturnToTitle() override { ++titles; }
  bool IsBacklogAvailable() override { return backlog; }
  bool IsAutoMode() override { return autoMode; }
  bool IsClickWait() override { return clickWait; }
  bool IsFastKeyHeld() override { return fastKey; }
  uint8_t WaitQuickKeys() override { return waitQuickKeys; }
  void SnapshotSoundState() override { ++soundSnapshots; }
  int32_t SkipKind() override { return skipKind; }

 private:
  bool Open(const std::string& what) {
    opened.push_back(what);
    return true;
  }
};

// Button b stands at (10 + 40 b, 10) of the 400 x 120 window, 30 x 20; its looks come from
// column 40 b of the button picture, one row of 20 pixels a look; its overlay is a yellow frame
// 5 pixels wide around it. The indicator's cells are 10 x 10 at (360, 90), cell i in red 20 + 20 i.
std::vector<uint8_t> ButtonPicture(int cells = CMessageWindowButtons::kCells) {
  // Eight columns of 40 pixels give the width of 320. Four rows of looks, 20 pixels each, and one
  // overlay row of 30 give the height of 110.
  qvpic::Image image(320, 110, 0);
  qvpic::GgpOptions options;
  // A one-pixel cell takes index 0, so look r of button b is cell 1 + 4b + r and the overlay of
  // button b is cell 33 + b. Button 2 hovered is cell 10, its overlay cell 35. The order of the
  // two loops below fixes this numbering.
  options.cells.push_back({0, 0, 0, 0, 1, 1});
  for (int b = 0; b < 8; ++b)
    for (int r = 0; r < 4; ++r) {
      image.FillRect(40 * b, 20 * r, 30, 20, kLookColours[r]);
      // The first pair is the place in the window, the second the place in this sheet, and the
      // last the size.
      options.cells.push_back({int16_t(10 + 40 * b), 10, int16_t(40 * b), int16_t(20 * r), 30, 20});
    }
  for (int b = 0; b < 8; ++b) {
    image.FillRect(40 * b, 80, 40, 30, 0xFFFFFF00);
    // Clearing the middle leaves a frame that never covers the look inside it, so LookOf can still
    // read a button while its overlay shows.
    image.FillRect(40 * b + 5, 85, 30, 20, 0x00000000);
    options.cells.push_back({int16_t(5 + 40 * b), 5, int16_t(40 * b), 80, 40, 30});
  }
  // Cutting the list drops cells from the end: with 10 left, buttons 0 and 1 keep all four looks,
  // button 2 keeps its normal look alone, and the later looks and all overlays are gone.
  options.cells.resize(static_cast<size_t>(cells));
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), options);
}

std::vector<uint8_t> IndicatorPicture() {
  qvpic::Image image(80, 10, 0);
  qvpic::GgpOptions options;
  for (int i = 0; i < 8; ++i) {
    // The shift binds tighter than the OR, so the value lands in the red byte under a full alpha.
    // Cell 3, for example, gets red 80.
    image.FillRect(10 * i, 0, 10, 10, 0xFF000000u | uint32_t(20 + 20 * i) << 16);
    options.cells.push_back({kIndicatorX, kIndicatorY, int16_t(10 * i), 0, 10, 10});
  }
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), options);
}

// The buttons' places on the screen; `extra` marks one more area with a byte of its own.
std::vector<uint8_t> Mask(int extraByte = -1) {
  // 255 fills everything outside the marked areas. FilterButton turns that value into NoButton, so
  // a point there hits nothing.
  std::vector<uint8_t> indices(800 * 600, 255);
  auto mark = [&](int x, int y, int w, int h, uint8_t v) {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) indices[static_cast<size_t>(yy) * 800 + xx] = v;
  };
  for (int b = 0; b < 8; ++b) mark(kOriginX + 10 + 40 * b, kOriginY + 10, 30, 20, uint8_t(b));
  if (extraByte >= 0) mark(kOriginX + 10, kOriginY + 60, 30, 20, uint8_t(extraByte));
  // The palette is all zero because the index byte itself carries the button number; the colours
  // play no part.
  return qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), indices);
}

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    host.AddPicture("win.png", 400, 120, kWindowColour);
    host.pictures["buttons.ggp"] = ButtonPicture();
    host.pictures["indicator.ggp"] = IndicatorPicture();
    host.masks["mask.ggd"] = Mask();
    Load();
  }
  // Reads the three pictures anew, so nothing drawn by an earlier opening remains in the window
  // picture. A test that changes host.pictures or host.masks has to call this again before Open to
  // hand over the new data.
  void Load(const std::string& mask = "mask.ggd") {
    host.windowPicture = host.LoadPicture("win.png", true);
    buttonPicture = host.LoadPicture("buttons.ggp", true);
    indicatorPicture = host.LoadPicture("indicator.ggp", true);
    buttons.SetPictures("win.png", host.windowPicture.get(), 400, 120, buttonPicture.get(), mask,
                        indicatorPicture.get());
    buttons.SetOrigin(kOriginX, kOriginY);
  }
  // OnOpening runs even after a refused Open, so the failure tests also cover that nothing is
  // drawn then. The result is that of Open alone.
  bool Open() {
    const bool ok = buttons.Open();
    buttons.OnOpening();
    return ok;
  }
  // The clock moves before the update, so the update sees the new time. Until PointAt has made the
  // cursor valid, it gets a null cursor.
  void Pass(uint32_t ms = 1) {
    host.now += ms;
    buttons.Update(host.now, host.cursorValid ? &host.cursor : nullptr);
  }
  // Aims 10 pixels inside the button from its left and top edges: button 2 starts at screen x 190,
  // so the cursor goes to 200. Nothing reacts until the next Pass.
  void PointAt(int b) {
    host.cursorValid = true;
    host.cursor = {kOriginX + 20 + 40 * b, kOriginY + 20};
  }
  // Leaves cursorValid as it is, so the update still gets a cursor, now at a point outside the
  // window where the mask holds 255.
  void PointAway() { host.cursor = {10, 10}; }
  // Carries its own screen point and ignores host.cursor, so a press works wherever the pointer
  // was left. The button acts at once, without a Pass.
  void Press(int b) {
    const SurfacePoint p{kOriginX + 20 + 40 * b, kOriginY + 20};
    buttons.OnLButtonDown(1, &p);
  }
  const uint8_t* Pixel(int x, int y) const { return host.windowPicture->Row(y) + 4 * x; }
  // The look button b shows: 0..3, or -1 for none of them.
  int LookOf(int b) const {
    // The middle of the button: it starts at 10 + 40b and is 30 wide, so x is 25 + 40b. The bytes
    // of a pixel run blue, green, red.
    const uint8_t* p = Pixel(25 + 40 * b, 20);
    for (int r = 0; r < 4; ++r)
      if (p[2] == ((kLookColours[r] >> 16) & 0xFF) && p[1] == ((kLookColours[r] >> 8) & 0xFF) &&
          p[0] == (kLookColours[r] & 0xFF))
        return r;
    return -1;
  }
  std::string Looks() const {
    std::string s;
    for (int b = 0; b < 8; ++b) s += "NHPD?"[LookOf(b) < 0 ? 4 : LookOf(b)];
    return s;
  }
  // One pixel inside the overlay's corner at (5 + 40b, 5) and still outside the button, which
  // starts at 10 + 40b. The window's own green there is 0x20, far below the limit.
  bool OverlayOn(int b) const { return Pixel(6 + 40 * b, 6)[1] > 0xF0; }  // the yellow frame
  // The indicator cell shown, -1 for none.
  int IndicatorCell() const {
    const int red = Pixel(kIndicatorX + 5, kIndicatorY + 5)[2];
    // Reverses the colouring of IndicatorPicture: red 60 gives (60 - 20) / 20 = 2. The bare window
    // has red 16 and gives -1.
    return red >= 20 && (red - 20) % 20 == 0 ? (red - 20) / 20 : -1;
  }

  ButtonsHost host;
  // Members are destroyed in reverse order, so `buttons` goes first, while the host and the
  // pictures whose raw pointers it was given still exist. Keep it declared last.
  std::unique_ptr<CSurface> buttonPicture, indicatorPicture;
  CMessageWindowButtons buttons{host};
};

struct OpeningCase {
  const char* name;
  void (*set)(ButtonsHost&);
  const char* looks;  // buttons 0..7: Normal, Hover, Pressed, Disabled
};

class ButtonsOpening : public Buttons, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(ButtonsOpening, ShowsEveryButtonAsTheGameStateHasIt) {
  // The state has to be set before Open, since no Pass follows: the looks checked are those drawn
  // by the opening itself.
  GetParam().set(host);
  ASSERT_TRUE(Open());
  EXPECT_EQ(buttons.m_state, Running);
  EXPECT_EQ(Looks(), GetParam().looks);
}

// Skip counts differently by kind. With kind 0 the skipping flag presses button 4; with kind 1
// that flag has no effect, and skipBits 2 presses it. While a skip is on, button 7 is disabled
// unless quickSave allows it. Turning the quick keys off disables 6 and 7 together.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonsOpening,
    ::testing::Values(
        OpeningCase{"plain", [](ButtonsHost&) {}, "NNNDNNNN"},
        OpeningCase{"backlog_and_auto", [](ButtonsHost& h) { h.backlog = h.autoMode = true; },
                    "NNNNNPNN"},
        OpeningCase{"skip_flag_kind_0", [](ButtonsHost& h) { h.skipping = true; }, "NNNDPNND"},
        OpeningCase{"skip_flag_saving_allowed",
                    [](ButtonsHost& h) { h.skipping = true, h.quickSave = 1; }, "NNNDPNNN"},
        OpeningCase{"read_skip_kind_1", [](ButtonsHost& h) { h.skipKind = 1, h.skipBits = 2; },
                    "NNNDPNND"},
        OpeningCase{"skip_flag_kind_1", [](ButtonsHost& h) { h.skipKind = 1, h.skipping = true; },
                    "NNNDNNNN"},
        OpeningCase{"no_quick_load", [](ButtonsHost& h) { h.quickLoad = 0; }, "NNNDNNDN"},
        OpeningCase{"quick_keys_off", [](ButtonsHost& h) { h.waitQuickKeys = 0; }, "NNNDNNDD"}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST_F(Buttons, LooksFollowTheStateWhileRunningAndRepaintOnTheScreen) {
  ASSERT_TRUE(Open());
  host.repaints.clear();
  Pass();
  EXPECT_TRUE(host.repaints.size() <= 1u);  // at most the idle indicator's first drawing
  host.repaints.clear();

  host.fastKey = true;  // Ctrl held: skip, and saving refused until a click wait allows it
  Pass();
  EXPECT_EQ(Looks(), "NNNDPNND");
  ASSERT_FALSE(host.repaints.empty());
  // Window coordinates moved by the origin.
  const GameRect& r = host.repaints.back();
  // Button 4 starts at 100 + 10 + 160 = 270. Button 7, from x 390, changes in the same pass, yet
  // the last rectangle must still reach back to button 4. The check on the top would fail for a
  // rectangle left in window coordinates.
  EXPECT_LE(r.left, kOriginX + 10 + 40 * 4);
  EXPECT_GE(r.bottom, kOriginY + 30);
  EXPECT_GE(r.top, kOriginY);
  host.quickSave = 1;
  Pass();
  EXPECT_EQ(LookOf(7), LookNormal);
  host.fastKey = false;
  host.quickSave = 0;
  Pass();
  EXPECT_EQ(Looks(), "NNNDNNNN");
  host.autoMode = host.backlog = true;
  host.quickLoad = 0;
  Pass();
  EXPECT_EQ(Looks(), "NNNNNPDN");
  host.waitQuickKeys = 0;
  host.autoMode = false;
  Pass();
  EXPECT_EQ(Looks(), "NNNNNNDD");
  // Nothing changes: nothing is drawn.
  host.repaints.clear();
  // These passes cover 250 ms, longer than one 200 ms indicator frame, so they also show that the
  // idle indicator does not step.
  for (int i = 0; i < 5; ++i) Pass(50);
  EXPECT_TRUE(host.repaints.empty());
}

TEST_F(Buttons, HoverShowsTheOverlayAndPressActs) {
  ASSERT_TRUE(Open());
  PointAt(2);
  Pass();
  EXPECT_EQ(LookOf(2), LookHover);
  EXPECT_TRUE(OverlayOn(2));
  PointAt(3);  // refused: no backlog
  Pass();
  EXPECT_EQ(LookOf(2), LookNormal);
  EXPECT_FALSE(OverlayOn(2));
  EXPECT_EQ(LookOf(3), LookDisabled);
  EXPECT_FALSE(OverlayOn(3));

  // Skip shown pressed keeps its look under the pointer, with the overlay around it.
  host.skipping = true;
  Pass();
  PointAt(4);
  Pass();
  EXPECT_EQ(LookOf(4), LookPressed);
  EXPECT_TRUE(OverlayOn(4));
  // Skip ends under the pointer: hover, and the overlay stays.
  host.skipping = false;
  Pass();
  EXPECT_EQ(LookOf(4), LookHover);
  EXPECT_TRUE(OverlayOn(4));
  PointAway();
  Pass();
  EXPECT_EQ(LookOf(4), LookNormal);
  EXPECT_FALSE(OverlayOn(4));

  // The look must change within the call itself, as no Pass comes between the press and the check.
  Press(2);
  EXPECT_EQ(LookOf(2), LookPressed);
  EXPECT_EQ(host.opened, std::vector<std::string>{"settings"});
  Press(3);  // disabled: no action
  EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(Buttons, FilterRefusesWhatMayNotActNow) {
  ASSERT_TRUE(Open());
  // FilterButton gives the number back when the button may act and NoButton when it may not.
  auto passes = [&](int b) { return buttons.FilterButton(b) == b; };
  for (int b : {0, 1, 2, 4, 5}) EXPECT_TRUE(passes(b)) << b;
  EXPECT_FALSE(passes(3));
  host.backlog = true;
  EXPECT_TRUE(passes(3));
  EXPECT_TRUE(passes(6));
  EXPECT_TRUE(passes(7));
  // No Pass follows these changes, so the filter has to see the host's present state and not what
  // the last update found.
  host.skipKind = 1;
  host.skipBits = 2;  // read skip on, saving not allowed now
  EXPECT_FALSE(passes(7));
  host.quickSave = 1;
  EXPECT_TRUE(passes(7));
  host.quickSave = 0;
  host.skipBits = 0;
  host.fastKey = true;
  EXPECT_FALSE(passes(7));
  host.fastKey = false;
  host.quickLoad = 0;
  EXPECT_FALSE(passes(6));
  host.quickLoad = 1;
  host.waitQuickKeys = 0;
  EXPECT_FALSE(passes(6));
  EXPECT_FALSE(passes(7));
  // Compared with NoButton directly: passes() would report success for a number that happened to
  // equal NoButton.
  for (int b : {8, 40, 254, 255, -1}) EXPECT_EQ(buttons.FilterButton(b), NoButton) << b;
}

TEST_F(Buttons, EachButtonActsThroughTheHost) {
  host.backlog = true;
  ASSERT_TRUE(Open());
  Press(0);
  EXPECT_EQ(host.closes, 1);
  Press(2);
  Press(3);
  Press(6);
  EXPECT_EQ(host.opened, (std::vector<std::string>{"settings", "backlog", "load"}));
  Press(4);
  Press(5);
  host.skipKind = 1;
  Pass();  // the kind is read by the update
  Press(4);
  EXPECT_EQ(host.commands,
            (std::vector<uint32_t>{menucmd::Skip, menucmd::Auto, menucmd::ReadSkip}));

  host.opened.clear();
  // The press sets the confirm mode and asks the question, but returns to no title yet. That takes
  // the callback with a non-zero answer and the buttons object as its user pointer; an answer of 0
  // or a null pointer does nothing, and all three calls return 1.
  Press(1);
  ASSERT_EQ(host.modes.size(), 1u);
  EXPECT_EQ(host.modes[0], std::make_pair(int32_t{ScreenConfirm}, int32_t{ConfirmReturnToTitle}));
  EXPECT_EQ(host.question, "タイトルに戻ります");
  EXPECT_EQ(host.user, &buttons);
  ASSERT_NE(host.callback, nullptr);
  EXPECT_EQ(host.callback(0, host.user), 1);
  EXPECT_EQ(host.titles, 0);
  EXPECT_EQ(host.callback(1, nullptr), 1);
  EXPECT_EQ(host.titles, 0);
  EXPECT_EQ(host.callback(1, host.user), 1);
  EXPECT_EQ(host.titles, 1);
}

TEST_F(Buttons, TheSaveButtonWaitsUntilSavingIsAllowed) {
  ASSERT_TRUE(Open());
  // Saving is not allowed yet, but without a skip the button still takes the press and the request
  // stays pending over the following passes.
  Press(7);
  Pass();
  Pass();
  EXPECT_TRUE(host.opened.empty());
  IdleDeadline due(host.now);
  buttons.AddIdleDeadlines(due);
  // A pending save must not ask for an immediate pass while it cannot be served, or the loop would
  // spin until saving is allowed.
  EXPECT_FALSE(due.Immediate());
  host.quickSave = 1;
  IdleDeadline now(host.now);
  buttons.AddIdleDeadlines(now);
  EXPECT_TRUE(now.Immediate());
  Pass();
  EXPECT_EQ(host.opened, std::vector<std::string>{"save"});
  EXPECT_EQ(host.soundSnapshots, 1);
  // The request is used up by the pass that served it; a second pass with saving still allowed
  // must not open the screen again.
  Pass();
  EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(Buttons, TheIndicatorStepsByTheClockAndWakesTheLoopOnlyForItsFrames) {
  ASSERT_TRUE(Open());
  Pass();
  EXPECT_EQ(IndicatorCell(), 1);  // idle
  IdleDeadline idle(host.now);
  buttons.AddIdleDeadlines(idle);
  EXPECT_FALSE(idle.Any());

  host.clickWait = true;
  std::vector<int> cells;
  IdleDeadline first(host.now);
  buttons.AddIdleDeadlines(first);
  EXPECT_TRUE(first.Immediate());
  Pass();
  cells.push_back(IndicatorCell());
  for (int frame = 0; frame < 6; ++frame) {
    IdleDeadline due(host.now);
    buttons.AddIdleDeadlines(due);
    ASSERT_TRUE(due.Any());
    EXPECT_EQ(due.MsLeft(), 200u);
    host.repaints.clear();
    Pass(199);
    EXPECT_TRUE(host.repaints.empty());  // nothing is drawn between frames
    Pass(1);
    EXPECT_FALSE(host.repaints.empty());
    cells.push_back(IndicatorCell());
  }
  // The wait starts at cell 3 and, after 7, wraps to 2, so the cycle has six cells. Cell 1 is the
  // idle picture and stays out of it.
  EXPECT_EQ(cells, (std::vector<int>{3, 4, 5, 6, 7, 2, 3}));

  host.skipping = true;  // skipping: every 100 ms
  // The frame under way was timed at 200 ms, so this pass finishes it; the shorter step is
  // measured from the next one. Comparing with `before` keeps the check independent of the cell
  // reached here.
  Pass(200);
  const int before = IndicatorCell();
  Pass(100);
  EXPECT_EQ(IndicatorCell(), before == 7 ? 2 : before + 1);
  IdleDeadline skipDue(host.now);
  buttons.AddIdleDeadlines(skipDue);
  EXPECT_EQ(skipDue.MsLeft(), 100u);

  // Automatic advance wins although clickWait and skipping are both still set.
  host.autoMode = true;  // automatic advance: the idle cell
  Pass();
  EXPECT_EQ(IndicatorCell(), 1);
  host.repaints.clear();
  Pass(500);
  EXPECT_TRUE(host.repaints.empty());
}

TEST_F(Buttons, AClickBesideTheButtonsStopsSkipOnlyWhenTheSettingSaysSo) {
  ASSERT_TRUE(Open());
  // A screen point outside the window, where the mask names no button.
  const SurfacePoint beside{50, 50};
  host.skipping = true;
  buttons.OnLButtonDown(1, &beside);
  EXPECT_TRUE(host.commands.empty());
  host.settings.ClickStopsSkipAuto = 1;
  buttons.OnLButtonDown(1, &beside);
  EXPECT_EQ(host.commands, std::vector<uint32_t>{menucmd::Skip});
  host.commands.clear();
  host.skipping = false;
  host.autoMode = true;  // automatic advance is not stopped this way
  buttons.OnLButtonDown(1, &beside);
  EXPECT_TRUE(host.commands.empty());
  host.skipKind = 1;
  host.skipBits = 2;
  buttons.OnLButtonDown(1, &beside);
  EXPECT_TRUE(host.commands.empty());
  // With skipBits 2 the click was ignored although that value alone shows skip as pressed; the
  // lowest bit must be set too before a click stops a skip of kind 1.
  host.skipBits = 3;
  buttons.OnLButtonDown(1, &beside);
  EXPECT_EQ(host.commands, std::vector<uint32_t>{menucmd::ReadSkip});
  // On a button only the button acts.
  host.commands.clear();
  Pass();
  Press(5);
  EXPECT_EQ(host.commands, std::vector<uint32_t>{menucmd::Auto});
}

TEST_F(Buttons, MissingOrDamagedPicturesLeaveTheWindowWithoutWorkingButtons) {
  // No mask of that name: the layer does not open and draws nothing.
  Load("nomask.ggd");
  EXPECT_FALSE(Open());
  EXPECT_EQ(buttons.m_state, Closed);
  EXPECT_EQ(LookOf(0), -1);
  Pass();
  Press(2);
  EXPECT_TRUE(host.opened.empty());

  // The background copy cannot be loaded: the picture set's message.
  Load();
  // Erased after Load, so the buttons already hold the window picture, and it is the reading by
  // name inside Open that fails.
  host.pictures.erase("win.png");
  EXPECT_FALSE(Open());
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), "win.png の読み込みに失敗しました。");
  host.AddPicture("win.png", 400, 120, kWindowColour);

  // A button picture with too few cells draws what it has; a mask byte beyond the eight buttons
  // is no button.
  host.pictures["buttons.ggp"] = ButtonPicture(10);
  // The extra area covers screen (110, 460) to (140, 480) with byte 40; the cursor below, at (120,
  // 470), falls inside it.
  host.masks["mask.ggd"] = Mask(40);
  Load();
  ASSERT_TRUE(Open());
  EXPECT_EQ(LookOf(0), LookNormal);
  // Button 3's normal look would be cell 13, beyond the ten cells left, so the bare window shows.
  EXPECT_EQ(LookOf(3), -1);
  host.cursorValid = true;
  host.cursor = {kOriginX + 20, kOriginY + 70};
  Pass();
  EXPECT_EQ(buttons.m_hovered, NoButton);
  const SurfacePoint extra = host.cursor;
  buttons.OnLButtonDown(1, &extra);
  EXPECT_TRUE(host.opened.empty());
  EXPECT_EQ(host.closes, 0);
}

TEST_F(Buttons, WithoutTheIndicatorsPictureAWaitDoesNotWakeTheLoop) {
  buttons.SetPictures("win.png", host.windowPicture.get(), 400, 120, buttonPicture.get(),
                      "mask.ggd", nullptr);
  ASSERT_TRUE(Open());
  host.clickWait = true;
  Pass();
  IdleDeadline due(host.now);
  buttons.AddIdleDeadlines(due);
  EXPECT_FALSE(due.Any());
  EXPECT_EQ(IndicatorCell(), -1);
}

TEST_F(Buttons, OnlyWindowZeroHasButtons) {
  // Opening still succeeds for another window number, but nothing is drawn, pressed or timed, even
  // with a click wait on and the pointer on a button.
  buttons.SetWindowNumber(1);
  ASSERT_TRUE(Open());
  host.clickWait = true;
  for (int i = 0; i < 3; ++i) Pass(200);
  PointAt(2);
  Pass();
  Press(2);
  EXPECT_EQ(LookOf(2), -1);
  EXPECT_EQ(IndicatorCell(), -1);
  EXPECT_TRUE(host.opened.empty());
  IdleDeadline due(host.now);
  buttons.AddIdleDeadlines(due);
  EXPECT_FALSE(due.Any());
}

TEST(ButtonsInWindow, TheFrameHandsThemItsPicturesAndTheSetReportsTheIndicatorsFrames) {
  ButtonsHost host;
  host.AddPicture("win.png", 400, 120, kWindowColour);
  host.pictures["buttons.ggp"] = ButtonPicture();
  host.pictures["indicator.ggp"] = IndicatorPicture();
  host.masks["mask.ggd"] = Mask();
  CMessageWindowSet set(host);
  ASSERT_TRUE(set.CreateWindows());
  // From here the host answers for window 0's picture with the set's own, so the buttons draw into
  // the picture that is sampled below.
  host.windows = &set;
  ASSERT_TRUE(set.LoadWindow(
      0, {"win.png", "buttons.ggp", "mask.ggd", "indicator.ggp", "auto.ggp", "skip.ggp"}));
  set.Move(0, kOriginX, kOriginY);
  set.OpenText(0);
  const CMessageWindow* w = set.Window(0);
  EXPECT_EQ(w->m_indicatorNames[0], "auto.ggp");
  EXPECT_EQ(w->m_indicatorNames[1], "skip.ggp");
  EXPECT_EQ(w->m_state, Running);
  EXPECT_EQ(w->m_originX, kOriginX);

  host.clickWait = true;
  host.now += 1;
  set.UpdateAll();
  IdleDeadline due(host.now);
  set.AddIdleDeadlines(due);
  ASSERT_TRUE(due.Any());
  EXPECT_EQ(due.MsLeft(), 200u);

  // The skip button, clicked on the screen, reaches the main window; its look follows the skip.
  set.OnLButtonDown(1, {kOriginX + 20 + 40 * 4, kOriginY + 20});
  // Down and up together must yield one command; the release adds none.
  set.OnLButtonUp(0, {kOriginX + 20 + 40 * 4, kOriginY + 20});
  EXPECT_EQ(host.commands, std::vector<uint32_t>{menucmd::Skip});
  host.skipping = true;
  host.now += 1;
  set.UpdateAll();
  // The same sample point LookOf uses for button 4. The blue byte is enough: 0xC0 when pressed, 0
  // for normal and hover, 0x80 for disabled and 0x30 for the bare window.
  const uint8_t* p = set.GetWindowPicture(0)->Row(20) + 4 * (25 + 40 * 4);
  EXPECT_EQ(p[0], kLookColours[LookPressed] & 0xFF);
  // The window closes: nothing is left to wake the loop for.
  set.Close(0);
  IdleDeadline closed(host.now);
  set.AddIdleDeadlines(closed);
  EXPECT_FALSE(closed.Any());
}

}  // namespace
