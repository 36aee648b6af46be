// The main window's menu commands (from the accelerator keys, the message windows' buttons and
// the window's own posts), the message windows' one state as the rest of the program sees it,
// skip and read skip, the backlog keys, and the return to the title.

#include <cstdio>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "core/menu_commands.h"
#include "app/cursor_set.h"
#include "graphics/frame_anim_player.h"
#include "graphics/screen_manager.h"
#include "movie/movie_player.h"
#include "platform/cd_audio.h"
#include "platform/files.h"
#include "platform/system.h"
#include "script/script_interpreter.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"

namespace {
// The thread-priority request (WM_USER + 5): levels 0..4.
constexpr uint32_t kSetPriorityMessage = plat::WM_USER + 5;
// Stops the music and forgets it in the interpreter (WM_USER + 0x41).
constexpr uint32_t kStopMusicMessage = plat::WM_USER + 0x41;
constexpr uint32_t kMouseMoveMessage = 0x0200;
}  // namespace

// ---- Commands --------------------------------------------------------------------------------

intptr_t CGameWnd::OnUserMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == menucmd::kCommandMessage) OnCommand(static_cast<uint32_t>(wParam & 0xFFFF));
  // The move the screen stack posts when its last screen closes: the point is packed 16 + 16.
  if (msg == kMouseMoveMessage)
    OnMouseMove(static_cast<uint32_t>(wParam), static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
  if (msg == kSetPriorityMessage) SetThreadPriorityLevel(static_cast<int>(wParam));
  // CD audio: a play that reached its end loops or stops; a fade-out that ended stops.
  if (msg == plat::kMciNotifyMessage && wParam == plat::kMciNotifySuccessful && m_pCdAudioPlayer &&
      m_pCdAudioPlayer->IsOpen() && m_pCdAudioPlayer->IsCurrentPlay(lParam))
    m_pCdAudioPlayer->OnNotify();
  if (msg == CdFadeEndMessage && m_pCdAudioPlayer) m_pCdAudioPlayer->Stop();
  if (msg == MovieEventMessage) OnMovieEvent();
  if (msg == kStopMusicMessage) {
    if (CSoundManager* sound = SoundManager()) sound->Stop(BgmChannel, false);
    if (m_pScriptInterpreter) m_pScriptInterpreter->SetChannelState(BgmChannel, 0);
  }
  return 0;
}

void CGameWnd::PostCommand(uint32_t id) {
  if (HasWindow()) {
    PostMessage(menucmd::kCommandMessage, id, 0);
  } else {
    OnCommand(id);  // no queue without a window
  }
}

void CGameWnd::OnCommand(uint32_t id) {
  CScriptInterpreter* interp = m_pScriptInterpreter;
  switch (id) {
    case menucmd::ToggleMessageWindow:
      ToggleMessageWindow();
      break;
    case menucmd::FullScreen:
      if (!closing) SetFullScreen(theApp.FullScreen ? 0 : 1, false);
      break;
    case menucmd::LoadSys:
      RequestSystemScript("LOADSYS");
      break;
    case menucmd::SaveSys:
      RequestSystemScript("SAVESYS");
      break;
    case menucmd::Help:
      OnHelp();
      break;
    case menucmd::Skip:
      SkipControl(0);
      break;
    case menucmd::ReadSkip:
      OnReadSkipCommand();
      break;
    case menucmd::Backlog:
      if (!closing && interp && interp->GetMainFlag() == 1) OpenBacklogIfAny();
      break;
    case menucmd::Auto:
      if (!closing && interp) interp->SetAutoMode(!interp->IsAutoMode());
      break;
    default:
      break;  // the ignored ids, and any other
  }
}

void CGameWnd::RequestSystemScript(const char* name) {
  if (closing || theApp.SystemCommandsAllowed != 1 || !m_pScriptInterpreter) return;
  // The next step calls the script; a running wait ends first.
  m_pScriptInterpreter->RequestScriptCall(name);
}

// The help file opens in the desktop's viewer, looked for in the data folder. The folder is never
// made the current one: other threads open files by relative paths meanwhile.
void CGameWnd::OnHelp() {
  if (closing || theApp.HelpFile.empty()) return;
  const std::string& name = theApp.HelpFile;
  if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
    std::fprintf(stderr, "quorvane: the help file name %s is refused\n", name.c_str());
    return;
  }
  const std::optional<std::string> path = plat::ResolvePath(theApp.DataDir + name);
  if (!path || !plat::OpenDocument(*path))
    std::fprintf(stderr, "quorvane: the help file %s cannot be opened\n", name.c_str());
}

// ---- The message windows' state --------------------------------------------------------------

// One state for the whole program, the windows' own: 1 shown, 2 hidden by the player, 0 none.
int CGameWnd::GetMessageWindowState() const {
  return m_pScreenManager ? m_pScreenManager->GetMessageWindowsVisibility() : 0;
}

void CGameWnd::SetMessageWindowState(int state) {
  if (m_pScreenManager) m_pScreenManager->SlideHideAllMessageWindows(state == kWindowsHidden ? 1 : 0);
  if (HasWindow()) SetForeground();
}

void CGameWnd::ToggleMessageWindow() {
  if (closing || !m_pScreenManager) return;
  m_pScreenManager->SlideHideAllMessageWindows(GetMessageWindowState() == kWindowsShown ? 1 : 0);
}

// ---- Skip ------------------------------------------------------------------------------------

// mode 1: Ctrl pressed, -1: Ctrl released, 0: the skip command.
void CGameWnd::SkipControl(int mode) {
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (!interp || closing) return;
  const bool skipping = interp->IsSkipping(true);
  if (GetMessageWindowState() != kWindowsShown) {
    if (mode == -1) {
      interp->SetCtrlHeld(false);
      return;
    }
    if (!skipping) ToggleMessageWindow();
  }
  if (mode == 1) {
    interp->SetCtrlHeld(true);
  } else if (mode == -1) {
    interp->SetCtrlHeld(false);
    return;
  } else {
    interp->SetSkip(!skipping);
    if (skipping) return;
  }
  StopVoice();
}

void CGameWnd::OnReadSkipCommand() {
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (closing || !interp) return;
  const uint8_t bits = interp->GetSkipBits();
  interp->SetSkipBits(static_cast<uint8_t>(bits ^ 2));
  if ((bits & 2) == 0) {
    interp->SetSkip(false);
    StopVoice();
  }
  if (GetMessageWindowState() != kWindowsShown) ToggleMessageWindow();
}

// The voice stops with a skip.
void CGameWnd::StopVoice() {
  CSoundManager* sound = SoundManager();
  if (sound && sound->IsPlaying(VoiceChannel)) sound->Stop(VoiceChannel, false);
}

// ---- Backlog ---------------------------------------------------------------------------------

void CGameWnd::OpenBacklogFromInput() {
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (closing || !interp || interp->GetMainFlag() == 0) return;
  if (m_pScreenManager && m_pScreenManager->IsBacklogAvailable()) OpenBacklogIfAny();
}

void CGameWnd::OpenBacklogIfAny() {
  if (m_pScreenManager && m_pScreenManager->IsBacklogAvailable()) OpenBacklogScreen();
}

// ---- Title -----------------------------------------------------------------------------------

void CGameWnd::ReturnToTitle() {
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (interp) interp->ClearClickPending();
  if (m_pScreenManager) m_pScreenManager->AnimPlayer().Stop();
  if (CSoundManager* sound = SoundManager()) {
    for (int c = 0; c < 32; ++c) sound->Stop(c, false);
    if (m_pCursorSet) m_pCursorSet->ClearOverride();
  }
  if (MovieRunning()) EndMovie(false);
  hotspotMode = 0;
  if (m_pScreenManager) {
    m_pScreenManager->CloseAllMessageWindows();
    m_pScreenManager->CloseAllChoiceModes();
  }
  if (interp) interp->StartScript("TITLE");
}

