/*
 * Plays one track at a time on a CD device that Play opens and Stop closes. SetTrack only records
 * what is wanted; Play turns it into a stretch from the track's start to normally two seconds
 * before its end, and OnNotify repeats that stretch or stops. FadeOut and FadeIn only arm a fade,
 * and repeated FadeTick calls then move the CD line's level by elapsed clock time, with
 * NextFadeStep telling when the next call is due. A completed fade-out posts a message and leaves
 * the stopping to whoever receives it.
 */
#include "sound/cd_audio_player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio_output.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "sound/system_mixer.h"

namespace {
uint32_t TrackOf(uint32_t tmsf) { return tmsf & 0xFF; }
// The milliseconds into its track of a position in the CD's time format.
uint32_t MsOf(uint32_t tmsf) {
  // At 75 frames a second, 1 minute, 2 seconds and 15 frames give 60000 + 2000 + 200 = 62200 ms.
  const uint32_t m = (tmsf >> 8) & 0xFF, s = (tmsf >> 16) & 0xFF, f = (tmsf >> 24) & 0xFF;
  return m * 60000 + s * 1000 + f * 1000 / plat::kCdFramesPerSecond;
}
}  // namespace

CCdAudioPlayer::CCdAudioPlayer() = default;

CCdAudioPlayer::~CCdAudioPlayer() { Close(); }

// Puts every playback and fade field back to its idle state. The mixer is left alone, so SetMixer
// may come before or after.
void CCdAudioPlayer::Init(plat::Window* window, int32_t driveIndex, int32_t first, int32_t second) {
  window_ = window;
  driveIndex_ = driveIndex;
  std::memset(driveElement_, 0, sizeof driveElement_);
  // Indexes 0 to 25 become "A:" to "Z:"; with others the element stays empty.
  if (driveIndex != -1 && driveIndex >= 0 && driveIndex < 26) {
    driveElement_[0] = static_cast<char>('A' + driveIndex);
    driveElement_[1] = ':';
  }
  first_ = first;
  second_ = second;
  device_.reset();
  loop_ = 0;
  wantedTrack_ = 0;
  playing_ = startValid_ = paused_ = 0;
  startPosition_ = 0;
  fadeReference_ = 0;
  fadeStart_ = fadeDuration_ = 0;
  fading_ = fadingOut_ = fadingIn_ = fadeDone_ = fadeStarted_ = 0;
  lastLevel_ = -1;
  std::memset(alias_, 0, sizeof alias_);
}

void CCdAudioPlayer::Close() {
  // A paused player has playing_ at 0 but still holds its device, so both are tested.
  if (playing_ || device_) Stop();
}

void CCdAudioPlayer::SetParams(int32_t first, int32_t second) {
  first_ = first;
  second_ = second;
}

void CCdAudioPlayer::SetTrack(int32_t track, bool loop) {
  wantedTrack_ = track;
  loop_ = loop ? 1 : 0;
}

uint32_t CCdAudioPlayer::Clock() const {
  plat::audio::SyncOpenOutput();
  plat::AudioOutput* out = plat::audio::OpenOutput();
  // With no output open the system's millisecond time stands in, so a fade still advances.
  return out ? out->ClockMs() : plat::TimeMs();
}

bool CCdAudioPlayer::Open() {
  std::snprintf(alias_, sizeof alias_, "CD%lu:", static_cast<unsigned long>(plat::TimeMs()));
  // The drive element names no drive here: the disc is the ripped one of the game folder.
  device_ = plat::CdAudioDevice::Open();
  return device_ != nullptr;
}

void CCdAudioPlayer::CloseDevice() { device_.reset(); }

// Gives the stretch to play for a track, or false with both positions 0 when there is no device,
// the number is outside 1 to 99 or the length cannot be read.
bool CCdAudioPlayer::GetTrackEnd(uint32_t& from, uint32_t& to, int32_t track) {
  from = to = 0;
  uint32_t length = 0;
  if (!device_ || track < 1 || track > 99 || !device_->TrackLength(track, length)) return false;
  // Whole frames, as the drive reports a track's length: a length in milliseconds would lose one.
  constexpr uint32_t kFramesPerMinute = 60 * plat::kCdFramesPerSecond;
  uint32_t minutes = std::min<uint32_t>(length / kFramesPerMinute, 99);
  uint32_t seconds = length / plat::kCdFramesPerSecond % 60;
  const uint32_t frames = length % plat::kCdFramesPerSecond;
  // Two seconds come off the end.
  if (seconds >= 2) {
    seconds -= 2;
  } else if (minutes > 0) {
    minutes -= 1;
    seconds += 58;
  }
  from = MakeTmsf(static_cast<uint32_t>(track), 0, 0, 0);
  to = MakeTmsf(static_cast<uint32_t>(track), minutes, seconds, frames);
  return true;
}

bool CCdAudioPlayer::PlayStretch(uint32_t from, uint32_t to) {
  if (!device_ || TrackOf(from) == 0) return false;
  // An end in another track cannot be expressed as milliseconds into this one, so the largest
  // value is passed instead.
  const uint32_t toMs = TrackOf(to) == TrackOf(from) ? MsOf(to) : 0xFFFFFFFFu;
  return device_->Play(static_cast<int>(TrackOf(from)), MsOf(from), toMs, window_);
}

void CCdAudioPlayer::Play() {
  if (wantedTrack_ <= 0) return;
  // A paused device is closed too before the next one opens.
  if (playing_ || device_) Stop();
  if (!Open()) return;
  uint32_t from = 0, to = 0;
  // A track that cannot be played is forgotten, so later Play and Pause calls do nothing until
  // SetTrack. A failed Open above keeps the wish, and Play can be tried again.
  if (!GetTrackEnd(from, to, wantedTrack_) || !PlayStretch(from, to)) {
    CloseDevice();
    wantedTrack_ = 0;
    return;
  }
  paused_ = 0;
  playing_ = 1;
  // fading_ and fadingIn_ are left as they are, so a fade-in armed before Play survives it and
  // takes its start time from the next tick.
  fadingOut_ = fadeDone_ = fadeStarted_ = 0;
  lastLevel_ = 0;
  startPosition_ = device_->PositionMs();
  startValid_ = 1;
}

void CCdAudioPlayer::Stop() {
  if (!playing_ && !device_) return;
  // A device that will not stop is closed all the same: a player left "playing" would keep the
  // music-fade wait stopping it for ever. A fade-out that has run to its end needs no pause.
  if (device_) device_->Stop();
  CloseDevice();
  playing_ = 0;
  paused_ = 0;
  // Clearing these also cancels a running fade: its final step, with the end message, does not
  // follow.
  fading_ = fadingOut_ = fadingIn_ = fadeDone_ = fadeStarted_ = 0;
  lastLevel_ = 0;
  startValid_ = 0;
  startPosition_ = 0;
}

// Pausing keeps the device open because resuming reads the position from it. Resuming then starts
// a new stretch from that position instead of continuing the old one.
void CCdAudioPlayer::Pause(bool pause) {
  if (wantedTrack_ < 1) return;
  if (pause) {
    playing_ = 0;
    paused_ = 1;
    if (device_) device_->Pause();
    return;
  }
  if (!device_ || device_->CurrentTrack() < 1) {
    CloseDevice();
    playing_ = 0;
    return;
  }
  const uint32_t current = static_cast<uint32_t>(device_->CurrentTrack());
  const uint32_t at = device_->PositionMs();
  // The reverse of MsOf, rounded down to a whole frame: 62200 ms becomes 1:02:15.
  uint32_t from = MakeTmsf(current, at / 60000, at / 1000 % 60, at % 1000 * plat::kCdFramesPerSecond / 1000);
  // The highest position within a track, used when the wanted track's length cannot be read.
  uint32_t to = MakeTmsf(current, 99, 59, 74);
  uint32_t trackFrom = 0, trackTo = 0;
  if (GetTrackEnd(trackFrom, trackTo, wantedTrack_)) {
    to = trackTo;
    // If the device stands in a different track, the wanted one starts again from its beginning.
    if (static_cast<int32_t>(current) != wantedTrack_) from = trackFrom;
  }
  PlayStretch(from, to);
  playing_ = 1;
  paused_ = 0;
}

bool CCdAudioPlayer::IsCurrentPlay(intptr_t play) const {
  return device_ && play != 0 && device_->CurrentPlay() == play;
}

bool CCdAudioPlayer::RemainingMs(uint32_t& ms) const {
  ms = 0;
  return playing_ && device_ && device_->RemainingMs(ms);
}

void CCdAudioPlayer::OnNotify() {
  // playing_ is 0 during a pause, so a notification arriving then is ignored.
  if (wantedTrack_ <= 0 || !playing_) return;
  uint32_t from = 0, to = 0;
  // The track and loop flag are read now, so a SetTrack made during play takes effect at this
  // point. If the length cannot be read, the player stops.
  if (loop_ && GetTrackEnd(from, to, wantedTrack_)) {
    if (!PlayStretch(from, to)) {
      CloseDevice();
      playing_ = 0;
    }
    return;
  }
  Stop();
}

bool CCdAudioPlayer::GetPosition(int what, uint32_t* elapsedMs, uint8_t* b0, uint8_t* b1, uint8_t* b2,
                                 uint8_t* b3) {
  uint8_t bytes[4] = {};
  uint32_t elapsed = 0;
  auto put = [&] {
    if (elapsedMs) *elapsedMs = elapsed;
    if (b0) *b0 = bytes[0];
    if (b1) *b1 = bytes[1];
    if (b2) *b2 = bytes[2];
    if (b3) *b3 = bytes[3];
  };
  // Zeros go out first, so a false return leaves no stale values in the caller's variables; null
  // pointers are skipped.
  put();
  if (!playing_ || !device_) return false;
  const uint32_t at = device_->PositionMs();
  const uint8_t m = static_cast<uint8_t>(std::min<uint32_t>(at / 60000, 255));
  const uint8_t s = static_cast<uint8_t>(at / 1000 % 60);
  const uint8_t f = static_cast<uint8_t>(at % 1000 * plat::kCdFramesPerSecond / 1000);
  // 0 asks for the milliseconds since Play, 1 for minute, second and frame, and 2 for the same
  // with the track in front. Other values succeed with zeros.
  if (what == 0) {
    elapsed = startValid_ && at >= startPosition_ ? at - startPosition_ : 0;
  } else if (what == 1) {
    bytes[0] = m;
    bytes[1] = s;
    bytes[2] = f;
  } else if (what == 2) {
    bytes[0] = static_cast<uint8_t>(device_->CurrentTrack());
    bytes[1] = m;
    bytes[2] = s;
    bytes[3] = f;
  }
  put();
  return true;
}

bool CCdAudioPlayer::FadeOut(int32_t ms) {
  if (!playing_) return false;
  // With no CD line to fade, the music stops at once; the result is still true, but no
  // CdFadeEndMessage follows.
  if (!mixer_ || !mixer_->HasLine(CdLine)) {
    Stop();
    return true;
  }
  // The reference is the CD level the game asked for: the live fader already carries the music
  // percentage, which every fade step applies again.
  fadeReference_ = mixer_->RememberedCdLevel();
  fadeDuration_ = static_cast<uint32_t>(std::max(ms, 0));
  fading_ = fadingOut_ = 1;
  fadingIn_ = fadeDone_ = fadeStarted_ = 0;
  lastLevel_ = -1;
  return true;
}

// Refused while a track plays. Without a CD line it still returns true, but no fade is armed.
bool CCdAudioPlayer::FadeIn(int32_t ms) {
  if (playing_) return false;
  if (mixer_ && mixer_->HasLine(CdLine)) {
    fadeReference_ = mixer_->RememberedCdLevel();
    fadeDuration_ = static_cast<uint32_t>(std::max(ms, 0));
    fading_ = fadingIn_ = 1;
    fadingOut_ = fadeDone_ = fadeStarted_ = 0;
    lastLevel_ = -1;
  }
  return true;
}

// The tick that reaches the end applies the last level and sets fadeDone_; the tick after it posts
// the message or restores the full level, then ends the fade.
void CCdAudioPlayer::FadeTick(uint32_t) {
  if (!fading_) return;
  const uint32_t now = Clock();
  if (fadeDone_) {
    if (fadingOut_) {
      if (window_) window_->PostMessage(CdFadeEndMessage, 0, 0);
    } else if (fadingIn_ && mixer_) {
      mixer_->SetLevel(CdLine, fadeReference_);
    }
    fading_ = fadingOut_ = fadingIn_ = 0;
    return;
  }
  if (!fadeStarted_) {
    fadeStarted_ = 1;
    // Timing starts at the first tick, so a delay between arming and ticking does not shorten the
    // fade.
    fadeStart_ = now;
  }
  uint32_t elapsed = now - fadeStart_;
  if (elapsed >= fadeDuration_) {
    elapsed = fadeDuration_;
    fadeDone_ = 1;
  }
  int64_t level = 0;
  // From a reference of 200 over 1000 ms, 250 ms in gives 150 fading out and 50 fading in. A zero
  // duration skips the division and leaves the level at 0.
  if (fadeDuration_ != 0) {
    if (fadingOut_)
      level = int64_t{fadeDuration_ - elapsed} * fadeReference_ / fadeDuration_;
    else
      level = std::min<int64_t>(int64_t{fadeReference_} * elapsed / fadeDuration_, fadeReference_);
  }
  level = std::clamp<int64_t>(level, 0, 255);
  // An unchanged level is not sent again. Arming a fade sets lastLevel_ to -1, which no level
  // equals.
  if (level != lastLevel_) {
    lastLevel_ = static_cast<int32_t>(level);
    if (mixer_) mixer_->SetLevel(CdLine, lastLevel_);
  }
}

bool CCdAudioPlayer::NextFadeStep(uint32_t& dueMs) const {
  if (!fading_) return false;
  // A step each 10 ms of sound while the level moves; the end's step at once.
  dueMs = fadeDone_ || !fadeStarted_ ? Clock() : std::min(fadeStart_ + fadeDuration_, Clock() + 10);
  return true;
}
