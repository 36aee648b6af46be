// Replaying a saved operation log: the pages are rebuilt from their records after a load. The
// block comes from a save file the player can change, so every count, size, page number and
// rectangle is checked before it is used.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_io.h"
#include "graphics/graphics_op_log.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "platform/bitmap.h"

namespace {

bool Replayable(const GraphicsOpRecord& r) {
  if (r.page < 0 || r.page >= CGraphicsOpLog::kPageCount) return false;
  return r.kind == kOpPageSize || r.kind == kOpCovered || r.kind == kOpPicture ||
         r.kind == kOpPageFill || r.kind == kOpRectFill;
}

GraphicsOpRecord ReadRecord(ByteReader& in) {
  GraphicsOpRecord r;
  r.page = in.i32();
  r.kind = in.i32();
  r.dst = {in.i32(), in.i32(), in.i32(), in.i32()};
  r.src = {in.i32(), in.i32(), in.i32(), in.i32()};
  r.colour = in.u32();
  r.operation = in.i32();
  r.group = in.i32();
  in.read(r.name.data(), r.name.size());
  r.name.back() = 0;  // the name ends inside its field whatever the file says
  return r;
}

// The records of a block, or false when its header is not a log's. Only whole records inside
// both the block and its stated size are read, however many the header claims.
bool ParseBlock(const uint8_t* block, size_t size, std::vector<GraphicsOpRecord>& out) {
  if (!block || size < op_block::kHeaderSize) return false;
  ByteReader in(block, size);
  const uint32_t total = in.u32();
  const uint32_t headerSize = in.u32();
  const uint32_t count = in.u32();
  const uint32_t recordSize = in.u32();
  if (headerSize != op_block::kHeaderSize || recordSize != op_block::kRecordSize ||
      total < op_block::kHeaderSize) {
    return false;
  }
  const size_t usable = std::min<size_t>(total, size) - op_block::kHeaderSize;
  const size_t n = std::min<size_t>(count, usable / op_block::kRecordSize);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    GraphicsOpRecord r = ReadRecord(in);
    if (!in.ok()) break;
    if (Replayable(r)) out.push_back(r);
  }
  return true;
}

// The record's destination cut to the page, and how far its corner moved with the cut.
bool CutToPage(const GameRect& dst, const CSurface& page, GameRect& cut, int64_t& dx,
               int64_t& dy) {
  const int64_t l = std::max<int64_t>(dst.left, 0);
  const int64_t t = std::max<int64_t>(dst.top, 0);
  const int64_t r = std::min<int64_t>(dst.right, page.Width());
  const int64_t b = std::min<int64_t>(dst.bottom, page.Height());
  if (r <= l || b <= t) return false;
  cut = {static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
         static_cast<int32_t>(b)};
  dx = l - dst.left;
  dy = t - dst.top;
  return true;
}

}  // namespace

void CGraphicsOpLog::ClearPictureCache() { m_pictureCache.clear(); }

std::unique_ptr<CSurface> CGraphicsOpLog::TakeCached(const CSurface* picture) {
  for (auto it = m_pictureCache.begin(); it != m_pictureCache.end(); ++it) {
    if (it->get() != picture) continue;
    std::unique_ptr<CSurface> taken = std::move(*it);
    m_pictureCache.erase(it);
    return taken;
  }
  return nullptr;
}

const CSurface* CGraphicsOpLog::CachedPicture(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const auto& p : m_pictureCache) {
    if (p->PictureName() == name) return p.get();
  }
  // A missing picture is reported once a replay, not once for every record that names it.
  if (std::find(m_failedPictures.begin(), m_failedPictures.end(), name) != m_failedPictures.end()) {
    return nullptr;
  }
  std::unique_ptr<CSurface> picture = m_owner.Env().LoadPicture(name, false);
  if (!picture || !picture->HasBitmap()) {
    m_failedPictures.push_back(name);
    return nullptr;
  }
  picture->SetPictureName(name);
  m_pictureCache.push_back(std::move(picture));
  return m_pictureCache.back().get();
}

void CGraphicsOpLog::Replay(const uint8_t* block, size_t size, int32_t displayPage) {
  std::vector<GraphicsOpRecord> records;
  if (!ParseBlock(block, size, records)) {
    std::fprintf(stderr, "quorvane: the saved picture log is damaged; the pages stay as they are\n");
    return;
  }
  m_replayDisplayPage = displayPage;
  Clear();
  m_replaying = 1;
  m_failedPictures.clear();

  // The first drawing record of each page, and how many records draw each picture.
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::array<size_t, kPageCount> first;
  first.fill(kNone);
  std::vector<std::pair<std::string, int>> uses;
  for (size_t i = 0; i < records.size(); ++i) {
    const GraphicsOpRecord& r = records[i];
    if (r.kind != kOpPicture && r.kind != kOpPageFill && r.kind != kOpRectFill) continue;
    if (first[r.page] == kNone) first[r.page] = i;
    if (r.kind != kOpPicture) continue;
    const std::string name = r.Name();
    auto it = std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == name; });
    if (it == uses.end()) {
      uses.emplace_back(name, 1);
    } else {
      ++it->second;
    }
  }
  auto usesOf = [&](const std::string& name) {
    auto it = std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == name; });
    return it == uses.end() ? 0 : it->second;
  };

  // Pages 0 and 1 are made when the game starts and logged only once recreated: without a size
  // of theirs in the block they are put back as they started, so that nothing of the game
  // before the load stays under what their records draw.
  for (int32_t page = 0; page < 2; ++page) {
    const bool sized = std::any_of(records.begin(), records.end(), [page](const auto& r) {
      return r.page == page && r.kind == kOpPageSize;
    });
    if (sized) continue;
    if (std::unique_ptr<CSurface> fresh = CScreenManager::MakeScreenSurface()) {
      m_owner.m_pages[page] = std::move(fresh);
    }
  }

  // Page sizes: every page with a size record is rebuilt, also when its size is the same, so
  // that nothing of the game before the load shows beside what the records draw.
  std::vector<bool> drawn(records.size(), false);
  for (const GraphicsOpRecord& r : records) {
    if (r.kind != kOpPageSize) continue;
    const int64_t w64 = int64_t{r.dst.right} - r.dst.left;
    const int64_t h64 = int64_t{r.dst.bottom} - r.dst.top;
    if (w64 <= 0 || h64 <= 0 || !plat::Bitmap::SizeAllowed(w64, h64)) continue;
    const int32_t w = static_cast<int32_t>(w64), h = static_cast<int32_t>(h64);
    const GameRect whole{0, 0, w, h};
    const size_t f = first[r.page];
    const GraphicsOpRecord* head = f == kNone ? nullptr : &records[f];
    // A page that was a loaded picture: the picture itself, as loading made it.
    const CSurface* picture = (head && head->kind == kOpPicture && head->operation == kOpDirect)
                                  ? CachedPicture(head->Name())
                                  : nullptr;
    const bool picturePage = picture && picture->Is32() && rectutil::Equal(head->dst, whole) &&
                             head->src.left == 0 && head->src.top == 0;
    if (picturePage && picture->Width() == w && picture->Height() == h &&
        usesOf(head->Name()) == 1 && !drawn[f]) {
      m_owner.m_pages[r.page] = TakeCached(picture);
      drawn[f] = true;
      continue;
    }
    CSurface* now = Page(r.page);
    if (!now || !now->Is32() || now->Width() != w || now->Height() != h) {
      if (!m_owner.CreatePage(r.page, w, h)) continue;
    } else if (!(picturePage && picture->Width() >= w && picture->Height() >= h) &&
               !(head && head->kind == kOpPageFill && head->operation == kOpDirect)) {
      now->Fill(0, 0, 0, 0);  // what the first record draws does not cover it all
    }
    // A loaded picture's page has an alpha plane when the picture has one, and only then, so
    // that alpha copies from it after the load draw as they did before.
    CSurface* surface = Page(r.page);
    if (picture && surface) {
      if (!picture->HasAlphaPlane()) {
        surface->FreeAlphaPlane();
      } else if (!surface->HasAlphaPlane()) {
        surface->CreateAlphaPlane(w, h, true);
      }
    }
  }

  // Drawing, on every existing page, the display page included.
  for (size_t i = 0; i < records.size(); ++i) {
    const GraphicsOpRecord& r = records[i];
    CSurface* page = Page(r.page);
    if (drawn[i] || !page || !page->Is32()) continue;
    if (r.kind == kOpPicture) {
      ReplayPicture(r, *page);
    } else if (r.kind == kOpPageFill) {
      ReplayPageFill(r, *page);
    } else if (r.kind == kOpRectFill) {
      ReplayRectFill(r, *page);
    }
  }

  for (const GraphicsOpRecord& r : records) m_records[r.page].push_back(r);
  m_replaying = 0;
  ClearPictureCache();
  m_failedPictures.clear();
}

void CGraphicsOpLog::DrawByOperation(const GraphicsOpRecord& r, const CSurface& source,
                                     int32_t sx, int32_t sy, CSurface& page, const GameRect& dst) {
  const int32_t w = dst.right - dst.left;
  const int32_t h = dst.bottom - dst.top;
  const GameRect rect = rectutil::FromSize(sx, sy, w, h);
  switch (r.operation) {
    case kOpDirect:
    case kOpCopy:
    case kOpBlendFull:
      page.CopyWithPlane({dst.left, dst.top}, source, rect);
      break;
    case kOpAlphaCopy:
      page.CopyAlpha({dst.left, dst.top}, source, rect, nullptr, m_owner.m_mmx != 0);
      break;
    case kOpBlend:
      m_owner.BlendSurfaces(&source, sx, sy, w, h, &page, dst.left, dst.top, r.Opacity(), nullptr,
                            nullptr);
      break;
    case kOpAlphaBlend:
      m_owner.AlphaBlendSurfaces(&source, sx, sy, w, h, &page, dst.left, dst.top, r.Opacity(),
                                 nullptr, nullptr);
      break;
    default:
      break;
  }
}

void CGraphicsOpLog::ReplayPicture(const GraphicsOpRecord& r, CSurface& page) {
  const CSurface* picture = CachedPicture(r.Name());
  if (!picture) return;
  GameRect dst;
  int64_t dx = 0, dy = 0;
  if (!CutToPage(r.dst, page, dst, dx, dy)) return;
  const int64_t sx = int64_t{r.src.left} + dx;
  const int64_t sy = int64_t{r.src.top} + dy;
  if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) return;
  DrawByOperation(r, *picture, static_cast<int32_t>(sx), static_cast<int32_t>(sy), page, dst);
}

void CGraphicsOpLog::ReplayPageFill(const GraphicsOpRecord& r, CSurface& page) {
  const uint8_t blue = static_cast<uint8_t>(r.colour);
  const uint8_t green = static_cast<uint8_t>(r.colour >> 8);
  const uint8_t red = static_cast<uint8_t>(r.colour >> 16);
  const uint8_t a = (blue | green | red) ? 255 : 0;
  if (r.operation == kOpDirect) {
    page.Fill(blue, green, red, a);
    return;
  }
  GameRect dst;
  int64_t dx = 0, dy = 0;
  if (!CutToPage(r.dst, page, dst, dx, dy)) return;
  const int32_t w = dst.right - dst.left, h = dst.bottom - dst.top;
  CSurface temp;
  if (!temp.Create32(w, h)) return;
  // Filling a page sets its plane as well: an alpha copy of a black-cleared area draws nothing,
  // as it did from the page it was taken from.
  const bool alpha = r.operation == kOpAlphaCopy || r.operation == kOpAlphaBlend;
  if (alpha && !temp.CreateAlphaPlane(w, h, true)) return;
  temp.Fill(blue, green, red, a);
  DrawByOperation(r, temp, 0, 0, page, dst);
}

void CGraphicsOpLog::ReplayRectFill(const GraphicsOpRecord& r, CSurface& page) {
  const uint8_t red = static_cast<uint8_t>(r.colour);
  const uint8_t green = static_cast<uint8_t>(r.colour >> 8);
  const uint8_t blue = static_cast<uint8_t>(r.colour >> 16);
  GameRect dst;
  int64_t dx = 0, dy = 0;
  if (!CutToPage(r.dst, page, dst, dx, dy)) return;
  if (r.operation == kOpDirect) {
    page.FillRectRgb(dst, red, green, blue);
    return;
  }
  const int32_t w = dst.right - dst.left, h = dst.bottom - dst.top;
  CSurface temp;
  if (!temp.Create32(w, h)) return;
  temp.FillRectRgb({0, 0, w, h}, red, green, blue);
  DrawByOperation(r, temp, 0, 0, page, dst);
}
