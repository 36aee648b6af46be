#pragma once
// The main loop's timing: the 17 ms paced step, the 50 ms periodic update and, while a frame
// animation plays, the interleaving of the paced step with the animation's frame step. Kept apart
// from CGameApp so the schedule can be driven by a test with any sequence of clock times.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/idle_deadline.h"

struct IdlePacing {
  static constexpr uint32_t kStepPeriod = 17;
  static constexpr uint32_t kUpdatePeriod = 50;
  static constexpr uint32_t kMinSpacing = 10;

  uint32_t LastStepTime = 0;    // CGameApp::LastStepTime
  uint32_t LastUpdateTime = 0;  // CGameApp::LastUpdateTime
  uint8_t FrameStepNext = 0;
  uint32_t LastPacedStep = 0;       // 0 = none
  uint32_t LastPresentedFrame = 0;  // 0 = none

  struct Hooks {
    std::function<void(uint32_t now)> pacedStep;       // the main window's 17 ms step
    std::function<bool(uint32_t now)> frameStep;       // the animation's step: presented a frame?
    std::function<void(uint32_t now)> periodicUpdate;  // CGameWnd::PeriodicUpdate
  };

  // One pass at game-clock time `now`. `animationRunning`: a frame animation is loaded and playing.
  void Pass(uint32_t now, bool animationRunning, const Hooks& hooks);

  // When the next pass would run one of the steps. Without an animation the paced step only
  // acts while a mouse button is held (it releases buttons let go of outside the window), so it
  // wakes the loop only then. While an animation runs, the paced step and the 50 ms grid of the
  // periodic update decide when the frame step may run, so both wake the loop; `frameDue` is the
  // time from which the frame step would do anything (none: not before an event).
  void AddIdleDeadlines(IdleDeadline& due, bool animationRunning, bool buttonHeld,
                        std::optional<uint32_t> frameDue) const;

 private:
  bool StepDue(uint32_t now) const { return now - LastStepTime > kStepPeriod; }
  bool RunPacedStepIfDue(uint32_t now, const Hooks& hooks);
  void RunUpdate(uint32_t now, const Hooks& hooks);
};
