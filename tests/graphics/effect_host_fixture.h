#pragma once
// An effect host whose clock moves a fixed step on every read, with skip input at a chosen poll
// and a record of every present; and pictures whose pixels tell where they came from, so that a
// frame can be read back as "which pixel of which picture is shown here".

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/effect_host.h"

namespace effect_test {

class StepHost : public plat::EffectHost {
 public:
  uint32_t time = 1000;
  uint32_t step = 1;
  int polls = 0;
  int skipAtPoll = 0;  // 0: never
  std::vector<plat::Rect> presents;
  int repaints = 0;
  std::function<void(uint32_t)> onPresent;

  uint32_t Now() override { return time += step; }
  bool PollAdvance() override {
    time += step;
    ++polls;
    return skipAtPoll > 0 && polls >= skipAtPoll;
  }
  void Present(const plat::Rect& rect) override {
    presents.push_back(rect);
    if (onPresent) onPresent(time);
  }
  void Repaint(const plat::Rect&) override { ++repaints; }
  void TickSound() override {}
};

// A pixel of a coded picture: blue and green hold the low bytes of x and y, red the picture's
// tag (bits 4..7) and the high bits of x (0..1) and y (2..3).
struct Origin {
  int tag = -1;  // -1: not a coded pixel (black)
  int x = 0;
  int y = 0;
  bool operator==(const Origin& o) const { return tag == o.tag && x == o.x && y == o.y; }
};

inline void PaintCoded(CSurface& s, int tag) {
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width(); ++x) {
      row[x * 4 + 0] = static_cast<uint8_t>(x);
      row[x * 4 + 1] = static_cast<uint8_t>(y);
      row[x * 4 + 2] = static_cast<uint8_t>(tag << 4 | (x >> 8) | (y >> 8) << 2);
      row[x * 4 + 3] = 255;
    }
  }
}

inline Origin OriginAt(const CSurface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + x * 4;
  if (p[2] >> 4 == 0) return {};
  return {p[2] >> 4, p[0] | (p[2] & 3) << 8, p[1] | (p[2] >> 2 & 3) << 8};
}

constexpr int kNew = 1;  // the tag of the source page (page 1)
constexpr int kOld = 2;  // the tag of what the display page (page 0) showed before

// A screen manager with coded pages 0 (shown) and 1 on the stepping host.
class CodedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sm.CreateSurfaces(), 1);
    PaintCoded(*sm.GetPage(1), kNew);
    PaintCoded(*sm.GetPage(0), kOld);
    sm.ShowPage(0, 0, 0);
    sm.SetEffectHost(&host);
  }
  Origin At(int x, int y) const { return OriginAt(*sm.GetDisplaySurface(), x, y); }

  CScreenManager sm;
  StepHost host;
};

}  // namespace effect_test
