#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/idle_pacing.h"

namespace {
// Records which hooks ran on each pass: 'S' paced step, 'F' frame step, 'U' periodic update.
struct Recorder {
  std::string pass;
  std::vector<bool> presents;  // answers of successive frame steps
  size_t nextPresent = 0;
  IdlePacing::Hooks hooks() {
    return {[this](uint32_t) { pass += 'S'; },
            [this](uint32_t) {
              pass += 'F';
              return nextPresent < presents.size() ? bool(presents[nextPresent++]) : true;
            },
            [this](uint32_t) { pass += 'U'; }};
  }
};
std::vector<std::string> RunPasses(IdlePacing& p, Recorder& r, const std::vector<uint32_t>& times, bool anim) {
  std::vector<std::string> out;
  const auto h = r.hooks();
  for (uint32_t t : times) {
    r.pass.clear();
    p.Pass(t, anim, h);
    out.push_back(r.pass);
  }
  return out;
}
}  // namespace

TEST(IdlePacing, WithoutAnimationUpdatesEveryPassAndStepsOnA17msGrid) {
  IdlePacing p;
  Recorder r;
  const auto got = RunPasses(p, r, {5, 17, 18, 30, 35, 36, 300, 301}, false);
  // "now > last + 17": 18 steps (grid 17), 35 steps (grid 34), 36 does not.
  const std::vector<std::string> want = {"U", "U", "SU", "U", "SU", "U", "SU", "U"};
  EXPECT_EQ(got, want);
  // After a long stall the grid skips the missed periods instead of catching up: 34 + 15 * 17.
  EXPECT_EQ(p.LastStepTime, 289u);
  EXPECT_EQ(p.LastUpdateTime, 300u);
}

TEST(IdlePacing, WithAnimationInterleavesStepsAndUpdatesAtMostEvery50ms) {
  IdlePacing p;
  Recorder r;
  r.presents = {true, false, true, true};
  const auto got = RunPasses(p, r, {20, 25, 30, 31, 45, 60, 61, 80}, true);
  // 20: step due -> S; no update yet (20 - 0 <= 50).
  // 25: too close to the step at 20.  30: frame step next -> F presents.
  // 31: too close.  45: paced next, step due? 45 - 17 = 28 > 17 -> S.
  // 60: frame next -> F, no frame presented -> update (60 > 50) and the step (not due: 60-34=26>17 -> due) -> S.
  const std::vector<std::string> want = {"S", "", "F", "", "S", "FUS", "", "F"};
  EXPECT_EQ(got, want);
}

TEST(IdlePacing, AnimationEndingClearsThePacingState) {
  IdlePacing p;
  Recorder r;
  RunPasses(p, r, {20, 30}, true);
  EXPECT_NE(p.LastPacedStep, 0u);
  RunPasses(p, r, {31}, false);
  EXPECT_EQ(p.LastPacedStep, 0u);
  EXPECT_EQ(p.LastPresentedFrame, 0u);
  EXPECT_EQ(p.FrameStepNext, 0);
}

TEST(IdlePacing, TimeZeroStillCountsAsAStep) {
  IdlePacing p;
  p.LastStepTime = 0xFFFFFFE0u;  // 32 ms before the clock wraps to 0
  Recorder r;
  const auto got = RunPasses(p, r, {0}, true);
  EXPECT_EQ(got[0], "S");
  EXPECT_EQ(p.LastPacedStep, 1u);
}

// A loop that sleeps until the pacing's deadlines runs the paced step and the frame steps at the
// same times as one that passes every millisecond. Without an animation the periodic update,
// which runs on every pass, has no work of its own here. With one, the frame step is an animation
// that decodes its next frame when it can and flips it 41 ms after the last flip: between frames
// the loop wakes only for the paced step, the update's grid and the flip.
TEST(IdlePacing, SleepingUntilTheDeadlinesKeepsTheSteps) {
  constexpr uint32_t kFrameWait = 41;
  for (bool anim : {false, true}) {
    for (bool held : {true, false}) {
      if (!anim && !held) continue;  // nothing is due: the real loop waits for an event
      SCOPED_TRACE(testing::Message() << (anim ? "with" : "without") << " an animation, "
                                      << (held ? "a button held" : "no button held"));
      auto run = [&](bool sleeping, int& passes) {
        IdlePacing p;
        std::vector<std::pair<uint32_t, char>> log;
        bool decoded = false;
        uint32_t lastFlip = 0;
        const IdlePacing::Hooks hooks{[&](uint32_t t) { log.emplace_back(t, 'S'); },
                                      [&](uint32_t t) {
                                        if (!decoded) {
                                          decoded = true;
                                          log.emplace_back(t, 'D');
                                        }
                                        if (t - lastFlip < kFrameWait) return false;
                                        lastFlip = t;
                                        decoded = false;
                                        log.emplace_back(t, 'F');
                                        return true;
                                      },
                                      [&](uint32_t t) {
                                        if (anim) log.emplace_back(t, 'U');
                                      }};
        passes = 0;
        for (uint32_t now = 3; now < 1000;) {
          p.Pass(now, anim, hooks);
          ++passes;
          IdleDeadline due(now);
          p.AddIdleDeadlines(due, anim, held, decoded ? lastFlip + kFrameWait : now);
          now += sleeping && due.Any() && due.MsLeft() > 0 ? due.MsLeft() : 1;
        }
        return log;
      };
      int polled = 0, slept = 0;
      const auto want = run(false, polled);
      EXPECT_EQ(run(true, slept), want);
      EXPECT_LT(slept * 4, polled);
    }
  }
}
