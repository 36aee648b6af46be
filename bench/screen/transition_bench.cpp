// One frame of each transition 9 to 16 and 22 to 27 over the whole screen, read against the
// memcpy of one 800 x 600 picture in the same run (BM_Memcpy): each transition runs whole on a
// host whose clock moves a fixed step per read, drawing into the display page and composing
// into a window canvas; the bytes counted are one screen per frame shown, so the ratio of the
// two rates is the cost of a frame in memcpys (the dispatcher's final copy and repaint
// included, spread over the frames).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/common/screen_memcpy.h"
#include "graphics/screen_host.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/canvas.h"
#include "platform/effect_host.h"

namespace {

// The window: a canvas, repainted from the screen manager.
class CanvasHost : public ScreenHost, public plat::EffectHost {
 public:
  explicit CanvasHost(CScreenManager& sm) : sm_(sm) {}
  plat::Canvas* WindowCanvas() override { return &canvas_; }
  void Repaint(const GameRect* r) override { sm_.Paint(canvas_, r); }

  uint32_t Now() override { return time_ += step; }
  bool PollAdvance() override { return false; }
  // A frame is what is shown at one clock reading (the slides show their two parts apart).
  void Present(const plat::Rect&) override {
    if (time_ != lastFrame_) ++frames;
    lastFrame_ = time_;
    benchmark::DoNotOptimize(canvas_.Pixels());
  }
  void Repaint(const plat::Rect& r) override {
    const GameRect rect{r.left, r.top, r.right, r.bottom};
    sm_.Paint(canvas_, &rect);
  }
  void TickSound() override {}

  uint32_t step = 25;
  int64_t frames = 0;

 private:
  CScreenManager& sm_;
  plat::Canvas canvas_;
  uint32_t time_ = 1;
  uint32_t lastFrame_ = 0;
};

void Fill(CSurface& s, uint8_t seed) {
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width() * 4; ++x) row[x] = static_cast<uint8_t>(x * 13 + y * 7 + seed);
  }
}

void BM_TransitionFrame(benchmark::State& state) {
  const int32_t number = static_cast<int32_t>(state.range(0));
  CScreenManager sm;
  if (!sm.CreateSurfaces()) {
    state.SkipWithError("no surfaces");
    return;
  }
  CanvasHost host(sm);
  sm.SetHost(&host);
  sm.SetEffectHost(&host);
  if (sm.CreatePage(2, 800, 600) != 1) {
    state.SkipWithError("no page 2");
    return;
  }
  Fill(*sm.GetPage(0), 3);
  Fill(*sm.GetPage(1), 90);
  Fill(*sm.GetPage(2), 170);
  sm.ShowPage(0, 0, 0);
  // Periods of 16 lines opened 2 at a time; soft-wipe bands of 20 lines staggered over 300 ms.
  const int32_t p1 = number >= 13 && number <= 16 ? 16 : 0;
  const int32_t p2 = number >= 13 && number <= 16 ? 2 : 20;
  const int32_t p4 = number >= 26 ? 300 : 0;
  int32_t source = 1;
  for (auto _ : state) {
    // Two pictures in turn, so that every run has every pixel to change.
    sm.Transition(source, 0, 0, 800, 600, 0, 0, 1000, p1, p2, 0, p4, number);
    source = 3 - source;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(host.frames * static_cast<int64_t>(bench_common::kScreenBytes));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(host.frames),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TransitionFrame)->DenseRange(9, 16)->DenseRange(22, 27);

}  // namespace
