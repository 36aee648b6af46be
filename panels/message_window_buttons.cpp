#include "panels/message_window_buttons.h"

#include "core/game_rect.h"
#include "panels/panel_host.h"

CMessageWindowButtons::CMessageWindowButtons(PanelHost& host) : CPanel(host) {
  m_lookRows = {0, 1, 2, 3};
}

CMessageWindowButtons::~CMessageWindowButtons() = default;

bool CMessageWindowButtons::Open() { return CPanel::Open(); }

void CMessageWindowButtons::OnOpening() {
  CPanel::OnOpening();
  m_state = Running;
}

void CMessageWindowButtons::OnCloseRequested() { Reset(); }

bool CMessageWindowButtons::Flush() {
  if (!m_dirtyFlag) return false;
  Host().Repaint(rectutil::Offset(m_dirty, m_originX, m_originY));
  m_dirty = kEmptyDirty;
  m_dirtyFlag = 0;
  return true;
}

int32_t CMessageWindowButtons::FilterButton(int32_t) { return NoButton; }

void CMessageWindowButtons::OnRButtonDown(uint32_t, const SurfacePoint*) {}

void CMessageWindowButtons::OnKeyDown(uint32_t, uint32_t, uint32_t) {}

void CMessageWindowButtons::SetOrigin(int32_t x, int32_t y) {
  m_originX = x;
  m_originY = y;
}

void CMessageWindowButtons::SetPictures(const std::string& windowPictureName,
                                        CSurface* windowPicture, int32_t width, int32_t height,
                                        CSurface* buttonPicture, const std::string& maskName,
                                        CSurface* secondButtonPicture) {
  m_windowPictureName = windowPictureName;
  m_windowPicture = windowPicture;
  m_width = width;
  m_height = height;
  m_buttonPicture = buttonPicture;
  m_maskName = maskName;
  m_secondButtonPicture = secondButtonPicture;
}

void CMessageWindowButtons::SetIndicatorNames(const std::string& first, const std::string& second) {
  if (!first.empty()) m_indicatorNames[0] = first.substr(0, kNameBytes - 1);
  if (!second.empty()) m_indicatorNames[1] = second.substr(0, kNameBytes - 1);
}
