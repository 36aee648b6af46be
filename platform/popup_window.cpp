/*
 * Keeps pop-up windows in step with the platform backend and hands input events to their virtual
 * handlers. Constructing a PopupWindow only lists it in a shared registry; CreatePopup must
 * succeed before showing, placing, presenting or capturing has any effect. The owner's minimised
 * and active states are passed to each listed pop-up, which hides or reappears while its own show
 * request stays remembered. DispatchPopup checks an event's target against the registry before it
 * calls a handler, and the headless functions queue events of the same kind.
 */
#include "platform/popup_window.h"

#include <algorithm>

#include "platform/backend_impl.h"
#include "platform/headless_backend.h"
#include "platform/input.h"

namespace plat {

namespace {

// Built on first use, inside the first pop-up's constructor, so it is ready for pop-ups with
// static storage and is destroyed after them.
std::vector<PopupWindow*>& Registry() {
  static std::vector<PopupWindow*> popups;
  return popups;
}

// Compares addresses only, so it can be asked about a pop-up that has already been deleted.
bool IsLivePopup(const PopupWindow* p) {
  const auto& all = Registry();
  return std::find(all.begin(), all.end(), p) != all.end();
}

}  // namespace

PopupWindow::PopupWindow() { Registry().push_back(this); }

// The native window goes first, while the object is still listed; the backend is then told to
// forget the object even if no window was ever made.
PopupWindow::~PopupWindow() {
  DestroyPopup();
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (auto* b = detail::BackendIfAny()) b->Forget(this);
}

const std::vector<PopupWindow*>& Popups() { return Registry(); }

bool PopupWindow::CreatePopup(int x, int y, int width, int height) {
  if (created_) return true;
  // The picture is made before the native window, so the backend finds the client size in it; a
  // backend failure drops the picture again.
  if (!Bitmap::SizeAllowed(width, height) || !picture_.Create32(width, height)) return false;
  x_ = x;
  y_ = y;
  if (!detail::Backend().CreatePopup(*this)) {
    picture_.Reset();
    return false;
  }
  created_ = true;
  visible_ = false;
  return true;
}

// Releases capture and erases the drag frame while created_ is still true, because both calls
// reach the backend only for an existing window. A second call does nothing.
void PopupWindow::DestroyPopup() {
  if (!created_) return;
  if (captured_) SetPopupCapture(false);
  if (dragFrameShown_) DrawDragFrame(Rect{}, 0, 0);
  if (auto* b = detail::BackendIfAny()) {
    b->DestroyPopup(*this);
    b->Forget(this);
  }
  created_ = false;
  visible_ = false;
  dragFrameShown_ = false;
  picture_.Reset();
  shape_.clear();
}

void PopupWindow::ShowPopup(bool show) {
  if (!created_) return;
  visible_ = show;
  // The request is kept in visible_ even when the owner's state holds it back; FollowOwner applies
  // it once the owner is restored and active.
  if (ownerMinimized_ || !ownerActive_) return;
  detail::Backend().ShowPopup(*this, show);
  if (show) OnPaint();
}

// Acts only on a real change of visibility. If a shown pop-up's owner is minimised and then
// deactivated, the first step hides it and the second does nothing; it returns, and is painted
// once, when both states are undone.
void PopupWindow::FollowOwner(bool wasShown) {
  const bool shown = IsPopupVisible();
  if (!created_ || shown == wasShown) return;
  detail::Backend().ShowPopup(*this, shown);
  if (shown) OnPaint();
}

void PopupWindow::SetOwnerMinimized(bool minimized) {
  const bool wasShown = IsPopupVisible();
  ownerMinimized_ = minimized;
  FollowOwner(wasShown);
}

void PopupWindow::SetOwnerActive(bool active) {
  const bool wasShown = IsPopupVisible();
  ownerActive_ = active;
  FollowOwner(wasShown);
}

void PopupWindow::PlacePopup(int x, int y, int width, int height) {
  if (!created_) return;
  x_ = x;
  y_ = y;
  // A size that is refused or cannot be allocated leaves the old picture and shape in place, yet
  // the window still moves.
  if ((width != picture_.Width() || height != picture_.Height()) && Bitmap::SizeAllowed(width, height)) {
    Bitmap next;
    if (next.Create32(width, height)) {
      picture_ = std::move(next);
      // The mask holds one byte per pixel of the old size, so it cannot describe the new picture.
      shape_.clear();
    }
  }
  detail::Backend().PlacePopup(*this);
}

void PopupWindow::SetShape(std::vector<uint8_t> mask) {
  const size_t pixels = static_cast<size_t>(picture_.Width()) * static_cast<size_t>(picture_.Height());
  // A mask of the wrong length is ignored and the earlier shape stays: a 20 x 10 picture takes 200
  // bytes or an empty mask.
  if (!mask.empty() && mask.size() != pixels) return;
  shape_ = std::move(mask);
}

void PopupWindow::Present() {
  if (!created_) return;
  ++presents;
  detail::Backend().PresentPopup(*this);
}

void PopupWindow::SetPopupCapture(bool capture) {
  if (captured_ == capture || !created_) return;
  captured_ = capture;
  detail::Backend().CapturePopup(*this, capture);
}

void PopupWindow::DrawDragFrame(const Rect& frame, int thicknessX, int thicknessY) {
  // One positive thickness is enough to show the frame. Otherwise the stored rectangle is emptied
  // and the backend gets zero thicknesses, which erases the last frame.
  dragFrameShown_ = created_ && (thicknessX > 0 || thicknessY > 0);
  dragFrame_ = dragFrameShown_ ? frame : Rect{};
  if (created_) detail::Backend().DrawPopupDragFrame(*this, dragFrame_, dragFrameShown_ ? thicknessX : 0, dragFrameShown_ ? thicknessY : 0);
}

void PopupWindow::CursorPos(int& x, int& y) {
  x = 0;
  y = 0;
  detail::Backend().PopupCursorPos(x, y);
}

// Records a move that has already happened, so unlike PlacePopup it does not call the backend.
void PopupWindow::NoteMoved(int x, int y) {
  x_ = x;
  y_ = y;
}

namespace detail {

void SetPopupOwnerMinimized(bool minimized) {
  for (PopupWindow* p : Registry()) p->SetOwnerMinimized(minimized);
}

void SetPopupOwnerActive(bool active) {
  for (PopupWindow* p : Registry()) p->SetOwnerActive(active);
}

void DispatchPopup(const PlatEvent& e, uint32_t flags) {
  PopupWindow* p = e.popup;
  // The order matters: the pointer may be read only after it has been found in the registry.
  if (!IsLivePopup(p) || !p->HasPopup()) return;
  using T = PlatEvent::Type;
  switch (e.type) {
    case T::MouseMove:
      p->OnMouseMove(flags, e.x, e.y);
      break;
    case T::ButtonDown:
    case T::DoubleClick:
      if (e.button == 0) p->OnLButtonDown(flags, e.x, e.y);
      else if (e.button == 1) p->OnRButtonDown(flags, e.x, e.y);
      break;
    case T::ButtonUp:
      if (e.button == 0) p->OnLButtonUp(flags, e.x, e.y);
      else if (e.button == 1) p->OnRButtonUp(flags, e.x, e.y);
      break;
    case T::Wheel:
      p->OnMouseWheel(flags, e.delta);
      break;
    case T::KeyDown:
      // Alt combinations, F10 and the Alt key itself count as system keys; on release there is no
      // such split.
      if (e.alt || e.vk == VK_F10 || e.vk == VK_MENU) p->OnSysKeyDown(e.vk, e.repeat);
      else p->OnKeyDown(e.vk, e.repeat);
      break;
    case T::KeyUp:
      p->OnKeyUp(e.vk);
      break;
    case T::Activate:
      p->OnActivate(e.active);
      break;
    case T::Expose:
      p->OnPaint();
      break;
    case T::Move:
      // The position is stored first, so OnMove already sees the new PopupX and PopupY.
      p->NoteMoved(e.x, e.y);
      p->OnMove(e.x, e.y);
      break;
    default:
      break;
  }
}

}  // namespace detail

namespace headless {

namespace {

// Fills in the target and queues the event; without a headless backend the event is dropped.
void PushPopupEvent(PopupWindow& popup, detail::PlatEvent e) {
  auto* h = detail::Headless();
  if (!h) return;
  e.popup = &popup;
  h->Push(e);
}

void NotePointer(PopupWindow& popup, int x, int y) {
  // Converts to main window coordinates: with the pop-up at (100, 50), a pointer at (10, 5) is
  // noted as (110, 55).
  if (auto* h = detail::Headless()) h->NoteMouse(popup.PopupX() + x, popup.PopupY() + y);
}

}  // namespace

void InjectPopupButton(PopupWindow& popup, int button, bool down, int x, int y) {
  detail::PlatEvent e;
  e.type = down ? detail::PlatEvent::Type::ButtonDown : detail::PlatEvent::Type::ButtonUp;
  e.button = button;
  e.x = x;
  e.y = y;
  NotePointer(popup, x, y);
  if (auto* h = detail::Headless()) h->SetHeldNow(button == 0 ? VK_LBUTTON : VK_RBUTTON, down);
  PushPopupEvent(popup, e);
}

void InjectPopupMouseMove(PopupWindow& popup, int x, int y) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::MouseMove;
  e.x = x;
  e.y = y;
  NotePointer(popup, x, y);
  PushPopupEvent(popup, e);
}

void InjectPopupKey(PopupWindow& popup, int vk, bool down) {
  detail::PlatEvent e;
  e.type = down ? detail::PlatEvent::Type::KeyDown : detail::PlatEvent::Type::KeyUp;
  e.vk = vk;
  PushPopupEvent(popup, e);
}

void InjectPopupWheel(PopupWindow& popup, int delta) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::Wheel;
  e.delta = delta;
  PushPopupEvent(popup, e);
}

void InjectPopupActivation(PopupWindow& popup, bool active) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::Activate;
  e.active = active;
  PushPopupEvent(popup, e);
}

}  // namespace headless

}  // namespace plat
