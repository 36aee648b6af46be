// Pages, the display page and the paint path.

#include "graphics/screen_manager.h"

#include "graphics/fade_screen_state.h"
#include "platform/effect_host.h"

#include <algorithm>

#include "core/helpers.h"
#include "core/game_rect.h"
#include "graphics/frame_anim_player.h"
#include "graphics/message_window_set_base.h"

// The window's whole area in window coordinates, right and bottom exclusive. Adding the scroll
// offset gives the matching area of the display page.
const GameRect ScreenRect{0, 0, CScreenManager::kScreenWidth, CScreenManager::kScreenHeight};


// The mmx value is passed on to CopyAlpha and selects the skip rule in AlphaBlendSurfaces. The
// player is made here, so StepAnimation and PresentAnimationFrame use it without a null check.
CScreenManager::CScreenManager(uint8_t mmx)
    : m_mmx(mmx), m_animPlayer(std::make_unique<CFrameAnimPlayer>(*this)) {}

CScreenManager::~CScreenManager() = default;

// Null when the surface cannot be made. Unlike the pages of CreatePage, it gets no alpha plane.
std::unique_ptr<CSurface> CScreenManager::MakeScreenSurface() {
  auto surface = std::make_unique<CSurface>();
  if (!surface->Create32(kScreenWidth, kScreenHeight)) return nullptr;
  surface->Fill(0, 0, 0, 0);
  return surface;
}

// Returns 0 as soon as one surface cannot be made, leaving those already made in place. A window
// set that cannot create its windows is dropped without failing the call, and the screen is then
// painted without message windows.
int CScreenManager::CreateSurfaces(std::unique_ptr<CMessageWindowSetBase> windowSet) {
  // Not logged: a game that has drawn nothing saves no log (the replay puts pages 0 and 1 back
  // as they are made here when the log holds no size of theirs).
  for (int32_t page = 0; page < 2; ++page) {
    m_pages[page] = MakeScreenSurface();
    if (!m_pages[page]) return 0;
  }
  m_work = MakeScreenSurface();
  if (!m_work) return 0;
  // The old set is destroyed before the new one creates its windows.
  m_windowSet.reset();
  if (windowSet && windowSet->CreateWindows()) m_windowSet = std::move(windowSet);
  return 1;
}

// Null for an empty page as well as for a number IsPageNumber refuses, so callers need a single
// test.
CSurface* CScreenManager::GetPage(int32_t page) const {
  return IsPageNumber(page) ? m_pages[page].get() : nullptr;
}

CSurface* CScreenManager::GetDisplaySurface() const { return GetPage(m_displayPage); }

// With a scroll offset of (100, 50), a page rectangle starting at (120, 60) starts at (20, 10) in
// the window.
GameRect CScreenManager::ToWindow(const GameRect& pageRect) const {
  return rectutil::Offset(pageRect, -m_scrollX, -m_scrollY);
}

// The page operations call this for whatever page they changed; it does nothing unless that page
// is the one on show. The rectangle is in window coordinates and may reach beyond the window,
// since it is clipped here.
void CScreenManager::RepaintPage(int32_t page, const GameRect& windowRect) {
  if (!m_displayShown || page != m_displayPage) return;
  GameRect r = rectutil::Intersect(windowRect, ScreenRect);
  if (rectutil::IsEmpty(r)) return;
  Env().Repaint(&r);
}

// Asks for the repaint even when no page is shown. HideDisplay depends on that: it has already
// cleared m_displayShown, so RepaintPage would return without doing anything.
void CScreenManager::RepaintAll() { Env().Repaint(&ScreenRect); }

// Without a window set the target stays as it is, so callers need no check of their own.
void CScreenManager::ComposeWindows(CSurface& target, ScreenPoint point, const GameRect& pageRect) {
  if (m_windowSet) m_windowSet->Compose(target, point, pageRect);
}

// ---- Display ------------------------------------------------------------------------------

void CScreenManager::ShowPage(int32_t page, int32_t x, int32_t y) {
  // A page hidden with HideDisplay comes back when shown again at the same offset.
  if (m_displayShown && page == m_displayPage && x == m_scrollX && y == m_scrollY) return;
  // The check comes before any member changes, so a missing page or one that is not 32-bit leaves
  // the current display and its offset in force.
  CSurface* surface = GetPage(page);
  if (!surface || !surface->Is32()) return;
  m_displayShown = 1;
  m_displayPage = page;
  m_scrollX = x;
  m_scrollY = y;
  RepaintAll();
}

// The page number and the scroll offset are kept, and GetDisplaySurface still returns the page;
// drawing code therefore has to test m_displayShown as well.
void CScreenManager::HideDisplay() {
  if (!m_displayShown) return;
  m_displayShown = 0;
  RepaintAll();
}

// `update` is in window coordinates, and null means the whole window. It is normalized and
// clipped, then handed to Present as a page rectangle together with the window point where its
// corner belongs.
void CScreenManager::Paint(plat::Canvas& dc, const GameRect* update) {
  CSurface* display = GetDisplaySurface();
  if (!m_displayShown || !display) {
    FillCanvasBlack(dc, ScreenRect);
    return;
  }
  if (m_shake.active) {
    PaintShake(dc);
    return;
  }
  GameRect pageRect;
  ScreenPoint point;
  if (update) {
    GameRect u = rectutil::Intersect(rectutil::Normalized(*update), ScreenRect);
    if (rectutil::IsEmpty(u)) return;
    point = {u.left, u.top};
    // With a scroll offset of (0, 100), an update from (10, 20) to (50, 60) becomes the page
    // rectangle (10, 120) to (50, 160), shown at the point (10, 20).
    pageRect = rectutil::Offset(u, m_scrollX, m_scrollY);
  } else {
    pageRect = {m_scrollX, m_scrollY, m_scrollX + kScreenWidth, m_scrollY + kScreenHeight};
  }
  Present(dc, pageRect, point);
}

// Shows a page rectangle with its corner at `point`, by the first way that applies: the animation
// player's frame, black when there is no 32-bit display page, the page blitted directly, or page,
// scroll view and windows composed in the work surface. The overlay is then drawn on top, except
// over an animation frame, which ends the call early.
void CScreenManager::Present(plat::Canvas& dc, const GameRect& pageRect, ScreenPoint point) {
  if (PresentAnimationFrame(dc, pageRect, point)) return;
  CSurface* display = GetDisplaySurface();
  GameRect src = rectutil::Normalized(pageRect);
  const int32_t w = src.right - src.left;
  const int32_t h = src.bottom - src.top;
  if (w <= 0 || h <= 0) return;
  const GameRect windowRect{point.x, point.y, point.x + w, point.y + h};
  if (!m_displayShown || !display || !display->Is32()) {
    FillCanvasBlack(dc, rectutil::Intersect(windowRect, ScreenRect));
  } else if (m_transitionRunning || !m_work || (!m_windowSet && !m_scrollViewActive)) {
    // Effects draw into the display page and show it as it is, without the windows; with no
    // windows to compose the work surface would only be an extra copy.
    const GameRect covered = rectutil::Intersect(src, {0, 0, display->Width(), display->Height()});
    // Black is needed only when the rectangle reaches beyond the page. The blit that follows then
    // covers the part the page does have.
    if (!rectutil::Equal(covered, src)) {
      FillCanvasBlack(dc, rectutil::Intersect(windowRect, ScreenRect));
    }
    display->BlitToDC(dc, src, point);
  } else {
    // The work surface is laid out in window coordinates; where the display page does not
    // reach, the window shows black.
    const GameRect work = rectutil::Intersect(windowRect, ScreenRect);
    if (rectutil::IsEmpty(work)) return;
    // In bands of rows, so that each band of the work surface is composed and shown while it is
    // still in the processor's cache; every pixel is composed as it would be in one piece.
    constexpr int32_t kBand = 32;
    // std::min cuts the last band: 100 rows make three bands of 32 and one of 4.
    for (int32_t top = work.top; top < work.bottom; top += kBand) {
      const GameRect band{work.left, top, work.right, std::min(top + kBand, work.bottom)};
      // `src` minus `point` is the way from window to page coordinates. If page row 120 belongs at
      // window row 20, the band starting at window row 52 is read from page row 152.
      const GameRect bandPage = rectutil::Offset(band, src.left - point.x, src.top - point.y);
      const GameRect bandCovered =
          rectutil::Intersect(bandPage, {0, 0, display->Width(), display->Height()});
      // The work surface still holds what an earlier band or paint left there, so where the page
      // gives no pixels the band must be blackened before the copy.
      if (!rectutil::Equal(bandCovered, bandPage)) m_work->FillRectRgb(band, 0, 0, 0);
      m_work->CopyRect({band.left, band.top}, *display, bandPage);
      // The order of these calls is the stacking order: the page at the bottom, the scroll view
      // over it, the message windows on top. The band goes to the canvas only when it is complete,
      // so no half-drawn state is seen.
      if (m_scrollViewActive) ComposeScrollView(*m_work, band, {band.left, band.top});
      ComposeWindows(*m_work, {band.left, band.top}, bandPage);
      m_work->BlitToDC(dc, band, {band.left, band.top});
    }
  }
  // A screen fade in progress stays visible through repaints of any part of the window.
  if (m_overlay) {
    // The overlay's own pixel (0, 0) stands at the corner of m_overlayRect, so the visible part is
    // found in window coordinates and then shifted into the overlay's.
    const GameRect part = rectutil::Intersect(windowRect, m_overlayRect);
    if (!rectutil::IsEmpty(part)) {
      m_overlay->BlitToDC(dc, rectutil::Offset(part, -m_overlayRect.left, -m_overlayRect.top),
                          {part.left, part.top});
    }
  }
}

// Draws a window rectangle into a surface instead of a canvas, its corner at `point`: the display
// page with any shake, then the overlay, then the scroll view. The message windows and the
// animation player's frame are not included.
void CScreenManager::DrawScreenRect(const GameRect& rIn, CSurface& target, ScreenPoint point) {
  const GameRect r = rectutil::Normalized(rIn);
  const int32_t w = r.right - r.left;
  const int32_t h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  CSurface* display = GetDisplaySurface();
  // Black goes down first, so that a hidden display, or places the page does not reach, come out
  // black.
  target.FillRectRgb({point.x, point.y, point.x + w, point.y + h}, 0, 0, 0);
  if (m_displayShown && display) {
    const ScreenPoint o = ShakeOffset();
    // The shake offset moves the place read from, so the picture shifts the other way: with an x
    // offset of 5, the window's left edge shows the page column 5 to the right of the scroll
    // offset.
    target.CopyRect(point, *display, rectutil::Offset(r, m_scrollX + o.x, m_scrollY + o.y));
    if (m_shake.active && m_shake.phase != 0) {
      // The shake's black strips, where they fall in r.
      for (const GameRect& strip : {GameRect{m_shake.stripX, 0, m_shake.stripX + m_shake.xAmplitude, kScreenHeight},
                                    GameRect{0, m_shake.stripY, kScreenWidth, m_shake.stripY + m_shake.yAmplitude}}) {
        // The strips are in window coordinates like `r`. They are clipped to it before being
        // shifted, so no black falls outside the area asked for.
        const GameRect part = rectutil::Intersect(strip, r);
        if (!rectutil::IsEmpty(part)) {
          target.FillRectRgb(rectutil::Offset(part, point.x - r.left, point.y - r.top), 0, 0, 0);
        }
      }
    }
  }
  if (m_overlay) {
    const GameRect part = rectutil::Intersect(r, m_overlayRect);
    if (!rectutil::IsEmpty(part)) {
      target.CopyRect({point.x + part.left - r.left, point.y + part.top - r.top}, *m_overlay,
                      rectutil::Offset(part, -m_overlayRect.left, -m_overlayRect.top));
    }
  }
  if (m_scrollViewActive) ComposeScrollView(target, r, point);
}

// `windowRect` is the piece of the window being drawn and `point` the place of its corner in the
// target, which lets Present call this for one band at a time. Nothing is drawn when the piece
// misses the view or the view's page is gone.
void CScreenManager::ComposeScrollView(CSurface& target, const GameRect& windowRect, ScreenPoint point) {
  // The part of the window rectangle inside the view, from the view's place on its page.
  const GameRect part = rectutil::Intersect(windowRect, m_scroll.window);
  CSurface* page = GetPage(m_scroll.page);
  if (rectutil::IsEmpty(part) || !page) return;
  // With the view's window starting at column 100 and its place on the page at column 300, window
  // column 150 is read from page column 350.
  const GameRect source = rectutil::Offset(part, m_scroll.view.left - m_scroll.window.left,
                                           m_scroll.view.top - m_scroll.window.top);
  target.CopyRect({point.x + part.left - windowRect.left, point.y + part.top - windowRect.top}, *page, source);
}

bool CScreenManager::StepAnimation(uint32_t time) { return m_animPlayer->Tick(time); }

// True whenever the player has a frame to show, even if none of it falls inside the window,
// because Present must then not draw the display page. False hands the work back to Present.
bool CScreenManager::PresentAnimationFrame(plat::Canvas& dc, const GameRect& pageRect,
                                           ScreenPoint point) {
  const CSurface* frame = m_animPlayer->ShownFrame();
  if (!frame) return false;
  // The frame sits at the window's origin whatever the scroll offset; the message windows are
  // composed over it as over the display page.
  const GameRect src = rectutil::Normalized(pageRect);
  const GameRect work = rectutil::Intersect(
      {point.x, point.y, point.x + (src.right - src.left), point.y + (src.bottom - src.top)},
      ScreenRect);
  if (rectutil::IsEmpty(work)) return true;
  if (m_work && m_windowSet) {
    // The frame and the work surface both use window coordinates, so the same rectangle serves as
    // source and destination.
    m_work->CopyRect({work.left, work.top}, *frame, work);
    // The windows are asked for by page rectangle, so the scroll offset that the frame ignores has
    // to be added back for them.
    ComposeWindows(*m_work, {work.left, work.top},
                   rectutil::Offset(work, src.left - point.x, src.top - point.y));
    m_work->BlitToDC(dc, work, {work.left, work.top});
  } else {
    frame->BlitToDC(dc, work, {work.left, work.top});
  }
  return true;
}

// The mode lets either the scroll view or the shake step, never both in one tick. A screen fade
// steps besides, whatever the mode.
void CScreenManager::Tick(uint32_t time) {
  if (m_tickMode == 2) {
    TickScrollView(time);
  } else if (m_tickMode == 3) {
    TickShake(time);
  }
  if (m_screenFade) StepScreenFade();
}

// Mirrors the branches of Tick: whatever steps there has to name its deadline here, or an idle
// wait could run past its step. A screen fade has no step time to wait for and asks for the
// present moment.
void CScreenManager::AddIdleDeadlines(IdleDeadline& due) const {
  if (m_screenFade) due.Now();
  if (m_windowSet) m_windowSet->AddIdleDeadlines(due);
  if (m_tickMode == 2) AddScrollViewDeadline(due);
  // A shake steps at the first tick after its step time.
  if (m_tickMode == 3 && m_shake.active) due.At(m_shake.nextStep + 1);
}

// ---- Page operations ----------------------------------------------------------------------

int CScreenManager::CreatePage(int32_t page, int32_t width, int32_t height) {
  if (!IsPageNumber(page)) return 0;
  // The old page is given up first, so it is lost even when the new one cannot be made. The
  // release and the creation are logged separately, each once it has happened.
  if (m_pages[page]) {
    m_pages[page].reset();
    LogPageFreed(page);
  }
  int result = 1;
  // A width or height of 0 or less just frees the page, which counts as success.
  if (width > 0 && height > 0) {
    auto surface = std::make_unique<CSurface>();
    if (surface->Create32(width, height) && surface->CreateAlphaPlane(width, height, false)) {
      surface->Fill(0, 0, 0, 0);
      m_pages[page] = std::move(surface);
      LogPageCreated(page, width, height);
    } else {
      result = 0;
    }
  }
  // This runs after a failure too: if the freed page was on show, the window has to turn black.
  RepaintPage(page, ScreenRect);
  return result;
}

// The colour comes in the order blue, green, red here, while FillRect takes red first.
void CScreenManager::ClearPage(int32_t page, uint8_t blue, uint8_t green, uint8_t red) {
  CSurface* surface = GetPage(page);
  if (!surface) return;
  // A black page is transparent, any other colour opaque.
  const uint8_t fourth = (blue | green | red) ? 255 : 0;
  surface->Fill(blue, green, red, fourth);
  LogPageCleared(page, blue, green, red);
  RepaintPage(page, ScreenRect);
}

// An empty page takes the picture as it is, and a picture at least as wide and as high as the page
// replaces it. Any other picture goes into a new surface large enough for both sizes. Returns 0
// when the picture or that surface cannot be made.
int CScreenManager::LoadPicture(int32_t page, const std::string& name) {
  if (!IsPageNumber(page)) return 0;
  std::string fileName = name;
  AddDefaultExtension(fileName, ".ggp");
  // An 8-bit page is freed before the load, so its size plays no part in the choice below, and it
  // stays freed if the load fails.
  if (m_pages[page] && m_pages[page]->Is8()) {
    m_pages[page].reset();
    LogPageFreed(page);
  }
  std::unique_ptr<CSurface> picture = Env().LoadPicture(fileName, false);
  if (!picture || !picture->HasBitmap()) return 0;
  const int32_t pw = picture->Width();
  const int32_t ph = picture->Height();
  CSurface* existing = m_pages[page].get();
  if (!existing) {
    m_pages[page] = std::move(picture);
    LogPictureLoaded(page, fileName, pw, ph);
  } else if (pw >= existing->Width() && ph >= existing->Height()) {
    m_pages[page] = std::move(picture);
    LogPageFreed(page);
    LogPictureLoaded(page, fileName, pw, ph);
  } else {
    // A page of 800 x 600 and a picture of 1000 x 300 make a page of 1000 x 600. The old page
    // gives only its size: the surface is cleared and the picture copied to its corner, so the
    // rest is black.
    const int32_t nw = std::max(existing->Width(), pw);
    const int32_t nh = std::max(existing->Height(), ph);
    auto merged = std::make_unique<CSurface>();
    if (!merged->Create32(nw, nh)) return 0;
    if (picture->HasAlphaPlane() && !merged->CreateAlphaPlane(nw, nh, true)) return 0;
    merged->Fill(0, 0, 0, 0);
    merged->CopyWithPlane({0, 0}, *picture, {0, 0, pw, ph});
    m_pages[page] = std::move(merged);
    LogPageFreed(page);
    LogPictureLoaded(page, fileName, nw, nh);
  }
  // The pointer is fetched again because `existing` refers to a destroyed surface once the page
  // has been replaced.
  CSurface* now = m_pages[page].get();
  RepaintPage(page, ToWindow({0, 0, now->Width(), now->Height()}));
  return 1;
}

void CScreenManager::FillRect(int32_t page, uint8_t red, uint8_t green, uint8_t blue, int32_t x,
                              int32_t y, int32_t width, int32_t height, bool invert) {
  CSurface* surface = GetPage(page);
  if (!surface) return;
  const GameRect rect = rectutil::FromSize(x, y, width, height);
  if (invert) {
    surface->InvertRect(rect, red, green, blue);
  } else {
    surface->FillRectRgb(rect, red, green, blue);
    LogRectFilled(page, x, y, width, height, red, green, blue);
  }
  // The fill and its log entry use the rectangle as given; the normalized and clipped one is only
  // for the repaint. A rectangle wholly outside the page repaints nothing.
  const GameRect clipped =
      rectutil::Intersect(rectutil::Normalized(rect), {0, 0, surface->Width(), surface->Height()});
  if (!rectutil::IsEmpty(clipped)) RepaintPage(page, ToWindow(clipped));
}

void CScreenManager::CopyRect(int32_t srcPage, int32_t x, int32_t y, int32_t width,
                              int32_t height, int32_t dstPage, int32_t dx, int32_t dy) {
  CSurface* src = GetPage(srcPage);
  if (!src) return;
  // Stays empty when there is no destination page, and then no repaint follows. The log receives
  // the arguments as they came, not the clipped area.
  GameRect touched{};
  if (CSurface* dst = GetPage(dstPage)) {
    dst->Copy({dx, dy}, *src, rectutil::FromSize(x, y, width, height), &touched);
  }
  LogCopy(dstPage, dx, dy, width, height, srcPage, x, y);
  if (!rectutil::IsEmpty(touched)) RepaintPage(dstPage, ToWindow(touched));
}

void CScreenManager::CopyRectAlpha(int32_t srcPage, int32_t x, int32_t y, int32_t width,
                                   int32_t height, int32_t dstPage, int32_t dx, int32_t dy) {
  CSurface* src = GetPage(srcPage);
  if (!src) return;
  GameRect touched{};
  // Same course as CopyRect, with CopyAlpha doing the pixel work.
  if (CSurface* dst = GetPage(dstPage)) {
    dst->CopyAlpha({dx, dy}, *src, rectutil::FromSize(x, y, width, height), &touched, m_mmx);
  }
  LogCopyAlpha(dstPage, dx, dy, width, height, srcPage, x, y);
  if (!rectutil::IsEmpty(touched)) RepaintPage(dstPage, ToWindow(touched));
}

namespace {

// The clip of the two blends; false when nothing is left to draw.
bool ClipBlend(const CSurface& source, int32_t x, int32_t y, int32_t width, int32_t height,
               const CSurface& dest, int32_t dx, int32_t dy, SurfacePoint& point, GameRect& rect) {
  point = {dx, dy};
  rect = rectutil::FromSize(x, y, width, height);
  // Clip can adjust both the point and the rectangle, so callers must go on with these and not
  // with their own arguments.
  return dest.Clip(point, source, rect) && rect.right > rect.left && rect.bottom > rect.top;
}

// The blends multiply by this value and store the results in byte tables, so it has to stay within
// 0..255: 300 counts as 255 and -5 as 0.
uint8_t OpacityByte(int32_t opacity) {
  return static_cast<uint8_t>(std::clamp(opacity, 0, 255));
}

}  // namespace

// Blends with one weight for the whole rectangle. False is returned only for a missing surface or
// one that is not 32-bit. A blend clipped away entirely returns true with rectangles of no size,
// so BlendRect still logs it but repaints nothing.
bool CScreenManager::BlendSurfaces(const CSurface* source, int32_t x, int32_t y, int32_t width,
                                   int32_t height, CSurface* dest, int32_t dx, int32_t dy,
                                   int32_t opacity, GameRect* touched, GameRect* srcOut) {
  if (!source || !dest || !source->Is32() || !dest->Is32()) return false;
  SurfacePoint p;
  GameRect r;
  const bool any = ClipBlend(*source, x, y, width, height, *dest, dx, dy, p, r);
  const int32_t w = any ? r.right - r.left : 0;
  const int32_t h = any ? r.bottom - r.top : 0;
  if (touched) *touched = {p.x, p.y, p.x + w, p.y + h};
  if (srcOut) *srcOut = {r.left, r.top, r.left + w, r.top + h};
  if (!any) return true;
  const unsigned o = OpacityByte(opacity);
  const unsigned io = 255 - o;
  // Each product is shifted on its own, so full opacity still loses one step (255 -> 254).
  uint8_t ts[256];
  uint8_t td[256];
  for (unsigned i = 0; i < 256; ++i) {
    // At opacity 128 a source byte of 200 gives 100 and a destination byte of 100 gives 100 x 127
    // >> 8 = 49, so the blended byte is 149.
    ts[i] = static_cast<uint8_t>((i * o) >> 8);
    td[i] = static_cast<uint8_t>((i * io) >> 8);
  }
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* s = source->Row(r.top + row) + static_cast<size_t>(r.left) * 4;
    uint8_t* d = dest->Row(p.y + row) + static_cast<size_t>(p.x) * 4;
    for (int32_t col = 0; col < w; ++col, s += 4, d += 4) {
      // Only the three colour bytes are blended; the destination's fourth byte keeps its value,
      // whereas AlphaBlendSurfaces clears it.
      for (int c = 0; c < 3; ++c) {
        const unsigned v = unsigned{ts[s[c]]} + td[d[c]];
        d[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
    }
  }
  return true;
}

// Blends with a weight for each pixel, its byte in the source's alpha plane scaled by the opacity.
// A source without a plane draws nothing but still returns true with both rectangles set, so
// AlphaBlendRect logs and repaints as usual.
bool CScreenManager::AlphaBlendSurfaces(const CSurface* source, int32_t x, int32_t y,
                                        int32_t width, int32_t height, CSurface* dest,
                                        int32_t dx, int32_t dy, int32_t opacity,
                                        GameRect* touched, GameRect* srcOut) {
  if (!source || !dest || !source->Is32() || !dest->Is32()) return false;
  SurfacePoint p;
  GameRect r;
  const bool any = ClipBlend(*source, x, y, width, height, *dest, dx, dy, p, r);
  const int32_t w = any ? r.right - r.left : 0;
  const int32_t h = any ? r.bottom - r.top : 0;
  if (touched) *touched = {p.x, p.y, p.x + w, p.y + h};
  if (srcOut) *srcOut = {r.left, r.top, r.left + w, r.top + h};
  if (!any || !source->HasAlphaPlane()) return true;
  const unsigned o = OpacityByte(opacity);
  uint8_t table[256];
  // Dividing by 255 keeps the plane's bytes unchanged at full opacity. At opacity 128 a plane byte
  // of 128 becomes 16384 / 255 = 64.
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>((i * o) / 255);
  const bool mmx = m_mmx != 0;
  const uint8_t* plane = source->AlphaPlane();
  // The plane holds one byte a pixel with no padding between rows, so its stride is the source's
  // width.
  const size_t planeStride = static_cast<size_t>(source->Width());
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* s = source->Row(r.top + row) + static_cast<size_t>(r.left) * 4;
    const uint8_t* pa = plane + static_cast<size_t>(r.top + row) * planeStride + r.left;
    uint8_t* d = dest->Row(p.y + row) + static_cast<size_t>(p.x) * 4;
    for (int32_t col = 0; col < w; ++col, s += 4, d += 4) {
      const unsigned pv = pa[col];
      // A plane byte of 1 at opacity 128 gives weight 0. The MMX path then leaves the pixel alone,
      // while the plain path still writes it: a destination byte of 200 becomes 200 x 255 >> 8 =
      // 199.
      const unsigned a = table[pv];
      // The plain path skips fully transparent plane bytes; the MMX path skips a zero weight.
      if (mmx ? a == 0 : pv == 0) continue;
      const unsigned ia = 255 - a;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * ia) >> 8);
      d[3] = 0;
    }
  }
  return true;
}

void CScreenManager::BlendRect(int32_t srcPage, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t dstPage, int32_t dx, int32_t dy,
                               int32_t opacity) {
  GameRect touched, src;
  if (!BlendSurfaces(GetPage(srcPage), x, y, width, height, GetPage(dstPage), dx, dy, opacity,
                     &touched, &src)) {
    return;
  }
  // Unlike CopyRect, this logs the clipped rectangles. The opacity goes in as it was passed,
  // before OpacityByte limits it.
  LogBlend(dstPage, touched.left, touched.top, touched.right - touched.left,
           touched.bottom - touched.top, srcPage, src.left, src.top, opacity);
  if (!rectutil::IsEmpty(touched)) RepaintPage(dstPage, ToWindow(touched));
}

void CScreenManager::AlphaBlendRect(int32_t srcPage, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t dstPage, int32_t dx, int32_t dy,
                                    int32_t opacity) {
  GameRect touched, src;
  if (!AlphaBlendSurfaces(GetPage(srcPage), x, y, width, height, GetPage(dstPage), dx, dy,
                          opacity, &touched, &src)) {
    return;
  }
  LogAlphaBlend(dstPage, touched.left, touched.top, touched.right - touched.left,
                touched.bottom - touched.top, srcPage, src.left, src.top, opacity);
  if (!rectutil::IsEmpty(touched)) RepaintPage(dstPage, ToWindow(touched));
}

// Mode 0 stretches straight onto the page. Mode 1 stretches into a temporary surface first, so
// that the result can be laid over the page with CopyAlpha. Any other mode returns 0, as does a
// missing page.
int CScreenManager::StretchRect(int32_t mode, int32_t srcPage, const GameRect& srcRect,
                                int32_t dstPage, const GameRect& dstRect) {
  CSurface* src = GetPage(srcPage);
  CSurface* dst = GetPage(dstPage);
  if (!src || !dst) return 0;
  if (mode == 0) {
    dst->StretchFrom(*src, srcRect, dstRect);
  } else if (mode == 1) {
    const GameRect n = rectutil::Normalized(dstRect);
    // The sides are taken in 64 bits because the difference of two 32-bit coordinates can
    // overflow. They are narrowed only after SizeAllowed has accepted them.
    const int64_t w = int64_t{n.right} - n.left;
    const int64_t h = int64_t{n.bottom} - n.top;
    if (w <= 0 || h <= 0) return 1;
    if (!plat::Bitmap::SizeAllowed(w, h)) return 0;
    auto temp = std::make_unique<CSurface>();
    if (!temp->Create32(static_cast<int32_t>(w), static_cast<int32_t>(h))) return 0;
    // The rectangle is shifted without being normalized, so reversed sides stay reversed: one from
    // (100, 0) to (60, 40) reaches the stretch as (40, 0) to (0, 40).
    temp->StretchFrom(*src, srcRect, rectutil::Offset(dstRect, -n.left, -n.top));
    dst->CopyAlpha({n.left, n.top}, *temp, {0, 0, temp->Width(), temp->Height()}, nullptr, m_mmx);
  } else {
    return 0;
  }
  RepaintPage(dstPage, ToWindow(rectutil::Normalized(dstRect)));
  return 1;
}

// Neither logs nor repaints. The caller gets the touched area in page coordinates through `out`,
// empty when the page is not on show, and can decide on the repaint from that.
void CScreenManager::CopyIntoPage(int32_t page, ScreenPoint point, const CSurface* source,
                                  const GameRect& srcRect, GameRect* out) {
  GameRect touched{};
  CSurface* dst = GetPage(page);
  if (dst && source) dst->Copy(point, *source, srcRect, &touched);
  if (out) *out = (m_displayShown && page == m_displayPage) ? touched : GameRect{};
}

// Reports nothing back: a caller that changes the page on show has to ask for the repaint itself.
void CScreenManager::CopyIntoPageWithPlane(int32_t page, ScreenPoint point,
                                           const CSurface* source, const GameRect& srcRect) {
  CSurface* dst = GetPage(page);
  if (dst && source) dst->CopyWithPlane(point, *source, srcRect);
}


// ---- Effect time --------------------------------------------------------------------------

bool CScreenManager::EffectsSkipped() { return Env().EffectsSkipped(); }

// The effect speed is the percentage taken off: 1000 ms stay 1000 at speed 0, become 500 at 50 and
// 0 at 100. Skipping effects gives 0 whatever the speed.
int32_t CScreenManager::ScaleEffectTime(int32_t time) {
  if (EffectsSkipped()) return 0;
  // 64-bit so that long times cannot overflow; a negative time means no time at all.
  const int64_t scaled = (int64_t{100} - Env().EffectSpeed()) * time / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, 0, INT32_MAX));
}
