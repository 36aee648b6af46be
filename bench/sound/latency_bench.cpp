// Latency under SDL: the time from a play to the moment its first samples are heard, for an
// effect loaded through the audio device and started as the play command starts it. "Heard" is
// when the audio callback has mixed the effect's first block (measured) plus the length of the
// block the device plays before it (the output's buffer); the goal is 30 ms.
// SDL_AUDIODRIVER is "dummy" unless set, so the benchmark runs without a sound card.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/game_settings.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/audio_mixer.h"
#include "sound/audio_device.h"
#include "sound/sound_host.h"
#include "sound/sound_manager.h"
#include "tools/sounds/sound_writer.h"

namespace {

class LatencyHost : public SoundHost {
 public:
  GameSettings& Settings() override { return s; }
  GameSettings s;
};

void BM_EffectHeardAfterPlay(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  plat::SelectBackend(plat::BackendKind::Sdl);
  LatencyHost host;
  host.s.EffectVolume = 128;
  CAudioDevice device(&host);
  if ((device.Init(nullptr) & 0x0F) != AudioReady) {
    state.SkipWithError("no SDL audio");
    return;
  }
  CSoundManager* sound = device.SoundManager();
  const auto wav = soundwriter::WaveBytes(soundwriter::Render({{1000, 440, 16000}}, 44100, 2), 44100, 2);
  if (device.LoadSoundBytes(wav.data(), wav.size(), 0) == 0) {
    state.SkipWithError("the effect did not load");
    return;
  }
  const uint32_t rate = sound->Output()->Rate();
  const double blockMs = sound->Output()->BlockFrames() * 1000.0 / rate;
  double mixedMs = 0, worstMs = 0;
  int64_t plays = 0;
  for (auto _ : state) {
    sound->Stop(0, false);
    // A play starts at a random moment of the callback's period.
    std::this_thread::sleep_for(std::chrono::microseconds(3000 + (plays * 7919) % 20000));
    sound->SetVolume(0, 128);
    const auto t0 = std::chrono::steady_clock::now();
    sound->Play(0, false, false);
    plat::SoundBuffer* b = sound->ChannelBuffer(0, 0);
    for (int r = 0; r < CSoundManager::kRows; ++r)
      if (sound->ChannelBuffer(r, 0) && (sound->ChannelBuffer(r, 0)->Status() & plat::kSoundPlaying)) b = sound->ChannelBuffer(r, 0);
    uint32_t play = 0;
    do {
      b->GetCurrentPosition(&play, nullptr);
    } while (play == 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(1));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    mixedMs += ms;
    worstMs = std::max(worstMs, ms);
    ++plays;
  }
  state.counters["mixed_ms"] = plays ? mixedMs / static_cast<double>(plays) : 0;
  state.counters["heard_ms"] = plays ? mixedMs / static_cast<double>(plays) + blockMs : 0;
  state.counters["worst_heard_ms"] = worstMs + blockMs;
  state.counters["block_ms"] = blockMs;
}
BENCHMARK(BM_EffectHeardAfterPlay)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
