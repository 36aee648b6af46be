// The scroll view: a window-sized part of a page larger than the window, moved from a start point
// to an end point over a time, or dragged with the mouse, advanced by the periodic update. When it
// ends the part it shows is copied into the display page, so the picture stays, and the script
// command that started it is completed.

#include <algorithm>
#include <cstdlib>

#include "graphics/screen_manager.h"

namespace {

// Lower bound first, upper bound last: a range narrower than the view starts at its upper bound.
int32_t ClampStart(int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); }

bool Contains(const GameRect& r, ScreenPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int64_t Distance(ScreenPoint a, ScreenPoint b) {
  return std::llabs(int64_t{b.x} - a.x) + std::llabs(int64_t{b.y} - a.y);
}

}  // namespace

bool CScreenManager::BeginScrollView(int32_t mode, int32_t page, const GameRect& area,
                                     const GameRect& windowRect, ScreenPoint start, ScreenPoint end,
                                     uint32_t duration) {
  ScrollViewState& s = m_scroll;
  s.skipRequested = 0;
  s.dragging = 0;
  s.moved = {};
  // A negative page names none: the view would read outside the page table.
  CSurface* surface = GetPage(page >= 0 ? page % kPageCount : -1);
  if (!surface || !surface->HasBitmap()) return false;
  s.page = static_cast<uint8_t>(page % kPageCount);
  s.mode = mode >= 0 && mode <= 5 ? static_cast<uint8_t>(mode) : 0;
  // Asked every time: a press held now is counted here, not again by the first tick.
  const bool advance = Env().PollAdvance();
  if (duration == 0 || advance) duration = 1;
  s.duration = duration;

  s.area = {area.left < 1 ? 0 : area.left, area.top < 1 ? 0 : area.top,
            std::min(area.right, surface->Width()), std::min(area.bottom, surface->Height())};
  s.window = {std::clamp(windowRect.left, 0, kScreenWidth), std::clamp(windowRect.top, 0, kScreenHeight),
              std::clamp(windowRect.right, 0, kScreenWidth), std::clamp(windowRect.bottom, 0, kScreenHeight)};
  s.viewWidth = s.window.right - s.window.left;
  s.viewHeight = s.window.bottom - s.window.top;
  const int32_t areaWidth = s.area.right - s.area.left;
  const int32_t areaHeight = s.area.bottom - s.area.top;
  // Nothing to scroll, or no window to show it in.
  if ((areaWidth <= s.viewWidth && areaHeight <= s.viewHeight) || areaWidth <= 0 || areaHeight <= 0 ||
      s.viewWidth <= 0 || s.viewHeight <= 0) {
    return false;
  }
  // The corner stays where the whole view lies in the area. Along a side where the area is
  // narrower than the view, the view starts at the area's edge: a start before it could never
  // be reached by the movement, which keeps the corner inside the area.
  auto clampPoint = [&](ScreenPoint p) {
    p.x = areaWidth < s.viewWidth ? s.area.left : ClampStart(p.x, s.area.left, s.area.right - s.viewWidth);
    p.y = areaHeight < s.viewHeight ? s.area.top : ClampStart(p.y, s.area.top, s.area.bottom - s.viewHeight);
    return p;
  };
  s.start = clampPoint(start);
  s.end = clampPoint(end);
  s.view = {s.start.x, s.start.y, s.start.x + s.viewWidth, s.start.y + s.viewHeight};
  s.travel = {s.end.x - s.start.x, s.end.y - s.start.y};
  if (s.mode <= 2) m_tickMode = 2;
  int32_t mx = 0, my = 0;
  if (Env().CursorPosition(mx, my)) s.lastMouse = {mx, my};

  MoveScrollView(0, 0, true);
  Env().Repaint(&s.window);
  if (s.mode == 5) {
    // Nothing would ever move or end a resting view and the script would wait for ever: it shows
    // its start and the command goes on at once.
    return false;
  }
  m_scrollViewActive = 1;
  s.elapsed = 0;
  s.lastTime = Env().GameTime();
  return true;
}

void CScreenManager::TickScrollView(uint32_t time) {
  ScrollViewState& s = m_scroll;
  if (!m_scrollViewActive) return;
  // A late pass moves the view by at most 200 ms of its way; a clock going back not at all.
  const int32_t delta = std::clamp(static_cast<int32_t>(time - s.lastTime), 0, 200);
  s.lastTime = time;
  s.elapsed = std::min(s.elapsed + static_cast<uint32_t>(delta), s.duration);
  const uint32_t d = std::max<uint32_t>(s.duration, 1);
  int32_t x = static_cast<int32_t>(int64_t{s.elapsed} * s.travel.x / d);
  int32_t y = static_cast<int32_t>(int64_t{s.elapsed} * s.travel.y / d);
  x = std::clamp<int32_t>(x, s.area.left - s.start.x, s.area.right - s.start.x);
  y = std::clamp<int32_t>(y, s.area.top - s.start.y, s.area.bottom - s.start.y);
  if (x != s.moved.x || y != s.moved.y) {
    MoveScrollView(x - s.moved.x, y - s.moved.y, false);
    s.moved = {x, y};
  }
  const bool arrived = s.start.x + x == s.end.x && s.start.y + y == s.end.y;
  if (!arrived && !Env().PollAdvance()) return;
  FinishScrollView();
}

void CScreenManager::AddScrollViewDeadline(IdleDeadline& due) const {
  const ScrollViewState& s = m_scroll;
  if (!m_scrollViewActive) return;
  if (s.elapsed >= s.duration) {
    due.Now();
    return;
  }
  // The view moves when it has come a whole pixel further along either side, and arrives at
  // the end of its time.
  const uint64_t d = std::max<uint32_t>(s.duration, 1);
  uint64_t next = d;
  for (int32_t travel : {s.travel.x, s.travel.y}) {
    const uint64_t t = static_cast<uint64_t>(std::llabs(int64_t{travel}));
    if (t == 0) continue;
    const uint64_t at = uint64_t{s.elapsed} * t / d + 1;  // the next whole pixel
    next = std::min(next, (at * d + t - 1) / t);
  }
  // A tick moves the view on by 200 ms at most.
  const uint64_t wait = std::clamp<uint64_t>(next - s.elapsed, 1, 200);
  due.At(s.lastTime + static_cast<uint32_t>(wait));
}

void CScreenManager::FinishScrollView() {
  MoveScrollView(0, 0, true);
  m_scrollViewActive = 0;
  Env().Repaint(&m_scroll.window);
  m_tickMode = 0;
  Env().SetReady();
}

void CScreenManager::MoveScrollView(int32_t dx, int32_t dy, bool finish) {
  ScrollViewState& s = m_scroll;
  s.view = rectutil::Offset(s.view, dx, dy);
  if (!finish) {
    Env().Repaint(&ScreenRect);
    return;
  }
  // The view stays on the display page once it ends (and in the saved game's pages too).
  CSurface* source = GetPage(s.page);
  CSurface* display = GetDisplaySurface();
  if (!source || !display) return;
  const ScreenPoint at{s.window.left + m_scrollX, s.window.top + m_scrollY};
  display->Copy(at, *source, s.view, nullptr);
  LogCopy(m_displayPage, at.x, at.y, s.viewWidth, s.viewHeight, s.page, s.view.left, s.view.top);
}

void CScreenManager::SkipScrollView() {
  ScrollViewState& s = m_scroll;
  if (!m_scrollViewActive || s.skipRequested) return;
  s.skipRequested = 1;
  if (s.mode == 2 || s.mode == 4) {
    FinishScrollView();
  } else if (s.mode == 1 || s.mode == 3) {
    // Hurry: the rest of the way from where the view stands.
    const ScreenPoint oldTravel = s.travel;
    s.moved = {};
    m_tickMode = 2;
    s.start = {s.view.left, s.view.top};
    s.view = {s.start.x, s.start.y, s.start.x + s.viewWidth, s.start.y + s.viewHeight};
    uint32_t duration = 0;
    if (s.mode == 1) {
      duration = (s.duration - std::min(s.elapsed, s.duration)) / 3;
    } else {
      // The time left in proportion to the way left.
      const uint64_t before = static_cast<uint64_t>(std::max<int64_t>(1, Distance({0, 0}, oldTravel)));
      const uint64_t after = static_cast<uint64_t>(std::max<int64_t>(1, Distance(s.start, s.end)));
      const uint64_t share = s.duration / before;
      duration = share != 0 && after > UINT32_MAX / share ? UINT32_MAX : static_cast<uint32_t>(share * after);
    }
    // A duration of 0 would divide the next tick by nothing.
    s.duration = std::max<uint32_t>(duration, 1);
    s.travel = {s.end.x - s.start.x, s.end.y - s.start.y};
    s.elapsed = 0;
    s.lastTime = Env().GameTime();
  }
}

bool CScreenManager::OnScrollViewButtonDown(ScreenPoint point) {
  m_scroll.dragging = Contains(m_scroll.window, point) ? 1 : 0;
  return m_scroll.dragging != 0;
}

void CScreenManager::OnScrollViewMouseMove(uint32_t flags, ScreenPoint point) {
  ScrollViewState& s = m_scroll;
  if (!m_scrollViewActive || (s.mode != 3 && s.mode != 4) || s.skipRequested) return;
  const bool inside = Contains(s.window, point);
  if (flags == 1 && inside && s.dragging) {
    // The view follows the pointer, and stays within the area.
    int32_t dx = s.lastMouse.x - point.x;
    int32_t dy = s.lastMouse.y - point.y;
    auto limit = [](int32_t v, int32_t low, int32_t high) { return high < low ? 0 : std::clamp(v, low, high); };
    dx = limit(dx, s.area.left - s.view.left, s.area.right - s.view.right);
    dy = limit(dy, s.area.top - s.view.top, s.area.bottom - s.view.bottom);
    if (dx != 0 || dy != 0) MoveScrollView(dx, dy, false);
  }
  if (!inside) s.dragging = 0;
  s.lastMouse = point;
}
