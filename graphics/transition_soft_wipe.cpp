// Transitions 26 and 27: the soft wipe. The 600 rows (or 800 columns) are grouped in bands of
// N lines; band q starts (B - q) band delays after the start and fills its N lines over the fill
// time F, so the last band starts at the stagger time and the wipe ends at the duration.

#include <algorithm>
#include <cstring>

#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "graphics/transition_effect.h"
#include "graphics/transition_pixels.h"

namespace {

// One frame never moves the wipe on by more than this.
constexpr uint64_t kMaxAdvanceMs = 200;

}  // namespace

bool CSoftWipeTransition::Init(const TransitionParams& params) {
  Take(params);
  if (!m_source || !m_target) return false;
  // Directions 0 and 1 wipe the rows, 2 and 3 the columns; any other number is taken as 0.
  m_direction = params.direction >= 0 && params.direction <= 3 ? params.direction : 0;
  m_length = m_direction < 2 ? 600 : 800;
  // More lines to a band than there are lines makes one band of them all.
  m_linesPerBand = std::clamp(params.linesPerBand, 1, m_length);
  m_bandCount = m_length / m_linesPerBand;
  const int64_t stagger = std::max(params.staggerTime, 0);
  // A stagger as long as the duration leaves no fill time: the lines then wait for the end.
  m_fillTime = static_cast<int64_t>(m_duration) - stagger;
  m_bandDelay = stagger / m_bandCount;
  m_forward = m_direction == 0 || m_direction == 2;
  m_elapsed = 0;
  m_previous = 0;
  m_targetRect = {0, 0, m_target->Width(), m_target->Height()};
  return true;
}

bool CSoftWipeTransition::Step(uint32_t elapsed) {
  if (elapsed == 0) return false;
  SkipToEndOnClick();
  m_previous = m_elapsed;
  m_elapsed += elapsed;
  if (m_elapsed >= m_duration) m_finished = 1;
  m_redraw = 1;
  return true;
}

uint64_t CSoftWipeTransition::Progress(uint64_t x, uint64_t start) const {
  if (x < start) return 0;
  return (x - start) * static_cast<uint64_t>(m_linesPerBand) / static_cast<uint64_t>(m_fillTime);
}

void CSoftWipeTransition::CopyLine(int32_t line) {
  // Only what both pages hold: a page of another size is never read or written outside.
  const bool rows = m_direction < 2;
  const int32_t across = rows ? std::min(m_target->Width(), m_source->Width())
                              : std::min(m_target->Height(), m_source->Height());
  if (line >= (rows ? std::min(m_target->Height(), m_source->Height())
                    : std::min(m_target->Width(), m_source->Width()))) {
    return;
  }
  const bool eight = m_source->Is8();
  const plat::PaletteEntry* palette = transition_pixels::PaletteOf(m_source);
  for (int32_t k = 0; k < across; ++k) {
    const int32_t x = rows ? k : line;
    const int32_t y = rows ? line : k;
    uint8_t pixel[4];
    if (eight) {
      transition_pixels::FromPalette(palette, m_source->Row(y)[x], pixel);
    } else {
      std::memcpy(pixel, m_source->Row(y) + static_cast<size_t>(x) * 4, 4);
    }
    uint8_t* d = m_target->Row(y) + static_cast<size_t>(x) * 4;
    if (std::memcmp(d, pixel, 4) != 0) std::memcpy(d, pixel, 4);
  }
}

void CSoftWipeTransition::Draw(plat::Canvas* dc) {
  m_elapsed = std::min(m_elapsed, m_previous + kMaxAdvanceMs);
  const uint64_t t = m_elapsed;
  const uint64_t u = m_previous;
  if (m_fillTime > 0) {
    for (int32_t j = 0; j < m_length; ++j) {
      const int32_t i = m_forward ? j : m_length - j;
      const int32_t q = i / m_linesPerBand;
      const uint64_t r = static_cast<uint64_t>(i % m_linesPerBand);
      const uint64_t start = static_cast<uint64_t>(m_bandCount - q) * static_cast<uint64_t>(m_bandDelay);
      const uint64_t before = Progress(u, start);
      const uint64_t now = Progress(t, start);
      if (now != before && before <= r && r <= now) CopyLine(j);
    }
  }
  if (Finished()) m_target->CopyRect({0, 0}, *m_source, m_targetRect);
  m_screenManager->PresentFrame(dc, m_targetRect, {0, 0});
  m_redraw = 0;
}
