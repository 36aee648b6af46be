/*
 * Remembers which messages of each script have been read, as one bit set per script in a list
 * sorted by name without regard to case. Register finds or creates a script's node and makes it
 * current; IsRead and SetRead act on that node alone, so it has to be called before them and again
 * after Load or Clear. Save writes a header, fixed-size records and then the bit blocks, and Load
 * checks and rebuilds the list from that layout.
 */
#include "script/read_message_index.h"

#include <algorithm>
#include <new>

#include "core/byte_io.h"

namespace {

// A fixed ASCII fold, so that the stored order does not depend on the locale.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name is a prefix of the other, the shorter sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whole 4-byte words, with one more even at an exact multiple: 31 messages take 4 bytes, 32 take
// 8.
size_t BytesFor(uint32_t messageCount) { return static_cast<size_t>(messageCount / 32) * 4 + 4; }

// Names are cut the same way for storing and for lookup, so a long name finds its node again.
// Names that agree over the first kNameSize bytes share one node.
std::string_view StoredName(std::string_view name) {
  return name.substr(0, std::min(name.size(), CReadMessageIndex::kNameSize));
}

}  // namespace

ReadMessageNode* CReadMessageIndex::Find(std::string_view scriptName) const {
  std::string_view name = StoredName(scriptName);
  size_t lo = 0, hi = nodes_.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int c = CompareNoCase(nodes_[mid]->name, name);
    if (c == 0) return nodes_[mid].get();
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

bool CReadMessageIndex::Register(std::string_view scriptName, uint32_t messageCount) {
  // With no messages no node is current: the script's marks must not land in another script's
  // bits.
  current_ = nullptr;
  if (messageCount == 0) return true;
  if (messageCount > kMaxMessages) return false;
  try {
    if (ReadMessageNode* node = Find(scriptName)) {
      // Bits only grow: existing marks stay, and a smaller count leaves the size alone.
      if (node->BitCapacity() < messageCount) node->bits.resize(BytesFor(messageCount), 0);
      current_ = node;
      return true;
    }
    auto node = std::make_unique<ReadMessageNode>();
    node->name = std::string(StoredName(scriptName));
    node->bits.assign(BytesFor(messageCount), 0);
    auto at = std::upper_bound(nodes_.begin(), nodes_.end(), node->name,
                               [](const std::string& n, const std::unique_ptr<ReadMessageNode>& p) {
                                 return CompareNoCase(n, p->name) < 0;
                               });
    // The node itself lives on the heap, so current_ stays valid when later inserts shift the
    // list.
    current_ = nodes_.insert(at, std::move(node))->get();
  } catch (const std::bad_alloc&) {
    current_ = nullptr;
    return false;
  }
  return true;
}

bool CReadMessageIndex::IsRead(uint32_t i) const {
  // The bound is the node's capacity, which BytesFor rounds up, not the message count given to
  // Register.
  if (!current_ || i >= current_->BitCapacity()) return false;
  return (current_->bits[i >> 3] >> (i & 7)) & 1;
}

void CReadMessageIndex::SetRead(uint32_t i) {
  if (!current_ || i >= current_->BitCapacity()) return;
  current_->bits[i >> 3] |= static_cast<uint8_t>(1u << (i & 7));
}

uint32_t CReadMessageIndex::SavedSize() const {
  // The 8 bytes are the total size and the node count.
  size_t size = 8 + kRecordSize * nodes_.size();
  for (const auto& n : nodes_) size += n->bits.size();
  return static_cast<uint32_t>(size);
}

std::vector<uint8_t> CReadMessageIndex::Save() const {
  ByteWriter w;
  const uint32_t total = SavedSize();
  w.bytes().reserve(total);
  w.u32(total);
  w.u32(static_cast<uint32_t>(nodes_.size()));
  // Offsets count from the start of the image, and the blocks must be written in the same node
  // order as the records.
  uint32_t offset = static_cast<uint32_t>(8 + kRecordSize * nodes_.size());
  for (const auto& n : nodes_) {
    w.fixedName(n->name, kNameSize);
    w.u32(static_cast<uint32_t>(n->bits.size()));
    w.u32(offset);
    offset += static_cast<uint32_t>(n->bits.size());
  }
  for (const auto& n : nodes_) w.bytes(n->bits.data(), n->bits.size());
  return std::move(w.bytes());
}

bool CReadMessageIndex::Load(std::span<const uint8_t> image) {
  // Clearing first means that a failed load leaves an empty index.
  Clear();
  ByteReader r(image.data(), image.size());
  const uint32_t total = r.u32();
  const uint32_t count = r.u32();
  if (!r.ok() || total < 8 || total > image.size()) return false;
  // The 64-bit product keeps a huge count from wrapping past this check, which also bounds the
  // reserve below.
  if (8 + static_cast<uint64_t>(count) * kRecordSize > total) return false;
  std::vector<std::unique_ptr<ReadMessageNode>> loaded;
  try {
    loaded.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      auto node = std::make_unique<ReadMessageNode>();
      node->name = r.fixedName(kNameSize);
      const uint32_t size = r.u32();
      const uint32_t offset = r.u32();
      // Nodes gather in `loaded`, so one bad record discards them all.
      if (!r.ok() || node->name.empty() || static_cast<uint64_t>(offset) + size > total) return false;
      node->bits.assign(image.data() + offset, image.data() + offset + size);
      loaded.push_back(std::move(node));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The lookup bisects, so the list must be in name order whatever the file says.
  std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) {
    return CompareNoCase(a->name, b->name) < 0;
  });
  for (auto& node : loaded) {
    // Sorting was stable, so of several records with the same name the first in the image is kept.
    if (!nodes_.empty() && CompareNoCase(nodes_.back()->name, node->name) == 0) continue;
    nodes_.push_back(std::move(node));
  }
  return true;
}

void CReadMessageIndex::Clear() {
  nodes_.clear();
  // The pointer would otherwise refer to a freed node.
  current_ = nullptr;
}
