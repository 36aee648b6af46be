// Transitions 0 to 8: the random dither in 8 x 8 phases, the wipes and the sweeps with 16
// interleaved phases. They write straight into the display page through the scratch's pixel
// addresses and present only what changed.

#include <algorithm>
#include <cstring>

#include "graphics/screen_manager.h"
#include "graphics/transition_pixels.h"
#include "core/game_rect.h"

namespace {

using transition_pixels::ScratchPixels;

// The k-th (from 1) entry of `used` that is not set, counting in ascending order.
int PickUnused(const bool* used, int size, int k) {
  // The count drops only on free entries: with entry 0 used and k = 2, the result is 2. It is -1
  // when fewer than k entries are free.
  for (int i = 0; i < size; ++i) {
    if (!used[i] && --k == 0) return i;
  }
  return -1;
}

// Callers multiply in 64 bits before the division, so long durations do not overflow. The unsigned
// sum wraps together with the 32-bit clock.
uint32_t Deadline(uint32_t start, int64_t numerator, int64_t denominator) {
  return start + static_cast<uint32_t>(numerator / denominator);
}

}  // namespace

// `pageRect` is in page coordinates and `point` is its top left corner in the window. A null
// canvas skips the blit but still presents the window area, for callers that have already written
// those pixels to the canvas.
void CScreenManager::PresentFrame(plat::Canvas* dc, const GameRect& pageRect, ScreenPoint point) {
  if (rectutil::IsEmpty(pageRect)) return;
  if (dc) Present(*dc, pageRect, point);
  EffectPresent({point.x, point.y, point.x + (pageRect.right - pageRect.left),
                 point.y + (pageRect.bottom - pageRect.top)});
}

void CScreenManager::PresentScratchRect(plat::Canvas* dc, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom) {
  // The bounds count from the corner of the clipped rectangle. With dstX 100, left 8 and a
  // horizontal scroll of 50, the page column is 108 and the window column 58.
  if (right <= left || bottom <= top) return;
  const GameRect pageRect{m_scratch.dstX + left, m_scratch.dstY + top, m_scratch.dstX + right,
                          m_scratch.dstY + bottom};
  PresentFrame(dc, pageRect, {pageRect.left - m_scrollX, pageRect.top - m_scrollY});
}

// The same offsets are applied to the source and destination corners, so a block lands where it
// belongs in the finished picture. An empty block does nothing.
void CScreenManager::CopyScratchBlock(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  CSurface* src = GetPage(m_scratch.srcPage);
  CSurface* display = GetDisplaySurface();
  if (!src || !display || right <= left || bottom <= top) return;
  display->CopyRect({m_scratch.dstX + left, m_scratch.dstY + top}, *src,
                    {m_scratch.srcLeft + left, m_scratch.srcTop + top, m_scratch.srcLeft + right,
                     m_scratch.srcTop + bottom});
}

void CScreenManager::RepaintScratchRect() {
  const GameRect r = ToWindow({m_scratch.dstX, m_scratch.dstY, m_scratch.dstX + m_scratch.width,
                               m_scratch.dstY + m_scratch.height});
  const GameRect cut = rectutil::Intersect(r, ScreenRect);
  if (!rectutil::IsEmpty(cut)) EffectRepaint(cut);
}

void CScreenManager::EffectDither(plat::Canvas* dc, uint32_t duration) {
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;
  const ScratchPixels px(*this);
  const int64_t d = duration;
  const uint32_t start = EffectNow();
  int draws[64];
  // The k-th draw lies in 1 to 64 - k, exactly the number of cells still free at phase k, so
  // PickUnused finds one each time.
  for (int k = 0; k < 64; ++k) draws[k] = Env().Random() % (64 - k) + 1;
  bool done[64] = {};
  for (int k = 0; k < 63; ++k) {
    // Phase k waits for k/64 of the duration: with 640 ms, phase 0 starts at once and phase 5 at
    // 50 ms.
    WaitUntil(Deadline(start, k * d, 64));
    const int cell = PickUnused(done, 64, draws[k]);
    if (cell < 0) break;
    done[cell] = true;
    const int cx = cell % 8;
    const int cy = cell / 8;
    // One cell stands for the same pixel in each 8 x 8 block: cell 13 gives column 5 and row 1,
    // then every eighth one from there.
    for (int32_t row = cy; row < h; row += 8) {
      for (int32_t col = cx; col < w; col += 8) px.Copy(col, row);
    }
    PresentScratchRect(dc, 0, 0, w, h);
    if (EffectSkip()) break;
  }
  // The last cell only ever appears with the whole picture, at 63/64 of the time.
  WaitUntil(Deadline(start, 63 * d, 64));
  CopyScratchBlock(0, 0, w, h);
  PresentScratchRect(dc, 0, 0, w, h);
}

namespace {

// The shared loop of the two wipes over `size` columns or rows; `strip(from, to)` copies and
// presents lines [from, to) counted from the start edge.
template <typename Strip, typename Whole>
void RunWipe(CScreenManager& sm, uint32_t duration, int32_t size, int direction, Strip strip,
             Whole whole) {
  // The duration is a divisor below, so 0 becomes 1.
  const uint64_t d = duration == 0 ? 1 : duration;
  const uint64_t s = static_cast<uint64_t>(size);
  const uint32_t start = sm.EffectNow();
  int64_t b = 0;
  while (b < size) {
    const uint64_t target = static_cast<uint32_t>(sm.EffectNow() - start) * s / d;
    int64_t e;
    if (static_cast<uint64_t>(b + 8) < target) {
      e = b + 8;  // at most 8 lines a frame beyond the previous position
    } else {
      e = static_cast<int64_t>(static_cast<uint32_t>(sm.EffectNow() - start) * s / d);
    }
    // Until the clock has earned a new line, nothing is copied and the loop just reads the time
    // and the skip input again.
    if (e > b) {
      // The cap and a late clock can both point past the last line.
      e = std::min<int64_t>(e, size);
      if (direction == 1) {
        strip(static_cast<int32_t>(b), static_cast<int32_t>(e));
      } else {
        strip(static_cast<int32_t>(size - e), static_cast<int32_t>(size - b));
      }
      b = e;
    }
    if (sm.EffectSkip()) {
      whole();
      break;
    }
  }
}

}  // namespace

// Direction 1 opens from the left edge, any other value from the right.
void CScreenManager::EffectWipeH(plat::Canvas* dc, uint32_t duration, int direction) {
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;
  RunWipe(
      *this, duration, w, direction,
      [&](int32_t from, int32_t to) {
        CopyScratchBlock(from, 0, to, h);
        PresentScratchRect(dc, from, 0, to, h);
      },
      [&] {
        CopyScratchBlock(0, 0, w, h);
        PresentScratchRect(dc, 0, 0, w, h);
      });
  RepaintScratchRect();
}

// The wipe of EffectWipeH with rows as lines: direction 1 opens from the top, any other value from
// the bottom.
void CScreenManager::EffectWipeV(plat::Canvas* dc, uint32_t duration, int direction) {
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;
  RunWipe(
      *this, duration, h, direction,
      [&](int32_t from, int32_t to) {
        CopyScratchBlock(0, from, w, to);
        PresentScratchRect(dc, 0, from, w, to);
      },
      [&] {
        CopyScratchBlock(0, 0, w, h);
        PresentScratchRect(dc, 0, 0, w, h);
      });
  RepaintScratchRect();
}

namespace {

// The phase bookkeeping of the sweeps: per class (line index mod 16) which of its 16 phases
// were used in the current round.
struct SweepPhases {
  explicit SweepPhases(ScreenHost& host) : env(host) {}
  ScreenHost& env;
  bool used[16][16] = {};
  int count[16] = {};

  int Next(int32_t line) {
    const int q = line % 16;
    // Picks among the phases this class has left. The count goes back to 0 on reaching 16, so the
    // divisor is at least 1 and a free phase exists.
    const int k = env.Random() % (16 - count[q]) + 1;
    const int p = PickUnused(used[q], 16, k);
    used[q][p] = true;
    if (++count[q] == 16) {
      count[q] = 0;
      std::fill(std::begin(used[q]), std::end(used[q]), false);
    }
    return p;
  }
};

// The band of frame c: lines [lo, hi) of `size`.
void SweepBand(int32_t c, int32_t size, int direction, int32_t& lo, int32_t& hi) {
  // The band is 16 lines wide and clipped to the rectangle. With size 100 and c = 10 it is 10 to
  // 26, or 74 to 90 in the other direction; at c = -16 it is empty.
  if (direction == 1) {
    lo = std::max(c, 0);
    hi = std::min(size, c + 16);
  } else {
    lo = std::max(0, size - c - 16);
    hi = std::min(size, size - c);
  }
}

}  // namespace

void CScreenManager::EffectSweepH(plat::Canvas* dc, uint32_t duration, int direction) {
  const int32_t w = m_scratch.width;  // lines are columns
  const int32_t h = m_scratch.height;
  const ScratchPixels px(*this);
  SweepPhases phases(Env());
  const uint32_t start = EffectNow();
  // Each column stays in the band for 16 consecutive frames, and the next column of its class
  // enters only after it has left. Its 16 draws thus form one full round of phases, and it is
  // complete when the band moves on. Starting later than -15 would leave the first columns short
  // of phases.
  for (int32_t c = -16; c < w; ++c) {
    int32_t lo, hi;
    SweepBand(c, w, direction, lo, hi);
    for (int32_t line = lo; line < hi; ++line) {
      // The phase is the first row copied, and every sixteenth row follows: phase 3 copies rows 3,
      // 19, 35 and so on.
      for (int32_t row = phases.Next(line); row < h; row += 16) px.Copy(line, row);
    }
    if (hi > lo) PresentScratchRect(dc, lo, 0, hi, h);
    // With w = 800 and a duration of 832 ms, frame c ends at c + 16 ms, so the last one ends at
    // 815 ms, a little before the full time.
    WaitUntil(Deadline(start, (int64_t{c} + 16) * duration, int64_t{w} + 32));
  }
  CopyScratchBlock(0, 0, w, h);
  RepaintScratchRect();
}

// The axes of EffectSweepH are swapped: the band moves over rows and the phase chooses the columns
// within each row. The frame count and the deadlines follow the height instead of the width.
void CScreenManager::EffectSweepV(plat::Canvas* dc, uint32_t duration, int direction) {
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;  // lines are rows
  const ScratchPixels px(*this);
  SweepPhases phases(Env());
  const uint32_t start = EffectNow();
  for (int32_t c = -16; c < h; ++c) {
    int32_t lo, hi;
    SweepBand(c, h, direction, lo, hi);
    for (int32_t line = lo; line < hi; ++line) {
      for (int32_t col = phases.Next(line); col < w; col += 16) px.Copy(col, line);
    }
    if (hi > lo) PresentScratchRect(dc, 0, lo, w, hi);
    WaitUntil(Deadline(start, (int64_t{c} + 16) * duration, int64_t{h} + 32));
  }
  CopyScratchBlock(0, 0, w, h);
  RepaintScratchRect();
}
