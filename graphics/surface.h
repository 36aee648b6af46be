#pragma once
// The picture type of the whole program: every page, loaded picture, panel layer, the work
// surface, the thumbnails and the hit maps. A surface is a top-down bitmap of 32 bits a pixel
// (bytes blue, green, red and a fourth byte) or of 8 bits with a 256-entry palette, with an
// optional alpha plane (one byte a pixel, rows without padding, 0 transparent, 255 opaque), a
// table of up to 512 picture cells (from GGP pictures) and a picture name (for the operation
// log's picture cache).
//
// Colour arguments come in two orders, and each operation keeps its own: pixel order (blue,
// green, red, fourth) for Fill; ColorRef order (red in the low byte, then green, then blue) for
// the rectangle fills and the text colours. Operations that take three separate bytes take them
// as red, green, blue.
//
// Operations that lack what they need (no bitmap, the wrong depth, no alpha plane) do nothing and
// return 0 or false where they have a result. Nothing is ever read or written outside a bitmap
// or plane, whatever the rectangles and points say.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_rect.h"
#include "platform/bitmap.h"

namespace plat {
class Canvas;
class Font;
}  // namespace plat

// A cell of a picture: where it is meant to be drawn on the 800 x 600 screen (destination x, y)
// and the rectangle inside the picture (source x, y, width, height), such as one look of a
// button. Stored in files as six signed 16-bit little-endian values in this order.
struct PictureCell {
  int16_t destX = 0;
  int16_t destY = 0;
  int16_t srcX = 0;
  int16_t srcY = 0;
  int16_t width = 0;
  int16_t height = 0;
};
static_assert(sizeof(PictureCell) == 12);

// A position on a surface (the destination point of copies).
struct SurfacePoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Red in the low byte, then green, then blue.
using ColorRef = uint32_t;
constexpr ColorRef MakeColorRef(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
         (static_cast<ColorRef>(blue) << 16);
}
constexpr uint8_t ColorRefRed(ColorRef c) { return static_cast<uint8_t>(c); }
constexpr uint8_t ColorRefGreen(ColorRef c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t ColorRefBlue(ColorRef c) { return static_cast<uint8_t>(c >> 16); }

class CSurface {
 public:
  static constexpr int32_t kMaxCells = 512;
  static constexpr size_t kNameBytes = 260;  // with the terminator
  static constexpr size_t kPaletteBytes = 1024;  // 256 entries of blue, green, red, reserved

  CSurface();
  virtual ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  // ---- Creation and release ---------------------------------------------------------------
  // A zeroed 32-bit bitmap (bits per pixel 32). Whatever the surface held before (bitmap and
  // alpha plane) is freed first; the cells and the name stay. False, and no bitmap, when the
  // size is zero, negative or larger than the program can hold.
  bool Create32(int32_t width, int32_t height);
  // The same at 8 bits with a palette of 256 four-byte entries (blue, green, red are taken, the
  // fourth byte becomes 0); null gives an all-black palette.
  bool Create8(int32_t width, int32_t height, const uint8_t* palette);
  // A plane of width x height bytes, zeroed when `zero` is true (else left as the memory came:
  // here also zero). The plane always matches the bitmap: the size given must equal the
  // surface's, otherwise nothing is made and the result is false.
  bool CreateAlphaPlane(int32_t width, int32_t height, bool zero);
  // Frees the alpha plane and the bitmap. Bits per pixel, cells and name stay as they are.
  void Free();
  void FreeAlphaPlane();

  // ---- Properties --------------------------------------------------------------------------
  // 0 for a surface never created, else 32 or 8 (kept after Free, as the picture type did).
  uint8_t BitsPerPixel() const { return m_bitsPerPixel; }
  bool HasBitmap() const { return m_bitmap.IsValid(); }
  bool Is32() const { return m_bitmap.IsValid() && m_bitmap.BitsPerPixel() == 32; }
  bool Is8() const { return m_bitmap.IsValid() && m_bitmap.BitsPerPixel() == 8; }
  int32_t Width() const { return m_bitmap.Width(); }
  int32_t Height() const { return m_bitmap.Height(); }
  int32_t Stride() const { return m_bitmap.Stride(); }
  uint8_t* Pixels() { return m_bitmap.Pixels(); }
  const uint8_t* Pixels() const { return m_bitmap.Pixels(); }
  uint8_t* Row(int32_t y) { return m_bitmap.Row(y); }
  const uint8_t* Row(int32_t y) const { return m_bitmap.Row(y); }
  plat::Bitmap& Bitmap() { return m_bitmap; }
  const plat::Bitmap& Bitmap() const { return m_bitmap; }
  // 256 entries (blue, green, red, reserved) of an 8-bit surface, else null.
  const plat::PaletteEntry* Palette() const { return m_bitmap.Palette(); }

  bool HasAlphaPlane() const { return m_alpha != nullptr; }
  // Width x height bytes, top row first, or null.
  uint8_t* AlphaPlane() { return m_alpha.get(); }
  const uint8_t* AlphaPlane() const { return m_alpha.get(); }

  // ---- Cells and name ---------------------------------------------------------------------
  int32_t CellCount() const { return m_cellCount; }
  // The cell at an index below the cell count, else null.
  const PictureCell* Cell(int32_t index) const;
  // The first min(count, 512) cells; the count becomes that number (0 for a negative count).
  void SetCells(const PictureCell* cells, int32_t count);
  const std::string& PictureName() const { return m_pictureName; }
  // Cut to 259 bytes.
  void SetPictureName(std::string_view name);

  // ---- Copies and blends -------------------------------------------------------------------
  // The destination is always this surface; point is the destination position, rect a source
  // rectangle (left, top, right, bottom). Clip cuts both to the source's and this surface's
  // bounds in place; an empty result leaves rect with zero width or height (never negative) and
  // the result false.
  bool Clip(SurfacePoint& point, const CSurface& source, GameRect& rect) const;
  // A 1:1 copy of the clipped rectangle (the source may be this surface; overlap is safe). out
  // receives the touched destination rectangle, empty ({x, y, x, y}) when nothing was drawn.
  void Copy(SurfacePoint point, const CSurface& source, GameRect rect, GameRect* out);
  void CopyRect(SurfacePoint point, const CSurface& source, GameRect rect);
  // With a source alpha plane: AlphaBlend of the clipped rectangle, else the plain copy; then,
  // when both have a plane, each touched destination plane byte ORs the source plane byte.
  void CopyAlpha(SurfacePoint point, const CSurface& source, GameRect rect, GameRect* out,
                 bool mmx = false);
  // Copy, then, when both have a plane, the source plane bytes are copied too.
  void CopyWithPlane(SurfacePoint point, const CSurface& source, GameRect rect);
  // Per-pixel blend through the source's plane: a = 0 keeps the destination; otherwise blue,
  // green and red become (s * a + d * (256 - a)) >> 8. The plain path keeps the fourth byte;
  // the MMX path (`mmx`: GameSettings::MmxPresent) blends the fourth byte with the same formula.
  // Both surfaces 32-bit, the source with a plane; the rectangle is clipped.
  void AlphaBlend(int32_t x, int32_t y, int32_t width, int32_t height, const CSurface& source,
                  int32_t sx, int32_t sy, bool mmx = false);
  // The two paths of AlphaBlend, callable directly (tests hold them side by side). The block is
  // already clipped to both surfaces.
  void AlphaBlendPlain(int32_t x, int32_t y, int32_t width, int32_t height,
                       const CSurface& source, int32_t sx, int32_t sy);
  void AlphaBlendMmx(int32_t x, int32_t y, int32_t width, int32_t height, const CSurface& source,
                     int32_t sx, int32_t sy);
  // Resampling stretch (area averaging when shrinking) of the source rectangle onto the
  // destination rectangle; reversed rectangles mirror; reads and writes stay inside both.
  void StretchFrom(const CSurface& source, const GameRect& srcRect, const GameRect& dstRect);
  // The rectangle (normalised) of this surface to point on the window canvas; nothing without a
  // bitmap. BlitToDcPaint ORs instead of copying. With a clip region only the region's pixels
  // of the canvas are touched.
  void BlitToDC(plat::Canvas& dc, const GameRect& rect, SurfacePoint point,
                const plat::Region* clip = nullptr) const;
  void BlitToDcPaint(plat::Canvas& dc, const GameRect& rect, SurfacePoint point,
                     const plat::Region* clip = nullptr) const;
  // The same into another surface's pixels (a 1:1 copy without cells or planes).
  void BlitToSurface(CSurface& target, const GameRect& rect, SurfacePoint point,
                     const plat::Region* clip = nullptr) const;

  // ---- Fills (32-bit surfaces only) ------------------------------------------------------
  // Every pixel becomes blue, green, red, fourth; every plane byte becomes fourth.
  void Fill(uint8_t blue, uint8_t green, uint8_t red, uint8_t fourth);
  // The clipped rectangle in a solid colour (fourth byte 0); the plane is not touched.
  void FillRect(const GameRect& rect, ColorRef color);
  void FillRectRgb(const GameRect& rect, uint8_t red, uint8_t green, uint8_t blue);
  // The clipped rectangle XORed with the colour (fourth byte kept); the plane is not touched.
  void InvertRect(const GameRect& rect, uint8_t red, uint8_t green, uint8_t blue);

  // ---- Text ------------------------------------------------------------------------------
  // text: code page 932 bytes up to a NUL. height: the nominal character height that sets the
  // advance (see TextAdvance). Results: the total advance in pixels. Without a 32-bit bitmap
  // nothing is drawn, but the advance is still returned.
  int32_t DrawText(int32_t x, int32_t y, ColorRef color, const plat::Font& font, int32_t height,
                   const char* text, bool smooth);
  int32_t DrawTextRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                      const plat::Font& font, int32_t height, const char* text, bool smooth);
  // spacing pixels after every character (also in the result).
  int32_t DrawTextSpaced(int32_t x, int32_t y, ColorRef color, const plat::Font& font,
                         int32_t height, const char* text, bool smooth, int32_t spacing);
  int32_t DrawTextSpacedRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                            const plat::Font& font, int32_t height, const char* text, bool smooth,
                            int32_t spacing);
  // With shadow set, each character first at (x + 2, y + 1) in the shadow colour.
  int32_t DrawTextShadow(int32_t x, int32_t y, ColorRef color, ColorRef shadowColor,
                         const plat::Font& font, int32_t height, const char* text, bool shadow);
  // Antialiased text written (not blended) into the pixels and the alpha plane; 0 and nothing
  // drawn without a plane. `inked`, when given, grows to hold every pixel written.
  int32_t DrawTextAlpha(int32_t x, int32_t y, ColorRef color, ColorRef shadowColor,
                        const plat::Font& font, int32_t height, const char* text, bool shadow,
                        GameRect* inked = nullptr);
  // The advance of one character of `bytes` bytes (by LanguageIndex: 0, 2, 3 give
  // bytes x height / 2; 1 measures with the font unless the fixed-advance flag is set).
  static int32_t TextAdvance(const plat::Font& font, const char* text, int32_t bytes,
                             int32_t height);
  // One character drawn antialiased (twice the size, 2 x 2 box filter over the background).
  // 0, or -1 when it could not be drawn.
  int32_t DrawTextSupersampled(const plat::Font& font, int32_t x, int32_t y, ColorRef color,
                               const char* text, int32_t bytes);

  // The reduction step of DrawTextAlpha on its own: `work` is a 1-bit picture of twice this
  // surface's size (rows of `workStride` bytes, most significant bit leftmost).
  void ReduceTextCoverage(const uint8_t* work, int32_t workStride, ColorRef color,
                          ColorRef shadowColor, bool shadow);

 private:
  // The same over surface rows [rowBegin, rowEnd) and work bytes [byteBegin, byteEnd) of each row
  // pair (4 surface pixels a byte); outside them the work picture holds nothing.
  void ReduceTextCoverageIn(const uint8_t* work, int32_t workStride, ColorRef color,
                            ColorRef shadowColor, bool shadow, int32_t rowBegin, int32_t rowEnd,
                            int32_t byteBegin, int32_t byteEnd);
  int32_t DrawTextRun(int32_t x, int32_t y, ColorRef color, const plat::Font& font,
                      int32_t height, const char* text, bool smooth, int32_t spacing,
                      bool shadow, ColorRef shadowColor, int32_t shadowDx, int32_t shadowDy);

  uint8_t m_bitsPerPixel = 0;
  plat::Bitmap m_bitmap;               // the bitmap with its pixels and palette
  std::unique_ptr<uint8_t[]> m_alpha;  // width x height bytes, or null
  int32_t m_cellCount = 0;
  std::array<PictureCell, kMaxCells + 1> m_cells{};
  std::string m_pictureName;
};
