#pragma once
// The game's settings record. Every subsystem reads and writes these fields directly through
// `theApp` (app/game_app.h): `theApp.TextDelay`, `theApp.FullScreen`, `theApp.DataDir`, ...
// (`CGameApp` derives from `GameSettings`, so `theApp.GameSettings::TextDelay` also works).
// Strings hold code page 932 bytes; folders are Windows-style prefixes ending in a backslash
// (".\" by default) to which file and data-set names are appended directly.

#include <cstdint>
#include <string>

// The display mode we would enter for full screen. Full screen is desktop full screen with
// scaling here, so only the facts the start-up check looks at are kept.
struct DisplayModeRecord {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;
  int32_t RefreshRate = 0;
};

// One language's font: two face names (30 bytes each, the same text) and a character set.
struct FontRecord {
  static constexpr size_t kFaceBytes = 30;
  char FaceName[kFaceBytes] = {};
  char SecondFaceName[kFaceBytes] = {};
  int32_t CharSet = 0;
};

// Values of `GameSettings::MusicKind`.
enum : uint8_t { MusicKindMidi = 1, MusicKindDigital = 2, MusicKindCdAudio = 4 };

// Bits of `GameSettings::DisplayCaps`.
enum : uint8_t { DisplayCapsModeFound = 1, DisplayCapsLargeDesktop = 2 };

struct GameSettings {
  uint8_t MmxPresent = 0;
  uint8_t FullScreen = 1;  // 1 full screen, 0 window
  int32_t CdDriveIndex = -1;
  uint8_t VoiceVolume = 0;  // 0..255
  uint8_t MusicVolume = 0;
  uint8_t EffectVolume = 0;
  uint8_t VoicePercent = 100;  // 0..100
  uint8_t MusicPercent = 100;
  uint8_t EffectPercent = 100;
  uint8_t VoiceMode = 0;  // 0, 1 or 2
  uint8_t MusicKind = MusicKindMidi;
  int32_t MusicOn = 0;
  int32_t EffectsOn = 0;
  int32_t VoiceOn = 0;
  int32_t TextPermitted = 0;
  int32_t VoicePermitted = 0;
  int32_t VoiceAndTextPermitted = 0;
  int32_t EngineSwitch2 = 0;
  int32_t VoiceLinkedSwitch = 0;
  int32_t EffectLinkedSwitch = 0;
  int32_t TextWithVoice = 0;
  int32_t VoiceLinkedRequest = 0;
  int32_t EffectLinkedRequest = 0;
  int32_t SoundLinkedSwitch = 0;
  int32_t ClickStopsSkipAuto = 0;
  uint8_t SystemCommandsAllowed = 0;
  uint8_t RightClickHides = 1;
  uint8_t FacePictureVariant = 0;
  uint8_t TextDelay = 0;
  std::string StartScenario = "START";
  std::string HelpFile;  // at most 31 bytes
  std::string SaveDir;
  std::string DataDir;
  std::string MusicDir;
  std::string VoiceDir;
  std::string VideoDir;
  std::string InstallDir;
  std::string ScriptSetName;   // "CHT"
  std::string PictureSetName;  // "GGD"
  std::string MidiSetName;     // "MIDI"
  std::string MusicSetName;    // "WMSC"
  std::string EffectSetName;   // "SE"
  std::string VoiceSetName;    // "VOICE"
  std::string DataSetName;     // "DATA"
  int32_t WindowLeft = 0;
  int32_t WindowTop = 0;
  DisplayModeRecord DisplayMode;
  uint8_t DisplayCaps = 0;
  std::string Title;
  std::string WindowClassName;
  uint8_t VoiceDataPresent = 1;
  uint8_t MessageAsSaveTitle = 0;
  uint8_t BacklogEnabled = 1;
  int32_t VoiceTestCount = 7;
};
