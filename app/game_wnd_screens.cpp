// The main window's doors to the system screens: the forwarders through which the rest of the
// program reaches the screen stack, the slot thumbnails the save and load screens show, and the
// quick save and quick load keys.

#include <vector>

#include "app/game_wnd.h"
#include "platform/clock.h"
#include "save/save_file.h"
#include "screens/system_screen_stack.h"
#include "script/script_interpreter.h"

// ---- Forwarders ------------------------------------------------------------------------------

bool CGameWnd::OpenSettingsScreen() { return m_pSystemScreenStack && m_pSystemScreenStack->OpenSettings(); }
bool CGameWnd::OpenSaveScreen() {
  if (!m_pSystemScreenStack) return false;
  // The slot a save writes records the sound channels as they are when the screen opens, however
  // it was opened.
  if (m_pScriptInterpreter) m_pScriptInterpreter->SnapshotSoundState();
  return m_pSystemScreenStack->OpenSave();
}
bool CGameWnd::OpenLoadScreen() { return m_pSystemScreenStack && m_pSystemScreenStack->OpenLoad(); }

bool CGameWnd::ShowConfirmDialog(const char* text, ConfirmCallback callback, void* user) {
  return m_pSystemScreenStack && m_pSystemScreenStack->Ask(text, callback, user);
}

bool CGameWnd::OpenMenuScreen() {
  if (!m_pSystemScreenStack) return false;
  // The slot a save from the menu writes records the sound channels as they are now.
  if (m_pScriptInterpreter) m_pScriptInterpreter->SnapshotSoundState();
  return m_pSystemScreenStack->OpenMenu();
}

bool CGameWnd::OpenBacklogScreen() { return m_pSystemScreenStack && m_pSystemScreenStack->OpenBacklog(); }

bool CGameWnd::OpenTitleScreen(int32_t variable) {
  return m_pSystemScreenStack && m_pSystemScreenStack->OpenTitle(variable);
}

bool CGameWnd::AnyScreenOpen() const { return m_pSystemScreenStack && m_pSystemScreenStack->IsAnyOpen(); }

bool CGameWnd::IsScreenOpen(int32_t index) const {
  return m_pSystemScreenStack && m_pSystemScreenStack->IsOpen(index);
}

bool CGameWnd::WasGameLoaded() const { return m_pSystemScreenStack && m_pSystemScreenStack->WasGameLoaded(); }

bool CGameWnd::NotifyGameLoaded() { return m_pSystemScreenStack && m_pSystemScreenStack->NotifyGameLoaded(); }

CPanel* CGameWnd::SetScreenMode(int32_t index, int32_t mode) {
  return m_pSystemScreenStack ? m_pSystemScreenStack->SetScreenMode(index, mode) : nullptr;
}

void CGameWnd::SetScreenPictureName(int32_t index, int32_t slot, const char* name) {
  if (m_pSystemScreenStack) m_pSystemScreenStack->SetScreenPictureName(index, slot, name);
}

bool CGameWnd::PlaySystemSound(const char* name, bool respectMute, int32_t volume) {
  return m_pSystemScreenStack && m_pSystemScreenStack->PlaySound(name, respectMute, volume);
}

CSurface* CGameWnd::GetScreenCanvas() const {
  return m_pSystemScreenStack ? m_pSystemScreenStack->Canvas() : nullptr;
}

CSurface* CGameWnd::GetThumbnailSheet() const {
  return m_pSystemScreenStack ? m_pSystemScreenStack->ThumbnailSheet() : nullptr;
}

// ---- Thumbnails ------------------------------------------------------------------------------

namespace {

constexpr int kThumbnailPixels = save_layout::kThumbnailWidth * save_layout::kThumbnailHeight;

// One slot's 24-bit thumbnail as read from the file into its rows of the sheet (fourth byte 0).
bool ReadThumbnailInto(CSaveFile& file, CSurface& sheet, int slot, std::vector<uint8_t>& buffer) {
  const uint64_t offset = uint64_t{file.Entry(slot).offset} + save_layout::kThumbnailOffset;
  // A short read leaves the sheet as it was rather than showing part of a picture.
  if (!file.ReadAt(offset, buffer.data(), buffer.size())) return false;
  const int top = save_layout::kThumbnailHeight * slot;
  if (sheet.Width() < save_layout::kThumbnailWidth || sheet.Height() < top + save_layout::kThumbnailHeight) return false;
  const uint8_t* in = buffer.data();
  for (int y = 0; y < save_layout::kThumbnailHeight; ++y) {
    uint8_t* out = sheet.Row(top + y);
    for (int x = 0; x < save_layout::kThumbnailWidth; ++x, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 0;
    }
  }
  return true;
}

}  // namespace

bool CGameWnd::LoadSlotThumbnail(int slot) {
  CSurface* sheet = GetThumbnailSheet();
  // The sheet holds slots 0..59 only: any other number would write outside it.
  if (!sheet || !m_pSaveFile || slot < 0 || slot >= save_layout::kSlotCount) return false;
  std::vector<uint8_t> buffer(size_t{kThumbnailPixels} * 3);
  return ReadThumbnailInto(*m_pSaveFile, *sheet, slot, buffer);
}

bool CGameWnd::LoadAllThumbnails() {
  CSurface* sheet = GetThumbnailSheet();
  if (!sheet || !m_pSaveFile) return false;
  std::vector<uint8_t> buffer(size_t{kThumbnailPixels} * 3);
  // An empty slot's thumbnail is never drawn; it is read all the same (from offset 56).
  for (int slot = 0; slot < save_layout::kSlotCount; ++slot) ReadThumbnailInto(*m_pSaveFile, *sheet, slot, buffer);
  return true;
}

// ---- Quick save and quick load ---------------------------------------------------------------

namespace {

constexpr int kQuickSlots = save_layout::kSlotCount - save_layout::kQuickSlotFirst;
constexpr uint32_t kAfterSaveMs = 40;
constexpr const char* kSavedNotice = "已保存。";
constexpr const char* kLoadQuestion = "ロードしますか？";

// A slot's age as the three keys it is compared by: date, time of day, milliseconds.
struct Stamp {
  uint32_t date = 0;
  uint32_t time = 0;
  uint32_t ms = 0;
  bool operator<(const Stamp& o) const {
    if (date != o.date) return date < o.date;
    if (time != o.time) return time < o.time;
    return ms < o.ms;
  }
};

Stamp ReadStamp(const uint8_t* b) {
  auto u16 = [b](int i) { return uint32_t{b[2 * i]} | (uint32_t{b[2 * i + 1]} << 8); };
  // year, month, day of week, day, hour, minute, second, milliseconds; the weekday plays no part
  return {(u16(0) << 16) + (u16(1) << 8) + u16(3), (u16(4) << 16) + (u16(5) << 8) + u16(6), u16(7)};
}

// The notice has closed: the game is saved now.
int QuickSaveNoticeCallback(int result, void* user) {
  if (auto* wnd = static_cast<CGameWnd*>(user); wnd && result != 0) wnd->QuickSave();
  return 1;
}

int QuickLoadAnswerCallback(int result, void* user) {
  auto* wnd = static_cast<CGameWnd*>(user);
  if (!wnd) return 1;
  if (result == 1) {
    wnd->QuickLoad();  // the question has cleared both allowed bytes
  } else if (CScriptInterpreter* interp = wnd->Interpreter()) {
    // The button that answered must not also advance the message.
    interp->SetButtonGuard(1);
  }
  return 1;
}

}  // namespace

bool CGameWnd::ConfirmationsEnabled() const {
  return m_pSaveFile && m_pSaveFile->HeaderByte(save_layout::kQuickConfirmOffOffset) == 0;
}

bool CGameWnd::HasQuickSave() {
  if (!m_pScriptInterpreter) return false;
  for (int slot = save_layout::kQuickSlotFirst; slot < save_layout::kSlotCount; ++slot)
    if (m_pScriptInterpreter->IsSlotUsed(slot)) return true;
  return false;
}

int CGameWnd::PickQuickSaveSlot(bool forSaving) {
  if (!m_pScriptInterpreter || !m_pSaveFile) return -1;
  uint32_t offsets[kQuickSlots] = {};
  for (int i = 0; i < kQuickSlots; ++i) {
    offsets[i] = m_pScriptInterpreter->SlotPartOffset(save_layout::kQuickSlotFirst + i, 2);
    if (forSaving && offsets[i] == 0) return save_layout::kQuickSlotFirst + i;
  }
  // Saving overwrites the oldest, loading takes the newest; the lowest slot wins a tie.
  Stamp best = forSaving ? Stamp{0xFFFFFFFF, 0xFFFFFFFF, 0} : Stamp{};
  int chosen = -1;
  for (int i = 0; i < kQuickSlots; ++i) {
    uint8_t raw[save_layout::kTimeSize];
    if (offsets[i] == 0 || !m_pSaveFile->ReadAt(offsets[i], raw, sizeof raw)) continue;
    const Stamp stamp = ReadStamp(raw);
    if (forSaving ? stamp < best : best < stamp) {
      best = stamp;
      chosen = save_layout::kQuickSlotFirst + i;
    }
  }
  return chosen;
}

void CGameWnd::QuickSaveKey() {
  if (!quickSaveAllowed || !m_pMoviePlayer || MovieRunning() || IsScreenOpen(ScreenConfirm)) return;
  PlaySystemSound("TITLE01", true, -1);
  if (!ConfirmationsEnabled()) {
    QuickSave();
    return;
  }
  SetScreenMode(ScreenConfirm, ConfirmSavedNotice);
  // The notice is only a notice: when it cannot be shown (its picture has said so), the save the
  // player asked for is made all the same.
  if (!ShowConfirmDialog(kSavedNotice, QuickSaveNoticeCallback, this)) QuickSave();
}

void CGameWnd::QuickLoadKey() {
  CScriptInterpreter* interp = m_pScriptInterpreter;
  if (!quickLoadAllowed || !interp || interp->GetWaitQuickKeys() != 1 || !HasQuickSave() || !m_pMoviePlayer ||
      MovieRunning() || IsScreenOpen(ScreenConfirm))
    return;
  PlaySystemSound("TITLE01", true, -1);
  if (!ConfirmationsEnabled()) {
    quickLoadAllowed = 0;
    quickSaveAllowed = 0;
    QuickLoad();
    return;
  }
  SetScreenMode(ScreenConfirm, ConfirmQuickLoad);
  AskQuickLoad(kLoadQuestion);
}

bool CGameWnd::AskQuickLoad(const char* text) { return ShowConfirmDialog(text, QuickLoadAnswerCallback, this); }

void CGameWnd::QuickSave() {
  if (!m_pScriptInterpreter) return;
  int slot = PickQuickSaveSlot(true);
  // Ten used slots none of whose stamps can be read: the first of them is overwritten rather
  // than the save lost.
  if (slot < 0) slot = save_layout::kQuickSlotFirst;
  m_pScriptInterpreter->SnapshotSoundState();
  m_pScriptInterpreter->SaveSlot(slot, -1);
  LoadSlotThumbnail(slot);
  plat::Sleep(kAfterSaveMs);
}

void CGameWnd::QuickLoad() {
  const int slot = PickQuickSaveSlot(false);
  if (slot < 0 || !m_pScriptInterpreter) return;
  m_pScriptInterpreter->LoadSlotAndResume(slot);
  NotifyGameLoaded();
}
