/*
 * Gives a panel its life cycle, its button highlighting by mouse and keyboard, and its repainting,
 * with empty hooks for a derived panel to fill. Open resets the panel and enters Opening; each
 * Update then feeds in pointer movement and runs the handler for the current state unless pictures
 * are moving. Input handlers find a button through HitTest or the navigation table, draw it
 * through the DrawButton hooks and report a press to OnButton. They share m_hovered, m_focus and
 * m_pressed, and the held flags keep mouse and keys apart. Changed areas gather in one rectangle,
 * which Flush repaints.
 */
#include "panels/panel.h"

#include <algorithm>

#include "panels/panel_host.h"
#include "platform/input.h"

namespace {

// The panel channels stopped by a reset: the panels' voice play (40) and their effect channel
// (39).
constexpr int32_t kPanelVoicePlay = 5;
constexpr int32_t kPanelEffect = 4;
// The longest walk through refused neighbours.
constexpr int kMaxHops = 63;

bool IsButton(int32_t b) { return b >= 0 && b < CPanel::kButtonCount; }

}  // namespace

CPanel::CPanel(PanelHost& host) : m_host(&host) {}

CPanel::~CPanel() {
  for (auto& name : m_names) name.reset();
  // Slot 1 is not reached from a destructor; the panel's own reset is what the root's does.
  CPanel::Reset();
}

// Wipes the hit mask, navigation table and sound names along with the input state. Since Open
// begins with this call, a derived panel has to fill those after Open, not before. The names from
// SetName and the default button are not cleared here.
void CPanel::Reset() {
  m_hovered = m_focus = m_pressed = m_lastActivated = NoButton;
  m_active = 0;
  m_state = Closed;
  m_navigation.fill(NavigationEntry{});
  m_hitMask.clear();
  // clear() alone would keep the capacity, and the mask takes one byte for each of its kMaskWidth
  // * kMaskHeight pixels.
  m_hitMask.shrink_to_fit();
  m_leftHeld = m_rightHeld = m_keyHeld = 0;
  for (int32_t slot = 0; slot < kSlotCount; ++slot) DropSlot(slot);
  for (int32_t n = 0; n < kSpriteCount; ++n) StopMotion(n);
  // If this stayed nonzero, Update would go on calling UpdateMotions and would not reach the state
  // handlers.
  m_motionPhase = 0;
  StopChannel(kPanelVoicePlay);
  StopChannel(kPanelEffect);
  m_layoutWidth = m_layoutHeight = 0;
  for (std::string& name : m_soundNames) name.clear();
}

bool CPanel::OpenWithArgument(int32_t) { return Open(); }

bool CPanel::Open() {
  Reset();
  // The host's values are stored after Reset, which neither clears nor restores them.
  m_savedMenuByte = m_host->GetMenuAllowed();
  m_savedWindowState = static_cast<uint8_t>(m_host->GetMessageWindowState());
  m_savedCursor = m_host->CurrentCursor();
  // Has to follow Reset, which sets the state to Closed and m_active to 0.
  m_state = Opening;
  m_active = 1;
  return true;
}

bool CPanel::Update(uint32_t tick, const SurfacePoint* point) {
  // Taken before the pointer is handled, so a state change made in OnMouseMove does not change
  // which handler this call runs; the new state counts from the next Update.
  const PanelState entry = m_state;
  m_tick = tick;
  if (point) {
    // The last position is stored only after the call, because OnMouseMove compares against it and
    // would take the pointer as unmoved.
    if (point->x != m_lastPointerX || point->y != m_lastPointerY) OnMouseMove(0, point);
    m_lastPointerX = point->x;
    m_lastPointerY = point->y;
  }
  if (m_host->HasMainWindow()) {
    // Read afresh from the key state on each update, so a button released where no event reached
    // the panel does not stay marked as held.
    m_leftHeld = m_host->IsKeyDown(plat::VK_LBUTTON) ? 1 : 0;
    m_rightHeld = m_host->IsKeyDown(plat::VK_RBUTTON) ? 1 : 0;
  }
  // While pictures move no state handler runs.
  if (m_motionPhase) {
    UpdateMotions();
    return true;
  }
  switch (entry) {
    case Opening: OnOpening(); return true;
    case Running: OnRunning(); return true;
    case Closing: OnClosing(); return true;
    case CloseRequested:
      OnCloseRequested();
      // The click that closed the panel must not reach the game.
      m_host->ClearInput();
      return true;
    default: return false;
  }
}

bool CPanel::AfterGameLoaded() { return true; }

// Leaves m_state at Opening, so this handler runs on each Update until something else moves the
// state on.
void CPanel::OnOpening() {
  m_hovered = m_focus = m_pressed = NoButton;
  m_leftHeld = m_rightHeld = m_keyHeld = 0;
}

void CPanel::OnRunning() {}
void CPanel::OnClosing() {}
// Reset sets the state to Closed, so the next Update returns false.
void CPanel::OnCloseRequested() { Reset(); }

// Returns whether there was anything to repaint. The rectangle goes back to its empty value so
// that the next area does not grow from the old one.
bool CPanel::Flush() {
  if (!m_dirtyFlag) return false;
  m_host->Repaint(m_dirty);
  m_dirty = kEmptyDirty;
  m_dirtyFlag = 0;
  return true;
}

void CPanel::AddDirty(const GameRect& r) {
  if (rectutil::IsEmpty(r)) return;
  ExtendDirty(r);
  m_dirtyFlag = 1;
}

// Grows the area without setting the flag, so Flush passes it over until AddDirty sets the flag,
// and then repaints both together. From the empty value, adding (100, 50, 300, 200) gives just
// that; adding (250, 10, 400, 90) then gives (100, 10, 400, 200).
void CPanel::ExtendDirty(const GameRect& r) {
  if (rectutil::IsEmpty(r)) return;
  // The empty dirty rectangle is (800, 600, 0, 0): its growth is a plain min and max.
  m_dirty = {std::min(m_dirty.left, r.left), std::min(m_dirty.top, r.top),
             std::max(m_dirty.right, r.right), std::max(m_dirty.bottom, r.bottom)};
}

// An empty mask is accepted and leaves hit testing to the rectangles. A mask of the wrong size is
// refused and the old one kept, since HitTest checks only x and y before it indexes.
bool CPanel::SetHitMask(std::vector<uint8_t> mask) {
  if (!mask.empty() && mask.size() != static_cast<size_t>(kMaskWidth) * kMaskHeight) return false;
  m_hitMask = std::move(mask);
  return true;
}

void CPanel::ResetPointer(const SurfacePoint* point) {
  // Both steps prepare the OnMouseMove call: it ignores a point equal to the last position, and it
  // returns early while the right button counts as held.
  m_lastPointerX = m_lastPointerY = -1;
  m_leftHeld = m_rightHeld = m_keyHeld = 0;
  OnMouseMove(0, point);
}

// The mask decides first, and the button rectangles are tried only where there is no mask, the
// point is outside it or its byte is 255. Each result passes FilterButton, so a derived panel can
// refuse a button here.
int32_t CPanel::HitTest(const SurfacePoint* point) {
  if (!point) return FilterButton(NoButton);
  const int32_t x = point->x, y = point->y;
  if (!m_hitMask.empty() && x >= 0 && x < kMaskWidth && y >= 0 && y < kMaskHeight) {
    const uint8_t b = m_hitMask[static_cast<size_t>(y) * kMaskWidth + static_cast<size_t>(x)];
    // The mask comes from a file: a byte that names no button of the 64 is no button.
    if (b != 255) return FilterButton(IsButton(b) ? b : NoButton);
  }
  int32_t hit = NoButton;
  for (int32_t i = 0; i < kButtonCount; ++i) {
    const PanelButton& r = m_buttons[i];
    // The comparisons are strict, so the edges do not count: with left 10 and right 20, x hits
    // from 11 to 19. The loop does not stop at a hit, so of overlapping buttons the highest number
    // wins.
    if (r.enabled != 0 && r.left < x && x < r.right && r.top < y && y < r.bottom) hit = i;
  }
  return FilterButton(hit);
}

uint8_t CPanel::Neighbour(int32_t button, uint32_t vk, bool second) const {
  if (!IsButton(button)) return NoButton;
  const NavigationEntry& e = m_navigation[static_cast<size_t>(button)];
  switch (vk) {
    case plat::VK_UP: return second ? e.secondUp : e.up;
    case plat::VK_DOWN: return second ? e.secondDown : e.down;
    case plat::VK_LEFT: return second ? e.secondLeft : e.left;
    case plat::VK_RIGHT: return second ? e.secondRight : e.right;
    default: return NoButton;
  }
}

bool CPanel::SetNavigation(int32_t n, int32_t up, int32_t down, int32_t left, int32_t right,
                           int32_t secondUp, int32_t secondDown, int32_t secondLeft,
                           int32_t secondRight) {
  if (!IsButton(n)) return false;
  // Keeps the low byte only, so -1 is stored as 255. Targets are not checked here; Navigate tests
  // each one before it follows it.
  auto b = [](int32_t v) { return static_cast<uint8_t>(v); };
  NavigationEntry& e = m_navigation[static_cast<size_t>(n)];
  e = {b(up), b(down), b(left), b(right)};
  e.secondUp = b(secondUp);
  e.secondDown = b(secondDown);
  e.secondLeft = b(secondLeft);
  e.secondRight = b(secondRight);
  e.valid = 1;
  return true;
}

// Navigate starts here when no button is hovered or focused, and checks the range then.
bool CPanel::SetDefaultButton(int32_t button) {
  m_defaultButton = button;
  return true;
}

void CPanel::SetMenuAllowed(uint8_t value) { m_host->SetMenuAllowed(value); }

// Moves the focus by one arrow key. A hovered button first becomes the focus, so the keys go on
// from where the mouse was. The first step uses the main neighbours; from a refused button the
// walk goes on through that button's second neighbours. From 2 with neighbour 3 refused, and 4 as
// 3's second neighbour, the focus lands on 4.
void CPanel::Navigate(uint32_t vk) {
  if (m_focus != NoButton) DrawButtonNormal(m_focus, 0);
  if (m_hovered != NoButton) {
    DrawButtonNormal(m_hovered, 0);
    m_focus = m_hovered;
    m_hovered = NoButton;
  }
  const int32_t start = m_focus;
  int32_t target = start == NoButton ? m_defaultButton : Neighbour(start, vk, false);
  // Neighbour bytes and the default button come from the panel's tables: the walk ends where a
  // target names no button of the 64.
  for (int hops = 0; hops < kMaxHops && IsButton(target) && FilterButton(target) == NoButton;
       ++hops) {
    target = Neighbour(target, vk, true);
    // Ends a walk that comes back to its start; the hop limit ends loops that do not pass through
    // it.
    if (target == start) break;
  }
  const int32_t result = FilterButton(IsButton(target) ? target : NoButton);
  // The result may be NoButton, so an override of DrawButtonHover must accept that value.
  DrawButtonHover(result, result != start ? 1 : 0);
  Flush();
  m_focus = result;
  m_hovered = NoButton;
}

// Accepts each button as it is. An override returns NoButton for a button that may not be used at
// the moment.
int32_t CPanel::FilterButton(int32_t button) { return button; }

void CPanel::OnLButtonDown(uint32_t, const SurfacePoint* point) {
  // The left button is not tested, since Update may already have marked this very press as held.
  if (!Acts() || m_rightHeld || m_keyHeld) return;
  const int32_t b = HitTest(point);
  bool removed = false;
  if (m_focus != NoButton) {
    DrawButtonNormal(m_focus, 0);
    m_focus = NoButton;
    removed = true;
  }
  if (m_hovered != NoButton) {
    DrawButtonNormal(m_hovered, 0);
    m_hovered = NoButton;
    removed = true;
  }
  if (b != NoButton) {
    DrawButtonPressed(b, 1);
    // Shows the pressed look before OnButton runs, however long the action takes. The fields are
    // also set beforehand, so OnButton sees the new button and its own changes to them last. The
    // second Flush shows what the action drew.
    Flush();
    m_lastActivated = m_hovered = m_focus = b;
    OnButton(b);
    Flush();
  } else if (removed) {
    Flush();
  }
}

// The press has already activated the button; the release only takes it from the pressed look back
// to hover, or clears the old highlight if the pointer is on no button.
void CPanel::OnLButtonUp(uint32_t, const SurfacePoint* point) {
  if (!Acts() || m_rightHeld || m_keyHeld) return;
  const int32_t b = HitTest(point);
  if (b == NoButton) {
    if (m_hovered != NoButton) {
      DrawButtonNormal(m_hovered, 0);
      m_hovered = NoButton;
      Flush();
    }
    return;
  }
  if (m_hovered != NoButton) DrawButtonNormal(m_hovered, 0);
  DrawButtonHover(b, 0);
  m_hovered = b;
  Flush();
}

void CPanel::OnRButtonDown(uint32_t, const SurfacePoint*) {
  if (!Acts() || m_leftHeld || m_keyHeld) return;
  if (m_hovered != NoButton) {
    DrawButtonNormal(m_hovered, 0);
    m_hovered = NoButton;
  }
  if (m_focus != NoButton) {
    DrawButtonNormal(m_focus, 0);
    m_focus = NoButton;
  }
  Flush();
}

void CPanel::OnRButtonUp(uint32_t, const SurfacePoint*) {}
void CPanel::OnMButtonDown(uint32_t, const SurfacePoint*) {}
void CPanel::OnMButtonUp(uint32_t, const SurfacePoint*) {}

void CPanel::OnMouseMove(uint32_t, const SurfacePoint* point) {
  if (!Acts() || m_rightHeld || !point) return;
  const int32_t b = HitTest(point);
  if (point->x == m_lastPointerX && point->y == m_lastPointerY) return;
  bool focusDropped = false;
  if (m_focus != NoButton) {
    // A focus set by the keys on another button loses its highlight. If focus and hover are the
    // same button, the highlight goes only when the pointer has left it; otherwise the picture
    // stays and only the focus is dropped.
    if (m_focus != m_hovered) {
      DrawButtonNormal(m_focus, 0);
    } else if (b != m_hovered) {
      DrawButtonNormal(m_focus, 0);
      m_hovered = NoButton;
    }
    m_focus = NoButton;
    focusDropped = true;
  }
  if (b == NoButton) {
    if (m_hovered != NoButton) DrawButtonNormal(m_hovered, 0);
    m_hovered = NoButton;
    Flush();
  } else if (b != m_hovered) {
    if (m_hovered != NoButton) DrawButtonNormal(m_hovered, 0);
    DrawButtonHover(b, 1);
    m_hovered = b;
    Flush();
  } else if (focusDropped) {
    Flush();
  }
}

void CPanel::OnMouseWheel(uint32_t, int32_t, const SurfacePoint*) {}

void CPanel::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!Acts() || m_leftHeld || m_rightHeld) return;
  switch (vk) {
    case plat::VK_TAB: OnTabPressed(vk, repeat, flags); break;
    case plat::VK_RETURN:
      // m_keyHeld is still set while a key repeats, so holding Enter activates once. The arrow
      // keys have no such test and go on moving.
      if (m_keyHeld == 0) OnEnterPressed(vk, repeat, flags);
      break;
    case plat::VK_CONTROL: OnControlPressed(vk, repeat, flags); break;
    case plat::VK_ESCAPE: OnEscapePressed(vk, repeat, flags); break;
    case plat::VK_PRIOR: OnPageUpPressed(vk, repeat, flags); break;
    case plat::VK_NEXT: OnPageDownPressed(vk, repeat, flags); break;
    case plat::VK_END: OnEndPressed(vk, repeat, flags); break;
    case plat::VK_HOME: OnHomePressed(vk, repeat, flags); break;
    case plat::VK_LEFT: OnLeftPressed(vk, repeat, flags); break;
    case plat::VK_UP: OnUpPressed(vk, repeat, flags); break;
    case plat::VK_RIGHT: OnRightPressed(vk, repeat, flags); break;
    case plat::VK_DOWN: OnDownPressed(vk, repeat, flags); break;
    default: break;
  }
  // Set for unhandled keys too; until it is cleared, the mouse button handlers ignore presses and
  // releases.
  m_keyHeld = 1;
}

void CPanel::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!Acts()) return;
  switch (vk) {
    case plat::VK_TAB: OnTabReleased(vk, repeat, flags); break;
    case plat::VK_RETURN: OnEnterReleased(vk, repeat, flags); break;
    case plat::VK_CONTROL: OnControlReleased(vk, repeat, flags); break;
    case plat::VK_ESCAPE: OnEscapeReleased(vk, repeat, flags); break;
    case plat::VK_PRIOR: OnPageUpReleased(vk, repeat, flags); break;
    case plat::VK_NEXT: OnPageDownReleased(vk, repeat, flags); break;
    case plat::VK_END: OnEndReleased(vk, repeat, flags); break;
    case plat::VK_HOME: OnHomeReleased(vk, repeat, flags); break;
    case plat::VK_LEFT: OnLeftReleased(vk, repeat, flags); break;
    case plat::VK_UP: OnUpReleased(vk, repeat, flags); break;
    case plat::VK_RIGHT: OnRightReleased(vk, repeat, flags); break;
    case plat::VK_DOWN: OnDownReleased(vk, repeat, flags); break;
    case plat::VK_F4: OnF4Released(vk, repeat, flags); break;
    default: break;
  }
  m_keyHeld = 0;
}

void CPanel::OnEscapePressed(uint32_t, uint32_t, uint32_t) {
  if (m_hovered != NoButton) {
    DrawButtonNormal(m_hovered, 0);
    m_hovered = NoButton;
  }
  if (m_focus != NoButton) {
    DrawButtonNormal(m_focus, 0);
    m_focus = NoButton;
  }
  // m_pressed is passed on as it stands, so DrawButtonPressed and OnButton must cope with
  // NoButton.
  DrawButtonPressed(m_pressed, 1);
  OnButton(m_pressed);
  m_lastActivated = m_pressed;
  Flush();
  m_keyHeld = 1;
}

void CPanel::OnEscapeReleased(uint32_t, uint32_t, uint32_t) {
  m_pressed = NoButton;
  Flush();
  m_keyHeld = 0;
}

void CPanel::OnUpPressed(uint32_t vk, uint32_t, uint32_t) {
  // While Enter holds a button pressed, the arrows do not move the focus away from it. The other
  // three directions follow the same rule.
  if (m_pressed == NoButton) Navigate(vk);
}
void CPanel::OnDownPressed(uint32_t vk, uint32_t, uint32_t) {
  if (m_pressed == NoButton) Navigate(vk);
}
void CPanel::OnLeftPressed(uint32_t vk, uint32_t, uint32_t) {
  if (m_pressed == NoButton) Navigate(vk);
}
void CPanel::OnRightPressed(uint32_t vk, uint32_t, uint32_t) {
  if (m_pressed == NoButton) Navigate(vk);
}

void CPanel::OnEnterPressed(uint32_t, uint32_t, uint32_t) {
  m_pressed = m_focus != NoButton ? m_focus : m_hovered;
  // Filtered again, because a button can become refused after it was highlighted. With NoButton
  // left here, the release of Enter does nothing.
  m_pressed = FilterButton(m_pressed);
  if (m_pressed == NoButton) return;
  DrawButtonPressed(m_pressed, 1);
  OnButton(m_pressed);
  // Set after OnButton, unlike on the mouse path, so the action still finds the previously
  // activated button in m_lastActivated.
  m_lastActivated = m_pressed;
  Flush();
}

// If the panel is still Running, the button goes back to hover, or to normal if it has since been
// refused, and keeps the focus for the arrow keys. If the action moved the panel to another state,
// the focus is dropped and nothing is drawn.
void CPanel::OnEnterReleased(uint32_t, uint32_t, uint32_t) {
  if (m_pressed != NoButton) {
    if (m_state == Running) {
      if (FilterButton(m_pressed) == NoButton)
        DrawButtonNormal(m_pressed, 0);
      else
        DrawButtonHover(m_pressed, 0);
      Flush();
      m_focus = m_pressed;
    } else {
      m_focus = NoButton;
    }
  }
  m_pressed = NoButton;
}

void CPanel::OnPageUpPressed(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnPageUpReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnPageDownPressed(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnPageDownReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnF4Released(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnTabPressed(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnControlPressed(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnHomePressed(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnEndPressed(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnUpReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnDownReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnLeftReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnRightReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnTabReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnControlReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnHomeReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnEndReleased(uint32_t, uint32_t, uint32_t) {}
void CPanel::OnButton(int32_t) {}
// The callers only follow these hooks with Flush, so an override has to report the area it drew
// through AddDirty. The second argument is 1 for a press or a newly highlighted button and 0 when
// a look is restored.
void CPanel::DrawButtonNormal(int32_t, int32_t) {}
void CPanel::DrawButtonHover(int32_t, int32_t) {}
void CPanel::DrawButtonPressed(int32_t, int32_t) {}
void CPanel::Unused54(int32_t, int32_t) {}

// Keeps its own copy of the text. A null text or an index out of range leaves the names unchanged.
void CPanel::SetName(int32_t index, const char* text) {
  if (index < 0 || index >= kNameCount || !text) return;
  m_names[static_cast<size_t>(index)] = std::make_unique<std::string>(text);
}

// Null means that no name was set, which differs from an empty name. The pointer holds until
// SetName replaces that name or the panel is destroyed.
const char* CPanel::Name(int32_t index) const {
  if (index < 0 || index >= kNameCount || !m_names[static_cast<size_t>(index)]) return nullptr;
  return m_names[static_cast<size_t>(index)]->c_str();
}
