// Pictures moved across the screen canvas by the panel's tick (the menu's sliding buttons).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "panels/panel.h"
#include "panels/panel_host.h"

namespace {

constexpr int32_t kCopy = 0;
constexpr int32_t kBlend = 1;

// The rectangle of the canvas a sprite may touch on its way: the union of every place it takes,
// from the corner nearer the origin.
GameRect PathRect(const MotionSprite& s) {
  const int32_t left = std::min(s.startX, s.endX);
  const int32_t top = std::min(s.startY, s.endY);
  const int64_t w = std::abs(int64_t{s.travelX}) + s.width;
  const int64_t h = std::abs(int64_t{s.travelY}) + s.height;
  return {left, top, rectutil::Saturate(left + w), rectutil::Saturate(top + h)};
}

// start + |travel| x elapsed / duration towards the end, with the sign of the travel.
int32_t Along(int32_t start, int32_t travel, int64_t elapsed, int64_t duration) {
  const int64_t moved = std::abs(int64_t{travel}) * elapsed / duration;
  return rectutil::Saturate(int64_t{start} + (travel < 0 ? -moved : moved));
}

}  // namespace

int32_t CPanel::FindFreeMotion() const {
  for (int32_t n = 0; n < kSpriteCount; ++n)
    if (!m_sprites[static_cast<size_t>(n)].active) return n;
  return NoButton;
}

void CPanel::StopMotion(int32_t n) {
  if (n < 0 || n >= kSpriteCount) return;
  MotionSprite& s = m_sprites[static_cast<size_t>(n)];
  delete s.temporary;
  s.temporary = nullptr;
  s.active = 0;
}

bool CPanel::StartMotion(int32_t slot, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                         int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                         int32_t duration, int32_t delay) {
  const SurfacePoint source{srcX, srcY}, size{width, height}, from{fromX, fromY}, to{toX, toY};
  return StartMotion(slot, &source, &size, &from, &to, duration, delay);
}

bool CPanel::StartMotion(int32_t slot, const SurfacePoint* source, const SurfacePoint* size,
                         const SurfacePoint* from, const SurfacePoint* to, int32_t duration,
                         int32_t delay) {
  CSurface* canvas = m_host->ScreenCanvas();
  if (!SlotSurface(slot) || !source || !size || !from || !to || !canvas) return false;
  const int32_t n = FindFreeMotion();
  if (n == NoButton) return false;
  MotionSprite& s = m_sprites[static_cast<size_t>(n)];
  s.sourceSlot = slot;
  s.sourceX = source->x;
  s.sourceY = source->y;
  s.sourceWidth = s.width = size->x;
  s.sourceHeight = s.height = size->y;
  s.travelX = rectutil::Saturate(int64_t{to->x} - from->x);
  s.travelY = rectutil::Saturate(int64_t{to->y} - from->y);
  s.startX = s.currentX = from->x;
  s.startY = s.currentY = from->y;
  s.endX = to->x;
  s.endY = to->y;
  s.duration = duration;
  s.startTime = static_cast<int32_t>(m_tick + static_cast<uint32_t>(delay));
  // The background of the whole path: every place the sprite is drawn is put back from it
  // before the next one, so no copy of it stays behind on the way.
  const GameRect path = PathRect(s);
  auto background = std::make_unique<CSurface>();
  if (!background->Create32(path.right - path.left, path.bottom - path.top)) return false;
  background->CopyRect({0, 0}, *canvas, path);
  s.temporary = background.release();
  s.active = 1;
  m_motionPhase = 1;
  return true;
}

void CPanel::UpdateMotions() {
  CSurface* canvas = m_host->ScreenCanvas();
  // Without a canvas nothing is drawn, but the sprites still reach their ends.
  if (canvas) {
    for (const MotionSprite& s : m_sprites) {
      if (!s.temporary) continue;
      const GameRect path = PathRect(s);
      DrawSurface(kCopy, *s.temporary, {0, 0, path.right - path.left, path.bottom - path.top},
                  *canvas, {path.left, path.top}, true);
    }
  }
  bool moving = false;
  for (MotionSprite& s : m_sprites) {
    if (!s.active) continue;
    const int32_t elapsed = static_cast<int32_t>(m_tick - static_cast<uint32_t>(s.startTime));
    SurfacePoint at{s.endX, s.endY};
    if (elapsed < 0) {
      at = {s.startX, s.startY};
      moving = true;
    } else if (elapsed < s.duration) {
      at = {Along(s.startX, s.travelX, elapsed, s.duration),
            Along(s.startY, s.travelY, elapsed, s.duration)};
      s.currentX = at.x;
      s.currentY = at.y;
      moving = true;
    }
    if (const CSurface* picture = SlotSurface(s.sourceSlot); picture && canvas)
      DrawSurface(kBlend, *picture, rectutil::FromSize(s.sourceX, s.sourceY, s.width, s.height),
                  *canvas, at, true);
  }
  if (!moving)
    for (int32_t n = 0; n < kSpriteCount; ++n)
      if (m_sprites[static_cast<size_t>(n)].active) StopMotion(n);
  Flush();
  m_motionPhase = moving ? 1 : 0;
}

void CPanel::FinishMotions() {
  // Started now and already over: every sprite is drawn at its end point, whatever the tick.
  for (MotionSprite& s : m_sprites) {
    s.duration = 0;
    s.startTime = static_cast<int32_t>(m_tick);
  }
  UpdateMotions();
}
