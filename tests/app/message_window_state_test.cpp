// The message windows' one state answers both the main window and the interpreter's host.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/game_panel_host.h"
#include "app/game_script_host.h"
#include "app/game_wnd.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "panels/message_window_set.h"
#include "tools/pictures/pic_writer.h"

namespace {

// Changes the state through one side and reads it through the other, so a copy kept by either the
// window or the script host would show up as a stale value.
TEST(MessageWindowState, TheMainWindowAndTheInterpreterReadTheWindowsOneState) {
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/qv_wndstate_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directories(root / "GGD");
  ASSERT_TRUE(qvpic::WriteFile((root / "GGD" / "win.png").string(),
                               qvpic::EncodePng(qvpic::Image(64, 32, 0xFF336699), true)));
  {
    // The inner scope destroys the window, and the picture set it owns, before the directory is
    // removed.
    CGameWnd wnd;  // owns what is handed to it below
    wnd.m_pPictureData = new CPictureDataSet();
    ASSERT_TRUE(wnd.m_pPictureData->Open((root / "GGD").string(), 0, false));
    // The panel host has to exist before the surfaces are created, because the message window set
    // is built on a reference to it.
    wnd.m_pPanelHost = new CGamePanelHost(wnd);
    wnd.m_pScreenManager = new CScreenManager();
    ASSERT_EQ(wnd.m_pScreenManager->CreateSurfaces(
                  std::make_unique<CMessageWindowSet>(*wnd.m_pPanelHost)),
              1);
    CGameScriptHost scriptHost(wnd);
    CScreenManager& sm = *wnd.m_pScreenManager;
    EXPECT_EQ(wnd.GetMessageWindowState(), 0);  // no window shown
    // Loading slot 2 only prepares the window; the state is read as 1 after the open call.
    ASSERT_TRUE(sm.LoadMessageWindow(2, {"win.png"}));
    sm.OpenMessageWindow(2);
    EXPECT_EQ(wnd.GetMessageWindowState(), 1);
    EXPECT_EQ(scriptHost.GetMessageWindowState(), 1);
    wnd.SetMessageWindowState(2);  // the player hides them
    EXPECT_EQ(wnd.GetMessageWindowState(), 2);
    EXPECT_EQ(scriptHost.GetMessageWindowState(), 2);
    // Going from 2 back to 1 shows that hiding is reversible without loading or opening the window
    // again.
    wnd.SetMessageWindowState(1);
    EXPECT_EQ(scriptHost.GetMessageWindowState(), 1);
  }
  fs::remove_all(root);
}

}  // namespace
