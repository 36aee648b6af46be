// When the main window's subsystems next have work: what the main loop may sleep until after a
// pass that had nothing to do (see core/idle_deadline.h). A subsystem that acts in the idle pass
// or the periodic update without an event to start it (typing, animations, scroll and shake,
// sound fades and channels that end, the system screens) adds its deadline here.

#include "app/game_wnd.h"
#include "graphics/screen_manager.h"
#include "script/script_interpreter.h"

void CGameWnd::AddIdleDeadlines(IdleDeadline& due) const {
  if (m_pScreenManager) m_pScreenManager->AddIdleDeadlines(due);
  // The screen fade beside the music fade has ended: the periodic update completes the command.
  if (musicFadeWait && !fadeBusy) due.Now();
  // The script steps only while the window can be seen.
  if (m_pScriptInterpreter && IsWindowVisible() && !IsMinimized()) m_pScriptInterpreter->AddIdleDeadlines(due);
}
