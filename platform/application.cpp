/*
 * Runs the main loop and hands queued platform events to the handlers of Window objects. Each Step
 * pumps the backend, queues due timers and then does one kind of work: dispatching events,
 * painting, an idle pass or waiting. Dispatch brings the key states up to date before it calls a
 * handler, so the mouse flags already reflect the event in hand. The fields idle_, idleCount_ and
 * sleep_ carry the outcome of one pass to the next, and waiting events reset them. Run wraps
 * Start, Step and Finish in that order.
 */
#include "platform/application.h"

#include <algorithm>
#include <deque>

#include "platform/audio_output.h"
#include "platform/backend_impl.h"
#include "platform/headless_backend.h"
#include "platform/input.h"
#include "platform/window.h"

namespace plat {

namespace {

Application* g_current = nullptr;  // the one application object, like the framework's

// Reads the key states Dispatch has just updated: a left press carries MK_LBUTTON in its own
// flags, and the matching release no longer does.
uint32_t MouseFlags() {
  uint32_t f = 0;
  if (detail::MessageKeyState(VK_LBUTTON)) f |= MK_LBUTTON;
  if (detail::MessageKeyState(VK_RBUTTON)) f |= MK_RBUTTON;
  if (detail::MessageKeyState(VK_MBUTTON)) f |= MK_MBUTTON;
  if (detail::MessageKeyState(VK_SHIFT)) f |= MK_SHIFT;
  if (detail::MessageKeyState(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

int ButtonVk(int button) { return button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON; }

// Hands one event to its window's handler.
void Dispatch(const detail::PlatEvent& e) {
  using T = detail::PlatEvent::Type;
  Window* w = e.window ? e.window : detail::InputWindow();
  // Key states follow the input whether or not a window takes it.
  switch (e.type) {
    case T::KeyDown:
      detail::SetMessageKeyState(e.vk, true);
      break;
    case T::KeyUp:
      detail::SetMessageKeyState(e.vk, false);
      break;
    case T::ButtonDown:
    case T::DoubleClick:
      detail::SetMessageKeyState(ButtonVk(e.button), true);
      break;
    case T::ButtonUp:
      detail::SetMessageKeyState(ButtonVk(e.button), false);
      break;
    case T::Activate:
      if (!e.active) {
        // Keys released while another program has the focus would otherwise stay down.
        detail::ClearMessageKeyState();
      }
      break;
    default:
      break;
  }
  if (e.popup) {
    detail::DispatchPopup(e, MouseFlags());
    return;
  }
  // The window may have been destroyed while its event waited in the queue, so the liveness test
  // has to come before the first call through w.
  if (!w || !detail::IsLiveWindow(w) || !w->HasWindow()) {
    return;
  }
  const uint32_t flags = MouseFlags();
  switch (e.type) {
    case T::MouseMove:
      if (!w->OnSetCursor()) {
        // Nothing to do: the cursor shown stays.
      }
      w->OnMouseMove(flags, e.x, e.y);
      break;
    case T::ButtonDown:
      if (e.button == 0) w->OnLButtonDown(flags, e.x, e.y);
      else if (e.button == 1) w->OnRButtonDown(flags, e.x, e.y);
      else w->OnMButtonDown(flags, e.x, e.y);
      break;
    // Only a left double click on a window that wants them arrives as one. The others become a
    // plain press, so the second click of a fast pair is not lost.
    case T::DoubleClick:
      if (e.button == 0 && w->WantsDoubleClicks()) w->OnLButtonDblClk(flags, e.x, e.y);
      else if (e.button == 0) w->OnLButtonDown(flags, e.x, e.y);
      else if (e.button == 1) w->OnRButtonDown(flags, e.x, e.y);
      else w->OnMButtonDown(flags, e.x, e.y);
      break;
    case T::ButtonUp:
      if (e.button == 0) w->OnLButtonUp(flags, e.x, e.y);
      else if (e.button == 1) w->OnRButtonUp(flags, e.x, e.y);
      else w->OnMButtonUp(flags, e.x, e.y);
      break;
    case T::Wheel:
      w->OnMouseWheel(flags, e.delta, e.x, e.y);
      break;
    case T::KeyDown:
      if (e.alt || e.vk == VK_F10 || e.vk == VK_MENU) w->OnSysKeyDown(e.vk, e.repeat);
      else w->OnKeyDown(e.vk, e.repeat);
      break;
    case T::KeyUp:
      if (e.alt || e.vk == VK_F10 || e.vk == VK_MENU) w->OnSysKeyUp(e.vk);
      else w->OnKeyUp(e.vk);
      break;
    case T::Char:
      w->OnChar(e.codepoint);
      break;
    case T::Activate: {
      using F = detail::PlatEvent::Focus;
      // Only changes are reported.
      const bool programChange = w->IsActive() != e.active;
      // With WithProgram the window's focus follows the program's. An inactive window receiving
      // active = true gets OnActivateApp(true), then OnActivate(WA_ACTIVE); a repeat of that event
      // calls neither. Gained reports the window active even when the program's state did not
      // change.
      const bool windowChange = e.windowFocus == F::WithProgram ? programChange : e.windowFocus != F::Unchanged;
      const bool windowActive = e.windowFocus == F::WithProgram ? e.active : e.windowFocus == F::Gained;
      // Stored after programChange has compared the old state, and before the handlers run.
      w->SetActiveState(e.active);
      // As the sound card did: effects, voices and panel sounds fall silent while the game's
      // window is not the active one; the music plays on.
      if (w == detail::InputWindow() && programChange) audio::SetFocus(e.active);
      if (w == detail::InputWindow() && programChange) detail::SetPopupOwnerActive(e.active);
      if (e.active && programChange) w->OnActivateApp(true);
      if (windowChange) w->OnActivate(windowActive ? WA_ACTIVE : WA_INACTIVE, w->IsMinimized());
      // Losing activation mirrors gaining it: the window hears first, then the program.
      if (!e.active && programChange) w->OnActivateApp(false);
      break;
    }
    case T::Minimize:
      w->SetMinimizedState(true);
      if (w == detail::InputWindow()) detail::SetPopupOwnerMinimized(true);
      w->OnSize(SIZE_MINIMIZED, 0, 0);
      break;
    case T::Restore:
      w->SetMinimizedState(false);
      if (w == detail::InputWindow()) detail::SetPopupOwnerMinimized(false);
      w->OnSize(SIZE_RESTORED, Canvas::kWidth, Canvas::kHeight);
      w->InvalidateAll();
      break;
    case T::Close:
      w->OnClose();
      break;
    case T::Expose:
      w->InvalidateAll();
      break;
    case T::Move:
      w->OnMove(e.x, e.y);
      break;
    case T::Timer:
      w->OnTimer(e.wParam);
      break;
    case T::User:
      w->OnUserMessage(e.msg, e.wParam, e.lParam);
      break;
  }
}

}  // namespace

namespace detail {

// Drains the queue but delivers only activation and close events. The rest are collected in
// arrival order and put back at the front, so the normal loop later sees them in sequence.
void DispatchWhileModal() {
  auto& b = Backend();
  std::deque<PlatEvent> later;
  PlatEvent e;
  while (b.Pop(e)) {
    if (e.type == PlatEvent::Type::Activate || e.type == PlatEvent::Type::Close) Dispatch(e);
    else later.push_back(e);
  }
  b.PushFront(later);
}

}  // namespace detail

Application::Application() { g_current = this; }

// A newer Application may have replaced this one as current; its pointer must survive this
// destructor.
Application::~Application() {
  if (g_current == this) {
    g_current = nullptr;
  }
}

Application* Application::Current() { return g_current; }

// The request serves one pass: Step drops it before waiting or when events are queued, so OnIdle
// has to ask again each time.
void Application::SleepUntil(uint32_t timeMs) {
  sleep_ = Sleep::Until;
  sleepUntil_ = timeMs;
}

void Application::SleepUntilEvent() { sleep_ = Sleep::Event; }

void Application::Quit(int exitCode) {
  quit_ = true;
  exitCode_ = exitCode;
  detail::Backend().Wake();
}

bool Application::Start() {
  quit_ = false;
  sleep_ = Sleep::None;
  idle_ = true;
  idleCount_ = 0;
  return InitInstance();
}

int Application::Finish() { return ExitInstance(); }

// Without a main window the program counts as active, so idle passes can still run.
bool Application::WouldBlock() const {
  const bool active = !mainWindow_ || !mainWindow_->HasWindow() || mainWindow_->IsActive();
  return !(idle_ && active);
}

bool Application::Step() {
  stalled_ = false;
  if (quit_) {
    return false;
  }
  auto& b = detail::Backend();
  b.Pump();
  detail::TickCursorAnimation();
  const uint32_t toNextTimer = detail::QueueDueTimers();
  if (b.HasQueued()) {
    sleep_ = Sleep::None;
    // Every waiting event, and those their handlers post, before the next idle pass; bounded so
    // a handler that keeps posting cannot starve the loop.
    detail::PlatEvent e;
    for (int n = 0; n < 4096 && !quit_ && b.Pop(e); ++n) {
      Dispatch(e);
    }
    // Any event revives idle passes after OnIdle answered false, and restarts its count at 0.
    idle_ = true;
    idleCount_ = 0;
    b.EndPass();
    return !quit_;
  }
  // Painting waits until the queue is empty and takes a pass of its own, leaving the idle count
  // alone.
  if (mainWindow_ && mainWindow_->HasWindow() && mainWindow_->HasUpdateRegion()) {
    mainWindow_->PaintNow();
    b.EndPass();
    return !quit_;
  }
  if (!WouldBlock()) {
    if (sleep_ != Sleep::None) {
      uint32_t timeout = std::min(toNextTimer, detail::NextCursorFrameIn());
      if (sleep_ == Sleep::Until) {
        // The signed difference survives the clock's wrap: a target of 5 at clock 4294967290
        // leaves 11 ms. A target already past gives a negative value, hence a timeout of 0, and
        // the idle pass runs at once.
        const int32_t left = static_cast<int32_t>(sleepUntil_ - b.TimeMs());
        timeout = std::min(timeout, left > 0 ? static_cast<uint32_t>(left) : 0u);
      }
      // Cleared before waiting, so if no event arrives the next pass goes on to OnIdle instead of
      // sleeping again.
      sleep_ = Sleep::None;
      if (timeout > 0) {
        b.EndPass();
        if (!b.Wait(timeout)) stalled_ = true;
        return !quit_;
      }
    }
    ++idlePasses_;
    if (!OnIdle(idleCount_++)) {
      idle_ = false;
    }
    if (auto* h = detail::Headless()) {
      h->Advance(h->Options().msPerIdlePass);
    }
    b.EndPass();
    return !quit_;
  }
  b.EndPass();
  // Only timers bound this wait. A failed wait sets stalled_ while Step still answers by quit_,
  // which is why Run tests the flag separately.
  if (!b.Wait(toNextTimer)) {
    stalled_ = true;
  }
  return !quit_;
}

// Works like the event half of Step, but paints in the same call and leaves the idle count and any
// sleep request untouched. Events beyond the 4096 bound stay queued.
void Application::DispatchPending() {
  if (quit_) return;
  auto& b = detail::Backend();
  b.Pump();
  detail::TickCursorAnimation();
  detail::QueueDueTimers();
  detail::PlatEvent e;
  for (int n = 0; n < 4096 && !quit_ && b.Pop(e); ++n) {
    Dispatch(e);
  }
  if (mainWindow_ && mainWindow_->HasWindow() && mainWindow_->HasUpdateRegion()) {
    mainWindow_->PaintNow();
  }
  b.EndPass();
}

int Application::Run() {
  if (Start()) {
    while (Step()) {
      if (stalled_) {
        // Headless with nothing left that could ever arrive: end instead of hanging.
        break;
      }
    }
  }
  return Finish();
}

}  // namespace plat
