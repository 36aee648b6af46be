#pragma once
// When the main loop next has work: what lets it sleep while the game waits for a click.
//
// After a pass that had nothing to do, the loop asks every subsystem when it would act next. Each
// one that can act without an event (a timed wait, a fade, an animation frame, a typed character,
// a sound that may end) adds the game-clock time at which its next pass would do something, or
// Now() when the next pass must run at once; one that only reacts to input or to another
// subsystem adds nothing. The loop then sleeps until the earliest time or the next event, so a
// pass never comes later than it would have in a loop that never sleeps.
//
// Times are the game clock's unsigned milliseconds; comparisons are wrap-safe.

#include <cstdint>

class IdleDeadline {
 public:
  explicit IdleDeadline(uint32_t now) : now_(now) {}

  // The next pass must run at once.
  void Now() { At(now_); }
  // Work falls due at game time `time`; a time already passed counts as now.
  void At(uint32_t time) {
    const int32_t left = static_cast<int32_t>(time - now_);
    const uint32_t wait = left > 0 ? static_cast<uint32_t>(left) : 0;
    if (!any_ || wait < wait_) wait_ = wait;
    any_ = true;
  }
  // Work falls due `ms` milliseconds from now.
  void In(uint32_t ms) { At(now_ + ms); }

  uint32_t GameNow() const { return now_; }
  // False: nothing falls due until an event arrives.
  bool Any() const { return any_; }
  bool Immediate() const { return any_ && wait_ == 0; }
  // Milliseconds from now to the earliest time added (meaningful when Any()).
  uint32_t MsLeft() const { return wait_; }

 private:
  uint32_t now_;
  uint32_t wait_ = 0;
  bool any_ = false;
};
