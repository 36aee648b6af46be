// Colour fades of the whole screen and cross-fades of a rectangle. Each frame is built in an
// off-screen frame surface from kept copies of the pictures, recomputing only half of the pixels
// (a checkerboard that alternates), and only when the 8-bit blend level has changed.

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/fade_blend.h"
#include "graphics/fade_screen_state.h"
#include "graphics/screen_manager.h"
#include "core/game_rect.h"

namespace {

constexpr const char* kWorkAreaFailed = "创建工作区失败。\n可能是内存不足。";
constexpr const char* kNoMemoryForFade = "内存不足，无法执行淡入。";

}  // namespace

// ---- FadeColour --------------------------------------------------------------------------

void CScreenManager::FadeColour(uint32_t duration, int32_t page, uint8_t red, uint8_t green,
                                uint8_t blue) {
  // A page of 0 or more fades from the colour to that page; a negative one fades the visible
  // display area to the colour. Each return path calls SetReady, including the two failure exits.
  const bool fadeIn = page >= 0;
  if (fadeIn) page %= kPageCount;
  auto frame = std::make_unique<CSurface>();
  if (!frame->Create32(kScreenWidth, kScreenHeight)) {
    Env().ShowMessage(std::string(kWorkAreaFailed) + "(Code = 0)", true);
    Env().SetReady();
    return;
  }
  frame->Fill(0, 0, 0, 0);
  // The picture: the page to fade in, or the visible area of the display page. A page that
  // does not exist is black.
  CSurface* display = GetDisplaySurface();
  if (fadeIn) {
    if (CSurface* src = GetPage(page)) frame->CopyRect({0, 0}, *src, ScreenRect);
  } else if (display) {
    frame->CopyRect({0, 0}, *display, rectutil::Offset(ScreenRect, m_scrollX, m_scrollY));
  }
  fade_blend::Picture picture;
  if (!picture.Take(*frame)) {
    Env().ShowMessage(std::string(kNoMemoryForFade) + "(Code = 0)", true);
    Env().SetReady();
    return;
  }
  // The picture must be taken before this fill overwrites it. A frame recomputes only half of the
  // pixels, so the other half shows what the surface already holds, which for a fade-in has to be
  // the plain colour. A fade-out keeps the picture there for the same reason.
  if (fadeIn) frame->Fill(blue, green, red, (red | green | blue) ? 255 : 0);

  plat::Canvas* dc = Env().WindowCanvas();
  CSurface* frameSurface = frame.get();
  // Ownership moves to the member but the surface itself stays where it is, so frameSurface
  // remains valid throughout the loop.
  m_overlay = std::move(frame);
  m_overlayRect = ScreenRect;
  if (duration > 0) {
    const uint32_t start = EffectNow();
    // Starting at 0 means level 0 is never drawn, since the frame already shows it. With a
    // duration of 1000, 3 ms gives 765 / 1000 = 0 and 4 ms gives 1020 / 1000 = 1, the first level
    // drawn.
    uint8_t previous = 0;
    int parity = 1;
    for (;;) {
      const uint8_t level = fade_blend::Level(EffectNow() - start, duration);
      if (level == previous) continue;
      previous = level;
      // The weight is the picture's share. At level 51 a fade-in uses 51 and a fade-out 204.
      const uint8_t weight = fadeIn ? level : static_cast<uint8_t>(255 - level);
      fade_blend::ColourFrame(*frameSurface, picture, red, green, blue, weight, parity,
                              {dc, 0, 0});
      // Flipped only after a drawn frame, so the two halves take turns even when the clock jumps
      // over several levels.
      parity ^= 1;
      EffectPresent(ScreenRect);
      if (level == 255 || EffectSkip()) break;
    }
  }
  std::unique_ptr<CSurface> done = std::move(m_overlay);
  m_overlayRect = {};
  display = GetDisplaySurface();
  if (fadeIn) {
    // The last frame refreshed one half only, and a skip can end the loop at any level. Putting
    // the whole picture back makes both halves exact before the display page receives them.
    picture.PutBack(*done);
    if (display) display->CopyRect({m_scrollX, m_scrollY}, *done, ScreenRect);
  } else if (display) {
    display->FillRectRgb(rectutil::Offset(ScreenRect, m_scrollX, m_scrollY), red, green, blue);
  }
  EffectRepaint(ScreenRect);
  done.reset();
  Env().SetReady();
  if (m_displayPage >= 0) {
    if (fadeIn) {
      LogCopy(m_displayPage, m_scrollX, m_scrollY, kScreenWidth, kScreenHeight, page, 0, 0);
    } else {
      LogRectFilled(m_displayPage, m_scrollX, m_scrollY, kScreenWidth, kScreenHeight, red,
                    green, blue);
    }
  }
}

// ---- The screen fade stepped by the main loop -----------------------------------------------

void CScreenManager::FadeColourInThread(uint32_t duration, int32_t page, uint8_t red,
                                        uint8_t green, uint8_t blue) {
  (void)page;  // always the display page, faded out
  // This must come before the flag is set, because FinishScreenFade clears it. It also fills the
  // display with the earlier fade's colour, which the new picture then starts from.
  if (m_screenFade) FinishScreenFade();
  m_transitionRunning = 1;
  auto frame = std::make_unique<CSurface>();
  if (!frame->Create32(kScreenWidth, kScreenHeight)) {
    Env().ShowMessage(std::string(kWorkAreaFailed) + "(Code = 0)", true);
    m_transitionRunning = 0;
    Env().ClearFadeBusy();
    return;
  }
  frame->Fill(0, 0, 0, 0);
  if (CSurface* display = GetDisplaySurface()) {
    frame->CopyRect({0, 0}, *display, rectutil::Offset(ScreenRect, m_scrollX, m_scrollY));
  }
  auto state = std::make_unique<ScreenFadeState>();
  if (!state->picture.Take(*frame)) {
    Env().ShowMessage(std::string(kNoMemoryForFade) + "(Code = 0)", true);
    m_transitionRunning = 0;
    Env().ClearFadeBusy();
    return;
  }
  state->duration = duration;
  state->red = red;
  state->green = green;
  state->blue = blue;
  m_overlay = std::move(frame);
  m_overlayRect = ScreenRect;
  // From here on IsScreenFadeRunning reports true, and StepScreenFade does the drawing.
  m_screenFade = std::move(state);
  if (Env().WindowClosing() || duration == 0) FinishScreenFade();
}

bool CScreenManager::IsScreenFadeRunning() const { return m_screenFade != nullptr; }

// Draws at most one frame per call. True means the fade still needs stepping; false means there
// was none or it has just been finished.
bool CScreenManager::StepScreenFade() {
  ScreenFadeState* f = m_screenFade.get();
  if (!f || !m_overlay) return false;
  if (Env().WindowClosing()) {
    FinishScreenFade();
    return false;
  }
  // The clock starts at the first step, so time spent between setup and that step does not shorten
  // the fade.
  if (!f->started) {
    f->started = true;
    f->start = EffectNow();
  }
  const uint8_t level = fade_blend::Level(EffectNow() - f->start, f->duration);
  if (level == f->previousLevel) return true;
  f->previousLevel = level;
  fade_blend::ColourFrame(*m_overlay, f->picture, f->red, f->green, f->blue,
                          static_cast<uint8_t>(255 - level), f->parity,
                          {Env().WindowCanvas(), 0, 0});
  f->parity ^= 1;
  EffectPresent(ScreenRect);
  if (level == 255 || EffectSkip()) {
    // This destroys the state, so f must not be used afterwards.
    FinishScreenFade();
    return false;
  }
  return true;
}

// Ends the fade from any stage, and also works without a state, when it only drops the overlay,
// resets the flags and repaints. The state is moved out first, so the fade no longer counts as
// running during the calls below while its colour is still available.
void CScreenManager::FinishScreenFade() {
  std::unique_ptr<ScreenFadeState> f = std::move(m_screenFade);
  m_overlay.reset();
  m_overlayRect = {};
  if (f) {
    if (CSurface* display = GetDisplaySurface()) {
      display->FillRectRgb(rectutil::Offset(ScreenRect, m_scrollX, m_scrollY), f->red, f->green,
                           f->blue);
    }
    // Recorded like the blocking fade-out, so that a game saved afterwards shows the colour.
    if (m_displayPage >= 0) {
      LogRectFilled(m_displayPage, m_scrollX, m_scrollY, kScreenWidth, kScreenHeight, f->red,
                    f->green, f->blue);
    }
  }
  m_transitionRunning = 0;
  // While the window is closing only the repaint is left out; the fill, the record and the busy
  // flag are still dealt with.
  if (!Env().WindowClosing()) EffectRepaint(ScreenRect);
  Env().ClearFadeBusy();
}

// ---- Cross-fades -------------------------------------------------------------------------

void CScreenManager::EffectCrossFade(plat::Canvas* dc, uint32_t duration) {
  CSurface* src = GetPage(m_scratch.srcPage);
  CSurface* display = GetDisplaySurface();
  const int32_t w = m_scratch.width;
  const int32_t h = m_scratch.height;
  if (!src || !display || w <= 0 || h <= 0) return;
  const GameRect srcRect{m_scratch.srcLeft, m_scratch.srcTop, m_scratch.srcLeft + w,
                         m_scratch.srcTop + h};
  const GameRect dstRect{m_scratch.dstX, m_scratch.dstY, m_scratch.dstX + w, m_scratch.dstY + h};
  auto frame = std::make_unique<CSurface>();
  if (!frame->Create32(w, h)) {
    Env().ShowMessage(kWorkAreaFailed, false);
    return;
  }
  frame->CopyRect({0, 0}, *src, srcRect);
  ComposeWindows(*frame, {0, 0}, srcRect);
  fade_blend::Picture next;
  const bool nextOk = next.Take(*frame);
  // The old picture is loaded second on purpose: the frame must still hold it when the loop
  // starts, as the first drawn frame replaces only half of the pixels.
  frame->CopyRect({0, 0}, *display, dstRect);
  ComposeWindows(*frame, {0, 0}, srcRect);
  fade_blend::Picture old;
  if (!nextOk || !old.Take(*frame)) {
    Env().ShowMessage(kNoMemoryForFade, false);
    return;
  }
  // The frame is shown at window coordinates, while dstRect stays in display page coordinates for
  // the final copy.
  const GameRect windowRect = ToWindow(dstRect);
  CSurface* frameSurface = frame.get();
  m_overlay = std::move(frame);
  m_overlayRect = windowRect;
  RunCrossFadeFrames(*frameSurface, old, next, duration, windowRect, dc, true);
  m_overlay.reset();
  m_overlayRect = {};
  m_transitionRunning = 0;
  // The page gets the source pixels rather than the frame, which also carries what ComposeWindows
  // added and may have one half at an earlier level.
  display->CopyRect({dstRect.left, dstRect.top}, *src, srcRect);
  if (!Env().WindowClosing()) {
    const GameRect cut = rectutil::Intersect(windowRect, ScreenRect);
    if (!rectutil::IsEmpty(cut)) EffectRepaint(cut);
  }
}

// Returns true once the fade has run, even if it was skipped, and false if nothing was drawn. A
// non-zero noSkip makes it run to the last level.
bool CScreenManager::CrossFadeSurface(const CSurface* source, int32_t x, int32_t y, int32_t w,
                                      int32_t h, int32_t dstX, int32_t dstY, uint32_t duration,
                                      int32_t noSkip) {
  CSurface* canvas = Env().ScreenCanvasSurface();
  if (!source || !source->HasBitmap() || !canvas || !canvas->Is32() || !m_displayShown)
    return false;
  plat::Canvas* dc = Env().WindowCanvas();
  m_transitionRunning = 1;
  SurfacePoint point{dstX, dstY};
  GameRect rect = rectutil::FromSize(x, y, w, h);
  // Point and rect are read back after clipping, so the frame, both pictures and the final copy
  // share one size.
  const bool any = canvas->Clip(point, *source, rect);
  const int32_t cw = rect.right - rect.left;
  const int32_t ch = rect.bottom - rect.top;
  if (!any || cw <= 0 || ch <= 0) {
    m_transitionRunning = 0;
    return false;
  }
  const GameRect dstRect{point.x, point.y, point.x + cw, point.y + ch};
  auto frame = std::make_unique<CSurface>();
  if (!frame->Create32(cw, ch)) {
    Env().ShowMessage(kWorkAreaFailed, false);
    m_transitionRunning = 0;
    return false;
  }
  fade_blend::Picture next, old;
  frame->CopyRect({0, 0}, *source, rect);
  const bool nextOk = next.Take(*frame);
  frame->CopyRect({0, 0}, *canvas, dstRect);
  if (!nextOk || !old.Take(*frame)) {
    Env().ShowMessage(kNoMemoryForFade, false);
    m_transitionRunning = 0;
    return false;
  }
  CSurface* frameSurface = frame.get();
  m_overlay = std::move(frame);
  m_overlayRect = dstRect;
  RunCrossFadeFrames(*frameSurface, old, next, duration, dstRect, dc, !noSkip);
  m_overlay.reset();
  m_overlayRect = {};
  canvas->CopyRect({dstRect.left, dstRect.top}, *source, rect);
  const GameRect cut = rectutil::Intersect(dstRect, ScreenRect);
  if (!rectutil::IsEmpty(cut)) EffectRepaint(cut);
  m_transitionRunning = 0;
  return true;
}

// Expects the frame to hold the old picture on entry and may leave half of it stale at the end, so
// both callers copy the source over the target afterwards.
void CScreenManager::RunCrossFadeFrames(CSurface& frame, const fade_blend::Picture& old,
                                        const fade_blend::Picture& next, uint32_t duration,
                                        const GameRect& windowRect, plat::Canvas* dc, bool skippable) {
  const uint32_t start = EffectNow();
  uint8_t previous = 0;
  int parity = 1;
  for (;;) {
    // A duration of 0 gives 255 at once, so exactly one frame is drawn before the loop ends.
    const uint8_t level = fade_blend::Level(EffectNow() - start, duration);
    if (level == previous) continue;
    previous = level;
    // A byte equal in both pictures stays exact at every level: 200 at level 100 becomes 200 - 78
    // + 78.
    fade_blend::CrossFrame(frame, old, next, level, parity, {dc, windowRect.left, windowRect.top});
    parity ^= 1;
    EffectPresent(rectutil::Intersect(windowRect, ScreenRect));
    if (level == 255 || (skippable && EffectSkip())) break;
  }
}
