// The skinned pop-up's input: a press on its border drags it (a frame follows the cursor and the
// window moves where the button comes up); keys, the wheel and the focus go back to the owner.

#include "graphics/surface.h"
#include "panels/skin_wnd.h"
#include "panels/skin_wnd_host.h"
#include "platform/input.h"

namespace {
constexpr int kVkHelp = 112;  // F1
}  // namespace

bool CSkinWnd::OnButtonDownHook(uint32_t, int, int) { return true; }

void CSkinWnd::OnButtonUpHook(uint32_t, int, int) {}

// The frame shows where the window would land: the cursor less the grab point. Grabbed at (5, 3)
// with the cursor at (205, 103), its corner is at (200, 100). The rectangle is remembered so that
// CancelDrag can erase it without knowing the cursor.
void CSkinWnd::MoveDragFrame(int ownerX, int ownerY, bool erase) {
  const int tx = erase ? 0 : FrameThicknessX();
  const int ty = erase ? 0 : FrameThicknessY();
  const GameRect frame = rectutil::FromSize(ownerX - m_grabX, ownerY - m_grabY, m_width, m_height);
  DrawDragFrame(plat::Rect{frame.left, frame.top, frame.right, frame.bottom}, tx, ty);
  m_firstFrame = 0;
  m_lastFrame = frame;
  m_lastThicknessX = tx;
  m_lastThicknessY = ty;
}

void CSkinWnd::OnLButtonDown(uint32_t flags, int x, int y) {
  SetPopupCapture(false);
  const GameRect inner = DragInnerRect();
  const bool inside = x >= 0 && y >= 0 && x < m_width && y < m_height;
  // For a nine-cell window of 96 x 60 the inner rectangle runs from (16, 10) to (80, 50): a press
  // at (5, 30) drags, one at (40, 30) goes to the hook.
  const bool inInner = x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom;
  if (m_movable && inside && !inInner) {
    m_firstFrame = 1;
    m_dragging = 1;
    m_grabX = x;
    m_grabY = y;
    SetPopupCapture(true);
    return;
  }
  if (OnButtonDownHook(flags, x, y)) m_host.FocusOwner();
}

void CSkinWnd::OnMouseMove(uint32_t, int, int) {
  if (!m_dragging) return;
  int cx = 0, cy = 0;
  CursorPos(cx, cy);
  MoveDragFrame(cx, cy, false);
  // Set only once a frame is drawn; CancelDrag relies on it to know that there is one to erase.
  m_moved = 1;
}

// A border press released without any move takes the whole path too, and the window lands where it
// was.
void CSkinWnd::OnLButtonUp(uint32_t flags, int x, int y) {
  int cx = 0, cy = 0;
  CursorPos(cx, cy);
  if (!m_dragging) {
    OnButtonUpHook(flags, cx, cy);
    return;
  }
  MoveDragFrame(cx, cy, true);
  SetPopupCapture(false);
  m_dragging = 0;
  m_moved = 0;
  // Hidden while it moves, so that it paints again over what lies beneath its new place.
  ShowPopup(false);
  const int32_t nx = cx - m_grabX, ny = cy - m_grabY;
  PlacePopup(nx, ny, m_width, m_height);
  // The current position must be up to date before the window shows again, since OnPaint picks the
  // part of the game screen beneath by it.
  OnMove(nx, ny);
  ShowPopup(true);
  m_host.FocusOwner();
}

// The window has not moved during the drag, so erasing the frame is enough and the current
// position stays.
void CSkinWnd::CancelDrag(bool keepCapture) {
  if (!m_moved) return;
  DrawDragFrame(plat::Rect{m_lastFrame.left, m_lastFrame.top, m_lastFrame.right, m_lastFrame.bottom},
                                   0, 0);
  m_lastThicknessX = 0;
  m_lastThicknessY = 0;
  if (m_dragging) {
    if (!keepCapture) SetPopupCapture(false);
    m_dragging = 0;
  }
  m_moved = 0;
}

void CSkinWnd::OnMove(int x, int y) {
  m_currentX = x;
  m_currentY = y;
}

void CSkinWnd::OnActivate(bool active) {
  if (active && m_host.MediaPaused()) m_host.ResumeMedia();
}

void CSkinWnd::OnSysKeyDown(int vk, bool) {
  m_host.FocusOwner();
  if (vk == plat::VK_MENU) CancelDrag(true);
}

void CSkinWnd::OnKeyDown(int vk, bool repeat) {
  // The help key stops here: it neither cancels a drag nor reaches the owner.
  if (vk == kVkHelp) {
    m_host.OpenHelp();
    return;
  }
  if (vk == plat::VK_CONTROL || vk == plat::VK_MENU || vk == plat::VK_ESCAPE) CancelDrag(true);
  m_host.OwnerBacklogKey(vk);
  m_host.OwnerKeyDown(vk, repeat);
  m_host.FocusOwner();
}

void CSkinWnd::OnKeyUp(int vk) {
  m_host.OwnerKeyUp(vk);
  m_host.FocusOwner();
}

void CSkinWnd::OnMouseWheel(uint32_t, int delta) { m_host.OwnerWheelDelta(delta); }
