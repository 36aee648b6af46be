#pragma once
// Writers of sound files made from tones: 16-bit PCM WAVE and Ogg Vorbis (libvorbisenc), for the
// tests, the benchmarks and the demo. Every sound of the project is made here.

#include <cstdint>
#include <string>
#include <vector>

namespace soundwriter {

// One tone of a piece: `ms` milliseconds of a sine at `hz` (0: silence) and peak `amplitude`
// (0..32767), with 5 ms ramps at both ends so that it starts and stops without a click.
struct Tone {
  uint32_t ms = 0;
  double hz = 0;
  int amplitude = 0;
};

// Interleaved 16-bit samples of the tones one after another, the same in every channel.
std::vector<int16_t> Render(const std::vector<Tone>& tones, uint32_t rate, int channels);

// The bytes of a PCM WAVE file of the samples.
std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& samples, uint32_t rate, int channels);
// The bytes of an Ogg Vorbis file of the samples (quality 0.4), empty when the encoder fails.
std::vector<uint8_t> OggBytes(const std::vector<int16_t>& samples, uint32_t rate, int channels);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace soundwriter
