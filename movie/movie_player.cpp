#include "movie/movie_player.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/movie_stream.h"
#include "platform/window.h"
#include "sound/volume_table.h"

namespace {
// A Stop or a release that runs while one is in progress (through a message handled during it)
// must not release the graph twice.
uint8_t g_inStop = 0;
uint8_t g_inRelease = 0;

// The longest name the graph takes, in characters.
constexpr size_t kMaxMovieName = 260;

void Diagnostic(const char* what, const std::string& detail) {
  if (std::getenv("QV_DEBUG")) std::fprintf(stderr, "quorvane: movie: %s %s\n", what, detail.c_str());
}
}  // namespace

// The graph: built by CreateGraph, holding the movie once a file was rendered into it.
struct CMoviePlayer::Graph {
  std::unique_ptr<plat::MovieStream> stream;
};

CMoviePlayer::CMoviePlayer(plat::Window* owner) : owner_(owner) {
  rect_ = GameRect{0, 0, plat::Canvas::kWidth, plat::Canvas::kHeight};
}

CMoviePlayer::~CMoviePlayer() { ReleaseGraph(); }

void CMoviePlayer::SetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  rect_ = rectutil::FromSize(x, y, width, height);
  // Only a picture on show moves; otherwise the rectangle waits for the next Play.
  if (graph_ && graph_->stream && (state_ == MovieRunning || state_ == MoviePaused))
    graph_->stream->SetRect(plat::Rect{rect_.left, rect_.top, rect_.right, rect_.bottom});
}

bool CMoviePlayer::CreateGraph() {
  graph_ = std::make_unique<Graph>();
  return true;
}

void CMoviePlayer::ReleaseGraph() {
  if (g_inRelease) return;
  g_inRelease = 1;
  graph_.reset();
  state_ = MovieClosed;
  g_inRelease = 0;
}

bool CMoviePlayer::Open(const std::string& fileName) {
  ReleaseGraph();
  if (fileName.size() > kMaxMovieName) {
    Diagnostic("name too long:", fileName);
    return false;
  }
  if (!CreateGraph()) return false;
  const std::optional<std::string> path = plat::ResolvePath(fileName);
  if (!path || plat::GetPathKind(fileName) != plat::PathKind::File) {
    Diagnostic("no such file:", fileName);
    return false;
  }
  std::string error;
  graph_->stream = plat::MovieStream::Open(*path, &error);
  if (!graph_->stream) {
    Diagnostic("cannot be rendered:", *path + " (" + error + ")");
    return false;
  }
  state_ = MovieOpened;
  return true;
}

bool CMoviePlayer::Play(plat::Window* newOwner) {
  if (!graph_ || !graph_->stream) return false;
  if (newOwner) owner_ = newOwner;
  plat::MovieStream& stream = *graph_->stream;
  if (owner_ && owner_->HasWindow()) owner_->SetForeground();
  stream.SetVolume(AttenuationTable.Lookup(volume_));
  const plat::Rect r{rect_.left, rect_.top, rect_.right, rect_.bottom};
  stream.SetRect(r);
  if (!stream.Run(owner_, MovieEventMessage)) return false;
  if (owner_ && owner_->HasWindow()) {
    owner_->Invalidate(r);
    owner_->Update();
  }
  state_ = MovieRunning;
  return true;
}

bool CMoviePlayer::Pause() {
  if (state_ != MovieRunning || !graph_ || !graph_->stream || !graph_->stream->Pause()) return false;
  state_ = MoviePaused;
  return true;
}

bool CMoviePlayer::Resume() {
  if (state_ != MoviePaused || !graph_ || !graph_->stream || !graph_->stream->Run(owner_, MovieEventMessage))
    return false;
  state_ = MovieRunning;
  return true;
}

bool CMoviePlayer::Stop() {
  if (g_inStop) return true;
  if (state_ != MovieRunning && state_ != MoviePaused) return false;
  g_inStop = 1;
  if (graph_ && graph_->stream) graph_->stream->Stop();
  ReleaseGraph();
  state_ = MovieOpened;
  g_inStop = 0;
  return true;
}

int CMoviePlayer::PumpEvents() {
  if (!graph_ || !graph_->stream) return MovieNoEvent;
  // Events are read without waiting: the end is the only one the stream reports.
  if (graph_->stream->TakeCompletion()) {
    Diagnostic("event:", "complete");
    return MovieComplete;
  }
  return MovieNoEvent;
}

void CMoviePlayer::Tick() {
  if (state_ == MovieRunning && graph_ && graph_->stream) graph_->stream->Tick();
}

void CMoviePlayer::AddIdleDeadlines(IdleDeadline& due) const {
  uint32_t ms = 0;
  if (state_ == MovieRunning && graph_ && graph_->stream && graph_->stream->MsUntilNextWork(ms)) due.In(ms);
}
