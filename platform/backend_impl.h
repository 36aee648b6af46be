#pragma once
// Internal: what the two backends implement, and the event queue they share with the message
// loop. Not for the engine.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/bitmap.h"
#include "platform/cursor.h"
#include "platform/message_box.h"

namespace plat {
class Window;
class Canvas;
class PopupWindow;
}

namespace plat::detail {

struct PlatEvent {
  enum class Type {
    MouseMove,
    ButtonDown,
    ButtonUp,
    DoubleClick,
    Wheel,
    KeyDown,
    KeyUp,
    Char,
    Activate,
    Minimize,
    Restore,
    Close,
    Expose,
    Move,
    Timer,
    User,
  };
  Type type = Type::MouseMove;
  Window* window = nullptr;  // null: the main window
  PopupWindow* popup = nullptr;  // set: the event is the pop-up's (platform/popup_window.h)
  int button = 0;            // 0 left, 1 right, 2 middle
  int x = 0;
  int y = 0;
  int vk = 0;
  bool repeat = false;
  bool alt = false;
  // Activate: whether the program is active after the event, and what happened to the focus of
  // the window itself. The focus moving between the program's own windows (the main window and a
  // message box) changes the window's activation only: it is no deactivation of the program.
  bool active = false;
  enum class Focus { WithProgram, Gained, Lost, Unchanged };
  Focus windowFocus = Focus::WithProgram;
  int delta = 0;
  uint32_t codepoint = 0;
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

class BackendImpl {
 public:
  virtual ~BackendImpl() = default;
  virtual BackendKind Kind() const = 0;

  virtual uint32_t TimeMs() = 0;
  virtual void Sleep(uint32_t ms) = 0;

  // Moves native events into the shared queue.
  virtual void Pump() = 0;
  // Blocks until something may have arrived or timeoutMs passed (kNoTimeout: none). False when
  // nothing can ever arrive (headless with no timer due).
  static constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;
  virtual bool Wait(uint32_t timeoutMs) = 0;
  // Wakes a Wait from another thread.
  virtual void Wake() {}
  // End of a loop pass: the SDL backend shows a pending present when the refresh allows.
  virtual void EndPass() {}

  virtual bool KeyHeldNow(int vk) = 0;

  // Windows.
  virtual bool CreateNativeWindow(Window& w, const std::string& titleUtf8, int x, int y, bool fullScreen) = 0;
  virtual void DestroyNativeWindow(Window& w) = 0;
  virtual void ShowWindow(Window& w, bool show) = 0;
  virtual void MinimizeWindow(Window& w, bool minimize) = 0;
  virtual void SetTitle(Window& w, const std::string& titleUtf8) = 0;
  virtual void SetIcon(Window&, const CursorImage&) {}
  virtual void SetPosition(Window& w, int x, int y) = 0;
  virtual bool GetPosition(const Window& w, int& x, int& y) = 0;
  virtual bool SetFullScreen(Window& w, bool fullScreen) = 0;
  virtual void SetForeground(Window& w) = 0;
  virtual void SetCapture(Window& w, bool capture) = 0;
  virtual void Present(const Canvas& canvas, const Rect& rect) = 0;

  // Pop-up windows (platform/popup_window.h); the headless backend keeps them as recorded.
  virtual bool CreatePopup(PopupWindow&) { return true; }
  virtual void DestroyPopup(PopupWindow&) {}
  virtual void ShowPopup(PopupWindow&, bool) {}
  virtual void PlacePopup(PopupWindow&) {}
  virtual void PresentPopup(PopupWindow&) {}
  virtual void CapturePopup(PopupWindow&, bool) {}
  // The drag frame (main window client coordinates); thickness 0 hides it.
  virtual void DrawPopupDragFrame(PopupWindow&, const Rect&, int, int) {}
  // The pointer in the main window's client coordinates, also outside its client area.
  virtual void PopupCursorPos(int& x, int& y) { GetCursorPos(x, y); }

  // Cursors.
  virtual void* CreateCursorHandle(const CursorImage& image) = 0;
  virtual void* SystemCursorHandle(SystemCursorKind kind) = 0;
  virtual void FreeCursorHandle(void* handle) = 0;
  virtual void ShowCursorHandle(void* handle) = 0;
  virtual void ShowPointer(bool show) = 0;
  virtual bool GetCursorPos(int& x, int& y) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual void ClipCursor(const Rect* rect) = 0;

  virtual MessageBoxResult MessageBox(Window* owner, const std::string& text, const std::string& title,
                                      MessageBoxButtons buttons, MessageBoxIcon icon) = 0;
  virtual DisplayFacts Display() = 0;
  // The modes the display lists (the 800 x 600 one is added by the caller when missing).
  virtual std::vector<DisplayMode> Modes() {
    const DisplayFacts f = Display();
    if (!f.present) return {};
    return {DisplayMode{f.width, f.height, f.bitsPerPixel, f.refreshRate}};
  }

  // Shared event queue (any thread may post).
  void Push(const PlatEvent& e) {
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      queue_.push_back(e);
    }
    Wake();
  }
  bool Pop(PlatEvent& e) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (queue_.empty()) {
      return false;
    }
    e = queue_.front();
    queue_.pop_front();
    return true;
  }
  // Puts events back at the head of the queue, in their order.
  void PushFront(const std::deque<PlatEvent>& events) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.insert(queue_.begin(), events.begin(), events.end());
  }
  bool HasQueued() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return !queue_.empty();
  }
  // Drops queued events addressed to a window that is going away.
  void Forget(Window* w) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      it = it->window == w ? queue_.erase(it) : it + 1;
    }
  }
  void Forget(PopupWindow* p) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      it = it->popup == p ? queue_.erase(it) : it + 1;
    }
  }

 private:
  std::mutex queueMutex_;
  std::deque<PlatEvent> queue_;
};

// The backend in use (Headless is created on first use when none was selected).
BackendImpl& Backend();
BackendImpl* BackendIfAny();
std::unique_ptr<BackendImpl> MakeHeadlessBackend(const HeadlessOptions& options);
std::unique_ptr<BackendImpl> MakeSdlBackend();  // null when SDL video cannot start

// The headless backend's own state, for the controls in backend.h (null on SDL).
class HeadlessBackend;
HeadlessBackend* Headless();

// Key state as of the message being handled (kept by the loop as it dispatches).
void SetMessageKeyState(int vk, bool down);
bool MessageKeyState(int vk);
void ClearMessageKeyState();

// The one main window receiving native input (set by Window::Create, cleared by Destroy).
Window* InputWindow();
void SetInputWindow(Window* w);
bool IsLiveWindow(const Window* w);
void RegisterWindow(Window* w, bool live);

// Timers (one-shot, on the backend's clock).
void AddTimer(Window* w, uintptr_t id, uint32_t dueMs);
void RemoveTimer(Window* w, uintptr_t id);
void RemoveTimers(Window* w);
// Queues the timers that are due; returns ms to the next pending timer (kNoTimeout when none).
uint32_t QueueDueTimers();

// Message boxes are modal: while one is up, the events that the window manager sends to its
// owner (activation and the close request) are handled at once, as the platform's own modal loop
// did, so the owner sees them with its box still up; input to the owner is dropped by the
// backend, and the rest waits for the loop. The backend calls DispatchWhileModal whenever it has
// moved events into the queue while a box is up.
void BeginModal();
void EndModal();
int ModalDepth();
void DispatchWhileModal();

// Hands an event aimed at a pop-up to its handlers (platform/popup_window.cpp).
void DispatchPopup(const PlatEvent& e, uint32_t mouseFlags);
// The main window was minimised or restored: its pop-ups hide and come back with it.
void SetPopupOwnerMinimized(bool minimized);
// The program came to the front or went to the background: its pop-ups show only while it is in
// front.
void SetPopupOwnerActive(bool active);

// Steps an animated cursor's frames (called once per loop pass).
void TickCursorAnimation();
// Milliseconds until the shown cursor's next frame is due (kNoTimeout when it has none).
uint32_t NextCursorFrameIn();

}  // namespace plat::detail
