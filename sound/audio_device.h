#pragma once
// `CAudioDevice`: the audio front end the main window holds. It owns the `CSoundManager`, says
// at start-up whether sound can be played, and loads whole sound files (effects, voices, panel
// sounds) into a channel: Ogg Vorbis decoded in memory, PCM WAVE, and the ADPCM WAVE kinds (and
// IEEE float) converted to 16-bit PCM by the platform's decoders. Every length and offset of a
// file is taken from one bounded RIFF walk and checked against the bytes that are there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_format.h"

class CEntryFile;
class CSoundManager;
class SoundHost;

// Low nibble of CAudioDevice::Init's result; the high nibble is the SoundInitCode.
enum AudioStatus : uint8_t { AudioReady = 0, AudioNoAdpcm = 1, AudioNoDirectSound = 2 };

// Results of CAudioDevice::ParseWave.
enum WaveParseResult : int { WaveParseOk = 0, WaveParseNoFormat = 1, WaveParseBadLayout = 6, WaveParseNoMemory = 7 };

// What the parse of a WAVE file found.
struct WaveParseInfo {
  std::vector<uint8_t> format;  // the first "fmt " chunk, zero-padded to at least 18 bytes
  size_t dataOffset = 0;
  uint32_t dataLength = 0;      // the bytes of the first non-empty "data" chunk that are there
  int64_t sampleCount = -1;     // the "fact" count, -1 without one
};

// The format record of the sound being loaded.
struct WaveFormatRecord {
  std::vector<uint8_t> format;  // 16 bytes for PCM, else 18 + cbSize
  uint32_t formatSize = 0;
  size_t dataOffset = 0;
  uint32_t dataLength = 0;
  uint32_t sampleCount = 0;
  // The fields of the format, and its extra bytes' count held to the chunk.
  plat::PcmFormat fields;
  uint16_t cbSize = 0;
};

// The parse of a WAVE file's bytes (what CAudioDevice::ParseWave runs on the file being loaded).
int ParseWaveBytes(const uint8_t* data, size_t size, WaveParseInfo& info);

class CAudioDevice {
 public:
  explicit CAudioDevice(SoundHost* host);
  virtual ~CAudioDevice();
  CAudioDevice(const CAudioDevice&) = delete;
  CAudioDevice& operator=(const CAudioDevice&) = delete;

  // Starts the sound: status | SoundInitCode << 4. enumerationResult (may be null) gets 0.
  int Init(int32_t* enumerationResult);
  // 2 without sound output, 1 without the ADPCM decoders (never), else 0.
  int GetStatus() const;
  CSoundManager* SoundManager() const { return manager_.get(); }

  // Loads a data-set entry of `size` bytes into a channel: 1 loaded, 0 not. The caller releases
  // the entry afterwards.
  int LoadSound(CEntryFile* file, uint32_t size, int channel);
  // The same for a file's bytes in memory.
  int LoadSoundBytes(const uint8_t* bytes, size_t size, int channel);
  // 1 when the bytes were Ogg Vorbis and the channel was made.
  int LoadOggSound(int channel, const uint8_t* buffer, uint32_t size);

  // On the file being loaded (the last LoadSound's bytes).
  bool ReadWaveFormat(WaveFormatRecord& record);
  int ParseWave(WaveParseInfo& info);
  bool ConvertToPcm(WaveFormatRecord& record);
  // The converted sound of the last successful ConvertToPcm.
  const std::vector<uint8_t>& ConversionOutput() const { return output_; }
  const plat::PcmFormat& ConversionFormat() const { return outputFormat_; }

 private:
  SoundHost* host_;
  std::unique_ptr<CSoundManager> manager_;
  std::vector<uint8_t> file_;
  std::vector<uint8_t> output_;
  plat::PcmFormat outputFormat_;
  int lastConversion_ = 0;
  uint8_t soundReady_ = 0;
  uint8_t decodersReady_ = 0;
};
