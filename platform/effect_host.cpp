/*
 * Joins an effect loop to the platform: clock reads and polls step the headless clock, if there is
 * one, before engine callbacks or platform defaults answer.
 */
#include "platform/effect_host.h"

#include "platform/backend_impl.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/window.h"

namespace plat {

namespace {

void StepVirtualClock() {
  if (auto* h = detail::Headless()) {
    h->Advance(h->Options().msPerEffectCall);
  }
}

}  // namespace

uint32_t PlatformEffectHost::Now() {
  StepVirtualClock();
  return clock ? clock() : TimeMs();
}

bool PlatformEffectHost::PollAdvance() {
  StepVirtualClock();
  // Events are pumped first, so the advance test sees input that has just arrived.
  detail::Backend().Pump();
  return advance ? advance() : false;
}

void PlatformEffectHost::Present(const Rect& rect) {
  if (window_) {
    window_->GetCanvas().Present(rect);
  }
  // The pass ends even without a window.
  detail::Backend().EndPass();
}

void PlatformEffectHost::Repaint(const Rect& rect) {
  if (repaint) {
    repaint(rect);
  } else {
    Present(rect);
  }
}

void PlatformEffectHost::TickSound() {
  if (soundTick) {
    soundTick();
  }
}

}  // namespace plat
