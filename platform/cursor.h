#pragma once
// Mouse cursors: the system set and cursors parsed from .cur and .ani files in memory.
//
// A Cursor is shared: whoever shows or keeps it holds a reference, so a replaced cursor is freed
// only when nothing uses it. Positions and clip rectangles are 800 x 600 client coordinates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"

namespace plat {

enum class SystemCursorKind {
  Arrow,
  IBeam,
  Wait,
  Cross,
  UpArrow,
  SizeNWSE,
  SizeNESW,
  SizeWE,
  SizeNS,
  SizeAll,
  No,
  AppStarting,  // arrow with a small hourglass
  Hand,
  Help,
};

// One picture of a cursor: width x height pixels, 32-bit blue, green, red, alpha, top-down.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint8_t> pixels;
};

class Cursor {
 public:
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  bool IsSystem() const { return system_; }
  SystemCursorKind SystemKind() const { return kind_; }
  // Frames of a parsed cursor (one for .cur, the sequence for .ani); empty for system cursors,
  // except those the platform draws itself (the up arrow, which SDL lacks).
  const std::vector<CursorImage>& Frames() const { return frames_; }
  // Display time of each frame in milliseconds (one entry per frame; .cur: 0).
  const std::vector<uint32_t>& FrameTimes() const { return frameTimes_; }

  // Backend handle, owned by the cursor.
  void* BackendHandle(size_t frame) const;

  static std::shared_ptr<Cursor> MakeSystem(SystemCursorKind kind);
  static std::shared_ptr<Cursor> MakeFrames(std::vector<CursorImage> frames, std::vector<uint32_t> times);

 private:
  Cursor() = default;
  bool system_ = false;
  SystemCursorKind kind_ = SystemCursorKind::Arrow;
  std::vector<CursorImage> frames_;
  std::vector<uint32_t> frameTimes_;
  mutable std::vector<void*> handles_;
  mutable const void* owner_ = nullptr;  // the backend the handles belong to
};
using CursorRef = std::shared_ptr<Cursor>;

// A system cursor (created once per kind and shared).
CursorRef SystemCursor(SystemCursorKind kind);
// A .cur or .ani cursor parsed from memory; null when the bytes are not a cursor or are damaged.
CursorRef CursorFromBytes(const uint8_t* data, size_t size);
// The same parse without a backend: the frames only (tests and tools).
bool ParseCursorFile(const uint8_t* data, size_t size, std::vector<CursorImage>& frames,
                     std::vector<uint32_t>& frameTimes);

// Shows the cursor over the main window; returns the cursor shown before (may be null). Animated
// cursors step their frames as the message loop runs.
CursorRef SetCursor(CursorRef cursor);
CursorRef CurrentCursor();
// Show or hide the pointer.
void ShowCursor(bool show);
// The pointer position in client coordinates; false when it is outside the window's 800 x 600
// client area (letterbox bars count as outside).
bool GetCursorPos(int& x, int& y);
// Moves the pointer to a client position.
void SetCursorPos(int x, int y);
// Confines the pointer to a client rectangle; null frees it.
void ClipCursor(const Rect* clientRect);

}  // namespace plat
