#pragma once
// CD audio from a ripped disc: track N is the file "CD\TrackNN.ogg", ".flac" or ".wav" (NN two
// digits) in the game folder, the way players rip a game's disc for other engines. A folder
// without any such file is a drive without a disc.
//
// The device plays one track at a time through the open sound output, on the mixer's CD line
// (whose gain is the CD fader of the program's own mixer). Like a drive driven through the
// system's media control interface it plays a stretch of a track and, when the stretch has been
// played to its end, posts the notify message with the "successful" code to the window that
// asked; a play that is stopped or replaced posts nothing. Ogg Vorbis is decoded with vorbisfile,
// FLAC and WAVE with libsndfile; a track is decoded whole when it is played.
//
// Every operation runs on the user-interface thread; the notification is posted from the thread
// that renders the sound.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_format.h"

namespace plat {

class SoundBuffer;
class Window;

// The notification a play posts when it reaches its end: the message and its first parameter;
// the second is the play's number (CdAudioDevice::CurrentPlay), so that the end of a play that
// was replaced meanwhile is told apart.
inline constexpr uint32_t kMciNotifyMessage = 0x03B9;
inline constexpr uintptr_t kMciNotifySuccessful = 1;
// Frames of a CD's time format: 75 a second.
inline constexpr uint32_t kCdFramesPerSecond = 75;

// A track decoded to 16-bit PCM (one or two channels at the file's rate).
struct CdTrackSound {
  PcmFormat format;
  std::vector<uint8_t> pcm;
};

// The POSIX path of track N's file ("CD\TrackNN" with .ogg, .flac or .wav, looked for in that
// order, without regard to case), or empty when there is none or N is not 1..99.
std::string FindCdTrackFile(int track);
// The length of a track file in the CD's frames (rounded down); false when it cannot be read as
// sound.
bool CdTrackLengthFrames(const std::string& path, uint32_t& frames);
// Decodes a track file whole; false when it cannot be read, holds no sound or is too long to
// hold in memory.
bool DecodeCdTrack(const std::string& path, CdTrackSound& out);

class CdAudioDevice {
 public:
  // The disc of the game folder; null when no track file is there (no disc).
  static std::unique_ptr<CdAudioDevice> Open();
  ~CdAudioDevice();
  CdAudioDevice(const CdAudioDevice&) = delete;
  CdAudioDevice& operator=(const CdAudioDevice&) = delete;

  // The length of a track in the CD's frames (rounded down); false when it has no file or cannot
  // be read.
  bool TrackLength(int track, uint32_t& frames);
  // Plays a track from fromMs to toMs (both inside the track; toMs past its end means the end) and
  // posts the notification to `notify` (may be null) once toMs is reached. False when the track
  // cannot be played or no sound output is open; nothing plays then.
  bool Play(int track, uint32_t fromMs, uint32_t toMs, Window* notify);
  // Stops and keeps the position (a later Play from it resumes).
  void Pause();
  // Stops; the position returns to the start of the track.
  void Stop();
  // The current track (0 before the first play) and the play position in it in milliseconds.
  int CurrentTrack() const { return track_; }
  uint32_t PositionMs() const;
  bool IsPlaying() const;
  // The number of the play in progress (0 for none); numbers are never used twice.
  intptr_t CurrentPlay() const;
  // How long the play goes on before it reaches its end (false when nothing plays).
  bool RemainingMs(uint32_t& ms) const;

 private:
  CdAudioDevice() = default;
  struct Notifier;
  bool Prepare(int track);

  int track_ = 0;
  CdTrackSound sound_;
  int decodedTrack_ = 0;
  uint64_t outputSerial_ = 0;
  uint32_t stopOffset_ = 0;
  std::shared_ptr<SoundBuffer> buffer_;
  std::shared_ptr<Notifier> notifier_;
};

}  // namespace plat
