// The movie command: a movie from the data folder plays in a rectangle of the window, and the
// script waits until it ends or the player clicks it away.

#include <string>

#include "core/game_settings.h"
#include "core/helpers.h"
#include "core/message_box.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "script/script_interpreter.h"

namespace {
constexpr const char* kMovieInitFailed = "视频初始化失败。";
constexpr const char* kMoviePlayFailed = " 播放失败。";
// The longest path the player takes.
constexpr size_t kMaxMoviePath = 259;
// The cursor a movie shows while it plays.
constexpr int32_t kMovieCursor = -2;
}  // namespace

int CScriptInterpreter::OpPlayMovie() {
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t width = ReadValue();
  const int32_t height = ReadValue();
  const std::string name = ReadName();
  GameSettings& settings = host_->Settings();
  // The name decides: the data folder's own dots (".\") are no extension.
  std::string file = name;
  AddDefaultExtension(file, ".AVI");
  const std::string path = settings.DataDir + file;
  if (host_->HasMoviePlayer()) {
    host_->SetMovieRect(x, y, width, height);
    // A name is one file of the data folder; one that reaches elsewhere, or a path too long for
    // the player, fails as a file that cannot be opened does.
    const bool opened = plat::IsSafeEntryName(name) && path.size() <= kMaxMoviePath && host_->OpenMovie(path);
    if (!opened) {
      host_->ShowMessageBox(kMovieInitFailed, msgbox::Ok);
    } else {
      host_->SetMovieVolume(settings.MusicOn ? settings.MusicVolume : 0);
      if (host_->PlayMovie()) {
        // The main window completes the command when the movie ends or is clicked away.
        host_->ShowMovieCursor(kMovieCursor);
        return 1;
      }
    }
  }
  host_->ShowMessageBox(plat::Cp932ToUtf8Lossy(path) + kMoviePlayFailed, msgbox::Ok);
  SetReady();
  return 1;
}
