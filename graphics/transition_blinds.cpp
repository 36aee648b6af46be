// Transitions 13 to 16: blinds. The rectangle is cut along one axis into periods; every frame
// copies strips of a few lines of each period, through a region, into the display page and
// shows only those strips. 13 and 14 open each period from its start; 15 and 16 walk one strip
// from the first period to the last and another from the last to the first. Neither looks at
// skip input.

#include <algorithm>
#include <cstdint>

#include "core/game_rect.h"
#include "graphics/screen_manager.h"

namespace {

// Strips along the axis, as rectangles of the display page.
struct StripRegion {
  const TransitionScratch& s;
  bool rows;
  int32_t length;  // the axis length L
  plat::Region region;

  // Lines [from, from + count) of the axis, cut to [0, L).
  void Add(int64_t from, int64_t count) {
    const int64_t lo = std::max<int64_t>(from, 0);
    const int64_t hi = std::min<int64_t>(from + count, length);
    if (hi <= lo) return;
    const int32_t a = static_cast<int32_t>(lo);
    const int32_t b = static_cast<int32_t>(hi);
    if (rows) {
      region.Add({s.dstX, s.dstY + a, s.dstX + s.width, s.dstY + b});
    } else {
      region.Add({s.dstX + a, s.dstY, s.dstX + b, s.dstY + s.height});
    }
  }
};

int64_t CeilDiv(int64_t a, int64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

}  // namespace

void CScreenManager::CopyScratchRegion(const plat::Region& region) {
  CSurface* src = GetPage(m_scratch.srcPage);
  CSurface* display = GetDisplaySurface();
  if (!src || !display || region.IsEmpty()) return;
  src->BlitToSurface(*display,
                     {m_scratch.srcLeft, m_scratch.srcTop, m_scratch.srcRight, m_scratch.srcBottom},
                     {m_scratch.dstX, m_scratch.dstY}, &region);
}

void CScreenManager::PresentScratchRegion(plat::Canvas* dc, const plat::Region& region) {
  const plat::Rect whole{m_scratch.dstX, m_scratch.dstY, m_scratch.dstX + m_scratch.width,
                         m_scratch.dstY + m_scratch.height};
  const std::vector<plat::Rect> pieces = region.Pieces(whole);
  if (pieces.empty()) return;
  if (dc) {
    for (const plat::Rect& p : pieces) {
      Present(*dc, {p.left, p.top, p.right, p.bottom}, {p.left - m_scrollX, p.top - m_scrollY});
    }
  }
  const plat::Rect b = region.Bounds();
  EffectPresent({b.left - m_scrollX, b.top - m_scrollY, b.right - m_scrollX, b.bottom - m_scrollY});
}

void CScreenManager::EffectBlinds(plat::Canvas* dc, int32_t duration, int32_t period,
                                  int32_t step, bool rows) {
  const int32_t length = rows ? m_scratch.height : m_scratch.width;
  if (period < 1 || length < 1) return;
  if (period < step || step < 1) step = 1;
  const int64_t frames = CeilDiv(period, step);
  const int64_t frameTime = std::max(duration, 0) / frames;
  const uint32_t start = EffectNow();
  for (int64_t g = 0; g < frames; ++g) {
    const int64_t offset = g * step;
    if (offset >= length) {
      // No frame from here on has a strip inside the rectangle (a period longer than it):
      // only the time is left.
      WaitUntil(start + static_cast<uint32_t>(frames * frameTime));
      break;
    }
    // The last frame of a period opens only what is left of it.
    const int64_t size = (g + 1) * step > period ? period - offset : step;
    StripRegion strips{m_scratch, rows, length, {}};
    for (int64_t m = offset; m < length; m += period) {
      strips.Add(m, m + step > length ? length - m : size);
    }
    CopyScratchRegion(strips.region);
    PresentScratchRegion(dc, strips.region);
    WaitUntil(start + static_cast<uint32_t>((g + 1) * frameTime));
  }
  CopyScratchBlock(0, 0, m_scratch.width, m_scratch.height);
}

void CScreenManager::EffectBlinds2(plat::Canvas* dc, int32_t duration, int32_t period,
                                   int32_t step, bool rows) {
  const int32_t length = rows ? m_scratch.height : m_scratch.width;
  if (period < 1 || length < 1) return;
  if (step > period || step < 1) step = 1;
  const int64_t k = CeilDiv(period, step);
  const int64_t bands = CeilDiv(length, period);
  const int64_t passes = k % 2 + k / 2;
  const int64_t frameTime = std::max(duration, 0) / (bands * passes);
  const uint32_t start = EffectNow();
  int64_t frame = 0;
  for (int64_t j = 0; j < passes; ++j) {
    const int64_t a0 = j * step;
    const int64_t b0 = bands * period - (j + 1) * step;
    // With a period longer than the rectangle (one band), strip A has left it and strip B,
    // walking back from the period's end, has not reached it yet: skip to B's first pass
    // inside, keeping the clock.
    const int64_t lowestB = b0 - (bands - 1) * period;
    if (a0 >= length && lowestB >= length) {
      j = (period - length) / step;
      frame = j * bands;
      WaitUntil(start + static_cast<uint32_t>(std::min(frame, bands * passes) * frameTime));
      --j;
      continue;
    }
    int64_t a = a0;
    int64_t b = b0;
    for (int64_t band = 0; band < bands; ++band) {
      StripRegion strips{m_scratch, rows, length, {}};
      strips.Add(a, step);
      strips.Add(b, step);
      CopyScratchRegion(strips.region);
      PresentScratchRegion(dc, strips.region);
      a += period;
      b -= period;
      ++frame;
      WaitUntil(start + static_cast<uint32_t>(frame * frameTime));
    }
  }
  WaitUntil(start + static_cast<uint32_t>(bands * passes * frameTime));
  CopyScratchBlock(0, 0, m_scratch.width, m_scratch.height);
}
