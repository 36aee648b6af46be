// The page operation log: the records the page operations leave, the saved block, and the replay
// that rebuilds the pages of a loaded game, pixel for pixel, from blocks good and bad.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "graphics/graphics_op_log.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"

namespace {

// Pictures made in memory, each load a fresh copy; missing names are reported like the picture
// data set does.
class PictureHost : public ScreenHost {
 public:
  std::map<std::string, std::function<std::unique_ptr<CSurface>()>> pictures;
  std::map<std::string, int> loads;
  std::vector<std::string> messages;

  std::unique_ptr<CSurface> LoadPicture(const std::string& name, bool) override {
    ++loads[name];
    auto it = pictures.find(name);
    if (it == pictures.end()) {
      messages.push_back(name);
      return nullptr;
    }
    return it->second();
  }
};

// A picture whose every pixel differs; with a plane when `alpha`, opaque in a disc.
std::unique_ptr<CSurface> Pattern(int w, int h, int seed, bool alpha) {
  auto s = std::make_unique<CSurface>();
  s->Create32(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s->Row(y) + x * 4;
      p[0] = static_cast<uint8_t>(x * 3 + seed);
      p[1] = static_cast<uint8_t>(y * 5 + seed * 7);
      p[2] = static_cast<uint8_t>((x ^ y) + seed * 13);
      p[3] = 255;
    }
  }
  if (alpha) {
    s->CreateAlphaPlane(w, h, true);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int dx = x - w / 2, dy = y - h / 2;
        const int d2 = dx * dx + dy * dy, r2 = (w / 2) * (w / 2);
        s->AlphaPlane()[y * w + x] = d2 < r2 / 2 ? 255 : d2 < r2 ? 128 : 0;
      }
    }
  }
  return s;
}

void AddPictures(PictureHost& host) {
  host.pictures["BG.ggp"] = [] { return Pattern(800, 600, 1, false); };
  host.pictures["SMALL.ggp"] = [] { return Pattern(640, 480, 2, false); };
  host.pictures["SPRITE.ggp"] = [] { return Pattern(64, 64, 3, true); };
}

// The first pixel where two pages differ, or an empty text.
std::string PageDifference(const CScreenManager& a, const CScreenManager& b, int page) {
  const CSurface* pa = a.GetPage(page);
  const CSurface* pb = b.GetPage(page);
  if (!pa || !pb) return (pa || pb) ? "page exists on one side only" : "";
  if (pa->Width() != pb->Width() || pa->Height() != pb->Height()) return "sizes differ";
  for (int y = 0; y < pa->Height(); ++y) {
    const uint8_t* ra = pa->Row(y);
    const uint8_t* rb = pb->Row(y);
    for (int x = 0; x < pa->Width() * 4; ++x) {
      if (ra[x] != rb[x]) {
        return "pixel (" + std::to_string(x / 4) + ", " + std::to_string(y) + ") byte " +
               std::to_string(x % 4) + ": " + std::to_string(ra[x]) + " against " +
               std::to_string(rb[x]);
      }
    }
  }
  return "";
}

class OpLog : public ::testing::Test {
 protected:
  void SetUp() override {
    AddPictures(host);
    sm.SetHost(&host);
    ASSERT_EQ(sm.CreateSurfaces(), 1);
  }
  const std::vector<GraphicsOpRecord>& Page(int page) { return sm.OpLog().Records(page); }

  // A second game whose pages hold other things, as after playing on: the replay must leave
  // nothing of them.
  void MakeOtherGame(CScreenManager& other) {
    other.SetHost(&host);
    ASSERT_EQ(other.CreateSurfaces(), 1);
    for (int page = 0; page < 8; ++page) {
      other.CreatePage(page, 800, 600);
      other.ClearPage(page, 40, 90, static_cast<uint8_t>(page * 20 + 5));
    }
  }

  // Saves this game's log, loads it into another game, and compares every page.
  void ExpectReplayRebuilds(int pages = 8) {
    const std::vector<uint8_t> block = sm.SaveGraphicsLog();
    ASSERT_FALSE(block.empty());
    CScreenManager other;
    MakeOtherGame(other);
    other.RestoreGraphicsLog(block.data(), block.size());
    for (int page = 0; page < pages; ++page) {
      if (!sm.GetPage(page)) continue;
      SCOPED_TRACE(page);
      EXPECT_EQ(PageDifference(sm, other, page), "");
    }
    // The replayed game's log is the saved one.
    EXPECT_EQ(other.SaveGraphicsLog(), block);
  }

  PictureHost host;
  CScreenManager sm;
};

TEST_F(OpLog, PageOperationsLeaveTheirRecords) {
  sm.CreatePage(3, 800, 600);
  ASSERT_EQ(Page(3).size(), 2u);
  EXPECT_EQ(Page(3)[0].kind, kOpPageSize);
  EXPECT_TRUE(rectutil::Equal(Page(3)[0].dst, {0, 0, 800, 600}));
  EXPECT_EQ(Page(3)[1].kind, kOpPageFill);
  EXPECT_EQ(Page(3)[1].colour, 0xFF000000u);

  sm.LoadPicture(4, "SMALL");  // a new page takes the picture's size
  ASSERT_EQ(Page(4).size(), 2u);
  EXPECT_TRUE(rectutil::Equal(Page(4)[0].dst, {0, 0, 640, 480}));
  EXPECT_EQ(Page(4)[1].kind, kOpPicture);
  EXPECT_EQ(Page(4)[1].Name(), "SMALL.ggp");
  sm.LoadPicture(3, "SMALL");  // an existing larger page keeps its size
  ASSERT_EQ(Page(3).size(), 2u);
  EXPECT_TRUE(rectutil::Equal(Page(3)[0].dst, {0, 0, 800, 600}));
  EXPECT_TRUE(rectutil::Equal(Page(3)[1].dst, {0, 0, 800, 600}));

  // Fills: one wholly inside a later one goes, one only overlapping stays; a clear leaves the
  // size and itself.
  sm.FillRect(3, 255, 0, 0, 10, 10, 20, 20, false);
  sm.FillRect(3, 0, 255, 0, 5, 5, 40, 40, false);
  sm.FillRect(3, 0, 0, 255, 30, 30, 40, 40, false);
  ASSERT_EQ(Page(3).size(), 4u);
  EXPECT_EQ(Page(3)[2].colour, 0xFF00FF00u);  // red, green, blue from the lowest byte
  sm.FillRect(3, 1, 2, 3, 0, 0, 10, 10, true);  // an invert records nothing
  EXPECT_EQ(Page(3).size(), 4u);
  sm.ClearPage(3, 1, 2, 3);
  ASSERT_EQ(Page(3).size(), 2u);
  EXPECT_EQ(Page(3)[1].kind, kOpPageFill);
  EXPECT_EQ(Page(3)[1].colour, 0xFF030201u);  // blue, green, red from the lowest byte
}

TEST_F(OpLog, CopiesHandTheirRecordsCutAndMoved) {
  sm.LoadPicture(2, "BG");
  sm.FillRect(0, 9, 9, 9, 60, 60, 10, 10, false);  // inside the copied area: covered
  sm.CopyRect(2, 200, 100, 100, 100, 0, 50, 50);
  const auto& p0 = Page(0);
  ASSERT_EQ(p0.size(), 1u);  // the fill went under the picture
  const GraphicsOpRecord& c = p0.back();
  EXPECT_EQ(c.kind, kOpPicture);
  EXPECT_TRUE(rectutil::Equal(c.dst, {50, 50, 150, 150}));
  EXPECT_TRUE(rectutil::Equal(c.src, {200, 100, 300, 200}));
  EXPECT_EQ(c.operation, kOpCopy);
  EXPECT_EQ(c.group, 1);

  sm.BlendRect(2, 0, 0, 10, 10, 1, 0, 0, 128);
  EXPECT_EQ(Page(1).back().Opacity(), 128);
  EXPECT_EQ(Page(1).back().operation, kOpBlend);
  const size_t before = Page(1).size();
  sm.OpLog().OnBlend(1, 0, 0, 10, 10, 2, 0, 0, 0);  // opacity 0 records nothing
  EXPECT_EQ(Page(1).size(), before);

  sm.OpLog().m_replaying = 1;  // nothing is recorded while a replay runs
  sm.ClearPage(2, 1, 1, 1);
  sm.OpLog().m_replaying = 0;
  EXPECT_EQ(Page(2).size(), 2u);
  EXPECT_EQ(Page(2)[1].kind, kOpPicture);
}

TEST_F(OpLog, TheBlockIsItsHeaderAndTheRecordsPageByPage) {
  // Pages 0 and 1 as the game starts leave no record: a game that has drawn nothing saves none.
  EXPECT_TRUE(sm.SaveGraphicsLog().empty());
  sm.CreatePage(3, 800, 600);
  sm.FillRect(3, 1, 2, 3, 0, 0, 10, 10, false);
  const std::vector<uint8_t> three = sm.SaveGraphicsLog();
  ASSERT_EQ(three.size(), 220u);
  ByteReader head(three);
  for (uint32_t want : {220u, 16u, 3u, 68u}) EXPECT_EQ(head.u32(), want);

  CScreenManager bare;
  EXPECT_TRUE(bare.SaveGraphicsLog().empty());
  bare.SetHost(&host);
  bare.LoadPicture(9, "SPRITE");
  bare.CreatePage(5, 10, 10);  // page 5 comes first in the block
  const std::vector<uint8_t> block = bare.SaveGraphicsLog();
  ASSERT_EQ(block.size(), 16u + 4 * 68);
  ByteReader in(block);
  EXPECT_EQ(in.u32(), 16u + 4 * 68);
  EXPECT_EQ(in.u32(), 16u);
  EXPECT_EQ(in.u32(), 4u);
  EXPECT_EQ(in.u32(), 68u);
  EXPECT_EQ(in.i32(), 5);
  in.seek(16 + 3 * 68);
  EXPECT_EQ(in.i32(), 9);
  EXPECT_EQ(in.i32(), kOpPicture);
  in.seek(16 + 3 * 68 + 52);
  EXPECT_EQ(in.fixedName(16), "SPRITE.ggp");
}

TEST_F(OpLog, ReplayLeavesNothingOfTheGameBeforeBesideASmallPictureOrOnPagesZeroAndOne) {
  sm.CreatePage(3, 800, 600);
  sm.LoadPicture(3, "SMALL");
  sm.LoadPicture(4, "BG");
  sm.FillRect(1, 10, 20, 30, 100, 100, 50, 50, false);
  ExpectReplayRebuilds();
}

TEST_F(OpLog, ReplayOfBlendsOfAreasMadeOfSeveralRecords) {
  // A page of an opaque fill with a picture over all of the blended area, blended at half onto
  // the screen: the fill under the picture must not darken the blend.
  sm.LoadPicture(0, "BG");
  sm.CreatePage(2, 400, 300);
  sm.ClearPage(2, 0, 0, 255);
  sm.LoadPicture(3, "SMALL");
  sm.CopyRect(3, 0, 0, 300, 200, 2, 50, 50);
  sm.BlendRect(2, 60, 60, 200, 100, 0, 20, 20, 128);
  sm.LoadPicture(6, "SPRITE");
  sm.AlphaBlendRect(6, 0, 0, 64, 64, 0, 600, 400, 100);
  sm.BlendRect(2, 0, 0, 100, 100, 1, 10, 10, 200);  // the fill and the picture, side by side
  ExpectReplayRebuilds();
}

TEST_F(OpLog, AnAlphaCopyOfAComposedPageReplaysItsTransparentPartsTransparent) {
  // A sprite composed on a black transparent page, alpha-copied onto the screen.
  sm.LoadPicture(0, "BG");
  sm.CreatePage(5, 200, 200);
  sm.LoadPicture(6, "SPRITE");
  sm.CopyRectAlpha(6, 0, 0, 64, 64, 5, 20, 20);
  sm.CopyRectAlpha(5, 0, 0, 200, 200, 0, 300, 200);
  const std::vector<uint8_t> block = sm.SaveGraphicsLog();
  CScreenManager other;
  MakeOtherGame(other);
  other.RestoreGraphicsLog(block.data(), block.size());
  EXPECT_EQ(PageDifference(sm, other, 5), "");
  const CSurface& live = *sm.GetPage(0);
  const CSurface& replayed = *other.GetPage(0);
  for (int y = 200; y < 400; y += 3) {
    for (int x = 300; x < 500; x += 3) {
      const uint8_t* a = live.Row(y) + x * 4;
      const uint8_t* b = replayed.Row(y) + x * 4;
      const bool inSprite = x >= 320 && x < 384 && y >= 220 && y < 284;
      for (int c = 0; c < 3; ++c) {
        // Outside the sprite the screen shows through exactly; inside, the page blended the
        // sprite once more than the replay does, which its opaque core shows within 2 levels.
        if (!inSprite) {
          ASSERT_EQ(a[c], b[c]) << x << ", " << y;
        } else if (sm.GetPage(6)->AlphaPlane()[(y - 220) * 64 + (x - 320)] == 255) {
          ASSERT_NEAR(a[c], b[c], 2) << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(OpLog, ReplayedPicturesLoadOnceAndMissingOnesAreReportedOnce) {
  host.pictures["GONE.ggp"] = [] { return Pattern(100, 100, 9, false); };
  sm.LoadPicture(2, "GONE");
  sm.CopyRect(2, 0, 0, 50, 50, 0, 0, 0);
  sm.CopyRect(2, 50, 50, 50, 50, 1, 0, 0);
  sm.LoadPicture(3, "BG");
  sm.CopyRect(3, 0, 0, 10, 10, 0, 100, 100);
  const std::vector<uint8_t> block = sm.SaveGraphicsLog();
  host.pictures.erase("GONE.ggp");
  host.loads.clear();
  CScreenManager other;
  other.SetHost(&host);
  ASSERT_EQ(other.CreateSurfaces(), 1);
  other.RestoreGraphicsLog(block.data(), block.size());
  EXPECT_EQ(host.loads["BG.ggp"], 1);
  EXPECT_EQ(host.loads["GONE.ggp"], 1);
  EXPECT_EQ(host.messages, std::vector<std::string>{"GONE.ggp"});
  EXPECT_EQ(PageDifference(sm, other, 3), "");
}

// A block of records written field by field, for the damaged blocks below.
struct BlockWriter {
  ByteWriter out;
  uint32_t count = 0;
  void Record(int32_t page, int32_t kind, GameRect dst, GameRect src, uint32_t colour,
              int32_t op, const char* name = "") {
    out.i32(page);
    out.i32(kind);
    for (int32_t v : {dst.left, dst.top, dst.right, dst.bottom}) out.i32(v);
    for (int32_t v : {src.left, src.top, src.right, src.bottom}) out.i32(v);
    out.u32(colour);
    out.i32(op);
    out.i32(0);
    out.fixedName(name, 16);
    ++count;
  }
  std::vector<uint8_t> Block(uint32_t claimedCount, int64_t totalDelta = 0, uint32_t header = 16,
                             uint32_t recordSize = 68) {
    ByteWriter b;
    b.u32(static_cast<uint32_t>(16 + out.size() + totalDelta));
    b.u32(header);
    b.u32(claimedCount);
    b.u32(recordSize);
    b.bytes(out.bytes().data(), out.size());
    return b.bytes();
  }
};

TEST_F(OpLog, DamagedBlocksReplayWhatIsWholeAndNeverReadOutside) {
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>(BlockWriter&)> make;
    bool pageRebuilt;  // page 2 shows the red fill
  };
  const std::vector<Case> cases = {
      {"more records claimed than held", [](BlockWriter& w) { return w.Block(1000); }, true},
      {"stated size past the block", [](BlockWriter& w) { return w.Block(w.count, 5000); }, true},
      {"cut inside a record",
       [](BlockWriter& w) {
         auto b = w.Block(w.count);
         b.resize(b.size() - 30);
         return b;
       },
       true},
      {"header size wrong", [](BlockWriter& w) { return w.Block(w.count, 0, 20); }, false},
      {"record size wrong", [](BlockWriter& w) { return w.Block(w.count, 0, 16, 64); }, false},
      {"shorter than a header",
       [](BlockWriter& w) {
         auto b = w.Block(w.count);
         b.resize(12);
         return b;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockWriter w;
    w.Record(2, kOpPageSize, {0, 0, 64, 32}, {0, 0, 64, 32}, 0xFFFFFFFF, 1);
    w.Record(2, kOpRectFill, {0, 0, 64, 32}, {0, 0, 64, 32}, 0xFF0000FF, 1);  // red
    w.Record(200, kOpPageSize, {0, 0, 10, 10}, {0, 0, 10, 10}, 0xFFFFFFFF, 1);
    w.Record(-1, kOpPageFill, {0, 0, 10, 10}, {0, 0, 10, 10}, 0xFFFFFFFF, 1);
    w.Record(6, kOpPageSize, {0, 0, 1 << 30, 1 << 30}, {}, 0xFFFFFFFF, 1);  // far too large
    w.Record(6, kOpPageSize, {5, 5, 5, -7}, {}, 0xFFFFFFFF, 1);             // no size at all
    w.Record(2, kOpRectFill, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {}, 0x8000FF00, 9);
    w.Record(2, kOpPicture, {-5, -5, INT32_MAX, 3}, {INT32_MAX, 0, 0, 0}, 0xFFFFFFFF, 6,
             "SPRITE.ggp");
    w.Record(2, 77, {0, 0, 1, 1}, {}, 0, 1);  // a kind no log writes
    w.Record(3, kOpPicture, {0, 0, 10, 10}, {0, 0, 10, 10}, 0xFFFFFFFF, 1,
             "NAME_WITHOUT_ITS_NUL");
    CScreenManager other;
    other.SetHost(&host);
    ASSERT_EQ(other.CreateSurfaces(), 1);
    const std::vector<uint8_t> block = c.make(w);
    other.RestoreGraphicsLog(block.data(), block.size());
    CSurface* p2 = other.GetPage(2);
    EXPECT_EQ(p2 != nullptr, c.pageRebuilt);
    if (p2) {
      EXPECT_EQ(p2->Width(), 64);
      // The red fill, then the green one blended at half.
      EXPECT_EQ(p2->Row(31)[63 * 4 + 2], 255 * 127 >> 8);
      EXPECT_EQ(p2->Row(31)[63 * 4 + 1], 255 * 128 >> 8);
    }
    EXPECT_EQ(other.GetPage(6), nullptr);
    EXPECT_EQ(other.OpLog().Records(2).size(), c.pageRebuilt ? 4u : 0u);
  }
}

}  // namespace
