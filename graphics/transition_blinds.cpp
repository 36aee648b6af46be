// Transitions 13 to 16: blinds. The rectangle is cut along one axis into periods; every frame
// copies strips of a few lines of each period into the display page and shows only those
// strips. 13 and 14 open each period from its start; 15 and 16 walk one strip
// from the first period to the last and another from the last to the first. Neither looks at
// skip input.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/game_rect.h"
#include "graphics/screen_manager.h"
#include "graphics/transition_pixels.h"
#include "platform/canvas.h"

namespace {

int64_t CeilDiv(int64_t a, int64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

}  // namespace

void CScreenManager::BlindStrips::Add(int64_t from, int64_t count) {
  const int64_t lo = std::max<int64_t>(from, 0);
  const int64_t hi = std::min<int64_t>(from + count, length);
  if (hi > lo) spans.push_back({static_cast<int32_t>(lo), static_cast<int32_t>(hi)});
}

void CScreenManager::ShowStrips(plat::Canvas* dc, const BlindStrips& strips, bool rows) {
  if (strips.spans.empty()) return;
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;
  int32_t first = strips.spans.front().first;
  int32_t last = strips.spans.front().second;
  for (const auto& [a, b] : strips.spans) {
    first = std::min(first, a);
    last = std::max(last, b);
  }
  // While a transition runs, presenting is a plain blit of the display page, so only the
  // strips change on the page and in the window.
  if (rows) {
    for (const auto& [a, b] : strips.spans) {
      CopyScratchBlock(0, a, w, b);
      const GameRect pageRect{m_scratch.dstX, m_scratch.dstY + a, m_scratch.dstX + w,
                              m_scratch.dstY + b};
      if (dc) Present(*dc, pageRect, {pageRect.left - m_scrollX, pageRect.top - m_scrollY});
    }
    PresentScratchRect(nullptr, 0, first, w, last);
    return;
  }
  // Narrow columns: row by row, each row's pieces to the page and on to the window while they
  // are at hand, instead of a pass over every row for every strip.
  const plat::PaletteEntry* palette = transition_pixels::PaletteOf(GetPage(m_scratch.srcPage));
  const bool eight = m_scratch.srcBytesPerPixel == 1;
  const int32_t windowX = m_scratch.dstX - m_scrollX;
  // Strips are a few pixels wide: fixed 4-byte copies, no call per strip.
  auto copyPixels = [](uint8_t* d, const uint8_t* s, int32_t n) {
    for (int32_t k = 0; k < n; ++k) std::memcpy(d + 4 * k, s + 4 * k, 4);
  };
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = m_scratch.srcPixels + static_cast<ptrdiff_t>(row) * m_scratch.srcStride;
    uint8_t* dst = m_scratch.dstPixels + static_cast<ptrdiff_t>(row) * m_scratch.dstStride;
    const int32_t windowY = m_scratch.dstY + row - m_scrollY;
    uint8_t* canvasRow = dc && windowY >= 0 && windowY < dc->Height() ? dc->Row(windowY) : nullptr;
    for (const auto& [a, b] : strips.spans) {
      if (eight) {
        for (int32_t col = a; col < b; ++col) transition_pixels::FromPalette(palette, src[col], dst + col * 4);
      } else {
        copyPixels(dst + a * 4, src + a * 4, b - a);
      }
      if (!canvasRow) continue;
      const int32_t from = std::max(a, -windowX);
      const int32_t to = std::min(b, dc->Width() - windowX);
      if (to > from) copyPixels(canvasRow + (windowX + from) * 4, dst + from * 4, to - from);
    }
  }
  PresentScratchRect(nullptr, first, 0, last, h);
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
    BlindStrips strips{length, {}};
    for (int64_t m = offset; m < length; m += period) {
      strips.Add(m, m + step > length ? length - m : size);
    }
    ShowStrips(dc, strips, rows);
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
      BlindStrips strips{length, {}};
      strips.Add(a, step);
      strips.Add(b, step);
      ShowStrips(dc, strips, rows);
      a += period;
      b -= period;
      ++frame;
      WaitUntil(start + static_cast<uint32_t>(frame * frameTime));
    }
  }
  WaitUntil(start + static_cast<uint32_t>(bands * passes * frameTime));
  CopyScratchBlock(0, 0, m_scratch.width, m_scratch.height);
}
