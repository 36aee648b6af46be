// The panel helpers on the main window's host: masks and pictures from the picture set, pages and
// snapshots from the screen manager, sounds from "SE" on the audio device, the message box and
// the menu byte.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cursor_set.h"
#include "app/game_app.h"
#include "app/game_panel_host.h"
#include "app/game_sound_host.h"
#include "app/game_wnd.h"
#include "core/byte_io.h"
#include "data/data_set.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "panels/message_window_set.h"
#include "panels/panel.h"
#include "platform/backend.h"
#include "save/save_file.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"
#include "tools/pictures/pic_writer.h"

namespace {

namespace fs = std::filesystem;

// Builds a silent mono 16-bit PCM file at 22050 Hz. The two packed words each hold a pair of
// 16-bit fields: 0x00010001 is format 1 with 1 channel, 0x00100002 is a 2-byte block with 16 bits
// per sample. The RIFF size leaves out its own 8-byte header, so 2000 samples give 4000 data bytes
// and a size of 4036.
std::vector<uint8_t> PcmWave(uint32_t samples) {
  ByteWriter w;
  w.bytes("RIFF", 4);
  w.u32(36 + 2 * samples);
  w.bytes("WAVEfmt ", 8);
  for (uint32_t v : {16u, 0x00010001u, 22050u, 44100u, 0x00100002u}) w.u32(v);
  w.bytes("data", 4);
  w.u32(2 * samples);
  w.zeros(2 * samples);
  return w.bytes();
}

// Runs the panel calls against a real main window with its data sets, audio device and screen
// manager, on the headless backend. The parts are put together in order of need, and the checks
// share one panel, so later steps see the slots bound by earlier ones.
TEST(PanelHost, TheMainWindowAnswersThePanelHelpers) {
  plat::HeadlessOptions o;
  o.messageBoxesToStderr = false;
  ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless, o));
  plat::headless::ClearMessageBoxes();
  char tmpl[] = "/tmp/qv_panelhost_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directories(root / "GGD");
  fs::create_directories(root / "SE");
  // The mask starts as 255 everywhere, which the hit test reports as NoButton, and a single pixel
  // is then given button 4.
  std::vector<uint8_t> indices(static_cast<size_t>(qvpic::GgdStride(800)) * 600, 255);
  // Row 10, column 20. Indexing with 800 relies on a row of that width having no padding.
  indices[10 * 800 + 20] = 4;
  // The height is negative, so the rows run from the top down and array row 10 is found again at y
  // = 10.
  ASSERT_TRUE(qvpic::WriteFile((root / "GGD" / "tit_s.GGD").string(),
                               qvpic::WriteGgd(800, -600, std::vector<uint32_t>(256, 0), indices)));
  ASSERT_TRUE(qvpic::WriteFile((root / "SE" / "TITLE01.wav").string(), PcmWave(2000)));
  theApp.Title = "Game";
  {
    CGameWnd wnd;  // owns what is handed to it below
    wnd.m_pPictureData = new CPictureDataSet();
    ASSERT_TRUE(wnd.m_pPictureData->Open((root / "GGD").string(), 0, false));
    wnd.m_pEffectData = new CDataSet();
    ASSERT_TRUE(wnd.m_pEffectData->Open((root / "SE").string(), 3, false));
    // The sound host comes before the audio device, which takes it in its constructor.
    wnd.m_pSoundHost = new CGameSoundHost(wnd);
    wnd.m_pAudioDevice = new CAudioDevice(wnd.m_pSoundHost);
    // Only the low four bits are compared with the ready state; other bits of the result do not
    // matter here.
    ASSERT_EQ(wnd.m_pAudioDevice->Init(nullptr) & 0x0F, AudioReady);
    wnd.m_pPanelHost = new CGamePanelHost(wnd);
    wnd.m_pScreenManager = new CScreenManager();
    ASSERT_EQ(wnd.m_pScreenManager->CreateSurfaces(
                  std::make_unique<CMessageWindowSet>(*wnd.m_pPanelHost)),
              1);
    // Declared after the window, so it is destroyed first and its host reference never outlives
    // the host.
    CPanel panel(*wnd.m_pPanelHost);

    ASSERT_TRUE(panel.LoadHitMask("tit_s.GGD"));
    // The neighbour one pixel to the right proves that the hit is exact and not spread over an
    // area.
    const SurfacePoint point{20, 10}, elsewhere{21, 10};
    EXPECT_EQ(panel.HitTest(&point), 4);
    EXPECT_EQ(panel.HitTest(&elsewhere), NoButton);

    // No such file was written, so the load fails, and the failure must reach the player as
    // exactly one box titled with the game's title.
    EXPECT_FALSE(panel.LoadPicture(1, "tit_h.ggp"));
    ASSERT_EQ(plat::headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::MessageBoxes()[0].text, "tit_h.ggp の読み込みに失敗しました。");
    EXPECT_EQ(plat::headless::MessageBoxes()[0].title, "Game");

    // Numbers from 4 on name the pages: 4 is page 0, so 6 would be page 2. The slot holds the
    // page's own surface and not a copy, as the pointer comparison shows.
    EXPECT_TRUE(panel.BindAppSurface(1, 4));
    EXPECT_EQ(panel.SlotSurface(1), wnd.m_pScreenManager->GetPage(0));
    EXPECT_FALSE(panel.BindAppSurface(1, 6)) << "page 2 does not exist";
    ASSERT_TRUE(panel.BindAppSurface(2, 2));
    EXPECT_EQ(panel.SlotSurface(2)->Width(), 800);
    EXPECT_FALSE(panel.BindAppSurface(3, 0)) << "no system screens: no canvas yet";

    // The name is given without its extension and still has to find TITLE01.wav in the effect
    // data.
    ASSERT_TRUE(panel.PlaySound("TITLE01", true, -1));
    EXPECT_TRUE(wnd.SoundManager()->IsPlaying(PanelSoundChannel));

    // Opening remembers the cursor shown by its number, the one the base cursor is set back to.
    wnd.m_pCursorSet = new CCursorSet();
    wnd.m_pCursorSet->SetBase(-2);
    ASSERT_TRUE(panel.Open());
    EXPECT_EQ(panel.m_savedCursor, -2);
    // Another cursor is set in between; otherwise setting the saved one back would change nothing
    // and prove nothing.
    wnd.m_pCursorSet->SetBase(-4);
    wnd.m_pCursorSet->SetBase(panel.m_savedCursor);
    // Current gives a slot and not the negative cursor number, so the expected number is converted
    // first.
    EXPECT_EQ(wnd.m_pCursorSet->Current(), CCursorSet::SlotOf(-2));

    wnd.menuAllowed = 1;
    panel.SetMenuAllowed(0);
    EXPECT_EQ(wnd.menuAllowed, 0);
    // The preset text shows that a failed lookup leaves the caller's string alone.
    std::string title = "untouched";
    EXPECT_FALSE(panel.GetSlotTitle(-1, title)) << "no interpreter";
    EXPECT_EQ(title, "untouched");
  }
  // The window is gone by now, so its data sets no longer use these files, and the backend is shut
  // down only after the audio device that ran on it.
  fs::remove_all(root);
  plat::ShutdownBackend();
}

}  // namespace
