// The shake: the whole window picture moves back and forth by the amplitudes, a step every
// duration / (2 x cycles) ms of the periodic update, and ends in place; the strips a step
// uncovers are black.

#include <algorithm>

#include "graphics/screen_manager.h"
#include "platform/canvas.h"

bool CScreenManager::BeginShake(int32_t cycles, int32_t xAmplitude, int32_t yAmplitude,
                                int32_t duration) {
  if (cycles <= 0 || duration <= 0 || (xAmplitude <= 0 && yAmplitude <= 0)) return false;
  ShakeState& s = m_shake;
  s.active = 1;
  // One amplitude may be negative (it would give the strips a negative width) and none can move
  // the picture further than off the screen.
  s.xAmplitude = std::clamp(xAmplitude, 0, kScreenWidth);
  s.yAmplitude = std::clamp(yAmplitude, 0, kScreenHeight);
  // More than a step a millisecond cannot keep its time: the periodic update would take
  // thousands of times the duration to make them all.
  s.cycles = std::min(cycles, std::max(1, duration / 2));
  s.duration = duration;
  s.phase = 0;
  s.steps = 0;
  s.nextStep = 0;
  s.scrollX = s.scrollY = 0;
  s.stripX = s.stripY = 0;
  m_tickMode = 3;
  return true;
}

ScreenPoint CScreenManager::ShakeOffset() const {
  const ShakeState& s = m_shake;
  if (!s.active || s.phase == 0) return {};
  if (s.phase == 1) return {-s.xAmplitude, -s.yAmplitude};
  return {s.xAmplitude, s.yAmplitude};
}

void CScreenManager::PaintShake(plat::Canvas& dc) {
  const ShakeState& s = m_shake;
  const ScreenPoint o = ShakeOffset();
  // The window shows page point p + scroll + offset at p.
  Present(dc, {m_scrollX + o.x, m_scrollY + o.y, m_scrollX + o.x + kScreenWidth, m_scrollY + o.y + kScreenHeight},
          {0, 0});
  if (s.phase == 0) return;
  FillCanvasBlack(dc, {s.stripX, 0, s.stripX + s.xAmplitude, kScreenHeight});
  FillCanvasBlack(dc, {0, s.stripY, kScreenWidth, s.stripY + s.yAmplitude});
}

void CScreenManager::TickShake(uint32_t time) {
  ShakeState& s = m_shake;
  if (!s.active) return;
  if (!(time > s.nextStep)) return;
  s.nextStep = time + static_cast<uint32_t>(s.duration) / (2 * static_cast<uint32_t>(s.cycles));
  if (s.phase == 0) {
    s.scrollX = -s.xAmplitude;
    s.scrollY = -s.yAmplitude;
    s.stripX = kScreenWidth - s.xAmplitude;
    s.stripY = kScreenHeight - s.yAmplitude;
    s.phase = 2;
  } else if (s.phase == 1) {
    s.scrollX = -2 * s.xAmplitude;
    s.scrollY = -2 * s.yAmplitude;
    s.stripX = kScreenWidth - s.xAmplitude;
    s.stripY = kScreenHeight - s.yAmplitude;
    s.phase = 2;
  } else {
    ++s.steps;
    s.scrollX = 2 * s.xAmplitude;
    s.scrollY = 2 * s.yAmplitude;
    s.stripX = 0;
    s.stripY = 0;
    s.phase = 1;
  }
  if (s.steps >= s.cycles) {
    s.active = 0;
    s.phase = 0;
    m_tickMode = 0;
    Env().Repaint(&ScreenRect);
    Env().SetReady();
    return;
  }
  if (plat::Canvas* dc = Env().WindowCanvas()) {
    PaintShake(*dc);
    EffectPresent(ScreenRect);
  }
}
