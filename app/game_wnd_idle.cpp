// When the main window's subsystems next have work: what the main loop may sleep until after a
// pass that had nothing to do (see core/idle_deadline.h). A subsystem that acts in the idle pass
// or the periodic update without an event to start it (typing, animations, scroll and shake,
// sound fades and channels that end, the system screens) adds its deadline here.

#include "app/game_wnd.h"
#include "graphics/frame_anim_player.h"
#include "graphics/screen_manager.h"
#include "movie/movie_player.h"
#include "screens/system_screen_stack.h"
#include "script/script_interpreter.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"

namespace {
// How often a running fade steps its volume.
constexpr uint32_t kSoundFadeStepMs = 10;
}  // namespace

void CGameWnd::AddIdleDeadlines(IdleDeadline& due, bool updateOnGrid) const {
  // The screen fade steps on every pass.
  if (m_pScreenManager && m_pScreenManager->IsScreenFadeRunning()) due.Now();
  // What the periodic update ticks. While it keeps its 50 ms grid (a frame animation plays) the
  // grid wakes the loop and nothing the update ticks can come sooner.
  if (!updateOnGrid) {
    if (m_pScreenManager) m_pScreenManager->AddIdleDeadlines(due);
    // The screen fade beside the music fade has ended: the periodic update completes the command.
    if (musicFadeWait && !fadeBusy) due.Now();
    AddSoundDeadlines(due);
    if (m_pSystemScreenStack && active_ && IsWindowVisible() && !IsMinimized()) m_pSystemScreenStack->AddIdleDeadlines(due);
  }
  // The movie's next picture, or the next stretch of its sound.
  if (m_pMoviePlayer) m_pMoviePlayer->AddIdleDeadlines(due);
  // The script steps only while the window can be seen.
  if (m_pScriptInterpreter && IsWindowVisible() && !IsMinimized()) m_pScriptInterpreter->AddIdleDeadlines(due);
}

std::optional<uint32_t> CGameWnd::FrameStepDue(uint32_t now) const {
  // Hidden or minimised, the frame step does nothing until the window is shown again.
  if (!m_pScreenManager || !IsWindowVisible() || IsMinimized()) return std::nullopt;
  return m_pScreenManager->AnimPlayer().NextTickDue(now);
}

// The periodic update's sound work: a fade's next step, and the end of every sound whose end the
// bookkeeping acts on (a once-played effect, the voice); the CD's end arrives as a message.
void CGameWnd::AddSoundDeadlines(IdleDeadline& due) const {
  if (!IsWindowVisible() || IsMinimized()) return;
  if (m_pCdAudioPlayer && m_pCdAudioPlayer->IsFading()) due.In(kSoundFadeStepMs);
  // (Headless, the sound is rendered only when asked: the track's end is asked for in time.)
  if (uint32_t left = 0; m_pCdAudioPlayer && m_pCdAudioPlayer->RemainingMs(left)) due.In(left + 1);
  CSoundManager* sound = SoundManager();
  if (!sound) return;
  if (sound->AnyChannelFading()) due.In(kSoundFadeStepMs);
  const CScriptInterpreter* interp = m_pScriptInterpreter;
  if (!interp) return;
  for (int c = 0; c <= VoiceChannel; ++c) {
    const bool watched = c == VoiceChannel ? interp->GetVoiceFlag() != 0 : interp->GetChannelState(c) == 4;
    uint32_t left = 0;
    if (watched && sound->RemainingMs(c, left)) due.In(left + 1);
  }
}
