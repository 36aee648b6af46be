#pragma once
// The game's millisecond clock: the platform's 32-bit millisecond time with the spans during
// which the game was inactive taken out. Ticked once per main-loop pass; every timed effect reads
// `g_gameClock.now` (or Now()).

#include <cstdint>

class CGameClock {
 public:
  using TimeSource = uint32_t (*)();

  CGameClock() = default;
  virtual ~CGameClock();

  void Start();
  void Shutdown();
  void Tick();
  void SetPaused(bool paused);
  void SetHighResolution(bool on);

  uint32_t Now() const { return now; }
  bool HighResolution() const { return highResolution_; }
  bool IsPaused() const { return paused != 0; }

  // The time the clock reads; the platform's clock unless a test puts in its own.
  void SetTimeSource(TimeSource source) { source_ = source; }
  uint32_t SourceTime() const;
  // The source's time at which the clock will read `gameTime` (while it runs).
  uint32_t SourceTimeAt(uint32_t gameTime) const { return gameTime + pausedTotal; }

  uint32_t now = 0;
  uint32_t pauseStart = 0;
  uint32_t pausedTotal = 0;
  uint8_t paused = 0;

 private:
  TimeSource source_ = nullptr;
  bool highResolution_ = false;
};

extern CGameClock g_gameClock;
