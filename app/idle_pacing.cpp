#include "app/idle_pacing.h"

// Both grids are kept by rounding the stored time down to the period, so a late pass skips the
// periods it missed instead of catching up on them.

bool IdlePacing::RunPacedStepIfDue(uint32_t now, const Hooks& hooks) {
  if (!StepDue(now)) return false;
  if (hooks.pacedStep) hooks.pacedStep(now);
  LastStepTime = now - ((now - LastStepTime) % kStepPeriod);
  return true;
}

void IdlePacing::RunUpdate(uint32_t now, const Hooks& hooks) {
  if (hooks.periodicUpdate) hooks.periodicUpdate(now);
  LastUpdateTime = now - ((now - LastUpdateTime) % kUpdatePeriod);
}

void IdlePacing::Pass(uint32_t now, bool animationRunning, const Hooks& hooks) {
  if (!animationRunning) {
    FrameStepNext = 0;
    LastPacedStep = LastPresentedFrame = 0;
    RunPacedStepIfDue(now, hooks);
    RunUpdate(now, hooks);
    return;
  }
  const bool tooClose = (LastPacedStep != 0 && now - LastPacedStep < kMinSpacing) ||
                        (LastPresentedFrame != 0 && now - LastPresentedFrame < kMinSpacing);
  bool paced = false;
  bool presented = false;
  if (!tooClose) {
    if (FrameStepNext == 0) {
      paced = RunPacedStepIfDue(now, hooks);
      if (!paced && hooks.frameStep) presented = hooks.frameStep(now);
    } else if (hooks.frameStep) {
      presented = hooks.frameStep(now);
    }
  }
  if (now - LastUpdateTime > kUpdatePeriod) RunUpdate(now, hooks);
  if (FrameStepNext == 1 && !tooClose && !presented) paced = RunPacedStepIfDue(now, hooks);
  const uint32_t stamp = now ? now : 1;
  if (paced) {
    LastPacedStep = stamp;
    FrameStepNext = 1;
  }
  if (presented) {
    LastPresentedFrame = stamp;
    FrameStepNext = 0;
  }
}

namespace {

// The later of two game times (wrap-safe).
uint32_t Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0 ? a : b; }

}  // namespace

void IdlePacing::AddIdleDeadlines(IdleDeadline& due, bool animationRunning, bool buttonHeld,
                                  std::optional<uint32_t> frameDue) const {
  const uint32_t stepDue = LastStepTime + kStepPeriod + 1;
  if (!animationRunning) {
    if (buttonHeld) due.At(stepDue);
    return;
  }
  due.At(LastUpdateTime + kUpdatePeriod + 1);
  // Neither step runs within 10 ms of the last paced step or presented frame, so what falls due
  // inside that span waits for its end (a pass inside it would only find it still too close).
  const uint32_t now = due.GameNow();
  uint32_t from = now;
  for (uint32_t last : {LastPacedStep, LastPresentedFrame}) {
    if (last != 0 && now - last < kMinSpacing) from = Later(from, last + kMinSpacing);
  }
  due.At(Later(stepDue, from));
  if (frameDue) due.At(Later(*frameDue, from));
}
