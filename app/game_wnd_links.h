#pragma once
// The calls the application frame makes into the interpreter and the other subsystems. Each one
// takes the subsystem's pointer and does nothing (with a "nothing happened" result) while that
// subsystem does not exist.

#include <cstdint>

class CScriptInterpreter;

void LinkClearCtrlHeld(CScriptInterpreter* interp);  // the byte only
void LinkSetCtrlHeld(CScriptInterpreter* interp, bool held);  // ending skip-while-held on release
void LinkSetShiftHeld(CScriptInterpreter* interp, int held);
// True when the interpreter may run a step at `now`.
bool LinkTickWait(CScriptInterpreter* interp, uint32_t now);
// False after a fatal script error.
bool LinkStep(CScriptInterpreter* interp);
void LinkSetReady(CScriptInterpreter* interp);
// The guard that keeps the button which answered a question from advancing the message.
void LinkSetButtonGuard(CScriptInterpreter* interp);
void LinkWriteReadMessageList(CScriptInterpreter* interp);
uint32_t LinkFlagBankBytes(CScriptInterpreter* interp);
uint32_t LinkVariableCount(CScriptInterpreter* interp);

class CSaveFile;
uint32_t LinkSlotAreaOffset(CSaveFile* file);
