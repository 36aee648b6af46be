// The screen manager's links to the main window, the interpreter, the save file and the picture
// data set.

#include "graphics/screen_manager_env.h"

#include <algorithm>

#include "app/game_wnd.h"
#include "data/picture_data_set.h"
#include "graphics/surface.h"
#include "save/save_file.h"
#include "script/script_interpreter.h"

namespace screen_env {

// Passes requests on to what hangs off g_mainWnd: the window itself, its interpreter, save file or
// picture set. Each function reads that pointer afresh and tests it before use, so a missing piece
// gives a neutral result: no action, false, 0, null or an empty string. Repaints are also dropped
// once the window's closing flag is set.
void Repaint(const GameRect* windowRect) {
  if (g_mainWnd && !g_mainWnd->closing) g_mainWnd->RepaintRect(windowRect, false);
}

bool WindowClosing() { return g_mainWnd && g_mainWnd->closing != 0; }

void ClearFadeBusy() {
  if (g_mainWnd) g_mainWnd->fadeBusy = 0;
}

void SetReady() {
  if (g_mainWnd && g_mainWnd->Interpreter()) g_mainWnd->Interpreter()->SetReady();
}

bool EffectsSkipped() {
  CScriptInterpreter* interp = g_mainWnd ? g_mainWnd->Interpreter() : nullptr;
  // The skip bits are tested only when IsSkipping(true) is false; without an interpreter, effects
  // count as not skipped.
  return interp && (interp->IsSkipping(true) || interp->TestSkipBits(true));
}

int EffectSpeed() {
  CSaveFile* file = g_mainWnd ? g_mainWnd->SaveFile() : nullptr;
  if (!file) return 0;
  // The byte comes from a file: anything above 100 would make times negative.
  return std::min<int>(file->EffectSpeed(), 100);
}

std::unique_ptr<CSurface> LoadPicture(const std::string& fileName, bool quiet) {
  CPictureDataSet* set = g_mainWnd ? g_mainWnd->PictureData() : nullptr;
  if (!set) return nullptr;
  return set->LoadPicture(fileName, quiet);
}

std::string ThumbnailPictureName() {
  CScriptInterpreter* interp = g_mainWnd ? g_mainWnd->Interpreter() : nullptr;
  return interp ? interp->Host().GetThumbnailPictureName() : std::string();
}

bool ReadSaveFile(uint32_t offset, uint8_t* buffer, size_t size) {
  CSaveFile* file = g_mainWnd ? g_mainWnd->SaveFile() : nullptr;
  return file && file->ReadAt(offset, buffer, size);
}

bool SlotRecordOffset(int32_t slot, uint32_t& offset) {
  CSaveFile* file = g_mainWnd ? g_mainWnd->SaveFile() : nullptr;
  // Slots run from 0 to 59, and the range is checked before Entry gets the number: -1 and 60 both
  // stop here.
  if (!file || slot < 0 || slot >= 60) return false;
  const SaveDirectoryEntry entry = file->Entry(slot);
  // A zero offset or size means the slot holds no record; the caller's offset then keeps its old
  // value.
  if (entry.offset == 0 || entry.size == 0) return false;
  offset = entry.offset;
  return true;
}

void ShowMessage(const std::string& text, bool exclamation) {
  if (g_mainWnd) g_mainWnd->ShowMessageBox(text, exclamation ? msgbox::IconWarning : msgbox::Ok);
}

}  // namespace screen_env
