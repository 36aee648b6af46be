// Commands whose subsystem is not built yet: each completes without effect and says so
// (NotBuilt); the real handlers replace these.

#include "script/script_interpreter.h"

int CScriptInterpreter::OpSetFloatingWindow() { return NotBuilt("OpSetFloatingWindow"); }

int CScriptInterpreter::OpLoadFloatingSkin() { return NotBuilt("OpLoadFloatingSkin"); }

int CScriptInterpreter::OpLoadFloatingIcons() { return NotBuilt("OpLoadFloatingIcons"); }

int CScriptInterpreter::OpSetWindowColours() { return NotBuilt("OpSetWindowColours"); }

int CScriptInterpreter::OpSetFloatingItem() { return NotBuilt("OpSetFloatingItem"); }

int CScriptInterpreter::OpAddChoiceItem() { return NotBuilt("OpAddChoiceItem"); }

int CScriptInterpreter::OpOpenChoiceMode() { return NotBuilt("OpOpenChoiceMode"); }

int CScriptInterpreter::OpCloseChoiceMode() { return NotBuilt("OpCloseChoiceMode"); }

int CScriptInterpreter::OpChoiceControl() { return NotBuilt("OpChoiceControl"); }

int CScriptInterpreter::OpClearChoices() { return NotBuilt("OpClearChoices"); }

int CScriptInterpreter::OpShuffleChoices() { return NotBuilt("OpShuffleChoices"); }

int CScriptInterpreter::OpAddLinkArea() { return NotBuilt("OpAddLinkArea"); }

int CScriptInterpreter::OpMoveMessageWindow() { return NotBuilt("OpMoveMessageWindow"); }

int CScriptInterpreter::OpLoadMessageWindow() { return NotBuilt("OpLoadMessageWindow"); }

int CScriptInterpreter::OpIgnore34() { return NotBuilt("OpIgnore34"); }

int CScriptInterpreter::OpIgnore35() { return NotBuilt("OpIgnore35"); }

int CScriptInterpreter::OpIgnore36() { return NotBuilt("OpIgnore36"); }

int CScriptInterpreter::OpSetWindowString() { return NotBuilt("OpSetWindowString"); }

int CScriptInterpreter::OpSetTextSpeed() { return NotBuilt("OpSetTextSpeed"); }

int CScriptInterpreter::OpSetWindowFontSize() { return NotBuilt("OpSetWindowFontSize"); }

int CScriptInterpreter::OpSetWindowFontStyle() { return NotBuilt("OpSetWindowFontStyle"); }

int CScriptInterpreter::OpOpenMessageWindow() { return NotBuilt("OpOpenMessageWindow"); }

int CScriptInterpreter::OpCloseMessageWindow() { return NotBuilt("OpCloseMessageWindow"); }

int CScriptInterpreter::OpShowMessage() { return NotBuilt("OpShowMessage"); }

int CScriptInterpreter::OpShowVoiceOffText() { return NotBuilt("OpShowVoiceOffText"); }

int CScriptInterpreter::OpSlideWindowAway() { return NotBuilt("OpSlideWindowAway"); }

int CScriptInterpreter::OpSlideWindowBack() { return NotBuilt("OpSlideWindowBack"); }

int CScriptInterpreter::OpClearBacklog() { return NotBuilt("OpClearBacklog"); }

int CScriptInterpreter::OpSetBacklogGeometry() { return NotBuilt("OpSetBacklogGeometry"); }

int CScriptInterpreter::OpSetFacePosition() { return NotBuilt("OpSetFacePosition"); }

int CScriptInterpreter::OpSetBacklogRect() { return NotBuilt("OpSetBacklogRect"); }

int CScriptInterpreter::OpSetChoiceRect() { return NotBuilt("OpSetChoiceRect"); }

int CScriptInterpreter::OpIgnore176() { return NotBuilt("OpIgnore176"); }

int CScriptInterpreter::OpSetLineProgram() { return NotBuilt("OpSetLineProgram"); }

int CScriptInterpreter::OpSetVoiceList() { return NotBuilt("OpSetVoiceList"); }

int CScriptInterpreter::OpSetVoiceGroup() { return NotBuilt("OpSetVoiceGroup"); }

int CScriptInterpreter::OpSetWindowFontFlag() { return NotBuilt("OpSetWindowFontFlag"); }

int CScriptInterpreter::OpSetWindowColour() { return NotBuilt("OpSetWindowColour"); }
