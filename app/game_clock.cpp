#include "app/game_clock.h"

#include "platform/clock.h"

CGameClock g_gameClock;

CGameClock::~CGameClock() { Shutdown(); }

uint32_t CGameClock::SourceTime() const { return source_ ? source_() : plat::TimeMs(); }

void CGameClock::Start() {
  SetHighResolution(true);
  now = pauseStart = pausedTotal = 0;
  paused = 0;
}

void CGameClock::Shutdown() { SetHighResolution(false); }

void CGameClock::Tick() {
  if (paused) return;
  now = SourceTime() - pausedTotal;
}

void CGameClock::SetPaused(bool p) {
  if ((paused != 0) == p) return;
  const uint32_t t = SourceTime();
  if (p) {
    pauseStart = t;
    now = t - pausedTotal;
    SetHighResolution(false);
  } else {
    pausedTotal += t - pauseStart;
    now = t - pausedTotal;
    SetHighResolution(true);
  }
  paused = p ? 1 : 0;
}

// Timer resolution is a Windows notion; the platform's clock is always precise to the
// millisecond, so only the state is remembered.
void CGameClock::SetHighResolution(bool on) { highResolution_ = on; }
