#pragma once
// Per-script read-message bits, kept in name order (names compared without regard to ASCII case)
// and saved whole as one image in the save file.
//
// Image layout: u32 total size, u32 node count c, c records {name 20 bytes, u32 byte size, u32
// offset of the bits from the image start}, then the bits. Bit i of a node is bit i mod 8 of
// byte i / 8 (the same as bit i mod 32 of little-endian word i / 32).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ReadMessageNode {
  std::string name;              // at most 20 bytes (the stored field's width)
  std::vector<uint8_t> bits;     // byte size = bits.size(); capacity = 8 x that
  uint32_t BitCapacity() const { return static_cast<uint32_t>(bits.size()) * 8; }
};

class CReadMessageIndex {
 public:
  static constexpr size_t kNameSize = 20;
  static constexpr size_t kRecordSize = 28;
  // Message counts above this are refused: the count comes from a script header.
  static constexpr uint32_t kMaxMessages = 1u << 20;

  // A count of 0 leaves no node current (reads false, marks nothing) and returns true. Otherwise
  // the script's node becomes current, made (zeroed, (count / 32) x 4 + 4 bytes) or grown to
  // that size. False for a count above the limit (no node current then).
  bool Register(std::string_view scriptName, uint32_t messageCount);
  // Bit i of the current node; false (and nothing written) without a current node or beyond
  // its capacity.
  bool IsRead(uint32_t i) const;
  void SetRead(uint32_t i);

  // 8 + 28 x nodes + the sum of the nodes' byte sizes.
  uint32_t SavedSize() const;
  // The whole image.
  std::vector<uint8_t> Save() const;
  // Replaces the index with the image's nodes. False (and the index left empty) when the image
  // is damaged: a total size of 0 or beyond the bytes given, records or bits beyond the total,
  // an empty name. Nodes are sorted afterwards; of two with the same name the first is kept.
  // No node is current until the next Register.
  bool Load(std::span<const uint8_t> image);
  void Clear();

  size_t NodeCount() const { return nodes_.size(); }
  const ReadMessageNode* Node(size_t i) const { return i < nodes_.size() ? nodes_[i].get() : nullptr; }
  const ReadMessageNode* Current() const { return current_; }
  // Bisecting search by name; null when absent.
  ReadMessageNode* Find(std::string_view scriptName) const;

 private:
  std::vector<std::unique_ptr<ReadMessageNode>> nodes_;  // in name order
  ReadMessageNode* current_ = nullptr;
};
