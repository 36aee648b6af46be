#pragma once
// What the system screens and their stack need of the program beyond what every panel needs
// (panels/panel_host.h): the pointer, the repaint that ends a screen, the message windows'
// pointer state, the interpreter's held presses, the sound channels, the slot thumbnails, the
// main window's quick-key bytes, the main window's doors to the screens (which reach the stack
// again, so that a screen opens another exactly as the rest of the program does), and message
// window 0's backlog as the screen manager forwards it. The main
// window implements it (app/game_system_screen_host.h); tests put in their own. Every operation
// has a harmless answer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_settings.h"

#include "core/backlog_line.h"
#include "core/system_screens.h"
#include "graphics/surface.h"

class CPanel;
class CSoundManager;

class SystemScreenHost {
 public:
  virtual ~SystemScreenHost() = default;

  // ---- What the stack uses ---------------------------------------------------------------
  // The mouse position in client coordinates (outside the client area too).
  virtual SurfacePoint CursorPoint() { return {}; }
  // WM_MOUSEMOVE posted to the main window with wParam 0 and the packed point.
  virtual void PostMouseMove(int32_t /*x*/, int32_t /*y*/) {}
  // CGameWnd::ResetMessageWindowPointers.
  virtual void ResetMessageWindowPointers(int32_t /*x*/, int32_t /*y*/) {}
  // CGameWnd::RepaintRect without erasing, then the window's update.
  virtual void RepaintRect(const GameRect& /*rect*/) {}
  // CScriptInterpreter::FlushKeyState: held button and Return presses are read and dropped.
  virtual void FlushKeyState() {}
  // The audio device's channel manager; null without sound.
  virtual CSoundManager* SoundManager() { return nullptr; }
  // CGameWnd::LoadAllThumbnails into the stack's sheet.
  virtual bool LoadAllThumbnails() { return false; }

  // ---- What the screens use --------------------------------------------------------------
  // CScriptInterpreter::SetCursorShape: the base cursor by the number a panel saved at opening.
  virtual void SetCursorShape(int32_t /*number*/) {}
  // CSystemScreenStack::ResetScreen of the stack that owns the screen.
  virtual void ResetScreen(int32_t /*index*/) {}
  // The main window's quick-save-allowed and quick-load-allowed bytes.
  virtual uint8_t QuickSaveAllowed() { return 0; }
  virtual uint8_t QuickLoadAllowed() { return 0; }
  virtual void SetQuickSaveAllowed(uint8_t /*value*/) {}
  virtual void SetQuickLoadAllowed(uint8_t /*value*/) {}
  // The main window's forwarders (CGameWnd::OpenSettingsScreen and the others).
  virtual bool OpenSettingsScreen() { return false; }
  virtual bool OpenSaveScreen() { return false; }
  virtual bool OpenLoadScreen() { return false; }
  virtual bool OpenBacklogScreen() { return false; }
  virtual bool ShowConfirmDialog(const char* /*text*/, ConfirmCallback /*callback*/,
                                 void* /*user*/) {
    return false;
  }
  virtual CPanel* SetScreenMode(int32_t /*index*/, int32_t /*mode*/) { return nullptr; }
  virtual bool WasGameLoaded() { return false; }
  virtual bool NotifyGameLoaded() { return false; }
  virtual bool LoadSlotThumbnail(int32_t /*slot*/) { return false; }
  // WM_CLOSE posted to the main window.
  virtual void PostClose() {}

  // ---- What the save and load screens use ------------------------------------------------
  // FindNewestSlot: the newest used slot of 0..49, -1 for none.
  virtual int32_t FindNewestSlot() { return -1; }
  // CScriptInterpreter::SaveSlot (slot, -1): the running game into the slot, its thumbnail from
  // the display page; false (after the interpreter's message) when it could not be written.
  virtual bool SaveSlot(int32_t /*slot*/) { return false; }
  // CScriptInterpreter::LoadSlotAndResume: the game restored from the slot (failures shown).
  virtual void LoadSlotAndResume(int32_t /*slot*/) {}
  // The main window's thumbnail picture named by the scenario; empty for none.
  virtual std::string ThumbnailPictureName() { return {}; }

  // ---- What the title and the in-game menu use -------------------------------------------
  // CScreenManager::IsBacklogAvailable.
  virtual bool IsBacklogAvailable() { return false; }
  virtual bool IsScreenOpen(int32_t /*index*/) { return false; }
  // CGameWnd::HasQuickSave, CGameWnd::ConfirmationsEnabled and CGameWnd::QuickLoad.
  virtual bool HasQuickSave() { return false; }
  virtual bool ConfirmationsEnabled() { return false; }
  virtual void QuickLoad() {}
  // CGameWnd::ShowConfirmDialog (text, the main window's quick-load answer, the main window):
  // a yes loads the newest quick save. The kind is set before (SetScreenMode).
  virtual bool AskQuickLoad(const char* /*text*/) { return false; }

  // ---- What the settings screen changes --------------------------------------------------
  // The program's settings record, to be changed (null: nothing is changed).
  virtual GameSettings* EditSettings() { return nullptr; }
  // A byte of the save-data header image; a change reaches the file with the next header write.
  virtual uint8_t HeaderByte(uint32_t /*offset*/) { return 0; }
  virtual void SetHeaderByte(uint32_t /*offset*/, uint8_t /*value*/) {}
  // CGameWnd::SetFullScreen: 1 full screen, 0 a window.
  virtual void SetFullScreen(bool /*on*/) {}
  // CScriptInterpreter::IsTextSpeedOn, and CScreenManager::SetMessageTypingDelay (nothing
  // without a screen manager).
  virtual bool IsTextSpeedOn() { return false; }
  virtual void SetMessageTypingDelay(int32_t /*window*/, int32_t /*delay*/) {}
  // A menu command posted to the main window (handled after the caller has returned).
  virtual void PostCommand(uint32_t /*id*/) {}

  // ---- The backlog screen: message window 0's history and the interpreter ----------------
  // The entries recomputed from the ring (CScreenManager::BuildBacklogPages); their count;
  // an entry's voice name into `size` bytes (empty for none); its first line (false, and `out`
  // untouched, for no such entry).
  virtual void BuildBacklogPages() {}
  virtual int32_t GetBacklogPageCount() { return 0; }
  virtual void GetBacklogVoiceName(int32_t /*entry*/, char* out, size_t size) {
    if (out && size) out[0] = '\0';
  }
  virtual bool GetBacklogEntry(int32_t /*entry*/, BacklogLine& /*out*/) { return false; }
  // The script interpreter exists.
  virtual bool HasInterpreter() { return false; }
};
