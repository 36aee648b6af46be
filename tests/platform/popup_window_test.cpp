// The pop-up window on the headless backend: input aimed at it reaches its handlers through the
// message loop (not the main window's), and it hides and comes back with its owner and with the
// program's activation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "platform/popup_window.h"
#include "platform/window.h"

namespace {

struct LoggingPopup : plat::PopupWindow {
  std::vector<std::string> log;
  void OnPaint() override { log.push_back("paint"); }
  void OnLButtonDown(uint32_t f, int x, int y) override {
    log.push_back("ld " + std::to_string(x) + "," + std::to_string(y) + ((f & plat::MK_LBUTTON) ? " L" : ""));
  }
  void OnLButtonUp(uint32_t, int x, int y) override { log.push_back("lu " + std::to_string(x) + "," + std::to_string(y)); }
  void OnMouseMove(uint32_t, int x, int y) override { log.push_back("mv " + std::to_string(x) + "," + std::to_string(y)); }
  void OnKeyDown(int vk, bool) override { log.push_back("kd" + std::to_string(vk)); }
  void OnSysKeyDown(int vk, bool) override { log.push_back("skd" + std::to_string(vk)); }
  void OnMouseWheel(uint32_t, int d) override { log.push_back("wh" + std::to_string(d)); }
  void OnActivate(bool a) override { log.push_back(a ? "act+" : "act-"); }
};

struct OwnerWindow : plat::Window {
  std::vector<std::string> log;
  void OnLButtonDown(uint32_t, int, int) override { log.push_back("main ld"); }
  void OnKeyDown(int, bool) override { log.push_back("main kd"); }
};

struct App : plat::Application {
  OwnerWindow window;
  bool InitInstance() override {
    if (!window.Create("Title", 0, 0, false)) return false;
    SetMainWindow(&window);
    window.Show();
    return true;
  }
};

TEST(PopupWindow, InputReachesThePopUpAndItHidesWithItsOwner) {
  plat::SelectBackend(plat::BackendKind::Headless);
  {
    App app;
    ASSERT_TRUE(app.Start());
    app.Step();
    LoggingPopup p;
    EXPECT_FALSE(p.CreatePopup(10, 20, 0, 5));  // no such size
    ASSERT_TRUE(p.CreatePopup(10, 20, 30, 40));
    EXPECT_FALSE(p.IsPopupVisible());
    p.ShowPopup(true);
    EXPECT_TRUE(p.IsPopupVisible());
    namespace h = plat::headless;
    h::InjectPopupMouseMove(p, 3, 4);
    h::InjectPopupButton(p, 0, true, 3, 4);
    h::InjectPopupButton(p, 0, false, 50, -6);
    h::InjectPopupKey(p, plat::VK_ESCAPE, true);
    h::InjectPopupKey(p, plat::VK_MENU, true);
    h::InjectPopupWheel(p, 120);
    h::InjectPopupActivation(p, true);
    app.Step();
    EXPECT_EQ(p.log, (std::vector<std::string>{"paint", "mv 3,4", "ld 3,4 L", "lu 50,-6", "kd27", "skd18", "wh120",
                                               "act+"}));
    EXPECT_TRUE(app.window.log.empty());
    // The cursor, in the owner's coordinates, is where the pop-up's last input put it.
    int x = 0, y = 0;
    plat::PopupWindow::CursorPos(x, y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 14);
    p.log.clear();
    h::InjectMinimize(true);
    app.Step();
    EXPECT_FALSE(p.IsPopupVisible());
    h::InjectMinimize(false);
    app.Step();
    EXPECT_TRUE(p.IsPopupVisible());
    // And while the program is in the background.
    h::InjectActivation(false);
    app.Step();
    EXPECT_FALSE(p.IsPopupVisible());
    h::InjectActivation(true);
    app.Step();
    EXPECT_TRUE(p.IsPopupVisible());
    EXPECT_EQ(p.log, (std::vector<std::string>{"paint", "paint"}));
    // Input queued for a pop-up that is gone reaches nobody.
    auto* gone = new LoggingPopup;
    ASSERT_TRUE(gone->CreatePopup(0, 0, 8, 8));
    h::InjectPopupKey(*gone, plat::VK_RETURN, true);
    delete gone;
    app.Step();
    EXPECT_TRUE(app.window.log.empty());
    app.window.Destroy();
  }
  plat::ShutdownBackend();
}

}  // namespace
