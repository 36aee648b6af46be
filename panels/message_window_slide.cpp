// Multi-line rows, per-character voice lists and slides of the message window. None is built yet:
// rows and voice lists take nothing, and the slides open, close, hide and show the window at once
// (what they do when slides are skipped).

#include "panels/message_window.h"
#include "panels/panel_host.h"

void CMessageWindow::SetRowProgram(const uint8_t*, size_t, int32_t) {}

void CMessageWindow::StartRows(const uint8_t*, size_t) {
  // The command that starts the rows waits for them to finish; with no rows to type it is done.
  m_clickWaitsEnabled = 1;
  Host().SetReady();
}

void CMessageWindow::AddVoiceListEntry(int32_t, const std::string&) {}

void CMessageWindow::SlideIn(int32_t) {
  if (m_loaded && m_open) return;
  OpenText();
}

void CMessageWindow::SlideOut(int32_t) {
  if (m_mode == ModeClosed) return;
  Close();
  CMessageWindowButtons::OnCloseRequested();
}

void CMessageWindow::SlideHide(int32_t hide) {
  if (!m_loaded || !m_open) return;
  SetUserHiddenReleasing(hide);
  InvalidateWindow();
}

void CMessageWindow::SetUserHiddenReleasing(int32_t hide) {
  if (hide && m_mousePressed) Host().ReleaseCapture();
  SetUserHidden(hide, false);
}
