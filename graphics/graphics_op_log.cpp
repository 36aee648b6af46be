// Recording, pruning and serialising of the page operation log.

#include "graphics/graphics_op_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_io.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"

namespace {

// m_records is indexed without further checks, so page numbers from outside must pass this first.
bool ValidPage(int32_t page) { return page >= 0 && page < CGraphicsOpLog::kPageCount; }

// The first byte goes lowest and the top byte, the opacity, starts full. Page fills pass blue
// first and rectangle fills red first, so the colour can only be read together with the record's
// kind.
uint32_t ColourWord(uint8_t b0, uint8_t b1, uint8_t b2) {
  return uint32_t{b0} | (uint32_t{b1} << 8) | (uint32_t{b2} << 16) | 0xFF000000u;
}

// Shared edges count as inside, so a rectangle covers an equal one.
bool Inside(const GameRect& r, const GameRect& outer) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right &&
         r.bottom <= outer.bottom;
}

// What a record drawn `own` way becomes when its area is handed to another page by a `mode`
// operation: a blend of the area blends every record of it, not only the first, and an alpha
// copy or blend keeps each record's own transparency.
int32_t CombineOperation(int32_t mode, int32_t own) {
  // These three ways show the source without any transparency, so the new mode can replace them
  // outright. A blend over an alpha-copied record, by contrast, has to become an alpha blend to
  // keep both effects.
  const bool opaque = own == kOpDirect || own == kOpCopy || own == kOpBlendFull;
  switch (mode) {
    case kOpCopy:
      return own == kOpDirect ? kOpCopy : own;
    case kOpBlendFull:
      return (own == kOpDirect || own == kOpCopy) ? kOpBlendFull : own;
    case kOpAlphaCopy:
      return opaque ? kOpAlphaCopy : own;
    case kOpBlend:
      if (opaque) return kOpBlend;
      return own == kOpAlphaCopy ? kOpAlphaBlend : own;
    case kOpAlphaBlend:
      return (opaque || own == kOpAlphaCopy) ? kOpAlphaBlend : own;
    default:
      return mode;
  }
}

// The part [from, from + length) of [0, size), relative to `from`, as [lo, hi).
void CutRange(int64_t from, int64_t length, int64_t size, int64_t& lo, int64_t& hi) {
  // With from = -10, length 50 and size 30 the result is [10, 40). A range wholly outside gives hi
  // <= lo, which the caller tests. In 64 bits neither the negation nor the difference can
  // overflow.
  lo = std::max<int64_t>(0, -from);
  hi = std::min<int64_t>(length, size - from);
}

// The parts of `a` outside `b`: at most four rectangles.
void Subtract(const GameRect& a, const GameRect& b, std::vector<GameRect>& out) {
  const GameRect c = rectutil::Intersect(a, b);
  if (rectutil::IsEmpty(c)) {
    out.push_back(a);
    return;
  }
  // The top and bottom strips take the full width and the side pieces only the rows between, so no
  // two pieces overlap and nothing is blended twice. Taking {20, 20, 60, 60} out of {0, 0, 100,
  // 100} gives the rows 0 to 20 and 60 to 100, then columns 0 to 20 and 60 to 100 of the middle
  // rows. A fully hidden rectangle adds nothing.
  if (a.top < c.top) out.push_back({a.left, a.top, a.right, c.top});
  if (c.bottom < a.bottom) out.push_back({a.left, c.bottom, a.right, a.bottom});
  if (a.left < c.left) out.push_back({a.left, c.top, c.left, c.bottom});
  if (c.right < a.right) out.push_back({c.right, c.top, a.right, c.bottom});
}

bool Opaque(const GraphicsOpRecord& r) {
  return (r.operation == kOpDirect || r.operation == kOpCopy || r.operation == kOpBlendFull) &&
         r.Opacity() == 0xFF;
}

// A record cut to a part of its destination, its source moved with it.
GraphicsOpRecord CutRecord(const GraphicsOpRecord& r, const GameRect& part) {
  GraphicsOpRecord c = r;
  c.dst = part;
  const int32_t w = part.right - part.left, h = part.bottom - part.top;
  if (r.kind == kOpPicture) {
    // The source moves as far as the destination's corner did: a picture at x = 100 cut to start
    // at 130 is read from 30 pixels further right. Width and height come from the part, so source
    // and destination keep the same size.
    c.src = rectutil::FromSize(rectutil::Saturate(int64_t{r.src.left} + part.left - r.dst.left),
                               rectutil::Saturate(int64_t{r.src.top} + part.top - r.dst.top), w, h);
  } else {
    c.src = {0, 0, w, h};
  }
  return c;
}

// What of an area's records shows in the area. A blend draws every record over what lies below
// it, so the parts that later opaque records hide would show through, where the page they came
// from never showed them: they are cut away (a record cut into too many pieces stays whole).
std::vector<GraphicsOpRecord> VisibleParts(const std::vector<GraphicsOpRecord>& records) {
  constexpr size_t kMaxPieces = 64;
  std::vector<GraphicsOpRecord> out;
  out.reserve(records.size());
  for (size_t j = 0; j < records.size(); ++j) {
    std::vector<GameRect> parts{records[j].dst}, next;
    // Later records lie on top, so only those after j can hide parts of it. When no part is left
    // the loop stops and the record is dropped from the result.
    for (size_t k = j + 1; k < records.size() && !parts.empty(); ++k) {
      if (!Opaque(records[k])) continue;
      next.clear();
      for (const GameRect& p : parts) Subtract(p, records[k].dst, next);
      if (next.size() > kMaxPieces) {
        parts = {records[j].dst};
        break;
      }
      parts.swap(next);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      GraphicsOpRecord c = CutRecord(records[j], parts[i]);
      // Only the first piece keeps the group count; otherwise each piece would head a group of its
      // own.
      if (i > 0) c.group = 0;
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string GraphicsOpRecord::Name() const {
  // A name that fills the whole array has no closing zero, so the length also bounds the scan.
  size_t n = 0;
  while (n < kNameBytes && name[n] != 0) ++n;
  return std::string(name.data(), n);
}

CGraphicsOpLog::CGraphicsOpLog(CScreenManager& owner) : m_owner(owner) {}

CGraphicsOpLog::~CGraphicsOpLog() = default;

CSurface* CGraphicsOpLog::Page(int32_t page) const { return m_owner.GetPage(page); }

const std::vector<GraphicsOpRecord>& CGraphicsOpLog::Records(int32_t page) const {
  // The empty list is static because a reference to it is returned and has to outlive the call.
  static const std::vector<GraphicsOpRecord> kNone;
  return ValidPage(page) ? m_records[page] : kNone;
}

size_t CGraphicsOpLog::Count() const {
  size_t n = 0;
  for (const auto& page : m_records) n += page.size();
  return n;
}

void CGraphicsOpLog::Clear() {
  for (auto& page : m_records) page.clear();
}

// ---- Helpers ---------------------------------------------------------------------------------

void CGraphicsOpLog::AppendRecord(int32_t page, int32_t kind, const GameRect& dst,
                                  const GameRect& src, uint32_t colour, const std::string& name) {
  // The page must be valid already. The operation and the group keep the defaults of a fresh
  // record, which stands for something drawn directly and not handed over from another page.
  GraphicsOpRecord r;
  r.page = page;
  r.kind = kind;
  r.dst = dst;
  r.src = src;
  r.colour = colour;
  const size_t n = std::min(name.size(), GraphicsOpRecord::kNameBytes - 1);
  std::memcpy(r.name.data(), name.data(), n);
  m_records[page].push_back(r);
}

void CGraphicsOpLog::ForgetPage(int32_t page) { m_records[page].clear(); }

void CGraphicsOpLog::MarkCovered(int32_t page, const GameRect& rect) {
  for (GraphicsOpRecord& r : m_records[page]) {
    // Only records wholly inside the rectangle are marked; one that sticks out still shows and
    // stays. The page size is kept since it describes the page and draws nothing. Nothing is
    // removed here: that is left to Prune, so indexes stay put until then.
    if (r.kind != kOpPageSize && Inside(r.dst, rect)) r.kind = kOpCovered;
  }
}

void CGraphicsOpLog::Prune(int32_t page) {
  std::vector<GraphicsOpRecord>& list = m_records[page];
  const size_t n = list.size();
  size_t firstCovered = 0;
  while (firstCovered < n && list[firstCovered].kind != kOpCovered) ++firstCovered;
  // Records before the first covered one never move, so a list with nothing covered is left as it
  // is.
  if (firstCovered == n) return;
  // Which records go is decided from the kinds as they stand, before any record moves.
  std::vector<uint8_t> drop(n, 0);
  for (size_t i = firstCovered; i < n; ++i) {
    if (list[i].kind != kOpCovered) continue;
    // A record heading a group of handed-over records goes only when the whole group is covered.
    const size_t g = list[i].group > 0 ? static_cast<size_t>(list[i].group) : 1;
    // A head at index 4 with group 3 needs records 5 and 6 covered too. The comparison with n - i
    // cuts a group that reaches past the end and forms the sum only when it stays in the list. A
    // head that must stay remains in the list as a covered record.
    const size_t end = g < n - i ? i + g : n;
    bool covered = true;
    for (size_t k = i + 1; k < end && covered; ++k) covered = list[k].kind == kOpCovered;
    drop[i] = covered;
  }
  size_t out = firstCovered;
  for (size_t i = firstCovered; i < n; ++i) {
    // `out` never passes i, so no record is overwritten before it is read. The order is kept,
    // since later records draw over earlier ones.
    if (!drop[i]) list[out++] = list[i];
  }
  list.resize(out);
}

void CGraphicsOpLog::RecordPageFill(int32_t page, int32_t width, int32_t height, uint8_t blue,
                                    uint8_t green, uint8_t red) {
  const GameRect whole{0, 0, width, height};
  // Marking comes before appending: the new fill lies inside its own rectangle and would otherwise
  // be marked covered and pruned at once.
  MarkCovered(page, whole);
  AppendRecord(page, kOpPageFill, whole, whole, ColourWord(blue, green, red), {});
  Prune(page);
}

// ---- Recording -------------------------------------------------------------------------------

void CGraphicsOpLog::OnPageFreed(int32_t page) {
  // While m_replaying is set the hooks leave the log as it is, so page work done during that time
  // neither adds nor removes records.
  if (m_replaying || !ValidPage(page)) return;
  ForgetPage(page);
}

void CGraphicsOpLog::OnPageCreated(int32_t page, int32_t width, int32_t height) {
  if (m_replaying || !ValidPage(page)) return;
  ForgetPage(page);
  AppendRecord(page, kOpPageSize, {0, 0, width, height}, {0, 0, width, height}, 0xFFFFFFFF, {});
  // A new page thus starts with two records, its size and a black fill. The size survives the fill
  // because MarkCovered passes over it.
  RecordPageFill(page, width, height, 0, 0, 0);
}

void CGraphicsOpLog::OnPictureLoaded(int32_t page, const std::string& name, int32_t width,
                                     int32_t height) {
  if (m_replaying || !ValidPage(page)) return;
  const CSurface* surface = Page(page);
  const int32_t pw = surface ? surface->Width() : width;
  const int32_t ph = surface ? surface->Height() : height;
  // A name is reported once however often it is loaded, as m_cutNames remembers those already
  // seen.
  if (name.size() >= GraphicsOpRecord::kNameBytes &&
      std::find(m_cutNames.begin(), m_cutNames.end(), name) == m_cutNames.end()) {
    // The record holds 15 characters: a game saved with this picture on a page loads without it.
    m_cutNames.push_back(name);
    std::fprintf(stderr,
                 "quorvane: picture name %s is longer than 15 characters; a saved game cannot "
                 "restore it\n",
                 name.c_str());
  }
  ForgetPage(page);
  AppendRecord(page, kOpPageSize, {0, 0, pw, ph}, {0, 0, pw, ph}, 0xFFFFFFFF, {});
  // A 640 x 480 picture on an 800 x 600 page leaves a border, which the black fill below it
  // accounts for. A picture as large as the page hides everything and needs no fill.
  if (width < pw || height < ph) RecordPageFill(page, pw, ph, 0, 0, 0);
  AppendRecord(page, kOpPicture, {0, 0, width, height}, {0, 0, width, height}, 0xFFFFFFFF, name);
}

void CGraphicsOpLog::OnPageCleared(int32_t page, uint8_t blue, uint8_t green, uint8_t red) {
  if (m_replaying || !ValidPage(page)) return;
  const CSurface* surface = Page(page);
  if (!surface) return;
  RecordPageFill(page, surface->Width(), surface->Height(), blue, green, red);
}

void CGraphicsOpLog::OnRectFilled(int32_t page, int32_t x, int32_t y, int32_t width,
                                  int32_t height, uint8_t red, uint8_t green, uint8_t blue) {
  if (m_replaying || !ValidPage(page)) return;
  const CSurface* surface = Page(page);
  if (!surface) return;
  // The fill itself fills the rectangle's normal form.
  const GameRect cut = rectutil::Intersect(rectutil::Normalized(rectutil::FromSize(x, y, width, height)),
                                           {0, 0, surface->Width(), surface->Height()});
  if (rectutil::IsEmpty(cut)) return;
  MarkCovered(page, cut);
  AppendRecord(page, kOpRectFill, cut, {0, 0, cut.right - cut.left, cut.bottom - cut.top},
               ColourWord(red, green, blue), {});
  Prune(page);
}

void CGraphicsOpLog::OnCopy(int32_t dstPage, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t srcPage, int32_t sx, int32_t sy) {
  RecordPageToPage(kOpCopy, dstPage, x, y, width, height, srcPage, sx, sy, 255);
}

void CGraphicsOpLog::OnCopyAlpha(int32_t dstPage, int32_t x, int32_t y, int32_t width,
                                 int32_t height, int32_t srcPage, int32_t sx, int32_t sy) {
  RecordPageToPage(kOpAlphaCopy, dstPage, x, y, width, height, srcPage, sx, sy, 255);
}

void CGraphicsOpLog::OnBlend(int32_t dstPage, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t srcPage, int32_t sx, int32_t sy, int32_t opacity) {
  RecordBlend(kOpBlendFull, kOpBlend, dstPage, x, y, width, height, srcPage, sx, sy, opacity);
}

void CGraphicsOpLog::OnAlphaBlend(int32_t dstPage, int32_t x, int32_t y, int32_t width,
                                  int32_t height, int32_t srcPage, int32_t sx, int32_t sy,
                                  int32_t opacity) {
  RecordBlend(kOpAlphaCopy, kOpAlphaBlend, dstPage, x, y, width, height, srcPage, sx, sy, opacity);
}

void CGraphicsOpLog::RecordBlend(int32_t fullMode, int32_t partMode, int32_t dstPage, int32_t x,
                                 int32_t y, int32_t width, int32_t height, int32_t srcPage,
                                 int32_t sx, int32_t sy, int32_t opacity) {
  // A blend of no opacity changes no pixel and leaves no record. From 255 up it is logged as the
  // full mode, and a full blend can then cover older records, which a partial one never does.
  if (opacity <= 0) return;
  if (opacity >= 255) {
    RecordPageToPage(fullMode, dstPage, x, y, width, height, srcPage, sx, sy, 255);
  } else {
    RecordPageToPage(partMode, dstPage, x, y, width, height, srcPage, sx, sy, opacity);
  }
}

void CGraphicsOpLog::RecordPageToPage(int32_t mode, int32_t dstPage, int32_t x, int32_t y,
                                      int32_t width, int32_t height, int32_t srcPage, int32_t sx,
                                      int32_t sy, int32_t opacity) {
  if (m_replaying || !ValidPage(dstPage) || !ValidPage(srcPage) || opacity <= 0) return;
  const CSurface* dst = Page(dstPage);
  const CSurface* src = Page(srcPage);
  // A page without a surface counts as 0 x 0, so its cut comes out empty and nothing is recorded.
  const int64_t dw = dst ? dst->Width() : 0, dh = dst ? dst->Height() : 0;
  const int64_t sw = src ? src->Width() : 0, sh = src ? src->Height() : 0;
  // The part of the area that lies on both pages, relative to the area's corners.
  int64_t dl, dr, dt, db, sl, sr, st, sb;
  CutRange(x, width, dw, dl, dr);
  CutRange(y, height, dh, dt, db);
  CutRange(sx, width, sw, sl, sr);
  CutRange(sy, height, sh, st, sb);
  // Both cuts are relative to the area's corner and can be intersected directly. With x = -10, sx
  // = 20, width 100, a target 800 wide and a source 100 wide, the cuts are [10, 100) and [0, 80),
  // so l = 10 and r = 80: columns 30 to 100 of the source land on 0 to 70.
  const int64_t l = std::max(dl, sl), r = std::min(dr, sr);
  const int64_t t = std::max(dt, st), b = std::min(db, sb);
  if (r <= l || b <= t) return;
  // Both cuts lie inside their pages, so these fit.
  const GameRect rd{static_cast<int32_t>(x + l), static_cast<int32_t>(y + t),
                    static_cast<int32_t>(x + r), static_cast<int32_t>(y + b)};
  const GameRect rs{static_cast<int32_t>(sx + l), static_cast<int32_t>(sy + t),
                    static_cast<int32_t>(sx + r), static_cast<int32_t>(sy + b)};
  const int32_t mx = rd.left - rs.left;
  const int32_t my = rd.top - rs.top;

  // The records are gathered in a list of their own because both pages may be the same one, and
  // appending to a vector while walking it would invalidate the loop.
  std::vector<GraphicsOpRecord> handed;
  for (const GraphicsOpRecord& rec : m_records[srcPage]) {
    // Page sizes and covered records draw nothing, so they are not handed over.
    if (rec.kind != kOpPicture && rec.kind != kOpPageFill && rec.kind != kOpRectFill) continue;
    const GameRect p = rectutil::Intersect(rec.dst, rs);
    if (rectutil::IsEmpty(p)) continue;
    // The cut is made in the source page's coordinates, where rec.dst and p can be compared; only
    // then does the destination move to the other page.
    GraphicsOpRecord c = CutRecord(rec, p);
    c.page = dstPage;
    c.dst = rectutil::Offset(p, mx, my);
    handed.push_back(c);
  }
  // The other modes need no cutting, because there an opaque record drawn later simply overwrites
  // what lies below it.
  if (mode == kOpBlend || mode == kOpAlphaBlend) handed = VisibleParts(handed);
  if (opacity < 255) {
    for (GraphicsOpRecord& c : handed) {
      const uint32_t a = c.colour >> 24;
      // The opacities multiply as a fixed-point fraction: 255 with 128 stays 128, and 128 with 128
      // becomes 64, rounded down. Since opacity is below 255 here, the product fits 32 bits. The
      // low three bytes keep the colour.
      const uint32_t scaled = (((a << 24) / 255) * static_cast<uint32_t>(opacity)) >> 24;
      c.colour = (c.colour & 0x00FFFFFFu) | (scaled << 24);
    }
  }
  const int32_t m = static_cast<int32_t>(handed.size());
  for (int32_t j = 0; j < m; ++j) {
    GraphicsOpRecord& c = handed[j];
    const int32_t own = c.operation;
    // Only a full copy or blend of a record without transparency hides what was there. Because
    // records are added one by one, a later one can also cover an earlier one of the same
    // hand-over, such as a fill under a picture.
    if ((mode == kOpCopy || mode == kOpBlendFull) && c.Opacity() == 0xFF &&
        own != kOpAlphaCopy && own != kOpBlend && own != kOpAlphaBlend) {
      MarkCovered(dstPage, c.dst);
    }
    c.operation = CombineOperation(mode, own);
    // The first record carries the size of the hand-over, by which Prune later judges the group as
    // a whole.
    if (j == 0) c.group = m;
    m_records[dstPage].push_back(c);
  }
  // Pruning waits until the group is complete; inside the loop a covered head could be dropped
  // before its remaining records had been added.
  Prune(dstPage);
}

// ---- Serialising -------------------------------------------------------------------------------

std::vector<uint8_t> CGraphicsOpLog::Serialize() const {
  // Covered records kept as group heads are counted and written as well, so this number matches
  // the loops below. An empty log gives no bytes at all, not even a header.
  const size_t n = Count();
  if (n == 0) return {};
  ByteWriter out;
  out.bytes().reserve(op_block::kHeaderSize + op_block::kRecordSize * n);
  // The block opens with its total size in bytes, then the header size, the record count and the
  // record size.
  out.u32(static_cast<uint32_t>(op_block::kHeaderSize + op_block::kRecordSize * n));
  out.u32(op_block::kHeaderSize);
  out.u32(static_cast<uint32_t>(n));
  out.u32(op_block::kRecordSize);
  for (const auto& page : m_records) {
    // Pages go out in index order and each page's records oldest first, which keeps the order in
    // which they draw over each other.
    for (const GraphicsOpRecord& r : page) {
      out.i32(r.page);
      out.i32(r.kind);
      for (int32_t v : {r.dst.left, r.dst.top, r.dst.right, r.dst.bottom}) out.i32(v);
      for (int32_t v : {r.src.left, r.src.top, r.src.right, r.src.bottom}) out.i32(v);
      out.u32(r.colour);
      out.i32(r.operation);
      out.i32(r.group);
      // The name array is written at full length, zeros included, so every record takes the same
      // space.
      out.bytes(r.name.data(), r.name.size());
    }
  }
  // The bytes belong to the writer, so without the move they would be copied on return.
  return std::move(out.bytes());
}
