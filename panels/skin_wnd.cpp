// The skinned pop-up's skin, size and positions, and its window's life.

#include "panels/skin_wnd.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface.h"
#include "graphics/text_font_cache.h"
#include "panels/skin_wnd_host.h"
#include "platform/font.h"

// The host is kept by reference and used until the window goes, so it must outlive this object.
CSkinWnd::CSkinWnd(SkinWndHost& host) : m_host(host) {
  // The font the window was made with: heavy, in the current language's face.
  m_font = host.CreateFont(LanguageFontSpec(host.LanguageFont(), m_fontHeight, true, false));
}

CSkinWnd::~CSkinWnd() { DestroyWindow(); }

// Only the pictures go: m_skinKind and the size are left as they are, so a caller that keeps no
// skin must set the kind itself.
void CSkinWnd::FreeSurfaces() {
  m_skin.reset();
  m_skinSource.reset();
  m_back.reset();
  m_background.reset();
}

// The height is two 10-high corner rows plus whole 20-high middle rows, which makes it a multiple
// of 20: 100 x 75 becomes 96 x 60, that is 10 + 2 * 20 + 10. Zero or negative sizes end at 48 x
// 40.
void CSkinWnd::FitToGrid(int32_t& width, int32_t& height) {
  width = std::max(width / kCellWidth * kCellWidth, 3 * kCellWidth);
  const int32_t rows = height / kMiddleHeight;
  height = rows < 2 ? 2 * kMiddleHeight : rows * kMiddleHeight;
}

// Both surfaces are made in locals first, so a failure leaves the members as they were.
bool CSkinWnd::CreateBackAndBackground() {
  auto back = std::make_unique<CSurface>();
  auto background = std::make_unique<CSurface>();
  if (!back->Create32(m_width, m_height) || !background->Create32(m_width, m_height)) return false;
  m_back = std::move(back);
  m_background = std::move(background);
  return true;
}

// A nine-cell skin at the fitted size from the kept source: an 8-bit skin with the source's
// palette when the source has one, else a 32-bit one.
static std::unique_ptr<CSurface> MakeSkinSurface(const CSurface& source, int32_t width, int32_t height) {
  auto skin = std::make_unique<CSurface>();
  bool made = false;
  if (source.Is8()) {
    uint8_t palette[CSurface::kPaletteBytes];
    const plat::PaletteEntry* entries = source.Palette();
    for (int i = 0; i < 256; ++i) {
      palette[4 * i] = entries[i].blue;
      palette[4 * i + 1] = entries[i].green;
      palette[4 * i + 2] = entries[i].red;
      palette[4 * i + 3] = 0;
    }
    made = skin->Create8(width, height, palette);
  } else {
    made = skin->Create32(width, height);
  }
  return made ? std::move(skin) : nullptr;
}

// A nine-cell skin takes its size from m_width and m_height, so Resize has to store one
// beforehand; with the initial 0 x 0 the grid gives 48 x 40.
bool CSkinWnd::LoadSkin(uint8_t kind, const std::string& name) {
  if (m_open) return false;
  FreeSurfaces();
  m_skinKind = SkinNone;
  if (kind != SkinWhole) {
    // The source picture is kept beside the built skin because Resize cuts the cells from it
    // again.
    m_skinSource = m_host.LoadPicture(name);
    if (!m_skinSource || !m_skinSource->HasBitmap()) {
      m_skinSource.reset();
      return false;
    }
    FitToGrid(m_width, m_height);
    m_skin = MakeSkinSurface(*m_skinSource, m_width, m_height);
    if (!m_skin) {
      m_skinSource.reset();
      return false;
    }
    // The cells must be in place before RefreshBack below copies the skin into the back surface.
    BuildNineCellSkin();
    m_skinKind = SkinNineCell;
  } else {
    m_skin = m_host.LoadPicture(name);
    if (!m_skin || !m_skin->HasBitmap()) {
      m_skin.reset();
      return false;
    }
    m_width = m_skin->Width();
    m_height = m_skin->Height();
    m_skinKind = SkinWhole;
  }
  if (!CreateBackAndBackground()) {
    FreeSurfaces();
    m_skinKind = SkinNone;
    return false;
  }
  RefreshBack();
  return true;
}

bool CSkinWnd::Resize(int32_t width, int32_t height) {
  if (m_skinKind == SkinWhole) return true;
  if (m_skinKind == SkinNone) {
    m_width = width;
    m_height = height;
    return true;
  }
  m_skin.reset();
  m_back.reset();
  m_background.reset();
  // The wanted size is fitted in the parameters, so the members, the surfaces and the pop-up all
  // get the same grid size.
  FitToGrid(width, height);
  m_width = width;
  m_height = height;
  m_skin = MakeSkinSurface(*m_skinSource, m_width, m_height);
  if (!m_skin || !CreateBackAndBackground()) {
    // The kind and its source stay, so that another size can still be built; nothing half-made
    // is kept, and a window without a picture goes.
    m_skin.reset();
    m_back.reset();
    m_background.reset();
    if (m_open) DestroyWindow();
    return false;
  }
  BuildNineCellSkin();
  RefreshBack();
  if (m_open) {
    PlacePopup(m_currentX, m_currentY, m_width, m_height);
    RepaintWindow(nullptr);
  }
  return true;
}

// The script position is stored before MoveTo is called, because MoveTo turns down any other point
// for a window that is not movable.
void CSkinWnd::SetScriptPosition(int32_t x, int32_t y) {
  m_scriptX = x;
  m_scriptY = y;
  if (!m_movable && (m_currentX != x || m_currentY != y)) MoveTo(x, y);
}

void CSkinWnd::MoveTo(int32_t x, int32_t y) {
  if (!m_movable && (x != m_scriptX || y != m_scriptY)) return;
  m_currentX = x;
  m_currentY = y;
  if (m_open) {
    PlacePopup(x, y, m_width, m_height);
    RepaintWindow(nullptr);
  }
}

// Fixing the window brings it back to its script position if it was dragged away from there.
void CSkinWnd::SetMovable(uint8_t movable) {
  m_movable = movable;
  if (!movable && (m_currentX != m_scriptX || m_currentY != m_scriptY)) MoveTo(m_scriptX, m_scriptY);
}

void CSkinWnd::Invalidate(void* requester) {
  if (!m_open || !HasPopup()) return;
  // While this is set, OnPaint does not blacken the background first; the paint clears it at its
  // end. A null requester gives an ordinary repaint.
  m_redrawRequester = requester;
  RepaintWindow(nullptr);
}

bool CSkinWnd::Open() {
  if (m_open) return true;
  if (!m_back || m_width <= 0 || m_height <= 0) return false;
  if (!CreatePopup(m_currentX, m_currentY, m_width, m_height)) return false;
  // OnPaint returns at once while the flag is clear, so it is set before the window is shown.
  m_open = 1;
  ShowPopup(true);
  return true;
}

void CSkinWnd::DestroyWindow() {
  // The state is cleared before the pop-up goes, so a handler that runs meanwhile finds neither an
  // open window nor a drag.
  m_open = 0;
  m_dragging = 0;
  m_moved = 0;
  DestroyPopup();
}
