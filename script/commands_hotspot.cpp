// The choice hotspots' commands: the records and their arrow-key table, the choice itself
// (waiting or polled) and the hit map. The main window keeps and runs them; these read the
// operands and hand them on through the host.

#include <array>

#include "core/message_box.h"
#include "script/script_interpreter.h"

namespace {
constexpr uint8_t kSlotMask = kHotspotSlots - 1;
// Flags of the hotspot-input command.
constexpr uint8_t kCancelAllowed = 1;
constexpr uint8_t kWaiting = 2;
constexpr uint8_t kThirdFlag = 4;  // the polled choice's released mode

// The remainder of a division by 64, with the value's sign (-1 stays -1, stored as 255).
int32_t Modulo64(int32_t value) { return value % kHotspotSlots; }
}  // namespace

int CScriptInterpreter::CmdDefineHotspot() {
  const uint8_t slot = ReadByte();
  HotspotRecord record;
  record.left = ReadValue();
  record.top = ReadValue();
  record.right = ReadValue();
  record.bottom = ReadValue();
  record.kind = ReadByte();
  record.id = ReadWord();
  // Given as red, green, blue; kept in pixel order.
  for (int i = 2; i >= 0; --i) record.colour[i] = ReadByte();
  host_->DefineHotspot(slot & kSlotMask, record);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdHotspotInput() {
  const uint16_t indexVariable = ReadWord();
  const uint16_t keyVariable = ReadWord();
  const uint8_t count = ReadByte();
  const uint8_t flags = ReadByte();
  const bool cancelAllowed = (flags & kCancelAllowed) != 0;
  const bool third = (flags & kThirdFlag) != 0;
  // A waiting choice holds the command until the main window ends it.
  if ((flags & kWaiting) != 0 && host_->BeginChoice(indexVariable, keyVariable, count, cancelAllowed, third)) return 1;
  if ((flags & kWaiting) == 0) host_->EndChoice(indexVariable, keyVariable, count, cancelAllowed, third);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdSetHotspotNavigation() {
  const uint8_t slot = ReadByte();
  NavigationRecord record;
  for (uint8_t& b : record.first) b = static_cast<uint8_t>(Modulo64(ReadValue()));
  for (uint8_t& b : record.onward) b = static_cast<uint8_t>(Modulo64(ReadValue()));
  record.valid = 1;
  host_->SetHotspotNavigation(slot & kSlotMask, record);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdResetHotspotFocus() {
  host_->ResetKeyboardSelection(Modulo64(ReadValue()));
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdLoadHitMap() {
  const std::string name = ReadLongName();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  if (!host_->LoadHitMap(name, x, y)) host_->ShowMessageBox("选择布局图像加载失败", msgbox::Ok);
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdFreeHitMap() {
  host_->FreeHitMap();
  SetReady();
  return 1;
}

int CScriptInterpreter::CmdPaintHitMap() {
  std::array<int32_t, 9> values{};
  for (int32_t& v : values) v = ReadValue();
  host_->PaintHitMap(values);
  SetReady();
  return 1;
}
