/*
 * Decodes IMA and MS ADPCM blocks into interleaved 16-bit samples. Each block's header seeds one
 * state per channel, and every nibble after it goes through that state's Next, which returns a
 * sample and adapts the step for the nibble that follows. Nibbles must therefore be fed in order,
 * but nothing is carried from one block to the next. Both decoders stop at the cap from FrameCap
 * and return true with the whole frames they got, which may be none.
 */
#include "platform/adpcm.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace plat {
namespace {

inline int16_t Le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Bit 3 of a nibble is the sign, so both halves are alike: small magnitudes lower the step index
// by one, large ones raise it by up to 8.
constexpr int8_t kImaIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaState {
  int32_t sample = 0;
  int32_t index = 0;
  // From sample 0 and index 0 the step is 7; nibble 7 gives 0 + 1 + 3 + 7 = 11, so the sample is
  // 11 and the index 8. Nibble 15 gives -11.
  int16_t Next(uint8_t nibble) {
    const int32_t step = kImaSteps[index];
    int32_t diff = step >> 3;
    if (nibble & 1) diff += step >> 2;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 4) diff += step;
    sample = nibble & 8 ? sample - diff : sample + diff;
    sample = std::clamp(sample, -32768, 32767);
    // The clamp keeps the index inside the 89 steps for the next call.
    index = std::clamp(index + kImaIndexShift[nibble], 0, 88);
    return static_cast<int16_t>(sample);
  }
};

// Factors in 256ths: 230 shrinks the step by about a tenth, 768 triples it.
constexpr int32_t kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int16_t kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

struct MsState {
  int32_t c1 = 256, c2 = 0;
  int32_t delta = 16;
  int32_t s1 = 0, s2 = 0;  // the last sample and the one before
  // With the default coefficients, s1 = 100 and delta 16, nibble 4 gives 100 + 4 * 16 = 164, and
  // delta becomes 307 * 16 >> 8 = 19.
  int16_t Next(uint8_t nibble) {
    const int64_t signedNibble = nibble & 8 ? static_cast<int64_t>(nibble) - 16 : nibble;
    // 64-bit: a file's coefficients and step may be anything.
    const int64_t predicted = (int64_t{s1} * c1 + int64_t{s2} * c2) >> 8;
    const auto sample = static_cast<int32_t>(std::clamp<int64_t>(predicted + signedNibble * delta, -32768, 32767));
    // The floor lets the step grow again: from 1, a factor of 307 would give 1 for ever.
    delta = static_cast<int32_t>(std::clamp<int64_t>((int64_t{kMsAdapt[nibble]} * delta) >> 8, 16, 1 << 24));
    s2 = s1;
    s1 = sample;
    return static_cast<int16_t>(sample);
  }
};

// Frames the output can hold at most: the smaller of the caller's count and what the blocks hold.
size_t FrameCap(size_t size, uint16_t blockAlign, size_t perBlock, uint32_t frames) {
  // Rounded up so that a cut last block counts: 2500 bytes in blocks of 1024 make 3. Callers must
  // have ruled out a blockAlign of 0. A frame count of 0 means no limit from the caller.
  const size_t blocks = (size + blockAlign - 1) / blockAlign;
  const size_t cap = blocks * perBlock;
  return frames == 0 ? cap : std::min<size_t>(cap, frames);
}

}  // namespace

bool DecodeImaAdpcm(const uint8_t* data, size_t size, uint16_t channels, uint16_t blockAlign, uint32_t frames,
                    std::vector<int16_t>& out) {
  out.clear();
  const size_t header = 4u * channels;
  if ((channels != 1 && channels != 2) || blockAlign <= header || !data) return false;
  const size_t group = 4u * channels;  // 8 samples of every channel
  // The extra frame is the sample in the header: a mono block of 256 bytes holds 252 / 4 * 8 + 1 =
  // 505.
  const size_t perBlock = (blockAlign - header) / group * 8 + 1;
  const size_t cap = FrameCap(size, blockAlign, perBlock, frames);
  out.reserve(cap * channels);
  size_t produced = 0;
  int16_t groupSamples[2][8];
  for (size_t at = 0; at + header <= size && produced < cap; at += blockAlign) {
    const size_t blockEnd = std::min(size, at + blockAlign);
    ImaState st[2];
    for (uint16_t c = 0; c < channels; ++c) {
      const uint8_t* h = data + at + 4 * c;
      st[c].sample = Le16(h);
      // The header byte can be as high as 255, while the step table ends at 88.
      st[c].index = std::min<int32_t>(h[2], 88);
      out.push_back(static_cast<int16_t>(st[c].sample));
    }
    ++produced;
    // Only complete groups are decoded; a group cut by the end of the data is dropped for all
    // channels.
    for (size_t g = at + header; g + group <= blockEnd && produced < cap; g += group) {
      for (uint16_t c = 0; c < channels; ++c) {
        const uint8_t* p = data + g + 4 * c;
        for (int i = 0; i < 4; ++i) {
          // The low nibble comes first. Each channel has 4 bytes in a row, so its 8 samples are
          // gathered here and interleaved below.
          groupSamples[c][2 * i] = st[c].Next(p[i] & 0x0F);
          groupSamples[c][2 * i + 1] = st[c].Next(p[i] >> 4);
        }
      }
      for (int i = 0; i < 8 && produced < cap; ++i, ++produced)
        for (uint16_t c = 0; c < channels; ++c) out.push_back(groupSamples[c][i]);
    }
  }
  return true;
}

bool DecodeMsAdpcm(const uint8_t* data, size_t size, uint16_t channels, uint16_t blockAlign, const uint8_t* extra,
                   size_t extraSize, uint32_t frames, std::vector<int16_t>& out) {
  out.clear();
  const size_t header = 7u * channels;
  if ((channels != 1 && channels != 2) || blockAlign < header || !data) return false;
  // The file's own coefficient table, when it gives one that fits in its format bytes.
  std::vector<std::array<int16_t, 2>> coef;
  if (extra && extraSize >= 4) {
    // The count is at byte 2 and the pairs start at byte 4, so 7 pairs need 32 bytes. A table that
    // does not fit is ignored and the built-in one used.
    const size_t count = static_cast<uint16_t>(extra[2] | (extra[3] << 8));
    if (count >= 1 && count <= 256 && 4 + count * 4 <= extraSize) {
      for (size_t i = 0; i < count; ++i) coef.push_back({Le16(extra + 4 + 4 * i), Le16(extra + 6 + 4 * i)});
    }
  }
  if (coef.empty())
    for (const auto& c : kMsCoefficients) coef.push_back({c[0], c[1]});
  // The two extra frames are the header's samples: a mono block of 256 bytes holds 249 * 2 + 2 =
  // 500.
  const size_t perBlock = (blockAlign - header) * 2 / channels + 2;
  const size_t cap = FrameCap(size, blockAlign, perBlock, frames);
  out.reserve(cap * channels);
  size_t produced = 0;
  for (size_t at = 0; at + header <= size && produced < cap; at += blockAlign) {
    const size_t blockEnd = std::min(size, at + blockAlign);
    const uint8_t* b = data + at;
    MsState st[2];
    for (uint16_t c = 0; c < channels; ++c) {
      // A predictor number beyond the table falls back to pair 0, which is there because coef is
      // never empty here.
      const size_t predictor = b[c] < coef.size() ? b[c] : 0;
      st[c].c1 = coef[predictor][0];
      st[c].c2 = coef[predictor][1];
      // The header is grouped by field, not by channel: in stereo the predictors are at 0, the
      // deltas at 2, s1 at 6 and s2 at 10.
      st[c].delta = Le16(b + channels + 2 * c);
      st[c].s1 = Le16(b + 3 * channels + 2 * c);
      st[c].s2 = Le16(b + 5 * channels + 2 * c);
    }
    // s2 is the older sample, so it goes out first.
    for (uint16_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(st[c].s2));
    if (++produced >= cap) break;
    for (uint16_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(st[c].s1));
    ++produced;
    // Nibbles, high first; in stereo the high one is the left channel's.
    uint16_t c = 0;
    for (size_t p = at + header; p < blockEnd && produced < cap; ++p) {
      const uint8_t byte = data[p];
      for (int half = 0; half < 2; ++half) {
        out.push_back(st[c].Next(half == 0 ? byte >> 4 : byte & 0x0F));
        if (++c == channels) {
          c = 0;
          // This leaves only the nibble loop; the byte loop then ends on its own test of the cap.
          if (++produced >= cap) break;
        }
      }
    }
    // A block that ended inside a frame leaves that frame out.
    out.resize(produced * channels);
  }
  return true;
}

}  // namespace plat
