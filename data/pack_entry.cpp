#include "data/pack_entry.h"

#include <algorithm>

void CopyStem(char* dest, const char* src, size_t count) {
  size_t i = 0;
  for (; i < count && src[i] != '\0' && src[i] != '.'; ++i) dest[i] = src[i];
  dest[i] = '\0';
}

PackKey PackKey::Of(std::string_view name) {
  unsigned char b[16] = {};
  size_t n = name.size() < PackEntry::kNameBytes ? name.size() : PackEntry::kNameBytes;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    b[i] = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
  }
  PackKey k;
  for (int i = 0; i < 8; ++i) {
    k.hi = (k.hi << 8) | b[i];
    k.lo = (k.lo << 8) | b[8 + i];
  }
  return k;
}

void PackKeyIndex::Build(std::vector<std::pair<PackKey, int32_t>> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  keys_.clear();
  answers_.clear();
  keys_.reserve(pairs.size());
  answers_.reserve(pairs.size());
  for (const auto& [key, answer] : pairs) {
    if (!keys_.empty() && keys_.back() == key) continue;
    keys_.push_back(key);
    answers_.push_back(answer);
  }
}

void PackKeyIndex::Clear() {
  keys_.clear();
  keys_.shrink_to_fit();
  answers_.clear();
  answers_.shrink_to_fit();
}

int32_t PackKeyIndex::Find(const PackKey& key) const {
  size_t n = keys_.size();
  if (n == 0) return kAbsent;
  const PackKey* base = keys_.data();
  while (n > 1) {
    size_t half = n / 2;
    const PackKey& k = base[half];
    bool notAbove = (k.hi < key.hi) | ((k.hi == key.hi) & (k.lo <= key.lo));
    base = notAbove ? base + half : base;
    n -= half;
  }
  // base is now the last key not above key, or the first key when all are above it.
  if (!(*base == key)) return kAbsent;
  return answers_[static_cast<size_t>(base - keys_.data())];
}
