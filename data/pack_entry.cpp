/*
 * Builds an open-addressing hash table from search keys to precomputed answers, so that a lookup
 * needs no search of the directory. Build stores for each distinct key the answer and the span of
 * the entry it names; FindHashed follows the same probe sequence and must derive the slot and the
 * compared key parts the same way.
 */
#include "data/pack_entry.h"

// dest needs room for count + 1 bytes; ABC.TXT with count 8 gives ABC.
void CopyStem(char* dest, const char* src, size_t count) {
  size_t i = 0;
  for (; i < count && src[i] != '\0' && src[i] != '.'; ++i) dest[i] = src[i];
  dest[i] = '\0';
}

void PackKeyIndex::Build(std::vector<PackKey> keys, const std::vector<int32_t>& answers,
                         const std::vector<PackEntry>& entries) {
  Clear();
  size_t n = keys.size() < answers.size() ? keys.size() : answers.size();
  keys.resize(n);
  // At most two thirds full, so that a probe sequence stays short.
  size_t capacity = 8;
  while (capacity - capacity / 3 < n) capacity *= 2;
  // The size stays a power of two so that mask can wrap the index: 6 keys fit in 8 slots, 7 need
  // 16.
  std::vector<Slot> slots(capacity);
  size_t mask = capacity - 1;
  std::vector<Answer> byEntry(n);
  for (size_t e = 0; e < n; ++e) {
    const PackKey& key = keys[e];
    uint32_t lo = static_cast<uint32_t>(key.lo >> 32);
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (s.answer.answer == kAbsent) {
        s.hi = key.hi;
        s.lo = lo;
        s.answer.answer = answers[e];
        if (answers[e] >= 0 && static_cast<size_t>(answers[e]) < entries.size()) {
          const PackEntry& target = entries[static_cast<size_t>(answers[e])];
          s.answer.span = PackSpan{target.offset, target.size};
        } else if (answers[e] >= 0) {
          s.answer.answer = -1;  // not an entry: found nowhere
        }
        byEntry[e] = s.answer;
        break;
      }
      if (s.hi == key.hi && s.lo == lo) {  // the first entry of a key counts
        // A repeated key gets the first one's answer here too, so byEntry agrees with a lookup.
        byEntry[e] = s.answer;
        break;
      }
    }
  }
  slots_ = std::move(slots);
  mask_ = mask;
  keys_ = std::move(keys);
  byEntry_ = std::move(byEntry);
}

void PackKeyIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  mask_ = 0;
  keys_.clear();
  keys_.shrink_to_fit();
  byEntry_.clear();
  byEntry_.shrink_to_fit();
}

int32_t PackKeyIndex::FindHashed(const PackKey& key, PackSpan& span) const {
  // No stored key has bytes past the twelfth.
  if (slots_.empty() || static_cast<uint32_t>(key.lo) != 0) return kAbsent;
  uint32_t lo = static_cast<uint32_t>(key.lo >> 32);
  // This ends even for an unknown key, because Build leaves free slots in the table.
  for (size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.answer.answer == kAbsent) return kAbsent;
    if (s.hi == key.hi && s.lo == lo) {
      span = s.answer.span;
      return s.answer.answer;
    }
  }
}
