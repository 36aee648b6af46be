// The sound's costs as ratios measured in one run:
// - mixing one second of 32 playing channels, as a share of one second (goal: at most 0.01);
// - loading an Ogg Vorbis effect through the audio device against decoding it with plain
//   vorbisfile from the same bytes (goal: at most 1.1);
// - IMA and Microsoft ADPCM decoding, as seconds of stereo 44100 Hz sound decoded per second
//   (goal: at least 1000).

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/game_settings.h"
#include "platform/adpcm.h"
#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "sound/audio_device.h"
#include "sound/sound_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// 32 looping effects of the kinds games ship: half 22050 Hz mono (resampled), half 44100 Hz
// stereo, 8- and 16-bit, at different volumes.
void BM_MixOneSecondOf32Channels(benchmark::State& state) {
  plat::AudioMixer mixer(44100);
  std::vector<std::shared_ptr<plat::SoundBuffer>> buffers;
  for (int i = 0; i < 32; ++i) {
    const bool stereo = i % 2 == 1;
    const plat::PcmFormat f = plat::PcmFormat::Make(stereo ? 2 : 1, stereo ? 44100 : 22050, i % 4 == 2 ? 8 : 16);
    auto b = mixer.CreateBuffer(f, f.bytesPerSecond * 2);
    std::vector<uint8_t> noise(b->Size());
    for (size_t k = 0; k < noise.size(); ++k) noise[k] = static_cast<uint8_t>(k * 2654435761u >> 13);
    b->Write(0, noise.data(), b->Size());
    b->SetVolume(-100 * (i % 20));
    b->Play(true);
    buffers.push_back(b);
  }
  std::vector<int16_t> out(1024 * 2);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (uint32_t done = 0; done < 44100; done += 1024) mixer.Render(out.data(), std::min<uint32_t>(1024, 44100 - done));
    total += Seconds(t0, Clock::now());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["share_of_a_second"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MixOneSecondOf32Channels)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> ReadFixture(const char* relative) {
  std::ifstream f(std::string(QV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};
size_t MemRead(void* d, size_t s, size_t n, void* src) {
  auto* m = static_cast<Memory*>(src);
  const size_t want = std::min(s * n, m->bytes->size() - std::min(m->pos, m->bytes->size()));
  std::memcpy(d, m->bytes->data() + m->pos, want);
  m->pos += want;
  return s ? want / s : 0;
}
int MemSeek(void* src, ogg_int64_t off, int whence) {
  auto* m = static_cast<Memory*>(src);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_END ? static_cast<int64_t>(m->bytes->size())
                                                                    : static_cast<int64_t>(m->pos);
  m->pos = static_cast<size_t>(std::max<int64_t>(0, base + off));
  return 0;
}
long MemTell(void* src) { return static_cast<long>(static_cast<Memory*>(src)->pos); }

// Plain vorbisfile: open from memory, decode everything into one buffer.
size_t PlainDecode(const std::vector<uint8_t>& ogg, std::vector<char>& pcm) {
  Memory m{&ogg};
  OggVorbis_File vf;
  if (ov_open_callbacks(&m, &vf, nullptr, 0, {MemRead, MemSeek, nullptr, MemTell}) != 0) return 0;
  const vorbis_info* info = ov_info(&vf, -1);
  pcm.resize(static_cast<size_t>(ov_pcm_total(&vf, -1)) * info->channels * 2);
  size_t done = 0;
  int bs = 0;
  while (done < pcm.size()) {
    const long r = ov_read(&vf, pcm.data() + done, static_cast<int>(pcm.size() - done), 0, 2, 1, &bs);
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  ov_clear(&vf);
  return done;
}

class BenchHost : public SoundHost {
 public:
  GameSettings& Settings() override { return s; }
  GameSettings s;
};

void BM_OggEffectLoadRatio(benchmark::State& state) {
  plat::SelectBackend(plat::BackendKind::Headless);
  const std::vector<uint8_t> ogg = ReadFixture("tests/sound/fixtures/tone_stereo.ogg");
  BenchHost host;
  CAudioDevice device(&host);
  if (device.Init(nullptr) != AudioReady || ogg.empty()) {
    state.SkipWithError("no audio device or fixture");
    return;
  }
  std::vector<char> pcm;
  double plain = 0, viaDevice = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(PlainDecode(ogg, pcm));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(device.LoadSoundBytes(ogg.data(), ogg.size(), 5));
    const auto t2 = Clock::now();
    plain += Seconds(t0, t1);
    viaDevice += Seconds(t1, t2);
  }
  state.counters["ratio"] = plain > 0 ? viaDevice / plain : 0;
}
BENCHMARK(BM_OggEffectLoadRatio)->Unit(benchmark::kMillisecond);

// One second of stereo 44100 Hz noise-like ADPCM blocks (their contents do not change the cost).
void AdpcmBench(benchmark::State& state, bool ima) {
  const uint16_t align = 2048;
  const size_t perBlock = ima ? (align - 8) / 8 * 8 + 1 : (align - 14) + 2;
  const size_t blocks = (44100 + perBlock - 1) / perBlock;
  std::vector<uint8_t> data(blocks * align);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 11);
  for (size_t b = 0; b < blocks; ++b) {
    uint8_t* h = data.data() + b * align;
    if (ima) {
      h[2] = h[6] = 40;  // step index inside the table
    } else {
      h[0] = h[1] = 1;  // predictor
    }
  }
  std::vector<int16_t> pcm;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (ima)
      plat::DecodeImaAdpcm(data.data(), data.size(), 2, align, 44100, pcm);
    else
      plat::DecodeMsAdpcm(data.data(), data.size(), 2, align, nullptr, 0, 44100, pcm);
    total += Seconds(t0, Clock::now());
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["times_real_time"] = total > 0 ? static_cast<double>(state.iterations()) / total : 0;
}
void BM_ImaAdpcmDecode(benchmark::State& state) { AdpcmBench(state, true); }
void BM_MsAdpcmDecode(benchmark::State& state) { AdpcmBench(state, false); }
BENCHMARK(BM_ImaAdpcmDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MsAdpcmDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
