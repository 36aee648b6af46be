// One frame of a full-screen frame animation decoded into the player's back page and shown
// (flipped and painted into the window canvas), against memcpy of the 800 x 600 canvas
// (BM_Memcpy in screen_bench.cpp, the same run). Three kinds of frames: a key frame in which
// every pixel differs from the one before it (the worst case, like a photograph), a key frame of
// flat-coloured art (runs of 1 to 40 pixels) and a delta frame that changes a quarter of the
// screen.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/common/screen_memcpy.h"
#include "graphics/frame_anim_player.h"
#include "graphics/screen_host.h"
#include "graphics/screen_manager.h"
#include "platform/canvas.h"
#include "tools/gan/gan_writer.h"

namespace {

// Hands out the file and paints every repaint into the canvas, as the main window does.
class PaintingHost : public ScreenHost {
 public:
  CScreenManager* sm = nullptr;
  plat::Canvas canvas;
  std::vector<uint8_t> file;
  void Repaint(const GameRect* r) override { sm->Paint(canvas, r); }
  std::unique_ptr<uint8_t[]> ReadPictureEntry(const std::string&, size_t& size) override {
    auto bytes = std::make_unique<uint8_t[]>(file.size());
    std::copy(file.begin(), file.end(), bytes.get());
    size = file.size();
    return bytes;
  }
};

uint32_t Next(uint32_t& s) { return s = s * 1103515245u + 12345u; }

qvgan::Frame Noise(uint32_t seed) {
  qvgan::Frame f(qvgan::kPixels);
  for (size_t i = 0; i < f.size(); ++i) f[i] = (Next(seed) >> 8) & 0xFFFFFF;
  for (size_t i = 1; i < f.size(); ++i) {
    if (f[i] == f[i - 1]) f[i] ^= 1;
  }
  return f;
}

qvgan::Frame FlatArt(uint32_t seed) {
  qvgan::Frame f(qvgan::kPixels);
  size_t i = 0;
  while (i < f.size()) {
    const size_t len = 1 + (Next(seed) >> 16) % 40;
    const uint32_t c = (Next(seed) >> 8) & 0xFFFFFF;
    for (size_t k = 0; k < len && i < f.size(); ++k) f[i++] = c;
  }
  return f;
}

enum Kind { kKeyNoise, kKeyFlat, kDeltaQuarter };

void BM_AnimationFrame(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  qvgan::Animation a;
  // Frames 3, 4 and 5 in turn on two pages: each step decodes a frame its page does not hold.
  a.commands = {{0, 0}, {1, 3}, {2, -1}, {1, 4}, {2, -1}, {1, 5}, {2, -1}, {5, 1}};
  for (uint32_t n = 1; n <= 5; ++n) {
    qvgan::FrameEntry e;
    if (kind == kKeyNoise) {
      e.pixels = Noise(n);
    } else if (kind == kKeyFlat || n <= 2) {
      e.pixels = FlatArt(n);
    } else {
      // A 400 x 300 area of new art over the frame two before.
      e.pixels = a.frames[n - 3].pixels;
      const qvgan::Frame art = FlatArt(n + 10);
      for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) e.pixels[(150 + y) * 800 + 200 + x] = art[y * 800 + x];
      }
      e.base = static_cast<int32_t>(n) - 2;
    }
    a.frames.push_back(std::move(e));
  }
  PaintingHost host;
  std::string error;
  if (!qvgan::WriteGan(a, host.file, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  CScreenManager sm;
  host.sm = &sm;
  sm.SetHost(&host);
  if (!sm.CreateSurfaces() || !sm.AnimPlayer().Load("B.Gan")) {
    state.SkipWithError("cannot load");
    return;
  }
  sm.ShowPage(0, 0, 0);
  sm.AnimPlayer().Start(0);
  uint32_t t = 0;
  for (auto _ : state) {
    if (!sm.StepAnimation(++t)) {
      state.SkipWithError("no frame shown");
      return;
    }
    benchmark::DoNotOptimize(host.canvas.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench_common::kScreenBytes));
}
BENCHMARK(BM_AnimationFrame)->ArgName("key_noise_flat_delta")->Arg(kKeyNoise)->Arg(kKeyFlat)->Arg(kDeltaQuarter);

}  // namespace
