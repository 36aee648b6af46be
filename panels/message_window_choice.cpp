// The message window's choice mode: items and labels, their looks, the mouse and the keys, and the
// pick stored in a script variable.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "panels/message_window.h"
#include "panels/panel_host.h"
#include "platform/input.h"

namespace {

constexpr uint32_t kLeftButtonFlag = 1;  // MK_LBUTTON
constexpr int32_t kBarMargin = 15;

// PtInRect: left and top inside, right and bottom outside.
bool Contains(const GameRect& r, const SurfacePoint& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// In 64 bits, because the difference of two 32-bit coordinates may not fit in 32.
int64_t Distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

}  // namespace

bool CMessageWindow::IsUsedItem(int32_t n) const {
  // Callers may pass -1 or a number past the list; the range tests come first so that m_items is
  // not read outside its bounds.
  return n >= 0 && n < m_choiceCount && n < kChoiceCount && m_items[static_cast<size_t>(n)].used;
}

void CMessageWindow::OpenChoice(int32_t count, uint8_t flags) {
  m_mode = ModeChoice;
  // Bit 2 marks the choice as open and bit 1 the text; CloseChoice uses them to tell what remains.
  m_openFlags |= 2;
  // Flags 6 (binary 0110) draws the items and centres them without a bar; 14 adds the bar.
  m_drawChoices = (flags >> 1) & 1;
  m_centred = (flags >> 2) & 1;
  m_bar = (flags >> 3) & 1;
  // A list longer than the window holds takes the items it has.
  m_choiceCount = static_cast<uint8_t>(std::clamp(count, 0, kChoiceCount));
  DrawFace(0, false);
  ClearText();
  DrawAllChoices();
  // The items can be seen but not picked until ChoiceControl starts the choice. A selection of -2
  // means that nothing has been picked.
  m_choiceState = ChoiceNone;
  m_selected = -2;
  m_mousePressed = 0;
  RedrawChoices();
  Show();
}

void CMessageWindow::CloseChoice() {
  if (m_mode == ModeClosed) {
    m_openFlags = 0;
    return;
  }
  // With flags 3 the text bit remains and the window goes back to text mode; with flags 2 nothing
  // remains and it leaves the screen.
  m_openFlags &= static_cast<uint8_t>(~2u);
  if (m_openFlags & 1) {
    m_choiceCount = 0;
    m_mode = ModeText;
    ClearText();
    InvalidateWindow();
    return;
  }
  m_choiceState = ChoiceNone;
  m_choiceCount = 0;
  LeaveScreen();
}

void CMessageWindow::SetChoiceColours(const std::array<uint32_t, 6>& c) {
  // Stored only: items already on the screen keep their colours until they are next drawn.
  m_normalText = c[0];
  m_normalShadow = c[1];
  m_normalBackground = c[2];
  m_hoverText = c[3];
  m_hoverShadow = c[4];
  m_hoverBackground = c[5];
}

void CMessageWindow::AddChoice(int32_t n, const std::string& text, int32_t x, int32_t y, int32_t w,
                               int32_t h) {
  if (n < 0 || n >= kChoiceCount) return;
  ChoiceItem& item = m_items[static_cast<size_t>(n)];
  item.used = 1;
  item.text = text;
  // Positions are relative to the layout rectangle: left 40 and x 10 give 50. The sum is made in
  // 64 bits and then saturated, so extreme values do not wrap.
  const int32_t left = rectutil::Saturate(int64_t{m_layoutRect.left} + x);
  const int32_t top = rectutil::Saturate(int64_t{m_layoutRect.top} + y);
  item.rect = rectutil::FromSize(left, top, w, h);
}

void CMessageWindow::ClearChoices() {
  // Only the mark is cleared; the text and rectangle stay until AddChoice overwrites them.
  for (ChoiceItem& item : m_items) item.used = 0;
  ClearLabels();
}

void CMessageWindow::ClearLabels() {
  for (LabelArea& label : m_labels) {
    label.text.clear();
    label.rect = {};
  }
  m_labelCount = 0;
}

void CMessageWindow::AddLabelArea(const std::string& text, int32_t x, int32_t y, int32_t w,
                                  int32_t h, uint32_t textColour, uint32_t shadowColour) {
  if (m_labelCount >= kLabelCount) return;
  LabelArea& label = m_labels[m_labelCount++];
  label.text = text;
  // Unlike in AddChoice, x and y are taken as they are, without the layout rectangle's corner.
  // Labels beyond kLabelCount are dropped.
  label.rect = rectutil::FromSize(x, y, w, h);
  label.textColour = textColour;
  label.shadowColour = shadowColour;
}

void CMessageWindow::ShuffleChoices() {
  std::vector<size_t> used;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].used) used.push_back(i);
  // The rectangles move and the item numbers stay, so a pick stores the same number wherever its
  // item stands. As j is below k, an item is not swapped with itself: with three items k = 2 takes
  // j 0 or 1, then k = 1 takes 0. With fewer than two items the loop does not run.
  for (size_t k = used.size(); k-- > 1;) {
    const size_t j = static_cast<size_t>(Host().Random()) % k;
    std::swap(m_items[used[k]].rect, m_items[used[j]].rect);
  }
}

void CMessageWindow::ChoiceControl(int32_t variable, int32_t mode) {
  // Modes 0 and 1 start a choice, 2 calls it off and 3 asks for the result. Mode 0 has the pick
  // written to the variable at once; mode 1 holds it in m_selected until mode 3 fetches it.
  switch (mode & 3) {
    case 0: {
      m_choiceState = ChoiceImmediate;
      m_resultVariable = variable;
      // An item under the pointer is highlighted at once.
      SurfacePoint cursor;
      // The state has to be set before this, since ChoiceMouseMove highlights nothing while it is
      // ChoiceNone.
      if (Host().GetCursorPos(cursor)) OnMouseMove(0, cursor);
      break;
    }
    case 1:
      m_choiceState = ChoiceDeferred;
      m_selected = -2;
      m_resultVariable = variable;
      break;
    case 2:
      m_choiceState = ChoiceNone;
      m_selected = -2;
      m_pressedItem = -1;
      // m_mousePressed says that this window took the capture, so a capture it did not take is
      // left alone.
      if (m_mousePressed) Host().ReleaseCapture();
      m_mousePressed = 0;
      break;
    default: {
      // A pick stays in m_selected after it is fetched, so asking again gives the same number.
      if (m_selected >= 0 && m_selected < m_choiceCount) {
        Host().SetVariable(variable, m_selected);
        break;
      }
      int32_t value = -2;
      SurfacePoint cursor;
      // Without a pick the answer is -2, or -1 while the right button is held over the window
      // during a running choice.
      if (m_choiceState != ChoiceNone && Host().GetCursorPos(cursor) && IsPointInWindow(cursor) &&
          Host().IsKeyHeldNow(plat::VK_RBUTTON))
        value = -1;
      Host().SetVariable(variable, value);
      break;
    }
  }
}

// ---- Drawing ----------------------------------------------------------------------------------

void CMessageWindow::DrawChoice(int32_t n, bool hover) {
  if (!m_windowPictureSurface || !m_textSurface || n < 0 || n >= kChoiceCount) return;
  const ChoiceItem& item = m_items[static_cast<size_t>(n)];
  if (!item.used) return;
  const GameRect& r = item.rect;
  int64_t x = r.left, y = r.top;
  if (m_centred) {
    // A byte counts as half the font size, so a double-byte character is one full size wide. Eight
    // bytes at size 20 make 80 pixels; in a rectangle from 100 to 300 the text starts at (400 -
    // 80) / 2 = 160.
    const int64_t w = static_cast<int64_t>(item.text.size()) * m_fontSize / 2;
    x = (int64_t{r.left} + r.right - w) / 2;
    y = (int64_t{r.top} + r.bottom - m_fontSize) / 2;
  }
  const uint32_t text = hover ? m_hoverText : m_normalText;
  const uint32_t shadow = hover ? m_hoverShadow : m_normalShadow;
  const uint32_t background = hover ? m_hoverBackground : m_normalBackground;
  // The background goes first, or it would wipe the text.
  m_textSurface->FillRect(ChoiceArea(n), background);
  DrawTextColoured(rectutil::Saturate(x), rectutil::Saturate(y), text, shadow, item.text.c_str());
}

GameRect CMessageWindow::ChoiceArea(int32_t n) const {
  const GameRect& r = m_items[static_cast<size_t>(n)].rect;
  if (!m_bar) return r;
  // The bar's height is the font size rounded up to a multiple of 20: 20 stays 20, 24 becomes 40.
  // The bar is centred on the item's height and runs across the frame, but ChoiceAt still tests
  // the item's own rectangle.
  const int32_t h = (m_fontSize + 19) / 20 * 20;
  const int32_t top = rectutil::Saturate((int64_t{r.top} + r.bottom - h) / 2);
  return {kBarMargin, top, m_frameWidth - kBarMargin, rectutil::Saturate(int64_t{top} + h)};
}

void CMessageWindow::DrawLabelArea(int32_t n) {
  if (!m_windowPictureSurface || !m_textSurface || n < 0 || n >= m_labelCount) return;
  const LabelArea& label = m_labels[static_cast<size_t>(n)];
  const GameRect& r = label.rect;
  int64_t x = r.left, y = r.top;
  if (m_centred) {
    const int64_t w = static_cast<int64_t>(label.text.size()) * m_fontSize / 2;
    x = (int64_t{r.left} + r.right - w) / 2;
    y = (int64_t{r.top} + r.bottom - m_fontSize) / 2;
  }
  // A label has its own colours, no background fill and no hover look.
  DrawTextColoured(rectutil::Saturate(x), rectutil::Saturate(y), label.textColour,
                   label.shadowColour, label.text.c_str());
}

void CMessageWindow::DrawAllChoices() {
  if (!m_windowPictureSurface || !m_textSurface) return;
  ClearText();
  // With m_drawChoices off the items start out invisible, but SetHover does not test it, so an
  // item appears once it is highlighted.
  if (m_drawChoices) {
    for (int32_t i = 0; i < m_choiceCount; ++i) DrawChoice(i, false);
    for (int32_t i = 0; i < m_labelCount; ++i) DrawLabelArea(i);
  }
  // The items now have their normal look, so the marks must agree; with a stale mark SetHover
  // would see no change and skip the drawing.
  for (int32_t i = 0; i < m_choiceCount; ++i) m_items[static_cast<size_t>(i)].hover = 0;
}

void CMessageWindow::RedrawChoices() {
  if (!m_open) return;
  DrawAllChoices();
  InvalidateRect(m_layoutRect);
}

bool CMessageWindow::SetHover(int32_t n, bool hover) {
  ChoiceItem& item = m_items[static_cast<size_t>(n)];
  // An unchanged item is neither drawn nor repainted. The result lets ChoiceMouseMove count what
  // changed.
  if ((item.hover != 0) == hover) return false;
  item.hover = hover ? 1 : 0;
  DrawChoice(n, hover);
  InvalidateRect(ChoiceArea(n));
  return true;
}

// ---- Points -----------------------------------------------------------------------------------

int32_t CMessageWindow::ChoiceAt(const SurfacePoint& point) const {
  const SurfacePoint p = ToWindow(point);
  for (int32_t i = 0; i < m_choiceCount; ++i)
    if (Contains(m_items[static_cast<size_t>(i)].rect, p)) return i;
  // A point beside the items gives the count, not -1: with three items the answer is 0 to 2, or 3
  // for none. In m_pressedItem, -1 is left to mean that there was no press.
  return m_choiceCount;
}

bool CMessageWindow::IsPointInWindow(const SurfacePoint& point) const {
  return m_open && m_shown && Contains(WindowRect(), point);
}

bool CMessageWindow::IsPointInScreen(const SurfacePoint& point) {
  return point.x >= 0 && point.x < 800 && point.y >= 0 && point.y < 600;
}

// ---- The mouse --------------------------------------------------------------------------------

void CMessageWindow::ChoiceButtonDown(const SurfacePoint& point) {
  if (m_choiceState != ChoiceNone) m_pressedItem = ChoiceAt(point);
}

void CMessageWindow::ChoiceButtonUp(const SurfacePoint& point) {
  // With no choice running, a click moves the text on.
  if (m_choiceState == ChoiceNone) {
    Host().ClickAdvance();
    return;
  }
  // A pick while the player has hidden the windows is ignored.
  if (m_pressedItem == -1 || Host().GetMessageWindowState() != 1) return;
  Host().ReleaseCapture();
  m_mousePressed = 0;
  if (m_pressedItem >= 0 && m_pressedItem < m_choiceCount) {
    // A release made by Enter picks what the key selected.
    const int32_t hit = Host().ClickFromKey() ? m_selected : ChoiceAt(point);
    // Press and release must agree on the item, or nothing is picked.
    if (hit == m_pressedItem) {
      m_selected = hit;
      // An immediate choice ends with its first pick, the variable being written before SetReady
      // is called. A deferred one goes on, and a later pick replaces this one.
      if (m_choiceState == ChoiceImmediate) {
        Host().SetVariable(m_resultVariable, hit);
        Host().SetReady();
        m_choiceState = ChoiceNone;
      }
    }
  }
  m_pressedItem = -1;
}

void CMessageWindow::ChoiceMouseMove(uint32_t flags, const SurfacePoint& point) {
  Host().RestoreCursor();
  // Capture is given up once the pointer is outside the window but still on the 800 by 600 screen.
  if (m_mousePressed && !IsPointInWindow(point) && IsPointInScreen(point)) {
    Host().ReleaseCapture();
    m_mousePressed = 0;
  }
  if (m_choiceState == ChoiceNone) return;
  // The button is held but was not pressed here, so a drag from elsewhere highlights nothing.
  if (m_pressedItem == -1 && (flags & kLeftButtonFlag)) return;
  const SurfacePoint p = ToWindow(point);
  int highlighted = 0, unhighlighted = 0;
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    if (!m_items[static_cast<size_t>(i)].used) continue;
    const bool under = Contains(m_items[static_cast<size_t>(i)].rect, p);
    if (SetHover(i, under)) ++(under ? highlighted : unhighlighted);
  }
  // Only a press on an item follows the pointer; once it has left the items it picks nothing.
  if (m_pressedItem >= 0 && m_pressedItem < m_choiceCount) m_pressedItem = ChoiceAt(point);
  // A press on item 1 dragged to item 2 now counts as a press on 2, and a release there picks 2.
  // Dragged off the items it became m_choiceCount and stays so.
  const bool itemPressed = m_pressedItem >= 0 && m_pressedItem < m_choiceCount;
  // Moving onto an item gives 1 against 0 and takes the capture; moving off gives 0 against 1 and
  // releases it, unless a press is under way. Going straight from one item to another gives 1
  // against 1 and changes nothing.
  if (highlighted > unhighlighted) {
    Host().SetCapture();
    m_mousePressed = 1;
  } else if (highlighted < unhighlighted && !itemPressed) {
    Host().ReleaseCapture();
    m_mousePressed = 0;
  }
}

// ---- The keys ---------------------------------------------------------------------------------

void CMessageWindow::ChoiceKeyDown(uint32_t vk) {
  if (vk == plat::VK_RETURN) {
    if (m_choiceState == ChoiceNone) return;
    // Enter stands for a press on the highlighted item. ChoiceKeyUp sets m_selected to match, and
    // ChoiceButtonUp compares the two when the click came from a key.
    for (int32_t i = 0; i < m_choiceCount; ++i)
      if (IsUsedItem(i) && m_items[static_cast<size_t>(i)].hover) {
        m_pressedItem = i;
        break;
      }
    return;
  }
  if (vk != plat::VK_LEFT && vk != plat::VK_UP && vk != plat::VK_RIGHT && vk != plat::VK_DOWN)
    return;
  int32_t current = -1;
  for (int32_t i = 0; i < m_choiceCount; ++i)
    if (IsUsedItem(i) && m_items[static_cast<size_t>(i)].hover) current = i;
  const int32_t target = FindNearestChoice(current, vk);
  // Only an item in play can be highlighted.
  if (!IsUsedItem(target)) return;
  // The old highlight goes as the new one comes, so one item at most stays lit. The arrows pick
  // nothing.
  for (int32_t i = 0; i < m_choiceCount; ++i)
    if (IsUsedItem(i)) SetHover(i, i == target);
}

void CMessageWindow::ChoiceKeyUp(uint32_t vk) {
  CMessageWindowButtons::OnKeyUp(vk, 0, 0);
  // Tested after the base handler, so the mode and state count as it left them.
  if (vk != plat::VK_RETURN || m_mode != ModeChoice || m_choiceState == ChoiceNone) return;
  for (int32_t i = 0; i < m_choiceCount; ++i)
    if (IsUsedItem(i) && m_items[static_cast<size_t>(i)].hover) {
      m_selected = i;
      break;
    }
}

int32_t CMessageWindow::FindNearestChoice(int32_t current, uint32_t vk) const {
  struct Candidate {
    int64_t x, y;
    int32_t index = -1;
  };
  if (current == -1) {
    // With nothing highlighted, the search goes for the upper left. A later item wins only if it
    // is no lower and no farther from the left edge: of (100,200), (100,100) and (50,150) the
    // second is taken. Items above the window's top edge serve only if there is no other.
    Candidate first{800, 600}, second{800, 600};
    for (int32_t i = 0; i < m_choiceCount; ++i) {
      if (!IsUsedItem(i)) continue;
      const GameRect& r = m_items[static_cast<size_t>(i)].rect;
      const int64_t left = r.left, top = r.top;
      Candidate& c = top > 0 ? first : second;
      if (top == 0) continue;
      if (top <= c.y && Distance(left, 0) <= Distance(c.x, 0)) c = {left, top, i};
    }
    return first.index >= 0 ? first.index : second.index;
  }
  // Item 0 may itself be unused; ChoiceKeyDown checks the answer before it highlights anything.
  if (current < 0 || current >= kChoiceCount || !m_items[static_cast<size_t>(current)].used)
    return 0;
  const int64_t cx = m_items[static_cast<size_t>(current)].rect.left;
  const int64_t cy = m_items[static_cast<size_t>(current)].rect.top;
  // Left and Up look for the nearest item on the lower side of the axis, Right and Down on the
  // higher side; with the axis's sign turned for the first two, both are one search.
  const bool horizontal = vk == plat::VK_LEFT || vk == plat::VK_RIGHT;
  const int64_t sign = (vk == plat::VK_LEFT || vk == plat::VK_UP) ? -1 : 1;
  auto along = [&](int64_t x, int64_t y) { return (horizontal ? x : y) * sign; };
  auto across = [&](int64_t x, int64_t y) { return horizontal ? y : x; };
  // near is the best item beyond the current one in the key's direction, wrap the best one behind
  // it, from the far end. Both start at a screen limit with index -1, meaning none found.
  Candidate near, wrap;
  switch (vk) {
    case plat::VK_LEFT: near = wrap = {0, 600}; break;
    case plat::VK_UP: near = wrap = {800, 0}; break;
    default: near = wrap = {800, 600}; break;
  }
  const int64_t ca = along(cx, cy), cc = across(cx, cy);
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    if (!IsUsedItem(i)) continue;
    const int64_t x = m_items[static_cast<size_t>(i)].rect.left;
    const int64_t y = m_items[static_cast<size_t>(i)].rect.top;
    const int64_t a = along(x, y), c = across(x, y);
    // An item must be no worse on both axes to replace the best so far, so list order can matter.
    // For Down from (100,100), the item at (100,150) is taken and (100,200) then fails, as 200 >
    // 150. For Left the sign turns x 300 and 100 into -300 and -100, so the smaller x lies ahead.
    if (a > ca && a <= along(near.x, near.y) &&
        Distance(cc, c) <= Distance(cc, across(near.x, near.y)))
      near = {x, y, i};
    // For Down from (100,200) with items at y 100 and 150 above it, 100 is taken and 150 then
    // fails: the highlight wraps to the top.
    if (a < ca && a <= along(wrap.x, wrap.y) &&
        Distance(cc, c) <= Distance(cc, across(wrap.x, wrap.y)))
      wrap = {x, y, i};
  }
  // An item ahead comes before a wrap, and without either the highlight stays where it is.
  if (near.index >= 0) return near.index;
  if (wrap.index >= 0) return wrap.index;
  return current;
}
