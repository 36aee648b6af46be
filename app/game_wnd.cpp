#include "app/game_wnd.h"

#include <cstdio>
#include <cstring>

#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd_links.h"
#include "app/input_state.h"
#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "movie/movie_player.h"
#include "sound/cd_audio_player.h"
#include "sound/system_mixer.h"

namespace {
constexpr const char* kQuitQuestion = "要退出游戏吗？";
}  // namespace

int ShowPlatformMessageBox(const std::string& text, const std::string& title, unsigned flags) {
  const auto buttons =
      (flags & 0x0F) == msgbox::YesNo ? plat::MessageBoxButtons::YesNo : plat::MessageBoxButtons::Ok;
  plat::MessageBoxIcon icon = plat::MessageBoxIcon::None;
  switch (flags & 0xF0) {
    case msgbox::IconStop: icon = plat::MessageBoxIcon::Stop; break;
    case msgbox::IconQuestion: icon = plat::MessageBoxIcon::Question; break;
    case msgbox::IconWarning: icon = plat::MessageBoxIcon::Exclamation; break;
    case msgbox::IconInformation: icon = plat::MessageBoxIcon::Information; break;
  }
  // --answer answers every box, on any backend, without waiting for a person.
  const AppOptions::Answer preset = theApp.Options.BoxAnswer;
  if (preset != AppOptions::Answer::Default && plat::CurrentBackendKind() != plat::BackendKind::Headless) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    if (buttons == plat::MessageBoxButtons::Ok) return msgbox::ResultOk;
    return preset == AppOptions::Answer::No ? msgbox::ResultNo : msgbox::ResultYes;
  }
  plat::Window* owner = g_mainWnd && g_mainWnd->HasWindow() ? g_mainWnd : nullptr;
  switch (plat::ShowMessageBox(owner, text, title, buttons, icon)) {
    case plat::MessageBoxResult::Yes: return msgbox::ResultYes;
    case plat::MessageBoxResult::No: return msgbox::ResultNo;
    case plat::MessageBoxResult::Ok: break;
  }
  return msgbox::ResultOk;
}

CGameWnd::CGameWnd() = default;

CGameWnd::~CGameWnd() {
  SetBaseBarOrder(true);
  DeleteSubsystems();
  if (g_mainWnd == this) g_mainWnd = nullptr;
}

CDataSet* CGameWnd::DataSet(DataSetId id) const {
  switch (id) {
    case DataSetId::Midi: return m_pMusicData;
    case DataSetId::Stream: return m_pStreamData;
    case DataSetId::Effect: return m_pEffectData;
    case DataSetId::Voice: return m_pVoiceData;
    case DataSetId::Other: return m_pOtherData;
  }
  return nullptr;
}

int CGameWnd::ShowMessageBox(const std::string& text, unsigned flags) {
  return ShowMessageBoxTitled(text, plat::Cp932ToUtf8Lossy(theApp.Title), flags);
}

int CGameWnd::ShowMessageBoxTitled(const std::string& text, const std::string& title, unsigned flags) {
  // Both bytes come back as they were, so a box inside a box leaves the outer one's state.
  const uint8_t oldBoxUp = boxUp;
  const uint8_t oldMenuAllowed = menuAllowed;
  boxUp = 1;
  menuAllowed = 0;
  const int result = ShowPlatformMessageBox(text, title, flags);
  boxUp = oldBoxUp;
  menuAllowed = oldMenuAllowed;
  return result;
}

size_t CGameWnd::GetSaveDataPath(char* buffer, size_t length) const {
  if (!buffer || length == 0) return 0;
  std::memset(buffer, 0, length);
  const std::string path = GetSaveDataPath();
  // A cut path would open (and create) a different file, and the saves would seem lost.
  if (path.empty() || path.size() > length - 1) return 0;
  std::memcpy(buffer, path.data(), path.size());
  return path.size();
}

std::string CGameWnd::GetSaveDataPath() const {
  std::string path = theApp.SaveDir + "ZIR.CSA";
  if (path.size() > 259) return {};
  return path;
}

bool CGameWnd::SetThreadPriorityLevel(int level) {
  // Thread priorities of the UI thread stay as the system gave them; only the level is checked.
  return level >= 0 && level <= 4;
}

void CGameWnd::CompleteScriptCommand() { LinkSetReady(m_pScriptInterpreter); }

bool CGameWnd::IsForegroundActive() const { return plat::Window::IsActive(); }

// There is no display-mode change: full screen is the desktop's own mode, scaled. The state byte
// and the result keep their meaning for the callers.
int CGameWnd::ChangeDisplayMode(bool enter, bool force) {
  const uint8_t want = enter ? 1 : 0;
  if (want == displayModeState_ && !force) return 0;
  if (!created || !HasWindow()) return 0;
  SetTaskbarOrder(!enter, true);
  displayModeState_ = want;
  return 0;
}

// The desktop's panels and task bar are the window manager's business; a full-screen window is
// placed above them by it.
void CGameWnd::SetTaskbarOrder(bool ahead, bool withBaseBars) {
  if (withBaseBars) SetBaseBarOrder(ahead);
}
void CGameWnd::SetBaseBarOrder(bool) {}

void CGameWnd::SetFullScreen(int mode, bool force) {
  menuAllowed = 0;
  if (mode == 1) {
    theApp.FullScreen = 1;
    ChangeDisplayMode(true, force);
  } else {
    theApp.FullScreen = 0;
    ChangeDisplayMode(false, force);
  }
  ApplyWindowPlacement();
  RepaintRect(nullptr, true);
}

void CGameWnd::SetDisplayActive(bool active) {
  if (active) {
    if (theApp.FullScreen) {
      SetTaskbarOrder(false, true);
      ChangeDisplayMode(true, false);
    }
    return;
  }
  if (theApp.FullScreen && m_deactivateArmed == 1) {
    if (!boxUp) {
      ChangeDisplayMode(false, false);
      if (IsWindowVisible()) MinimizeWindow();
    }
    if (!IsForegroundActive()) SetTaskbarOrder(true, true);
  }
  m_deactivateArmed = 1;
}

void CGameWnd::SetMediaActive(bool active) {
  if (active) {
    m_soundResumePending = 1;
    // Ctrl released while the game was away: skip-while-held ends as on the key's release.
    if (!plat::KeyDown(plat::VK_CONTROL) && !closing) LinkSetCtrlHeld(m_pScriptInterpreter, false);
    if (!plat::KeyDown(plat::VK_SHIFT)) LinkSetShiftHeld(m_pScriptInterpreter, 0);
    if (mediaActive_) return;
    mediaActive_ = 1;
    if (m_pSystemMixer && active_ && m_pSystemMixer->HasLine(CdLine)) {
      m_pSystemMixer->ReadLevel(CdLine);
      m_pSystemMixer->SetLevel(CdLine, theApp.MusicVolume);
    }
    if (m_pCdAudioPlayer) m_pCdAudioPlayer->Pause(false);
    if (m_pMoviePlayer) m_pMoviePlayer->Resume();
    if (hasClipRect) ConfineCursor(&clipRect);
    return;
  }
  if (!IsWindowEnabled()) return;
  mediaActive_ = 0;
  if (m_pCdAudioPlayer) m_pCdAudioPlayer->Pause(true);
  if (m_pMoviePlayer) m_pMoviePlayer->Pause();
  if (m_pSystemMixer) {
    m_pSystemMixer->ApplySavedLevel(WaveLine, false);
    if (m_pSystemMixer->HasLine(CdLine)) m_pSystemMixer->ApplySavedLevel(CdLine, true);
  }
  ConfineCursor(nullptr);
}

void CGameWnd::OnActivateApp(bool active) {
  if (active) {
    active_ = 1;
    appActivationPending_ = 1;
    g_gameClock.SetPaused(false);
  } else {
    active_ = 0;
    appActivationPending_ = 0;
    SetDisplayActive(false);
    SetMediaActive(false);
    g_gameClock.SetPaused(true);
    ScheduleAutomation();
  }
}

void CGameWnd::OnActivate(int state, bool minimized) {
  if (state == 0) {
    windowActivationPending_ = 0;
    return;
  }
  windowActivationPending_ = 1;
  if (appActivationPending_ && !minimized) {
    SetDisplayActive(true);
    SetMediaActive(true);
    appActivationPending_ = 0;
    windowActivationPending_ = 0;
  }
}

void CGameWnd::OnSize(int type, int width, int height) {
  const bool minimisedNow = type == kSizeMinimized;
  const uint8_t wasMinimisedToZero = minimisedToZero_;
  const uint8_t wasSized = sizedOnce_;
  minimisedToZero_ = (minimisedNow && width == 0 && height == 0) ? 1 : 0;
  sizedOnce_ = 1;
  if (appActivationPending_ && windowActivationPending_) SetDisplayActive(true);
  if (minimisedNow) return;
  if (!active_ || (displayModeState_ != 1 && wasSized && wasMinimisedToZero && !minimisedToZero_)) {
    if (theApp.FullScreen) ChangeDisplayMode(true, false);
    mediaActive_ = 1;
    for (int line : {static_cast<int>(SynthLine), static_cast<int>(CdLine)}) {
      if (!m_pSystemMixer || !m_pSystemMixer->HasLine(line)) continue;
      m_pSystemMixer->ReadLevel(line);
      m_pSystemMixer->SetLevel(line, theApp.MusicVolume);
    }
    if (m_pCdAudioPlayer) m_pCdAudioPlayer->Pause(false);
    if (m_pMoviePlayer && m_pMoviePlayer->GetState() == MoviePaused) m_pMoviePlayer->Play(this);
    active_ = 1;
    if (hasClipRect) ConfineCursor(&clipRect);
  }
  // The style and place are not forced back here: the platform keeps full screen itself, and a
  // window the player resized keeps its size.
}

// The player's window position, kept for the next start ("WndPos"): only a window the player
// placed counts, not one in full screen, inactive or minimised.
void CGameWnd::OnMove(int x, int y) {
  if (theApp.FullScreen || !active_ || IsMinimized()) return;
  theApp.WindowLeft = x;
  theApp.WindowTop = y;
}

void CGameWnd::PacedStep(long, uint32_t) {
  if (!IsWindowVisible() || IsMinimized()) return;
  if (!CursorOutsideClient()) return;
  if (g_inputState) {
    g_inputState->KeyUp(plat::VK_LBUTTON);
    g_inputState->KeyUp(plat::VK_RBUTTON);
  }
}

namespace {
// The answer to the quit question: a yes closes the window after all, a no keeps the button that
// answered from also advancing the message.
int QuitConfirmCallback(int result, void* user) {
  auto* wnd = static_cast<CGameWnd*>(user);
  if (!wnd) return 1;
  if (result == 1) {
    wnd->closing = 1;
    if (wnd->HasWindow()) wnd->PostClose();
  } else {
    LinkSetButtonGuard(wnd->Interpreter());
  }
  return 1;
}
}  // namespace

void CGameWnd::OnClose() {
  if (!closing && !MovieRunning()) {
    // A second close while the question is up is ignored; when the question cannot be asked (its
    // pictures are missing, and have said so) the window closes.
    if (IsScreenOpen(ScreenConfirm)) return;
    SetScreenMode(ScreenConfirm, ConfirmEndGameOnClose);
    if (ShowConfirmDialog(kQuitQuestion, QuitConfirmCallback, this)) return;
  }
  closing = 1;
  DestroyWindow();
}

void CGameWnd::OnDestroy() {
  ChangeDisplayMode(false, false);
  LinkWriteReadMessageList(m_pScriptInterpreter);
  destroyed = 1;
  hasClipRect = false;
  ConfineCursor(nullptr);
  // A movie that still runs is stopped as well: its events must not reach a window being
  // destroyed.
  m_deactivateArmed = 0;
  StopMediaForDestroy();
  g_gameClock.Shutdown();
  g_quitRequested = true;
}
