#pragma once
// The start-up probe of MIDI output. No music plays through MIDI in this engine: the probe only
// tells the configuration whether the default music volume may stay at 128. Here there is always
// an answer of "available" (a system without a MIDI mapper does not exist here), so the default
// is never taken from the mixer's wave line.

#include <cstdint>

class CMmTimer {
 public:
  CMmTimer() = default;
  virtual ~CMmTimer() = default;
  virtual void Tick() {}

 protected:
  uint32_t timerId_ = 0;
};

class CMidiPlayer : public CMmTimer {
 public:
  CMidiPlayer();
  ~CMidiPlayer() override;
  void Tick() override {}

  uint8_t MidiOutAvailable = 0;
};

// The configuration's default music volume: 128, or the wave line's level when no MIDI output
// could be opened and the music kind is MIDI (1).
uint8_t DefaultMusicVolume(bool midiOutAvailable, uint8_t musicKind, uint8_t waveLineLevel);
