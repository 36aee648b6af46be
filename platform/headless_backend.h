/*
 * Keeps the whole simulated desktop in one object: a clock that moves only when told to, a key
 * table, a mouse position, and one title and position shared by whatever windows are created.
 * Callers drive it through the setters and the options, then read the results back through the
 * accessors. The key table has a lock and the clock is atomic; the other fields have no guard of
 * their own.
 */
#pragma once
// Internal: the headless backend (virtual clock, injected input, recorded message boxes).

#include <array>
#include <atomic>
#include <list>
#include <string>
#include <mutex>

#include "platform/backend_impl.h"

namespace plat::detail {

class HeadlessBackend : public BackendImpl {
 public:
  explicit HeadlessBackend(const HeadlessOptions& options) : options_(options) {}
  BackendKind Kind() const override { return BackendKind::Headless; }

  uint32_t TimeMs() override { return now_.load(); }
  // Returns at once; sleeping only adds to the clock, which wraps around as a 32-bit count.
  void Sleep(uint32_t ms) override { now_ += ms; }
  void SetTime(uint32_t ms) { now_ = ms; }
  void Advance(uint32_t ms) { now_ += ms; }

  void Pump() override {}
  bool Wait(uint32_t timeoutMs) override;
  bool KeyHeldNow(int vk) override;
  void SetHeldNow(int vk, bool held);

  bool CreateNativeWindow(Window& w, const std::string& titleUtf8, int x, int y, bool fullScreen) override;
  void DestroyNativeWindow(Window&) override {}
  void ShowWindow(Window&, bool) override {}
  void MinimizeWindow(Window& w, bool minimize) override;
  void SetTitle(Window&, const std::string& titleUtf8) override { title_ = titleUtf8; }
  void SetPosition(Window&, int x, int y) override { x_ = x; y_ = y; }
  bool GetPosition(const Window&, int& x, int& y) override { x = x_; y = y_; return true; }
  // No mode is changed; the result only says whether the options have a display.
  bool SetFullScreen(Window&, bool) override { return options_.display.present; }
  void SetForeground(Window&) override {}
  void SetCapture(Window&, bool) override {}
  void Present(const Canvas&, const Rect&) override { ++presents_; }

  // A cursor's handle is the text that describes it.
  void* CreateCursorHandle(const CursorImage& image) override;
  void* SystemCursorHandle(SystemCursorKind kind) override;
  void FreeCursorHandle(void* handle) override;
  void ShowCursorHandle(void* handle) override;
  void ShowPointer(bool show) override { pointerShown_ = show; }
  bool GetCursorPos(int& x, int& y) override;
  // Stores the position as given, even outside an active clip, because only ClipCursor clamps.
  void SetCursorPos(int x, int y) override { mouseX_ = x; mouseY_ = y; }
  void ClipCursor(const Rect* rect) override;

  MessageBoxResult MessageBox(Window* owner, const std::string& text, const std::string& title,
                              MessageBoxButtons buttons, MessageBoxIcon icon) override;
  DisplayFacts Display() override { return options_.display; }

  // A mutable reference, so a change made here takes effect at the next call that reads the
  // options.
  HeadlessOptions& Options() { return options_; }
  const std::string& Title() const { return title_; }
  uint64_t Presents() const { return presents_; }
  std::vector<headless::RecordedBox>& Boxes() { return boxes_; }
  void NoteMouse(int x, int y) { mouseX_ = x; mouseY_ = y; }
  bool PointerShown() const { return pointerShown_; }
  // Writes r in either case; without a clip it receives the empty default rectangle.
  bool Clipped(Rect& r) const { r = clip_; return clipped_; }

 private:
  HeadlessOptions options_;
  std::atomic<uint32_t> now_{0};
  std::mutex heldMutex_;
  std::array<bool, 256> held_{};
  std::string title_;
  int x_ = 0;
  int y_ = 0;
  int mouseX_ = 0;
  int mouseY_ = 0;
  bool pointerShown_ = true;
  bool clipped_ = false;
  Rect clip_{};
  uint64_t presents_ = 0;
  // A list, because handles are the addresses of its strings and must stay valid while other
  // cursors are added or removed.
  std::list<std::string> imageCursors_;
  std::array<std::string, 16> systemCursors_;
  // Compared by address to skip showing the same cursor twice in a row; null until one is shown
  // and again once that one is freed.
  const void* shownCursor_ = nullptr;
  std::vector<headless::RecordedBox> boxes_;
};

}  // namespace plat::detail
