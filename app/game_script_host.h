#pragma once
// What the interpreter reaches of the program, answered by the main window and the objects it
// owns.

#include "script/script_host.h"

class CGameWnd;

class CGameScriptHost : public ScriptHost {
 public:
  explicit CGameScriptHost(CGameWnd& wnd) : wnd_(wnd) {}

  GameSettings& Settings() override;
  CScreenManager* ScreenManager() override;
  CFloatingMessageWindow* FloatingWindow() override;
  bool BeginMusicScreenFade() override;
  int ShowMessageBox(const std::string& text, unsigned flags) override;
  void RequestClose() override;
  void SetMenuAllowed(uint8_t b) override;
  void SetQuickSaveAllowed(uint8_t b) override;
  void SetQuickLoadAllowed(uint8_t b) override;
  void ActivateMainWindow() override;
  void SetCursorShape(int32_t id) override;
  void ClearCursorOverride() override;
  bool MakeThumbnail(uint8_t* pixels, int32_t page) override;
  std::vector<uint8_t> SaveGraphicsLog() override;
  bool ScrollSkipRequested() override;
  bool ScrollViewActive() override;
  // The message windows, through the screen manager.
  bool AnyScreenOpen() override;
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
  CDataSet* SoundData(SoundDataSet which) override;
  void SetCursorOverride(int32_t value) override;
  void RepaintScreen() override;
  bool WindowClosing() override;
  void TickSound() override;
  bool IsKeyDown(int vk) override;
  bool IsKeyHeldNow(int vk) override;
  uint32_t Now() override;
  std::string ProgramFolder() override;
  plat::CrtRandom& Random() override;
  bool RunProgram(const std::string& path, const std::string& commandLine, uint32_t& exitCode) override;
  bool OpenDocument(const std::string& text) override;

 private:
  CGameWnd& wnd_;
};
