#pragma once
// `CCdAudioPlayer`: plays one CD-audio track, loops it on request, fades it in and out on the
// CD line of the main window's `CSystemMixer`, and pauses and resumes with the main window's
// activation. The disc is the ripped one of plat::CdAudioDevice; positions use the CD's time
// format of track, minute, second and frame (75 frames a second). A play to its end reaches the
// notify window as the media notification, a finished fade-out as `CdFadeEndMessage`; the main
// window answers them with OnNotify and Stop.
//
// Runs on the user-interface thread. Fades run on the sound clock of the open output (the clock
// of every sound fade).

#include <cstdint>
#include <memory>

namespace plat {
class CdAudioDevice;
class Window;
}  // namespace plat
class CSystemMixer;

// Posted by a CD fade-out that has reached its end, both parameters 0.
inline constexpr uint32_t CdFadeEndMessage = 0x0400 + 0x110;

// A position in the CD's time format: track in the low byte, then minute, second, frame.
constexpr uint32_t MakeTmsf(uint32_t track, uint32_t minute, uint32_t second, uint32_t frame) {
  return (track & 0xFF) | (minute & 0xFF) << 8 | (second & 0xFF) << 16 | (frame & 0xFF) << 24;
}

class CCdAudioPlayer {
 public:
  CCdAudioPlayer();
  ~CCdAudioPlayer();
  CCdAudioPlayer(const CCdAudioPlayer&) = delete;
  CCdAudioPlayer& operator=(const CCdAudioPlayer&) = delete;

  void Init(plat::Window* window, int32_t driveIndex, int32_t first, int32_t second);
  void Close();
  // The mixer whose CD line the fades move (the main window's; may be null).
  void SetMixer(CSystemMixer* mixer) { mixer_ = mixer; }

  void SetParams(int32_t first, int32_t second);
  void SetTrack(int32_t track, bool loop);
  void Play();
  void Stop();
  void Pause(bool pause);
  void OnNotify();
  // The notification of the play in progress (its number), not of one that was replaced since.
  bool IsCurrentPlay(intptr_t play) const;
  // How long the track plays on before its end (false while nothing plays).
  bool RemainingMs(uint32_t& ms) const;
  bool GetPosition(int what, uint32_t* elapsedMs, uint8_t* b0, uint8_t* b1, uint8_t* b2, uint8_t* b3);
  bool IsOpen() const { return playing_ != 0; }
  bool IsFading() const { return fading_ != 0; }
  bool FadeOut(int32_t ms);
  bool FadeIn(int32_t ms);
  // `now` is not used: the fade runs on the sound clock.
  void FadeTick(uint32_t now);

  bool Open();
  bool GetTrackEnd(uint32_t& from, uint32_t& to, int32_t track);

  // State (tests and the idle loop).
  int32_t WantedTrack() const { return wantedTrack_; }
  bool IsPaused() const { return paused_ != 0; }
  bool IsLooping() const { return loop_ != 0; }
  int32_t Param(int i) const { return i == 0 ? first_ : second_; }
  // When the next fade step is due on the sound clock (false when no fade runs).
  bool NextFadeStep(uint32_t& dueMs) const;

 private:
  uint32_t Clock() const;
  void CloseDevice();
  bool PlayStretch(uint32_t from, uint32_t to);

  plat::Window* window_ = nullptr;
  std::unique_ptr<plat::CdAudioDevice> device_;  // open: the device id of the original
  uint8_t loop_ = 0;
  int32_t first_ = 0;
  int32_t second_ = 0;
  int32_t wantedTrack_ = 0;
  uint8_t playing_ = 0;
  uint8_t startValid_ = 0;
  uint32_t startPosition_ = 0;
  uint8_t paused_ = 0;
  uint8_t fadeReference_ = 0;
  uint32_t fadeStart_ = 0;
  uint32_t fadeDuration_ = 0;
  uint8_t fading_ = 0;
  uint8_t fadingOut_ = 0;
  uint8_t fadingIn_ = 0;
  uint8_t fadeDone_ = 0;
  uint8_t fadeStarted_ = 0;
  int32_t lastLevel_ = -1;
  char driveElement_[3] = {};
  int32_t driveIndex_ = -1;
  char alias_[260] = {};
  CSystemMixer* mixer_ = nullptr;
};
