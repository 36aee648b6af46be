// The screen manager's links to the platform: the window canvas and the effect host.

#include <cstring>

#include "core/game_rect.h"
#include "graphics/screen_manager.h"
#include "platform/canvas.h"
#include "platform/effect_host.h"
#include "platform/window.h"

void FillCanvasBlack(plat::Canvas& dc, const GameRect& windowRect) {
  const GameRect r = rectutil::Intersect(rectutil::Normalized(windowRect),
                                         {0, 0, dc.Width(), dc.Height()});
  if (rectutil::IsEmpty(r)) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memset(dc.Row(y) + static_cast<size_t>(r.left) * 4, 0,
                static_cast<size_t>(r.right - r.left) * 4);
  }
}

// ---- The effect host of the screen manager ---------------------------------------------------

plat::EffectHost& CScreenManager::Host() {
  if (m_effectHost) return *m_effectHost;
  if (!m_ownHost) {
    m_ownHost = std::make_unique<plat::PlatformEffectHost>();
    m_ownHost->advance = [this] { return Env().PollAdvance(); };
    m_ownHost->repaint = [this](const plat::Rect& r) {
      const GameRect rect{r.left, r.top, r.right, r.bottom};
      Env().Repaint(&rect);
    };
    m_ownHost->soundTick = [this] { Env().SoundTick(); };
  }
  m_ownHost->SetWindow(Env().EffectWindow());
  return *m_ownHost;
}

uint32_t CScreenManager::EffectNow() {
  // A real clock moves within a millisecond, long before a million reads; a host clock that
  // does not move at all (a headless run set to no step) gets a millisecond pushed in, so the
  // busy-waiting effects still end.
  constexpr uint32_t kStalledReads = 1000000;
  const uint32_t t = Host().Now();
  if (t != m_lastNow) {
    m_lastNow = t;
    m_sameNowReads = 0;
  } else if (++m_sameNowReads >= kStalledReads) {
    m_sameNowReads = 0;
    ++m_nowOffset;
  }
  return t + m_nowOffset;
}

bool CScreenManager::EffectSkip() { return Host().PollAdvance(); }

void CScreenManager::EffectPresent(const GameRect& windowRect) {
  const GameRect r = rectutil::Intersect(rectutil::Normalized(windowRect), ScreenRect);
  if (rectutil::IsEmpty(r)) return;
  Host().Present({r.left, r.top, r.right, r.bottom});
  Env().EffectFrameShown();
  if (m_soundTickInEffects) Host().TickSound();
}

void CScreenManager::EffectRepaint(const GameRect& windowRect) {
  const GameRect r = rectutil::Intersect(rectutil::Normalized(windowRect), ScreenRect);
  if (rectutil::IsEmpty(r)) return;
  Host().Repaint({r.left, r.top, r.right, r.bottom});
  Env().EffectFrameShown();
  if (m_soundTickInEffects) Host().TickSound();
}

void CScreenManager::WaitUntil(uint32_t deadline) {
  // Busy polling as the effects always did; the host's clock moves on every read.
  while (EffectNow() < deadline) {
  }
}
