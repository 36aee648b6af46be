/*
 * Converts settings between GameSettings and the byte layouts of two stored values. Each Apply
 * function has a Make counterpart that must keep the same byte order. No length is passed, so
 * callers must supply full-size buffers.
 */
#include "app/user_setup.h"

#include "core/byte_io.h"

uint8_t MusicKindFromBgmType(long value) {
  // The lowest set bit wins: 6 has bits 1 and 2 and gives digital.
  if (value & 1) return MusicKindMidi;
  if (value & 2) return MusicKindDigital;
  if (value & 4) return MusicKindCdAudio;
  return MusicKindMidi;
}

void ApplyWndPos(GameSettings& s, const uint8_t* bytes, int width, int height) {
  ByteReader r(bytes, kWndPosBytes);
  s.WindowLeft = r.i32();
  s.WindowTop = r.i32();
  // With width 1024, a left of 1017 exceeds 1016 and becomes (1024 - 800) / 2 - 2 = 110.
  if (s.WindowLeft < -630 || s.WindowLeft > width - 8) s.WindowLeft = (width - 800) / 2 - 2;
  if (s.WindowTop < -10 || s.WindowTop > height - 8) s.WindowTop = (height - 600) / 2 - 10;
}

void MakeWndPos(const GameSettings& s, uint8_t* bytes) {
  ByteWriter w;
  w.i32(s.WindowLeft);
  w.i32(s.WindowTop);
  for (size_t i = 0; i < kWndPosBytes; ++i) bytes[i] = w.bytes()[i];
}

void ApplyUserSetup(GameSettings& s, const uint8_t* b) {
  // b[1] is not read here, and MakeUserSetup writes it as 0.
  s.FullScreen = b[0] != 0 ? 1 : 0;
  s.VoiceOn = b[2];
  s.EffectsOn = b[3];
  s.MusicOn = b[4];
  s.VoiceVolume = b[5];
  s.EffectVolume = b[6];
  s.MusicVolume = b[7];
  s.TextDelay = b[8];
  s.TextWithVoice = b[9];
}

void MakeUserSetup(const GameSettings& s, uint8_t* b) {
  b[0] = s.FullScreen != 0 ? 1 : 0;
  b[1] = 0;
  b[2] = static_cast<uint8_t>(s.VoiceOn);
  b[3] = static_cast<uint8_t>(s.EffectsOn);
  b[4] = static_cast<uint8_t>(s.MusicOn);
  b[5] = s.VoiceVolume;
  b[6] = s.EffectVolume;
  b[7] = s.MusicVolume;
  b[8] = s.TextDelay;
  b[9] = static_cast<uint8_t>(s.TextWithVoice);
}
