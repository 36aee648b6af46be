// The skinned pop-up's picture: the nine-cell skin, the back surface, and the window's paint, in
// which the back surface is ORed over what lies beneath, so that the skin's black shows through.

#include <algorithm>
#include <vector>

#include "graphics/surface.h"
#include "panels/skin_wnd.h"
#include "panels/skin_wnd_host.h"

namespace {

void CopyCell(CSurface& skin, const CSurface& source, int32_t x, int32_t y, GameRect cell) {
  skin.Copy(SurfacePoint{x, y}, source, cell, nullptr);
}

}  // namespace

bool CSkinWnd::BuildNineCellSkin() {
  if (!m_skin || !m_skinSource) return false;
  CSurface& skin = *m_skin;
  const CSurface& src = *m_skinSource;
  const int32_t w = m_width, h = m_height;
  const int32_t cw = kCellWidth, ch = kCornerHeight, mh = kMiddleHeight;
  const int32_t bottom = ch + mh;  // the source's bottom row of cells starts at 30
  // Corners.
  CopyCell(skin, src, 0, 0, {0, 0, cw, ch});
  CopyCell(skin, src, w - cw, 0, {2 * cw, 0, 3 * cw, ch});
  CopyCell(skin, src, 0, h - ch, {0, bottom, cw, bottom + ch});
  CopyCell(skin, src, w - cw, h - ch, {2 * cw, bottom, 3 * cw, bottom + ch});
  // Top and bottom edges.
  for (int32_t x = cw; x < w - cw; x += cw) {
    CopyCell(skin, src, x, 0, {cw, 0, 2 * cw, ch});
    CopyCell(skin, src, x, h - ch, {cw, bottom, 2 * cw, bottom + ch});
  }
  // Left and right edges.
  for (int32_t y = ch; y < h - ch; y += mh) {
    CopyCell(skin, src, 0, y, {0, ch, cw, ch + mh});
    CopyCell(skin, src, w - cw, y, {2 * cw, ch, 3 * cw, ch + mh});
  }
  // Centre.
  for (int32_t x = cw; x < w - cw; x += cw)
    for (int32_t y = ch; y < h - ch; y += mh) CopyCell(skin, src, x, y, {cw, ch, 2 * cw, ch + mh});
  return true;
}

void CSkinWnd::RefreshBack() {
  if (m_skinKind == SkinNone || !m_skin || !m_back) return;
  m_back->Copy(SurfacePoint{0, 0}, *m_skin, GameRect{0, 0, m_skin->Width(), m_skin->Height()}, nullptr);
  OnBackRefreshed();
}

GameRect CSkinWnd::DragInnerRect() const {
  const int32_t d = m_skinKind == SkinNineCell ? kCornerHeight : kCellWidth;
  return GameRect{kCellWidth, d, m_width - kCellWidth, m_height - d};
}

// What lies beneath the window. The desktop and other programs cannot be read back here; the
// window's shape lets them show through the black of the skin instead, so the background holds
// black there and the game screen where the window lies over it.
void CSkinWnd::CaptureBackground() {
  if (!m_background) return;
  m_background->Fill(0, 0, 0, 0);
}

void CSkinWnd::OnPaint() {
  if (!m_open || !m_back || !m_background || !HasPopup()) return;
  if (!m_host.FullScreen() && !m_redrawRequester) CaptureBackground();
  const GameRect window = rectutil::FromSize(m_currentX, m_currentY, m_width, m_height);
  const GameRect under = rectutil::Intersect(window, GameRect{0, 0, 800, 600});
  if (!rectutil::IsEmpty(under))
    m_host.DrawScreenRect(*m_background, under.left - m_currentX, under.top - m_currentY, under);
  // Compose: the background, then the back surface ORed over it.
  plat::Bitmap& picture = Picture();
  const int32_t w = std::min(picture.Width(), m_width);
  const int32_t h = std::min(picture.Height(), m_height);
  std::vector<uint8_t> shape(static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* bg = m_background->Row(y);
    const uint8_t* back = m_back->Row(y);
    uint8_t* out = picture.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* b = back + 4 * x;
      const bool ink = (b[0] | b[1] | b[2]) != 0;
      for (int c = 0; c < 3; ++c) out[4 * x + c] = static_cast<uint8_t>(bg[4 * x + c] | b[c]);
      out[4 * x + 3] = 0;
      shape[static_cast<size_t>(y) * static_cast<size_t>(picture.Width()) + static_cast<size_t>(x)] = ink ? 255 : 0;
    }
  }
  SetShape(std::move(shape));
  Present();
  m_redrawRequester = nullptr;
}

void CSkinWnd::RepaintWindow(const GameRect*) {
  if (m_open && IsPopupVisible()) OnPaint();
}
