/*
 * Carries requests from the system screens to the main window and, through its accessors, to the
 * interpreter, screen manager, save file and screen stack. Those objects are fetched anew on every
 * call and never cached, because an accessor answers null while its subsystem does not exist. In
 * that case an action is dropped and a query gives a neutral answer such as false, 0, -1 or an
 * empty string. Cursor position and settings bypass the window: they come from the platform layer
 * and from theApp.
 */
#include "app/game_system_screen_host.h"

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "core/menu_commands.h"
#include "graphics/screen_manager.h"
#include "platform/cursor.h"
#include "save/save_file.h"
#include "screens/system_screen_stack.h"
#include "script/script_interpreter.h"

namespace {
constexpr uint32_t kMouseMoveMessage = 0x0200;
}  // namespace

SurfacePoint CGameSystemScreenHost::CursorPoint() {
  int x = 0, y = 0;
  plat::GetCursorPos(x, y);
  return {x, y};
}

void CGameSystemScreenHost::PostMouseMove(int32_t x, int32_t y) {
  if (!wnd_.HasWindow()) return;
  // Packed as WM_MOUSEMOVE expects, y in the high 16 bits and x in the low. Narrowing to 16 bits
  // first keeps a negative x from spreading its sign into y: x = -1, y = 2 gives 0x0002FFFF.
  const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
  wnd_.PostMessage(kMouseMoveMessage, 0, static_cast<intptr_t>(packed));
}

void CGameSystemScreenHost::ResetMessageWindowPointers(int32_t x, int32_t y) { wnd_.ResetMessageWindowPointers(x, y); }

// A reference always yields a non-null pointer, so this path cannot ask for the whole client area,
// which RepaintRect takes null to mean.
void CGameSystemScreenHost::RepaintRect(const GameRect& rect) { wnd_.RepaintRect(&rect, false); }

void CGameSystemScreenHost::FlushKeyState() {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->FlushKeyState();
}

// Null when there is no sound, so callers must check before use.
CSoundManager* CGameSystemScreenHost::SoundManager() { return wnd_.SoundManager(); }

bool CGameSystemScreenHost::LoadAllThumbnails() { return wnd_.LoadAllThumbnails(); }

void CGameSystemScreenHost::SetCursorShape(int32_t number) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetCursorShape(number);
}

void CGameSystemScreenHost::ResetScreen(int32_t index) {
  if (CSystemScreenStack* stack = wnd_.SystemScreenStack()) stack->ResetScreen(index);
}

// The raw bytes pass through unchanged in both directions; the window's own tests count anything
// nonzero as allowed.
uint8_t CGameSystemScreenHost::QuickSaveAllowed() { return wnd_.quickSaveAllowed; }
uint8_t CGameSystemScreenHost::QuickLoadAllowed() { return wnd_.quickLoadAllowed; }
void CGameSystemScreenHost::SetQuickSaveAllowed(uint8_t value) { wnd_.quickSaveAllowed = value; }
void CGameSystemScreenHost::SetQuickLoadAllowed(uint8_t value) { wnd_.quickLoadAllowed = value; }

bool CGameSystemScreenHost::OpenSettingsScreen() { return wnd_.OpenSettingsScreen(); }
bool CGameSystemScreenHost::OpenSaveScreen() { return wnd_.OpenSaveScreen(); }
bool CGameSystemScreenHost::OpenLoadScreen() { return wnd_.OpenLoadScreen(); }
bool CGameSystemScreenHost::OpenBacklogScreen() { return wnd_.OpenBacklogScreen(); }
// False means that the question is not up, so no answer will come through the callback;
// CGameWnd::OnClose closes at once in that case.
bool CGameSystemScreenHost::ShowConfirmDialog(const char* text, ConfirmCallback callback, void* user) {
  return wnd_.ShowConfirmDialog(text, callback, user);
}
CPanel* CGameSystemScreenHost::SetScreenMode(int32_t index, int32_t mode) { return wnd_.SetScreenMode(index, mode); }
bool CGameSystemScreenHost::WasGameLoaded() { return wnd_.WasGameLoaded(); }
bool CGameSystemScreenHost::NotifyGameLoaded() { return wnd_.NotifyGameLoaded(); }
bool CGameSystemScreenHost::LoadSlotThumbnail(int32_t slot) { return wnd_.LoadSlotThumbnail(slot); }

// Leaves `closing` unset, unlike QuitConfirmCallback, so OnClose still asks the quit question
// unless the flag was set before or a movie is running.
void CGameSystemScreenHost::PostClose() {
  if (wnd_.HasWindow()) wnd_.PostClose();
}

// ---- The save and load screens ---------------------------------------------------------------

int32_t CGameSystemScreenHost::FindNewestSlot() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // -1 stands for no slot, so test the result before using it as a slot number.
  return interp ? interp->FindNewestSlot() : -1;
}

bool CGameSystemScreenHost::SaveSlot(int32_t slot) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // A missing interpreter reads as a failed save.
  return interp && interp->SaveSlot(slot, -1);
}

void CGameSystemScreenHost::LoadSlotAndResume(int32_t slot) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->LoadSlotAndResume(slot);
}

std::string CGameSystemScreenHost::ThumbnailPictureName() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp ? interp->Host().GetThumbnailPictureName() : std::string();
}

// ---- The title and the in-game menu ----------------------------------------------------------

bool CGameSystemScreenHost::IsBacklogAvailable() {
  return wnd_.ScreenManager() && wnd_.ScreenManager()->IsBacklogAvailable();
}

bool CGameSystemScreenHost::IsScreenOpen(int32_t index) { return wnd_.IsScreenOpen(index); }
bool CGameSystemScreenHost::HasQuickSave() { return wnd_.HasQuickSave(); }
bool CGameSystemScreenHost::ConfirmationsEnabled() { return wnd_.ConfirmationsEnabled(); }
void CGameSystemScreenHost::QuickLoad() { wnd_.QuickLoad(); }

// The kind of question must be set beforehand, as OnClose does with SetScreenMode before its own
// dialog.
bool CGameSystemScreenHost::AskQuickLoad(const char* text) {
  return wnd_.AskQuickLoad(text);
}

// ---- What the settings screen changes ----------------------------------------------------------

GameSettings* CGameSystemScreenHost::EditSettings() { return &theApp; }

uint8_t CGameSystemScreenHost::HeaderByte(uint32_t offset) {
  CSaveFile* file = wnd_.SaveFile();
  // A missing save file reads as 0, the same as a stored 0.
  return file ? file->HeaderByte(offset) : 0;
}

void CGameSystemScreenHost::SetHeaderByte(uint32_t offset, uint8_t value) {
  if (CSaveFile* file = wnd_.SaveFile()) file->SetHeaderByte(offset, value);
}

void CGameSystemScreenHost::SetFullScreen(bool on) {
  // Once the window is closing, neither theApp.FullScreen nor the display changes. With force
  // false, a mode already in effect is not entered again, though the window is still placed and
  // repainted.
  if (!wnd_.closing) wnd_.SetFullScreen(on ? 1 : 0, false);
}

bool CGameSystemScreenHost::IsTextSpeedOn() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && interp->IsTextSpeedOn();
}

void CGameSystemScreenHost::SetMessageTypingDelay(int32_t window, int32_t delay) {
  if (CScreenManager* sm = wnd_.ScreenManager()) sm->SetMessageTypingDelay(window, delay);
}

void CGameSystemScreenHost::PostCommand(uint32_t id) {
  // Queued rather than run here, so the calling screen finishes its own work before the command is
  // handled.
  if (wnd_.HasWindow()) wnd_.PostMessage(menucmd::kCommandMessage, id, 0);
}

// ---- The backlog screen ----------------------------------------------------------------------

void CGameSystemScreenHost::BuildBacklogPages() {
  if (CScreenManager* sm = wnd_.ScreenManager()) sm->BuildBacklogPages();
}

int32_t CGameSystemScreenHost::GetBacklogPageCount() {
  CScreenManager* sm = wnd_.ScreenManager();
  return sm ? sm->GetBacklogPageCount() : 0;
}

void CGameSystemScreenHost::GetBacklogVoiceName(int32_t entry, char* out, size_t size) {
  // Terminates the buffer first, so the caller reads an empty name even when no screen manager
  // fills it; the size test prevents a write into a zero-length buffer.
  if (out && size) out[0] = '\0';
  if (CScreenManager* sm = wnd_.ScreenManager()) sm->GetBacklogVoiceName(entry, out, size);
}

bool CGameSystemScreenHost::GetBacklogEntry(int32_t entry, BacklogLine& out) {
  CScreenManager* sm = wnd_.ScreenManager();
  // Without a screen manager `out` is left untouched, so read it only after a true result.
  return sm && sm->GetBacklogEntry(entry, out);
}

// Lets a caller tell a missing interpreter from a plain false, for example from IsTextSpeedOn.
bool CGameSystemScreenHost::HasInterpreter() { return wnd_.Interpreter() != nullptr; }
