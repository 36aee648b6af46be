#pragma once
// `CSoundManager`: the one channel manager of the program. 41 channels (`SoundChannel` numbers):
// 0..31 sound effects, 32 the voice, 33 the streamed music (every operation handed to the
// `CStreamPlayer` it owns), 34 unused, 35..38 panel click and hover sounds, 39 the panels' effect
// channel, 40 the panels' voice play. Each channel holds up to four buffers over one sound so an
// effect can overlap itself; volumes are bytes turned into attenuations through
// `AttenuationTable`, scaled by the effect, voice and music percentages; linear fades are ticked
// by the main window's periodic update on the sound clock; a keep-alive buffer plays silence
// from start to shutdown.
//
// All of it runs on the user-interface thread. A channel number outside 0..40 addresses nothing:
// operations on it do nothing and queries answer false or 0. A manager whose output could not be
// (re)started does the same for every channel.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/audio_format.h"

namespace plat {
class AudioOutput;
class SoundBuffer;
}  // namespace plat
class CEntryFile;
class CKeepAliveBuffer;
class CStreamPlayer;
class SoundHost;

enum SoundChannelNumber : int {
  VoiceChannel = 32,
  BgmChannel = 33,
  UnusedSoundChannel = 34,
  PanelSoundChannel = 35,
  PanelEffectChannel = 39,
  PanelVoiceTestChannel = 40,
  SoundChannelCount = 41,
};

// Result of CSoundManager::Init: 0 ready; 1 the sound system cannot start; 2 the output cannot be
// shared with the window (never here); 3 the output or the keep-alive buffer cannot be made.
enum SoundInitCode : int { SoundInitReady = 0, SoundInitNoDevice = 1, SoundInitNoCooperation = 2, SoundInitNoBuffer = 3 };

class CSoundManager {
 public:
  static constexpr int kRows = 4;

  explicit CSoundManager(SoundHost* host);
  virtual ~CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // Starts the output at the rate (22050 or 44100); may be called again after Shutdown.
  int Init(uint32_t rate);
  void Shutdown();
  // The output runs.
  bool IsStarted() const { return output_ != nullptr; }
  // The rate of the last complete start (0 before one).
  uint32_t OutputRate() const { return rate_; }
  plat::AudioOutput* Output() const { return output_.get(); }

  // Channel buffers from PCM data: CreateChannel makes row 0 and its three duplicates;
  // CreateChannelBuffer releases the channel and makes an empty row 0 for the caller to fill;
  // DuplicateChannel then makes rows 1..3.
  bool CreateChannel(int channel, const plat::PcmFormat& format, const uint8_t* data, uint32_t length);
  plat::SoundBuffer* CreateChannelBuffer(int channel, const plat::PcmFormat& format, uint32_t length);
  void DuplicateChannel(int channel);
  // The music channel only: prepares the stream player's idle deck with the named entry of the
  // music data set. (file and size are not read: the player streams through its own handle.)
  bool LoadWave(CEntryFile* file, uint32_t size, int channel, std::string_view name);

  void Play(int channel, bool loop, bool wait);
  void Stop(int channel, bool release);
  void StopAll(bool release);
  void Release(int channel);

  void SetVolume(int channel, int volume);
  void MuteEffects(bool on);
  void MuteBgm(bool on);
  void MuteVoice(bool on);
  bool IsEffectMuted() const { return effectMute_ != 0; }

  // Fades on the sound clock. A time of 0 or less is no fade: FadeIn cancels, FadeOut stops the
  // channel at the next tick.
  bool FadeOut(int channel, int32_t ms);
  bool FadeIn(int channel, int32_t ms);
  // `now` is not used: every sound fade runs on the one sound clock of the output.
  void FadeTick(uint32_t now);
  bool IsFadingOut(int channel) const;
  bool IsFadingIn(int channel) const;

  bool IsPlaying(int channel);
  bool AnyPlaying();
  bool AnyWaitedSoundPlaying();
  // The play position of the channel's current buffer in milliseconds; 0 for the music.
  uint32_t GetPositionMs(int channel);
  // How long the channel's sound plays on before it ends by itself (false: it does not play, or
  // plays until stopped: looping, or the music).
  bool RemainingMs(int channel, uint32_t& ms);
  // A fade of any channel but the music runs (the music's fades step on their own thread).
  bool AnyChannelFading() const;

  uint8_t GetLoopFlag(int channel) const;
  void SetLoopFlag(int channel, uint8_t flag);
  // The backlog screen's pause and resume of looping sounds.
  void StopIfLooping(int channel);
  void RestartLooping(int channel);

  // The stored volume byte (the last SetVolume), the pending music fade time.
  uint8_t GetVolume(int channel) const;
  int32_t PendingStreamFade() const { return pendingStreamFade_; }
  CStreamPlayer* StreamPlayer() const { return streamPlayer_.get(); }
  bool HasKeepAlive() const { return keepAlive_ != nullptr; }
  // The attenuation the channel's buffers were last given (tests, the panels).
  int32_t ChannelAttenuation(int channel) const;
  plat::SoundBuffer* ChannelBuffer(int row, int channel) const;

  // Headless: renders the output up to now, so what the game just did is heard at its time.
  void Sync();

 private:
  static bool Valid(int channel) { return channel >= 0 && channel < SoundChannelCount; }
  uint8_t DefaultVolume(int channel) const;
  uint32_t Clock() const;
  void ReleaseBuffers(int channel);

  SoundHost* host_;
  std::unique_ptr<plat::AudioOutput> output_;
  uint8_t loop_[SoundChannelCount] = {};
  uint8_t wait_[SoundChannelCount] = {};
  uint8_t volume_[SoundChannelCount] = {};
  uint8_t fadeReference_[SoundChannelCount] = {};
  int current_[SoundChannelCount] = {};
  std::shared_ptr<plat::SoundBuffer> buffers_[kRows][SoundChannelCount];
  int32_t attenuation_[SoundChannelCount] = {};
  uint64_t bgmBytes_ = 0;  // never advanced: the music's position is not tracked
  uint32_t fadeStart_[SoundChannelCount] = {};
  uint32_t fadeDuration_[SoundChannelCount] = {};
  uint8_t fadingOut_[SoundChannelCount] = {};
  uint8_t fadingIn_[SoundChannelCount] = {};
  uint32_t rate_ = 0;
  uint8_t effectMute_ = 0;
  uint8_t musicMute_ = 0;
  uint8_t voiceMute_ = 0;
  std::unique_ptr<CStreamPlayer> streamPlayer_;
  int32_t pendingStreamFade_ = 0;
  std::unique_ptr<CKeepAliveBuffer> keepAlive_;
};
