/*
 * Gives the sound code its settings, stream data and a way to report channel states to the
 * interpreter.
 */
#include "app/game_sound_host.h"

#include "app/game_app.h"
#include "app/game_wnd.h"
#include "data/data_set.h"
#include "script/script_interpreter.h"

GameSettings& CGameSoundHost::Settings() { return theApp; }

void CGameSoundHost::SetChannelState(int channel, uint8_t state) {
  if (CScriptInterpreter* interp = wnd_.Interpreter()) interp->SetChannelState(channel, state);
}

// Reading clears the flag, so one pending resume is reported only once.
bool CGameSoundHost::TakeSoundResumePending() {
  const bool was = wnd_.m_soundResumePending != 0;
  wnd_.m_soundResumePending = 0;
  return was;
}

CDataSetBase* CGameSoundHost::StreamData() { return wnd_.StreamData(); }
