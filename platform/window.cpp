/*
 * Keeps a window's own state and passes the native work to the backend. Create registers the
 * window and makes it the input window before OnCreate runs; Destroy takes that back after
 * OnDestroy. Posted messages, close requests and the activation caused by Show become events
 * pushed to the backend. Painting is deferred: Invalidate grows one dirty rectangle, which
 * PaintNow hands to OnPaint and then presents from the canvas.
 */
#include "platform/window.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/backend_impl.h"
#include "platform/cp932.h"
#include "platform/cursor.h"
#include "platform/headless_backend.h"

namespace plat {

namespace {

// Bounding box of both. An empty side is skipped: merging 0,0,0,0 with 100,50,200,80 by minimum
// and maximum would wrongly give 0,0,200,80.
Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

Window::Window() = default;

Window::~Window() {
  // A derived window has already lost its handlers here, so OnDestroy cannot run; the owner
  // destroys the window first. This only releases what is left.
  if (created_) {
    detail::Backend().DestroyNativeWindow(*this);
    created_ = false;
  }
  // Done even when created_ is false, since SetTimer does not ask for a created window and a timer
  // would keep a pointer to this one.
  detail::RemoveTimers(this);
  detail::Backend().Forget(this);
  detail::RegisterWindow(this, false);
  if (detail::InputWindow() == this) {
    detail::SetInputWindow(nullptr);
  }
}

bool Window::Create(const std::string& titleCp932, int x, int y, bool fullScreen) {
  if (created_) {
    return false;
  }
  auto& b = detail::Backend();
  if (!b.CreateNativeWindow(*this, Cp932ToUtf8Lossy(titleCp932), x, y, fullScreen)) {
    return false;
  }
  // Set before OnCreate, so that the handler can already call Show, SetTitle and the other methods
  // that do nothing without a window.
  created_ = true;
  fullScreen_ = fullScreen;
  x_ = x;
  y_ = y;
  detail::RegisterWindow(this, true);
  detail::SetInputWindow(this);
  active_ = false;
  // This path does not go through Destroy, so OnDestroy is not called for a creation that failed.
  if (OnCreate() == -1) {
    b.DestroyNativeWindow(*this);
    created_ = false;
    detail::RegisterWindow(this, false);
    detail::SetInputWindow(nullptr);
    return false;
  }
  return true;
}

void Window::Destroy() {
  if (!created_ || destroying_) {
    return;
  }
  // created_ stays true while OnDestroy runs, so the handler still has its window; this flag is
  // what stops a Destroy called from there from recursing.
  destroying_ = true;
  OnDestroy();
  detail::RemoveTimers(this);
  detail::Backend().DestroyNativeWindow(*this);
  detail::Backend().Forget(this);
  detail::RegisterWindow(this, false);
  if (detail::InputWindow() == this) {
    detail::SetInputWindow(nullptr);
  }
  created_ = false;
  visible_ = false;
  captured_ = false;
  destroying_ = false;
  // The main window going away ends the message loop, as it does in the framework.
  if (auto* app = Application::Current(); app && app->MainWindow() == this) {
    app->Quit(0);
  }
}

void Window::Show() {
  if (!created_) return;
  const bool wasVisible = visible_;
  visible_ = true;
  auto& b = detail::Backend();
  b.ShowWindow(*this, true);
  InvalidateAll();
  // Showing a window activates it, as the platform did; the focus report of a window manager may
  // come later or, without one, never. A headless test can ask for a window that starts inactive.
  const bool activate = b.Kind() != BackendKind::Headless || detail::Headless()->Options().startActive;
  // Only the change from hidden to shown queues the event, so a repeated Show adds no second one.
  // active_ is not touched here.
  if (!wasVisible && !active_ && activate) {
    detail::PlatEvent e;
    e.type = detail::PlatEvent::Type::Activate;
    e.window = this;
    e.active = true;
    b.Push(e);
  }
}

void Window::Hide() {
  if (!created_) return;
  visible_ = false;
  detail::Backend().ShowWindow(*this, false);
}

void Window::Minimize() {
  if (created_) detail::Backend().MinimizeWindow(*this, true);
}

void Window::Restore() {
  if (created_) detail::Backend().MinimizeWindow(*this, false);
}

bool Window::IsVisible() const { return created_ && visible_; }
bool Window::IsMinimized() const { return created_ && minimized_; }
bool Window::IsActive() const { return created_ && active_; }

void Window::SetForeground() {
  if (created_) detail::Backend().SetForeground(*this);
}

bool Window::SetIcon(const uint8_t* data, size_t size) {
  std::vector<CursorImage> frames;
  std::vector<uint32_t> times;
  if (!created_ || !ParseCursorFile(data, size, frames, times)) return false;
  detail::Backend().SetIcon(*this, frames[0]);
  return true;
}

void Window::SetTitle(const std::string& titleCp932) { SetTitleUtf8(Cp932ToUtf8Lossy(titleCp932)); }

void Window::SetTitleUtf8(const std::string& titleUtf8) {
  if (created_) detail::Backend().SetTitle(*this, titleUtf8);
}

WindowPlacement Window::GetPosition() const {
  WindowPlacement p{x_, y_};
  if (created_) {
    int x = 0;
    int y = 0;
    // The stored position is the fallback when the backend cannot report one.
    if (detail::Backend().GetPosition(*this, x, y)) {
      p.x = x;
      p.y = y;
    }
  }
  return p;
}

void Window::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
  if (created_) detail::Backend().SetPosition(*this, x, y);
}

bool Window::SetFullScreen(bool fullScreen) {
  if (!created_) {
    fullScreen_ = fullScreen;
    return true;
  }
  // The flag follows only a switch that succeeded, so after a failure IsFullScreen still tells the
  // earlier mode.
  if (!detail::Backend().SetFullScreen(*this, fullScreen)) {
    return false;
  }
  fullScreen_ = fullScreen;
  InvalidateAll();
  return true;
}

void Window::Invalidate(const Rect& rect) {
  const Rect r = Intersect(Normalized(rect), Rect{0, 0, Canvas::kWidth, Canvas::kHeight});
  if (!r.IsEmpty()) {
    // One bounding box is kept, not a list: 0,0,10,10 and 790,590,800,600 together repaint the
    // whole client area.
    dirty_ = Union(dirty_, r);
  }
}

void Window::Update() {
  if (!dirty_.IsEmpty()) {
    PaintNow();
  }
}

void Window::PaintNow() {
  // The region is taken over and cleared before OnPaint, so an Invalidate made while painting
  // stays for the next pass.
  paintRect_ = dirty_;
  dirty_ = Rect{};
  if (paintRect_.IsEmpty() || !created_) {
    return;
  }
  OnPaint();
  canvas_.Present(paintRect_);
  paintRect_ = Rect{};
}

void Window::SetCapture() {
  if (!created_) return;
  captured_ = true;
  detail::Backend().SetCapture(*this, true);
}

void Window::ReleaseCapture() {
  // Tests captured_ and not created_; Destroy clears it, so a late release does not reach the
  // backend.
  if (!captured_) return;
  captured_ = false;
  detail::Backend().SetCapture(*this, false);
}

bool Window::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (!detail::IsLiveWindow(this)) {
    return false;
  }
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::User;
  e.window = this;
  e.msg = msg;
  e.wParam = wParam;
  e.lParam = lParam;
  detail::Backend().Push(e);
  return true;
}

intptr_t Window::SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // Bypasses the event queue, so it overtakes messages posted earlier.
  return OnUserMessage(msg, wParam, lParam);
}

void Window::PostClose() {
  if (!detail::IsLiveWindow(this)) return;
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::Close;
  e.window = this;
  detail::Backend().Push(e);
}

void Window::SetTimer(uintptr_t id, uint32_t ms) {
  // The timer is stored as a due time on the backend's clock: 200 ms asked for at 5000 is due at
  // 5200.
  detail::AddTimer(this, id, detail::Backend().TimeMs() + ms);
}

void Window::KillTimer(uintptr_t id) { detail::RemoveTimer(this, id); }

}  // namespace plat
