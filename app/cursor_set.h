#pragma once
// The mouse cursors: 14 system cursors (slots 0..13) and up to 32 cursors loaded from the "DATA"
// data set (slots 14..45), with a base cursor, an override and temporary cursors. Cursor numbers
// as scripts give them map to slots by (number + 14) mod 46: -14..-1 are the system cursors,
// 0..31 the loadable ones, 32..45 wrap to the system ones; numbers below -14 name no slot.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CCursorSet {
 public:
  static constexpr int kSlotCount = 46;
  static constexpr int kSystemSlots = 14;
  static constexpr int kNoSlot = -1;

  CCursorSet();
  virtual ~CCursorSet();

  // Slot of a cursor number, or kNoSlot.
  static int SlotOf(int64_t number);

  bool Load(int number, const std::string& name);           // from the "DATA" data set
  bool LoadFromBytes(int number, const uint8_t* data, size_t size);  // .cur or .ani bytes
  void SetBase(int number);
  void SetOverride(int number);
  void ShowTemporary(int number);
  void Restore();
  void ClearOverride();
  void Apply(int slot);

  bool HasSlot(int slot) const;
  int Base() const { return base_; }
  int Override() const { return override_; }
  int Current() const { return current_; }

 private:
  struct Slots;
  void ShowSlot(int slot);
  std::unique_ptr<Slots> slots_;
  int base_ = 1;
  int override_ = -1;
  int current_ = -1;
};
