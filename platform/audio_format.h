#pragma once
// The format of a block of sound samples, as WAVE files and the engine describe it: a format tag
// (1 = PCM), channels, frames a second, bits a sample, the bytes of one frame (block align) and
// the bytes a second. Buffers of the mixer take any PCM format the engine hands them: 8-bit
// unsigned or 16-bit signed little-endian samples, one or two channels, at any rate.

#include <cstdint>

namespace plat {

struct PcmFormat {
  static constexpr uint16_t kTagPcm = 1;
  uint16_t tag = kTagPcm;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint32_t bytesPerSecond = 44100 * 4;
  uint16_t blockAlign = 4;
  uint16_t bits = 16;

  // A PCM format with block align and bytes a second computed from the rest.
  static PcmFormat Make(uint16_t channels, uint32_t rate, uint16_t bits) {
    PcmFormat f;
    f.channels = channels;
    f.rate = rate;
    f.bits = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.bytesPerSecond = rate * f.blockAlign;
    return f;
  }

  // True for what the mixer can play: PCM, 1 or 2 channels, 8 or 16 bits, a rate from 100 Hz to
  // 384 kHz, and a block align that is exactly one frame.
  bool IsPlayable() const {
    return tag == kTagPcm && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 &&
           rate <= 384000 && blockAlign == channels * bits / 8;
  }
};

}  // namespace plat
