// Transitions 9 to 12: block mosaics. The picture is shown in square blocks of one colour whose
// size halves (in, from one block down to blocks of 2) or doubles (out, up to one block and then
// black) at equal steps of the duration.

#include <algorithm>
#include <cstring>

#include "core/game_rect.h"
#include "graphics/screen_manager.h"
#include "graphics/transition_pixels.h"

namespace {

// The levels: n, the smallest with 2^n >= max(width, height) (at least 1), each lasting an
// n-th of the duration.
struct MosaicLevels {
  int32_t count = 1;
  uint32_t time = 0;
  MosaicLevels(const TransitionScratch& s, uint32_t duration) {
    for (int32_t m = std::max(s.width, s.height) - 1; m > 1; m /= 2) ++count;
    time = duration / static_cast<uint32_t>(count);
  }
};

}  // namespace

void CScreenManager::DrawMosaicLevel(int32_t block, int32_t sample) {
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;
  const transition_pixels::ScratchPixels px(*this);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int32_t y0 = 0, j = 0; y0 < h; y0 += block, ++j) {
    // The first row of each block row is filled block by block; the rest are copies of it.
    uint8_t* first = px.Dest(0, y0);
    for (int32_t x0 = 0, i = 0; x0 < w; x0 += block, ++i) {
      uint8_t colour[4];
      if (sample == 0) {
        px.Source(i, j, colour);  // the block's own indices: the top-left corner magnified
      } else {
        px.Source(std::min(x0 + block / 2, w - 1), std::min(y0 + block / 2, h - 1), colour);
      }
      const int32_t end = std::min(x0 + block, w);
      for (int32_t x = x0; x < end; ++x) std::memcpy(first + static_cast<size_t>(x) * 4, colour, 4);
    }
    const int32_t rows = std::min(block, h - y0);
    for (int32_t r = 1; r < rows; ++r) std::memcpy(px.Dest(0, y0 + r), first, rowBytes);
  }
}

void CScreenManager::EffectMosaicIn(plat::Canvas* dc, uint32_t duration, int32_t sample) {
  const MosaicLevels levels(m_scratch, duration);
  const uint32_t start = EffectNow();
  uint32_t drawn = 0;
  // The dispatcher shows the whole picture afterwards, also when a click cut this short.
  for (int64_t block = int64_t{1} << levels.count; block > 1; block /= 2) {
    if (EffectSkip()) return;
    DrawMosaicLevel(static_cast<int32_t>(block), sample);
    PresentScratchRect(dc, 0, 0, m_scratch.width, m_scratch.height);
    WaitUntil(start + ++drawn * levels.time);
  }
}

void CScreenManager::EffectMosaicOut(plat::Canvas* dc, uint32_t duration, int32_t sample) {
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;
  const MosaicLevels levels(m_scratch, duration);
  const uint32_t start = EffectNow();
  if (!EffectSkip()) {
    int64_t block = 1;
    uint32_t k = 0;
    do {
      WaitUntil(start + ++k * levels.time);
      block *= 2;
      DrawMosaicLevel(static_cast<int32_t>(block), sample);
      PresentScratchRect(dc, 0, 0, w, h);
    } while ((block < w || block < h) && !EffectSkip());
  }
  // The picture ends black, also after a click.
  if (CSurface* display = GetDisplaySurface()) {
    display->FillRectRgb({m_scratch.dstX, m_scratch.dstY, m_scratch.dstX + w, m_scratch.dstY + h},
                         0, 0, 0);
  }
}
