#pragma once
// The sound output: one mixer feeding the speakers at 22050 or 44100 Hz, 16-bit stereo.
//
// On the SDL backend the mixer is rendered by SDL's audio callback (which only mixes), in blocks
// of 512 frames at 44100 Hz. On the headless backend it is rendered by the virtual clock: Sync
// renders everything up to the clock's now, and the whole mix of a run can be captured into a
// WAVE file. Threads that keep the output's buffers filled (the music streamer) wait through
// WaitForWork, so that headless rendering waits for them where a real sound card would have
// given them time; that keeps a headless run the same from one run to the next.
//
// The sound clock (ClockMs) is the one clock of every sound fade: the platform's millisecond
// clock, and on the headless backend the time of the audio rendered so far.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"

namespace plat {

class Event;

class AudioOutput {
 public:
  // Why Open failed.
  enum Error { kOpened = 0, kNoAudio = 1, kCannotOpen = 3 };
  static constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;

  // Opens the output at a rate (other rates than 22050 and 44100 are taken as 44100). Only one
  // output is open at a time; opening a second closes nothing and fails with kCannotOpen.
  static std::unique_ptr<AudioOutput> Open(uint32_t rate, int* error = nullptr);
  // Closes the output: the callback has stopped when this returns. Threads waiting in
  // WaitForWork must have ended before.
  virtual ~AudioOutput();

  AudioMixer& Mixer() { return mixer_; }
  uint32_t Rate() const { return mixer_.Rate(); }
  // Tells outputs apart: each one opened gets the next number.
  uint64_t Serial() const { return serial_; }

  // Headless: renders the mix up to the platform clock's now. Call it from the thread that runs
  // the game, never while holding a lock a feeding thread needs.
  virtual void Sync() {}
  // The sound clock in milliseconds.
  virtual uint32_t ClockMs();
  // The frames of one block the device plays (what a play may wait behind); 0 headless.
  virtual uint32_t BlockFrames() const { return 0; }
  // For a thread that fills the output's buffers: waits until one of the events is set (the
  // index of the first set one) or timeoutMs of the sound clock have passed (-1).
  virtual int WaitForWork(const std::vector<Event*>& events, uint32_t timeoutMs);
  // Such a thread begins (call it first thing in the thread, before the thread that started it
  // goes on) and ends: from EnterWork to LeaveWork headless rendering waits for it.
  virtual void EnterWork() {}
  virtual void LeaveWork() {}

 protected:
  explicit AudioOutput(uint32_t rate);

 private:
  AudioMixer mixer_;
  uint64_t serial_ = 0;
};

namespace audio {

// The focus rule's input: the game's window is active or not. Applies to the open output and
// to every output opened later.
void SetFocus(bool active);
bool HasFocus();

// The faders of the mixer's source lines as a sound card's mixer shows them: a raw value from
// kLineMinimum to kLineMaximum per line (the maximum at the start), applied as the line's linear
// gain in the open output and in every output opened later. They belong to this program: the
// machine's own mixer is never touched.
constexpr uint32_t kLineMinimum = 0;
constexpr uint32_t kLineMaximum = 65535;
uint32_t GetLineLevel(MixerLine line);
void SetLineLevel(MixerLine line, uint32_t raw);
// The open output (null when none is open), for sources that play beside the sound manager's.
AudioOutput* OpenOutput();
// Headless: renders the open output up to now (before a change to what it plays). UI thread.
void SyncOpenOutput();

// Headless capture of the whole mix: frames at 44100 Hz from the moment StartCapture is called
// (frame i at i / 44.1 ms after it), silence where no output was open or nothing played.
void StartCapture();
bool Capturing();
// Writes what was captured up to the platform clock's now as RIFF WAVE, 16-bit PCM, stereo,
// 44100 Hz, and ends the capture. False when the file cannot be written.
bool WriteCapture(const std::string& path);
// The frames captured so far (tests).
size_t CapturedFrames();

}  // namespace audio
}  // namespace plat
