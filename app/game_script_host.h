/*
 * Declares the interpreter's way to the rest of the program, so script code can be built against
 * ScriptHost alone. The object holds nothing but a reference to the main window; what a call
 * changes is kept by the window, its helpers or the application object. Commands that depend on a
 * helper do nothing while it is absent, so the interpreter may call them early. Calls that return
 * bool use false for both a missing helper and a failed operation.
 */
#pragma once
// What the interpreter reaches of the program, answered by the main window and the objects it
// owns.

#include "script/script_host.h"

class CGameWnd;

class CGameScriptHost : public ScriptHost {
 public:
  explicit CGameScriptHost(CGameWnd& wnd) : wnd_(wnd) {}

  // A reference that may be written through, unlike the const one the panels get: a change made by
  // the script takes effect in the application object itself.
  GameSettings& Settings() override;
  CScreenManager* ScreenManager() override;
  bool BeginMusicScreenFade() override;
  int ShowMessageBox(const std::string& text, unsigned flags) override;
  void RequestClose() override;
  void SetMenuAllowed(uint8_t b) override;
  void SetQuickSaveAllowed(uint8_t b) override;
  void SetQuickLoadAllowed(uint8_t b) override;
  void ActivateMainWindow() override;
  void DefineHotspot(int slot, const HotspotRecord& record) override;
  void SetHotspotNavigation(int slot, const NavigationRecord& record) override;
  // The window works with variable numbers here, not with their values; EndChoice takes the same
  // two numbers again.
  bool BeginChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed, bool flag) override;
  void EndChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed, bool releasedMode) override;
  void ResetKeyboardSelection(int32_t defaultHotspot) override;
  bool LoadHitMap(const std::string& name, int32_t x, int32_t y) override;
  void FreeHitMap() override;
  void PaintHitMap(const std::array<int32_t, 9>& values) override;
  void SetCursorShape(int32_t id) override;
  void ClearCursorOverride() override;
  // The system commands: screens, cursors, data sets.
  bool OpenSaveScreen() override;
  bool OpenLoadScreen() override;
  bool OpenSettingsScreen() override;
  bool OpenTitleScreen(int32_t variable) override;
  // The window receives the message as a C string that lives only as long as the caller's string,
  // so the text must not be destroyed during the call.
  bool ShowConfirmDialog(const std::string& message, ConfirmCallback callback, void* user) override;
  bool IsScreenOpen(int32_t index) override;
  void SetScreenMode(int32_t index, int32_t mode) override;
  void SetMessageWindowState(int state) override;
  bool LoadCursor(int32_t number, const std::string& name) override;
  int32_t CurrentCursorSlot() override;
  void ClipCursor(const GameRect* rect) override;
  void SetCursorPos(int32_t x, int32_t y) override;
  // Fetch data set pointers again after this call: the old set is deleted, whether or not the new
  // one opens.
  bool ReopenDataSet(GameDataSet which, const std::string& base, int32_t cacheEntries) override;
  // The caller supplies the pixel memory and its size is not checked; false means that nothing was
  // written.
  bool MakeThumbnail(uint8_t* pixels, int32_t page) override;
  std::vector<uint8_t> SaveGraphicsLog() override;
  bool ScrollSkipRequested() override;
  bool ScrollViewActive() override;
  // The message windows, through the screen manager.
  bool AnyScreenOpen() override;
  void NotifyGameLoaded() override;
  void SetScreenPictureName(int32_t index, int32_t slot, const std::string& name) override;
  int GetMessageWindowState() override;
  int32_t GetShownTextLength() override;
  void SetShownTextLength(int32_t value) override;
  void StopMessageWaiting() override;
  void CloseAllMessageWindows() override;
  void CloseAllChoiceModes() override;
  bool HasSoundManager() override;
  bool IsChannelPlaying(int channel) override;
  bool IsChannelLooped(int channel) override;
  void StopChannel(int channel, bool release) override;
  bool VoiceArchiveExists() override;
  CAudioDevice* AudioDevice() override;
  CSoundManager* SoundManager() override;
  CCdAudioPlayer* CdAudioPlayer() override;
  CSystemMixer* SystemMixer() override;
  // Covers the effect, voice and stream sets; the pointer is borrowed and may be null.
  CDataSet* SoundData(SoundDataSet which) override;
  void SetCursorOverride(int32_t value) override;
  void RepaintScreen() override;
  bool WindowClosing() override;
  void TickSound() override;
  // The movie player.
  bool HasMoviePlayer() override;
  void SetMovieRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool OpenMovie(const std::string& path) override;
  void SetMovieVolume(uint8_t volume) override;
  bool PlayMovie() override;
  void ShowMovieCursor(int32_t number) override;
  bool IsKeyDown(int vk) override;
  bool IsKeyHeldNow(int vk) override;
  uint32_t Now() override;
  std::string ProgramFolder() override;
  // Hands out the generator itself and not a copy, so numbers drawn by the script and by the
  // screens come from one sequence, and an extra draw on one side shifts what the other gets.
  plat::CrtRandom& Random() override;
  // The call blocks until the program ends or the game closes, while window messages are still
  // handled. The exit code means something only after a true result.
  bool RunProgram(const std::string& path, const std::string& commandLine, uint32_t& exitCode) override;
  bool OpenDocument(const std::string& text) override;

 private:
  // Borrowed, so the window has to outlive the host.
  CGameWnd& wnd_;
};
