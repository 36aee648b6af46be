// Blits from a surface to the window canvas (the persistent picture that stands for the window).

#include "graphics/surface.h"

#if __has_include("platform/canvas.h")
#include "platform/canvas.h"
#define QV_HAVE_CANVAS 1
#else
#define QV_HAVE_CANVAS 0
#endif

namespace {

#if QV_HAVE_CANVAS
void Blit(const CSurface& s, plat::Canvas& dc, const GameRect& rect, SurfacePoint point,
          const plat::Region* clip, bool orSource) {
  if (!s.HasBitmap()) return;
  const plat::Rect r = plat::Normalized(plat::Rect{rect.left, rect.top, rect.right, rect.bottom});
  plat::CopyBlockTo(dc.Pixels(), dc.Pitch(), dc.Width(), dc.Height(), point.x, point.y,
                    s.Bitmap(), r.left, r.top, r.Width(), r.Height(), clip, orSource);
}
#else
// Until the window canvas exists no canvas object can be made, so there is nothing to draw on.
void Blit(const CSurface&, plat::Canvas&, const GameRect&, SurfacePoint, const plat::Region*,
          bool) {}
#endif

}  // namespace

void CSurface::BlitToDC(plat::Canvas& dc, const GameRect& rect, SurfacePoint point,
                        const plat::Region* clip) const {
  Blit(*this, dc, rect, point, clip, false);
}

void CSurface::BlitToDcPaint(plat::Canvas& dc, const GameRect& rect, SurfacePoint point,
                             const plat::Region* clip) const {
  Blit(*this, dc, rect, point, clip, true);
}
