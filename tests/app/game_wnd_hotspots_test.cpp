// The polled choice's one sample: which index and key value it writes for the pointer, the
// keyboard selection, the buttons and the keys, in its two modes.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <set>

#include "app/game_app.h"
#include "app/game_script_host.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/backend.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "script/flag_bank.h"
#include "script/script_interpreter.h"

namespace {

constexpr int kIndexVariable = 1;
constexpr int kKeyVariable = 2;

// A window with only an interpreter (no scenario: it stops, its banks stay).
struct ChoiceWnd : CGameWnd {
  // The interpreter is built on the host and the host on the window, hence this order.
  ChoiceWnd() {
    m_pScriptHost = new CGameScriptHost(*this);
    m_pScriptInterpreter = new CScriptInterpreter(m_pScriptHost);
  }
};

class PolledChoice : public ::testing::Test {
 protected:
  // Hotspot 0 covers 0..100 both ways and is enabled, because its flag 7 is set. Hotspot 1 covers
  // x 200..300 and is disabled, because flag 8 stays clear. The backend is selected before the
  // input state and the window are made.
  void SetUp() override {
    plat::HeadlessOptions o;
    o.messageBoxesToStderr = false;
    ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless, o));
    g_inputState = new CInputState();
    wnd_ = std::make_unique<ChoiceWnd>();
    HotspotRecord r;
    r.right = r.bottom = 100;
    r.id = 7;  // flag 7
    wnd_->DefineHotspot(0, r);
    // The record is reused, so the bottom edge of 100 carries over to the second hotspot.
    r.left = 200;
    r.right = 300;
    r.id = 8;  // flag 8, left clear
    wnd_->DefineHotspot(1, r);
    wnd_->Interpreter()->Flags()->Set(7, true);
  }
  // Undoes SetUp in reverse: the window goes while the input state and the backend still exist.
  void TearDown() override {
    wnd_.reset();
    delete g_inputState;
    g_inputState = nullptr;
    plat::ShutdownBackend();
  }
  struct Sample {
    int32_t index, key;
  };
  // Takes one sample and reads both results back from the interpreter's variables, which is where
  // EndChoice leaves them.
  Sample Poll(bool cancel, bool released) {
    wnd_->EndChoice(kIndexVariable, kKeyVariable, 2, cancel, released);
    return {wnd_->Interpreter()->GetVariable(kIndexVariable), wnd_->Interpreter()->GetVariable(kKeyVariable)};
  }
  std::unique_ptr<ChoiceWnd> wnd_;
};

// One row of input. "down" is pressed and left down, "up" is pressed and let go, both through the
// input state; "held" is set in the backend as the key's present state. The expected key is 2 for
// confirm, -1 for cancel and 0 for nothing.
struct KeyCase {
  const char* what;
  bool released;
  bool cancel;
  std::set<int> down, up, held;
  bool escape;
  int key;
};

// A later step overwrites an earlier one. In the held mode Enter gives 2, then the right button or
// Esc gives -1, then the left button gives 2 again, so left, right and Esc together end at 2. The
// cancel argument matters only in the released mode, where the escape byte needs it to give -1.
TEST_F(PolledChoice, TheKeyValueTakesTheLastStepThatApplies) {
  const KeyCase cases[] = {
      {"nothing yet", false, true, {}, {}, {}, false, 0},
      {"right button without cancel", false, false, {2}, {}, {}, false, -1},
      {"Enter held", false, false, {}, {}, {13}, false, 2},
      {"Esc held without cancel", false, false, {}, {}, {27}, false, -1},
      {"right button beats Enter", false, true, {2}, {}, {13}, false, -1},
      {"a held left button wins", false, true, {1, 2}, {}, {27}, false, 2},
      {"escape byte is only for the released mode", false, true, {}, {}, {}, true, 0},
      {"released: escape with cancel", true, true, {}, {}, {}, true, -1},
      {"released: escape without cancel", true, false, {}, {}, {}, true, 0},
      {"released: Enter beats escape", true, true, {}, {13}, {}, true, 2},
      {"released: left button", true, false, {}, {1}, {}, false, 2},
      {"released: a held button is nothing", true, true, {1, 2}, {}, {13}, false, 0},
  };
  // The pointer rests in hotspot 0 for all rows, so the index stays 0 and only the key value
  // varies.
  plat::SetCursorPos(50, 50);
  for (const KeyCase& c : cases) {
    for (int vk : c.down) g_inputState->KeyDown(static_cast<uint32_t>(vk));
    for (int vk : c.up) {
      g_inputState->KeyDown(static_cast<uint32_t>(vk));
      g_inputState->KeyUp(static_cast<uint32_t>(vk));
    }
    for (int vk : c.held) plat::headless::SetHeldNow(vk, true);
    wnd_->keyboardEscape = c.escape ? 1 : 0;
    const Sample s = Poll(c.cancel, c.released);
    EXPECT_EQ(s.key, c.key) << c.what;
    EXPECT_EQ(s.index, 0) << c.what;
    // The sample does not reset the backend's held keys, so each row has to release its own or the
    // next would see them.
    for (int vk : c.held) plat::headless::SetHeldNow(vk, false);
    // Each press is reported once.
    EXPECT_EQ(wnd_->keyboardEscape, 0) << c.what;
    EXPECT_FALSE(g_inputState->IsDown(1) || g_inputState->IsReleased(13)) << c.what;
  }
}

TEST_F(PolledChoice, TheIndexComesFromTheSelectionThenThePointer) {
  plat::SetCursorPos(-5, 10);  // outside, no keyboard selection: -2 whatever the buttons
  g_inputState->KeyUp(1);
  // -2 means that the pointer is outside the window, -1 that it is inside but no enabled hotspot
  // was found.
  EXPECT_EQ(Poll(false, true).index, -2);
  wnd_->currentHotspot = 0;  // outside with a selection: the selection, unless the button is down
  EXPECT_EQ(Poll(false, false).index, 0);
  g_inputState->KeyDown(1);
  EXPECT_EQ(Poll(false, false).index, -2);
  plat::SetCursorPos(250, 50);
  wnd_->currentHotspot = CGameWnd::kNoHotspot;
  EXPECT_EQ(Poll(false, false).index, -1);  // hotspot 1 is not enabled
  plat::SetCursorPos(50, 50);
  wnd_->currentHotspot = 1;  // the selection wins, and a disabled selection reports none
  EXPECT_EQ(Poll(false, false).index, -1);
}

// The highlight is the record's rectangle XORed on the display page, whatever the script's edges.
TEST_F(PolledChoice, AWaitingChoiceHighlightsAHotspotOfAnySizeUnderThePointer) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The second width is 4000000000 and the third 4294967295, both above the signed 32-bit limit of
  // 2147483647, so right minus left cannot be held in an int32_t.
  struct Case {
    const char* what;
    int32_t left, top, right, bottom;
  } const cases[] = {
      {"on the screen", 0, 0, 800, 600},
      {"wider than a 32-bit size", -2000000000, -2000000000, 2000000000, 2000000000},
      {"every coordinate there is", kMin, kMin, kMax, kMax},
  };
  for (const Case& c : cases) {
    wnd_->m_pScreenManager = new CScreenManager();
    ASSERT_EQ(wnd_->m_pScreenManager->CreateSurfaces(), 1);
    ASSERT_EQ(wnd_->m_pScreenManager->CreatePage(0, 800, 600), 1);
    wnd_->m_pScreenManager->ShowPage(0, 0, 0);
    HotspotRecord r;
    r.left = c.left;
    r.top = c.top;
    r.right = c.right;
    r.bottom = c.bottom;
    r.id = 7;
    r.colour[0] = 10;  // blue, green, red
    r.colour[1] = 20;
    r.colour[2] = 30;
    wnd_->DefineHotspot(0, r);
    plat::SetCursorPos(10, 10);
    // The pointer is placed beforehand because the highlight is expected as soon as the choice
    // begins.
    wnd_->BeginChoice(kIndexVariable, kKeyVariable, 1, false, false);
    const CSurface* page = wnd_->m_pScreenManager->GetPage(0);
    ASSERT_NE(page, nullptr);
    // The page is black, so the XOR leaves the colour itself. The second point is the last pixel
    // of the page and shows that the clipped rectangle reaches the far corner.
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{799, 599}}) {
      const uint8_t* p = page->Row(y) + 4 * x;
      EXPECT_EQ(int{p[0]}, 10) << c.what << " at " << x << ", " << y;
      EXPECT_EQ(int{p[1]}, 20) << c.what;
      EXPECT_EQ(int{p[2]}, 30) << c.what;
    }
    wnd_->ClickHotspot(10, 10, 1);  // takes it off again
    // A second XOR restores the page: 10 ^ 10 = 0. Byte 40 is the blue of pixel x = 10, at four
    // bytes a pixel.
    EXPECT_EQ(int{page->Row(10)[40]}, 0) << c.what;
    delete wnd_->m_pScreenManager;
    // Cleared so that the window does not keep a pointer to the deleted manager.
    wnd_->m_pScreenManager = nullptr;
  }
}

}  // namespace
