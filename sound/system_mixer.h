#pragma once
// `CSystemMixer`: the faders of five source lines of the program's mixer (`MixerLine`): it
// remembers their levels when it opens, sets the music levels the game wants (scaled by the music
// percentage and silenced by the mutes) and writes the remembered levels back when the game is
// inactive and when it closes. The lines are gains inside the program's own mixer
// (plat::audio::SetLineLevel); the CD line is the gain of CD audio. The machine's mixer is never
// touched.
//
// Levels at the interface are bytes 0..255. With `CdLine` as the argument an operation acts on
// (or reads the first nonzero answer of) every usable one of lines 2, 3 and 4. Runs on the
// user-interface thread.

#include <cstdint>

struct GameSettings;

enum MixerLine : int { WaveLine = 0, SynthLine = 1, CdLine = 2, AuxLine = 3, DigitalLine = 4 };

class CSystemMixer {
 public:
  static constexpr int kLines = 5;

  // settings: the music percentage's source (may be null: 100 %).
  explicit CSystemMixer(const GameSettings* settings = nullptr);
  ~CSystemMixer();
  CSystemMixer(const CSystemMixer&) = delete;
  CSystemMixer& operator=(const CSystemMixer&) = delete;

  void Open();
  void Close();
  bool IsOpen() const { return open_; }

  bool HasLine(int line) const;
  int GetSavedLevel(int line) const;
  int GetLevel(int line) const;
  int ReadLevel(int line);
  bool SetLevel(int line, int level);
  bool ApplySavedLevel(int line, bool allCdLines);
  bool SetAndSaveLevel(int line, int level);
  void SetCdMute(bool on);

  // The last CD level asked for, before the percentage and the mute.
  uint8_t RememberedCdLevel() const { return cdLevel_; }
  bool IsCdMuted() const { return cdMute_ != 0; }

 private:
  struct LineRecord {
    int32_t controlId = -1;
    uint32_t items = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    int64_t saved = -1;  // raw, -1 when not read
  };
  bool Usable(int line) const;
  uint32_t RawOf(int line, int level) const;
  int LevelOf(int line, int64_t raw) const;
  bool WriteRaw(int line, uint32_t raw);
  // The lines an operation on `line` covers: [first, last].
  static void Span(int line, int& first, int& last);

  const GameSettings* settings_;
  bool open_ = false;
  LineRecord lines_[kLines];
  uint8_t cdMute_ = 0;
  uint8_t synthMute_ = 0;
  uint8_t cdLevel_ = 0;
  uint8_t synthLevel_ = 0;
};
