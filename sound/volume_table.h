#pragma once
// The two attenuation tables of the sound code, in hundredths of a decibel.
//
// `VolumeTable` turns a volume byte 0..255 into an attenuation: 0 is silence (-10000), 1 is
// -7000, each doubling of the volume raises it by 1000 up to 0 at 255, linearly within each
// octave; every part of the program that turns a volume byte into a level uses the one constant
// table `AttenuationTable`.
//
// `StreamFadeTable` is the curve of the music's fades: 500 steps of 1000 x ln(i / 500).

#include <array>
#include <cstdint>

class VolumeTable {
 public:
  VolumeTable();
  // The attenuation of the low 8 bits of a volume.
  int32_t Lookup(int32_t volume) const { return entries_[static_cast<uint32_t>(volume) & 0xFF]; }

 private:
  std::array<int32_t, 256> entries_{};
};

extern const VolumeTable AttenuationTable;

class StreamFadeCurve {
 public:
  static constexpr uint32_t kSteps = 500;
  StreamFadeCurve();
  // Entry i for 0 <= i < 500 (an index beyond is taken as the last entry).
  int32_t operator[](uint32_t i) const { return entries_[i < kSteps ? i : kSteps - 1]; }

 private:
  std::array<int32_t, kSteps> entries_{};
};

extern const StreamFadeCurve StreamFadeTable;
