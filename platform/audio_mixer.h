#pragma once
// The software mixer: sound buffers of any PCM format mixed into one 16-bit stereo stream at the
// output rate. It offers what the engine's sound code expects of a sound card's buffers: play
// once or looping, stop, play and write positions in the buffer's own bytes, a volume in
// hundredths of a decibel (0 full, -10000 silent), notification positions that set an event
// when the play position passes them, duplicates that share one block of samples, and the
// focus rule: while the game is inactive, buffers of the normal focus class go silent (they
// keep running) and sticky ones (the music) stay audible.
//
// The mixer knows nothing of SDL: Render(frames) is called by the audio output (the SDL audio
// callback, or the headless backend's virtual clock) and by tests. Every operation is safe from
// any thread; one lock guards the buffers and the mix.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio_format.h"

namespace plat {

class Event;

enum class SoundFocus { Normal, Sticky };

// Status bits of a buffer.
constexpr uint32_t kSoundPlaying = 1;
constexpr uint32_t kSoundLooping = 4;

// Attenuations in hundredths of a decibel.
constexpr int32_t kVolumeSilent = -10000;
constexpr int32_t kVolumeFull = 0;
// The linear gain of an attenuation in 1/65536 units: 65536 x 10^(v/2000), 0 at -10000.
int32_t GainOfVolume(int32_t hundredthsDb);
constexpr int32_t kUnityGain = 65536;

// The mixer's source lines, the faders a sound card's mixer has for each kind of source. A
// buffer belongs to no line (the wave output) unless it is given one; a line's gain scales every
// buffer on it.
enum class MixerLine : int { Wave = 0, Synth = 1, Cd = 2, Aux = 3, Digital = 4 };
constexpr int kMixerLineCount = 5;

struct AudioNotification {
  uint32_t offset = 0;  // byte offset in the buffer: set when the play position passes it
  Event* event = nullptr;
};

namespace detail {
struct MixerCore;
struct BufferState;
}  // namespace detail

class SoundBuffer {
 public:
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  const PcmFormat& Format() const;
  uint32_t Size() const;  // bytes

  // Copies bytes in at an offset, going on at the start when the end is reached (the two parts
  // of a lock). False when offset or length lies outside the buffer.
  bool Write(uint32_t offset, const void* data, uint32_t bytes);
  // Sets bytes to a value the same way (silence: 0 for 16-bit, 0x80 for 8-bit samples).
  bool Fill(uint32_t offset, uint32_t bytes, uint8_t value);
  // The silence byte of the buffer's format.
  uint8_t SilenceByte() const { return Format().bits == 8 ? 0x80 : 0x00; }

  // Starts playing from the current position; on a playing buffer only the loop flag changes.
  bool Play(bool loop);
  // Stops and keeps the position.
  void Stop();
  // Stops the buffer when the play position next reaches this offset (a looping ring whose data
  // ends inside it); replaced by the next call, cleared by SetCurrentPosition.
  void StopAt(uint32_t offset);
  // Moves the play position (rounded down to a frame, kept inside the buffer).
  void SetCurrentPosition(uint32_t offset);
  // The play position and the position up to which writing is no longer safe, in bytes.
  void GetCurrentPosition(uint32_t* play, uint32_t* write) const;
  uint32_t Status() const;  // kSoundPlaying, kSoundLooping

  void SetVolume(int32_t hundredthsDb);  // clamped to -10000..0
  int32_t Volume() const;

  // Replaces the notification positions; false when an offset lies outside the buffer.
  bool SetNotificationPositions(const std::vector<AudioNotification>& positions);

  // A second buffer over the same samples with its own position, state and volume.
  std::shared_ptr<SoundBuffer> Duplicate() const;

  // Puts the buffer on a source line of the mixer (its gain then scales the buffer).
  void SetLine(MixerLine line);
  // Called on the thread that renders, outside the mixer's lock, each time the buffer stops by
  // itself: a play once that reached the end, or the position given to StopAt. Replaces the last.
  void SetEndCallback(std::function<void()> callback);

 private:
  friend class AudioMixer;
  SoundBuffer(std::shared_ptr<detail::MixerCore> core, std::unique_ptr<detail::BufferState> state);
  std::shared_ptr<detail::MixerCore> core_;
  std::unique_ptr<detail::BufferState> state_;
};

class AudioMixer {
 public:
  explicit AudioMixer(uint32_t rate);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  uint32_t Rate() const;

  // A zeroed (silent) buffer of `bytes` bytes in a playable format; null for a format the mixer
  // cannot play or a size that is not at least one frame.
  std::shared_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t bytes,
                                            SoundFocus focus = SoundFocus::Normal);

  // The game has the focus (true) or not.
  void SetFocus(bool active);
  bool HasFocus() const;
  // The gain of a source line in 1/65536 units (kUnityGain at the start).
  void SetLineGain(MixerLine line, int32_t gain);
  int32_t LineGain(MixerLine line) const;

  // Mixes the next `frames` frames (interleaved left, right) into out, saturating, and sets the
  // events of the notification positions passed. Returns how many notifications were passed.
  uint32_t Render(int16_t* out, uint32_t frames);
  // Buffers playing now.
  uint32_t PlayingCount() const;
  // True when every playing buffer loops without notification positions or a pending stop and
  // adds nothing to the mix (its gain is 0 or its samples are all silence): a span rendered then
  // changes nothing but their positions.
  bool OnlySilentLoopsPlaying() const;
  // Moves every playing buffer on by `frames` output frames as rendering would, mixing nothing.
  // Meant for when OnlySilentLoopsPlaying() holds.
  void SkipSilence(uint64_t frames);

 private:
  std::shared_ptr<detail::MixerCore> core_;
  std::vector<int32_t> acc_;
  std::vector<Event*> fired_;
  std::vector<std::function<void()>> ended_;
};

}  // namespace plat
