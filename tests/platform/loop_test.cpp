#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/effect_host.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

struct TestWindow : plat::Window {
  std::vector<std::string> log;
  int OnCreate() override {
    log.push_back("create");
    return failCreate ? -1 : 0;
  }
  void OnDestroy() override { log.push_back("destroy"); }
  void OnPaint() override {
    const auto& r = UpdateRect();
    log.push_back("paint " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                  "," + std::to_string(r.bottom));
  }
  void OnActivateApp(bool a) override { log.push_back(a ? "app+" : "app-"); }
  void OnActivate(int s, bool) override { log.push_back("act" + std::to_string(s)); }
  void OnKeyDown(int vk, bool repeat) override {
    log.push_back("kd" + std::to_string(vk) + (repeat ? "r" : "") + (plat::KeyDown(vk) ? "" : "!"));
  }
  void OnKeyUp(int vk) override { log.push_back("ku" + std::to_string(vk)); }
  void OnSysKeyDown(int vk, bool) override { log.push_back("skd" + std::to_string(vk)); }
  void OnLButtonDown(uint32_t f, int x, int y) override {
    log.push_back("ld " + std::to_string(x) + "," + std::to_string(y) + ((f & plat::MK_LBUTTON) ? " L" : ""));
  }
  void OnLButtonUp(uint32_t, int x, int y) override { log.push_back("lu " + std::to_string(x) + "," + std::to_string(y)); }
  void OnRButtonDown(uint32_t, int, int) override { log.push_back("rd"); }
  void OnMouseMove(uint32_t, int x, int y) override { log.push_back("mv " + std::to_string(x) + "," + std::to_string(y)); }
  void OnMouseWheel(uint32_t, int d, int, int) override { log.push_back("wh" + std::to_string(d)); }
  void OnSize(int kind, int, int) override { log.push_back("size" + std::to_string(kind)); }
  void OnClose() override {
    log.push_back("close");
    Destroy();
  }
  void OnTimer(uintptr_t id) override { log.push_back("timer" + std::to_string(id) + "@" + std::to_string(plat::TimeMs())); }
  intptr_t OnUserMessage(uint32_t msg, uintptr_t w, intptr_t l) override {
    log.push_back("msg" + std::to_string(msg - plat::WM_USER) + ":" + std::to_string(w) + ":" + std::to_string(l));
    return static_cast<intptr_t>(w) + l;
  }
  bool failCreate = false;
};

struct TestApp : plat::Application {
  TestWindow window;
  std::vector<long> idleCounts;
  long idleTrueUntil = 3;  // OnIdle answers true for counts below this
  bool InitInstance() override {
    if (!window.Create("Title", 10, 20, false)) return false;
    SetMainWindow(&window);
    window.Show();
    return true;
  }
  bool OnIdle(long count) override {
    idleCounts.push_back(count);
    return count < idleTrueUntil;
  }
  int ExitInstance() override { return 7; }
};

// Started, with the activation that showing the window brings already handled.
void StartActive(TestApp& app) {
  ASSERT_TRUE(app.Start());
  app.Step();
  ASSERT_TRUE(app.window.IsActive());
}

class Loop : public ::testing::Test {
 protected:
  void SetUp() override { plat::SelectBackend(plat::BackendKind::Headless); }
  void TearDown() override { plat::ShutdownBackend(); }
};

TEST_F(Loop, IdlePassesCountUpAndRestartAfterAMessage) {
  TestApp app;
  ASSERT_TRUE(app.Start());
  EXPECT_TRUE(app.Step());  // showing activates
  EXPECT_EQ(app.window.log, (std::vector<std::string>{"create", "app+", "act1"}));
  EXPECT_TRUE(app.Step());  // the first paint of the shown window
  EXPECT_EQ(app.window.log.back(), "paint 0,0,800,600");
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(app.Step());
  // true, true, true, then false: the loop blocks, and with nothing to come it says so.
  EXPECT_EQ(app.idleCounts, (std::vector<long>{0, 1, 2, 3}));
  EXPECT_TRUE(app.Stalled());
  plat::headless::InjectKey(plat::VK_RETURN, true);
  EXPECT_TRUE(app.Step());
  EXPECT_EQ(app.window.log.back(), "kd13");
  EXPECT_TRUE(app.Step());
  EXPECT_EQ(app.idleCounts.back(), 0);
}

TEST_F(Loop, InputReachesHandlersWithTheStateOfItsMessage) {
  TestApp app;
  app.idleTrueUntil = 1000;
  StartActive(app);
  plat::headless::InjectMouseMove(5, 6);
  plat::headless::InjectMouseButton(plat::headless::MouseButton::Left, true, 7, 8);
  plat::headless::InjectMouseButton(plat::headless::MouseButton::Left, false, 7, 8);
  plat::headless::InjectKey(plat::VK_CONTROL, true);
  plat::headless::InjectKey(plat::VK_CONTROL, true, true);
  plat::headless::InjectKey(plat::VK_CONTROL, false);
  plat::headless::InjectMouseWheel(-120, 1, 1);
  plat::headless::InjectKey(plat::VK_MENU, true);
  plat::headless::InjectKey(plat::VK_RETURN, true);
  // Held now, before the loop has handled anything.
  EXPECT_TRUE(plat::KeyHeldNow(plat::VK_RETURN));
  EXPECT_TRUE(plat::KeyHeldNow(plat::VK_MENU));
  EXPECT_FALSE(plat::KeyDown(plat::VK_RETURN));
  app.window.log.clear();
  EXPECT_TRUE(app.Step());
  const std::vector<std::string> want = {"mv 5,6", "ld 7,8 L", "lu 7,8", "kd17", "kd17r", "ku17", "wh-120", "skd18", "skd13"};
  EXPECT_EQ(app.window.log, want);
  EXPECT_TRUE(plat::KeyDown(plat::VK_MENU));
}

TEST_F(Loop, PostedAndSentMessagesAndTimersOnVirtualTime) {
  TestApp app;
  app.idleTrueUntil = 0;  // block as soon as possible
  StartActive(app);
  plat::headless::SetTime(1000);
  app.window.SetTimer(5, 2000);
  app.window.SetTimer(6, 500);
  app.window.KillTimer(6);
  EXPECT_EQ(app.window.SendMessage(plat::WM_USER + 1, 2, 3), 5);
  EXPECT_EQ(app.window.log.back(), "msg1:2:3");
  std::thread([&] { app.window.PostMessage(plat::WM_USER + 2, 4, 5); }).join();
  app.window.log.clear();
  for (int i = 0; i < 8 && app.window.log.size() < 3; ++i) app.Step();
  // The posted message, the paint, then the loop sleeps until the timer is due.
  ASSERT_GE(app.window.log.size(), 3u);
  EXPECT_EQ(app.window.log[0], "msg2:4:5");
  EXPECT_EQ(app.window.log[1], "paint 0,0,800,600");
  EXPECT_EQ(app.window.log[2], "timer5@3000");
  app.window.log.clear();
  for (int i = 0; i < 5; ++i) app.Step();
  EXPECT_TRUE(app.window.log.empty());  // one-shot
  EXPECT_TRUE(app.Stalled());
}

// An idle pass that asks to sleep: the next pass comes at the time asked for (the headless clock
// moves there), earlier when an event or a timer comes first, and never without being asked.
TEST_F(Loop, ASleepingLoopWakesAtItsDeadlineOrTheFirstEvent) {
  struct SleepyApp : TestApp {
    std::vector<uint32_t> passTimes;
    uint32_t sleepFor = 0;  // 0: do not sleep; UINT32_MAX: until an event
    bool OnIdle(long) override {
      passTimes.push_back(plat::TimeMs());
      if (sleepFor == UINT32_MAX) SleepUntilEvent();
      else if (sleepFor) SleepUntil(plat::TimeMs() + sleepFor);
      return true;
    }
  } app;
  StartActive(app);
  plat::headless::SetTime(1000);
  app.Step();  // the first paint
  app.sleepFor = 40;
  for (int i = 0; i < 6; ++i) app.Step();
  EXPECT_EQ(app.passTimes, (std::vector<uint32_t>{1000, 1040, 1080}));
  // Until an event: a timer wakes it at its time; an event drops the sleep at once.
  app.passTimes.clear();
  app.sleepFor = UINT32_MAX;
  app.Step();  // the pass at 1120, which sleeps until an event
  app.window.SetTimer(9, 30);
  app.window.log.clear();
  app.Step();  // asleep until the timer
  EXPECT_EQ(plat::TimeMs(), 1150u);
  app.Step();
  EXPECT_EQ(app.window.log, (std::vector<std::string>{"timer9@1150"}));
  app.sleepFor = 100;
  app.Step();  // the pass after the timer asks to sleep until 1250...
  plat::headless::InjectKey(plat::VK_RETURN, true);
  app.Step();  // ...but the key comes first
  app.sleepFor = UINT32_MAX;
  app.Step();
  EXPECT_EQ(app.passTimes, (std::vector<uint32_t>{1120, 1150, 1150}));
  // Asleep until an event with nothing left to come: the loop says so instead of hanging.
  app.Step();
  EXPECT_TRUE(app.Stalled());
}

TEST_F(Loop, InactiveWindowBlocksIdlePasses) {
  TestApp app;
  app.idleTrueUntil = 1000000;
  StartActive(app);
  app.Step();
  app.Step();
  const uint64_t before = app.IdlePasses();
  EXPECT_GT(before, 0u);
  plat::headless::InjectActivation(false);
  app.window.log.clear();
  for (int i = 0; i < 5; ++i) app.Step();
  EXPECT_EQ(app.window.log, (std::vector<std::string>{"act0", "app-"}));
  EXPECT_EQ(app.IdlePasses(), before);
  EXPECT_TRUE(app.WouldBlock());
  plat::headless::InjectActivation(true);
  app.Step();
  app.Step();
  EXPECT_EQ(app.IdlePasses(), before + 1);
  EXPECT_EQ(app.window.log[2], "app+");
  plat::headless::InjectActivation(true);  // no change, no report
  app.Step();
  EXPECT_EQ(app.window.log.size(), 4u);
}

TEST_F(Loop, CloseDestroysAndEndsRunWithExitInstance) {
  TestApp app;
  app.idleTrueUntil = 5;
  plat::headless::InjectClose();
  EXPECT_EQ(app.Run(), 7);
  EXPECT_FALSE(app.window.HasWindow());
  const auto& log = app.window.log;
  EXPECT_EQ(log[log.size() - 2], "close");
  EXPECT_EQ(log.back(), "destroy");
}

TEST_F(Loop, FailedCreateAndMissingDisplay) {
  TestWindow w;
  w.failCreate = true;
  EXPECT_FALSE(w.Create("x", 0, 0, false));
  EXPECT_FALSE(w.HasWindow());
  plat::HeadlessOptions o;
  o.display.present = false;
  plat::SelectBackend(plat::BackendKind::Headless, o);
  TestWindow v;
  EXPECT_FALSE(v.Create("x", 0, 0, false));
  EXPECT_FALSE(plat::GetDisplayFacts().present);
  EXPECT_TRUE(plat::GetDisplayModes().empty());
  o.display = {true, 800, 600, 8, 60};
  plat::SelectBackend(plat::BackendKind::Headless, o);
  EXPECT_EQ(plat::GetDisplayFacts().bitsPerPixel, 8);
  const auto modes = plat::GetDisplayModes();
  ASSERT_EQ(modes.size(), 1u);  // the desktop's own mode is the 800 x 600 one
  EXPECT_EQ(modes[0].bitsPerPixel, 8);
  o.display = {true, 1920, 1080, 32, 60};
  plat::SelectBackend(plat::BackendKind::Headless, o);
  EXPECT_EQ(plat::GetDisplayModes().size(), 2u);
}

TEST_F(Loop, MessageBoxesAreAnsweredAndRecorded) {
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "注册表信息不正确。请重新安装。", "停止", plat::MessageBoxButtons::Ok,
                                 plat::MessageBoxIcon::Stop),
            plat::MessageBoxResult::Ok);
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "要继续吗？", "警告", plat::MessageBoxButtons::YesNo,
                                 plat::MessageBoxIcon::Exclamation),
            plat::MessageBoxResult::Yes);
  plat::headless::Options().messageBoxAnswer = plat::MessageBoxResult::No;
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "q", "t", plat::MessageBoxButtons::YesNo, plat::MessageBoxIcon::Question),
            plat::MessageBoxResult::No);
  const auto& boxes = plat::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, "停止");
  EXPECT_EQ(boxes[0].icon, plat::MessageBoxIcon::Stop);
  EXPECT_EQ(boxes[1].answer, plat::MessageBoxResult::Yes);
  EXPECT_EQ(boxes[2].answer, plat::MessageBoxResult::No);
}

// A box is modal: the activation changes (and close requests) that come while it is up reach its
// owner at once, as the platform's modal loop handed them on; input and other messages wait for
// the loop.
TEST_F(Loop, WhileABoxIsUpItsOwnerGetsActivationAtOnce) {
  TestApp app;
  app.idleTrueUntil = 1000;
  StartActive(app);
  app.window.log.clear();
  plat::headless::InjectKey(plat::VK_SPACE, true);  // waiting before the box: it waits on
  plat::headless::Options().whileMessageBoxUp = [&](const std::string&) {
    app.window.log.push_back("box up");
    plat::headless::InjectActivation(false);
    plat::headless::InjectMouseButton(plat::headless::MouseButton::Left, true, 1, 1);
    app.window.PostMessage(plat::WM_USER + 3, 0, 0);
    plat::headless::InjectActivation(true);
  };
  plat::ShowMessageBox(&app.window, "?", "t", plat::MessageBoxButtons::YesNo, plat::MessageBoxIcon::Question);
  plat::headless::Options().whileMessageBoxUp = nullptr;
  app.window.log.push_back("box answered");
  app.Step();
  const std::vector<std::string> want = {"box up", "act0", "app-", "app+", "act1", "box answered",
                                         "kd32", "ld 1,1 L", "msg3:0:0"};
  EXPECT_EQ(app.window.log, want);
}

// SDL's dummy driver shows nothing and delivers no input: a box there answers at once.
TEST(SdlWithoutAScreen, MessageBoxAnswersWithoutWaiting) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a box that waits ends the child by signal
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!plat::SelectBackend(plat::BackendKind::Sdl)) _exit(77);
    const auto yes = plat::ShowMessageBox(nullptr, "text", "title", plat::MessageBoxButtons::YesNo,
                                          plat::MessageBoxIcon::Question);
    const auto ok = plat::ShowMessageBox(nullptr, "text", "title", plat::MessageBoxButtons::Ok,
                                         plat::MessageBoxIcon::Stop);
    plat::ShutdownBackend();
    _exit(yes == plat::MessageBoxResult::Yes && ok == plat::MessageBoxResult::Ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the box waited";
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "SDL's dummy video driver is not available";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Loop, EffectHostMovesTheVirtualClock) {
  plat::headless::Options().msPerEffectCall = 5;
  plat::headless::SetTime(100);
  TestWindow w;
  ASSERT_TRUE(w.Create("x", 0, 0, false));
  plat::PlatformEffectHost host(&w);
  EXPECT_EQ(host.Now(), 105u);
  EXPECT_FALSE(host.PollAdvance());
  EXPECT_EQ(host.Now(), 115u);
  host.advance = [] { return plat::KeyHeldNow(plat::VK_LBUTTON); };
  plat::headless::SetHeldNow(plat::VK_LBUTTON, true);
  EXPECT_TRUE(host.PollAdvance());
  const uint64_t presents = plat::headless::PresentCount();
  host.Present(plat::Rect{0, 0, 10, 10});
  host.Present(plat::Rect{900, 900, 1000, 1000});  // off the canvas: nothing
  EXPECT_EQ(plat::headless::PresentCount(), presents + 1);
  plat::Sleep(30);
  EXPECT_EQ(plat::TimeMs(), 150u);
  w.Destroy();
}

TEST_F(Loop, CursorsAndClipping) {
  auto wait = plat::SystemCursor(plat::SystemCursorKind::Wait);
  EXPECT_EQ(wait, plat::SystemCursor(plat::SystemCursorKind::Wait));
  EXPECT_EQ(plat::SetCursor(wait), nullptr);
  EXPECT_EQ(plat::SetCursor(nullptr), wait);
  plat::headless::InjectMouseMove(700, 500);
  const plat::Rect clip{10, 10, 100, 100};
  plat::ClipCursor(&clip);
  int x = 0, y = 0;
  EXPECT_TRUE(plat::GetCursorPos(x, y));
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 99);
  plat::ClipCursor(nullptr);
}

}  // namespace
