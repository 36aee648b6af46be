// The backlog screen's buttons, mouse, wheel and keys.

#include <algorithm>
#include <array>

#include "panels/panel_host.h"
#include "platform/input.h"
#include "screens/backlog_screen.h"

namespace {
// Must keep the same value as the slot of this name in backlog_screen.cpp, where Open binds it.
constexpr int32_t kCanvasSlot = 0;
// Equal to kRows, so a page step brings up the next five entries without repeating any.
constexpr int32_t kPage = 5;
constexpr size_t kVoiceNameBytes = 32;
}  // namespace

// Turns a button that has nothing to act on into NoButton. With 100 entries and m_first at 97, row
// 3 would be entry 100, which does not exist, so it is rejected.
int32_t CBacklogScreen::FilterButton(int32_t button) {
  if (button > kDownArrow) return button;
  if (button >= 0 && button < kRows) return m_first + button < m_count && HasVoice(m_first + button) ? button : NoButton;
  if (button >= kUpArrow) return m_count > 0 ? button : NoButton;
  return NoButton;
}

// The track has no case here, because OnLButtonDown already acts on it at the press. The arrow
// cases redraw with offset 2, so the arrow stays pressed while the page changes.
void CBacklogScreen::OnButton(int32_t button) {
  if (button >= 0 && button < kRows) {
    std::array<char, kVoiceNameBytes> name{};
    Screens().GetBacklogVoiceName(m_first + button, name.data(), name.size());
    name.back() = '\0';
    if (name[0] != '\0') PlayVoice(name.data(), false, -1);
  } else if (button == kUpArrow && m_count >= 2) {
    m_first = std::max(m_first - 1, 0);
    DrawPage(kCanvasSlot, 1, 2, 0, nullptr);
  } else if (button == kDownArrow && m_count >= 2) {
    m_first = std::min(m_first + 1, m_count - 1);
    DrawPage(kCanvasSlot, 1, 0, 2, nullptr);
  }
}

// The flush after each step lets the pressed look appear before the page moves. Sound is 0
// throughout, so keys and wheel scroll silently.
void CBacklogScreen::PlayThrough(int32_t button) {
  DrawButtonPressed(button, 0);
  Flush();
  OnButton(button);
  Flush();
  DrawButtonNormal(button, 0);
  Flush();
}

// ---- Mouse -----------------------------------------------------------------------------------

void CBacklogScreen::OnLButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (!Acts() || m_rightHeld || m_keyHeld) return;
  if (point && HitTest(point) == kTrack) {
    // Compares the press with the thumb as last drawn: above it goes a page back, below it a page
    // on, and on it starts a drag.
    const int32_t h = ThumbHeight();
    if (point->y < m_thumb.y) {
      m_first = std::max(m_first - kPage, 0);
      m_dragging = 0;
    } else if (point->y > m_thumb.y + h) {
      m_first = std::clamp(m_first + kPage, 0, std::max(m_count - 1, 0));
      m_dragging = 0;
    } else {
      m_dragging = 1;
      m_dragPoint = *point;
    }
    // Cell 3 is the thumb's pressed look. Without a drag position the thumb is drawn where m_first
    // puts it.
    DrawPage(kCanvasSlot, 3, 0, 0, nullptr);
    m_trackPressed = 1;
  } else {
    m_trackPressed = 0;
  }
  CPanel::OnLButtonDown(flags, point);
  Flush();
}

void CBacklogScreen::OnRButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (!Acts() || m_leftHeld || m_keyHeld) return;
  CPanel::OnRButtonDown(flags, point);
  Close();
  Flush();
}

// Without the left key, or when the press began off the track, this is ordinary hovering.
// Otherwise the move belongs to the scroll bar.
void CBacklogScreen::OnMouseMove(uint32_t flags, const SurfacePoint* point) {
  if (!Acts() || m_rightHeld || !point) return;
  if (!Host().IsKeyDown(plat::VK_LBUTTON)) {
    CPanel::OnMouseMove(flags, point);
    m_trackPressed = 0;
  } else if (!m_trackPressed) {
    CPanel::OnMouseMove(flags, point);
  } else {
    // The thumb follows the pointer; the hover does not.
    const int32_t y = point->y;
    const int32_t newest = std::max(m_count - 1, 0);
    // The drag lets go once the list is at an end and the pointer has left the track on that side.
    if (m_dragging) {
      if ((m_first <= 0 && y <= kThumbTop - 1) || (m_first >= m_count - 1 && y > kThumbTop + kThumbTravel))
        m_dragging = 0;
    } else if (y >= kThumbTop && y <= kThumbTravel + ThumbHeight()) {
      m_dragging = 1;
    }
    if (m_dragging) {
      // The thumb moves by the pointer's difference since the last move, so it does not jump to
      // centre on the pointer.
      m_thumb.y += y - m_dragPoint.y;
      const int32_t t = std::clamp(m_thumb.y - kThumbTop, 0, kThumbTravel);
      // The reverse of ThumbY, rounded down: with 100 entries, halfway (219) gives 219 * 99 / 438
      // = 49, and only the full 438 reaches 99.
      m_first = std::clamp(static_cast<int32_t>(int64_t{t} * newest / kThumbTravel), 0, newest);
    }
    const SurfacePoint at = m_thumb;
    DrawPage(kCanvasSlot, 3, 0, 0, &at);
    Flush();
  }
  // Stored on every handled move, as the base for the next difference.
  m_dragPoint = *point;
}

void CBacklogScreen::OnMouseWheel(uint32_t, int32_t delta, const SurfacePoint*) {
  if (!Acts() || m_leftHeld || m_rightHeld || m_keyHeld) return;
  if (delta < 0) {
    if (AtNewest())
      Close();
    else
      PlayThrough(kDownArrow);
  } else if (delta > 0 && m_first != 0) {
    PlayThrough(kUpArrow);
  }
  // The page may have moved under a resting pointer, so the button beneath it is looked up again.
  const SurfacePoint last{m_lastPointerX, m_lastPointerY};
  m_hovered = HitTest(&last);
  DrawButtonHover(m_hovered, 0);
  Flush();
}

// ---- Keys ------------------------------------------------------------------------------------

void CBacklogScreen::OnEscapePressed(uint32_t, uint32_t, uint32_t) { Close(); }

void CBacklogScreen::OnUpPressed(uint32_t, uint32_t, uint32_t) {
  if (m_first != 0) PlayThrough(kUpArrow);
  m_focus = NoButton;
}

// Down on the newest entry closes the screen, as the wheel does.
void CBacklogScreen::OnDownPressed(uint32_t, uint32_t, uint32_t) {
  if (m_first == m_count - 1)
    Close();
  else
    PlayThrough(kDownArrow);
  m_focus = NoButton;
}

void CBacklogScreen::OnPageUpPressed(uint32_t, uint32_t, uint32_t) {
  m_first = std::max(m_first - kPage, 0);
  DrawPage(kCanvasSlot, 1, 0, 0, nullptr);
  Flush();
}

void CBacklogScreen::OnPageDownPressed(uint32_t, uint32_t, uint32_t) {
  if (m_first == m_count - 1) {
    Close();
    return;
  }
  // With 100 entries, a step from 97 stops at 99; the next press then closes the screen.
  m_first = std::min(m_first + kPage, m_count - 1);
  DrawPage(kCanvasSlot, 1, 0, 0, nullptr);
  Flush();
}

void CBacklogScreen::OnHomeReleased(uint32_t, uint32_t, uint32_t) {
  m_first = 0;
  DrawPage(kCanvasSlot, 1, 0, 0, nullptr);
  Flush();
}

void CBacklogScreen::OnEndReleased(uint32_t, uint32_t, uint32_t) {
  // Without entries there is no newest one to jump to: the top row stays at entry 0.
  m_first = std::max(m_count - 1, 0);
  // With two or more entries the thumb now sits at the foot of its travel, y 471.
  DrawPage(kCanvasSlot, 1, 0, 0, nullptr);
  Flush();
}
