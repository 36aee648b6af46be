// Rule transitions: masks written by the mask writer and read back, damaged masks, the scaling to
// the screen, the per-value states of the three types, the frames, and the transition driven by
// an effect host whose clock moves a fixed step on every read.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "graphics/rule_frame.h"
#include "graphics/rule_mask.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/canvas.h"
#include "tests/graphics/effect_host_fixture.h"
#include "tools/masks/mask_writer.h"

namespace {

TEST(RuleMask, WrittenMasksReadBackWhateverTheirWidthAndRowOrder) {
  for (int w : {1, 3, 4, 5, 801}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(w) + (topDown ? " top-down" : " bottom-up"));
      qvmask::Mask m(w, 7);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < w; ++x) m.At(x, y) = static_cast<uint8_t>(x * 31 + y * 7 + 1);
      const std::vector<uint8_t> file = qvmask::WriteMask(m, topDown);
      EXPECT_EQ(file.size(), 1078 + rule_mask::RowStride(w) * 7);
      rule_mask::Image read;
      ASSERT_TRUE(rule_mask::Read(file.data(), file.size(), read));
      EXPECT_EQ(read.width, w);
      EXPECT_EQ(read.height, 7);
      EXPECT_EQ(read.values, m.values);
    }
  }
}

TEST(RuleMask, DamagedOrForeignFilesAreNoMask) {
  qvmask::Mask m(10, 10, 9);
  const std::vector<uint8_t> good = qvmask::WriteMask(m);
  auto with = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  std::vector<uint8_t> cut = good;
  cut.resize(good.size() - 1);
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 1000);
  const std::string text = "this is not a picture at all, only words and words and words";
  std::vector<uint8_t> words(text.begin(), text.end());
  words.resize(1500, 'x');
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"a row short", cut},
      {"shorter than header and palette", headerOnly},
      {"width 0", with(18, 0)},
      {"negative width", with(18, -10)},
      {"height 0", with(22, 0)},
      {"huge width", with(18, 1 << 30)},
      {"huge height", with(22, -(1 << 30))},
      {"rows beyond the file", with(22, 11)},
      {"not a picture", words},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    rule_mask::Image out;
    EXPECT_FALSE(rule_mask::Read(bytes.data(), bytes.size(), out));
    EXPECT_TRUE(out.values.empty());
  }
}

TEST(RuleMask, ScalingToTheScreenIsNearestNeighbour) {
  std::vector<uint8_t> src(7 * 5);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> dst(800 * 600, 0xEE);
  CScreenManager::ScaleMask(src.data(), dst.data(), {0, 0, 7, 5}, 7, 800, 600);
  for (int y : {0, 119, 120, 599})
    for (int x : {0, 114, 115, 799}) EXPECT_EQ(dst[y * 800 + x], src[(y * 5 / 600) * 7 + x * 7 / 800]);
}

// The state of a pixel of mapped value v at progress acc.
uint16_t StateAt(int type, uint64_t acc, uint32_t d, uint32_t w, uint8_t v) {
  uint16_t s[256];
  rule_frame::States(type, acc, d, w, s);
  return s[v];
}

TEST(RuleStates, EachTypeChangesItsPixelsWhenItsPartSays) {
  using rule_frame::kNew;
  using rule_frame::kOld;
  // Soft: the brightest value blends from a quarter to half of the time, the darkest from half
  // to three quarters; value 0 never blends.
  EXPECT_EQ(StateAt(0, 250, 1000, 0, 255), 0);
  EXPECT_EQ(StateAt(0, 375, 1000, 0, 255), 127);
  EXPECT_EQ(StateAt(0, 500, 1000, 0, 255), 255);
  EXPECT_EQ(StateAt(0, 500, 1000, 0, 1), 1);
  EXPECT_EQ(StateAt(0, 740, 1000, 0, 1), 246);
  EXPECT_EQ(StateAt(0, 1000, 1000, 0, 0), 0);
  // Hard: a pixel switches when the threshold passes its value; 255 and 0 only at the end.
  EXPECT_EQ(StateAt(1, 500, 1000, 0, 127), kNew);
  EXPECT_EQ(StateAt(1, 500, 1000, 0, 128), kOld);
  EXPECT_EQ(StateAt(1, 1000, 1000, 0, 254), kNew);
  EXPECT_EQ(StateAt(1, 1000, 1000, 0, 255), kOld);
  EXPECT_EQ(StateAt(1, 1000, 1000, 0, 0), kOld);
  // Soft edge: value v starts at v x W and blends over D; 0 starts at once.
  EXPECT_EQ(StateAt(2, 99, 100, 10, 10), kOld);
  EXPECT_EQ(StateAt(2, 150, 100, 10, 10), 127);
  EXPECT_EQ(StateAt(2, 200, 100, 10, 10), kNew);
  EXPECT_EQ(StateAt(2, 50, 100, 10, 0), 127);
  EXPECT_EQ(StateAt(2, 40, 0, 10, 4), kNew);  // no blend time: a hard edge moving at W
  EXPECT_EQ(rule_frame::EndValue(2, 100, 10), 100u + 2550);
  // The invert flag reverses which end of the mask goes first, in every type.
  for (int type = 0; type < 3; ++type) {
    SCOPED_TRACE(type);
    auto before = [type](bool invert, uint8_t a, uint8_t b) {
      const uint8_t ma = rule_frame::Mapped(type, invert, a), mb = rule_frame::Mapped(type, invert, b);
      return type == 0 ? ma > mb : ma < mb;
    };
    EXPECT_TRUE(before(false, 250, 5));
    EXPECT_TRUE(before(true, 5, 250));
    EXPECT_EQ(rule_frame::Mapped(type, false, 0), 0);
    EXPECT_EQ(rule_frame::Mapped(type, true, 0), 0);
  }
}

void Noise(CSurface& s, int seed) {
  s.Create32(800, 600);
  std::mt19937 rng(seed);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800 * 4; ++x) s.Row(y)[x] = static_cast<uint8_t>(rng());
}

TEST(RuleFrames, EveryFrameIsThePixelFormulaOfEveryPixel) {
  CSurface oldPic, newPic, frame;
  Noise(oldPic, 1);
  Noise(newPic, 2);
  frame.Create32(800, 600);
  std::mt19937 rng(3);
  std::vector<uint8_t> mapped(800 * 600);
  for (size_t i = 0; i < mapped.size(); ++i) {
    // Noise in the top half, smooth rows below (so that blocks are skipped between frames).
    mapped[i] = i < mapped.size() / 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i / 800);
  }
  for (int type = 0; type < 3; ++type) {
    SCOPED_TRACE(type);
    rule_frame::Frames frames;
    ASSERT_TRUE(frames.Prepare(type, 1000, 3, mapped, oldPic, newPic));
    uint16_t states[256];
    for (uint64_t acc : {0u, 37u, 300u, 301u, 640u, 999u, 1000u, 1003u, 1700u, 5000u}) {
      rule_frame::States(type, acc, 1000, 3, states);
      frames.Compute(acc, frame, nullptr);
      for (int y = 0; y < 600; y += 7) {
        for (int x = 0; x < 800; ++x) {
          const uint32_t o = reinterpret_cast<const uint32_t*>(oldPic.Row(y))[x];
          const uint32_t n = reinterpret_cast<const uint32_t*>(newPic.Row(y))[x];
          const uint32_t want = rule_frame::Pixel(states[mapped[y * 800 + x]], o, n);
          const uint32_t got = reinterpret_cast<const uint32_t*>(frame.Row(y))[x];
          ASSERT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << "acc " << acc << " at " << x << ", " << y;
        }
      }
    }
  }
}

// The soft edge as its formulas read, pixel by pixel: old until the pixel's start m' x W, new
// once D has passed since, a blend of blue, green and red by ((acc - s) x 255) / D between.
uint32_t EdgePixel(uint64_t acc, uint32_t d, uint32_t w, uint8_t mapped, uint32_t o, uint32_t n) {
  const uint64_t start = uint64_t{mapped} * w;
  if (acc < start) return o;
  if (acc - start >= d) return n;
  const uint32_t a = static_cast<uint32_t>((acc - start) * 255 / d);
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((((n >> shift) & 0xFF) * a + ((o >> shift) & 0xFF) * (255 - a)) / 256) << shift;
  }
  return out;
}

// The heavy frames of the soft edge, as the benchmark runs them: a radial mask (few values a
// block, so that blocks and stretches are passed over) and noise (every block changes), frames
// 16 ms apart over the whole transition and 1 ms apart over its first 700 and last 400 ms, with
// every routine this processor runs side by side. Each checked frame is the formula at every
// pixel, in the frame and on the canvas, and every routine gives the plain routine's frame to
// the bit.
TEST(RuleFrames, SoftEdgeFramesOfEveryRoutineAreTheFormulaAtEveryPixel) {
  constexpr int kW = 800, kH = 48;
  CSurface oldPic, newPic;
  oldPic.Create32(kW, kH);
  newPic.Create32(kW, kH);
  std::mt19937 rng(7);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW * 4; ++x) {
      oldPic.Row(y)[x] = static_cast<uint8_t>(rng());
      newPic.Row(y)[x] = static_cast<uint8_t>(rng());
    }
  }
  std::vector<uint8_t> radial(kW * kH), noise(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int dx = x - kW / 2, dy = (y - kH / 2) * 12;
      radial[y * kW + x] = rule_frame::Mapped(
          2, false, static_cast<uint8_t>(255 - (dx * dx + dy * dy) * 255 / (400 * 400 + 288 * 288)));
      noise[y * kW + x] = rule_frame::Mapped(2, false, static_cast<uint8_t>(rng()));
    }
  }
  constexpr uint32_t kD = 1000, kEdge = 4;
  const uint64_t end = rule_frame::EndValue(2, kD, kEdge);
  using rule_frame::Kernel;
  std::vector<Kernel> kernels;
  for (Kernel k : {Kernel::kScalar, Kernel::kAvx2, Kernel::kAvx512}) {
    if (rule_frame::KernelRuns(k)) kernels.push_back(k);
  }
  for (const auto& [maskName, mask] : {std::pair{"radial", &radial}, std::pair{"noise", &noise}}) {
    for (uint64_t step : {1u, 16u}) {
      SCOPED_TRACE(std::string(maskName) + ", " + std::to_string(step) + " ms apart");
      std::vector<rule_frame::Frames> frames(kernels.size());
      std::vector<CSurface> shown(kernels.size());
      std::vector<plat::Canvas> canvases(kernels.size());
      for (size_t k = 0; k < kernels.size(); ++k) {
        frames[k].UseKernel(kernels[k]);
        ASSERT_TRUE(frames[k].Prepare(2, kD, kEdge, *mask, oldPic, newPic));
        shown[k].Create32(kW, kH);
      }
      int n = 0;
      for (uint64_t acc = step;; ++n) {
        for (size_t k = 0; k < kernels.size(); ++k) frames[k].Compute(acc, shown[k], &canvases[k]);
        const bool last = acc >= end;
        // At 1 ms every 31st frame, so that the checks fall on every phase of the weights.
        if (step == 16 || n % 31 == 0 || last) {
          for (int y = 0; y < kH; ++y) {
            const auto* o = reinterpret_cast<const uint32_t*>(oldPic.Row(y));
            const auto* nw = reinterpret_cast<const uint32_t*>(newPic.Row(y));
            const auto* plain = reinterpret_cast<const uint32_t*>(shown[0].Row(y));
            for (size_t k = 0; k < kernels.size(); ++k) {
              SCOPED_TRACE("routine " + std::to_string(static_cast<int>(kernels[k])));
              const auto* got = reinterpret_cast<const uint32_t*>(shown[k].Row(y));
              const auto* canvas = reinterpret_cast<const uint32_t*>(canvases[k].Row(y));
              for (int x = 0; x < kW; ++x) {
                const uint32_t want = EdgePixel(acc, kD, kEdge, (*mask)[y * kW + x], o[x], nw[x]);
                ASSERT_EQ(got[x] & 0xFFFFFF, want & 0xFFFFFF) << "acc " << acc << " at " << x << ", " << y;
                ASSERT_EQ(got[x], plain[x]) << "acc " << acc << " at " << x << ", " << y;
                ASSERT_EQ(canvas[x], got[x]) << "acc " << acc << " at " << x << ", " << y;
              }
            }
          }
        }
        if (last) break;
        acc += step == 1 && acc == 700 ? end - 400 - acc : step;
      }
    }
  }
}

// Masks from memory, as the data set "DATA" would give them.
using effect_test::StepHost;

class MaskHost : public ScreenHost {
 public:
  std::map<std::string, std::vector<uint8_t>> entries;
  int readies = 0;
  bool LoadDataEntry(const std::string& name, std::vector<uint8_t>& bytes) override {
    auto it = entries.find(name);
    if (it == entries.end()) return false;
    bytes = it->second;
    return true;
  }
  void SetReady() override { ++readies; }
};

class RuleTransitionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    effects.step = 5;
    qvmask::Mask ramp(80, 6);  // 0 at the left to 255 at the right, stretched to the screen
    ramp.HorizontalRamp();
    host.entries["RAMP.bin"] = qvmask::WriteMask(ramp);
    qvmask::Mask zero(4, 4, 0);
    host.entries["ZERO.bin"] = qvmask::WriteMask(zero);
    host.entries["BAD.bin"] = std::vector<uint8_t>(2000, 0x41);
    sm.SetHost(&host);
    sm.SetEffectHost(&effects);
    ASSERT_EQ(sm.CreateSurfaces(), 1);
    sm.ClearPage(1, 255, 255, 255);  // the new picture: white
    sm.ShowPage(0, 0, 0);            // the screen: black
  }
  int WhiteColumnsOfFrame(int row) const {
    int n = 0;
    for (int x = 0; x < 800; ++x) n += sm.FadeOverlay()->Row(row)[x * 4] == 255;
    return n;
  }
  bool ScreenWhite() const { return sm.GetPage(0)->Row(300)[400 * 4] == 255 && sm.GetPage(0)->Row(0)[0] == 255; }
  MaskHost host;
  StepHost effects;
  CScreenManager sm;
};

TEST_F(RuleTransitionRun, HalfwayTheHardEdgeStandsInTheMasksMiddleAndTheEndIsTheNewPicture) {
  // Without invert the bright right side goes first; at half time the threshold is 128.
  int atHalf = -1;
  uint32_t start = 0;
  effects.onPresent = [&](uint32_t now) {
    if (start == 0) start = now;
    if (atHalf < 0 && now - start >= 500) atHalf = WhiteColumnsOfFrame(300);
  };
  sm.RuleTransition(1, 1, 1000, 0, 0, "RAMP.bin");
  EXPECT_NEAR(atHalf, 400, 25);
  EXPECT_TRUE(ScreenWhite());
  EXPECT_EQ(sm.FadeOverlay(), nullptr);
  EXPECT_FALSE(sm.IsTransitionRunning());
  // The log has the copy onto the screen.
  EXPECT_EQ(sm.OpLog().Records(0).back().kind, kOpPageFill);
  EXPECT_EQ(sm.OpLog().Records(0).back().colour, 0xFFFFFFFFu);
}

TEST_F(RuleTransitionRun, InvertSendsTheDarkSideFirst) {
  int leftWhite = -1, rightWhite = -1;
  uint32_t start = 0;
  effects.onPresent = [&](uint32_t now) {
    if (start == 0) start = now;
    if (leftWhite < 0 && now - start >= 500) {
      leftWhite = sm.FadeOverlay()->Row(300)[20 * 4];
      rightWhite = sm.FadeOverlay()->Row(300)[780 * 4];
    }
  };
  sm.RuleTransition(1, 1, 1000, 1, 0, "RAMP.bin");
  EXPECT_EQ(leftWhite, 255);
  EXPECT_EQ(rightWhite, 0);
}

TEST_F(RuleTransitionRun, SoftHalfwayBlendsTheMasksBrightSide) {
  std::vector<int> atHalf;
  uint32_t start = 0;
  effects.onPresent = [&](uint32_t now) {
    if (start == 0) start = now;
    if (atHalf.empty() && now - start >= 375) {
      for (int x : {0, 200, 400, 600, 799}) atHalf.push_back(sm.FadeOverlay()->Row(10)[x * 4]);
    }
  };
  sm.RuleTransition(0, 1, 1000, 0, 0, "RAMP.bin");
  ASSERT_EQ(atHalf.size(), 5u);
  EXPECT_EQ(atHalf[0], 0);       // value 0: never blended
  EXPECT_LT(atHalf[1], 10);      // dark: not begun
  EXPECT_GT(atHalf[4], 100);     // bright: well on its way
  EXPECT_LT(atHalf[4], 160);
  EXPECT_TRUE(ScreenWhite());
}

TEST_F(RuleTransitionRun, WithoutTimeOrOnAClickTheNewPictureComesAtOnce) {
  sm.RuleTransition(2, 1, 0, 0, 0, "RAMP.bin");
  EXPECT_TRUE(effects.presents.empty());
  EXPECT_TRUE(ScreenWhite());
  sm.ClearPage(0, 0, 0, 0);
  effects.skipAtPoll = effects.polls + 3;
  const uint32_t before = effects.time;
  sm.RuleTransition(0, 1, 100000, 0, 0, "RAMP.bin");
  EXPECT_LT(effects.time - before, 1000u);
  EXPECT_TRUE(ScreenWhite());
}

TEST_F(RuleTransitionRun, AnAllZeroMaskChangesNothingUntilTheEndButTheEdgeTypeFadesIt) {
  std::vector<int> mid;
  uint32_t start = 0;
  effects.onPresent = [&](uint32_t now) {
    if (start == 0) start = now;
    if (now - start >= 500 && mid.size() < 1) mid.push_back(sm.FadeOverlay()->Row(5)[5 * 4]);
  };
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    sm.ClearPage(0, 0, 0, 0);
    mid.clear();
    start = 0;
    sm.RuleTransition(type, 1, 1000, 0, 0, "ZERO.bin");
    ASSERT_EQ(mid.size(), 1u);
    if (type == 2) {
      EXPECT_NEAR(mid[0], 127, 4);
    } else {
      EXPECT_EQ(mid[0], 0);
    }
    EXPECT_TRUE(ScreenWhite());
  }
}

TEST_F(RuleTransitionRun, AMissingOrBadMaskOrTypeDrawsNothingAndRecordsNothing) {
  const auto before = sm.OpLog().Records(0);
  for (const auto& [type, name] : std::vector<std::pair<int, std::string>>{
           {0, "GONE.bin"}, {1, "BAD.bin"}, {3, "RAMP.bin"}, {-1, "RAMP.bin"}}) {
    SCOPED_TRACE(name);
    sm.RuleTransition(type, 1, 1000, 0, 0, name);
    EXPECT_EQ(sm.GetPage(0)->Row(300)[400 * 4], 0);
    EXPECT_EQ(sm.FadeOverlay(), nullptr);
    EXPECT_EQ(sm.OpLog().Records(0).size(), before.size());
  }
  EXPECT_TRUE(effects.presents.empty());
  // Without a source page or a shown screen the command is completed here.
  sm.RuleTransition(1, 77, 1000, 0, 0, "RAMP.bin");
  sm.RuleTransition(1, -1, 1000, 0, 0, "RAMP.bin");
  EXPECT_EQ(host.readies, 2);
}

}  // namespace
