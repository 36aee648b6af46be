/*
 * Lets panel code ask for settings, pictures, fonts, input, script variables, save slots and sound
 * through one interface, without including the main window's header. The object keeps only a
 * reference to the window and a store of font faces, so its answers have to come from the window
 * and the program around it. Surfaces and fonts returned as unique_ptr pass to the caller; plain
 * pointers carry no ownership in their type.
 */
#pragma once
// What the panels and the message windows reach of the program, answered by the main window and
// the objects it owns; the message windows' voices play through the interpreter's voice
// operations on channel 32.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "panels/panel_host.h"

class CGameWnd;

// The functions are marked override, so a signature changed in PanelHost stops the build here
// instead of leaving a new, never called function beside the old one.
class CGamePanelHost : public PanelHost {
 public:
  explicit CGamePanelHost(CGameWnd& wnd);
  ~CGamePanelHost() override;

  const GameSettings& Settings() override;
  const FontRecord& LanguageFont() override;
  // The floating window's host calls this too, through the main window's panel host, so its fonts
  // share faces_ with those of the panels.
  std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec) override;
  std::unique_ptr<CSurface> LoadPicture(const std::string& name, bool quiet) override;
  std::unique_ptr<CSurface> LoadGgd(const std::string& name) override;
  CSurface* ScreenCanvas() override;
  CSurface* ThumbnailSheet() override;
  std::unique_ptr<CSurface> Snapshot() override;
  CSurface* MessageWindowPicture(int32_t window) override;
  CSurface* Page(int32_t page) override;
  // The two parameters named unused belong to the interface's signature: without them this would
  // no longer override the base function.
  void DrawBacklogPage(int32_t entry, int32_t x, int32_t y, CSurface* target, int32_t unused1,
                       int32_t height, uint32_t textColour, uint32_t shadowColour, int32_t unused2,
                       int32_t gap) override;
  bool DrawTextOnSurface(CSurface* surface, int32_t x, int32_t y, const char* text,
                         int32_t spacing, int32_t height, uint32_t colour, bool bold,
                         GameRect* out) override;
  bool CrossFadeSurface(const CSurface* source, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t dstX, int32_t dstY, uint32_t duration, int32_t noSkip) override;
  // A reference, unlike the pointer taken by the screen host's Repaint, so there is no null
  // rectangle to pass.
  void Repaint(const GameRect& windowRect) override;
  // The object cannot be built without a CGameWnd reference, so the answer is constant.
  bool HasMainWindow() override { return true; }
  bool AnyScreenOpen() override;
  void ClickAdvance() override;
  bool ClickFromKey() override;
  int GetMessageWindowState() override;
  uint8_t GetMenuAllowed() override;
  void SetMenuAllowed(uint8_t value) override;
  int ShowMessageBox(const std::string& text, unsigned flags) override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool GetCursorPos(SurfacePoint& point) override;
  int32_t CurrentCursor() override;
  void SetCursorOverride(int32_t number) override;
  void ClearCursorOverride() override;
  void RestoreCursor() override;
  bool IsKeyDown(int vk) override;
  bool KeyState(int vk) override;
  bool IsKeyHeldNow(int vk) override;
  void ClearInput() override;
  uint32_t Now() override;
  void SetReady() override;
  void SetRunning(bool running) override;
  bool IsSkipping(bool menuOnly) override;
  bool TestSkipBits(bool strict) override;
  uint8_t GetSkipBits() override;
  void SetSkipBits(uint8_t bits) override;
  int32_t GetVariable(int32_t index) override;
  void SetVariable(int32_t index, int32_t value) override;
  int32_t DecodeValue(uint32_t raw) override;
  bool IsMessageRead() override;
  void SetMessageRead() override;
  // A string_view need not end in a zero byte, so the length has to be used; SetLastMessageText
  // below takes an ordinary terminated string.
  void SetSaveTitle(std::string_view text) override;
  void SetLastMessageText(const char* text) override;
  int Random() override;
  bool IsSlotUsed(int32_t slot) override;
  bool ReadSlotTime(int32_t slot, SaveTime& time) override;
  // No length comes with the buffer, so its size is an agreement between caller and body; the
  // parameter name gives 160.
  bool ReadSlotTexts(int32_t slot, char* buffer160) override;
  uint8_t CharacterVoiceByte(int character) override;
  int EffectSpeed() override;
  bool IsVoicePlaying() override;
  bool AnyWaitedSoundPlaying() override;
  CAudioDevice* AudioDevice() override;
  void SetMixerCdLevel(int32_t level) override;
  void SetMixerCdMute(bool on) override;
  // CGameScriptHost::ReopenDataSet deletes the window's data sets and makes new ones, so ask for
  // the pointer at each use instead of keeping it.
  CDataSetBase* EffectData() override;
  CDataSetBase* VoiceData() override;
  void FadeOrStopVoice(int32_t ms) override;
  bool LoadVoiceFile(const std::string& name) override;
  void PlayLoadedVoice(bool noWait) override;

  // The message window's system buttons.
  uint8_t QuickSaveAllowed() override;
  uint8_t QuickLoadAllowed() override;
  void SendCommand(uint32_t id) override;
  void PostClose() override;
  bool OpenSettingsScreen() override;
  bool OpenBacklogScreen() override;
  bool OpenLoadScreen() override;
  bool OpenSaveScreen() override;
  CPanel* SetScreenMode(int32_t index, int32_t mode) override;
  // The user pointer is untyped and carries no ownership: what it points to has to live for as
  // long as the callback may still be called.
  bool ShowConfirmDialog(const char* message, ConfirmCallback callback, void* user) override;
  void ReturnToTitle() override;
  bool IsBacklogAvailable() override;
  bool IsAutoMode() override;
  bool IsClickWait() override;
  bool IsFastKeyHeld() override;
  uint8_t WaitQuickKeys() override;
  void SnapshotSoundState() override;
  int32_t SkipKind() override;

 private:
  // Not owned, and it cannot be pointed at another window later, so the window has to outlive this
  // object.
  CGameWnd& wnd_;
  // Faces found through fontconfig, by face name, character set, weight and slant; a font of
  // another size reuses its face.
  std::map<std::tuple<std::string, int32_t, bool, bool>, std::unique_ptr<plat::Font>> faces_;
};
