#pragma once
// An effect host whose clock moves a fixed step on every read and every input poll, so that the
// blocking effects run their whole timing in a test without real time; skip input comes at a
// chosen poll and every present is recorded.

#include <functional>
#include <vector>

#include "platform/effect_host.h"

class StepHost : public plat::EffectHost {
 public:
  uint32_t time = 1000;
  uint32_t step = 1;
  int polls = 0;
  int skipAtPoll = 0;  // 0: never
  std::vector<plat::Rect> presents;
  int repaints = 0;
  std::function<void(uint32_t)> onPresent;

  uint32_t Now() override { return time += step; }
  bool PollAdvance() override {
    time += step;
    ++polls;
    return skipAtPoll > 0 && polls >= skipAtPoll;
  }
  void Present(const plat::Rect& rect) override {
    presents.push_back(rect);
    if (onPresent) onPresent(time);
  }
  void Repaint(const plat::Rect&) override { ++repaints; }
  void TickSound() override {}
};
