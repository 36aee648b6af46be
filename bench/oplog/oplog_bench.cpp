// The operation log's costs, each side measured alternately inside one benchmark so that a noisy
// machine slows both alike; the counter "ratio" is the first side's time over the second's.
//
// Goals: replaying the log of a full set of pages at most 1.2 x doing the same page operations
// directly; a display command with the log on at most 1.1 x the same command with it off.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/picture_decoder.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "tools/pictures/pic_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pictures decoded from GGP bytes held in memory, as the picture data set decodes them.
class DecodingHost : public ScreenHost {
 public:
  DecodingHost() {
    for (int i = 0; i < 8; ++i) files_["BG" + std::to_string(i) + ".ggp"] = Picture(800, 600, i, false);
    for (int i = 0; i < 4; ++i) files_["SP" + std::to_string(i) + ".ggp"] = Picture(128, 160, i, true);
  }
  std::unique_ptr<CSurface> LoadPicture(const std::string& name, bool) override {
    auto it = files_.find(name);
    if (it == files_.end()) return nullptr;
    return decoder_.DecodeGgp(it->second.data(), it->second.size());
  }

 private:
  static std::vector<uint8_t> Picture(int w, int h, int seed, bool alpha) {
    qvpic::Image img(w, h);
    img.HorizontalGradient(0xFF203060 + static_cast<uint32_t>(seed) * 0x101010, 0xFFE0C080);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = img.At(x, y);
        p[1] = static_cast<uint8_t>(p[1] + y / 3);
        if (alpha) p[3] = static_cast<uint8_t>((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * w / 5 ? 255 : 0);
      }
    return qvpic::WriteGgp(qvpic::EncodePng(img, alpha), qvpic::GgpOptions{});
  }
  std::map<std::string, std::vector<uint8_t>> files_;
  CPictureDecoder decoder_;
};

DecodingHost& Host() {
  static DecodingHost host;
  return host;
}

// A scene as games build one: backgrounds on pages, sprites composed on work pages, fills, and
// the screen built from copies, alpha copies and blends of them.
void BuildScene(CScreenManager& sm) {
  for (int i = 0; i < 8; ++i) sm.LoadPicture(2 + i, "BG" + std::to_string(i));
  for (int i = 0; i < 4; ++i) sm.LoadPicture(10 + i, "SP" + std::to_string(i));
  for (int p = 20; p < 24; ++p) {
    sm.CreatePage(p, 800, 600);
    sm.CopyRect(2 + p - 20, 0, 0, 800, 600, p, 0, 0);
    for (int s = 0; s < 4; ++s) sm.CopyRectAlpha(10 + s, 0, 0, 128, 160, p, 40 + 180 * s, 300);
    sm.FillRect(p, 20, 20, 60, 0, 480, 800, 120, false);
  }
  sm.CopyRect(20, 0, 0, 800, 600, 0, 0, 0);
  sm.BlendRect(21, 100, 100, 300, 200, 0, 100, 100, 128);
  sm.AlphaBlendRect(11, 0, 0, 128, 160, 0, 600, 50, 160);
  sm.ShowPage(0, 0, 0);
}

std::unique_ptr<CScreenManager> Fresh() {
  auto sm = std::make_unique<CScreenManager>();
  sm->SetHost(&Host());
  sm->CreateSurfaces();
  return sm;
}

void BM_ReplayAgainstDirect(benchmark::State& state) {
  std::vector<uint8_t> block;
  {
    auto sm = Fresh();
    BuildScene(*sm);
    block = sm->SaveGraphicsLog();
  }
  double direct = 0, replay = 0;
  bool replayFirst = false;
  for (auto _ : state) {
    state.PauseTiming();
    auto a = Fresh();
    auto b = Fresh();
    state.ResumeTiming();
    // The allocator serves the second side from what the first freed: the order alternates.
    auto timeDirect = [&] {
      const auto t0 = Clock::now();
      BuildScene(*a);
      direct += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    auto timeReplay = [&] {
      const auto t0 = Clock::now();
      b->RestoreGraphicsLog(block.data(), block.size());
      replay += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    if (replayFirst) {
      timeReplay();
      timeDirect();
    } else {
      timeDirect();
      timeReplay();
    }
    replayFirst = !replayFirst;
    benchmark::DoNotOptimize(b->GetPage(0)->Pixels());
    state.PauseTiming();
    a.reset();
    b.reset();
    state.ResumeTiming();
  }
  state.counters["ratio"] = direct > 0 ? replay / direct : 0;
  state.counters["records"] = static_cast<double>((block.size() - 16) / 68);
}
BENCHMARK(BM_ReplayAgainstDirect)->Unit(benchmark::kMillisecond)->Iterations(40);

// One display command on the built scene, with the log recording and with it switched off. The
// screen's background is drawn anew first (not counted), as scenes do, so that the screen's
// records stay those of a scene rather than of thousands of sprites drawn over one another.
void LogOnOff(benchmark::State& state, const std::function<void(CScreenManager&)>& command) {
  auto sm = Fresh();
  BuildScene(*sm);
  double on = 0, off = 0;
  constexpr int kRepeats = 8;
  for (auto _ : state) {
    sm->CopyRect(20, 0, 0, 800, 600, 0, 0, 0);
    const auto t0 = Clock::now();
    for (int i = 0; i < kRepeats; ++i) command(*sm);
    const auto t1 = Clock::now();
    sm->OpLog().m_replaying = 1;
    for (int i = 0; i < kRepeats; ++i) command(*sm);
    sm->OpLog().m_replaying = 0;
    const auto t2 = Clock::now();
    on += std::chrono::duration<double>(t1 - t0).count();
    off += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = off > 0 ? on / off : 0;
}

void BM_LogOnOffCopy(benchmark::State& state) {
  LogOnOff(state, [](CScreenManager& sm) { sm.CopyRect(22, 0, 0, 800, 600, 0, 0, 0); });
}
void BM_LogOnOffAlphaCopy(benchmark::State& state) {
  LogOnOff(state, [](CScreenManager& sm) { sm.CopyRectAlpha(12, 0, 0, 128, 160, 0, 300, 200); });
}
void BM_LogOnOffBlend(benchmark::State& state) {
  LogOnOff(state, [](CScreenManager& sm) { sm.BlendRect(23, 0, 0, 400, 300, 0, 200, 150, 100); });
}
void BM_LogOnOffFill(benchmark::State& state) {
  LogOnOff(state, [](CScreenManager& sm) { sm.FillRect(0, 10, 20, 30, 50, 500, 700, 80, false); });
}
BENCHMARK(BM_LogOnOffCopy);
BENCHMARK(BM_LogOnOffAlphaCopy);
BENCHMARK(BM_LogOnOffBlend);
BENCHMARK(BM_LogOnOffFill);

}  // namespace

BENCHMARK_MAIN();
