/*
 * Thin forwarders that test the pointer, pass the call on and narrow the results to bool or
 * uint32_t. The flag and variable sizes feed the main window's GetSlotSize, and the header word
 * feeds its GetSlotAreaOffset.
 */
#include "app/game_wnd_links.h"

#include "core/byte_io.h"
#include "save/save_file.h"
#include "script/flag_bank.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"

// The Ctrl byte alone: skip-while-held is not ended here (SetCtrlHeld would end it).
void LinkClearCtrlHeld(CScriptInterpreter* interp) {
  if (interp) interp->ClearCtrlHeldFlag();
}
void LinkSetCtrlHeld(CScriptInterpreter* interp, bool held) {
  if (interp) interp->SetCtrlHeld(held);
}
void LinkSetShiftHeld(CScriptInterpreter* interp, int held) {
  if (interp) interp->SetShiftHeld(static_cast<uint8_t>(held));
}
bool LinkTickWait(CScriptInterpreter* interp, uint32_t now) { return interp && interp->TickWait(now) != 0; }
// Null counts as success, because false means a fatal script error; LinkTickWait answers false for
// null instead, so no step is due.
bool LinkStep(CScriptInterpreter* interp) { return !interp || interp->Step() != 0; }
void LinkSetReady(CScriptInterpreter* interp) {
  if (interp) interp->SetReady();
}
void LinkSetButtonGuard(CScriptInterpreter* interp) {
  if (interp) interp->SetButtonGuard(1);
}
void LinkWriteReadMessageList(CScriptInterpreter* interp) {
  if (interp) interp->WriteReadMessageList();
}
uint32_t LinkFlagBankBytes(CScriptInterpreter* interp) {
  // An interpreter without a flag bank also gives 0, which makes GetSlotSize smaller.
  return interp && interp->Flags() ? static_cast<uint32_t>(interp->Flags()->ByteSize()) : 0;
}
uint32_t LinkVariableCount(CScriptInterpreter* interp) {
  return interp && interp->Variables() ? static_cast<uint32_t>(interp->Variables()->Count()) : 0;
}

// The first data offset, the header's first word.
uint32_t LinkSlotAreaOffset(CSaveFile* file) {
  // A closed file gives 0, which callers cannot tell from a stored zero.
  if (!file || !file->IsOpen()) return 0;
  ByteReader r(file->Header(), 4);
  return r.u32();
}
