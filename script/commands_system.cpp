// Commands whose subsystem is not built yet: each completes without effect and says so
// (NotBuilt); the real handlers replace these.

#include "script/script_interpreter.h"

int CScriptInterpreter::OpSetEngineSwitch() { return NotBuilt("OpSetEngineSwitch"); }

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop100() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop102() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop103() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop104() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpLoadCursor() { return NotBuilt("OpLoadCursor"); }

int CScriptInterpreter::OpSelectCursor() { return NotBuilt("OpSelectCursor"); }

int CScriptInterpreter::OpClipCursor() { return NotBuilt("OpClipCursor"); }

int CScriptInterpreter::OpSetCursorPos() { return NotBuilt("OpSetCursorPos"); }

int CScriptInterpreter::OpDefineHotspot() { return NotBuilt("OpDefineHotspot"); }

int CScriptInterpreter::OpHotspotInput() { return NotBuilt("OpHotspotInput"); }

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore134() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop135() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetHotspotNavigation() { return NotBuilt("OpSetHotspotNavigation"); }

int CScriptInterpreter::OpResetHotspotFocus() { return NotBuilt("OpResetHotspotFocus"); }

int CScriptInterpreter::OpLoadHitMap() { return NotBuilt("OpLoadHitMap"); }

int CScriptInterpreter::OpFreeHitMap() { return NotBuilt("OpFreeHitMap"); }

int CScriptInterpreter::OpPaintHitMap() { return NotBuilt("OpPaintHitMap"); }

int CScriptInterpreter::OpGetCursorValue() { return NotBuilt("OpGetCursorValue"); }

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore161() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore162() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore177() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpAskConfirm() { return NotBuilt("OpAskConfirm"); }

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop191() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore224() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore225() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore226() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore227() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore228() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpOpenSaveLoadScreen() {
  const uint8_t mode = ReadByte();
  if (mode == 0 || mode == 2) host_->OpenSaveScreen();
  else if (mode == 1 || mode == 3) host_->OpenLoadScreen();
  SetReady();
  return 1;
}

int CScriptInterpreter::OpOpenSettingsScreen() { return NotBuilt("OpOpenSettingsScreen"); }

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore231() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore232() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpOpenTitleScreen() { return NotBuilt("OpOpenTitleScreen"); }

int CScriptInterpreter::OpSetThumbnailPicture() { return NotBuilt("OpSetThumbnailPicture"); }

int CScriptInterpreter::OpClearThumbnailPicture() { return NotBuilt("OpClearThumbnailPicture"); }

int CScriptInterpreter::OpOpenDataSet() { return NotBuilt("OpOpenDataSet"); }

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpNop242() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpPlayMovie() { return NotBuilt("OpPlayMovie"); }

// A right click may open the in-game menu until the next wait ends.
int CScriptInterpreter::OpSetMenuAllowed() {
  host_->SetMenuAllowed(ReadByte() != 0 ? 1 : 0);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetQuickKeys() { return NotBuilt("OpSetQuickKeys"); }

int CScriptInterpreter::OpSetSaveTitle() {
  SetSaveTitle(ReadLine(255));
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore253() {
  SetReady();
  return 1;
}

// Never completes: the interpreter stays busy for good.
int CScriptInterpreter::OpHalt() { return 1; }
