// The floating message window's icon picture and items.

#include "panels/floating_message_window.h"

#include "graphics/surface.h"
#include "panels/skin_wnd_host.h"

CFloatingMessageWindow::CFloatingMessageWindow(SkinWndHost& host) : CSkinWnd(host) {}

CFloatingMessageWindow::~CFloatingMessageWindow() = default;

bool CFloatingMessageWindow::SetIconPicture(const std::string& name, uint8_t cellSize) {
  // The old picture and its cell size go before the load is tried, so after a failure both are
  // cleared and OnBackRefreshed returns without drawing an icon.
  m_iconPicture.reset();
  m_iconCellSize = 0;
  std::unique_ptr<CSurface> picture = Host().LoadPicture(name);
  if (!picture || !picture->HasBitmap()) return false;
  m_iconPicture = std::move(picture);
  m_iconCellSize = cellSize;
  if (IsOpen()) {
    RefreshBack();
    RepaintWindow(nullptr);
  }
  return true;
}

void CFloatingMessageWindow::SetItem(uint8_t item, int32_t iconCell, int32_t x, int32_t y) {
  if (item >= kItemCount) return;
  FloatingItem& it = m_items[item];
  it.used = 1;
  it.iconCell = static_cast<uint8_t>(iconCell);
  it.x = x;
  it.y = y;
  // A closed window only stores the item; nothing is drawn until its back surface is next
  // refreshed.
  if (!IsOpen()) return;
  RefreshBack();
  const GameRect inner = DragInnerRect();
  RepaintWindow(&inner);
}

void CFloatingMessageWindow::OnBackRefreshed() {
  CSurface* back = Back();
  if (!back || !m_iconPicture || m_iconCellSize == 0) return;
  const int32_t side = m_iconCellSize;
  const int32_t columns = m_iconPicture->Width() / side;
  // A picture narrower than one cell has no columns; leaving here keeps the remainder and division
  // below from dividing by zero.
  if (columns <= 0) return;
  for (const FloatingItem& it : m_items) {
    if (!it.used) continue;
    // Cells are numbered row by row from the top left. With cells of 32 in a picture 320 wide
    // there are 10 columns, so cell 23 is column 3 of row 2: sx 96, sy 64.
    const int32_t sx = it.iconCell % columns * side;
    const int32_t sy = it.iconCell / columns * side;
    // A cell beyond the picture draws nothing; the copy clips whatever lies outside the window.
    if (sy + side > m_iconPicture->Height()) continue;
    back->Copy(SurfacePoint{it.x, it.y}, *m_iconPicture, GameRect{sx, sy, sx + side, sy + side}, nullptr);
  }
}

void CFloatingMessageWindow::ResetHover() {
  if (!IsOpen() || !HasPopup()) return;
  m_hoverIndex = -1;
}

bool CFloatingMessageWindow::OnButtonDownHook(uint32_t, int, int) { return true; }

void CFloatingMessageWindow::OnButtonUpHook(uint32_t, int, int) {}
