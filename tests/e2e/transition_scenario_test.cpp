// Transitions 0 to 27 run by the program from a scenario on the headless backend, judged from
// captures: at the end, and halfway through by the effect's clock (a capture due while an effect
// runs is taken at the first frame it shows from then on). The pictures are coded: every pixel
// tells which picture and which of its pixels it is, so a capture shows where each part came
// from: block sizes, strips, the halves' positions.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/png_writer.h"
#include "tests/e2e/e2e_support.h"

namespace {

constexpr int kNew = 1;
constexpr int kOld = 2;

struct Origin {
  int tag = 0;  // 0: black, not a picture's pixel
  int x = 0;
  int y = 0;
  bool operator==(const Origin& o) const { return tag == o.tag && x == o.x && y == o.y; }
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& os, const Origin& o) {
  return os << "{tag " << o.tag << ", " << o.x << ", " << o.y << "}";
}

// Blue and green: the low bytes of x and y; red: the tag (bits 4..7), the high bits of x (0, 1)
// and of y (2, 3).
std::vector<uint8_t> CodedPicture(int tag) {
  std::vector<uint8_t> bgrx(800 * 600 * 4);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      uint8_t* p = &bgrx[(static_cast<size_t>(y) * 800 + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(tag << 4 | x >> 8 | (y >> 8) << 2);
      p[3] = 255;
    }
  }
  return bgrx;
}

Origin OriginAt(const e2e::Picture& p, int x, int y) {
  const uint8_t* c = p.at(x, y);  // red, green, blue
  if (c[0] >> 4 == 0) return {};
  return {c[0] >> 4, c[2] | (c[0] & 3) << 8, c[1] | (c[0] >> 2 & 3) << 8};
}

// One game folder for the whole suite: the two coded pictures as GGP files.
class TransitionScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    env_ = new e2e::GameEnv();
    if (!env_->ok) return;
    for (const auto& [name, tag] : {std::pair<const char*, int>{"OLD", kOld}, {"NEW", kNew}}) {
      const std::string png = env_->dir / (std::string(name) + ".png");
      const std::vector<uint8_t> pixels = CodedPicture(tag);
      if (!WriteCanvasPng(png, pixels.data(), 800, 600, 800 * 4)) return;
      const e2e::RunResult r = e2e::Run(e2e::ToolPath("pictures/qvpic"),
                                        {"ggp", env_->game + "/GGD/" + name + ".ggp", "--from", png});
      if (r.exitCode != 0) return;
    }
    ready_ = true;
  }
  static void TearDownTestSuite() {
    delete env_;
    env_ = nullptr;
  }

  // Shows OLD, waits, then runs `transition` (a Transition instruction taking page 3, NEW);
  // captures at the given times after the transition's nominal start. The transition starts
  // kStart ms after start-up, give or take the few passes before it.
  static constexpr uint32_t kStart = 300;
  bool Run(const std::string& transition, const std::vector<uint32_t>& after,
           std::vector<e2e::Picture>& shots) {
    const std::string text = "start:\n"
                             "  LoadPicture 2, \"OLD\"\n"
                             "  LoadPicture 3, \"NEW\"\n"
                             "  Transition 0, 2, 0, 0, 800, 600, 0, 0, 0\n"
                             "  ShowPage 0, 0, 0\n"
                             "  Wait " + std::to_string(kStart - 10) + "\n"
                             "  " + transition + "\n"
                             "  Wait 100000\n"
                             "  EndGame\n";
    const std::string src = env_->dir / "START.txt";
    if (!e2e::WriteFile(src, text)) return false;
    const e2e::RunResult as =
        e2e::Run(e2e::ToolPath("isfasm/isfasm"), {src, env_->game + "/CHT/START.isf"});
    EXPECT_EQ(as.exitCode, 0) << as.err;
    std::vector<std::string> args = {"--headless", "--run-for", "20000"};
    for (size_t i = 0; i < after.size(); ++i) {
      args.push_back("--capture");
      args.push_back(std::to_string(kStart + after[i]) + "=" + (env_->dir / ("shot" + std::to_string(i) + ".png")));
    }
    args.push_back(env_->game);
    const e2e::RunResult run = env_->Quorvane(args, 60000);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    shots.assign(after.size(), {});
    for (size_t i = 0; i < after.size(); ++i) {
      if (!e2e::ReadPng(env_->dir / ("shot" + std::to_string(i) + ".png"), shots[i])) return false;
    }
    return run.exitCode == 0;
  }

  static e2e::GameEnv* env_;
  static bool ready_;
};

e2e::GameEnv* TransitionScenario::env_ = nullptr;
bool TransitionScenario::ready_ = false;

// Halfway by the effect's clock, and the end.
constexpr uint32_t kHalf = 500;
constexpr uint32_t kEnd = 1300;

bool ShowsWhole(const e2e::Picture& p, int tag) {
  for (int y = 0; y < 600; y += 3) {
    for (int x = 0; x < 800; x += 3) {
      if (!(OriginAt(p, x, y) == Origin{tag, x, y})) return false;
    }
  }
  return true;
}

// The tag of each line (row or column) of a picture, checked to be the same along the line.
std::vector<int> LineTags(const e2e::Picture& p, bool rows, int from, int to, int across0,
                          int across1) {
  std::vector<int> tags;
  for (int i = from; i < to; ++i) {
    const int first = (rows ? OriginAt(p, across0, i) : OriginAt(p, i, across0)).tag;
    for (int k = across0; k < across1; k += 7) {
      const Origin o = rows ? OriginAt(p, k, i) : OriginAt(p, i, k);
      EXPECT_EQ(o, (Origin{first, rows ? k : i, rows ? i : k})) << "line " << i << " at " << k;
      if (!(o == Origin{first, rows ? k : i, rows ? i : k})) return tags;
    }
    tags.push_back(first);
  }
  return tags;
}

// What each line (row or column) holds: 'N' all new, 'O' all old, 'M' some of each; every
// pixel must be its own picture's pixel at its own place.
std::string LineKinds(const e2e::Picture& p, bool rows) {
  const int lines = rows ? 600 : 800, across = rows ? 800 : 600;
  std::string kinds;
  for (int i = 0; i < lines; ++i) {
    int fresh = 0;
    for (int k = 0; k < across; ++k) {
      const int x = rows ? k : i, y = rows ? i : k;
      const Origin o = OriginAt(p, x, y);
      EXPECT_TRUE(o == (Origin{kNew, x, y}) || o == (Origin{kOld, x, y})) << x << ", " << y << ": " << o;
      if (!(o == (Origin{kNew, x, y}) || o == (Origin{kOld, x, y}))) return kinds;
      fresh += o.tag == kNew;
    }
    kinds += fresh == across ? 'N' : fresh == 0 ? 'O' : 'M';
  }
  return kinds;
}

TEST_F(TransitionScenario, DitherHalfwayHasDrawnHalfOfItsPhasesEachWhole) {
  ASSERT_TRUE(ready_);
  // 63 steps of 1000/64 ms, each copying one of the 64 phases of the 8 x 8 cells: halfway
  // about 33 phases are new, each in every cell, the others all old.
  std::vector<e2e::Picture> shots;
  ASSERT_TRUE(Run("Transition 2, 3, 0, 0, 800, 600, 1000, 0, 0", {kHalf, kEnd}, shots));
  int phasesNew = 0;
  for (int phase = 0; phase < 64; ++phase) {
    const int px = phase % 8, py = phase / 8;
    const int tag = OriginAt(shots[0], px, py).tag;
    for (int y = py; y < 600; y += 8) {
      for (int x = px; x < 800; x += 8) {
        ASSERT_EQ(OriginAt(shots[0], x, y), (Origin{tag, x, y})) << "phase " << phase;
      }
    }
    phasesNew += tag == kNew;
  }
  EXPECT_GE(phasesNew, 26);
  EXPECT_LE(phasesNew, 36);
  EXPECT_TRUE(ShowsWhole(shots[1], kNew));
}

TEST_F(TransitionScenario, WipesAndSweepsHalfwayHaveCoveredHalfTheScreenFromTheirSide) {
  ASSERT_TRUE(ready_);
  // Wipes (1 to 4) reveal whole lines from their side, in step with the clock; sweeps (5 to 8)
  // move a band of 16 lines, each line getting its phases one a frame, one line a frame over
  // S + 32 frames. Halfway: new lines, then at most one band of mixed ones, then old lines,
  // counted from the side the effect starts at; the new lines about half of them.
  for (int number = 1; number <= 8; ++number) {
    SCOPED_TRACE(number);
    std::vector<e2e::Picture> shots;
    ASSERT_TRUE(Run("Transition " + std::to_string(number + 2) + ", 3, 0, 0, 800, 600, 1000, 0, 0",
                    {kHalf, kEnd}, shots));
    const bool rows = number == 3 || number == 4 || number == 7 || number == 8;
    const bool fromStart = number % 2 == 1;
    std::string kinds = LineKinds(shots[0], rows);
    ASSERT_EQ(kinds.size(), rows ? 600u : 800u);
    if (!fromStart) kinds.assign(kinds.rbegin(), kinds.rend());
    const size_t newLines = kinds.find_first_not_of('N');
    const size_t band = kinds.find_first_not_of('M', newLines);
    ASSERT_NE(band, std::string::npos);
    EXPECT_EQ(kinds.find_first_not_of('O', band), std::string::npos) << kinds;
    EXPECT_LE(band - newLines, number <= 4 ? 0u : 16u) << kinds;
    // A sweep's frame c + 1, which completes line c + 1, comes at ((c + 16) x 1000) / (S + 32)
    // ms: halfway about S / 2 lines are complete too.
    const double half = (rows ? 600 : 800) / 2.0;
    EXPECT_GE(static_cast<double>(newLines), half * 0.85) << kinds;
    EXPECT_LE(static_cast<double>(newLines), half * 1.05) << kinds;
    EXPECT_TRUE(ShowsWhole(shots[1], kNew));
  }
}

TEST_F(TransitionScenario, MosaicsHalfwayShowBlocksOfSixteenOrSixtyFourAndEndWholeOrBlack) {
  ASSERT_TRUE(ready_);
  // Ten levels of 100 ms: halfway the mosaic in shows blocks of 16 (or 32), the mosaic out
  // blocks of 64 (or 32); sample 0 shows the top-left corner magnified, sample 1 each block's
  // centre.
  for (int number = 9; number <= 12; ++number) {
    SCOPED_TRACE(number);
    std::vector<e2e::Picture> shots;
    ASSERT_TRUE(Run("Transition " + std::to_string(number + 2) + ", 3, 0, 0, 800, 600, 1000, 0, 0",
                    {kHalf, kEnd}, shots));
    const bool in = number == 9 || number == 11;
    const int sample = number <= 10 ? 0 : 1;
    // The block size from the top-left block's extent.
    int block = 1;
    while (block < 800 && OriginAt(shots[0], block, 0) == OriginAt(shots[0], 0, 0)) ++block;
    if (in) {
      EXPECT_TRUE(block == 16 || block == 32) << block;
    } else {
      EXPECT_TRUE(block == 64 || block == 32) << block;
    }
    for (int y = 0; y < 600; y += 5) {
      for (int x = 0; x < 800; x += 3) {
        const int x0 = x / block * block, y0 = y / block * block;
        const Origin want = sample == 0 ? Origin{kNew, x / block, y / block}
                                        : Origin{kNew, std::min(x0 + block / 2, 799),
                                                 std::min(y0 + block / 2, 599)};
        ASSERT_EQ(OriginAt(shots[0], x, y), want) << x << ", " << y;
      }
    }
    if (in) {
      EXPECT_TRUE(ShowsWhole(shots[1], kNew));
    } else {
      for (int y = 0; y < 600; y += 50) {
        for (int x = 0; x < 800; x += 50) EXPECT_EQ(OriginAt(shots[1], x, y).tag, 0);
      }
    }
  }
}

TEST_F(TransitionScenario, BlindsHalfwayOpenEachPeriodFromItsStartOrBothEnds) {
  ASSERT_TRUE(ready_);
  // The rectangle (50, 50) - (750, 550), periods of 40 lines opened 8 at a time; outside it the
  // old picture stays.
  for (int number = 13; number <= 16; ++number) {
    SCOPED_TRACE(number);
    std::vector<e2e::Picture> shots;
    ASSERT_TRUE(Run("Transition " + std::to_string(number + 2) +
                        ", 3, 50, 50, 700, 500, 1000, 50, 50, 40, 8",
                    {kHalf, kEnd}, shots));
    const bool rows = number == 13 || number == 15;
    const int length = rows ? 500 : 700;
    const std::vector<int> tags = LineTags(shots[0], rows, 50, 50 + length, 50, rows ? 750 : 550);
    ASSERT_EQ(static_cast<int>(tags.size()), length);
    std::vector<int> head, tail;  // per period: lines open from its start, from its end
    for (int band = 0; band * 40 < length; ++band) {
      const int size = std::min(40, length - band * 40);
      int h = 0, t = 0;
      while (h < size && tags[band * 40 + h] == kNew) ++h;
      while (size == 40 && t < size - h && tags[band * 40 + size - 1 - t] == kNew) ++t;
      for (int i = h; i < size - t; ++i) ASSERT_EQ(tags[band * 40 + i], kOld) << band << ", " << i;
      head.push_back(h);
      tail.push_back(t);
    }
    if (number <= 14) {
      // Every period has opened the same number of 8-line strips from its start (the last one,
      // cut at the rectangle's end, as much as it has); halfway through the five frames of
      // 200 ms, three or four (the capture waits for the next frame).
      for (size_t b = 0; b < head.size(); ++b) {
        EXPECT_EQ(tail[b], 0);
        EXPECT_EQ(head[b], std::min(head[0], length - static_cast<int>(b) * 40)) << b;
      }
      EXPECT_TRUE(head[0] == 24 || head[0] == 32) << head[0];
    } else {
      // Strip A walks forward through the bands, strip B back from the last full band: earlier
      // bands have at least as much open at their start, later ones at their end.
      for (size_t b = 1; b < head.size(); ++b) EXPECT_LE(head[b], head[b - 1]) << b;
      for (size_t b = 1; b + 1 < tail.size(); ++b) EXPECT_GE(tail[b], tail[b - 1]) << b;
      EXPECT_GT(head.front(), head.back());
      EXPECT_GT(tail[tail.size() - 2], tail.front());
      for (size_t b = 0; b < head.size(); ++b) EXPECT_EQ(head[b] % 8, 0);
    }
    const Origin outside = OriginAt(shots[1], 20, 20);
    EXPECT_EQ(outside, (Origin{kOld, 20, 20}));
    EXPECT_EQ(OriginAt(shots[1], 760, 560), (Origin{kOld, 760, 560}));
    EXPECT_EQ(OriginAt(shots[1], 749, 549), (Origin{kNew, 749, 549}));
    EXPECT_EQ(LineTags(shots[1], rows, 50, 50 + length, 50, rows ? 750 : 550),
              std::vector<int>(length, kNew));
  }
}

TEST_F(TransitionScenario, SplitsAndSlidesHalfwayHaveMovedAQuarterOfTheScreen) {
  ASSERT_TRUE(ready_);
  // The rectangle named is not used: the whole screen moves. Halfway each half has moved
  // half x 1/2: 200 columns or 150 rows.
  for (int number = 22; number <= 25; ++number) {
    SCOPED_TRACE(number);
    std::vector<e2e::Picture> shots;
    ASSERT_TRUE(Run("Transition " + std::to_string(number + 2) + ", 3, 10, 10, 20, 20, 1000, 300, 300",
                    {kHalf, kEnd}, shots));
    const bool vertical = number >= 24;
    const int length = vertical ? 600 : 800;
    const int half = length / 2;
    const e2e::Picture& p = shots[0];
    auto at = [&](int along, int across) {
      return vertical ? OriginAt(p, across, along) : OriginAt(p, along, across);
    };
    auto origin = [&](int tag, int along, int across) {
      return vertical ? Origin{tag, across, along} : Origin{tag, along, across};
    };
    if (number == 22 || number == 24) {
      // The old halves have moved out by e, the new picture shows in the gap.
      const int e = at(0, 0).x + at(0, 0).y;  // old line e is now at line 0
      EXPECT_GE(e, half / 2 - 20);
      EXPECT_LE(e, half / 2 + 20);
      for (int a = 0; a < length; a += 3) {
        for (int c = 0; c < 1400 - length; c += 29) {
          const Origin want = a < half - e   ? origin(kOld, a + e, c)
                              : a < half + e ? origin(kNew, a, c)
                                             : origin(kOld, a - e, c);
          ASSERT_EQ(at(a, c), want) << a << ", " << c;
        }
      }
    } else {
      // The new halves have come in by e from each edge; the part shown first (the one at the
      // start) may be one frame ahead of the other.
      const int eStart = half - (vertical ? at(0, 0).y : at(0, 0).x);
      const int eEnd = (vertical ? at(length - 1, 0).y : at(length - 1, 0).x) - half + 1;
      EXPECT_GE(eStart, half / 2 - 20);
      EXPECT_LE(eStart, half / 2 + 20);
      EXPECT_LE(eStart - eEnd, 1);
      EXPECT_GE(eStart - eEnd, 0);
      for (int a = 0; a < length; a += 3) {
        for (int c = 0; c < 1400 - length; c += 29) {
          const Origin want = a < eStart            ? origin(kNew, a + half - eStart, c)
                              : a < length - eEnd ? origin(kOld, a, c)
                                                  : origin(kNew, a - length + eEnd + half, c);
          ASSERT_EQ(at(a, c), want) << a << ", " << c;
        }
      }
    }
    EXPECT_TRUE(ShowsWhole(shots[1], kNew));
  }
}

TEST_F(TransitionScenario, SoftWipesHalfwayFillTheirBandsInTurn) {
  ASSERT_TRUE(ready_);
  // Bands of 50 rows, the last starting at 500 ms: 26 with direction 0 opens the bottom band
  // first and each band from its top row; 27 with direction 1 opens from the top band (after
  // row 0, a band of its own), each band from its bottom row.
  for (int number : {26, 27}) {
    SCOPED_TRACE(number);
    const int direction = number == 26 ? 0 : 1;
    std::vector<e2e::Picture> shots;
    ASSERT_TRUE(Run("Transition " + std::to_string(number + 2) + ", 3, 0, 0, 800, 600, 1000, 0, 0, 0, 50, " +
                        std::to_string(direction) + ", 500",
                    {kHalf, kEnd}, shots));
    const std::vector<int> tags = LineTags(shots[0], true, 0, 600, 0, 800);
    ASSERT_EQ(tags.size(), 600u);
    std::vector<int> open;  // per band, in the order the bands open
    const int first = direction == 0 ? 0 : 1;
    for (int band = 0; band < 12; ++band) {
      const int top = first + band * 50;
      const int size = std::min(50, 600 - top);
      int n = 0;
      if (direction == 0) {
        while (n < size && tags[top + n] == kNew) ++n;
        for (int i = n; i < size; ++i) ASSERT_EQ(tags[top + i], kOld) << band << ", " << i;
      } else {
        while (n < size && tags[top + size - 1 - n] == kNew) ++n;
        for (int i = 0; i < size - n; ++i) ASSERT_EQ(tags[top + i], kOld) << band << ", " << i;
      }
      open.push_back(n);
    }
    if (direction == 1) {
      EXPECT_EQ(tags[0], kNew);
    }
    // Bands opening earlier are further on: down the screen for 26, up it for 27.
    const int earliest = direction == 0 ? 11 : 0;
    const int latest = direction == 0 ? 0 : 11;
    for (int band = 1; band < 12; ++band) {
      if (direction == 0) {
        EXPECT_GE(open[band], open[band - 1]) << band;
      } else {
        EXPECT_LE(open[band], open[band - 1]) << band;
      }
    }
    EXPECT_GE(open[earliest], 40);
    EXPECT_LE(open[latest], 5);
    EXPECT_TRUE(ShowsWhole(shots[1], kNew));
  }
}

TEST_F(TransitionScenario, CrossFadeHalfwayMixesBothPicturesEvenly) {
  ASSERT_TRUE(ready_);
  // The coded pictures differ only in red (the tag: 0x20 old, 0x10 new): halfway every pixel
  // holds about half of each, the checkerboard's two halves at most a frame apart.
  std::vector<e2e::Picture> shots;
  ASSERT_TRUE(Run("Transition 19, 3, 0, 0, 800, 600, 1000, 0, 0", {kHalf, kEnd}, shots));
  for (int y = 0; y < 600; y += 7) {
    for (int x = 0; x < 800; x += 5) {
      const uint8_t* c = shots[0].at(x, y);
      const int hi = x >> 8 | (y >> 8) << 2;
      ASSERT_GE(c[0], 0x15 + hi) << x << ", " << y;
      ASSERT_LE(c[0], 0x1B + hi) << x << ", " << y;
      ASSERT_EQ(c[1], y & 255);
      ASSERT_EQ(c[2], x & 255);
    }
  }
  EXPECT_TRUE(ShowsWhole(shots[1], kNew));
}

}  // namespace
