#pragma once
// The settings values of the registry key: "WndPos" (8 bytes) and "UserSetup" (10 bytes), and
// the start-up file's BGMTYPE number.

#include <cstddef>
#include <cstdint>

#include "core/game_settings.h"

constexpr size_t kWndPosBytes = 8;
constexpr size_t kUserSetupBytes = 10;

// BGMTYPE: bit 0 gives MIDI, else bit 1 digital audio, else bit 2 CD audio, else MIDI.
uint8_t MusicKindFromBgmType(long value);

// Takes the window position from a WndPos value and re-centres it when it lies off a desktop of
// width x height pixels.
void ApplyWndPos(GameSettings& s, const uint8_t* bytes, int width, int height);
void MakeWndPos(const GameSettings& s, uint8_t* bytes);
void ApplyUserSetup(GameSettings& s, const uint8_t* bytes);
void MakeUserSetup(const GameSettings& s, uint8_t* bytes);
