#pragma once
// A movie played into the window: FFmpeg's demuxers and decoders read the file, libswscale
// stretches each picture into a rectangle of the window's canvas, where it stays above whatever
// the engine draws (a canvas overlay), and libswresample turns the sound into a looping ring
// buffer of the open sound output, played through the one mixer.
//
// Only local files are played: the file protocol alone is allowed, and only container formats
// that hold their streams themselves (no play lists or references to other files or addresses).
//
// Everything runs on the user-interface thread: Tick shows the pictures that are due and keeps
// the sound ahead of the mixer; the loop calls it when MsUntilNextWork says, and sleeps between.
// The movie's time is the platform clock's, from Run on, without the spans it was paused; on the
// headless backend that is the virtual clock, so a run shows and hears the same movie every time.
// When the last picture and the last sound have been played, the message given to Run is posted
// to the window once.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap.h"

namespace plat {

class Window;

class MovieStream {
 public:
  // Opens a movie file (a POSIX path); null when it cannot be read as a movie with a picture or a
  // sound, with the reason in `error`.
  static std::unique_ptr<MovieStream> Open(const std::string& posixPath, std::string* error = nullptr);
  ~MovieStream();
  MovieStream(const MovieStream&) = delete;
  MovieStream& operator=(const MovieStream&) = delete;

  // Where the picture shows, in the window's client coordinates; it is stretched to fill it.
  void SetRect(const Rect& rect);
  const Rect& GetRect() const;
  // Shows the picture in `window` (which also gets the end message `notifyMessage`; 0 posts
  // nothing) and plays from where it stands. False when it cannot start.
  bool Run(Window* window, uint32_t notifyMessage);
  // Holds the picture and the sound where they are; Run goes on from there.
  bool Pause();
  // Ends playing: the sound stops, the picture leaves the window (its rectangle is invalidated)
  // and no end message is posted any more.
  void Stop();
  bool IsRunning() const;
  // The sound's level in hundredths of a decibel (0 full, -10000 silent).
  void SetVolume(int32_t hundredthsDb);

  // Shows what is due and feeds the sound; notices the end.
  void Tick();
  // Milliseconds until Tick has work; false while there is none (not running, or ended).
  bool MsUntilNextWork(uint32_t& ms) const;
  // True once when the movie has been played to its end (the end message's event).
  bool TakeCompletion();

  // What the file holds (tests).
  bool HasPicture() const;
  bool HasSound() const;

 private:
  struct Impl;
  explicit MovieStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
