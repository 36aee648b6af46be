// What the slot lists show of a save slot: its time stamp and its two texts; and the backlog's
// entries drawn into a slot.

#include <cstdint>
#include <cstring>
#include <string>

#include "core/helpers.h"
#include "panels/panel.h"
#include "panels/panel_host.h"
#include "save/save_file.h"

namespace {

constexpr int32_t kRunningGame = -1;
constexpr size_t kTextBytes = save_layout::kTextSize;  // each text's field, NUL included

bool IsSlotNumber(int32_t slot) { return slot >= 0 && slot < save_layout::kSlotCount; }

}  // namespace

bool CPanel::GetSlotDate(int32_t slot, SaveTime& time) {
  if (slot != kRunningGame && !(IsSlotNumber(slot) && m_host->IsSlotUsed(slot))) return false;
  return m_host->ReadSlotTime(slot, time);
}

bool CPanel::GetSlotString(int32_t slot, size_t offset, std::string& text) {
  if (slot != kRunningGame && !(IsSlotNumber(slot) && m_host->IsSlotUsed(slot))) return false;
  char texts[2 * kTextBytes] = {};
  if (!m_host->ReadSlotTexts(slot, texts)) return false;
  // The field comes from the file: at most its 79 bytes before the NUL it should hold.
  const char* field = texts + offset;
  size_t length = strnlen(field, kTextBytes - 1);
  // Texts are cut by bytes when saved: a first byte whose second byte was cut off would join
  // whatever the caller draws after it.
  for (size_t i = 0; i < length;) {
    if (IsCp932LeadByte(static_cast<uint8_t>(field[i])) && i + 1 == length) {
      length = i;
      break;
    }
    i += static_cast<size_t>(CharWidthAt(field + i, length - i));
  }
  RestoreCodePage();
  text.assign(field, length);
  return true;
}

bool CPanel::GetSlotTitle(int32_t slot, std::string& text) { return GetSlotString(slot, 0, text); }

bool CPanel::GetSlotText(int32_t slot, std::string& text) {
  return GetSlotString(slot, kTextBytes, text);
}

bool CPanel::DrawBacklogEntry(int32_t entry, int32_t x, int32_t y, int32_t slot, int32_t height,
                              uint32_t textColour, uint32_t shadowColour, int32_t unused,
                              int32_t gap) {
  CSurface* target = SlotSurface(slot);
  if (!target) return false;
  m_host->DrawBacklogPage(entry, x, y, target, 0, height, textColour, shadowColour, unused, gap);
  return true;
}
