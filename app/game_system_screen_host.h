/*
 * Implements the SystemScreenHost interface over a single reference to the main window, so the
 * screens depend on the interface and not on CGameWnd. Calls run straight through to the window or
 * its subsystems, and the adapter holds no other state. Many results are neutral values when a
 * subsystem is absent, so callers need to handle them.
 */
#pragma once
// What the system screens and their stack reach of the program, answered by the main window.

#include "screens/system_screen_host.h"

// A forward declaration is enough for the reference member and keeps the window's large header out
// of this one.
class CGameWnd;

class CGameSystemScreenHost : public SystemScreenHost {
 public:
  explicit CGameSystemScreenHost(CGameWnd& wnd) : wnd_(wnd) {}

  SurfacePoint CursorPoint() override;
  void PostMouseMove(int32_t x, int32_t y) override;
  void ResetMessageWindowPointers(int32_t x, int32_t y) override;
  void RepaintRect(const GameRect& rect) override;
  void FlushKeyState() override;
  CSoundManager* SoundManager() override;
  bool LoadAllThumbnails() override;

  void SetCursorShape(int32_t number) override;
  void ResetScreen(int32_t index) override;
  uint8_t QuickSaveAllowed() override;
  uint8_t QuickLoadAllowed() override;
  void SetQuickSaveAllowed(uint8_t value) override;
  void SetQuickLoadAllowed(uint8_t value) override;
  bool OpenSettingsScreen() override;
  bool OpenSaveScreen() override;
  bool OpenLoadScreen() override;
  bool OpenBacklogScreen() override;
  bool ShowConfirmDialog(const char* text, ConfirmCallback callback, void* user) override;
  CPanel* SetScreenMode(int32_t index, int32_t mode) override;
  bool WasGameLoaded() override;
  bool NotifyGameLoaded() override;
  bool LoadSlotThumbnail(int32_t slot) override;
  void PostClose() override;

  // The save and load screens.
  int32_t FindNewestSlot() override;
  bool SaveSlot(int32_t slot) override;
  void LoadSlotAndResume(int32_t slot) override;
  std::string ThumbnailPictureName() override;

  // The title and the in-game menu.
  bool IsBacklogAvailable() override;
  bool IsScreenOpen(int32_t index) override;
  bool HasQuickSave() override;
  bool ConfirmationsEnabled() override;
  void QuickLoad() override;
  bool AskQuickLoad(const char* text) override;

  // Points at theApp itself, not at a copy, so writes are live at once. Changing a field does not
  // apply it to the screen; SetFullScreen and SetMessageTypingDelay do that work.
  GameSettings* EditSettings() override;
  uint8_t HeaderByte(uint32_t offset) override;
  void SetHeaderByte(uint32_t offset, uint8_t value) override;
  void SetFullScreen(bool on) override;
  bool IsTextSpeedOn() override;
  void SetMessageTypingDelay(int32_t window, int32_t delay) override;
  void PostCommand(uint32_t id) override;

  void BuildBacklogPages() override;
  int32_t GetBacklogPageCount() override;
  void GetBacklogVoiceName(int32_t entry, char* out, size_t size) override;
  bool GetBacklogEntry(int32_t entry, BacklogLine& out) override;
  bool HasInterpreter() override;

 private:
  // Not owned: the window owns this host through m_pSystemScreenHost and must outlive every call
  // made on it.
  CGameWnd& wnd_;
};
