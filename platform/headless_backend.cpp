/*
 * Answers window, cursor, key and message box requests from plain member state instead of a real
 * desktop. Injected keys and mouse positions are stored and read back, a minimize request becomes
 * a queued event, and waiting moves the clock by arithmetic. Message boxes answer themselves from
 * the options and are recorded.
 */
#include "platform/headless_backend.h"

#include <algorithm>
#include <cstdio>

#include "platform/input.h"
#include "platform/window.h"

namespace plat::detail {

bool HeadlessBackend::Wait(uint32_t timeoutMs) {
  // Nothing arrives by itself here except timers: move the clock to the next one.
  if (HasQueued()) {
    return true;
  }
  // With an empty queue and no timeout nothing could end the wait, so it returns false and leaves
  // the clock alone.
  if (timeoutMs == kNoTimeout) {
    return false;
  }
  now_ += timeoutMs;
  return true;
}

bool HeadlessBackend::KeyHeldNow(int vk) {
  if (vk < 0 || vk > 255) {
    return false;
  }
  std::lock_guard<std::mutex> lock(heldMutex_);
  // A generic modifier counts as held if its own slot or either side's is set, so clearing
  // VK_SHIFT alone does not release a held VK_LSHIFT.
  if (vk == VK_SHIFT) return held_[VK_SHIFT] || held_[VK_LSHIFT] || held_[VK_RSHIFT];
  if (vk == VK_CONTROL) return held_[VK_CONTROL] || held_[VK_LCONTROL] || held_[VK_RCONTROL];
  if (vk == VK_MENU) return held_[VK_MENU] || held_[VK_LMENU] || held_[VK_RMENU];
  return held_[static_cast<size_t>(vk)];
}

void HeadlessBackend::SetHeldNow(int vk, bool held) {
  if (vk < 0 || vk > 255) {
    return;
  }
  std::lock_guard<std::mutex> lock(heldMutex_);
  held_[static_cast<size_t>(vk)] = held;
}

bool HeadlessBackend::CreateNativeWindow(Window&, const std::string& titleUtf8, int x, int y, bool) {
  if (!options_.display.present) {
    return false;
  }
  title_ = titleUtf8;
  x_ = x;
  y_ = y;
  return true;
}

void HeadlessBackend::MinimizeWindow(Window& w, bool minimize) {
  PlatEvent e;
  e.type = minimize ? PlatEvent::Type::Minimize : PlatEvent::Type::Restore;
  e.window = &w;
  Push(e);
}

bool HeadlessBackend::GetCursorPos(int& x, int& y) {
  x = mouseX_;
  y = mouseY_;
  // The outputs are filled even when the result is false, which means outside 800x600: (799, 599)
  // is inside, (800, 0) is not.
  return x >= 0 && y >= 0 && x < 800 && y < 600;
}

void HeadlessBackend::ClipCursor(const Rect* rect) {
  clipped_ = rect != nullptr;
  clip_ = rect ? *rect : Rect{};
  if (clipped_) {
    // Right and bottom are exclusive: with left 100 and right 200, a mouse at 250 moves to 199.
    // The inner max keeps the bounds ordered for an empty rectangle, as std::clamp requires.
    mouseX_ = std::clamp(mouseX_, clip_.left, std::max(clip_.left, clip_.right - 1));
    mouseY_ = std::clamp(mouseY_, clip_.top, std::max(clip_.top, clip_.bottom - 1));
  }
}

void* HeadlessBackend::CreateCursorHandle(const CursorImage& image) {
  imageCursors_.push_back("image " + std::to_string(image.width) + "x" + std::to_string(image.height) + " hot " +
                          std::to_string(image.hotX) + "," + std::to_string(image.hotY));
  return &imageCursors_.back();
}

void* HeadlessBackend::SystemCursorHandle(SystemCursorKind kind) {
  // Kinds past the last slot share it: kind 20 uses slot 15 but its text still says 20.
  const size_t i = std::min(static_cast<size_t>(kind), systemCursors_.size() - 1);
  systemCursors_[i] = "system " + std::to_string(static_cast<int>(kind));
  return &systemCursors_[i];
}

void HeadlessBackend::FreeCursorHandle(void* handle) {
  // Forget the shown handle first, or a later cursor allocated at the same address would be taken
  // for the one already showing.
  if (handle == shownCursor_) shownCursor_ = nullptr;
  imageCursors_.remove_if([handle](const std::string& text) { return &text == handle; });
}

void HeadlessBackend::ShowCursorHandle(void* handle) {
  if (!handle || handle == shownCursor_) return;
  shownCursor_ = handle;
  if (options_.cursorsToStderr) std::fprintf(stderr, "[cursor] %s\n", static_cast<const std::string*>(handle)->c_str());
}

MessageBoxResult HeadlessBackend::MessageBox(Window*, const std::string& text, const std::string& title,
                                             MessageBoxButtons buttons, MessageBoxIcon icon) {
  if (options_.whileMessageBoxUp) {
    options_.whileMessageBoxUp(text);
    DispatchWhileModal();
  }
  MessageBoxResult answer = MessageBoxResult::Ok;
  if (buttons == MessageBoxButtons::YesNo) {
    // The hook has run by now, so an answer it sets through Options() counts. For a Yes/No box
    // anything but No becomes Yes.
    answer = options_.messageBoxAnswer == MessageBoxResult::No ? MessageBoxResult::No : MessageBoxResult::Yes;
  }
  if (options_.messageBoxesToStderr) {
    std::fprintf(stderr, "[message box] %s: %s -> %s\n", title.c_str(), text.c_str(),
                 answer == MessageBoxResult::Ok ? "OK" : answer == MessageBoxResult::Yes ? "Yes" : "No");
  }
  boxes_.push_back(headless::RecordedBox{text, title, buttons, icon, answer});
  return answer;
}

}  // namespace plat::detail
