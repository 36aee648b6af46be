// The message window's slides: in from below the screen when the script opens it, out below the
// screen when the script closes it, and down out of the screen and back when the player hides and
// shows it. While a window slides the script does not step; the window set lets it step again
// once no window slides.

#include <algorithm>
#include <cstdlib>

#include "panels/message_window.h"
#include "panels/panel_host.h"

namespace {

constexpr int32_t kScreenHeight = 600;
constexpr int32_t kHideSlideMs = 200;

}  // namespace

void CMessageWindow::PlaceAt(int32_t x, int32_t y) {
  m_x = x;
  m_y = y;
  SetOrigin(x, y);
}

void CMessageWindow::StartSlide(int32_t fromY, int32_t toY, int32_t duration, bool closeAtEnd,
                                bool hide) {
  m_slide.fromX = m_slide.toX = m_x;
  m_slide.fromY = fromY;
  m_slide.toY = toY;
  m_slide.stepX = 0;
  m_slide.stepY = rectutil::Saturate(int64_t{toY} - fromY);
  m_slide.duration = std::max(duration, 0);
  m_slide.startTime = Host().Now();
  m_slide.active = 1;
  m_slide.closeAtEnd = closeAtEnd ? 1 : 0;
  m_slide.hideSlide = hide ? 1 : 0;
  Host().SetRunning(false);
}

void CMessageWindow::SlideIn(int32_t time) {
  if (m_loaded && m_open) return;
  // Without pictures nothing could be seen sliding: the window opens as it does without a slide.
  if (!m_loaded) {
    OpenText();
    return;
  }
  const int32_t restY = m_y;
  // From just below the screen, so that opening shows nothing at the window's place yet.
  PlaceAt(m_x, kScreenHeight);
  OpenText();
  m_slide.targetHidden = 0;
  StartSlide(kScreenHeight, restY, time, false, false);
}

void CMessageWindow::SlideOut(int32_t time) {
  if (m_mode == ModeClosed) return;
  // A window that is not on screen (not loaded, not open, or hidden by the player) closes at once.
  if (!m_loaded || !m_open || !m_shown) {
    Close();
    CMessageWindowButtons::OnCloseRequested();
    return;
  }
  m_slide.targetHidden = 0;
  StartSlide(m_y, kScreenHeight, time, true, false);
}

void CMessageWindow::SlideHide(int32_t hide) {
  if (m_slide.active && !m_slide.hideSlide) return;
  if (!m_loaded || !m_open) return;
  // The byte comes from a file: above 100 the time would be negative.
  const int32_t speed = std::clamp(Host().EffectSpeed(), 0, 100);
  const int32_t duration = (100 - speed) * kHideSlideMs / 100;
  int32_t toY;
  if (hide == 1 && m_shown) {
    if (!m_slide.active) {
      m_slide.restX = m_x;
      m_slide.restY = m_y;
    }
    toY = kScreenHeight;
    SetUserHiddenReleasing(1);
    m_slide.targetHidden = 1;
  } else {
    // A shown window at rest is where a show would take it.
    if (m_shown && !m_slide.active) return;
    toY = m_slide.restY;
    // Hiding a window the player has hidden brings it back as showing does.
    SetUserHiddenReleasing(0);
    m_slide.targetHidden = 0;
  }
  StartSlide(m_y, toY, duration, false, true);
  InvalidateWindow();
}

void CMessageWindow::SetUserHiddenReleasing(int32_t hide) {
  if (hide && m_mousePressed) Host().ReleaseCapture();
  SetUserHidden(hide, false);
}

void CMessageWindow::SlideStep() {
  // A window closed while it slid (the return to the title, a new picture) stays where closing
  // put it.
  if (!m_open) {
    m_slide.active = 0;
    return;
  }
  const uint32_t now = Host().Now();
  if (static_cast<int32_t>(now - m_slide.startTime) < 0) return;
  const uint32_t t = now - m_slide.startTime;
  const GameRect before = WindowRect();
  if (t < static_cast<uint32_t>(m_slide.duration)) {
    const int64_t moved = std::llabs(int64_t{m_slide.stepY}) * t / m_slide.duration;
    const int64_t y = m_slide.stepY < 0 ? int64_t{m_slide.fromY} - moved : m_slide.fromY + moved;
    PlaceAt(m_x, rectutil::Saturate(y));
  } else {
    PlaceAt(m_x, m_slide.toY);
    m_slide.active = 0;
    if (m_slide.closeAtEnd) {
      PlaceAt(m_homeX, m_homeY);
      Close();
      CMessageWindowButtons::OnCloseRequested();
    }
  }
  RepaintScreen(rectutil::Union(before, WindowRect()));
}

uint32_t CMessageWindow::NextSlideStep(uint32_t now) const {
  const uint32_t start = m_slide.startTime;
  const int64_t duration = m_slide.duration;
  const int64_t distance = std::llabs(int64_t{m_slide.stepY});
  if (duration <= 0) return start;
  const int32_t elapsed = static_cast<int32_t>(now - start);
  if (elapsed < 0) return start;
  if (distance == 0) return start + static_cast<uint32_t>(duration);
  // The first time at which the window has moved one pixel further than now.
  const int64_t moved = distance * elapsed / duration;
  const int64_t next = ((moved + 1) * duration + distance - 1) / distance;
  return start + static_cast<uint32_t>(std::min(next, duration));
}
