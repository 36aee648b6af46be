// The polled choice's one sample: which index and key value it writes for the pointer, the
// keyboard selection, the buttons and the keys, in its two modes.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/game_app.h"
#include "app/game_script_host.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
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
  ChoiceWnd() {
    m_pScriptHost = new CGameScriptHost(*this);
    m_pScriptInterpreter = new CScriptInterpreter(m_pScriptHost);
  }
};

class PolledChoice : public ::testing::Test {
 protected:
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
    r.left = 200;
    r.right = 300;
    r.id = 8;  // flag 8, left clear
    wnd_->DefineHotspot(1, r);
    wnd_->Interpreter()->Flags()->Set(7, true);
  }
  void TearDown() override {
    wnd_.reset();
    delete g_inputState;
    g_inputState = nullptr;
    plat::ShutdownBackend();
  }
  struct Sample {
    int32_t index, key;
  };
  Sample Poll(bool cancel, bool released) {
    wnd_->EndChoice(kIndexVariable, kKeyVariable, 2, cancel, released);
    return {wnd_->Interpreter()->GetVariable(kIndexVariable), wnd_->Interpreter()->GetVariable(kKeyVariable)};
  }
  std::unique_ptr<ChoiceWnd> wnd_;
};

struct KeyCase {
  const char* what;
  bool released;
  bool cancel;
  std::set<int> down, up, held;
  bool escape;
  int key;
};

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
    for (int vk : c.held) plat::headless::SetHeldNow(vk, false);
    // Each press is reported once.
    EXPECT_EQ(wnd_->keyboardEscape, 0) << c.what;
    EXPECT_FALSE(g_inputState->IsDown(1) || g_inputState->IsReleased(13)) << c.what;
  }
}

TEST_F(PolledChoice, TheIndexComesFromTheSelectionThenThePointer) {
  plat::SetCursorPos(-5, 10);  // outside, no keyboard selection: -2 whatever the buttons
  g_inputState->KeyUp(1);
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

}  // namespace
