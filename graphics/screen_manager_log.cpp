// The screen manager's side of the operation log: the hooks its page operations call, and the
// block saved with a slot and replayed after a load.

#include "graphics/graphics_op_log.h"
#include "graphics/screen_manager.h"

std::vector<uint8_t> CScreenManager::SaveGraphicsLog() { return m_opLog.Serialize(); }

void CScreenManager::RestoreGraphicsLog(const uint8_t* block, size_t size) {
  m_opLog.Replay(block, size, m_displayPage);
  // The records draw straight into the pages: the window shows the rebuilt display page only
  // after a repaint, also when the script shows the same page at the same offset again.
  if (m_displayShown) RepaintAll();
}

void CScreenManager::LogPageFreed(int32_t page) { m_opLog.OnPageFreed(page); }

void CScreenManager::LogPageCreated(int32_t page, int32_t width, int32_t height) {
  m_opLog.OnPageCreated(page, width, height);
}

void CScreenManager::LogPageCleared(int32_t page, uint8_t blue, uint8_t green, uint8_t red) {
  m_opLog.OnPageCleared(page, blue, green, red);
}

void CScreenManager::LogPictureLoaded(int32_t page, const std::string& file, int32_t width,
                                      int32_t height) {
  m_opLog.OnPictureLoaded(page, file, width, height);
}

void CScreenManager::LogRectFilled(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h,
                                   uint8_t red, uint8_t green, uint8_t blue) {
  m_opLog.OnRectFilled(page, x, y, w, h, red, green, blue);
}

void CScreenManager::LogCopy(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h,
                             int32_t srcPage, int32_t x, int32_t y) {
  m_opLog.OnCopy(dstPage, dx, dy, w, h, srcPage, x, y);
}

void CScreenManager::LogCopyAlpha(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                  int32_t srcPage, int32_t x, int32_t y) {
  m_opLog.OnCopyAlpha(dstPage, dx, dy, w, h, srcPage, x, y);
}

void CScreenManager::LogBlend(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h,
                              int32_t srcPage, int32_t x, int32_t y, int32_t opacity) {
  m_opLog.OnBlend(dstPage, dx, dy, w, h, srcPage, x, y, opacity);
}

void CScreenManager::LogAlphaBlend(int32_t dstPage, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                   int32_t srcPage, int32_t x, int32_t y, int32_t opacity) {
  m_opLog.OnAlphaBlend(dstPage, dx, dy, w, h, srcPage, x, y, opacity);
}
