// Composing and presenting the display page, and one step of a full-screen cross-fade, each
// against memcpy of the same bytes (one 800 x 600 32-bit picture) in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/common/screen_memcpy.h"
#include "graphics/fade_blend.h"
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
  if (!a.Create32(800, 600) || !b.Create32(800, 600) || !frame.Create32(800, 600)) {
    state.SkipWithError("no surfaces");
    return;
  }
  Fill(a, 1);
  Fill(b, 90);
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

}  // namespace

BENCHMARK_MAIN();
