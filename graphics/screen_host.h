#pragma once
// What the screen manager needs from the rest of the program: the window's canvas and repaint,
// the main window's closing and fade-busy bytes, the current script command's completion and
// skip state, the effect speed, the picture data set, the save file's thumbnails, message boxes,
// the random generator, and the fonts and script variables of the text drawn into pages. The
// main window implements it (app/game_screen_host.h); without a host (tests, tools) every answer
// is the harmless one below.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_rect.h"
#include "platform/system.h"

class CSurface;
struct FontRecord;
namespace plat {
class Canvas;
class Font;
class Window;
struct FontSpec;
}  // namespace plat

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // The main window's canvas, or null when there is none.
  virtual plat::Canvas* WindowCanvas() { return nullptr; }
  // The window the platform's effect host presents (null: none).
  virtual plat::Window* EffectWindow() { return nullptr; }
  // CGameWnd::RepaintRect (null = the whole client area).
  virtual void Repaint(const GameRect* /*windowRect*/) {}
  // True while the main window is being closed.
  virtual bool WindowClosing() { return false; }
  // The main window's fade-busy byte is cleared (the screen fade has ended).
  virtual void ClearFadeBusy() {}
  // The player asks to advance (CInputState::PollAdvanceInput).
  virtual bool PollAdvance() { return false; }
  // The game clock's time (ms).
  virtual uint32_t GameTime() { return 0; }
  // The pointer's position in client coordinates (false, and the point untouched, when unknown).
  virtual bool CursorPosition(int32_t& /*x*/, int32_t& /*y*/) { return false; }
  // A frame of an effect has reached the window (the program takes the captures due by then).
  virtual void EffectFrameShown() {}
  // The sound part of the periodic update (channel fades, the CD fade, the end-of-sound
  // bookkeeping): the effect host's sound tick.
  virtual void SoundTick() {}

  // CScriptInterpreter::SetReady of the current command.
  virtual void SetReady() {}
  // IsSkipping(1) || TestSkipBits(1).
  virtual bool EffectsSkipped() { return false; }
  // The effect-speed byte of the save data header (0, 50 or 100).
  virtual int EffectSpeed() { return 0; }

  // CPictureDataSet::LoadPicture of the main window's picture set; null without one.
  virtual std::unique_ptr<CSurface> LoadPicture(const std::string& /*fileName*/, bool /*quiet*/);
  // An entry of the picture set read whole (size set to its length); null when it is missing,
  // empty or cannot be read or held whole.
  virtual std::unique_ptr<uint8_t[]> ReadPictureEntry(const std::string& /*name*/, size_t& size) {
    size = 0;
    return nullptr;
  }
  // The game clock's time (g_gameClock).
  virtual uint32_t GameClockNow() { return 0; }
  // A frame animation's sound effect on channel 0..31: the channel's state is noted for the
  // script and, when sound effects are on, the effect loaded on the channel plays (looping or
  // once) at the effect volume.
  virtual void PlayAnimationEffect(int32_t /*channel*/, bool /*loop*/) {}
  // The whole of an entry of the data set "DATA" (rule masks); false when it is missing or cannot
  // be read.
  virtual bool LoadDataEntry(const std::string& /*name*/, std::vector<uint8_t>& /*bytes*/) { return false; }
  // The system screens' canvas surface (the picture under an open system screen), or null.
  virtual CSurface* ScreenCanvasSurface() { return nullptr; }
  // The main window's thumbnail picture name (empty when none is set).
  virtual std::string ThumbnailPictureName() { return {}; }
  // Reads `size` bytes at `offset` of the open save file; false when it cannot.
  virtual bool ReadSaveFile(uint32_t /*offset*/, uint8_t* /*buffer*/, size_t /*size*/) { return false; }
  // The file offset of a slot's record in the save file; false when the slot has none.
  virtual bool SlotRecordOffset(int32_t /*slot*/, uint32_t& /*offset*/) { return false; }

  // The program's message box (UTF-8 text).
  virtual void ShowMessage(const std::string& /*text*/, bool /*exclamation*/) {}
  // The C run-time's generator (15 bits), the one scripts see.
  virtual int Random() { return random_.Next(); }

  // Text drawn into pages and surfaces: the current language's font record
  // (CGameApp::GetLanguageFont; null: none, and the default font draws), a font of the platform
  // (null when none can be made), and a script variable for the numbers of rich text
  // (CVariableBank::Get; 0 without an interpreter).
  virtual const FontRecord* LanguageFont() { return nullptr; }
  virtual std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec);
  virtual int32_t GetVariable(int32_t /*index*/) { return 0; }

 private:
  plat::CrtRandom random_;
};
