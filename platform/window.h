#pragma once
// The window base: the game's main window and its message handlers.
//
// Handlers carry the names of the framework the game was made for and are called on the UI
// thread by the application's message loop. Mouse positions are always 800 x 600 client
// coordinates, whatever the window's real size or the full-screen scaling. The window's picture
// is its Canvas; OnPaint draws the update rectangle into it, and Update presents it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace plat {

// OnSize kinds.
enum : int { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// OnActivate states.
enum : int { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// User message numbers start here (the framework's WM_USER).
enum : uint32_t { WM_USER = 0x0400 };

struct WindowPlacement {
  int x = 0;  // top-left of the client area on the desktop
  int y = 0;
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window (not shown yet) at x, y with an 800 x 600 client area; full screen covers
  // the desktop. titleCp932 is code page 932 bytes. OnCreate runs inside; a result of -1 fails
  // the creation (the window is destroyed again, false returned).
  bool Create(const std::string& titleCp932, int x, int y, bool fullScreen);
  // Destroys the window: OnDestroy runs inside. Nothing when there is no window.
  void Destroy();
  bool HasWindow() const { return created_; }

  void Show();
  void Hide();
  void Minimize();
  void Restore();
  bool IsVisible() const;
  bool IsMinimized() const;
  bool IsActive() const;
  // Brings the window to the front and gives it the keyboard focus.
  void SetForeground();

  // The window's icon from the bytes of an icon (.ico) file, the image nearest 32 x 32; false when
  // the bytes are not an icon.
  bool SetIcon(const uint8_t* data, size_t size);

  void SetTitle(const std::string& titleCp932);
  void SetTitleUtf8(const std::string& titleUtf8);

  WindowPlacement GetPosition() const;
  void SetPosition(int x, int y);

  // Switches between window mode (an 800 x 600 window that may be resized, scaled keeping the
  // aspect ratio) and desktop full screen (scaled and letterboxed, no mode change).
  bool SetFullScreen(bool fullScreen);
  bool IsFullScreen() const { return fullScreen_; }

  // Repaint requests. Invalidate adds a rectangle (clipped to the client area) to the update
  // region; Update runs OnPaint for it now and presents it. The loop also paints an invalid
  // window before the next idle pass.
  void Invalidate(const Rect& rect);
  void InvalidateAll() { Invalidate(Rect{0, 0, Canvas::kWidth, Canvas::kHeight}); }
  void Update();
  // During OnPaint: the rectangle being painted.
  const Rect& UpdateRect() const { return paintRect_; }

  Canvas& GetCanvas() { return canvas_; }
  const Canvas& GetCanvas() const { return canvas_; }

  // Mouse capture: while captured, mouse messages arrive even outside the client area (positions
  // may then lie outside 0..799, 0..599).
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const { return captured_; }

  // Double clicks arrive as OnLButtonDblClk only when asked for (the game's window never asks:
  // a second click is a second OnLButtonDown).
  void SetDoubleClicks(bool on) { doubleClicks_ = on; }
  bool WantsDoubleClicks() const { return doubleClicks_; }

  // Messages. PostMessage may be called from any thread; the handler runs on the UI thread from
  // the message loop. SendMessage runs the handler at once (UI thread only) and returns its result.
  bool PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  intptr_t SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  // Asks the window to close, as its close button does: OnClose runs from the loop.
  void PostClose();

  // One-shot timer: OnTimer(id) runs on the UI thread once, ms milliseconds from now. Starting an
  // id that is pending restarts it. KillTimer cancels it.
  void SetTimer(uintptr_t id, uint32_t ms);
  void KillTimer(uintptr_t id);

  // ---- Handlers ----
  // Return -1 to fail the creation.
  virtual int OnCreate() { return 0; }
  virtual void OnDestroy() {}
  // Default: Destroy().
  virtual void OnClose() { Destroy(); }
  virtual void OnPaint() {}
  virtual void OnActivateApp(bool /*active*/) {}
  // state: WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE.
  virtual void OnActivate(int /*state*/, bool /*minimized*/) {}
  virtual void OnSize(int /*kind*/, int /*width*/, int /*height*/) {}
  virtual void OnMove(int /*x*/, int /*y*/) {}
  // repeat: the key was already down (auto-repeat); repeatCount as the platform packed it.
  virtual void OnKeyDown(int /*vk*/, bool /*repeat*/) {}
  virtual void OnKeyUp(int /*vk*/) {}
  // Keys with Alt held (and F10).
  virtual void OnSysKeyDown(int /*vk*/, bool /*repeat*/) {}
  virtual void OnSysKeyUp(int /*vk*/) {}
  // A typed character (Unicode code point).
  virtual void OnChar(uint32_t /*codepoint*/) {}
  // flags: MK_ bits of the buttons and modifiers held.
  virtual void OnLButtonDown(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnLButtonUp(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnLButtonDblClk(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnRButtonDown(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnRButtonUp(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnMButtonDown(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnMButtonUp(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnMouseMove(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  // delta: 120 per notch, positive away from the player; x, y in client coordinates.
  virtual void OnMouseWheel(uint32_t /*flags*/, int /*delta*/, int /*x*/, int /*y*/) {}
  // The pointer entered the client area or moved over it; return true when the handler set the
  // cursor itself.
  virtual bool OnSetCursor() { return false; }
  virtual void OnTimer(uintptr_t /*id*/) {}
  // Posted and sent messages.
  virtual intptr_t OnUserMessage(uint32_t /*msg*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) { return 0; }

  // Backend bookkeeping (not for the engine).
  void SetActiveState(bool active) { active_ = active; }
  void SetMinimizedState(bool minimized) { minimized_ = minimized; }
  bool HasUpdateRegion() const { return !dirty_.IsEmpty(); }
  void PaintNow();

 private:
  Canvas canvas_;
  bool created_ = false;
  bool destroying_ = false;
  bool visible_ = false;
  bool minimized_ = false;
  bool active_ = false;
  bool fullScreen_ = false;
  bool captured_ = false;
  bool doubleClicks_ = false;
  int x_ = 0;
  int y_ = 0;
  Rect dirty_{};
  Rect paintRect_{};
};

}  // namespace plat
