// Save thumbnails, slot thumbnails from the save file and the snapshot of the display.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/screen_manager.h"
#include "core/game_rect.h"
#include "save/save_file.h"

void CScreenManager::MakeThumbnail(uint8_t* buffer, int32_t page) {
  if (!buffer) return;
  if (page == -1) page = m_displayPage;
  // A thumbnail picture named by the script stands in for the page, also when it cannot be
  // loaded (the thumbnail is then black).
  const std::string name = Env().ThumbnailPictureName();
  if (name.empty()) {
    MakeThumbnailOf(buffer, GetPage(page));
    return;
  }
  std::unique_ptr<CSurface> named;
  if (m_displayShown) named = Env().LoadPicture(name, true);
  MakeThumbnailOf(buffer, named.get());
}

void CScreenManager::MakeThumbnailOf(uint8_t* buffer, const CSurface* source) {
  if (!buffer) return;
  std::memset(buffer, 0, kThumbnailBytes);
  if (!m_displayShown || !source || !source->HasBitmap()) return;
  CSurface thumb;
  if (!thumb.Create32(kThumbnailWidth, kThumbnailHeight)) return;
  thumb.StretchFrom(*source, {0, 0, source->Width(), source->Height()},
                    {0, 0, kThumbnailWidth, kThumbnailHeight});
  uint8_t* out = buffer;
  for (int32_t y = 0; y < kThumbnailHeight; ++y) {
    const uint8_t* row = thumb.Row(y);
    for (int32_t x = 0; x < kThumbnailWidth; ++x, out += 3) {
      out[0] = row[x * 4 + 0];
      out[1] = row[x * 4 + 1];
      out[2] = row[x * 4 + 2];
    }
  }
}

bool CScreenManager::LoadSaveThumbnail(int32_t slot, int32_t page, int32_t x, int32_t y) {
  CSurface* dst = GetPage(page);
  if (!dst) return false;
  uint32_t offset = 0;
  if (!Env().SlotRecordOffset(slot, offset)) return false;
  // The offset comes from the save file: one so large that the pixels would lie past 4 GiB names
  // nothing that can be read.
  if (offset > UINT32_MAX - save_layout::kThumbnailOffset) return false;
  std::vector<uint8_t> bytes(kThumbnailBytes);
  if (!Env().ReadSaveFile(offset + save_layout::kThumbnailOffset, bytes.data(),
                                bytes.size())) {
    return false;
  }
  CSurface thumb;
  if (!thumb.Create32(kThumbnailWidth, kThumbnailHeight)) return false;
  thumb.Fill(0, 0, 0, 0);
  const uint8_t* in = bytes.data();
  for (int32_t row = 0; row < kThumbnailHeight; ++row) {
    uint8_t* p = thumb.Row(row);
    for (int32_t col = 0; col < kThumbnailWidth; ++col, in += 3) {
      p[col * 4 + 0] = in[0];
      p[col * 4 + 1] = in[1];
      p[col * 4 + 2] = in[2];
    }
  }
  dst->Copy({x, y}, thumb, {0, 0, kThumbnailWidth, kThumbnailHeight}, nullptr);
  return true;
}

std::unique_ptr<CSurface> CScreenManager::Snapshot() {
  CSurface* display = GetDisplaySurface();
  const int32_t w = std::max(display ? display->Width() : 0, kScreenWidth);
  const int32_t h = std::max(display ? display->Height() : 0, kScreenHeight);
  auto snap = std::make_unique<CSurface>();
  if (!snap->Create32(w, h)) return nullptr;
  snap->Fill(0, 0, 0, 0);
  if (display) {
    // While a scroll view runs the picture is the view alone; beside it the snapshot stays black.
    if (m_scrollViewActive) {
      ComposeScrollView(*snap, m_scroll.window,
                        {m_scroll.window.left + m_scrollX, m_scroll.window.top + m_scrollY});
    } else {
      snap->Copy({0, 0}, *display, {0, 0, display->Width(), display->Height()}, nullptr);
    }
    ComposeWindows(*snap, {0, 0}, {0, 0, display->Width(), display->Height()});
  }
  return snap;
}
