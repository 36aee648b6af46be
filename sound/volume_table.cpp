#include "sound/volume_table.h"

#include <cmath>

VolumeTable::VolumeTable() {
  entries_[0] = -10000;
  for (int i = 1; i < 256; ++i) {
    int k = 0;
    while ((2 << k) <= i) ++k;
    const double v = -1000.0 * (7 - k) - ((2 << k) - 1 - i) * 1000.0 / (1 << k);
    entries_[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(v));
  }
  // Two entries of the table as it was always shipped, one off the formula each.
  entries_[147] = -843;
  entries_[218] = -290;
}

const VolumeTable AttenuationTable;

StreamFadeCurve::StreamFadeCurve() {
  for (uint32_t i = 3; i <= 497; ++i) entries_[i] = static_cast<int32_t>(std::trunc(1000.0 * std::log(i / 500.0)));
  entries_[0] = -10000;
  entries_[1] = -6224;
  entries_[2] = -5526;
  entries_[498] = -3;
  entries_[499] = 0;
}

const StreamFadeCurve StreamFadeTable;
