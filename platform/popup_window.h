#pragma once
// A pop-up window of its own beside the main window: a top-level window without caption or frame,
// with a shape mask, that shows a picture the engine composes and takes the mouse aimed at it. On
// the SDL backend it is a second borderless window that takes no focus (a rectangle: the mask is
// kept for captures); on the headless backend it exists only here, recorded so that tests can see
// what it shows, where it is and what reaches it.
//
// Positions are the main window's client coordinates (the platform turns them into desktop
// positions); mouse positions given to the handlers are the pop-up's own client coordinates.

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace plat {

class PopupWindow {
 public:
  PopupWindow();
  virtual ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  // Makes the window, hidden, at (x, y) with a width x height client area; false when the size is
  // not allowed or the platform cannot make it. A window that exists is kept.
  bool CreatePopup(int x, int y, int width, int height);
  void DestroyPopup();
  bool HasPopup() const { return created_; }

  void ShowPopup(bool show);
  // Shown, and its owner neither minimised nor inactive (a pop-up hides with the window it
  // belongs to, and while the program is in the background).
  bool IsPopupVisible() const { return created_ && visible_ && !ownerMinimized_ && ownerActive_; }
  // Moves and sizes the window (the picture is cleared when the size changes).
  void PlacePopup(int x, int y, int width, int height);
  int PopupX() const { return x_; }
  int PopupY() const { return y_; }
  int PopupWidth() const { return picture_.Width(); }
  int PopupHeight() const { return picture_.Height(); }

  // The window's picture (32-bit, its client size): draw into it, then Present.
  Bitmap& Picture() { return picture_; }
  const Bitmap& Picture() const { return picture_; }
  // The shape: the pixels whose mask byte is not 0 belong to the window, the rest shows what lies
  // beneath. An empty mask (the default) makes the whole rectangle the window.
  void SetShape(std::vector<uint8_t> mask);
  const std::vector<uint8_t>& Shape() const { return shape_; }
  // Shows the picture.
  void Present();

  // Mouse capture: while captured, mouse messages arrive even outside the window.
  void SetPopupCapture(bool capture);
  bool HasPopupCapture() const { return captured_; }

  // The drag frame the player moves: the rectangle (main window client coordinates) outlined with
  // the given thickness, the last one erased; thickness 0 erases only. The SDL backend shows it as
  // a hollow window of its own (nothing may draw on the desktop itself); the headless one records
  // it.
  void DrawDragFrame(const Rect& frame, int thicknessX, int thicknessY);
  const Rect& DragFrame() const { return dragFrame_; }
  bool DragFrameShown() const { return dragFrameShown_; }
  // The frame thickness the platform draws drag frames with.
  static int FrameThicknessX() { return 4; }
  static int FrameThicknessY() { return 4; }

  // Where the cursor is now, in main window client coordinates.
  static void CursorPos(int& x, int& y);

  // ---- Handlers ----
  virtual void OnPaint() {}
  virtual void OnLButtonDown(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnLButtonUp(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnRButtonDown(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnRButtonUp(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnMouseMove(uint32_t /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnMouseWheel(uint32_t /*flags*/, int /*delta*/) {}
  virtual void OnKeyDown(int /*vk*/, bool /*repeat*/) {}
  virtual void OnKeyUp(int /*vk*/) {}
  virtual void OnSysKeyDown(int /*vk*/, bool /*repeat*/) {}
  virtual void OnActivate(bool /*active*/) {}
  // The window was moved to (x, y) (main window client coordinates).
  virtual void OnMove(int /*x*/, int /*y*/) {}

  // Backend bookkeeping (not for the engine).
  void* native = nullptr;
  void* nativeFrame = nullptr;
  uint32_t nativeId = 0;
  bool nativeSettled = false;
  uint64_t presents = 0;
  void NoteMoved(int x, int y);
  void SetOwnerMinimized(bool minimized);
  void SetOwnerActive(bool active);

 private:
  bool created_ = false;
  bool visible_ = false;
  bool captured_ = false;
  bool dragFrameShown_ = false;
  bool ownerMinimized_ = false;
  bool ownerActive_ = true;
  // Hides or shows the native window after a change of the owner's state.
  void FollowOwner(bool wasShown);
  int x_ = 0;
  int y_ = 0;
  Bitmap picture_;
  std::vector<uint8_t> shape_;
  Rect dragFrame_{};
};

// The pop-ups that exist, oldest first (headless tests look at them; the SDL backend routes its
// events through them).
const std::vector<PopupWindow*>& Popups();

namespace headless {
// Input aimed at a pop-up, queued for the message loop like the main window's. Positions are the
// pop-up's client coordinates; `button` 0 left, 1 right.
void InjectPopupButton(PopupWindow& popup, int button, bool down, int x, int y);
void InjectPopupMouseMove(PopupWindow& popup, int x, int y);
void InjectPopupKey(PopupWindow& popup, int vk, bool down);
void InjectPopupWheel(PopupWindow& popup, int delta);
void InjectPopupActivation(PopupWindow& popup, bool active);
}  // namespace headless

}  // namespace plat
