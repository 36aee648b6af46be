#pragma once
// The real audio device, rendered headless, with a scratch "SE" set of the screens' click
// sounds and a "VOICE" set: PCM sounds of chosen lengths, so that a channel's buffer tells which
// one played.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "platform/audio_mixer.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"
#include "tests/panels/test_panel_host.h"
#include "tests/sound/sound_fixture.h"

class ScreenSound {
 public:
  ScreenSound() {
    soundtest::HeadlessAt(7000);
    char tmpl[] = "/tmp/qv_screensound_XXXXXX";
    if (mkdtemp(tmpl)) root_ = tmpl;
    std::filesystem::create_directories(root_ / "SE");
    std::filesystem::create_directories(root_ / "VOICE");
  }
  ~ScreenSound() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A sound of `samples` 16-bit samples; it loads as LoadedBytes(samples).
  void Put(const std::string& name, size_t samples) { Write("SE", name + ".wav", samples); }
  // A voice file of the same kind under its full name.
  void PutVoice(const std::string& file, size_t samples) { Write("VOICE", file, samples); }
  void Write(const char* set, const std::string& file, size_t samples) {
    soundtest::WaveSpec s;
    s.data = soundtest::Ramp16(samples);
    const std::vector<uint8_t> bytes = soundtest::MakeWave(s);
    std::ofstream f(root_ / set / file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static uint32_t LoadedBytes(size_t samples) { return static_cast<uint32_t>(samples * 2 - 56); }

  // Opens the set and the device and hands both to the panels' host; false when either fails.
  bool Start(TestPanelHost& host) {
    if (!effects_.Open((root_ / "SE").string(), 0, false) || !voices_.Open((root_ / "VOICE").string(), 0, false) ||
        device_.Init(nullptr) != AudioReady)
      return false;
    manager = device_.SoundManager();
    host.audio = &device_;
    host.effectData = &effects_;
    host.voiceData = &voices_;
    return manager != nullptr;
  }
  // The size of what channel `channel` holds (0: nothing).
  uint32_t Loaded(int channel) const {
    plat::SoundBuffer* b = manager->ChannelBuffer(0, channel);
    return b ? b->Size() : 0;
  }

  CSoundManager* manager = nullptr;

 private:
  std::filesystem::path root_;
  CDataSet effects_;
  CDataSet voices_;
  soundtest::TestHost soundHost_;
  CAudioDevice device_{&soundHost_};
};
