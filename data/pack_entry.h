#pragma once
// One entry of a pack's directory as the pack members keep it, and the name rules they share.

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_words.h"

struct PackEntry {
  static constexpr size_t kNameBytes = 12;
  // The name as stored (at most 12 bytes, NUL-padded), followed by zeros so that a 12-byte name
  // is terminated too.
  char name[kNameBytes + 4] = {};
  uint32_t offset = 0;  // from the pack's start
  uint32_t size = 0;

  std::string_view Name() const { return std::string_view(name, ::strnlen(name, kNameBytes)); }
};


// A name folded to lower-case ASCII and NUL-padded to 16 bytes, held as two big-endian words:
// comparing keys gives the same order as comparing the names byte by byte without regard to case
// (a name that is a prefix of another sorts first), at the cost of two integer comparisons.
struct PackKey {
  uint64_t hi = 0;
  uint64_t lo = 0;

  // The key of a name of at most 12 bytes (longer names are cut: callers reject them first).
  static PackKey Of(std::string_view name) {
    using namespace byte_words;
    size_t n = name.size() < PackEntry::kNameBytes ? name.size() : PackEntry::kNameBytes;
    size_t first = n < 8 ? n : 8;
    // Folded, then byte 0 made the most significant, so that comparing words compares the bytes
    // in order.
    PackKey k;
    k.hi = __builtin_bswap64(FoldAsciiCase8(LoadLittle(name.data(), first)));
    k.lo = __builtin_bswap64(FoldAsciiCase8(LoadLittle(name.data() + first, n - first)));
    return k;
  }
  // True when the name holds a '.' (for names of at most 12 bytes, NameHasExtension).
  bool HasDot() const { return (byte_words::BytesEqual(hi, '.') | byte_words::BytesEqual(lo, '.')) != 0; }
  friend bool operator==(const PackKey&, const PackKey&) = default;
  friend bool operator<(const PackKey& a, const PackKey& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }
};

// Where an entry's bytes lie in its pack.
struct PackSpan {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Keys to answers (entry indexes), built once at open from the key of every entry. Two ways in:
//   - an open-addressing hash table of the distinct keys, each slot holding the answer and the
//     answer's span, so that a lookup in any order costs one hash and, mostly, one cache line
//     whatever the pack's size;
//   - the keys in entry order, so that a lookup of the entry next to the previous one (voices
//     played in order, a reader walking a pack) is answered from memory that is already at hand
//     instead of from a hash slot far away.
// Both give the same answer for a key: the answer of the key's first entry.
class PackKeyIndex {
 public:
  static constexpr int32_t kAbsent = INT32_MIN;

  // keys[i] is entry i's key and answers[i] what a search for it answers (any value but kAbsent;
  // of entries with equal keys the first one's answer counts); a non-negative answer is an index
  // into entries. Throws std::bad_alloc like the vectors it fills.
  void Build(std::vector<PackKey> keys, const std::vector<int32_t>& answers, const std::vector<PackEntry>& entries);
  void Clear();
  // The answer stored for key, or kAbsent; span is the answer's when it is not negative. near is
  // an entry index likely to hold key (any value).
  int32_t Find(const PackKey& key, size_t near, PackSpan& span) const {
    if (near < keys_.size() && keys_[near] == key) {
      span = byEntry_[near].span;
      return byEntry_[near].answer;
    }
    return FindHashed(key, span);
  }

 private:
  struct Answer {
    int32_t answer = kAbsent;
    PackSpan span;
  };
  // A key holds at most 12 name bytes, so its last four bytes are always zero and need no room.
  struct Slot {
    uint64_t hi = 0;
    uint32_t lo = 0;  // bytes 8..11 of the key
    Answer answer;    // kAbsent: the slot is free
  };
  static uint64_t Hash(const PackKey& key) {
    uint64_t x = key.hi * 0x9E3779B97F4A7C15ull ^ key.lo;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 29);
  }
  int32_t FindHashed(const PackKey& key, PackSpan& span) const;

  std::vector<Slot> slots_;     // a power of two long, never full
  size_t mask_ = 0;
  std::vector<PackKey> keys_;   // entry order
  std::vector<Answer> byEntry_; // the answer for keys_[i]
};

// Copies src up to its first '.' (at most count bytes) into dest and ends it there; dest must
// have room for count + 1 bytes.
void CopyStem(char* dest, const char* src, size_t count);

// True when the name holds a '.' (the engine's "has an extension").
inline bool NameHasExtension(std::string_view name) { return name.find('.') != std::string_view::npos; }
