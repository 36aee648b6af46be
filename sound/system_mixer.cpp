/*
 * Converts between byte levels and each fader's raw range, and keeps one raw value per line that
 * is written back later. Open must run first: until it has recorded the ranges and saved values,
 * Usable rejects every line and reads give 0. SetLevel moves the faders without touching the saved
 * values, whereas ReadLevel and SetAndSaveLevel replace them and so change what ApplySavedLevel
 * and Close write back.
 */
#include "sound/system_mixer.h"

#include <algorithm>

#include "core/game_settings.h"
#include "platform/audio_output.h"

namespace {
plat::MixerLine PlatformLine(int line) { return static_cast<plat::MixerLine>(line); }
}  // namespace

CSystemMixer::CSystemMixer(const GameSettings* settings) : settings_(settings) {}

CSystemMixer::~CSystemMixer() { Close(); }

void CSystemMixer::Span(int line, int& first, int& last) {
  first = last = line;
  if (line == CdLine) last = DigitalLine;
}

void CSystemMixer::Open() {
  // A second Open must not reread the faders, or levels set since the first would replace the ones
  // to restore.
  if (open_) return;
  open_ = true;
  // Every line of the program's mixer has a volume fader, the wave output's and the
  // synthesizer's included.
  for (int i = 0; i < kLines; ++i) {
    LineRecord& r = lines_[i];
    r.controlId = i;
    r.items = 1;
    r.minimum = plat::audio::kLineMinimum;
    r.maximum = plat::audio::kLineMaximum;
    r.saved = plat::audio::GetLineLevel(PlatformLine(i));
  }
  cdMute_ = synthMute_ = cdLevel_ = synthLevel_ = 0;
}

void CSystemMixer::Close() {
  if (!open_) return;
  // Starts past the wave line, which is never written back. The flag drops only after the loop,
  // because Usable and WriteRaw refuse a closed mixer.
  for (int i = SynthLine; i < kLines; ++i)
    if (Usable(i) && lines_[i].saved >= 0) WriteRaw(i, static_cast<uint32_t>(lines_[i].saved));
  open_ = false;
}

bool CSystemMixer::Usable(int line) const { return open_ && line >= 0 && line < kLines && lines_[line].controlId >= 0; }

uint32_t CSystemMixer::RawOf(int line, int level) const {
  const LineRecord& r = lines_[line];
  const uint64_t span = r.maximum > r.minimum ? r.maximum - r.minimum : 0;
  // The 64-bit product cannot overflow, and the division rounds down. With a range of 0 to 1000,
  // level 128 gives 501, which LevelOf turns back into 127.
  return r.minimum + static_cast<uint32_t>(span * static_cast<uint32_t>(std::clamp(level, 0, 255)) / 255);
}

int CSystemMixer::LevelOf(int line, int64_t raw) const {
  const LineRecord& r = lines_[line];
  // A fader whose range is empty reads 0 instead of dividing by zero; the minimum counts.
  if (r.maximum <= r.minimum || raw < 0) return 0;
  // The signed 64-bit difference lets a raw value below the minimum clamp to 0 instead of
  // wrapping.
  const int64_t above = std::clamp<int64_t>(raw - r.minimum, 0, r.maximum - r.minimum);
  return static_cast<int>(above * 255 / (r.maximum - r.minimum));
}

bool CSystemMixer::WriteRaw(int line, uint32_t raw) {
  if (!Usable(line)) return false;
  plat::audio::SetLineLevel(PlatformLine(line), raw);
  return true;
}

bool CSystemMixer::HasLine(int line) const {
  int first, last;
  Span(line, first, last);
  for (int i = first; i <= last; ++i)
    if (Usable(i) && lines_[i].saved >= 0) return true;
  return false;
}

int CSystemMixer::GetSavedLevel(int line) const {
  int first, last;
  Span(line, first, last);
  for (int i = first; i <= last; ++i) {
    if (!Usable(i)) continue;
    const int v = LevelOf(i, lines_[i].saved);
    if (v != 0) return v;
  }
  return 0;
}

int CSystemMixer::GetLevel(int line) const {
  int first, last;
  Span(line, first, last);
  for (int i = first; i <= last; ++i) {
    if (!Usable(i)) continue;
    const int v = LevelOf(i, plat::audio::GetLineLevel(PlatformLine(i)));
    if (v != 0) return v;
  }
  return 0;
}

// Unlike GetLevel, this stores what it reads as the new saved values, so it visits the whole span
// even after the answer is found.
int CSystemMixer::ReadLevel(int line) {
  if (line == WaveLine) return 1;
  int first, last;
  Span(line, first, last);
  int answer = 0;
  for (int i = first; i <= last; ++i) {
    if (!Usable(i) || lines_[i].saved < 0) continue;
    lines_[i].saved = plat::audio::GetLineLevel(PlatformLine(i));
    const int v = LevelOf(i, lines_[i].saved);
    if (answer == 0) answer = v;
  }
  return answer;
}

bool CSystemMixer::SetLevel(int line, int level) {
  if (line == WaveLine) return true;
  if (line < 0 || line >= kLines) return false;
  level = std::clamp(level, 0, 255);
  if (line == SynthLine) {
    // The request is kept before mute and percentage apply, so unmuting can replay it.
    synthLevel_ = static_cast<uint8_t>(level);
    if (synthMute_) level = 0;
  } else if (line == CdLine) {
    cdLevel_ = static_cast<uint8_t>(level);
    if (cdMute_) level = 0;
  }
  const int percent = settings_ ? std::min<int>(settings_->MusicPercent, 100) : 100;
  // Level 200 at 50 percent becomes 100.
  level = percent * level / 100;
  int first, last;
  Span(line, first, last);
  bool any = false;
  // The faders are ours: no pause is needed after a write.
  for (int i = first; i <= last; ++i)
    if (Usable(i)) any = WriteRaw(i, RawOf(i, level)) || any;
  return any;
}

bool CSystemMixer::ApplySavedLevel(int line, bool allCdLines) {
  if (line == WaveLine) return true;
  int first, last;
  Span(line, first, last);
  // Without allCdLines, CdLine restores its own fader alone.
  if (!allCdLines) last = first;
  bool any = false;
  for (int i = first; i <= last; ++i)
    if (Usable(i) && lines_[i].saved >= 0) any = WriteRaw(i, static_cast<uint32_t>(lines_[i].saved)) || any;
  return any;
}

bool CSystemMixer::SetAndSaveLevel(int line, int level) {
  if (line == WaveLine) return true;
  int first, last;
  Span(line, first, last);
  bool any = false;
  for (int i = first; i <= last; ++i) {
    if (!Usable(i)) continue;
    const int64_t old = lines_[i].saved;
    // Neither the music percentage nor the mute applies here; RawOf clamps the level.
    lines_[i].saved = RawOf(i, level);
    if (WriteRaw(i, static_cast<uint32_t>(lines_[i].saved)))
      any = true;
    else
      lines_[i].saved = old;
  }
  return any;
}

void CSystemMixer::SetCdMute(bool on) {
  const uint8_t v = on ? 1 : 0;
  if (cdMute_ == v) return;
  // The flag must change before SetLevel, which reads it: muting writes level 0 but keeps
  // cdLevel_, and unmuting writes that level again, scaled by the current percentage.
  cdMute_ = v;
  SetLevel(CdLine, cdLevel_);
}
