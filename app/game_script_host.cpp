/*
 * Carries out the interpreter's requests on the main window and its helpers: screens, cursors,
 * data sets, sound channels, choices, movies and outside programs. Most methods fetch the helper,
 * test it and forward the call; without the helper a command does nothing and a question gets
 * false, 0, null or an empty result. The longer paths are ReopenDataSet, which replaces a whole
 * archive object, and RunProgram, which puts the game aside, waits and then restores window and
 * sound. Settings and random numbers come from the global application object, and times from the
 * shared game clock.
 */
#include "app/game_script_host.h"

#include "app/cursor_set.h"
#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/input_state.h"

#include "data/data_set.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "movie/movie_player.h"
#include "sound/sound_manager.h"
#include "sound/system_mixer.h"
#include "platform/application.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"

GameSettings& CGameScriptHost::Settings() { return theApp; }
CScreenManager* CGameScriptHost::ScreenManager() { return wnd_.ScreenManager(); }

// Asked of the screen manager on each call; before one exists there is no scroll to skip.
bool CGameScriptHost::ScrollSkipRequested() {
  return wnd_.ScreenManager() && wnd_.ScreenManager()->ScrollSkipRequested();
}

bool CGameScriptHost::ScrollViewActive() {
  return wnd_.ScreenManager() && wnd_.ScreenManager()->IsScrollViewActive();
}

bool CGameScriptHost::BeginMusicScreenFade() {
  // The old value has to be saved before the next line clears it, or the 0 would be saved instead.
  // For the same reason a second fade must not begin before the saved value has been put back.
  wnd_.savedMenuAllowed = wnd_.menuAllowed;
  wnd_.menuAllowed = 0;
  // The screen host's ClearFadeBusy takes this flag down again; musicFadeWait is a separate flag
  // that it does not touch.
  wnd_.fadeBusy = 1;
  wnd_.musicFadeWait = 1;
  return true;
}

int CGameScriptHost::ShowMessageBox(const std::string& text, unsigned flags) {
  return wnd_.ShowMessageBox(text, flags);
}

void CGameScriptHost::RequestClose() { wnd_.PostClose(); }
void CGameScriptHost::SetMenuAllowed(uint8_t b) { wnd_.menuAllowed = b; }
void CGameScriptHost::SetQuickSaveAllowed(uint8_t b) { wnd_.quickSaveAllowed = b; }
void CGameScriptHost::SetQuickLoadAllowed(uint8_t b) { wnd_.quickLoadAllowed = b; }
void CGameScriptHost::ActivateMainWindow() {
  // HasWindow is asked first, because the CGameWnd object can exist without a platform window.
  if (wnd_.HasWindow()) wnd_.SetForeground();
}

void CGameScriptHost::SetCursorShape(int32_t id) {
  if (wnd_.CursorSet()) wnd_.CursorSet()->SetBase(id);
}

void CGameScriptHost::ClearCursorOverride() {
  if (wnd_.CursorSet()) wnd_.CursorSet()->ClearOverride();
}

bool CGameScriptHost::OpenSaveScreen() { return wnd_.OpenSaveScreen(); }
bool CGameScriptHost::OpenLoadScreen() { return wnd_.OpenLoadScreen(); }
bool CGameScriptHost::OpenSettingsScreen() { return wnd_.OpenSettingsScreen(); }
bool CGameScriptHost::OpenTitleScreen(int32_t variable) { return wnd_.OpenTitleScreen(variable); }
bool CGameScriptHost::ShowConfirmDialog(const std::string& message, ConfirmCallback callback, void* user) {
  return wnd_.ShowConfirmDialog(message.c_str(), callback, user);
}
bool CGameScriptHost::IsScreenOpen(int32_t index) { return wnd_.IsScreenOpen(index); }
void CGameScriptHost::SetScreenMode(int32_t index, int32_t mode) { wnd_.SetScreenMode(index, mode); }
void CGameScriptHost::SetMessageWindowState(int state) { wnd_.SetMessageWindowState(state); }

bool CGameScriptHost::LoadCursor(int32_t number, const std::string& name) {
  return wnd_.CursorSet() && wnd_.CursorSet()->Load(number, name);
}
int32_t CGameScriptHost::CurrentCursorSlot() {
  // Without a cursor set the caller gets the same "no slot" value that the set itself defines, so
  // it needs no special case.
  return wnd_.CursorSet() ? wnd_.CursorSet()->Current() : CCursorSet::kNoSlot;
}
void CGameScriptHost::ClipCursor(const GameRect* rect) { wnd_.SetClipRect(rect); }
void CGameScriptHost::SetCursorPos(int32_t x, int32_t y) { plat::SetCursorPos(x, y); }

namespace {
// The set is deleted before the new one is made: nothing reads the old one meanwhile.
template <typename Set>
Set* Reopened(Set*& slot, const std::string& base, int32_t cacheEntries, bool sequential) {
  // Deleting a null pointer does nothing, so the first opening takes the same path as a later one.
  // The slot is a reference to the window's own member, which therefore points to the new set once
  // this is done.
  delete slot;
  slot = new Set();
  slot->Open(base, cacheEntries, sequential);
  return slot;
}
}  // namespace

// Replaces one of the window's data sets and opens the new one on the given base. The old set is
// gone even when the opening fails: the window then holds a set that is not open, and the result
// is false. Pointers to the old set taken earlier must not be used after this call.
bool CGameScriptHost::ReopenDataSet(GameDataSet which, const std::string& base, int32_t cacheEntries) {
  CDataSetBase* set = nullptr;
  switch (which) {
    case GameDataSet::Pictures: {
      CPictureDataSet* pictures = new CPictureDataSet();
      // The reporter captures the window through this local reference and not the host, so it
      // depends only on the window's lifetime.
      CGameWnd& wnd = wnd_;
      // Installed before Open, so that trouble met while opening can already be reported to the
      // player.
      pictures->SetMessageReporter([&wnd](const std::string& text) { wnd.ShowMessageBox(text, msgbox::Ok); });
      delete wnd_.m_pPictureData;
      wnd_.m_pPictureData = pictures;
      pictures->Open(base, cacheEntries, false);
      set = pictures;
      break;
    }
    case GameDataSet::Effects: set = Reopened(wnd_.m_pEffectData, base, cacheEntries, false); break;
    case GameDataSet::Music: set = Reopened(wnd_.m_pMusicData, base, cacheEntries, false); break;
    case GameDataSet::Voices: set = Reopened(wnd_.m_pVoiceData, base, cacheEntries, false); break;
    // The one set opened with the sequential flag on; the others pass false.
    case GameDataSet::Stream: set = Reopened(wnd_.m_pStreamData, base, cacheEntries, true); break;
    case GameDataSet::Other: set = Reopened(wnd_.m_pOtherData, base, cacheEntries, false); break;
  }
  // A value outside the enumeration leaves set null and gives false.
  return set && set->IsOpen();
}

bool CGameScriptHost::MakeThumbnail(uint8_t* pixels, int32_t page) {
  // The pixel buffer comes from the caller without a length, so only null can be refused here; its
  // size has to be right already.
  if (!wnd_.ScreenManager() || !pixels) return false;
  wnd_.ScreenManager()->MakeThumbnail(pixels, page);
  return true;
}

std::vector<uint8_t> CGameScriptHost::SaveGraphicsLog() {
  if (wnd_.ScreenManager()) return wnd_.ScreenManager()->SaveGraphicsLog();
  // An empty log is the answer when there is no screen manager, so the caller needs no separate
  // failure path.
  return {};
}

bool CGameScriptHost::AnyScreenOpen() { return wnd_.AnyScreenOpen(); }
void CGameScriptHost::NotifyGameLoaded() { wnd_.NotifyGameLoaded(); }
void CGameScriptHost::SetScreenPictureName(int32_t index, int32_t slot, const std::string& name) {
  wnd_.SetScreenPictureName(index, slot, name.c_str());
}
int CGameScriptHost::GetMessageWindowState() { return wnd_.GetMessageWindowState(); }

int32_t CGameScriptHost::GetShownTextLength() {
  return wnd_.ScreenManager() ? wnd_.ScreenManager()->GetShownTextLength() : 0;
}

void CGameScriptHost::SetShownTextLength(int32_t value) {
  if (wnd_.ScreenManager()) wnd_.ScreenManager()->SetShownTextLength(value);
}

void CGameScriptHost::StopMessageWaiting() {
  if (wnd_.ScreenManager()) wnd_.ScreenManager()->StopMessageWaiting();
}

void CGameScriptHost::CloseAllMessageWindows() {
  if (wnd_.ScreenManager()) wnd_.ScreenManager()->CloseAllMessageWindows();
}

void CGameScriptHost::CloseAllChoiceModes() {
  if (wnd_.ScreenManager()) wnd_.ScreenManager()->CloseAllChoiceModes();

}

bool CGameScriptHost::HasSoundManager() { return wnd_.SoundManager() != nullptr; }
bool CGameScriptHost::IsChannelPlaying(int channel) {
  CSoundManager* sound = wnd_.SoundManager();
  return sound && sound->IsPlaying(channel);
}
bool CGameScriptHost::IsChannelLooped(int channel) {
  CSoundManager* sound = wnd_.SoundManager();
  return sound && sound->GetLoopFlag(channel) != 0;
}
// Stopping without a sound manager does nothing, so the script may ask for it at any time.
void CGameScriptHost::StopChannel(int channel, bool release) {
  if (CSoundManager* sound = wnd_.SoundManager()) sound->Stop(channel, release);
}

bool CGameScriptHost::VoiceArchiveExists() { return theApp.VoiceArchiveExists(); }
CAudioDevice* CGameScriptHost::AudioDevice() { return wnd_.AudioDevice(); }
CSoundManager* CGameScriptHost::SoundManager() { return wnd_.SoundManager(); }
CCdAudioPlayer* CGameScriptHost::CdAudioPlayer() { return wnd_.GetCdAudioPlayer(); }
CSystemMixer* CGameScriptHost::SystemMixer() { return wnd_.GetSystemMixer(); }
CDataSet* CGameScriptHost::SoundData(SoundDataSet which) {
  switch (which) {
    case SoundDataSet::Effect: return wnd_.EffectData();
    case SoundDataSet::Voice: return wnd_.VoiceData();
    case SoundDataSet::Stream: return wnd_.StreamData();
  }
  // Reached only by a value that names none of the three sets.
  return nullptr;
}
void CGameScriptHost::SetCursorOverride(int32_t value) {
  if (CCursorSet* cursors = wnd_.CursorSet()) cursors->SetOverride(value);
}
void CGameScriptHost::RepaintScreen() { wnd_.RepaintRect(nullptr, false); }
bool CGameScriptHost::WindowClosing() { return wnd_.closing != 0; }
// Uses the clock's stored time and not a fresh reading, as the screen host does, so ticks from
// both sides follow the same time.
void CGameScriptHost::TickSound() { wnd_.TickSound(g_gameClock.now); }
// The answer comes from the game's recorded input state, and is false before that object exists.
// IsKeyHeldNow below asks the platform directly instead.
bool CGameScriptHost::IsKeyDown(int vk) { return g_inputState && g_inputState->IsDown(static_cast<uint32_t>(vk)); }
bool CGameScriptHost::IsKeyHeldNow(int vk) { return plat::KeyHeldNow(vk); }
uint32_t CGameScriptHost::Now() { return g_gameClock.now; }
std::string CGameScriptHost::ProgramFolder() { return theApp.ProgramFolder; }
plat::CrtRandom& CGameScriptHost::Random() { return theApp.Random; }

namespace {
// The command line the scenario's program gets, as separate arguments: it is made of numbers and
// the "/PARA" word, or of the scenario's own text, and is never given to a shell.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      // Empty words are dropped, so runs of blanks make no empty arguments: "/PARA 3  7" gives
      // "/PARA", "3" and "7". Quotes have no special meaning, so an argument cannot contain a
      // blank.
      if (!word.empty()) args.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  // The last word has no blank after it and is added here.
  if (!word.empty()) args.push_back(word);
  return args;
}
}  // namespace

// Runs a program and returns once it has ended or the game is closing. The steps pair up around
// the wait: boxUp is set and restored, mixer levels are read and written back, the window is
// hidden and shown. The result tells whether the program was started.
bool CGameScriptHost::RunProgram(const std::string& path, const std::string& commandLine, uint32_t& exitCode) {
  std::optional<std::string> program = plat::ResolvePath(path);
  // Tested before anything is changed, so this early return has nothing to restore.
  if (!program) return false;
  // A bare name would be looked for on PATH; the program is the one in the game folder.
  if (program->find('/') == std::string::npos) *program = "./" + *program;
  // While the program runs the game's own input is suspended (full screen) or the window is out
  // of the way (window mode); messages keep being dispatched so the window stays alive.
  const bool fullScreen = theApp.FullScreen != 0;
  // Remembered because a message box may already be up: putting back a plain 0 afterwards would
  // lose that.
  const uint8_t boxUp = wnd_.boxUp;
  CSystemMixer* mixer = wnd_.GetSystemMixer();
  // The value -1 marks a level that was not read. It stays for a missing mixer or line, and for
  // all three in window mode.
  int levels[3] = {-1, -1, -1};  // the wave, synthesizer and CD lines
  if (fullScreen) {
    wnd_.boxUp = 1;
    for (int line = WaveLine; line <= CdLine; ++line)
      if (mixer && mixer->HasLine(line)) levels[line] = mixer->GetLevel(line);
  } else if (wnd_.HasWindow()) {
    // Hidden only in window mode; the Show after the wait is made in both modes.
    wnd_.Hide();
  }
  plat::Application* app = plat::Application::Current();
  // A close the player confirms meanwhile ends the game; the program goes on by itself.
  const bool started = plat::RunProgramAndWait(
      *program, SplitCommandLine(commandLine),
      [this, app] {
        // Messages handled here can close or destroy the window, which is why the next line looks
        // at its state again each time.
        if (app) app->DispatchPending();
        // True keeps the wait going; it turns false as soon as the window is gone or closing.
        return wnd_.HasWindow() && !wnd_.closing;
      },
      exitCode);
  // The other program may have taken the sound device: the output starts again at 44100 Hz.
  if (CSoundManager* sound = wnd_.SoundManager()) {
    // Shutdown comes before Init so that the device is opened anew. This is done even when the
    // program could not be started.
    sound->Shutdown();
    sound->Init(44100);
  }
  for (int line = WaveLine; line <= CdLine; ++line) {
    // A level of 0 or more was read through the mixer, so this test also guarantees that mixer is
    // not null below.
    if (levels[line] < 0) continue;
    // The wave line is set to 255 whatever was read, the others get their earlier level back. With
    // levels 180, 90 and -1, the wave line gets 255, the synthesizer 90, and the CD line is
    // skipped.
    mixer->SetAndSaveLevel(line, line == WaveLine ? 255 : levels[line]);
    mixer->ApplySavedLevel(line, true);
  }
  // Put back only where it was changed, so in window mode a value altered during the wait is kept.
  if (fullScreen) wnd_.boxUp = boxUp;
  // Asked again because the window may have been destroyed while messages were dispatched.
  if (wnd_.HasWindow()) {
    wnd_.Show();
    wnd_.SetForeground();
  }
  return started;
}

bool CGameScriptHost::OpenDocument(const std::string& text) {
  std::string target = text;
  // A colon anywhere decides: "mailto:name" is handed on unchanged, while "manual.htm" is looked
  // up as ".\manual.htm".
  const bool address = text.find(':') != std::string::npos;  // http:, https:, mailto:
  if (!address) {
    // A document named by the scenario lies in the game folder.
    const std::optional<std::string> resolved = plat::ResolvePath(".\\" + text);
    // A document that cannot be found gives false and nothing is opened.
    if (!resolved) return false;
    target = *resolved;
  }
  return plat::OpenDocument(target);
}

// ---- Choice hotspots -------------------------------------------------------------------------

void CGameScriptHost::DefineHotspot(int slot, const HotspotRecord& record) { wnd_.DefineHotspot(slot, record); }
void CGameScriptHost::SetHotspotNavigation(int slot, const NavigationRecord& record) {
  wnd_.SetHotspotNavigation(slot, record);
}
// The window's call reports nothing back, so the result here is true in every case.
bool CGameScriptHost::BeginChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed,
                                  bool flag) {
  wnd_.BeginChoice(indexVariable, keyVariable, count, cancelAllowed, flag);
  return true;
}
void CGameScriptHost::EndChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed,
                                bool releasedMode) {
  wnd_.EndChoice(indexVariable, keyVariable, count, cancelAllowed, releasedMode);
}
void CGameScriptHost::ResetKeyboardSelection(int32_t defaultHotspot) { wnd_.ResetKeyboardSelection(defaultHotspot); }
bool CGameScriptHost::LoadHitMap(const std::string& name, int32_t x, int32_t y) { return wnd_.LoadHitMap(name, x, y); }
void CGameScriptHost::FreeHitMap() { wnd_.FreeHitMap(); }
// The array only carries the nine numbers across the interface; their order is the window's
// parameter order and must not be changed on one side alone.
void CGameScriptHost::PaintHitMap(const std::array<int32_t, 9>& v) {
  wnd_.PaintHitMap(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// ---- The movie player ----

bool CGameScriptHost::HasMoviePlayer() { return wnd_.MoviePlayer() != nullptr; }

void CGameScriptHost::SetMovieRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (CMoviePlayer* movie = wnd_.MoviePlayer()) movie->SetRect(x, y, width, height);
}

bool CGameScriptHost::OpenMovie(const std::string& path) {
  CMoviePlayer* movie = wnd_.MoviePlayer();
  return movie && movie->Open(path);
}

void CGameScriptHost::SetMovieVolume(uint8_t volume) {
  if (CMoviePlayer* movie = wnd_.MoviePlayer()) movie->SetVolume(volume);
}

// The window's place among the others is the window manager's; the movie plays in it.
bool CGameScriptHost::PlayMovie() {
  CMoviePlayer* movie = wnd_.MoviePlayer();
  // The movie gets the main window to play in; false means there is no player or it could not
  // start.
  return movie && movie->Play(&wnd_);
}

void CGameScriptHost::ShowMovieCursor(int32_t number) {
  // Goes to the cursor set and not to the movie player, so it works without a player too.
  if (wnd_.CursorSet()) wnd_.CursorSet()->ShowTemporary(number);
}
