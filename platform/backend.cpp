/*
 * Holds the process-wide platform state in one lazily made object and puts backend selection,
 * timers, key states and injected input on top of it. Code that needs the backend goes through
 * Backend(), which creates a headless one when none exists, so selection has to come before the
 * first such call. Timers wait in a list until QueueDueTimers turns the due ones into events on
 * the backend. The headless controls build the same kind of event and push it themselves, some of
 * them updating the held keys or the pointer first.
 */
#include "platform/backend.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "platform/backend_impl.h"
#include "platform/headless_backend.h"
#include "platform/input.h"
#include "platform/window.h"

namespace plat {
namespace detail {
namespace {

// The platform's own state: the backend (standing for the operating system) and what the
// operating system would keep for the program (key states, windows, timers).
struct PlatformState {
  std::unique_ptr<BackendImpl> backend;
  // Indexed by virtual-key code; slot 0 stays false because the setter rejects it. Kept apart from
  // the held state that the headless backend answers in KeyHeldNow.
  std::array<bool, 256> messageKeys{};
  // Guards the window set alone. The other fields are used without a lock, so they need a single
  // thread.
  std::mutex windowsMutex;
  std::set<const Window*> windows;
  Window* inputWindow = nullptr;
  // One-shot: an entry leaves the list when it falls due, so a repeating timer has to be added
  // again.
  struct Timer {
    Window* window;
    uintptr_t id;
    uint32_t due;
  };
  std::vector<Timer> timers;
  int modalDepth = 0;
};

// Never destroyed: objects released during exit still find it.
PlatformState& State() {
  static PlatformState* state = new PlatformState;
  return *state;
}

}  // namespace

BackendImpl& Backend() {
  auto& s = State();
  if (!s.backend) {
    s.backend = MakeHeadlessBackend(HeadlessOptions{});
  }
  return *s.backend;
}

std::unique_ptr<BackendImpl> MakeHeadlessBackend(const HeadlessOptions& options) {
  return std::make_unique<HeadlessBackend>(options);
}

// May return null: unlike Backend() it creates nothing, so asking does not settle the choice of
// backend.
BackendImpl* BackendIfAny() { return State().backend.get(); }

HeadlessBackend* Headless() {
  auto& b = Backend();
  // The kind check is what makes the downcast valid.
  return b.Kind() == BackendKind::Headless ? static_cast<HeadlessBackend*>(&b) : nullptr;
}

void SetMessageKeyState(int vk, bool down) {
  if (vk > 0 && vk < 256) {
    State().messageKeys[static_cast<size_t>(vk)] = down;
  }
}

bool MessageKeyState(int vk) {
  if (vk <= 0 || vk >= 256) {
    return false;
  }
  return State().messageKeys[static_cast<size_t>(vk)];
}

void ClearMessageKeyState() { State().messageKeys.fill(false); }

Window* InputWindow() { return State().inputWindow; }
void SetInputWindow(Window* w) { State().inputWindow = w; }

// Compares the address without dereferencing it, so a pointer to a window already destroyed may be
// passed.
bool IsLiveWindow(const Window* w) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.windowsMutex);
  return s.windows.count(w) != 0;
}

void RegisterWindow(Window* w, bool live) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.windowsMutex);
  if (live) {
    s.windows.insert(w);
  } else {
    s.windows.erase(w);
  }
}

void AddTimer(Window* w, uintptr_t id, uint32_t dueMs) {
  // Keeps at most one timer per window and id: adding an existing pair replaces its due time.
  RemoveTimer(w, id);
  State().timers.push_back({w, id, dueMs});
}

void RemoveTimer(Window* w, uintptr_t id) {
  auto& t = State().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const auto& x) { return x.window == w && x.id == id; }), t.end());
}

// Touches only the waiting list; a Timer event already pushed for this window is not withdrawn.
void RemoveTimers(Window* w) {
  auto& t = State().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const auto& x) { return x.window == w; }), t.end());
}

void BeginModal() { ++State().modalDepth; }
void EndModal() {
  // A surplus EndModal leaves the depth at zero, so the next BeginModal still counts as one.
  if (State().modalDepth > 0) --State().modalDepth;
}
int ModalDepth() { return State().modalDepth; }

// Returns how long the caller may wait: 0 when something was just queued, otherwise the
// milliseconds to the nearest timer, or kNoTimeout without timers.
uint32_t QueueDueTimers() {
  auto& s = State();
  if (s.timers.empty()) {
    return BackendImpl::kNoTimeout;
  }
  // Backend() also guarantees that s.backend is set for the Push below.
  const uint32_t now = Backend().TimeMs();
  uint32_t next = BackendImpl::kNoTimeout;
  std::vector<PlatformState::Timer> due;
  for (auto it = s.timers.begin(); it != s.timers.end();) {
    // Wrap-safe: a due time up to 2^31 ms behind now counts as passed.
    const int32_t left = static_cast<int32_t>(it->due - now);
    // For example, due 10 with now 0xFFFFFFF0 gives 26 ms left across the wrap, while due
    // 0xFFFFFFF0 with now 5 gives -21 and fires.
    if (left <= 0) {
      due.push_back(*it);
      it = s.timers.erase(it);
    } else {
      next = std::min(next, static_cast<uint32_t>(left));
      ++it;
    }
  }
  // Pushed only after the scan has finished, in the order the timers were added, not by due time.
  for (const auto& t : due) {
    PlatEvent e;
    e.type = PlatEvent::Type::Timer;
    e.window = t.window;
    e.wParam = t.id;
    s.backend->Push(e);
  }
  return due.empty() ? next : 0;
}

}  // namespace detail

bool SelectBackend(BackendKind kind, const HeadlessOptions& options) {
  auto& s = detail::State();
  // The old backend is destroyed before the new one is made, so the two never exist together. Its
  // timers go too, since they hold raw window pointers.
  s.backend.reset();
  s.timers.clear();
  s.messageKeys.fill(false);
  if (kind == BackendKind::Headless) {
    s.backend = detail::MakeHeadlessBackend(options);
    return true;
  }
  s.backend = detail::MakeSdlBackend();
  // After a failure no backend is set, and the next Backend() call makes a headless one with
  // default options.
  return s.backend != nullptr;
}

BackendKind CurrentBackendKind() { return detail::Backend().Kind(); }

void ShutdownBackend() {
  auto& s = detail::State();
  s.backend.reset();
  s.timers.clear();
}

DisplayFacts GetDisplayFacts() { return detail::Backend().Display(); }

std::vector<DisplayMode> GetDisplayModes() {
  auto& b = detail::Backend();
  const DisplayFacts f = b.Display();
  if (!f.present) return {};
  std::vector<DisplayMode> modes = b.Modes();
  const bool has800 = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
    // The depth has to match as well: with a 32-bit desktop, an 800 x 600 mode at 16 bits does not
    // count and a 32-bit one is added.
    return m.width == 800 && m.height == 600 && m.bitsPerPixel == f.bitsPerPixel;
  });
  if (!has800) modes.push_back(DisplayMode{800, 600, f.bitsPerPixel, f.refreshRate});
  return modes;
}

namespace headless {
namespace {

// Goes through Backend(), so a headless control used before any selection creates the headless
// backend.
detail::HeadlessBackend* H() { return detail::Headless(); }

void PushInput(detail::PlatEvent e) {
  if (auto* h = H()) {
    e.window = nullptr;
    h->Push(e);
  }
}

int ButtonVk(MouseButton b) {
  return b == MouseButton::Left ? VK_LBUTTON : b == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

}  // namespace

HeadlessOptions& Options() {
  static HeadlessOptions none;
  auto* h = H();
  return h ? h->Options() : none;
}

void SetTime(uint32_t ms) {
  if (auto* h = H()) h->SetTime(ms);
}

void AdvanceTime(uint32_t ms) {
  if (auto* h = H()) h->Advance(ms);
}

void InjectMouseMove(int x, int y) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::MouseMove;
  e.x = x;
  e.y = y;
  if (auto* h = H()) h->NoteMouse(x, y);
  PushInput(e);
}

void InjectMouseButton(MouseButton button, bool down, int x, int y) {
  detail::PlatEvent e;
  e.type = down ? detail::PlatEvent::Type::ButtonDown : detail::PlatEvent::Type::ButtonUp;
  e.button = static_cast<int>(button);
  e.x = x;
  e.y = y;
  if (auto* h = H()) {
    h->NoteMouse(x, y);
    // The held state changes at once, while the event waits in the queue, so a poll can see the
    // button before its message is handled.
    h->SetHeldNow(ButtonVk(button), down);
  }
  PushInput(e);
}

void InjectDoubleClick(MouseButton button, int x, int y) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::DoubleClick;
  e.button = static_cast<int>(button);
  e.x = x;
  e.y = y;
  if (auto* h = H()) {
    h->NoteMouse(x, y);
    // Leaves the button held; an InjectMouseButton with down false is needed to release it.
    h->SetHeldNow(ButtonVk(button), true);
  }
  PushInput(e);
}

void InjectMouseWheel(int delta, int x, int y) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::Wheel;
  e.delta = delta;
  e.x = x;
  e.y = y;
  PushInput(e);
}

void InjectKey(int vk, bool down, bool repeat) {
  detail::PlatEvent e;
  e.type = down ? detail::PlatEvent::Type::KeyDown : detail::PlatEvent::Type::KeyUp;
  e.vk = vk;
  e.repeat = repeat;
  if (auto* h = H()) {
    h->SetHeldNow(vk, down);
    // Alt counts only for other keys: with VK_MENU held, a press of F4 carries alt true, but the
    // press of VK_MENU itself does not.
    e.alt = h->KeyHeldNow(VK_MENU) && vk != VK_MENU;
  }
  PushInput(e);
}

void InjectChar(uint32_t codepoint) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::Char;
  e.codepoint = codepoint;
  PushInput(e);
}

void InjectActivation(bool active) {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::Activate;
  e.active = active;
  PushInput(e);
}

void InjectMinimize(bool minimized) {
  detail::PlatEvent e;
  e.type = minimized ? detail::PlatEvent::Type::Minimize : detail::PlatEvent::Type::Restore;
  PushInput(e);
}

void InjectClose() {
  detail::PlatEvent e;
  e.type = detail::PlatEvent::Type::Close;
  PushInput(e);
}

void SetHeldNow(int vk, bool held) {
  if (auto* h = H()) h->SetHeldNow(vk, held);
}

const std::vector<RecordedBox>& MessageBoxes() {
  static const std::vector<RecordedBox> none;
  auto* h = H();
  return h ? h->Boxes() : none;
}

void ClearMessageBoxes() {
  if (auto* h = H()) h->Boxes().clear();
}

uint64_t PresentCount() {
  auto* h = H();
  return h ? h->Presents() : 0;
}

bool CursorClip(Rect& rect) {
  auto* h = H();
  // Without a headless backend rect is left as it was.
  return h && h->Clipped(rect);
}

}  // namespace headless
}  // namespace plat
