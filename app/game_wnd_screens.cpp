// The main window's doors to the system screens: the forwarders through which the rest of the
// program reaches the screen stack, the slot thumbnails the save and load screens show, and the
// quick save and quick load keys.

#include <cstring>
#include <vector>

#include "app/game_wnd.h"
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

void CGameWnd::QuickSaveKey() { NotAvailable("quick save (F3)"); }
void CGameWnd::QuickLoadKey() { NotAvailable("quick load (F4)"); }
void CGameWnd::QuickSave() {}
void CGameWnd::QuickLoad() {}
int CGameWnd::PickQuickSaveSlot(bool) { return -1; }
bool CGameWnd::HasQuickSave() { return false; }
bool CGameWnd::ConfirmationsEnabled() const { return false; }
