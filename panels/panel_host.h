#pragma once
// What the panels and the message windows need of the rest of the program: the settings and the
// current language's font, pictures, the main window (its repaint, its bytes, capture, the
// cursor), the input state, the game clock, the interpreter (completion, skip and automatic
// advance, variables, the read-message bookkeeping, the save texts), the save file's header bytes
// and the sound side. The main window implements it (app/game_panel_host.h); tests put in their
// own. Every operation has a harmless answer so that a host answers only what it knows.
//
// Points are client coordinates of the 800 x 600 window; key codes are virtual-key codes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_rect.h"
#include "core/game_settings.h"
#include "graphics/surface.h"
#include "platform/font.h"

class PanelHost {
 public:
  PanelHost();
  virtual ~PanelHost();

  // ---- Settings --------------------------------------------------------------------------
  virtual const GameSettings& Settings();
  // The font record of the current language (CGameApp::GetLanguageFont).
  virtual const FontRecord& LanguageFont();
  // A font of the platform's font side; null when none can be made.
  virtual std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec);

  // ---- Pictures --------------------------------------------------------------------------
  // CPictureDataSet::LoadPicture of the main window's picture set (quiet: no message for a
  // missing picture); null without one.
  virtual std::unique_ptr<CSurface> LoadPicture(const std::string& /*name*/, bool /*quiet*/) {
    return nullptr;
  }

  // ---- Main window -----------------------------------------------------------------------
  // CGameWnd::RepaintRect (no erase) followed by the window's update.
  virtual void Repaint(const GameRect& /*windowRect*/) {}
  virtual bool HasMainWindow() { return false; }
  // A system screen is open (CGameWnd::AnyScreenOpen).
  virtual bool AnyScreenOpen() { return false; }
  // The advance a left click gives outside every panel (CGameWnd::ClickAdvance).
  virtual void ClickAdvance() {}
  // The main window's key-held byte: the click being handled was made by a key.
  virtual bool ClickFromKey() { return false; }
  // CGameWnd::GetMessageWindowState: 1 shown, 2 hidden by the player, 0 none.
  virtual int GetMessageWindowState() { return 1; }
  virtual uint8_t GetMenuAllowed() { return 0; }
  virtual void SetCapture() {}
  virtual void ReleaseCapture() {}
  // The cursor position; false when it is not over the window.
  virtual bool GetCursorPos(SurfacePoint& /*point*/) { return false; }

  // ---- Cursor set ------------------------------------------------------------------------
  virtual int32_t CurrentCursor() { return -1; }
  virtual void SetCursorOverride(int32_t /*number*/) {}
  virtual void ClearCursorOverride() {}
  virtual void RestoreCursor() {}

  // ---- Input -----------------------------------------------------------------------------
  // The input state's keys-down set (mouse buttons are VK_LBUTTON and VK_RBUTTON).
  virtual bool IsKeyDown(int /*vk*/) { return false; }
  // The key's state as of the message being handled (GetKeyState).
  virtual bool KeyState(int /*vk*/) { return false; }
  // The physical state now (GetAsyncKeyState).
  virtual bool IsKeyHeldNow(int /*vk*/) { return false; }
  // Both key sets of the input state are emptied.
  virtual void ClearInput() {}

  // ---- Game clock ------------------------------------------------------------------------
  virtual uint32_t Now() { return 0; }

  // ---- Interpreter -----------------------------------------------------------------------
  // CScriptInterpreter::SetReady of the current command.
  virtual void SetReady() {}
  virtual void SetRunning(bool /*running*/) {}
  virtual bool IsSkipping(bool /*menuOnly*/) { return false; }
  virtual bool TestSkipBits(bool /*strict*/) { return false; }
  virtual uint8_t GetSkipBits() { return 0; }
  virtual void SetSkipBits(uint8_t /*bits*/) {}
  virtual int32_t GetVariable(int32_t /*index*/) { return 0; }
  virtual void SetVariable(int32_t /*index*/, int32_t /*value*/) {}
  // A value operand decoded with the interpreter's variables and random generator.
  virtual int32_t DecodeValue(uint32_t raw);
  // The current message (the number the show-message command stored) in the read-message
  // index: read before; and marking it read. Both do nothing without an index.
  virtual bool IsMessageRead() { return false; }
  virtual void SetMessageRead() {}
  virtual void SetSaveTitle(std::string_view /*text*/) {}
  virtual void SetLastMessageText(const char* /*text*/) {}
  // The C run-time's generator (15 bits), the one scripts see.
  virtual int Random() { return 0; }

  // ---- Save file header ------------------------------------------------------------------
  // The per-character voice byte of character 0..254.
  virtual uint8_t CharacterVoiceByte(int /*character*/) { return 0; }

  // ---- Sound -----------------------------------------------------------------------------
  // The voice channel plays.
  virtual bool IsVoicePlaying() { return false; }
  // The voice or a sound started with the wait flag plays (CSoundManager::AnyWaitedSoundPlaying).
  virtual bool AnyWaitedSoundPlaying() { return false; }
  virtual void StopSoundChannel(int /*channel*/) {}
  // The interpreter's voice operations (CScriptInterpreter::FadeOrStopVoice, LoadVoiceFile,
  // PlayLoadedVoice).
  virtual void FadeOrStopVoice(int32_t /*ms*/) {}
  virtual bool LoadVoiceFile(const std::string& /*name*/) { return false; }
  virtual void PlayLoadedVoice(bool /*noWait*/) {}

 private:
  std::unique_ptr<GameSettings> settings_;
  FontRecord font_;
};
