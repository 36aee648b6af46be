// The movie command against a host that records what it asks of the movie player: the path and
// its default extension, the rectangle, the volume rule, the cursor, the command held while the
// movie plays, and the boxes when it cannot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/script/interpreter_fixture.h"

namespace {

// Plays movies against a host that records the path, rectangle, volume and cursor it is given and
// whose three switches decide whether a player exists, opens and plays. The rig writes a script
// with one PlayMovie followed by SetVariable 1, 1, so variable 1 tells whether the movie command
// has completed. A playing movie must hold the script until SetReady, while every failure must
// show its boxes and let the script go on.
struct MovieHost : interp_test::TestHost {
  bool player = true;
  bool opens = true;
  bool plays = true;
  std::vector<std::string> opened;
  std::vector<int32_t> rect;
  int volume = -1;
  int played = 0;
  std::vector<int32_t> movieCursors;
  bool HasMoviePlayer() override { return player; }
  void SetMovieRect(int32_t x, int32_t y, int32_t w, int32_t h) override { rect = {x, y, w, h}; }
  bool OpenMovie(const std::string& path) override {
    opened.push_back(path);
    return opens;
  }
  void SetMovieVolume(uint8_t v) override { volume = v; }
  bool PlayMovie() override {
    ++played;
    return plays;
  }
  void ShowMovieCursor(int32_t n) override { movieCursors.push_back(n); }
};

struct MovieRig {
  interp_test::ScenarioFolder folder;
  MovieHost host;
  // Declared last so that it is destroyed first, while the host it points to still exists.
  std::unique_ptr<CScriptInterpreter> interp;
  // Runs `PlayMovie 10, 20, 300, 200, NAME` and then SetVariable 1, 1 for a few passes.
  void Run(const std::string& name) {
    folder.Write("START", "PlayMovie 10, 20, 300, 200, " + name + "\nSetVariable 1, 1\nHalt\n");
    host.settings.SaveDir = folder.SaveDir();
    host.settings.ScriptSetName = "CHT";
    host.settings.DataDir = ".\\";
    // A fixed value, so the volume checks can tell the music setting (200) from silence (0).
    host.settings.MusicVolume = 200;
    interp = std::make_unique<CScriptInterpreter>(&host, nullptr);
    // Time stands still at 0, and twenty passes are enough to finish the script unless a command
    // holds it.
    for (int i = 0; i < 20; ++i)
      if (interp->TickWait(0)) interp->Step();
  }
};

TEST(CommandsMovie, APlayingMovieHoldsTheScriptUntilTheWindowCompletesIt) {
  MovieRig r;
  r.host.settings.MusicOn = 1;
  r.Run("INTRO");
  EXPECT_EQ(r.host.opened, std::vector<std::string>{".\\INTRO.AVI"});
  EXPECT_EQ(r.host.rect, (std::vector<int32_t>{10, 20, 300, 200}));
  EXPECT_EQ(r.host.volume, 200) << "the music volume";
  EXPECT_EQ(r.host.played, 1);
  EXPECT_EQ(r.host.movieCursors, std::vector<int32_t>{-2});
  EXPECT_TRUE(r.host.messages.empty());
  EXPECT_EQ(r.interp->GetState(), 243) << "held while the movie plays";
  EXPECT_EQ(r.interp->GetVariable(1), 0);
  // Stands in for the window reporting the end of the movie; only then may the next command run.
  r.interp->SetReady();
  for (int i = 0; i < 5; ++i)
    if (r.interp->TickWait(0)) r.interp->Step();
  EXPECT_EQ(r.interp->GetVariable(1), 1);
}

TEST(CommandsMovie, ANameWithAnExtensionKeepsItAndMusicOffSilencesTheMovie) {
  MovieRig r;
  r.host.settings.MusicOn = 0;
  r.Run("\"CLIP.MPG\"");
  // A name with an extension gets no .AVI added, unlike INTRO above.
  EXPECT_EQ(r.host.opened, std::vector<std::string>{".\\CLIP.MPG"});
  EXPECT_EQ(r.host.volume, 0);
}

TEST(CommandsMovie, AMovieThatCannotPlayShowsItsBoxesAndTheScriptGoesOn) {
  const std::string initFailed = "视频初始化失败。";
  // A failed open gives both boxes; a failed play, or having no player, gives only the second.
  // Names with a backslash or slash never reach OpenMovie, hence 0 opened. The dots in "..\UP"
  // already count as an extension, so its box shows no .AVI, while "A/B" gets one.
  struct Case {
    const char* what;
    const char* name;
    bool player, opens, plays;
    std::vector<std::string> boxes;
    size_t opened;
  } cases[] = {
      {"cannot open", "NOPE", true, false, true, {initFailed, ".\\NOPE.AVI 播放失败。"}, 1},
      {"cannot play", "NOPE", true, true, false, {".\\NOPE.AVI 播放失败。"}, 1},
      {"no player", "NOPE", false, true, true, {".\\NOPE.AVI 播放失败。"}, 0},
      {"a separator", "\"..\\\\UP\"", true, true, true, {initFailed, ".\\..\\UP 播放失败。"}, 0},
      {"a slash", "\"A/B\"", true, true, true, {initFailed, ".\\A/B.AVI 播放失败。"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieRig r;
    r.host.player = c.player;
    r.host.opens = c.opens;
    r.host.plays = c.plays;
    r.Run(c.name);
    EXPECT_EQ(r.host.messages, c.boxes);
    EXPECT_EQ(r.host.opened.size(), c.opened);
    // The cursor is changed only once a movie really plays, so no failure may touch it.
    EXPECT_TRUE(r.host.movieCursors.empty());
    EXPECT_EQ(r.interp->GetVariable(1), 1) << "completed";
  }
}

}  // namespace
