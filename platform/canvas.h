#pragma once
// The window canvas: the picture that stands for the main window's device context.
//
// A persistent 800 x 600 picture of 32-bit pixels (bytes blue, green, red, fourth byte), rows
// top-down, pitch 3200 bytes. The engine draws into it and asks to present a rectangle; Present
// never waits for the display's vertical sync (effect loops present hundreds of times), the SDL
// backend uploads the changed area and pushes to the screen at most once per display refresh.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace plat {

class Canvas;

// A picture kept above everything the engine draws into a rectangle of the canvas (a movie): it
// is drawn over the engine's pixels at every present, as a child window covers its parent.
class CanvasOverlay {
 public:
  virtual ~CanvasOverlay() = default;
  // Draws the overlay into the canvas where it meets `area` (clipped to the canvas already).
  virtual void DrawOver(Canvas& canvas, const Rect& area) = 0;
};

class Canvas {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kPitch = kWidth * 4;

  Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * kPitch; }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * kPitch; }
  int Width() const { return kWidth; }
  int Height() const { return kHeight; }
  int Pitch() const { return kPitch; }
  size_t Size() const { return pixels_.size(); }

  // Pixel as 0x00RRGGBB (the fourth byte left out); 0 outside the canvas.
  uint32_t PixelAt(int x, int y) const;

  // Shows the rectangle (clipped to the canvas) on the screen.
  void Present(const Rect& rect);
  void PresentAll() { Present(Rect{0, 0, kWidth, kHeight}); }

  // The one overlay (null: none); its owner removes it before it goes.
  void SetOverlay(CanvasOverlay* overlay) { overlay_ = overlay; }
  CanvasOverlay* Overlay() const { return overlay_; }

 private:
  std::vector<uint8_t> pixels_;
  CanvasOverlay* overlay_ = nullptr;
};

}  // namespace plat
