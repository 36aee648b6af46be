// The main window's subsystems: creation in the fixed order of window creation, deletion in the
// reverse order, and the periodic work of the main loop. A subsystem that is not part of the
// engine yet (the panels and system screens) keeps a null pointer, and what
// would use it does nothing.

#include <cstdio>
#include <string>
#include <vector>

#include "app/cursor_set.h"
#include "app/data_access.h"
#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/game_wnd_links.h"
#include "app/game_panel_host.h"
#include "app/game_screen_host.h"
#include "app/game_script_host.h"
#include "app/game_sound_host.h"
#include "app/game_system_screen_host.h"
#include "data/data_set.h"
#include "data/link_file_message.h"
#include "graphics/frame_anim_player.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "movie/movie_player.h"
#include "panels/message_window_set.h"
#include "platform/canvas.h"
#include "platform/cp932.h"
#include "save/save_file.h"
#include "screens/system_screen_stack.h"
#include "script/script_interpreter.h"
#include "sound/audio_device.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"
#include "sound/system_mixer.h"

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

constexpr const char* kNoAdpcm = "由于此环境无法使用 ADPCM 格式的文件，语音和音效可能无法播放。要继续吗？";
constexpr const char* kNoSound = "由于此环境无法使用 DirectSound，因此无法播放语音和音效。要继续吗？";
constexpr const char* kWarningTitle = "警告";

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

  // The movie player first; the CD-audio player and the mixer whose CD line its fades move come
  // before the audio device.
  m_pMoviePlayer = new CMoviePlayer(this);
  m_pCdAudioPlayer = new CCdAudioPlayer();
  m_pCdAudioPlayer->Init(this, theApp.CdDriveIndex, 2, 17);
  m_pSystemMixer = new CSystemMixer(&theApp);
  m_pSystemMixer->Open();
  m_pCdAudioPlayer->SetMixer(m_pSystemMixer);
  if (!CreateAudioDevice()) return -1;
  if (CSoundManager* sound = SoundManager(); sound && !theApp.EffectsOn) sound->MuteEffects(true);

  m_pScreenManager = new CScreenManager(theApp.MmxPresent);
  m_pScreenHost = new CGameScreenHost(*this);
  m_pScreenManager->SetHost(m_pScreenHost);
  m_pPanelHost = new CGamePanelHost(*this);
  if (!m_pScreenManager->CreateSurfaces(std::make_unique<CMessageWindowSet>(*m_pPanelHost))) {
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

  m_pSystemScreenHost = new CGameSystemScreenHost(*this);
  m_pSystemScreenStack = new CSystemScreenStack(*m_pPanelHost, *m_pSystemScreenHost);
  if (!m_pSystemScreenStack->Create()) {
    ShowMessageBox(kNoScreenPages, msgbox::IconStop);
    return -1;
  }

  g_gameClock.Start();
  return 0;
}

bool CGameWnd::CreateAudioDevice() {
  m_pSoundHost = new CGameSoundHost(*this);
  m_pAudioDevice = new CAudioDevice(m_pSoundHost);
  int32_t code = 0;
  const int status = m_pAudioDevice->Init(&code);
  const char* warning = nullptr;
  if ((status & 0x0F) == AudioNoAdpcm) {
    warning = kNoAdpcm;
  } else if ((status & 0x0F) == AudioNoDirectSound) {
    theApp.VoiceOn = 0;
    theApp.EffectsOn = 0;
    theApp.MusicOn = 1;
    warning = kNoSound;
  }
  if (!warning) return true;
  char text[512];
  std::snprintf(text, sizeof text, "%s ( CODE = %d:%x )", warning, status >> 4, static_cast<unsigned>(code & 0xFFFF));
  return ShowMessageBoxTitled(text, kWarningTitle, msgbox::YesNo) == msgbox::ResultYes;
}

CSoundManager* CGameWnd::SoundManager() const { return m_pAudioDevice ? m_pAudioDevice->SoundManager() : nullptr; }

void CGameWnd::DeleteSubsystems() {
  // Reverse order of creation, each pointer nulled at once: whatever a later deletion still
  // reaches through the main window finds null instead of a deleted object.
  // The screens go first: they stop their sound channels through the panels' host as they go.
  DeleteAndNull(m_pSystemScreenStack);
  DeleteAndNull(m_pSystemScreenHost);
  DeleteAndNull(m_pCursorSet);
  DeleteAndNull(m_pScriptInterpreter);
  DeleteAndNull(m_pScriptHost);
  // Whatever feeds the output stops before the output goes: the CD track first, then the sound
  // (its threads joined, the output closed), before the data it reads goes.
  if (m_pCdAudioPlayer) m_pCdAudioPlayer->Close();
  DeleteAndNull(m_pAudioDevice);
  DeleteAndNull(m_pSoundHost);
  CloseSaveFile();
  DeleteAndNull(m_pOtherData);
  DeleteAndNull(m_pVoiceData);
  DeleteAndNull(m_pEffectData);
  DeleteAndNull(m_pStreamData);
  DeleteAndNull(m_pMusicData);
  DeleteAndNull(m_pPictureData);
  DeleteAndNull(m_pScreenManager);
  DeleteAndNull(m_pPanelHost);
  DeleteAndNull(m_pScreenHost);
  // The mixer writes its saved levels back as it closes.
  if (m_pCdAudioPlayer) m_pCdAudioPlayer->Close();
  DeleteAndNull(m_pCdAudioPlayer);
  if (m_pSystemMixer) m_pSystemMixer->Close();
  DeleteAndNull(m_pSystemMixer);
  DeleteAndNull(m_pMoviePlayer);
}

bool CGameWnd::FrameAnimationRunning() const {
  return m_pScreenManager && m_pScreenManager->AnimPlayer().IsRunning();
}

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
  // The CD fade is part of the sound tick.
  TickSound(now);
  if (musicFadeWait && !fadeBusy) {
    CSoundManager* sound = SoundManager();
    const uint8_t kind = m_pScriptInterpreter ? m_pScriptInterpreter->GetMusicKind() : 0;
    if (kind == MusicKindDigital && sound && sound->IsPlaying(BgmChannel)) {
      // At once, unless the command left a fade time for it.
      sound->Stop(BgmChannel, false);
    } else if (kind == MusicKindCdAudio && m_pCdAudioPlayer && m_pCdAudioPlayer->IsOpen()) {
      m_pCdAudioPlayer->Stop();
    } else {
      musicFadeWait = 0;
      menuAllowed = savedMenuAllowed;
      CompleteScriptCommand();
    }
  }
  if (active_ && m_pSystemScreenStack) m_pSystemScreenStack->Update(g_gameClock.now);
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

void CGameWnd::TickSound(uint32_t now) {
  // The sound is rendered up to now first (headless), so the CD fade reads the sound clock at now.
  if (CSoundManager* sound = SoundManager()) sound->Sync();
  if (m_pCdAudioPlayer) m_pCdAudioPlayer->FadeTick(now);
  if (UpdateSoundChannels(now)) RefreshWaitCursor();
  if (m_pScriptInterpreter) m_pScriptInterpreter->PollTransitionMusicWait();
}

bool CGameWnd::UpdateSoundChannels(uint32_t now) {
  CSoundManager* sound = SoundManager();
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (!sound) return false;
  // The fades run on the sound's own clock; `now` of the game clock is not theirs.
  sound->FadeTick(now);
  if (!interp) return false;
  bool changed = false;
  if (!sound->IsPlaying(BgmChannel)) interp->SetChannelState(BgmChannel, 0);
  for (int c = 0; c < 32; ++c) {
    if (sound->IsPlaying(c) || interp->GetChannelState(c) != 4) continue;
    interp->SetChannelState(c, 0);
    sound->Stop(c, false);
    changed = true;
    if (interp->GetLoopingChannel() == c) {
      interp->SetLoopingChannel(-1);
      CompleteScriptCommand();
    }
  }
  if (interp->GetVoiceFlag() != 0 && !sound->IsPlaying(VoiceChannel)) {
    interp->SetChannelState(VoiceChannel, 1);
    if (interp->GetVoiceFlag() == 2) CompleteScriptCommand();
    interp->SetVoiceFlag(0);
    changed = true;
  }
  return changed;
}

void CGameWnd::ClickAdvance() {
  CSoundManager* sound = SoundManager();
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (sound && interp) {
    bool changed = false;
    if (interp->SameVoiceName() && sound->IsPlaying(VoiceChannel)) {
      interp->SetChannelState(VoiceChannel, 1);
      sound->Stop(VoiceChannel, false);
      if (interp->GetVoiceFlag() == 2) CompleteScriptCommand();
      interp->SetVoiceFlag(0);
      changed = true;
    }
    const int waited = interp->GetLoopingChannel();
    if (waited >= 0 && sound->IsPlaying(waited)) {
      sound->Stop(waited, false);
      interp->SetLoopingChannel(-1);
      CompleteScriptCommand();
      changed = true;
    }
    if (changed) RefreshWaitCursor();
  }
  if (MovieRunning()) EndMovie(true);
}

void CGameWnd::StopMediaForDestroy() {
  if (CSoundManager* sound = SoundManager()) sound->Stop(BgmChannel, false);
  // Paused or running, the movie stops: its sound must not outlive the window.
  if (m_pMoviePlayer) m_pMoviePlayer->Stop();
  // The levels the game set go back to what the mixer held when the game opened it.
  if (m_pSystemMixer) {
    m_pSystemMixer->ApplySavedLevel(WaveLine, false);
    if (m_pSystemMixer->HasLine(SynthLine)) m_pSystemMixer->ApplySavedLevel(SynthLine, false);
    if (m_pSystemMixer->HasLine(CdLine)) m_pSystemMixer->ApplySavedLevel(CdLine, true);
  }
}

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
  // While a system screen is open the window shows its canvas, the game frozen beneath.
  if (AnyScreenOpen()) {
    m_pSystemScreenStack->Paint(&dc, &r);
    return;
  }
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
