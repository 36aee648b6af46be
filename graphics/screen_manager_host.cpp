// The screen manager's links to the platform: the window canvas and the effect host.

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "app/game_wnd.h"
#include "app/input_state.h"
#include "graphics/screen_manager.h"
#include "graphics/screen_manager_env.h"
#include "platform/effect_host.h"
#include "platform/window.h"
#include "graphics/screen_manager_rects.h"
#include "platform/canvas.h"

namespace screen_env {

namespace {

// The main window's canvas once the main window is a platform window.
template <typename W>
plat::Canvas* CanvasOf(W* wnd) {
  if constexpr (requires { wnd->GetCanvas(); }) {
    return wnd ? &wnd->GetCanvas() : nullptr;
  } else {
    return nullptr;
  }
}

// The main window as a platform window, for the effect host's presents.
template <typename W>
plat::Window* WindowOf(W* wnd) {
  if constexpr (std::is_convertible_v<W*, plat::Window*>) {
    return wnd;
  } else {
    return nullptr;
  }
}

}  // namespace

plat::Canvas* WindowCanvas() { return CanvasOf(g_mainWnd); }

void FillCanvasBlack(plat::Canvas& dc, const GameRect& windowRect) {
  const GameRect r = rectutil::Intersect(rectutil::Normalized(windowRect),
                                         {0, 0, dc.Width(), dc.Height()});
  if (rectutil::IsEmpty(r)) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memset(dc.Row(y) + static_cast<size_t>(r.left) * 4, 0,
                static_cast<size_t>(r.right - r.left) * 4);
  }
}


CSurface* ScreenCanvasSurface() { return nullptr; }

int Random() { return std::rand() & 0x7FFF; }

}  // namespace screen_env

// ---- The effect host of the screen manager ---------------------------------------------------

plat::EffectHost& CScreenManager::Host() {
  if (m_effectHost) return *m_effectHost;
  if (!m_ownHost) {
    m_ownHost = std::make_unique<plat::PlatformEffectHost>();
    m_ownHost->advance = [] { return g_inputState && g_inputState->PollAdvanceInput() != 0; };
    m_ownHost->repaint = [](const plat::Rect& r) {
      const GameRect rect{r.left, r.top, r.right, r.bottom};
      screen_env::Repaint(&rect);
    };
  }
  m_ownHost->SetWindow(screen_env::WindowOf(g_mainWnd));
  return *m_ownHost;
}

uint32_t CScreenManager::EffectNow() { return Host().Now(); }

bool CScreenManager::EffectSkip() { return Host().PollAdvance(); }

void CScreenManager::EffectPresent(const GameRect& windowRect) {
  const GameRect r = rectutil::Intersect(rectutil::Normalized(windowRect), ScreenRect);
  if (!rectutil::IsEmpty(r)) Host().Present({r.left, r.top, r.right, r.bottom});
}

void CScreenManager::EffectRepaint(const GameRect& windowRect) {
  const GameRect r = rectutil::Intersect(rectutil::Normalized(windowRect), ScreenRect);
  if (!rectutil::IsEmpty(r)) Host().Repaint({r.left, r.top, r.right, r.bottom});
}

void CScreenManager::WaitUntil(uint32_t deadline) {
  // Busy polling as the effects always did; the host's clock moves on every read.
  while (EffectNow() < deadline) {
  }
}
