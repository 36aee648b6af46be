/*
 * Answers the screen code's requests by forwarding them to the main window, the interpreter, the
 * save file, the picture set and the global clock and input state. The objects fetched by pointer
 * are looked up on each call, and where one is tested and found absent the method gives a neutral
 * answer such as null, false, 0 or an empty string. Loaded pictures and bytes pass to the caller.
 */
#include "app/game_screen_host.h"

#include <algorithm>
#include <new>

#include "app/data_access.h"
#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
#include "graphics/picture_data_set.h"
#include "graphics/surface.h"
#include "platform/cursor.h"
#include "save/save_file.h"
#include "script/script_interpreter.h"
#include "sound/sound_manager.h"

plat::Canvas* CGameScreenHost::WindowCanvas() { return &wnd_.GetCanvas(); }
plat::Window* CGameScreenHost::EffectWindow() { return &wnd_; }

// Once the window is closing the request is dropped, so an effect still running does not paint a
// window that is going away. A null rectangle is handed on as it is.
void CGameScreenHost::Repaint(const GameRect* windowRect) {
  if (!wnd_.closing) wnd_.RepaintRect(windowRect, false);
}

bool CGameScreenHost::WindowClosing() { return wnd_.closing != 0; }
void CGameScreenHost::ClearFadeBusy() { wnd_.fadeBusy = 0; }
bool CGameScreenHost::PollAdvance() { return g_inputState && g_inputState->PollAdvanceInput() != 0; }
uint32_t CGameScreenHost::GameTime() { return g_gameClock.now; }

// Reports success in every case; the zeros set first are what the caller gets if the platform
// writes no position.
bool CGameScreenHost::CursorPosition(int32_t& x, int32_t& y) {
  int cx = 0, cy = 0;
  // A pointer outside the client area still has a position the view may follow.
  plat::GetCursorPos(cx, cy);
  x = cx;
  y = cy;
  return true;
}
void CGameScreenHost::EffectFrameShown() { theApp.TakeDueCaptures(); }

void CGameScreenHost::SetReady() {
  if (wnd_.Interpreter()) wnd_.Interpreter()->SetReady();
}

// Either test is enough to cut an effect short. Without an interpreter there is nothing to skip
// for, and effects run in full.
bool CGameScreenHost::EffectsSkipped() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && (interp->IsSkipping(true) || interp->TestSkipBits(true));
}

int CGameScreenHost::EffectSpeed() {
  CSaveFile* file = wnd_.SaveFile();
  if (!file) return 0;
  // The byte comes from a file: anything above 100 would make times negative.
  return std::min<int>(file->EffectSpeed(), 100);
}

std::unique_ptr<CSurface> CGameScreenHost::LoadPicture(const std::string& fileName, bool quiet) {
  CPictureDataSet* set = wnd_.PictureData();
  if (!set) return nullptr;
  return set->LoadPicture(fileName, quiet);
}

std::unique_ptr<uint8_t[]> CGameScreenHost::ReadPictureEntry(const std::string& name, size_t& size) {
  // Cleared first, so that each failing return below leaves a size of 0 beside the null pointer.
  size = 0;
  CPictureDataSet* set = wnd_.PictureData();
  if (!set) return nullptr;
  plat::FileHandle handle = set->OpenHandle(name);
  if (!handle) return nullptr;
  // The length is asked of the set, not of the handle, so it has to be read straight after
  // OpenHandle, before another entry is opened.
  const uint32_t length = set->Size();
  if (length == 0) return nullptr;
  // The nothrow form gives null when memory runs out, which turns a huge length into an ordinary
  // failure instead of an exception.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length]);
  if (!bytes || !handle.ReadExact(bytes.get(), length)) return nullptr;
  size = length;
  return bytes;
}

uint32_t CGameScreenHost::GameClockNow() { return g_gameClock.now; }

void CGameScreenHost::PlayAnimationEffect(int32_t channel, bool loop) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // Set before the sound checks, so the script sees state 2 (looping) or 4 (once) even when
  // effects are switched off and nothing is played.
  if (interp) interp->SetChannelState(channel, loop ? 2 : 4);
  CSoundManager* sound = wnd_.SoundManager();
  if (!sound || !wnd_.AudioDevice() || !theApp.EffectsOn) return;
  sound->SetVolume(channel, theApp.EffectVolume);
  sound->Play(channel, loop, false);
  if (interp) interp->SetLoopingChannel(-1);
}

void CGameScreenHost::SoundTick() { wnd_.TickSound(g_gameClock.now); }

bool CGameScreenHost::LoadDataEntry(const std::string& name, std::vector<uint8_t>& bytes) {
  return LoadOtherDataEntry(name, bytes);
}

CSurface* CGameScreenHost::ScreenCanvasSurface() { return wnd_.GetScreenCanvas(); }

std::string CGameScreenHost::ThumbnailPictureName() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp ? interp->Host().GetThumbnailPictureName() : std::string();
}

bool CGameScreenHost::ReadSaveFile(uint32_t offset, uint8_t* buffer, size_t size) {
  CSaveFile* file = wnd_.SaveFile();
  return file && file->ReadAt(offset, buffer, size);
}

bool CGameScreenHost::SlotRecordOffset(int32_t slot, uint32_t& offset) {
  CSaveFile* file = wnd_.SaveFile();
  // Slots run from 0 to 59; the range is tested first because the calls below use the number as an
  // index. On a false return the offset is left untouched.
  if (!file || slot < 0 || slot >= 60) return false;
  if (!file->EntryUsable(slot) || file->BlockSize(slot) == 0) return false;
  offset = file->Entry(slot).offset;
  return true;
}

void CGameScreenHost::ShowMessage(const std::string& text, bool exclamation) {
  wnd_.ShowMessageBox(text, exclamation ? msgbox::IconWarning : msgbox::Ok);
}

int CGameScreenHost::Random() { return theApp.Random.Next(); }

const FontRecord* CGameScreenHost::LanguageFont() { return &theApp.GetLanguageFont(); }

int32_t CGameScreenHost::GetVariable(int32_t index) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp ? interp->GetVariable(index) : 0;
}
