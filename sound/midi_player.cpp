#include "sound/midi_player.h"

CMidiPlayer::CMidiPlayer() {
  // Opening and at once closing the MIDI mapper always succeeded where the game ran; nothing is
  // sent to any device.
  MidiOutAvailable = 1;
}

CMidiPlayer::~CMidiPlayer() = default;

uint8_t DefaultMusicVolume(bool midiOutAvailable, uint8_t musicKind, uint8_t waveLineLevel) {
  if (!midiOutAvailable && musicKind == 1) return waveLineLevel;
  return 128;
}
