#pragma once
// Decoders of the two ADPCM kinds of WAVE files, in place of a system codec: IMA ADPCM (format
// tag 17) and Microsoft ADPCM (format tag 2), to 16-bit PCM with the file's channels and rate.
// They read only inside the given bytes: a block cut short yields the samples it holds, and
// decoding stops at `frames` frames (the file's "fact" count; 0 = whatever the blocks hold).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

constexpr uint16_t kWaveTagMsAdpcm = 2;
constexpr uint16_t kWaveTagImaAdpcm = 17;

// False (out empty) for channels other than 1 or 2 or a block align too small for a block
// header. Otherwise out holds interleaved frames.
bool DecodeImaAdpcm(const uint8_t* data, size_t size, uint16_t channels, uint16_t blockAlign, uint32_t frames,
                    std::vector<int16_t>& out);

// extra: the format's bytes after cbSize (samples a block, coefficient count, coefficients);
// without usable coefficients the standard seven are used.
bool DecodeMsAdpcm(const uint8_t* data, size_t size, uint16_t channels, uint16_t blockAlign, const uint8_t* extra,
                   size_t extraSize, uint32_t frames, std::vector<int16_t>& out);

}  // namespace plat
