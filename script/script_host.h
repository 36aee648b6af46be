#pragma once
// What the interpreter needs from the rest of the program: the main window, the settings, the
// screens, the sound manager, the clock and input, and the platform's program runner. The main
// window's implementation is app/game_script_host.h; tests put in their own. Every operation
// has a harmless default so that a host answers only what it knows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/hotspot_records.h"
#include "core/game_rect.h"
#include "core/system_screens.h"
#include "platform/system.h"
#include "save/save_file.h"

struct GameSettings;
class CScreenManager;
class CAudioDevice;
class CSoundManager;
class CCdAudioPlayer;
class CSystemMixer;
class CDataSet;

// The data sets sounds come from.
enum class SoundDataSet { Effect, Voice, Stream };

// The main window's data sets that the script may open again on another name.
enum class GameDataSet { Pictures, Effects, Music, Voices, Stream, Other };

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // Settings (`theApp` in the program).
  virtual GameSettings& Settings() = 0;
  // The script data set's base path (SaveDir + ScriptSetName, e.g. ".\CHT").
  virtual std::string ScriptSetBase();

  // Main window.
  virtual bool AnyScreenOpen() { return false; }
  virtual void NotifyGameLoaded() {}
  // A message box titled with the game title (flags and results of core/message_box.h).
  virtual int ShowMessageBox(const std::string& text, unsigned flags);
  virtual void RequestClose() {}  // WM_CLOSE to the main window: it asks the quit question
  virtual int GetMessageWindowState() { return 1; }  // 2 = hidden
  virtual void SetMenuAllowed(uint8_t) {}
  virtual void SetQuickSaveAllowed(uint8_t) {}
  virtual void SetQuickLoadAllowed(uint8_t) {}
  virtual uint8_t GetMainFlag() { return mainFlag_; }  // backlog allowed
  virtual void SetMainFlag(uint8_t b) { mainFlag_ = b; }
  virtual std::string GetThumbnailPictureName() { return thumbnailName_; }
  virtual void SetThumbnailPictureName(const std::string& name) { thumbnailName_ = name; }
  virtual void ActivateMainWindow() {}

  // The main window's choice hotspots: the records and navigation table (slot 0..63), the choice
  // (BeginChoice false: nothing will end it, and the command completes at once) and the hit map.
  virtual void DefineHotspot(int /*slot*/, const HotspotRecord&) {}
  virtual void SetHotspotNavigation(int /*slot*/, const NavigationRecord&) {}
  virtual bool BeginChoice(int32_t /*indexVariable*/, int32_t /*keyVariable*/, int /*count*/, bool /*cancelAllowed*/,
                           bool /*flag*/) {
    return false;
  }
  virtual void EndChoice(int32_t /*indexVariable*/, int32_t /*keyVariable*/, int /*count*/, bool /*cancelAllowed*/,
                         bool /*releasedMode*/) {}
  virtual void ResetKeyboardSelection(int32_t /*defaultHotspot*/) {}
  virtual bool LoadHitMap(const std::string& /*name*/, int32_t /*x*/, int32_t /*y*/) { return false; }
  virtual void FreeHitMap() {}
  // page, left, top, width, height, x0, y0, value, keep
  virtual void PaintHitMap(const std::array<int32_t, 9>& /*values*/) {}

  // Cursor set.
  virtual void SetCursorShape(int32_t) {}
  virtual void ClearCursorOverride() {}

  // ---- The system commands: screens, cursors, data sets ----
  // The system screens (the main window's forwarders); each answers false when nothing opened.
  virtual bool OpenSaveScreen() { return false; }
  virtual bool OpenLoadScreen() { return false; }
  virtual bool OpenSettingsScreen() { return false; }
  virtual bool OpenTitleScreen(int32_t /*variable*/) { return false; }
  // Opens the confirmation screen with the kind set before by SetScreenMode (3, kind); the
  // callback gets the answer when it closes. False when it did not open (the callback never comes).
  virtual bool ShowConfirmDialog(const std::string& /*message*/, ConfirmCallback, void* /*user*/) { return false; }
  virtual bool IsScreenOpen(int32_t /*index*/) { return false; }
  // CGameWnd::SetMessageWindowState: 2 hides the message windows, 1 shows them.
  virtual void SetMessageWindowState(int /*state*/) {}
  // The cursor set: a cursor file of the "DATA" set into a number's slot (false when it cannot
  // be had), and the slot last shown (-1 for none).
  virtual bool LoadCursor(int32_t /*number*/, const std::string& /*name*/) { return false; }
  virtual int32_t CurrentCursorSlot() { return -1; }
  // The pointer confined to a client rectangle, kept as the main window's clip rectangle; null
  // frees it. SetCursorPos moves the pointer to a client point.
  virtual void ClipCursor(const GameRect* /*rect*/) {}
  virtual void SetCursorPos(int32_t /*x*/, int32_t /*y*/) {}
  // Deletes the main window's data set and makes it again on base with that many cache entries;
  // false when the new set has no member (a host without data sets has none).
  virtual bool ReopenDataSet(GameDataSet /*which*/, const std::string& /*base*/, int32_t /*cacheEntries*/) {
    return false;
  }

  // The screen manager the display commands draw through; null while there is none.
  virtual CScreenManager* ScreenManager() { return nullptr; }
  // The main window holds the menu back and marks the screen fade and the music fade that the
  // periodic update waits for before it completes the command. False without a main window.
  virtual bool BeginMusicScreenFade() { return false; }

  // Screen manager. MakeThumbnail fills 112 x 84 x 3 bytes (B, G, R, top-down) from a page and
  // returns false when it cannot (the thumbnail then stays black).
  virtual bool MakeThumbnail(uint8_t* pixels, int32_t page);
  virtual std::vector<uint8_t> SaveGraphicsLog() { return {}; }
  virtual int32_t GetShownTextLength() { return 0; }
  virtual void SetShownTextLength(int32_t) {}
  virtual void StopMessageWaiting() {}
  virtual void CloseAllMessageWindows() {}
  virtual void CloseAllChoiceModes() {}
  virtual bool ScrollSkipRequested() { return false; }
  virtual bool ScrollViewActive() { return false; }
  virtual void SetScreenMode(int32_t, int32_t) {}
  virtual void SetScreenPictureName(int32_t, int32_t, const std::string&) {}

  // Sound manager (channel 32 is the voice).
  virtual bool HasSoundManager() { return false; }
  virtual bool IsChannelPlaying(int) { return false; }
  virtual bool IsChannelLooped(int) { return false; }
  virtual void StopChannel(int /*channel*/, bool /*release*/) {}
  virtual bool VoiceArchiveExists() { return false; }
  // The main window's audio device (whose channel manager plays every sound), CD-audio player and
  // mixer, and the data sets "SE", "VOICE" and "WMSC"; each null while there is none.
  virtual CAudioDevice* AudioDevice() { return nullptr; }
  virtual CSoundManager* SoundManager() { return nullptr; }
  virtual CCdAudioPlayer* CdAudioPlayer() { return nullptr; }
  virtual CSystemMixer* SystemMixer() { return nullptr; }
  virtual CDataSet* SoundData(SoundDataSet) { return nullptr; }
  // CCursorSet::SetOverride (the wait cursor while a sound or voice is waited for).
  virtual void SetCursorOverride(int32_t) {}
  // CGameWnd::RepaintRect of the whole screen without erasing.
  virtual void RepaintScreen() {}
  // True while the main window is being closed.
  virtual bool WindowClosing() { return false; }
  // The sound part of the periodic update (CGameWnd::TickSound).
  virtual void TickSound() {}

  // The movie player: the rectangle, the file (a Windows-style path), the volume byte the next
  // play takes, and the play in the main window, which also comes to the top of the windows that
  // are not topmost; false and nothing while there is no player.
  virtual bool HasMoviePlayer() { return false; }
  virtual void SetMovieRect(int32_t, int32_t, int32_t, int32_t) {}
  virtual bool OpenMovie(const std::string&) { return false; }
  virtual void SetMovieVolume(uint8_t) {}
  virtual bool PlayMovie() { return false; }
  // CCursorSet::ShowTemporary while the movie plays.
  virtual void ShowMovieCursor(int32_t) {}

  // Input: the input state's down set (virtual-key codes; 1 = left button, 13 = Enter) and the
  // physical state now (Alt = 18, Ctrl = 17, Shift = 16).
  virtual bool IsKeyDown(int) { return false; }
  virtual bool IsKeyHeldNow(int) { return false; }

  // The C run-time's random generator that scripts and effects draw from (seeded once at start).
  virtual plat::CrtRandom& Random() { return random_; }

  // Time: the game clock and the local time of day.
  virtual uint32_t Now() { return 0; }
  virtual SaveTime LocalTime();

  // The program folder (Windows style, ending in a backslash).
  virtual std::string ProgramFolder() { return ".\\"; }
  // Runs a program and waits for it; false when it cannot start (exitCode untouched). The host
  // keeps the window alive meanwhile.
  virtual bool RunProgram(const std::string& path, const std::string& commandLine, uint32_t& exitCode);
  // Opens a document or address with the desktop's handler; false when refused or failed.
  virtual bool OpenDocument(const std::string& text);

 private:
  uint8_t mainFlag_ = 1;
  plat::CrtRandom random_;
  std::string thumbnailName_;
};

// A host with its own settings and nothing else: for tools and tests.
class StandaloneScriptHost : public ScriptHost {
 public:
  GameSettings& Settings() override;
  StandaloneScriptHost();
  ~StandaloneScriptHost() override;

 private:
  GameSettings* settings_;
};
