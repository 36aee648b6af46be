#pragma once
// The main window's choice hotspots without the window: the 64 records, the arrow-key table, the
// hit map and the counted part that takes part in a choice; the hit test, the two walks an arrow
// key takes (the script's table, then the geometric search) and the hit map's loading and
// painting from pictures. Whether a record is enabled is asked of the script through a callback.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/hotspot_records.h"

class CSurface;

class HotspotTable {
 public:
  static constexpr int kMapWidth = 800;
  static constexpr int kMapHeight = 600;
  // One byte per client point, row after row: the index of the hotspot the point belongs to.
  using HitMap = std::array<uint8_t, static_cast<size_t>(kMapWidth) * kMapHeight>;
  using EnabledTest = std::function<bool(const HotspotRecord&)>;

  explicit HotspotTable(EnabledTest enabled = {}) : enabled_(std::move(enabled)) {}

  HotspotRecord& Record(int slot) { return m_hotspots[static_cast<size_t>(slot) & 63]; }
  const HotspotRecord& Record(int slot) const { return m_hotspots[static_cast<size_t>(slot) & 63]; }
  NavigationRecord& Navigation(int slot) { return m_navigation[static_cast<size_t>(slot) & 63]; }

  // Only hotspots below the count take part in hit tests, highlighting and the geometric search;
  // the count a script gives is a byte, and there are 64 records.
  int Count() const { return count_; }
  void SetCount(int count) { count_ = count < 0 ? 0 : count > kHotspotSlots ? kHotspotSlots : count; }
  int DefaultHotspot() const { return defaultHotspot_; }
  void SetDefaultHotspot(int value) { defaultHotspot_ = static_cast<int8_t>(value); }

  bool IsEnabled(int i) const { return i >= 0 && i < count_ && IsSlotEnabled(i); }
  bool IsSlotEnabled(int i) const;
  // The lowest enabled hotspot whose rectangle or hit-map area holds the point; -1 for none.
  int HitTest(int x, int y) const;

  // Arrow keys: the virtual-key codes 37 left, 38 up, 39 right, 40 down.
  // The script's table from `t`: true with `t` moved (or left) when the table decides, false when
  // `t` has no valid record.
  bool NavigateByTable(int& t, int key) const;
  // The nearest overlapping hotspot on the key's side, else the farthest on the other side.
  int FindInDirection(int start, int key) const;
  // Where the key leads from `start` (-1 none): the table, else the geometric search, else the
  // default hotspot, then the first enabled slot from there in the key's direction. May be
  // negative when nothing is enabled and the default is.
  int NavigateFrom(int start, int key) const;

  // The hit map, taken on first use (all zero) and kept until freed.
  bool HasHitMap() const { return m_pHitMap != nullptr; }
  bool EnsureHitMap();
  void FreeHitMap() { m_pHitMap.reset(); }
  int HitMapAt(int x, int y) const;
  // Copies an 8-bit picture's indexes into the map with its top-left corner at (x, y); what lies
  // outside the picture or the map is left alone. False for a picture of another depth or
  // without memory for the map.
  bool CopyPicture(const CSurface& picture, int x, int y);
  // Rows y0 .. top + height - 1 and columns x0 .. left + width - 1 of the map from the page's
  // pixels at (column, row - y0): `value` where the pixel is not 0, else 0 unless `keep`. A point
  // outside the page counts as a pixel that is 0. False without memory for the map.
  bool PaintFromPage(const CSurface& page, int left, int top, int width, int height, int x0, int y0,
                     int value, bool keep);

 private:
  std::array<HotspotRecord, kHotspotSlots> m_hotspots{};
  std::array<NavigationRecord, kHotspotSlots> m_navigation{};
  std::unique_ptr<HitMap> m_pHitMap;
  EnabledTest enabled_;
  int count_ = 0;
  int8_t defaultHotspot_ = 0;
};
