#pragma once
// What the panels and the message windows need of the rest of the program: the settings and the
// current language's font, pictures and masks, the surfaces a panel may bind (the screen canvas,
// the thumbnail sheet, a snapshot, window 0's picture, pages), the screen manager's captions and
// cross-fade, the main window (its repaint, message box, its bytes, capture, the cursor), the
// input state, the game clock, the interpreter (completion, skip and automatic advance,
// variables, the read-message bookkeeping, the save texts and slots), the save file's header
// bytes, the sound side, and what the message window's system buttons act on (the main window's
// commands, its doors to the system screens and the states the buttons show). The main window
// implements it (app/game_panel_host.h); tests put in their own. Every operation has a harmless
// answer so that a host answers only what it knows.
//
// Points are client coordinates of the 800 x 600 window; key codes are virtual-key codes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_rect.h"
#include "core/game_settings.h"
#include "core/system_screens.h"
#include "graphics/surface.h"
#include "platform/font.h"

class CAudioDevice;
class CDataSetBase;
class CPanel;
struct SaveTime;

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
  // CPictureDataSet::LoadGgd: an 8-bit picture (a hit mask); null when it cannot be read.
  virtual std::unique_ptr<CSurface> LoadGgd(const std::string& /*name*/) { return nullptr; }

  // ---- Surfaces a panel binds (not owned unless said) --------------------------------------
  // The picture under the open system screens, and the sheet of the 60 slot thumbnails.
  virtual CSurface* ScreenCanvas() { return nullptr; }
  virtual CSurface* ThumbnailSheet() { return nullptr; }
  // A new picture of the display with the message windows (CScreenManager::Snapshot), owned by
  // the caller.
  virtual std::unique_ptr<CSurface> Snapshot() { return nullptr; }
  virtual CSurface* MessageWindowPicture(int32_t /*window*/) { return nullptr; }
  virtual CSurface* Page(int32_t /*page*/) { return nullptr; }

  // ---- Screen manager -------------------------------------------------------------------
  // A caption on a surface (CScreenManager::DrawTextOnSurfaceStyled without smoothing or extra
  // height): `out` receives (x, y, x + height x bytes, y + height). False when nothing could be
  // drawn.
  virtual bool DrawTextOnSurface(CSurface* /*surface*/, int32_t /*x*/, int32_t /*y*/,
                                 const char* /*text*/, int32_t /*spacing*/, int32_t /*height*/,
                                 uint32_t /*colour*/, bool /*bold*/, GameRect* /*out*/) {
    return false;
  }
  // CScreenManager::CrossFadeSurface onto the screen canvas (blocking); false when it could not
  // run, so that nothing reached the canvas.
  virtual bool CrossFadeSurface(const CSurface* /*source*/, int32_t /*x*/, int32_t /*y*/,
                                int32_t /*w*/, int32_t /*h*/, int32_t /*dstX*/, int32_t /*dstY*/,
                                uint32_t /*duration*/, int32_t /*noSkip*/) {
    return false;
  }
  // CScreenManager::DrawBacklogPage: shown backlog entry `entry` into a surface.
  virtual void DrawBacklogPage(int32_t /*entry*/, int32_t /*x*/, int32_t /*y*/,
                               CSurface* /*target*/, int32_t /*unused1*/, int32_t /*height*/,
                               uint32_t /*textColour*/, uint32_t /*shadowColour*/,
                               int32_t /*unused2*/, int32_t /*gap*/) {}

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
  virtual void SetMenuAllowed(uint8_t /*value*/) {}
  // CGameWnd::ShowMessageBox (UTF-8 text, msgbox flags); a msgbox result.
  virtual int ShowMessageBox(const std::string& /*text*/, unsigned /*flags*/);
  virtual void SetCapture() {}
  virtual void ReleaseCapture() {}
  // The cursor position; false when it is not over the window.
  virtual bool GetCursorPos(SurfacePoint& /*point*/) { return false; }

  // ---- Cursor set ------------------------------------------------------------------------
  // The number (as the script gives it) of the cursor shown now.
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

  // The interpreter's save-slot readers: a slot 0..59 holds a saved game; its time stamp and its
  // 160 bytes of texts (title at 0, last message at 80); slot -1 is the running game (now, and
  // its current texts).
  virtual bool IsSlotUsed(int32_t /*slot*/) { return false; }
  virtual bool ReadSlotTime(int32_t /*slot*/, SaveTime& /*time*/) { return false; }
  virtual bool ReadSlotTexts(int32_t /*slot*/, char* /*buffer160*/) { return false; }

  // ---- Save file header ------------------------------------------------------------------
  // The per-character voice byte of character 0..254.
  virtual uint8_t CharacterVoiceByte(int /*character*/) { return 0; }
  // The effect-speed byte as the file holds it.
  virtual int EffectSpeed() { return 0; }

  // ---- Sound -----------------------------------------------------------------------------
  // The voice channel plays.
  virtual bool IsVoicePlaying() { return false; }
  // The voice or a sound started with the wait flag plays (CSoundManager::AnyWaitedSoundPlaying).
  virtual bool AnyWaitedSoundPlaying() { return false; }
  // The main window's audio device (with its channel manager), and the data sets "SE" and
  // "VOICE"; null without them.
  virtual CAudioDevice* AudioDevice() { return nullptr; }
  virtual CDataSetBase* EffectData() { return nullptr; }
  virtual CDataSetBase* VoiceData() { return nullptr; }
  // The system mixer's CD line (CSystemMixer::SetLevel, SetCdMute); nothing without a mixer.
  virtual void SetMixerCdLevel(int32_t /*level*/) {}
  virtual void SetMixerCdMute(bool /*on*/) {}
  // The interpreter's voice operations (CScriptInterpreter::FadeOrStopVoice, LoadVoiceFile,
  // PlayLoadedVoice).
  virtual void FadeOrStopVoice(int32_t /*ms*/) {}
  virtual bool LoadVoiceFile(const std::string& /*name*/) { return false; }
  virtual void PlayLoadedVoice(bool /*noWait*/) {}

  // ---- What the message window's system buttons act on and show ----------------------------
  // The main window's quick-save-allowed and quick-load-allowed bytes.
  virtual uint8_t QuickSaveAllowed() { return 0; }
  virtual uint8_t QuickLoadAllowed() { return 0; }
  // A menu command handled by the main window before the call returns (core/menu_commands.h).
  virtual void SendCommand(uint32_t /*id*/) {}
  // The window's close request, queued: the main window asks its own question later.
  virtual void PostClose() {}
  // The main window's doors to the system screens; false when nothing opened.
  virtual bool OpenSettingsScreen() { return false; }
  virtual bool OpenBacklogScreen() { return false; }
  virtual bool OpenLoadScreen() { return false; }
  virtual bool OpenSaveScreen() { return false; }
  // The mode of screen `index` (the question of the confirmation screen); the screen or null.
  virtual CPanel* SetScreenMode(int32_t /*index*/, int32_t /*mode*/) { return nullptr; }
  // The confirmation screen asks; the answer comes back through the callback. False when the
  // screen did not open.
  virtual bool ShowConfirmDialog(const char* /*message*/, ConfirmCallback /*callback*/,
                                 void* /*user*/) {
    return false;
  }
  virtual void ReturnToTitle() {}
  // The backlog holds enough to be shown (CScreenManager::IsBacklogAvailable).
  virtual bool IsBacklogAvailable() { return false; }
  // The interpreter: automatic advance, a click wait current (WaitState ClickWait), Ctrl or
  // Shift held for its fast modes, the wait-quick-keys switch, and the snapshot of the sound
  // channels a save records.
  virtual bool IsAutoMode() { return false; }
  virtual bool IsClickWait() { return false; }
  virtual bool IsFastKeyHeld() { return false; }
  virtual uint8_t WaitQuickKeys() { return 0; }
  virtual void SnapshotSoundState() {}
  // The save file header's skip kind: 0 the skip flag, 1 the read-skip bit.
  virtual int32_t SkipKind() { return 1; }

 private:
  std::unique_ptr<GameSettings> settings_;
  FontRecord font_;
};
