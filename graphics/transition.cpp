// The transition dispatcher: a rectangle of a page lands on the display page through a numbered
// effect. Every effect is a blocking loop that reads the effect clock, draws into the display
// page, presents the changed part and ends with the plain copy's picture, except the mosaics
// out, which end black, and the effect objects, which end with the whole source page.

#include <algorithm>

#include "graphics/screen_manager.h"
#include "core/game_rect.h"

namespace {

// 22 to 27 work on the whole display page and ignore the rectangle.
bool IsEffectObject(int32_t number) { return number >= 22 && number <= 27; }

}  // namespace

void CScreenManager::Transition(int32_t srcPage, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t dstX, int32_t dstY, int32_t duration, int32_t p1,
                                int32_t p2, int32_t p3, int32_t p4, int32_t number) {
  const int32_t d = ScaleEffectTime(duration);
  // Numbers above 127 wrap as page numbers always did here; a negative one names no page.
  const int32_t page = srcPage >= 0 ? srcPage % kPageCount : -1;
  CSurface* src = GetPage(page);
  CSurface* display = GetDisplaySurface();
  if (!src || !display || !m_displayShown || !display->Is32() || !src->HasBitmap()) {
    Env().SetReady();
    if (!Env().WindowClosing()) EffectRepaint(ScreenRect);
    return;
  }
  plat::Canvas* dc = Env().WindowCanvas();

  // Scratch: the source rectangle clipped to both pages, the point moved with it.
  m_scratch = TransitionScratch{};
  m_scratch.srcPage = page;
  m_transitionRunning = 1;
  // Periods, steps and band sizes divide: 0 becomes 1, and so does a negative one.
  if (p1 <= 0) p1 = 1;
  if (p2 <= 0) p2 = 1;
  m_scratch.srcBytesPerPixel = src->Is8() ? 1 : 4;
  SurfacePoint point{dstX, dstY};
  GameRect rect = rectutil::FromSize(x, y, w, h);
  const bool any = display->Clip(point, *src, rect);
  m_scratch.srcLeft = rect.left;
  m_scratch.srcTop = rect.top;
  m_scratch.srcRight = rect.right;
  m_scratch.srcBottom = rect.bottom;
  m_scratch.dstX = point.x;
  m_scratch.dstY = point.y;
  m_scratch.width = any ? std::max(0, rect.right - rect.left) : 0;
  m_scratch.height = any ? std::max(0, rect.bottom - rect.top) : 0;
  m_scratch.srcStride = src->Stride();
  m_scratch.dstStride = display->Stride();
  const bool drawable = m_scratch.width > 0 && m_scratch.height > 0;
  if (drawable) {
    m_scratch.srcPixels = src->Row(rect.top) + static_cast<size_t>(rect.left) *
                                                   m_scratch.srcBytesPerPixel;
    m_scratch.dstPixels = display->Row(point.y) + static_cast<size_t>(point.x) * 4;
  }

  bool ran = true;
  const uint32_t ud = static_cast<uint32_t>(d);
  if (number == 17 && d < 1) {
    // Without time the cross-fade is a plain copy onto the display page, with its own record
    // and repaint.
    m_transitionRunning = 0;
    CopyRect(page, x, y, w, h, m_displayPage, dstX, dstY);
    ran = false;
  } else if (IsEffectObject(number)) {
    if (number <= 25) {
      RunSlideEffect(dc, ud, number - 22);
    } else {
      RunWipeEffect(dc, ud, p1, p2, p3, p4, number == 26 ? 1 : 0);
    }
  } else if (!drawable) {
    // Nothing of the rectangle is on both pages: no pixel changes, but the copy is recorded.
    ran = number >= 0 && number <= 17;
  } else if (number == 0) {
    EffectDither(dc, ud);
  } else if (number == 1 || number == 2) {
    EffectWipeH(dc, ud, number == 1 ? 1 : 0);
  } else if (number == 3 || number == 4) {
    EffectWipeV(dc, ud, number == 3 ? 1 : 0);
  } else if (number == 5 || number == 6) {
    EffectSweepH(dc, ud, number == 5 ? 1 : 0);
  } else if (number == 7 || number == 8) {
    EffectSweepV(dc, ud, number == 7 ? 1 : 0);
  } else if (number == 9 || number == 11) {
    EffectMosaicIn(dc, ud, number == 9 ? 0 : 1);
    // The whole picture, also when a click cut the mosaic short.
    CopyScratchBlock(0, 0, m_scratch.width, m_scratch.height);
    RepaintScratchRect();
  } else if (number == 10 || number == 12) {
    EffectMosaicOut(dc, ud, number == 10 ? 0 : 1);
  } else if (number == 13 || number == 14) {
    EffectBlinds(dc, d, p1, p2, number == 13);
  } else if (number == 15 || number == 16) {
    EffectBlinds2(dc, d, p1, p2, number == 15);
  } else if (number == 17) {
    EffectCrossFade(dc, ud);
  } else {
    ran = false;  // 18..21 and numbers outside 0..27 draw nothing
  }
  m_transitionRunning = 0;
  if (ran && m_displayPage >= 0) {
    // The record describes what the display page now holds, so that a loaded game shows what
    // the player saw: the mosaics out leave black, the effect objects the whole source page.
    if ((number == 10 || number == 12) && drawable) {
      LogRectFilled(m_displayPage, m_scratch.dstX, m_scratch.dstY, m_scratch.width,
                    m_scratch.height, 0, 0, 0);
    } else if (IsEffectObject(number)) {
      LogCopy(m_displayPage, 0, 0, display->Width(), display->Height(), page, 0, 0);
    } else if (number != 10 && number != 12) {
      LogCopy(m_displayPage, dstX, dstY, w, h, page, x, y);
    }
  }
  if (!Env().WindowClosing()) EffectRepaint(ScreenRect);
}
