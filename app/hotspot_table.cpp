/*
 * Finds the choice hotspot that a point or an arrow key leads to, and fills the byte map that lets
 * a hotspot have an irregular area. A point is tested against rectangles and map together. A key
 * goes through NavigateFrom, which tries the script's table, then the geometric search, then a
 * scan of the slots. These paths depend on IsSlotEnabled, so a table built without a callback
 * never finds an enabled hotspot. CopyPicture and PaintFromPage create the map when needed.
 */
#include "app/hotspot_table.h"

#include <algorithm>
#include <new>

#include "graphics/surface.h"

namespace {

enum Direction { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kNoDirection = -1 };

Direction DirectionOf(int key) {
  switch (key) {
    case 37: return kLeft;
    case 38: return kUp;
    case 39: return kRight;
    case 40: return kDown;
    default: return kNoDirection;
  }
}

// Spans that only touch do not overlap. Wide arithmetic: the edges are the script's values.
bool SpansOverlap(int64_t aLow, int64_t aHigh, int64_t bLow, int64_t bHigh) {
  // The spans overlap when their lengths add up to more than the stretch covering both: 0..10 and
  // 5..20 give 25 > 20, but 0..10 and 10..20 give 20 > 20, which is false.
  return (aHigh - aLow) + (bHigh - bLow) > std::max(aHigh, bHigh) - std::min(aLow, bLow);
}

// The remainder of a negative number is negative in C++, hence the addition: -70 gives -6, then
// 58.
int WrapSlot(int j) { return ((j % kHotspotSlots) + kHotspotSlots) % kHotspotSlots; }

}  // namespace

bool HotspotTable::IsSlotEnabled(int i) const {
  if (i < 0 || i >= kHotspotSlots || !enabled_) return false;
  return enabled_(m_hotspots[static_cast<size_t>(i)]);
}

int HotspotTable::HitTest(int x, int y) const {
  // Without a map, or off it, this is -1 and matches no index. Once a map exists, a byte still at
  // 0 counts for hotspot 0.
  const int mapped = HitMapAt(x, y);
  for (int i = 0; i < count_; ++i) {
    const HotspotRecord& r = m_hotspots[static_cast<size_t>(i)];
    const bool inside = r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    if ((inside || mapped == i) && IsSlotEnabled(i)) return i;
  }
  return -1;
}

bool HotspotTable::NavigateByTable(int& t, int key) const {
  const Direction d = DirectionOf(key);
  if (d == kNoDirection || t < 0 || t >= kHotspotSlots || !m_navigation[static_cast<size_t>(t)].valid) return false;
  // The first step follows the slot's `first` link and later ones the `onward` links of the
  // disabled slots passed. When the walk ends without an enabled slot, `t` is unchanged but the
  // result is still true, which keeps NavigateFrom from starting the geometric search.
  int s = m_navigation[static_cast<size_t>(t)].first[d];
  for (int steps = 1;;) {
    if (IsSlotEnabled(s)) {
      t = s;
      return true;
    }
    // A neighbour outside the 64 slots has no record to go on from: the walk ends there, as a
    // chain that comes back to its start does.
    if (s >= kHotspotSlots) return true;
    s = m_navigation[static_cast<size_t>(s)].onward[d];
    ++steps;
    // The step limit ends loops that never come back to `t`, such as 5 to 6, 7, 6, 7 with both
    // disabled.
    if (s == t || steps >= kHotspotSlots) return true;
  }
}

int HotspotTable::FindInDirection(int start, int key) const {
  const Direction d = DirectionOf(key);
  if (d == kNoDirection || start < 0 || start >= kHotspotSlots || !IsSlotEnabled(start)) return start;
  struct Best {
    int64_t left = 0, top = 0;
    int index = 0;
  };
  Best ahead, wrap;
  // An index still equal to `start` means that nothing was found.
  ahead.index = wrap.index = start;
  // Right and down look for the smallest coordinate, so they begin at the map's far edge; left and
  // up look for the largest and begin at 0. A candidate beyond that limit is not taken.
  if (d == kRight || d == kDown) {
    ahead.left = wrap.left = kMapWidth;
    ahead.top = wrap.top = kMapHeight;
  }
  const HotspotRecord& s = m_hotspots[static_cast<size_t>(start)];
  for (int i = 0; i < count_; ++i) {
    if (i == start || !IsSlotEnabled(i)) continue;
    const HotspotRecord& c = m_hotspots[static_cast<size_t>(i)];
    const bool vertical = d == kUp || d == kDown;
    const bool overlap = vertical ? SpansOverlap(c.left, c.right, s.left, s.right)
                                  : SpansOverlap(c.top, c.bottom, s.top, s.bottom);
    if (!overlap) continue;
    auto take = [&](Best& b) {
      b.left = c.left;
      b.top = c.top;
      b.index = i;
    };
    switch (d) {
      case kUp:
        // With the start's top at 200 and others at 50, 120 and 400, `ahead` ends on 120 and
        // `wrap` on 400. On equal tops the higher index wins, because the comparison admits
        // equality.
        if (c.top < s.top && c.top >= ahead.top) take(ahead);
        if (c.top > s.top && c.top >= wrap.top) take(wrap);
        break;
      case kDown:
        if (c.top > s.top && c.top <= ahead.top) take(ahead);
        if (c.top < s.top && c.top <= wrap.top) take(wrap);
        break;
      case kLeft:
        if (c.left < s.left && c.left >= ahead.left) take(ahead);
        if (c.left > s.left && c.left >= wrap.left) take(wrap);
        break;
      case kRight:
        if (c.left > s.left && c.left <= ahead.left) take(ahead);
        if (c.left < s.left && c.left <= wrap.left) take(wrap);
        break;
      default:
        break;
    }
  }
  return ahead.index != start ? ahead.index : wrap.index;
}

int HotspotTable::NavigateFrom(int start, int key) const {
  const Direction d = DirectionOf(key);
  if (d == kNoDirection) return start;
  int candidate = start;
  if (!NavigateByTable(candidate, key)) candidate = FindInDirection(start, key);
  // A negative start comes back unchanged from both walks, so this is where "none selected" turns
  // into the default.
  if (candidate < 0) candidate = defaultHotspot_;
  // The first enabled slot from the candidate on, in the key's direction and round the 64 slots;
  // a default below -1 (the script's reset takes its value modulo 64 with the sign) wraps too.
  const int step = (d == kLeft || d == kUp) ? -1 : 1;
  for (int k = 0; k < kHotspotSlots; ++k) {
    // The candidate itself is tried first, so an enabled result of either walk is kept. From 2
    // with the left key the order is 2, 1, 0, 63.
    const int j = WrapSlot(candidate + step * k);
    if (IsSlotEnabled(j)) return j;
  }
  return candidate;
}

bool HotspotTable::EnsureHitMap() {
  if (!m_pHitMap) m_pHitMap.reset(new (std::nothrow) HitMap());
  return m_pHitMap != nullptr;
}

int HotspotTable::HitMapAt(int x, int y) const {
  if (!m_pHitMap || x < 0 || x >= kMapWidth || y < 0 || y >= kMapHeight) return -1;
  return (*m_pHitMap)[static_cast<size_t>(y) * kMapWidth + static_cast<size_t>(x)];
}

bool HotspotTable::CopyPicture(const CSurface& picture, int x, int y) {
  // The depth is checked first, so a refused picture does not create a map.
  if (!picture.Is8() || !EnsureHitMap()) return false;
  const int64_t width = picture.Width();
  const int64_t height = picture.Height();
  // The picture's part that falls on the map, whatever side it overhangs.
  const int64_t x0 = std::max<int64_t>(x, 0);
  // A picture 100 wide at x = -20 covers map columns 0 to 79, and each row is copied from its byte
  // 20 on.
  const int64_t x1 = std::min<int64_t>(int64_t{x} + width, kMapWidth);
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + height, kMapHeight);
  if (x0 >= x1 || y0 >= y1) return true;
  for (int64_t r = y0; r < y1; ++r) {
    const uint8_t* src = picture.Row(static_cast<int32_t>(r - y));
    std::copy_n(src + (x0 - x), x1 - x0, m_pHitMap->data() + r * kMapWidth + x0);
  }
  return true;
}

bool HotspotTable::PaintFromPage(const CSurface& page, int left, int top, int width, int height, int x0,
                                 int y0, int value, bool keep) {
  if (!EnsureHitMap()) return false;
  const int64_t rowEnd = std::min<int64_t>(int64_t{top} + height, kMapHeight);
  const int64_t colEnd = std::min<int64_t>(int64_t{left} + width, kMapWidth);
  const int64_t rowStart = std::max<int64_t>(y0, 0);
  const int64_t colStart = std::max<int64_t>(x0, 0);
  const int depth = page.Is8() ? 8 : page.Is32() ? 32 : 0;
  // Only the low byte is stored, so 256 would paint 0.
  const uint8_t set = static_cast<uint8_t>(value);
  for (int64_t r = rowStart; r < rowEnd; ++r) {
    // Only rows are shifted: with y0 = 100, map row 130 reads page row 30, while columns match one
    // to one.
    const int64_t srcRow = r - y0;
    const uint8_t* row = srcRow < page.Height() ? page.Row(static_cast<int32_t>(srcRow)) : nullptr;
    uint8_t* out = m_pHitMap->data() + r * kMapWidth;
    for (int64_t c = colStart; c < colEnd; ++c) {
      // A page of neither depth clears the area even with `keep`.
      if (depth == 0) {
        out[c] = 0;
        continue;
      }
      bool on = false;
      if (row && c < page.Width()) {
        if (depth == 8) {
          on = row[c] != 0;
        } else {
          const uint8_t* p = row + c * 4;
          // The fourth byte counts too: a black pixel is on if that byte is not 0.
          on = (p[0] | p[1] | p[2] | p[3]) != 0;
        }
      }
      if (on)
        out[c] = set;
      else if (!keep)
        out[c] = 0;
    }
  }
  return true;
}
