// Commands whose subsystem is not built yet: each completes without effect and says so
// (NotBuilt); the real handlers replace these.

#include "script/script_interpreter.h"

int CScriptInterpreter::OpTransitionWithBgmFadeIn() { return NotBuilt("OpTransitionWithBgmFadeIn"); }

int CScriptInterpreter::OpTransitionWithBgmFadeOut() { return NotBuilt("OpTransitionWithBgmFadeOut"); }

int CScriptInterpreter::OpLoadBgm() { return NotBuilt("OpLoadBgm"); }

int CScriptInterpreter::OpRestartBgm() { return NotBuilt("OpRestartBgm"); }

int CScriptInterpreter::OpFadeOutBgm() { return NotBuilt("OpFadeOutBgm"); }

int CScriptInterpreter::OpStopBgm() { return NotBuilt("OpStopBgm"); }

int CScriptInterpreter::OpLoadSound() { return NotBuilt("OpLoadSound"); }

int CScriptInterpreter::OpPlaySound() { return NotBuilt("OpPlaySound"); }

int CScriptInterpreter::OpReleaseSound() { return NotBuilt("OpReleaseSound"); }

int CScriptInterpreter::OpPlayVoice() { return NotBuilt("OpPlayVoice"); }

int CScriptInterpreter::OpLoadVoice() { return NotBuilt("OpLoadVoice"); }

int CScriptInterpreter::OpFadeVoice() { return NotBuilt("OpFadeVoice"); }

int CScriptInterpreter::OpWaitVoice() { return NotBuilt("OpWaitVoice"); }

int CScriptInterpreter::OpFadeSound() { return NotBuilt("OpFadeSound"); }

int CScriptInterpreter::OpGetBgmState() { return NotBuilt("OpGetBgmState"); }

int CScriptInterpreter::OpGetSoundState() { return NotBuilt("OpGetSoundState"); }

int CScriptInterpreter::OpGetVoiceState() { return NotBuilt("OpGetVoiceState"); }

int CScriptInterpreter::OpKeepVoiceName() { return NotBuilt("OpKeepVoiceName"); }

int CScriptInterpreter::OpCdCommand() { return NotBuilt("OpCdCommand"); }

int CScriptInterpreter::OpPlayCdTrack() { return NotBuilt("OpPlayCdTrack"); }

int CScriptInterpreter::OpFadeCd() { return NotBuilt("OpFadeCd"); }

int CScriptInterpreter::OpSetScriptVolume() { return NotBuilt("OpSetScriptVolume"); }

int CScriptInterpreter::OpSetSampleRate() { return NotBuilt("OpSetSampleRate"); }

int CScriptInterpreter::OpRestoreSounds() { return NotBuilt("OpRestoreSounds"); }
