// The main window's part in a movie: the player's work on each pass of the loop, the end message
// the player posts, and the end of a movie that ran, which a click, the end message and the return
// to the title give.

#include "app/cursor_set.h"
#include "app/game_app.h"
#include "app/game_wnd.h"
#include "movie/movie_player.h"
#include "platform/clock.h"
#include "script/opcode_table.h"
#include "script/script_interpreter.h"

namespace {
// What the player waits after the clock changed before it reads its events again.
constexpr uint32_t kClockChangedWaitMs = 200;
}  // namespace

bool CGameWnd::MovieRunning() const { return m_pMoviePlayer && m_pMoviePlayer->GetState() == ::MovieRunning; }

void CGameWnd::StepMovie() {
  if (m_pMoviePlayer) m_pMoviePlayer->Tick();
}

void CGameWnd::OnMovieEvent() {
  if (IsMinimized() || !IsWindowVisible() || !MovieRunning()) return;
  int result = m_pMoviePlayer->PumpEvents();
  if (result == MovieClockChanged) {
    plat::Sleep(kClockChangedWaitMs);
    result = m_pMoviePlayer->PumpEvents();
  }
  if (result != MovieComplete) return;
  const bool atMovie = m_pScriptInterpreter && m_pScriptInterpreter->GetState() == OpPlayMovie;
  EndMovie(atMovie);
}

void CGameWnd::EndMovie(bool completeCommand) {
  if (!m_pMoviePlayer) return;
  // The next deactivation keeps full screen: the movie's end takes the focus back.
  m_deactivateArmed = 0;
  m_pMoviePlayer->Stop();
  if (completeCommand) CompleteScriptCommand();
  if (m_pCursorSet) m_pCursorSet->ClearOverride();
  // Full screen is topmost already; taking the focus is all that is left.
  if (HasWindow()) SetForeground();
}
