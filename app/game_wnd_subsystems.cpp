// The main window's subsystems: creation in the fixed order of window creation, deletion in the
// reverse order, and the periodic work of the main loop. A subsystem that is not part of the
// engine yet (sound, movies, the panels and system screens) keeps a null pointer, and what would
// use it does nothing.

#include <cstdio>
#include <string>
#include <vector>

#include "app/cursor_set.h"
#include "app/data_access.h"
#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/game_wnd_links.h"
#include "app/game_screen_host.h"
#include "app/game_script_host.h"
#include "data/data_set.h"
#include "data/link_file_message.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "platform/canvas.h"
#include "platform/cp932.h"
#include "save/save_file.h"
#include "script/script_interpreter.h"

namespace {
// What ends start-up is told in a box; the failing step's own box where it has one.
constexpr const char* kNoScreenPages = "无法创建画面。";
constexpr const char* kSaveFolderTooLong = "存档文件夹的路径太长：";
constexpr const char* kNoInterpreter = "无法启动剧本。";

template <typename T>
void DeleteAndNull(T*& p) {
  delete p;
  p = nullptr;
}

CDataSet* OpenSet(const std::string& folder, const std::string& name, int cache, bool sequential) {
  auto* set = new CDataSet();
  if (!set->Open(folder + name, cache, sequential)) {
    std::fprintf(stderr, "quorvane: data set %s%s not found\n", folder.c_str(), name.c_str());
  }
  return set;
}
}  // namespace

int CGameWnd::OnCreate() {
  created = 1;

  // Movie player, CD-audio player, system mixer and audio device come with the sound and movie
  // subsystems; until then there is nothing to play through.

  m_pScreenManager = new CScreenManager(theApp.MmxPresent);
  m_pScreenHost = new CGameScreenHost(*this);
  m_pScreenManager->SetHost(m_pScreenHost);
  if (!m_pScreenManager->CreateSurfaces()) {
    ShowMessageBox(kNoScreenPages, msgbox::IconStop);
    return -1;
  }

  m_pPictureData = new CPictureDataSet();
  m_pPictureData->SetMessageReporter([this](const std::string& text) { ShowMessageBox(text, msgbox::Ok); });
  if (!m_pPictureData->Open(theApp.DataDir + theApp.PictureSetName, 10, false) || !m_pPictureData->IsOpen()) {
    ShowMessageBox(FormatLinkFileUnavailable(theApp.PictureSetName), msgbox::IconStop);
    return -1;
  }

  m_pMusicData = OpenSet(theApp.MusicDir, theApp.MidiSetName, 0, false);
  m_pStreamData = OpenSet(theApp.MusicDir, theApp.MusicSetName, 0, true);
  m_pEffectData = OpenSet(theApp.DataDir, theApp.EffectSetName, 3, false);
  m_pVoiceData = OpenSet(theApp.VoiceDir, theApp.VoiceSetName, 0, false);
  m_pOtherData = OpenSet(theApp.DataDir, theApp.DataSetName, 3, false);

  if (theApp.FullScreen) ShowWindowNow();

  if (!OpenSaveFile()) return -1;

  if (!CreateInterpreter()) return -1;

  m_pCursorSet = new CCursorSet();
  m_pCursorSet->SetBase(-2);

  // The system screens come with the panels.

  g_gameClock.Start();
  return 0;
}

void CGameWnd::DeleteSubsystems() {
  // Reverse order of creation, each pointer nulled at once: whatever a later deletion still
  // reaches through the main window finds null instead of a deleted object.
  // (the system screens come first once the panels exist)
  DeleteAndNull(m_pCursorSet);
  DeleteAndNull(m_pScriptInterpreter);
  DeleteAndNull(m_pScriptHost);
  CloseSaveFile();
  DeleteAndNull(m_pOtherData);
  DeleteAndNull(m_pVoiceData);
  DeleteAndNull(m_pEffectData);
  DeleteAndNull(m_pStreamData);
  DeleteAndNull(m_pMusicData);
  DeleteAndNull(m_pPictureData);
  DeleteAndNull(m_pScreenManager);
  DeleteAndNull(m_pScreenHost);
}

bool CGameWnd::FrameAnimationRunning() const { return false; }

void CGameWnd::StepScreenFade() {
  if (m_pScreenManager && m_pScreenManager->IsScreenFadeRunning()) m_pScreenManager->StepScreenFade();
}

uint8_t CGameWnd::StepFrameAnimation(uint32_t now) {
  if (!m_pScreenManager || !IsWindowVisible() || IsMinimized()) return 0;
  return m_pScreenManager->StepAnimation(now) ? 1 : 0;
}

void CGameWnd::PeriodicUpdate(uint32_t now) {
  if (!IsWindowVisible() || IsMinimized()) return;
  if (m_pScreenManager) m_pScreenManager->Tick(now);
  // CD-audio fades, sound-channel bookkeeping and the music-fade wait come with the sound
  // subsystem; the system screens with the panels.
  if (musicFadeWait && !fadeBusy) {
    musicFadeWait = 0;
    menuAllowed = savedMenuAllowed;
    CompleteScriptCommand();
  }
  if (active_ && m_pScreenManager) m_pScreenManager->UpdateMessageWindows();
}

// After a voice or a waited sound stopped: the click cursor while a message waits for a click.
void CGameWnd::RefreshWaitCursor() {
  if (!m_pCursorSet) return;
  if (m_pScreenManager && m_pScreenManager->IsMessageWaitingForClick())
    m_pCursorSet->SetOverride(0);
  else
    m_pCursorSet->ClearOverride();
}

void CGameWnd::ClickAdvance() {
  // Voice and effect waits and the movie come with the sound and movie subsystems.
}

bool CGameWnd::MovieRunning() const { return false; }

void CGameWnd::StopMediaForDestroy() {}

void CGameWnd::DrawScreenRect(int, int, int, int, int, int) {}

void CGameWnd::ResetMessageWindowPointers(int x, int y) {
  if (m_pScreenManager) m_pScreenManager->ResetMessageWindowPointers(ScreenPoint{x, y});
}

uint32_t CGameWnd::GetSlotAreaOffset(int which) const {
  if (which == 0) return 4;
  return LinkSlotAreaOffset(m_pSaveFile);
}

uint32_t CGameWnd::GetSlotSize(bool all) const {
  const uint32_t one =
      LinkFlagBankBytes(m_pScriptInterpreter) + 4 * LinkVariableCount(m_pScriptInterpreter) + save_layout::kOlderSlotBase;
  return all ? one * 60 : one;
}


bool CGameWnd::OpenSaveFile() {
  const std::string path = GetSaveDataPath();
  if (path.empty()) {
    // A cut path would open another file and the player's saves would seem lost.
    ShowMessageBox(kSaveFolderTooLong + plat::Cp932ToUtf8Lossy(theApp.SaveDir), msgbox::IconStop);
    return false;
  }
  m_pSaveFile = new CSaveFile();
  if (!m_pSaveFile->Open(path)) {
    // Without its save file the game would run on an all-zero header and fail at the first save.
    ShowMessageBox("无法打开存档文件 " + plat::Cp932ToUtf8Lossy(path) + "。", msgbox::IconStop);
    return false;
  }
  return true;
}

void CGameWnd::CloseSaveFile() {
  if (!m_pSaveFile) return;
  m_pSaveFile->Close();
  DeleteAndNull(m_pSaveFile);
}

bool CGameWnd::CreateInterpreter() {
  m_pScriptHost = new CGameScriptHost(*this);
  m_pScriptInterpreter = new CScriptInterpreter(m_pScriptHost, m_pSaveFile);
  if (!m_pScriptInterpreter->IsValid()) {
    ShowMessageBox(kNoInterpreter, msgbox::IconStop);
    return false;
  }
  return true;
}

// WM_PAINT: the screen manager composes the update rectangle into the canvas; without one the
// client area is black.
void CGameWnd::OnPaint() {
  plat::Canvas& dc = GetCanvas();
  const plat::Rect& u = UpdateRect();
  const GameRect r{u.left, u.top, u.right, u.bottom};
  if (m_pScreenManager) {
    m_pScreenManager->Paint(dc, &r);
    return;
  }
  const int left = r.left < 0 ? 0 : r.left, top = r.top < 0 ? 0 : r.top;
  const int right = r.right > dc.Width() ? dc.Width() : r.right;
  const int bottom = r.bottom > dc.Height() ? dc.Height() : r.bottom;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      uint8_t* p = dc.Row(y) + 4 * x;
      p[0] = p[1] = p[2] = p[3] = 0;
    }
}
