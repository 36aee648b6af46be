/*
 * Keeps one picture as a bitmap of 32 or 8 bits per pixel, with an optional alpha plane of one
 * byte per pixel, a list of cells and a name, and copies, blends, stretches and fills it. The
 * bitmap has to be created first: creating it drops the old plane, and a new plane must match its
 * size. Copy, CopyAlpha and CopyWithPlane pass through Clip, which cuts the block to both
 * surfaces; plat then copies bitmap pixels, while plane bytes are handled here row by row.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstring>
#include <new>


namespace {

plat::Rect ToPlat(const GameRect& r) { return plat::Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

CSurface::CSurface() = default;

CSurface::~CSurface() { Free(); }

// ---- Creation and release ---------------------------------------------------------------------

bool CSurface::Create32(int32_t width, int32_t height) {
  Free();
  if (!m_bitmap.Create32(width, height)) return false;
  m_bitsPerPixel = 32;
  return true;
}

// palette, if given, must hold 1024 bytes: 256 entries of four, of which the fourth is dropped and
// stored as 0. Entry 3 comes from bytes 12, 13 and 14.
bool CSurface::Create8(int32_t width, int32_t height, const uint8_t* palette) {
  Free();
  plat::PaletteEntry entries[256];
  if (palette) {
    for (int i = 0; i < 256; ++i)
      entries[i] = plat::PaletteEntry{palette[4 * i], palette[4 * i + 1], palette[4 * i + 2], 0};
  }
  if (!m_bitmap.Create8(width, height, palette ? entries : nullptr)) return false;
  m_bitsPerPixel = 8;
  return true;
}

// The old plane is dropped before the checks, so a false answer leaves the surface without a
// plane.
bool CSurface::CreateAlphaPlane(int32_t width, int32_t height, bool zero) {
  FreeAlphaPlane();
  // A plane of another size than the bitmap would let every blend read or write past it.
  if (!HasBitmap() || width != Width() || height != Height()) return false;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Always zeroed: a plane left as the memory came would leak old heap contents into pictures.
  (void)zero;
  m_alpha.reset(new (std::nothrow) uint8_t[bytes]());
  return m_alpha != nullptr;
}

void CSurface::FreeAlphaPlane() { m_alpha.reset(); }

void CSurface::Free() {
  FreeAlphaPlane();
  m_bitmap.Reset();
}

// ---- Cells and name ---------------------------------------------------------------------------

const PictureCell* CSurface::Cell(int32_t index) const {
  if (index < 0 || index >= m_cellCount) return nullptr;
  return &m_cells[static_cast<size_t>(index)];
}

// Null cells or a negative count empties the list, and a count above kMaxCells is cut to it.
// Entries beyond the new count stay in the table, but Cell no longer gives them out.
void CSurface::SetCells(const PictureCell* cells, int32_t count) {
  count = std::clamp(count, 0, kMaxCells);
  if (!cells) count = 0;
  for (int32_t i = 0; i < count; ++i) m_cells[static_cast<size_t>(i)] = cells[i];
  m_cellCount = count;
}

void CSurface::SetPictureName(std::string_view name) {
  m_pictureName.assign(name.substr(0, std::min(name.size(), kNameBytes - 1)));
  const size_t nul = m_pictureName.find('\0');
  if (nul != std::string::npos) m_pictureName.resize(nul);
}

// ---- Clip -------------------------------------------------------------------------------------

bool CSurface::Clip(SurfacePoint& point, const CSurface& source, GameRect& rect) const {
  // 64-bit throughout: rectangles and points come from scripts and may be anything.
  struct R {
    int64_t l, t, r, b;
  };
  auto intersect = [](R a, R b) {
    R x{std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
    if (x.r <= x.l || x.b <= x.t) return R{0, 0, 0, 0};
    return x;
  };
  R rc{rect.left, rect.top, rect.right, rect.bottom};
  if (rc.l > rc.r) std::swap(rc.l, rc.r);
  if (rc.t > rc.b) std::swap(rc.t, rc.b);
  const R s = intersect(rc, R{0, 0, source.Width(), source.Height()});
  // What the source's edge cuts off at the left or top moves the target point by as much: a rect
  // starting at -5 is cut to 0 and lands 5 pixels further right.
  int64_t px = static_cast<int64_t>(point.x) + (s.l - rc.l);
  int64_t py = static_cast<int64_t>(point.y) + (s.t - rc.t);
  // Example: the block 20,0 to 60,40 of a 100 x 100 source, put at (-10, 5) on a 640 x 480
  // surface. d becomes 0,5 to 30,45, left is 20 + 10 = 30 and top is 0, so w is 30 and h is 40.
  // The point ends as (0, 5) and rect as 30,0 to 60,40.
  const R d = intersect(R{px, py, px + (s.r - s.l), py + (s.b - s.t)}, R{0, 0, Width(), Height()});
  const int64_t left = s.l + (d.l - px);
  const int64_t top = s.t + (d.t - py);
  // Never negative: an empty intersection leaves an empty rectangle, not a reversed one.
  const int64_t w = std::max<int64_t>(0, std::min(s.r - left, d.r - d.l));
  const int64_t h = std::max<int64_t>(0, std::min(s.b - top, d.b - d.t));
  point.x = static_cast<int32_t>(d.l);
  point.y = static_cast<int32_t>(d.t);
  if (w == 0 || h == 0) {
    rect = GameRect{0, 0, 0, 0};
    return false;
  }
  rect = GameRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                  static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)};
  return true;
}

// ---- Copies -----------------------------------------------------------------------------------

void CSurface::Copy(SurfacePoint point, const CSurface& source, GameRect rect, GameRect* out) {
  // Clip changes point and rect, which are this call's own copies; out is how the caller learns
  // where the pixels went. The alpha planes are left as they are.
  const bool any = HasBitmap() && source.HasBitmap() && Clip(point, source, rect);
  // When a bitmap is missing Clip is skipped and rect still holds the caller's numbers, so it is
  // emptied to make out empty as well.
  if (!any) rect = GameRect{};
  if (any)
    plat::CopyBlock(m_bitmap, point.x, point.y, source.m_bitmap, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top);
  if (out)
    *out = GameRect{point.x, point.y, point.x + (rect.right - rect.left),
                    point.y + (rect.bottom - rect.top)};
}

void CSurface::CopyRect(SurfacePoint point, const CSurface& source, GameRect rect) {
  Copy(point, source, rect, nullptr);
}

namespace {

// Plane rows of a clipped block, in an order safe for a surface copied onto itself.
template <typename Fn>
void ForPlaneRows(bool bottomUp, int32_t h, Fn fn) {
  if (bottomUp) {
    for (int32_t r = h - 1; r >= 0; --r) fn(r);
  } else {
    for (int32_t r = 0; r < h; ++r) fn(r);
  }
}

}  // namespace

void CSurface::CopyAlpha(SurfacePoint point, const CSurface& source, GameRect rect,
                         GameRect* out, bool mmx) {
  const bool any = HasBitmap() && source.HasBitmap() && Clip(point, source, rect);
  if (!any) rect = GameRect{};
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (any) {
    if (source.HasAlphaPlane())
      AlphaBlend(point.x, point.y, w, h, source, rect.left, rect.top, mmx);
    else
      plat::CopyBlock(m_bitmap, point.x, point.y, source.m_bitmap, rect.left, rect.top, w, h);
    // OR adds the source's bits to the target's plane and clears none: 0x0F with 0x80 gives 0x8F,
    // and a source byte of 0 changes nothing. CopyWithPlane replaces the bytes instead.
    if (HasAlphaPlane() && source.HasAlphaPlane()) {
      // Within one surface a block moved down must start with its last row. Moving ten rows from
      // row 0 to row 4 from the top would overwrite rows 4 to 9 before they are read.
      const bool bottomUp = &source == this && point.y > rect.top;
      ForPlaneRows(bottomUp, h, [&](int32_t r) {
        uint8_t* d = m_alpha.get() + static_cast<size_t>(point.y + r) * Width() + point.x;
        const uint8_t* s =
            source.m_alpha.get() + static_cast<size_t>(rect.top + r) * source.Width() + rect.left;
        if (d == s) return;
        // The same danger inside a row: when the block moves right, going from the left would read
        // bytes this loop has already changed.
        if (&source == this && point.x > rect.left) {
          for (int32_t i = w - 1; i >= 0; --i) d[i] |= s[i];
        } else {
          for (int32_t i = 0; i < w; ++i) d[i] |= s[i];
        }
      });
    }
  }
  if (out) *out = GameRect{point.x, point.y, point.x + w, point.y + h};
}

void CSurface::CopyWithPlane(SurfacePoint point, const CSurface& source, GameRect rect) {
  const bool any = HasBitmap() && source.HasBitmap() && Clip(point, source, rect);
  if (!any) return;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  plat::CopyBlock(m_bitmap, point.x, point.y, source.m_bitmap, rect.left, rect.top, w, h);
  if (!HasAlphaPlane() || !source.HasAlphaPlane()) return;
  const bool bottomUp = &source == this && point.y > rect.top;
  ForPlaneRows(bottomUp, h, [&](int32_t r) {
    // memmove copes with an overlap inside one row; the row order chosen above copes with overlaps
    // between rows.
    std::memmove(m_alpha.get() + static_cast<size_t>(point.y + r) * Width() + point.x,
                 source.m_alpha.get() + static_cast<size_t>(rect.top + r) * source.Width() +
                     rect.left,
                 static_cast<size_t>(w));
  });
}

void CSurface::AlphaBlend(int32_t x, int32_t y, int32_t width, int32_t height,
                          const CSurface& source, int32_t sx, int32_t sy, bool mmx) {
  if (!Is32() || !source.Is32() || !source.HasAlphaPlane()) return;
  if (width <= 0 || height <= 0) return;
  SurfacePoint p{x, y};
  // Summed in 64 bits, as sx + width may not fit in 32: 2,000,000,000 + 500,000,000 is capped at
  // INT32_MAX below instead of turning negative.
  const int64_t right = static_cast<int64_t>(sx) + width, bottom = static_cast<int64_t>(sy) + height;
  GameRect r{sx, sy, static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)),
             static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX))};
  // A block CopyAlpha has already cut passes unchanged; a block from elsewhere is cut here, so
  // both blend routines get coordinates inside the two surfaces.
  if (!Clip(p, source, r)) return;
  if (mmx)
    AlphaBlendMmx(p.x, p.y, r.right - r.left, r.bottom - r.top, source, r.left, r.top);
  else
    AlphaBlendPlain(p.x, p.y, r.right - r.left, r.bottom - r.top, source, r.left, r.top);
}

void CSurface::StretchFrom(const CSurface& source, const GameRect& srcRect,
                           const GameRect& dstRect) {
  plat::Stretch(m_bitmap, ToPlat(dstRect), source.m_bitmap, ToPlat(srcRect),
                plat::StretchMode::AreaAverage);
}

void CSurface::BlitToSurface(CSurface& target, const GameRect& rect, SurfacePoint point,
                             const plat::Region* clip) const {
  // The direction is the reverse of Copy: this surface is the source and target is written. Planes
  // are not copied.
  if (!HasBitmap() || !target.HasBitmap()) return;
  const plat::Rect r = plat::Normalized(ToPlat(rect));
  if (clip)
    plat::CopyBlockRegion(target.m_bitmap, point.x, point.y, m_bitmap, r.left, r.top, r.Width(),
                          r.Height(), *clip);
  else
    plat::CopyBlock(target.m_bitmap, point.x, point.y, m_bitmap, r.left, r.top, r.Width(),
                    r.Height());
}

// ---- Fills ------------------------------------------------------------------------------------

void CSurface::Fill(uint8_t blue, uint8_t green, uint8_t red, uint8_t fourth) {
  if (!Is32()) return;
  plat::FillSolid(m_bitmap, m_bitmap.Bounds(), blue, green, red, fourth);
  // The plane takes the same fourth value as the pixels, so the two agree after a full fill.
  if (m_alpha) std::memset(m_alpha.get(), fourth, static_cast<size_t>(Width()) * Height());
}

namespace {

// The target rectangle of a fill, normalised and cut to the surface: a rectangle given
// right-to-left fills the same pixels as its normal form.
bool FillArea(const CSurface& s, const GameRect& rect, plat::Rect& out) {
  out = plat::Intersect(plat::Normalized(ToPlat(rect)), s.Bitmap().Bounds());
  return !out.IsEmpty();
}

}  // namespace

void CSurface::FillRect(const GameRect& rect, ColorRef color) {
  plat::Rect r;
  if (!Is32() || !FillArea(*this, rect, r)) return;
  // Unlike Fill, this writes 0 as the fourth byte and leaves the alpha plane alone.
  plat::FillSolid(m_bitmap, r, ColorRefBlue(color), ColorRefGreen(color), ColorRefRed(color), 0);
}

void CSurface::FillRectRgb(const GameRect& rect, uint8_t red, uint8_t green, uint8_t blue) {
  FillRect(rect, MakeColorRef(red, green, blue));
}

void CSurface::InvertRect(const GameRect& rect, uint8_t red, uint8_t green, uint8_t blue) {
  plat::Rect r;
  if (!Is32() || !FillArea(*this, rect, r)) return;
  // The colour parts go to plat as blue, green, red, the reverse of this method's own parameters.
  plat::InvertSolid(m_bitmap, r, blue, green, red);
}
