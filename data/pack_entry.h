#pragma once
// One entry of a pack's directory as the pack members keep it, and the name rules they share.

#include <cstdint>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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
  static PackKey Of(std::string_view name);
  friend bool operator==(const PackKey&, const PackKey&) = default;
  friend bool operator<(const PackKey& a, const PackKey& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }
};

// Keys to answers (entry indexes), searched by a branch-free binary search over the keys in
// order. Looking up names in or near directory order, as readers walking a pack do, touches the
// same few cache lines from one lookup to the next.
class PackKeyIndex {
 public:
  static constexpr int32_t kAbsent = INT32_MIN;

  // Builds the index from (key, answer) pairs; of pairs with equal keys the first one counts.
  void Build(std::vector<std::pair<PackKey, int32_t>> pairs);
  void Clear();
  // The answer stored for key, or kAbsent.
  int32_t Find(const PackKey& key) const;

 private:
  std::vector<PackKey> keys_;  // ascending, distinct
  std::vector<int32_t> answers_;
};

// Copies src up to its first '.' (at most count bytes) into dest and ends it there; dest must
// have room for count + 1 bytes.
void CopyStem(char* dest, const char* src, size_t count);

// True when the name holds a '.' (the engine's "has an extension").
inline bool NameHasExtension(std::string_view name) { return name.find('.') != std::string_view::npos; }
