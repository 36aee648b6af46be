// Surface copies and blends against memcpy of the same bytes, and GGP decoding against plain
// libpng decoding the same PNG, all measured in the same run. The ratios are printed at the end.
//
// Goals: full-screen copy at most 1.5 x memcpy; full-screen alpha blend at most 4 x memcpy;
// 800 x 600 GGP decode at most 1.1 x plain libpng.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/common/screen_memcpy.h"
#include "graphics/picture_decoder.h"
#include "graphics/surface.h"
#include "tools/pictures/pic_writer.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr size_t kBytes = static_cast<size_t>(kW) * kH * 4;

// Builds a full-screen test surface, with an alpha plane if asked. Every pixel is written here,
// before any timed loop starts.
std::unique_ptr<CSurface> Screen(bool plane) {
  auto s = std::make_unique<CSurface>();
  s->Create32(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = s->Row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = 0xFF;
    }
  // 7 and 255 share no factor, so any 255 consecutive pixels take each level once: i = 36 gives
  // 253 and i = 37 wraps to 5.
  if (plane) {
    s->CreateAlphaPlane(kW, kH, true);
    // Every level from 1 to 255: a translucent picture, none of it skipped.
    for (size_t i = 0; i < static_cast<size_t>(kW) * kH; ++i)
      s->AlphaPlane()[i] = static_cast<uint8_t>(1 + (i * 7) % 255);
  }
  return s;
}

// Copies 800 x 600 x 4 bytes, the same amount as kBytes, so the times compare directly.
void BM_Memcpy(benchmark::State& state) { bench_common::ScreenMemcpy(state); }
BENCHMARK(BM_Memcpy);

void BM_Copy(benchmark::State& state) {
  auto src = Screen(false), dst = Screen(false);
  for (auto _ : state) {
    dst->CopyRect({0, 0}, *src, {0, 0, kW, kH});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Copy);

// The flag is passed on as the last argument of CopyAlpha; all else is equal for both variants.
// The destination is not reset between passes, so each blend lands on the result of the one
// before.
void BlendLoop(benchmark::State& state, uint8_t mmx) {
  auto src = Screen(true), dst = Screen(false);
  for (auto _ : state) {
    dst->CopyAlpha({0, 0}, *src, {0, 0, kW, kH}, nullptr, mmx != 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
void BM_AlphaBlendMmx(benchmark::State& state) { BlendLoop(state, 1); }
void BM_AlphaBlendPlain(benchmark::State& state) { BlendLoop(state, 0); }
BENCHMARK(BM_AlphaBlendMmx);
BENCHMARK(BM_AlphaBlendPlain);

// A picture with smooth areas and detail, like a background with a figure.
const std::vector<uint8_t>& ScenePng() {
  // Encoded once, on the first call, and then shared, so both decoders work from the same PNG
  // bytes.
  static const std::vector<uint8_t> png = [] {
    qvpic::Image img(kW, kH);
    img.HorizontalGradient(0xFF203060, 0xFFE0C080);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* p = img.At(x, y);
        p[1] = static_cast<uint8_t>(p[1] + y / 3);
        // Inside a circle of radius 150 around (400, 300) the blue byte gets a busy pattern and
        // the alpha varies from 128 to 255.
        if ((x - 400) * (x - 400) + (y - 300) * (y - 300) < 150 * 150) {
          p[0] = static_cast<uint8_t>((x * 13 + y * 7) & 0xFF);
          p[3] = static_cast<uint8_t>(128 + (x & 127));
        }
      }
    return qvpic::EncodePng(img, true);
  }();
  return png;
}

// Read position over a byte buffer it does not own; pos never exceeds size.
struct MemReader {
  const uint8_t* data;
  size_t size, pos;
};

void PlainRead(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  // Comparing with the bytes left avoids an overflow in pos + n. png_error does not return: it
  // jumps to the setjmp of the decoding loop, so the copy below is never reached with too few
  // bytes.
  if (n > r->size - r->pos) png_error(png, "eof");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// The baseline: libpng reading the same bytes from memory into 32-bit BGRA rows.
void BM_DecodePngPlainLibpng(benchmark::State& state) {
  const auto& bytes = ScenePng();
  std::vector<uint8_t> pixels(kBytes);
  std::vector<png_bytep> rows(kH);
  for (int y = 0; y < kH; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * kW * 4;
  for (auto _ : state) {
    // A libpng read struct serves one image only, so each pass makes a new one and starts the
    // reader again at 0.
    MemReader r{bytes.data(), bytes.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The jump buffer belongs to this pass's struct, so it must be set again each time, before the
    // first call that can fail.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_read_struct(&png, &info, nullptr);
      state.SkipWithError("libpng failed");
      break;
    }
    png_set_read_fn(png, &r, PlainRead);
    png_read_info(png, info);
    // Transformations must be set after png_read_info and before png_read_update_info. This one
    // only swaps red and blue; the 4-byte row spacing relies on the PNG already having four
    // channels.
    png_set_bgr(png);
    png_read_update_info(png, info);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DecodePngPlainLibpng)->Unit(benchmark::kMillisecond);

void BM_DecodeGgpKeyed(benchmark::State& state) {
  qvpic::GgpOptions opt;
  opt.scrambled = true;
  opt.cells.resize(16);
  // The GGP file is made from the same PNG before timing starts, so the loop measures decoding
  // alone.
  const auto file = qvpic::WriteGgp(ScenePng(), opt);
  CPictureDecoder decoder;
  for (auto _ : state) {
    auto s = decoder.DecodeGgp(file.data(), file.size());
    if (!s) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(s->Pixels());
  }
}
BENCHMARK(BM_DecodeGgpKeyed)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Prints the usual console lines, then stores seconds per iteration. The benchmarks report in
  // different units, so 12 ms is divided by 1000 to give 0.012. Failed runs are left out, and a
  // later run of the same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
  }
  void Ratios() const {
    auto ratio = [&](const char* a, const char* b, double goal) {
      auto ia = times_.find(a), ib = times_.find(b);
      // A benchmark that was filtered out or failed has no entry, so its ratio is silently
      // skipped.
      if (ia == times_.end() || ib == times_.end() || ib->second <= 0) return;
      // For example, 0.6 ms over 0.4 ms is 1.5, which still meets a goal of 1.5.
      const double r = ia->second / ib->second;
      std::printf("ratio %-24s / %-24s = %5.2f  (goal <= %.1f) %s\n", a, b, r, goal,
                  r <= goal ? "ok" : "OVER");
    };
    ratio("BM_Copy", "BM_Memcpy", 1.5);
    ratio("BM_AlphaBlendMmx", "BM_Memcpy", 4.0);
    ratio("BM_AlphaBlendPlain", "BM_Memcpy", 4.0);
    ratio("BM_DecodeGgpKeyed", "BM_DecodePngPlainLibpng", 1.1);
  }

 private:
  // Keyed by the registered benchmark name, so renaming a benchmark means changing the strings in
  // Ratios too.
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The times exist only after the run above. A missed goal prints OVER but leaves the exit code
  // at 0.
  reporter.Ratios();
  benchmark::Shutdown();
  return 0;
}
