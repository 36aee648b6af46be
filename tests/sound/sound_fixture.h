#pragma once
// What the sound tests share: a host with its own settings, WAVE files built in memory, the
// fixtures on disk, and a headless output moved by the virtual clock.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/game_settings.h"
#include "platform/backend.h"
#include "sound/sound_host.h"

namespace soundtest {

class TestHost : public SoundHost {
 public:
  TestHost() {
    settings.EffectVolume = settings.VoiceVolume = settings.MusicVolume = 128;
  }
  GameSettings& Settings() override { return settings; }
  void SetChannelState(int channel, uint8_t state) override { states[channel] = state; }
  bool TakeSoundResumePending() override {
    const bool was = resumePending;
    resumePending = false;
    return was;
  }
  CDataSetBase* StreamData() override { return streamData; }
  GameSettings settings;
  std::map<int, uint8_t> states;
  bool resumePending = false;
  CDataSetBase* streamData = nullptr;
};

// Starts every test on the headless backend at a known time.
inline void HeadlessAt(uint32_t ms) {
  plat::SelectBackend(plat::BackendKind::Headless);
  plat::headless::SetTime(ms);
}

struct WaveSpec {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
  int fmtSize = 16;          // 16, or 18 + extra
  uint16_t cbSize = 0;
  std::vector<uint8_t> extra;
  bool fact = false;
  uint32_t factCount = 0;
  std::vector<uint8_t> data;
  int64_t riffSizeDelta = 0;  // added to the true RIFF size
  int64_t dataSizeDelta = 0;  // added to the true data size
};

inline std::vector<uint8_t> MakeWave(const WaveSpec& s) {
  ByteWriter body;
  body.bytes("WAVE", 4);
  body.bytes("fmt ", 4);
  body.u32(static_cast<uint32_t>(s.fmtSize));
  body.u16(s.tag);
  body.u16(s.channels);
  body.u32(s.rate);
  body.u32(s.rate * s.blockAlign);
  body.u16(s.blockAlign);
  body.u16(s.bits);
  if (s.fmtSize >= 18) {
    body.u16(s.cbSize);
    body.bytes(s.extra.data(), s.extra.size());
    body.zeros(static_cast<size_t>(s.fmtSize) - 18 - s.extra.size());
  }
  if (s.fact) {
    body.bytes("fact", 4);
    body.u32(4);
    body.u32(s.factCount);
  }
  body.bytes("data", 4);
  body.u32(static_cast<uint32_t>(static_cast<int64_t>(s.data.size()) + s.dataSizeDelta));
  body.bytes(s.data.data(), s.data.size());
  if (s.data.size() & 1) body.u8(0);
  ByteWriter w;
  w.bytes("RIFF", 4);
  w.u32(static_cast<uint32_t>(static_cast<int64_t>(body.size()) + s.riffSizeDelta));
  w.bytes(body.bytes().data(), body.size());
  return w.bytes();
}

// 16-bit samples whose values are their own index (times a step), so positions can be read back.
inline std::vector<uint8_t> Ramp16(size_t samples, int step = 1, int start = 1) {
  std::vector<uint8_t> v;
  for (size_t i = 0; i < samples; ++i) {
    const auto x = static_cast<uint16_t>(static_cast<int16_t>(start + static_cast<int>(i) * step));
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  }
  return v;
}

inline std::vector<uint8_t> ReadFile(const std::string& relative) {
  const char* dir = std::getenv("QV_SOURCE_DIR");
  std::ifstream f(std::string(dir ? dir : ".") + "/" + relative, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace soundtest
