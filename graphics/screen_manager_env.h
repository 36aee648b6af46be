#pragma once
// What the screen manager needs from the rest of the engine, in one place: the window canvas,
// repaints of the main window, the interpreter's
// completion and skip state, the effect speed, the picture data set and message boxes. Each
// function copes with the piece it reaches not being there (tests, start-up, shut-down).

#include <cstdint>
#include <memory>
#include <string>

#include "app/game_wnd.h"

class CSurface;
namespace plat {
class Canvas;
}

namespace screen_env {

// The main window's canvas, or null when there is none.
plat::Canvas* WindowCanvas();
// Fills a canvas rectangle (window coordinates) with black.
void FillCanvasBlack(plat::Canvas& dc, const GameRect& windowRect);
// CGameWnd::RepaintRect (null = the whole client area); nothing without a main window.
void Repaint(const GameRect* windowRect);
// True while the main window is being closed.
bool WindowClosing();
// The main window's fade-busy byte is cleared (the screen fade has ended).
void ClearFadeBusy();

// CScriptInterpreter::SetReady of the current command; nothing without an interpreter.
void SetReady();
// IsSkipping(1) || TestSkipBits(1).
bool EffectsSkipped();
// The effect-speed byte of the save data header (0, 50 or 100), clamped to 0..100.
int EffectSpeed();

// CPictureDataSet::LoadPicture of the main window's picture set; null without one.
std::unique_ptr<CSurface> LoadPicture(const std::string& fileName, bool quiet);
// The system screens' canvas surface (the picture under an open system screen), or null.
CSurface* ScreenCanvasSurface();
// The main window's thumbnail picture name (empty when none is set).
std::string ThumbnailPictureName();
// Reads `size` bytes at `offset` of the open save file; false when it cannot.
bool ReadSaveFile(uint32_t offset, uint8_t* buffer, size_t size);
// The file offset of a slot's record in the save file; false when the slot has none.
bool SlotRecordOffset(int32_t slot, uint32_t& offset);

// The program's message box (UTF-8 text).
void ShowMessage(const std::string& text, bool exclamation);
// The C run-time's generator (15 bits), the one scripts see.
int Random();

}  // namespace screen_env
