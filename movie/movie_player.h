#pragma once
// `CMoviePlayer`: one movie at a time in a rectangle of the main window, above the game's
// picture, with its sound in the mix. The script's movie command sets the rectangle, opens the
// file, sets the volume and plays it; the main window pauses and resumes it with its activation,
// stops it on a click, on the return to the title and when it is destroyed, and stops it when
// `MovieEventMessage` brings the end.
//
// The "graph" is the platform's movie stream (FFmpeg); its work runs on the user-interface thread
// in Tick, which the main loop calls when AddIdleDeadlines says.

#include <cstdint>
#include <memory>
#include <string>

#include "core/game_rect.h"
#include "core/idle_deadline.h"

namespace plat {
class MovieStream;
class Window;
}  // namespace plat

enum MovieState : uint8_t { MovieClosed = 255, MovieOpened = 0, MovieRunning = 1, MoviePaused = 2 };
// The answers of CMoviePlayer::PumpEvents.
enum MovieEventResult : int { MovieNoEvent = 0, MovieClockChanged = 1, MovieComplete = 2 };
// The window message the movie's events arrive with (WM_USER + 0x313).
inline constexpr uint32_t MovieEventMessage = 0x713;

class CMoviePlayer {
 public:
  // The video rectangle starts as the owner's client area.
  explicit CMoviePlayer(plat::Window* owner);
  virtual ~CMoviePlayer();
  CMoviePlayer(const CMoviePlayer&) = delete;
  CMoviePlayer& operator=(const CMoviePlayer&) = delete;

  void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // A Windows-style path in code page 932, found without regard to case.
  bool Open(const std::string& fileName);
  // Runs an opened or paused movie in the owner (a new owner replaces it).
  bool Play(plat::Window* newOwner);
  bool Pause();
  bool Resume();
  bool Stop();
  int PumpEvents();
  bool CreateGraph();
  void ReleaseGraph();

  // The volume byte (0..255) the next Play gives the sound.
  void SetVolume(uint8_t volume) { volume_ = volume; }
  uint8_t GetVolume() const { return volume_; }
  MovieState GetState() const { return state_; }
  const GameRect& GetRect() const { return rect_; }
  plat::Window* Owner() const { return owner_; }

  // The graph's own work: the pictures due, the sound kept ahead, the end noticed.
  void Tick();
  void AddIdleDeadlines(IdleDeadline& due) const;

 private:
  struct Graph;
  plat::Window* owner_ = nullptr;
  GameRect rect_{};
  std::unique_ptr<Graph> graph_;
  uint8_t volume_ = 127;
  MovieState state_ = MovieClosed;
};
