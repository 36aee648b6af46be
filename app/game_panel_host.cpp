/*
 * Answers what panels ask of the game by passing each request to the part that owns the answer.
 * Many calls look up the screen manager, interpreter, save file or sound manager through `wnd_` at
 * the moment of the call, so a part that does not exist yet or is already gone yields a neutral
 * result such as null, false or 0 instead of a crash. Settings, random numbers, key states and
 * game time come from process-wide objects. Besides the window, the code here keeps only a cache
 * of font faces.
 */
#include "app/game_panel_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cursor_set.h"
#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
#include "core/menu_commands.h"
#include "data/data_set.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "save/save_file.h"
#include "script/read_message_index.h"
#include "script/script_interpreter.h"
#include "sound/sound_manager.h"
#include "sound/system_mixer.h"

// The window must outlive the host, since the methods below reach their subsystems through it.
CGamePanelHost::CGamePanelHost(CGameWnd& wnd) : wnd_(wnd) {}

CGamePanelHost::~CGamePanelHost() = default;

// `theApp` derives from GameSettings, so this is a view of the live settings, not a copy: a change
// made elsewhere shows through a reference obtained earlier.
const GameSettings& CGamePanelHost::Settings() { return theApp; }

const FontRecord& CGamePanelHost::LanguageFont() { return theApp.GetLanguageFont(); }

// Creating a face and fitting it to a request are separate steps: the first request for a key
// creates the face, and later ones reuse it.
std::unique_ptr<plat::Font> CGamePanelHost::CreateFont(const plat::FontSpec& spec) {
  // The weight is folded to a yes or no at 600, so 400 and 500 share one face while 600 and 700
  // share another. The remaining fields of the spec are not in the key, so a request that differs
  // only there finds the same face.
  const auto key = std::make_tuple(spec.face, spec.charSet, spec.weight >= 600, spec.italic);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    std::unique_ptr<plat::Font> face = plat::Font::Create(spec);
    // A failure is not stored, so the next request with the same key tries to create the face
    // again.
    if (!face) return nullptr;
    it = faces_.emplace(key, std::move(face)).first;
  }
  // The full spec is applied on a hit as well as on a miss, because the cached face may have been
  // created for a request that differed in fields outside the key. The caller owns the returned
  // font; the cached face stays in the map.
  return it->second->WithSpec(spec);
}

std::unique_ptr<CSurface> CGamePanelHost::LoadPicture(const std::string& name, bool quiet) {
  CPictureDataSet* set = wnd_.PictureData();
  // Null covers both a missing data set and a failed load, so callers need only one check.
  return set ? set->LoadPicture(name, quiet) : nullptr;
}

std::unique_ptr<CSurface> CGamePanelHost::LoadGgd(const std::string& name) {
  CPictureDataSet* set = wnd_.PictureData();
  return set ? set->LoadGgd(name) : nullptr;
}

// A plain pointer: the surface is only lent, whereas LoadPicture and Snapshot hand ownership over
// in a unique_ptr.
CSurface* CGamePanelHost::ScreenCanvas() { return wnd_.GetScreenCanvas(); }

CSurface* CGamePanelHost::ThumbnailSheet() { return wnd_.GetThumbnailSheet(); }

std::unique_ptr<CSurface> CGamePanelHost::Snapshot() {
  CScreenManager* sm = wnd_.ScreenManager();
  return sm ? sm->Snapshot() : nullptr;
}

CSurface* CGamePanelHost::MessageWindowPicture(int32_t window) {
  CScreenManager* sm = wnd_.ScreenManager();
  return sm ? sm->GetMessageWindowPicture(window) : nullptr;
}

CSurface* CGamePanelHost::Page(int32_t page) {
  CScreenManager* sm = wnd_.ScreenManager();
  return sm ? sm->GetPage(page) : nullptr;
}

void CGamePanelHost::DrawBacklogPage(int32_t entry, int32_t x, int32_t y, CSurface* target,
                                     int32_t unused1, int32_t height, uint32_t textColour,
                                     uint32_t shadowColour, int32_t unused2, int32_t gap) {
  if (CScreenManager* sm = wnd_.ScreenManager())
    sm->DrawBacklogPage(entry, x, y, target, unused1, height, textColour, shadowColour, unused2, gap);
}

bool CGamePanelHost::DrawTextOnSurface(CSurface* surface, int32_t x, int32_t y, const char* text,
                                       int32_t spacing, int32_t height, uint32_t colour, bool bold,
                                       GameRect* out) {
  CScreenManager* sm = wnd_.ScreenManager();
  // On this early exit `out` is left unwritten, so the rectangle may be used only after a true
  // result.
  if (!sm || !surface || !text || !out) return false;
  // The order differs from this method's own: `out` comes before the height, and the spacing
  // follows the colour. Several of these are plain integers, so a swap would compile without an
  // error.
  return sm->DrawTextOnSurfaceStyled(surface, x, y, text, false, out, height, colour, spacing, 0, bold);
}

bool CGamePanelHost::CrossFadeSurface(const CSurface* source, int32_t x, int32_t y, int32_t w,
                                      int32_t h, int32_t dstX, int32_t dstY, uint32_t duration,
                                      int32_t noSkip) {
  CScreenManager* sm = wnd_.ScreenManager();
  return sm && sm->CrossFadeSurface(source, x, y, w, h, dstX, dstY, duration, noSkip);
}

void CGamePanelHost::Repaint(const GameRect& windowRect) {
  // Requests made while the window is closing are dropped.
  if (!wnd_.closing) wnd_.RepaintRect(&windowRect, false);
}

bool CGamePanelHost::AnyScreenOpen() { return wnd_.AnyScreenOpen(); }

void CGamePanelHost::ClickAdvance() { wnd_.ClickAdvance(); }

bool CGamePanelHost::ClickFromKey() { return wnd_.syntheticClick != 0; }

int CGamePanelHost::GetMessageWindowState() { return wnd_.GetMessageWindowState(); }

uint8_t CGamePanelHost::GetMenuAllowed() { return wnd_.menuAllowed; }

void CGamePanelHost::SetMenuAllowed(uint8_t value) { wnd_.menuAllowed = value; }

int CGamePanelHost::ShowMessageBox(const std::string& text, unsigned flags) {
  return wnd_.ShowMessageBox(text, flags);
}

void CGamePanelHost::SetCapture() {
  // Capture needs a real window; without one the call does nothing, and ReleaseCapture behaves the
  // same way.
  if (wnd_.HasWindow()) wnd_.SetCapture();
}

void CGamePanelHost::ReleaseCapture() {
  if (wnd_.HasWindow()) wnd_.ReleaseCapture();
}

bool CGamePanelHost::GetCursorPos(SurfacePoint& point) {
  int x = 0, y = 0;
  // `point` is written only on success, so the caller's earlier value survives a failure.
  if (!plat::GetCursorPos(x, y)) return false;
  point = {x, y};
  return true;
}

int32_t CGamePanelHost::CurrentCursor() {
  // A number, as the base cursor is set back from it: slot - 14. With no cursor shown the number
  // names no slot, so setting it back changes nothing.
  const int slot = wnd_.CursorSet() ? wnd_.CursorSet()->Current() : CCursorSet::kNoSlot;
  // With 14 system slots, slot 14 gives 0, slot 16 gives 2, and slot 3 gives -11, so a negative
  // number is a normal result here.
  return slot - CCursorSet::kSystemSlots;
}

void CGamePanelHost::SetCursorOverride(int32_t number) {
  if (wnd_.CursorSet()) wnd_.CursorSet()->SetOverride(number);
}

void CGamePanelHost::ClearCursorOverride() {
  if (wnd_.CursorSet()) wnd_.CursorSet()->ClearOverride();
}

void CGamePanelHost::RestoreCursor() {
  if (wnd_.CursorSet()) wnd_.CursorSet()->Restore();
}

bool CGamePanelHost::IsKeyDown(int vk) {
  // Asks the game's own input state, the object ClearInput empties. KeyState and IsKeyHeldNow ask
  // the platform instead, so the three can disagree about the same key.
  return g_inputState && g_inputState->IsDown(static_cast<uint32_t>(vk));
}

bool CGamePanelHost::KeyState(int vk) { return plat::KeyDown(vk); }

bool CGamePanelHost::IsKeyHeldNow(int vk) { return plat::KeyHeldNow(vk); }

void CGamePanelHost::ClearInput() {
  if (g_inputState) g_inputState->Clear();
}

// The value stored by the clock's last Tick or SetPaused, not a fresh reading. It stands still
// while the clock is paused, and a loop that waits for it to change must let the clock tick.
uint32_t CGamePanelHost::Now() { return g_gameClock.now; }

void CGamePanelHost::SetReady() {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetReady();
}

void CGamePanelHost::SetRunning(bool running) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetRunning(running);
}

bool CGamePanelHost::IsSkipping(bool menuOnly) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && interp->IsSkipping(menuOnly);
}

bool CGamePanelHost::TestSkipBits(bool strict) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && interp->TestSkipBits(strict);
}

uint8_t CGamePanelHost::GetSkipBits() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp ? interp->GetSkipBits() : 0;
}

void CGamePanelHost::SetSkipBits(uint8_t bits) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetSkipBits(bits);
}

int32_t CGamePanelHost::GetVariable(int32_t index) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp ? interp->GetVariable(index) : 0;
}

void CGamePanelHost::SetVariable(int32_t index, int32_t value) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetVariable(index, value);
}

int32_t CGamePanelHost::DecodeValue(uint32_t raw) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // Without an interpreter the base class decodes the value, where GetVariable falls back to 0.
  return interp ? interp->DecodeValue(raw) : PanelHost::DecodeValue(raw);
}

bool CGamePanelHost::IsMessageRead() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // Without an index the message counts as unread. The id is the interpreter's current one at the
  // time of the call, so the interpreter must still be on the message in question; SetMessageRead
  // depends on the same id.
  return interp && interp->ReadMessageIndex() &&
         interp->ReadMessageIndex()->IsRead(interp->GetMessageId());
}

void CGamePanelHost::SetMessageRead() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  if (interp && interp->ReadMessageIndex())
    interp->ReadMessageIndex()->SetRead(interp->GetMessageId());
}

void CGamePanelHost::SetSaveTitle(std::string_view text) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetSaveTitle(text);
}

void CGamePanelHost::SetLastMessageText(const char* text) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetLastMessageText(text);
}

// Draws from the generator shared with scripts and effects, so an extra call here shifts the
// numbers they get afterwards.
int CGamePanelHost::Random() { return theApp.Random.Next(); }

bool CGamePanelHost::IsSlotUsed(int32_t slot) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && interp->IsSlotUsed(slot);
}

bool CGamePanelHost::ReadSlotTime(int32_t slot, SaveTime& time) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && interp->ReadSlotTime(slot, time);
}

bool CGamePanelHost::ReadSlotTexts(int32_t slot, char* buffer160) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // With no interpreter the buffer is not touched, so its contents count only after a true result.
  return interp && interp->ReadSlotTexts(slot, buffer160);
}

int CGamePanelHost::EffectSpeed() {
  CSaveFile* file = wnd_.SaveFile();
  return file ? file->EffectSpeed() : 0;
}

uint8_t CGamePanelHost::CharacterVoiceByte(int character) {
  CSaveFile* file = wnd_.SaveFile();
  // Valid characters run from 0 to kVoiceBytesCount - 1. The negative test has to come before the
  // cast below, which would turn -1 into 4294967295 and index outside the voice bytes.
  if (!file || character < 0 || character >= static_cast<int>(save_layout::kVoiceBytesCount))
    return 0;
  return file->Header()[save_layout::kVoiceBytesOffset + static_cast<uint32_t>(character)];
}

bool CGamePanelHost::IsVoicePlaying() {
  CSoundManager* sound = wnd_.SoundManager();
  return sound && sound->IsPlaying(VoiceChannel);
}

bool CGamePanelHost::AnyWaitedSoundPlaying() {
  CSoundManager* sound = wnd_.SoundManager();
  return sound && sound->AnyWaitedSoundPlaying();
}

CAudioDevice* CGamePanelHost::AudioDevice() { return wnd_.AudioDevice(); }

void CGamePanelHost::SetMixerCdLevel(int32_t level) {
  if (CSystemMixer* mixer = wnd_.GetSystemMixer()) mixer->SetLevel(CdLine, level);
}

void CGamePanelHost::SetMixerCdMute(bool on) {
  if (CSystemMixer* mixer = wnd_.GetSystemMixer()) mixer->SetCdMute(on);
}

CDataSetBase* CGamePanelHost::EffectData() { return wnd_.EffectData(); }

CDataSetBase* CGamePanelHost::VoiceData() { return wnd_.VoiceData(); }

// The message window's voice goes through the interpreter, which keeps the voice's bookkeeping
// on channel 32.
void CGamePanelHost::FadeOrStopVoice(int32_t ms) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->FadeOrStopVoice(ms);
}

bool CGamePanelHost::LoadVoiceFile(const std::string& name) {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // PlayLoadedVoice reports nothing back, so this result is where a caller learns that there is no
  // voice to play.
  return interp && interp->LoadVoiceFile(name);
}

void CGamePanelHost::PlayLoadedVoice(bool noWait) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->PlayLoadedVoice(noWait);
}

// ---- The message window's system buttons ------------------------------------------------------

uint8_t CGamePanelHost::QuickSaveAllowed() { return wnd_.quickSaveAllowed; }

uint8_t CGamePanelHost::QuickLoadAllowed() { return wnd_.quickLoadAllowed; }

// Sent, not posted: the command has acted when the button's handler goes on.
void CGamePanelHost::SendCommand(uint32_t id) {
  // Without a window there is nothing to send to, so the command handler is called directly;
  // either way the command has run by the time this returns.
  if (wnd_.HasWindow())
    wnd_.SendMessage(menucmd::kCommandMessage, id, 0);
  else
    wnd_.OnCommand(id);
}

void CGamePanelHost::PostClose() {
  // No fallback as in SendCommand: without a window the request is dropped.
  if (wnd_.HasWindow()) wnd_.PostClose();
}

bool CGamePanelHost::OpenSettingsScreen() { return wnd_.OpenSettingsScreen(); }

bool CGamePanelHost::OpenBacklogScreen() { return wnd_.OpenBacklogScreen(); }

bool CGamePanelHost::OpenLoadScreen() { return wnd_.OpenLoadScreen(); }

bool CGamePanelHost::OpenSaveScreen() { return wnd_.OpenSaveScreen(); }

CPanel* CGamePanelHost::SetScreenMode(int32_t index, int32_t mode) {
  return wnd_.SetScreenMode(index, mode);
}

bool CGamePanelHost::ShowConfirmDialog(const char* message, ConfirmCallback callback, void* user) {
  // `user` is passed on as a bare pointer; the host neither copies nor frees what it points to.
  return wnd_.ShowConfirmDialog(message, callback, user);
}

void CGamePanelHost::ReturnToTitle() { wnd_.ReturnToTitle(); }

bool CGamePanelHost::IsBacklogAvailable() {
  CScreenManager* sm = wnd_.ScreenManager();
  return sm && sm->IsBacklogAvailable();
}

bool CGamePanelHost::IsAutoMode() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && interp->IsAutoMode();
}

bool CGamePanelHost::IsClickWait() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp && interp->GetState() == ClickWait;
}

bool CGamePanelHost::IsFastKeyHeld() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  // Either key is enough, and both are read as the interpreter sees them, not from the platform or
  // `g_inputState`.
  return interp && (interp->IsCtrlHeld() || interp->IsShiftHeld());
}

uint8_t CGamePanelHost::WaitQuickKeys() {
  CScriptInterpreter* interp = wnd_.Interpreter();
  return interp ? interp->GetWaitQuickKeys() : 0;
}

void CGamePanelHost::SnapshotSoundState() {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SnapshotSoundState();
}

int32_t CGamePanelHost::SkipKind() {
  CSaveFile* file = wnd_.SaveFile();
  // The fallback is 1 here, unlike the 0 that EffectSpeed returns without a save file.
  return file ? file->HeaderByte(save_layout::kSkipKindOffset) : 1;
}
