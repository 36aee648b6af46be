// The movie's cost as a ratio measured in one run: playing one second of an uncompressed movie
// (400 x 300 at 25 pictures a second, stretched to the whole 800 x 600 window, with 22050 Hz
// sound resampled into the mix), as a share of one second on the user-interface thread (goal: at
// most 0.25, so the game and the decoder share the thread with room to spare).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "movie/movie_player.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/window.h"
#include "tools/movie/movie_writer.h"
#include "tools/sounds/sound_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string WriteMovie() {
  moviewriter::Movie m;
  m.width = 400;
  m.height = 300;
  m.frameMs = 40;
  for (int i = 0; i < 25; ++i)
    m.frames.push_back(moviewriter::SolidFrame(400, 300, 0x102030u * static_cast<uint32_t>(i % 8), 0x804020u));
  m.audio = soundwriter::Render({{1000, 440, 12000}}, 22050, 1);
  const std::string path = "/tmp/qv_movie_bench.avi";
  soundwriter::WriteFile(path, moviewriter::AviBytes(m));
  return path;
}

void BM_PlayOneSecondOfMovie(benchmark::State& state) {
  plat::SelectBackend(plat::BackendKind::Headless);
  plat::headless::SetTime(1000);
  auto output = plat::AudioOutput::Open(44100);
  plat::Window window;
  window.Create("bench", 0, 0, false);
  const std::string path = WriteMovie();
  double total = 0;
  for (auto _ : state) {
    CMoviePlayer player(&window);
    player.SetRect(0, 0, 800, 600);
    const auto t0 = Clock::now();
    if (!player.Open(path) || !player.Play(&window)) {
      state.SkipWithError("the movie does not play");
      break;
    }
    for (int step = 0; step < 25; ++step) {
      plat::headless::AdvanceTime(40);
      player.Tick();
    }
    player.Stop();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["share_of_a_second"] = total / static_cast<double>(state.iterations());
  window.Destroy();
  std::remove(path.c_str());
}
BENCHMARK(BM_PlayOneSecondOfMovie)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
