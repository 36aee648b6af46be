// The frame-animation player on files made by the writer: the flip grid and its waits, ends and
// resumption, jumps by level, sound effects, loading, painting the frame on show, bad files, and
// the writer and the reader held together on patterned frames.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/frame_anim_player.h"
#include "graphics/screen_host.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/canvas.h"
#include "tools/gan/gan_writer.h"

namespace {

using Program = std::vector<qvgan::Command>;

class AnimHost : public ScreenHost {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  uint32_t gameClock = 1000;
  std::vector<std::pair<int32_t, bool>> effects;
  int repaints = 0;

  std::unique_ptr<uint8_t[]> ReadPictureEntry(const std::string& name, size_t& size) override {
    size = 0;
    auto it = files.find(name);
    if (it == files.end() || it->second.empty()) return nullptr;
    auto bytes = std::make_unique<uint8_t[]>(it->second.size());
    std::memcpy(bytes.get(), it->second.data(), it->second.size());
    size = it->second.size();
    return bytes;
  }
  uint32_t GameClockNow() override { return gameClock; }
  void PlayAnimationEffect(int32_t channel, bool loop) override { effects.emplace_back(channel, loop); }
  void Repaint(const GameRect*) override { ++repaints; }
};

// Frame n of the fixtures is one colour of its own.
uint32_t Colour(int32_t n) { return static_cast<uint32_t>(0x102030 * n) & 0xFFFFFF; }

std::vector<uint8_t> Gan(const Program& program, int32_t frames) {
  qvgan::Animation a;
  a.commands = program;
  for (int32_t n = 1; n <= frames; ++n) a.frames.push_back({qvgan::SolidFrame(Colour(n)), 0});
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qvgan::WriteGan(a, out, error)) << error;
  return out;
}

uint32_t PixelWord(const CSurface& s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, s.Row(y) + x * 4, 4);
  return v;
}

class FrameAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sm.CreateSurfaces(), 1);
    sm.SetHost(&host);
    sm.ClearPage(0, 0x11, 0x22, 0x33);
    sm.ShowPage(0, 0, 0);
  }
  CFrameAnimPlayer& player() { return sm.AnimPlayer(); }
  // Loads the program over `frames` frames as "A.Gan" and starts it at the game clock's time.
  void Play(const Program& program, int32_t frames = 3, int32_t level = 0) {
    host.files["A.Gan"] = Gan(program, frames);
    ASSERT_TRUE(player().Load("A.Gan"));
    player().Start(level);
  }
  // The frame on show, by its colour (0 when it is none of the first 16).
  int32_t Shown() {
    const CSurface* f = player().FrontPage();
    if (!f) return -1;
    const uint32_t v = PixelWord(*f, 400, 300);
    for (int32_t n = 1; n <= 16; ++n) {
      if (v == Colour(n)) return n;
    }
    return 0;
  }
  AnimHost host;
  CScreenManager sm;
};

TEST_F(FrameAnim, FlipsOnTheGridOfItsDelays) {
  Play(qvgan::PlainProgram(3, 0, false));
  EXPECT_TRUE(player().IsRunning());
  EXPECT_EQ(player().NextTickDue(1000), 1000u);  // commands to run
  EXPECT_TRUE(sm.StepAnimation(1000));  // the first flip is due at once
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(player().Wait(), 41u);
  EXPECT_EQ(player().NextTickDue(1010), 1010u);  // the next frame to decode
  EXPECT_FALSE(sm.StepAnimation(1040));
  EXPECT_EQ(player().NextTickDue(1040), 1041u);  // decoded, waiting for its flip
  EXPECT_TRUE(sm.StepAnimation(1041));
  EXPECT_EQ(Shown(), 2);
  EXPECT_FALSE(sm.StepAnimation(1081));
  EXPECT_TRUE(sm.StepAnimation(1090));  // late: the next wait counts from this flip
  EXPECT_EQ(Shown(), 3);
  EXPECT_TRUE(player().IsRunning());
  EXPECT_FALSE(sm.StepAnimation(1091));  // the end: finished, the frame kept in the display page
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_TRUE(player().IsFinished());
  EXPECT_EQ(PixelWord(*sm.GetPage(0), 799, 599), Colour(3));
  EXPECT_GE(host.repaints, 3);
}

TEST_F(FrameAnim, WaitsByArgumentLessTheDecodingTime) {
  struct Case {
    int32_t delay;
    uint32_t decodeCost;
    uint32_t wait;
  };
  const Case cases[] = {
      {0, 0, 41},  {1, 0, 83},  {23, 0, 1000},          {0, 7, 34}, {1, 50, 33}, {0, 50, 0},
      {-1, 0, 0},  {-2, 0, 0},  {INT32_MIN, 0, 0},      {INT32_MAX, 0, UINT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " decoding " << c.decodeCost);
    // Command 1 decodes frame 3 (the clock moves by the cost while it does), command 2 flips.
    uint32_t t = 0;
    player().SetDecodeClock([&t, cost = c.decodeCost]() mutable { return t += cost; });
    Play({{0, 0}, {1, 3}, {2, c.delay}, {3, 0}});
    // Each read of the decode clock adds the cost once: one decoding takes it once.
    ASSERT_TRUE(sm.StepAnimation(1000));
    EXPECT_EQ(player().Wait(), c.wait);
    player().SetDecodeClock(nullptr);
  }
}

TEST_F(FrameAnim, EndPausesOrFinishes) {
  // End with 1: paused; Start goes on with the command after it.
  Play({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {1, 2}, {2, 0}, {3, 0}});
  ASSERT_TRUE(sm.StepAnimation(1000));
  EXPECT_FALSE(sm.StepAnimation(1041));
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_FALSE(player().IsFinished());
  EXPECT_EQ(player().CommandIndex(), 4);
  EXPECT_FALSE(sm.StepAnimation(5000));  // not ticked while paused
  // Started again, the wait since the last flip counts from the start.
  host.gameClock = 6000;
  player().Start(0);
  EXPECT_FALSE(sm.StepAnimation(6040));
  EXPECT_TRUE(sm.StepAnimation(6041));
  EXPECT_EQ(Shown(), 2);
  // End with 0: finished for good until loaded again.
  EXPECT_FALSE(sm.StepAnimation(6042));
  EXPECT_TRUE(player().IsFinished());
  player().Start(0);
  EXPECT_FALSE(player().IsPlaying());
  player().ShowCurrentFrame();  // does nothing once finished
  ASSERT_TRUE(player().Load("A.Gan"));
  player().Start(0);
  EXPECT_TRUE(player().IsPlaying());
}

TEST_F(FrameAnim, JumpsByLevel) {
  // Command 1 jumps to command 5 (frame 2) when taken, else command 2 shows frame 1.
  struct Case {
    int32_t op, level;
    bool jumps;
  };
  const Case cases[] = {{5, 0, true},   {6, 0, false},  {6, 1, true},  {7, 1, false}, {7, 2, true},
                        {14, 8, false}, {14, 9, true},  {14, 100, true}, {10, -1, true},  // unsigned
                        {15, 9, false}, {0, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " level " << c.level);
    Play({{0, 0}, {c.op, 5}, {1, 1}, {2, 0}, {3, 1}, {1, 2}, {2, 0}, {3, 1}}, 3, c.level);
    ASSERT_TRUE(sm.StepAnimation(1000));
    EXPECT_EQ(Shown(), c.jumps ? 2 : 1);
  }
}

TEST_F(FrameAnim, SoundEffectsByChannelAndLoop) {
  Play({{0, 0}, {4, 70}, {4, 5}, {4, -3}, {4, 96}, {4, -64}, {1, 1}, {2, 0}, {3, 0}});
  ASSERT_TRUE(sm.StepAnimation(1000));
  const std::vector<std::pair<int32_t, bool>> want = {{6, true}, {5, false}, {0, true}, {0, false}};
  EXPECT_EQ(host.effects, want);
}

TEST_F(FrameAnim, LoadingReplacesWhatIsLoaded) {
  Play(qvgan::PlainProgram(3, 0, false));
  ASSERT_TRUE(sm.StepAnimation(1000));
  qvgan::Animation b;
  b.commands = qvgan::PlainProgram(2, 0, false);
  b.frames = {{qvgan::SolidFrame(Colour(9)), 0}, {qvgan::SolidFrame(Colour(10)), 0}};
  std::string error;
  ASSERT_TRUE(qvgan::WriteGan(b, host.files["B.Gan"], error)) << error;
  ASSERT_TRUE(player().Load("B.Gan"));
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_EQ(Shown(), 9);
  // A missing animation leaves nothing loaded, also not the one before.
  EXPECT_FALSE(player().Load("NONE.Gan"));
  EXPECT_FALSE(player().IsLoaded());
  EXPECT_EQ(player().FrontPage(), nullptr);
  player().Start(0);
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_FALSE(sm.StepAnimation(2000));
}

TEST_F(FrameAnim, PaintShowsTheFrameWhileItRuns) {
  plat::Canvas canvas;
  auto canvasWord = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, canvas.Row(y) + x * 4, 4);
    return v & 0xFFFFFF;
  };
  const uint32_t page = PixelWord(*sm.GetPage(0), 0, 0) & 0xFFFFFF;
  host.files["A.Gan"] = Gan(qvgan::PlainProgram(3, 0, false), 3);
  ASSERT_TRUE(player().Load("A.Gan"));
  sm.Paint(canvas, nullptr);
  EXPECT_EQ(canvasWord(10, 10), page);  // loaded but not started: the display page
  player().Start(0);
  ASSERT_TRUE(sm.StepAnimation(1000));
  sm.Paint(canvas, nullptr);
  EXPECT_EQ(canvasWord(10, 10), Colour(1));
  ASSERT_TRUE(sm.StepAnimation(1041));
  const GameRect part{100, 100, 200, 150};
  sm.Paint(canvas, &part);
  EXPECT_EQ(canvasWord(150, 120), Colour(2));
  EXPECT_EQ(canvasWord(10, 10), Colour(1));  // outside the painted part
  // Freezing copies the frame into the display page and stops the animation.
  player().ShowCurrentFrame();
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_EQ(PixelWord(*sm.GetPage(0), 0, 0), Colour(2));
  sm.Paint(canvas, nullptr);
  EXPECT_EQ(canvasWord(10, 10), Colour(2));
  // Started again it goes on from where it was.
  host.gameClock = 3000;
  player().Start(0);
  EXPECT_TRUE(sm.StepAnimation(3041));
  EXPECT_EQ(Shown(), 3);
  // Stop freezes the frame, then unloads.
  player().Stop();
  EXPECT_FALSE(player().IsLoaded());
  EXPECT_EQ(PixelWord(*sm.GetPage(0), 0, 0), Colour(3));
}

TEST_F(FrameAnim, StoppingWithoutAnEndShowsTheDisplayPageAgain) {
  // A program that runs off its commands, and an unload while playing: the screen is repainted,
  // so the frame does not linger where the display page is now shown.
  for (bool unload : {false, true}) {
    SCOPED_TRACE(unload);
    Play({{0, 0}, {1, 1}, {2, 0}, {5, 5000}});
    ASSERT_TRUE(sm.StepAnimation(1000));
    const int before = host.repaints;
    if (unload) {
      player().Unload();
    } else {
      EXPECT_FALSE(sm.StepAnimation(1041));
      EXPECT_FALSE(player().IsPlaying());
    }
    EXPECT_GT(host.repaints, before);
    // Unloading what is not on show repaints nothing.
    const int after = host.repaints;
    player().Unload();
    EXPECT_EQ(host.repaints, after);
  }
}

TEST_F(FrameAnim, WithoutADisplayPageNothingIsCopied) {
  sm.CreatePage(0, 0, 0);
  Play({{0, 0}, {1, 1}, {2, 0}, {3, 0}});
  ASSERT_TRUE(sm.StepAnimation(1000));
  EXPECT_FALSE(sm.StepAnimation(1041));
  EXPECT_TRUE(player().IsFinished());
}

// Bytes of a file by hand: the commands at 16, the directory at 8192, nothing else.
std::vector<uint8_t> RawFile(const Program& program, size_t size) {
  std::vector<uint8_t> f(size, 0);
  for (size_t i = 0; i < program.size() && 16 + 8 * i + 8 <= size; ++i) {
    for (int k = 0; k < 4; ++k) {
      f[16 + 8 * i + k] = static_cast<uint8_t>(static_cast<uint32_t>(program[i].op) >> (8 * k));
      f[16 + 8 * i + 4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(program[i].argument) >> (8 * k));
    }
  }
  return f;
}

void SetWord(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) f[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

TEST_F(FrameAnim, BadFilesNeverHangOrReadOutside) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool loads;
    bool flips;  // the first step flips
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, false, false});
  cases.push_back({"only a header", RawFile({}, 16), true, false});
  cases.push_back({"a command cut by the end", RawFile({{0, 0}, {1, 1}}, 28), true, false});
  cases.push_back({"no directory", RawFile({{0, 0}, {1, 1}, {2, 0}, {3, 0}}, 1000), true, true});
  cases.push_back({"a jump past the commands", RawFile({{0, 0}, {5, 5000}}, 9000), true, false});
  cases.push_back({"a jump below them", RawFile({{0, 0}, {5, -1}}, 9000), true, false});
  cases.push_back({"a jump to the last command", RawFile({{0, 0}, {5, 1021}}, 9000), true, false});
  cases.push_back({"a circle without a flip", RawFile({{0, 0}, {4, 1}, {5, 1}}, 9000), true, false});
  cases.push_back({"a circle of decodes", RawFile({{0, 0}, {1, 1}, {1, 2}, {5, 1}}, 9000), true, false});
  cases.push_back({"frames far past the directory",
                   RawFile({{0, 0}, {1, INT32_MAX}, {2, 0}, {1, INT32_MIN}, {2, 0}}, 9000), true, true});
  {
    // Directory entries whose offsets lie past the end, or whose delta stream points outside.
    std::vector<uint8_t> f = RawFile({{0, 0}, {1, 3}, {2, 0}, {1, 4}, {2, 0}}, 8192 + 16 * 5 + 8);
    SetWord(f, 8192 + 16 * 1 + 8, 0xFFFFFFF0u);
    SetWord(f, 8192 + 16 * 2 + 8, static_cast<uint32_t>(f.size()));
    SetWord(f, 8192 + 16 * 3 + 4, 1);
    SetWord(f, 8192 + 16 * 3 + 8, static_cast<uint32_t>(f.size() - 4));
    SetWord(f, f.size() - 4, 0xFFFFFFFFu);
    SetWord(f, 8192 + 16 * 4 + 4, 1);
    SetWord(f, 8192 + 16 * 4 + 8, static_cast<uint32_t>(f.size() - 2));
    cases.push_back({"offsets outside the file", f, true, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.files["BAD.Gan"] = c.file;
    ASSERT_EQ(player().Load("BAD.Gan"), c.loads);
    if (!c.loads) {
      EXPECT_FALSE(player().IsLoaded());
      continue;
    }
    player().Start(0);
    EXPECT_EQ(sm.StepAnimation(1000), c.flips);
    for (uint32_t t = 1001; t < 1300; t += 7) sm.StepAnimation(t);
    EXPECT_FALSE(player().IsPlaying());
  }
}

TEST_F(FrameAnim, FirstTwoFramesLoadWholeWhateverTheirFlags) {
  host.files["A.Gan"] = Gan(qvgan::PlainProgram(2, 0, false), 2);
  for (int n : {1, 2}) SetWord(host.files["A.Gan"], 8192 + 16 * n + 4, 1);
  ASSERT_TRUE(player().Load("A.Gan"));
  player().Start(0);
  ASSERT_TRUE(sm.StepAnimation(1000));
  EXPECT_EQ(Shown(), 1);
  ASSERT_TRUE(sm.StepAnimation(1041));
  EXPECT_EQ(Shown(), 2);
}

// Patterned frames: stripes of runs of random lengths (many crossing the delta's copy spans),
// single pixels, and a block that moves from frame to frame.
qvgan::Frame Patterned(uint32_t seed, int32_t blockX) {
  qvgan::Frame f(qvgan::kPixels);
  uint32_t s = seed * 2654435761u + 1;
  auto next = [&s] { return s = s * 1103515245u + 12345u; };
  size_t i = 0;
  while (i < f.size()) {
    const uint32_t r = next();
    const size_t len = (r >> 28) < 6 ? 1 : 1 + (r >> 16) % 300;
    const uint32_t colour = (next() >> 8) & 0xFFFFFF;
    for (size_t k = 0; k < len && i < f.size(); ++k) f[i++] = colour;
  }
  qvgan::FillRect(f, blockX, 200, 120, 90, 0xFFFFFF);
  return f;
}

TEST(FrameAnimRoundTrip, WriterAndReaderAgreeOnKeyAndDeltaFrames) {
  AnimHost host;
  CScreenManager sm;
  sm.SetHost(&host);
  qvgan::Animation a;
  constexpr int32_t kFrames = 8;
  a.commands = qvgan::PlainProgram(kFrames, 0, true);
  a.frames.push_back({Patterned(1, 0), 0});
  a.frames.push_back({Patterned(2, 50), 0});
  for (int32_t n = 3; n <= kFrames; ++n) {
    // Each frame is its page's frame with a few changes: the block moves, a stripe is redrawn.
    qvgan::Frame f = a.frames[static_cast<size_t>(n - 3)].pixels;
    qvgan::FillRect(f, 60 * n, 200, 120, 90, 0xFFFFFF);
    const qvgan::Frame noise = Patterned(static_cast<uint32_t>(n), 0);
    for (size_t i = 0; i < 800 * 40; ++i) f[800 * 500 + i] = noise[i];
    for (size_t i = 0; i < qvgan::kPixels; i += 997) f[i] = f[i] ^ 0x010101;  // lone changes
    a.frames.push_back({f, n - 2});
  }
  std::string error;
  ASSERT_TRUE(qvgan::WriteGan(a, host.files["R.Gan"], error)) << error;
  ASSERT_TRUE(sm.AnimPlayer().Load("R.Gan"));
  sm.AnimPlayer().Start(0);
  uint32_t t = 1000;
  // Twice through: the loop decodes frames 1 and 2 again and the deltas over them.
  for (int32_t step = 0; step < 2 * kFrames; ++step, t += 41) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(sm.StepAnimation(t));
    const int32_t n = step % kFrames + 1;
    ASSERT_EQ(sm.AnimPlayer().FrontFrameNumber(), n);
    const CSurface* page = sm.AnimPlayer().FrontPage();
    const qvgan::Frame& want = a.frames[static_cast<size_t>(n - 1)].pixels;
    for (int32_t y = 0; y < 600; ++y) {
      const uint32_t* wantRow = &want[static_cast<size_t>(y) * 800];
      if (std::memcmp(page->Row(y), wantRow, 800 * 4) == 0) continue;
      for (int32_t x = 0; x < 800; ++x) {
        ASSERT_EQ(PixelWord(*page, x, y), wantRow[x]) << "frame " << n << " at " << x << ", " << y;
      }
    }
  }
}

TEST(FrameAnimWriter, CountsAndRefusals) {
  struct Case {
    uint32_t count;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{0, {0}},
                        {0x7f, {0x7f}},
                        {0x80, {0x80, 0x80}},
                        {256, {0x81, 0x00}},
                        {0x7ffe, {0xff, 0xfe}},
                        {0x7fff, {0xff, 0xff, 0xff, 0x7f, 0, 0}},
                        {480000, {0xff, 0xff, 0x00, 0x53, 0x07, 0x00}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    qvgan::PutCount(out, c.count);
    EXPECT_EQ(out, c.bytes) << c.count;
  }
  std::vector<uint8_t> out;
  std::string error;
  qvgan::Animation a;
  a.commands.resize(qvgan::kMaxCommands + 1);
  EXPECT_FALSE(qvgan::WriteGan(a, out, error));
  a.commands.resize(qvgan::kMaxCommands);
  EXPECT_TRUE(qvgan::WriteGan(a, out, error)) << error;
  a.frames = {{qvgan::Frame(10), 0}};
  EXPECT_FALSE(qvgan::WriteGan(a, out, error));
  a.frames = {{qvgan::SolidFrame(1), 1}};
  EXPECT_FALSE(qvgan::WriteGan(a, out, error));
}

}  // namespace
