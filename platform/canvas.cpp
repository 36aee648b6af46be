/*
 * Reads single pixels and hands rectangles to the backend, clipping each one and drawing the
 * overlay over it first.
 */
#include "platform/canvas.h"

#include "platform/backend_impl.h"

namespace plat {

Canvas::Canvas() : pixels_(static_cast<size_t>(kPitch) * kHeight, 0) {}

uint32_t Canvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
    return 0;
  }
  const uint8_t* p = Row(y) + static_cast<size_t>(x) * 4;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

void Canvas::Present(const Rect& rect) {
  const Rect r = Intersect(Normalized(rect), Rect{0, 0, kWidth, kHeight});
  if (r.IsEmpty()) {
    return;
  }
  // The overlay draws into the canvas's own pixels, so it has to run before the backend takes
  // them.
  if (overlay_) overlay_->DrawOver(*this, r);
  detail::Backend().Present(*this, r);
}

}  // namespace plat
