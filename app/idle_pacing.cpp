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

void IdlePacing::AddIdleDeadlines(IdleDeadline& due, bool animationRunning, bool buttonHeld) const {
  if (buttonHeld) due.At(LastStepTime + kStepPeriod + 1);
  if (!animationRunning) return;
  due.At(LastUpdateTime + kUpdatePeriod + 1);
  // The frame step runs on every pass that is not too close to the last step or frame.
  uint32_t until = 0;
  bool close = false;
  for (uint32_t last : {LastPacedStep, LastPresentedFrame}) {
    if (last == 0 || due.GameNow() - last >= kMinSpacing) continue;
    const uint32_t end = last + kMinSpacing;
    if (!close || static_cast<int32_t>(end - until) > 0) until = end;
    close = true;
  }
  if (close) due.At(until);
  else due.Now();
}
