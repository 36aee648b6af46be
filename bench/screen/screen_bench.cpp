// Composing and presenting the display page, one step of a full-screen cross-fade and one frame
// of a rule transition, each against memcpy of the same bytes (one 800 x 600 32-bit picture) in
// the same run. Goal for the rule transition's frame: at most 3 x memcpy (its counter x_memcpy).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/common/screen_memcpy.h"
#include "graphics/fade_blend.h"
#include "graphics/rule_frame.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/canvas.h"

namespace {

constexpr size_t kBytes = 800 * 600 * 4;

void Fill(CSurface& s, uint8_t seed) {
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width() * 4; ++x) row[x] = static_cast<uint8_t>(x * 13 + y * 7 + seed);
  }
}

// The old and the new picture of a full-screen effect, and the surface its frames are built in.
bool TwoPicturesAndAFrame(benchmark::State& state, CSurface& a, CSurface& b, CSurface& frame) {
  if (!a.Create32(800, 600) || !b.Create32(800, 600) || !frame.Create32(800, 600)) {
    state.SkipWithError("no surfaces");
    return false;
  }
  Fill(a, 1);
  Fill(b, 90);
  return true;
}

void BM_Memcpy(benchmark::State& state) { bench_common::ScreenMemcpy(state); }
BENCHMARK(BM_Memcpy);

// WM_PAINT of the whole window: the display page composed in the work surface and copied to the
// canvas.
void BM_PaintDisplayPage(benchmark::State& state) {
  CScreenManager sm;
  if (!sm.CreateSurfaces()) {
    state.SkipWithError("no surfaces");
    return;
  }
  Fill(*sm.GetPage(0), 3);
  sm.ShowPage(0, 0, 0);
  plat::Canvas canvas;
  for (auto _ : state) {
    sm.Paint(canvas, nullptr);
    benchmark::DoNotOptimize(canvas.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_PaintDisplayPage);

// One frame of a full-screen cross-fade: half of the pixels blended and stored, with the other
// half, into the frame surface and the canvas.
void BM_CrossFadeStep(benchmark::State& state) {
  CSurface a, b, frame;
  if (!TwoPicturesAndAFrame(state, a, b, frame)) return;
  fade_blend::Picture oldPic, newPic;
  oldPic.Take(a);
  newPic.Take(b);
  plat::Canvas canvas;
  int parity = 1;
  uint8_t level = 1;
  for (auto _ : state) {
    fade_blend::CrossFrame(frame, oldPic, newPic, level, parity, {&canvas, 0, 0});
    parity ^= 1;
    level = static_cast<uint8_t>(level % 254 + 1);
    benchmark::DoNotOptimize(canvas.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_CrossFadeStep);

// One frame of a rule transition over the full screen: the states of the frame's progress, then
// the pixels whose states changed, into the frame surface and the canvas. Each iteration runs a
// whole transition, first frame to last, taking turns with as many memcpys of one screen; the
// counter "x_memcpy" is the frames' time over the memcpys'.
// Arguments: the type; the mask (0 a radial ramp as rule masks are drawn, 1 noise, where a
// frame's changes touch every block); and how far apart frames are in ms (the transition's loop
// runs frames back to back, about 1 ms apart on this machine; 16 ms stands for a machine that
// manages 60 a second). A transition takes 2 s (the edge type: 1 s and 4 ms a level); the last
// argument, when given, asks for a slower routine than the processor's best (1 the 256-bit one,
// 2 the plain one), to show what each costs.
void BM_RuleFrame(benchmark::State& state) {
  const int32_t type = static_cast<int32_t>(state.range(0));
  CSurface a, b, frame;
  if (!TwoPicturesAndAFrame(state, a, b, frame)) return;
  std::vector<uint8_t> mask(800 * 600);
  uint32_t noise = 12345;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      noise = noise * 1103515245 + 12345;
      const int dx = x - 400, dy = y - 300;
      const int radial = 255 - (dx * dx + dy * dy) * 255 / (400 * 400 + 300 * 300);
      mask[y * 800 + x] = rule_frame::Mapped(type, false, static_cast<uint8_t>(
                                                              state.range(1) ? noise >> 24 : radial));
    }
  }
  const auto kernel = static_cast<rule_frame::Kernel>(state.range(3));
  if (!rule_frame::KernelRuns(kernel)) {
    state.SkipWithError("this processor lacks the routine");
    return;
  }
  const uint32_t duration = type == rule_frame::kEdge ? 1000 : 2000;
  const uint32_t edge = type == rule_frame::kEdge ? 4 : 0;
  const uint64_t step = static_cast<uint64_t>(state.range(2));
  const uint64_t end = rule_frame::EndValue(type, duration, edge);
  plat::Canvas canvas;
  std::vector<uint8_t> from(kBytes, 1), to(kBytes, 2);
  double frameTime = 0, copyTime = 0;
  int64_t frameCount = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    rule_frame::Frames frames;
    frames.UseKernel(kernel);
    if (!frames.Prepare(type, duration, edge, mask, a, b)) {
      state.SkipWithError("no frames");
      return;
    }
    // Frames and memcpys take turns, 32 of each, so that the host's bursts of load fall on both
    // sides alike while each side still finds its own bytes in the cache.
    constexpr int kTurn = 32;
    bool last = false;
    for (uint64_t acc = step; !last;) {
      int count = 0;
      const auto t0 = Clock::now();
      for (; count < kTurn && !last; ++count, acc += step) {
        frames.Compute(acc, frame, &canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
        benchmark::ClobberMemory();
        last = acc >= end;
      }
      const auto t1 = Clock::now();
      for (int i = 0; i < count; ++i) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
      }
      const auto t2 = Clock::now();
      frameTime += std::chrono::duration<double>(t1 - t0).count();
      copyTime += std::chrono::duration<double>(t2 - t1).count();
      frameCount += count;
    }
  }
  state.counters["x_memcpy"] = copyTime > 0 ? frameTime / copyTime : 0;
  state.counters["frame_us"] = frameCount > 0 ? frameTime * 1e6 / static_cast<double>(frameCount) : 0;
  state.SetBytesProcessed(frameCount * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_RuleFrame)
    ->ArgNames({"type", "noise", "ms", "kernel"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 16}, {0}})
    ->ArgsProduct({{2}, {0, 1}, {1, 16}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
