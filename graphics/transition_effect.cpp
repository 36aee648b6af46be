// The effect-object base and the slides: 22 and 24 split the old picture out to both edges, 23
// and 25 slide the new picture's halves in from them.

#include "graphics/transition_effect.h"

#include <algorithm>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"

// The screen manager must not be null, as it is written to here. Source and target may be, because
// the Init methods below test them after this call.
void CTransitionEffect::Take(const TransitionParams& params) {
  m_screenManager = params.screenManager;
  m_source = params.source;
  m_target = params.target;
  m_duration = params.duration;
  m_elapsed = 0;
  // These effects show the message windows over every frame.
  m_screenManager->m_transitionRunning = 0;
}

// Only moves the clock to the end. Step calls this before it compares the times, so the same step
// already places the final picture.
void CTransitionEffect::SkipToEndOnClick() {
  if (m_screenManager->EffectSkip()) m_elapsed = m_duration;
}

// ---- Along one axis ----------------------------------------------------------------------

int32_t CAxisTransition::AxisLength() const {
  return m_vertical ? m_target->Height() : m_target->Width();
}

GameRect CAxisTransition::Lines(int32_t a, int32_t b) const {
  return m_vertical ? GameRect{0, a, m_target->Width(), b} : GameRect{a, 0, b, m_target->Height()};
}

GameRect CAxisTransition::Put(const Part& part) const {
  const SurfacePoint at = m_vertical ? SurfacePoint{0, part.at} : SurfacePoint{part.at, 0};
  // A part without a surface copies nothing, yet its rectangle is still returned.
  if (part.from) m_target->CopyRect(at, *part.from, part.src);
  return {at.x, at.y, at.x + (part.src.right - part.src.left),
          at.y + (part.src.bottom - part.src.top)};
}

bool CAxisTransition::Step(uint32_t elapsed) {
  if (elapsed == 0) return false;
  m_elapsed += elapsed;
  SkipToEndOnClick();
  const int32_t length = AxisLength();
  const int32_t half = length / 2;
  // A duration of 0 fails this test at once, so the division below never sees it. With 800 lines,
  // a duration of 1000 and 250 elapsed, e is 400 * 250 / 1000 = 100.
  if (m_elapsed < m_duration) {
    Place(static_cast<int32_t>(static_cast<uint64_t>(half) * m_elapsed / m_duration), half, length);
  } else {
    // The whole new picture, drawn last over whatever moved.
    m_parts[0] = {m_source, {0, 0, m_target->Width(), m_target->Height()}, 0};
    m_partCount = 1;
    m_finished = 1;
  }
  m_redraw = 1;
  return true;
}

// ---- Slide-in ----------------------------------------------------------------------------

bool CSlideInTransition::Init(const TransitionParams& params) {
  Take(params);
  return m_source && m_target;
}

void CSlideInTransition::Place(int32_t e, int32_t half, int32_t length) {
  m_parts[0] = {m_source, Lines(half - e, half), 0};
  m_parts[1] = {m_source, Lines(half, half + e), length - e};
  m_partCount = 2;
}

// Presenting the moving parts is enough, since the lines between them have not changed yet.
void CSlideInTransition::Draw(plat::Canvas* dc) {
  for (int i = 0; i < m_partCount; ++i) {
    const GameRect r = Put(m_parts[i]);
    m_screenManager->PresentFrame(dc, r, {r.left, r.top});
  }
  m_redraw = 0;
}

// ---- Split-out ---------------------------------------------------------------------------

bool CSplitOutTransition::Init(const TransitionParams& params) {
  Take(params);
  if (!m_source || !m_target) return false;
  // Draw overwrites the target, so the old halves must come from a copy taken before the first
  // frame; reading them from the target would pick up lines already moved.
  m_old = std::make_unique<CSurface>();
  if (!m_old->Create32(m_target->Width(), m_target->Height())) {
    m_old.reset();
    return false;
  }
  m_old->CopyRect({0, 0}, *m_target, {0, 0, m_target->Width(), m_target->Height()});
  return true;
}

void CSplitOutTransition::Cleanup() { m_old.reset(); }

void CSplitOutTransition::Place(int32_t e, int32_t half, int32_t length) {
  const int32_t f = half - e;
  m_parts[0] = {m_old.get(), Lines(e, half), 0};
  m_parts[1] = {m_old.get(), Lines(half, length - e), half + e};
  m_parts[2] = {m_source, Lines(f, length - f), f};
  m_partCount = 3;
}

void CSplitOutTransition::Draw(plat::Canvas* dc) {
  for (int i = 0; i < m_partCount; ++i) Put(m_parts[i]);
  const GameRect whole{0, 0, m_target->Width(), m_target->Height()};
  m_screenManager->PresentFrame(dc, whole, {0, 0});
  m_redraw = 0;
}
