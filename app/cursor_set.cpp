/*
 * Keeps the cursor slots and decides which one is on screen. An override goes before the base
 * cursor, and a temporary cursor changes neither, so Restore can find its way back. Requests for
 * an empty slot are ignored, which leaves the present cursor showing.
 */
#include "app/cursor_set.h"

#include <vector>

#include "app/data_access.h"
#include "platform/cursor.h"

namespace {
// The system cursor of a slot of the system table (0..13), in the table's order.
plat::CursorRef SystemCursorOfSlot(int slot) {
  using K = plat::SystemCursorKind;
  static constexpr K kSlots[CCursorSet::kSystemSlots] = {
      K::Wait,   K::UpArrow, K::SizeWE, K::SizeNWSE, K::SizeNS, K::SizeNESW, K::SizeAll,
      K::SizeAll, K::No,     K::Arrow,  K::IBeam,    K::Cross,  K::Arrow,    K::AppStarting};
  if (slot < 0 || slot >= CCursorSet::kSystemSlots) return nullptr;
  return plat::SystemCursor(kSlots[slot]);
}
}  // namespace

struct CCursorSet::Slots {
  std::array<plat::CursorRef, kSlotCount> handles;
  plat::CursorRef shown;  // keeps the cursor on screen alive while its slot is replaced
};

CCursorSet::CCursorSet() : slots_(std::make_unique<Slots>()) {
  for (int i = 0; i < kSystemSlots; ++i) slots_->handles[i] = SystemCursorOfSlot(i);
}

// Defined here because unique_ptr needs the complete Slots type to delete it.
CCursorSet::~CCursorSet() = default;

int CCursorSet::SlotOf(int64_t number) {
  // Numbers below -14 would give a negative slot; they name none.
  if (number < -kSystemSlots) return kNoSlot;
  return static_cast<int>((number + kSystemSlots) % kSlotCount);
}

bool CCursorSet::HasSlot(int slot) const {
  return slot >= 0 && slot < kSlotCount && slots_->handles[slot] != nullptr;
}

bool CCursorSet::LoadFromBytes(int number, const uint8_t* data, size_t size) {
  const int slot = SlotOf(number);
  if (slot == kNoSlot || !data || size == 0) return false;
  plat::CursorRef cursor = plat::CursorFromBytes(data, size);
  // Bytes that give no cursor leave the slot's old one in place.
  if (!cursor) return false;
  slots_->handles[slot] = std::move(cursor);
  // The slot now holds another cursor, so what referred to the old one is reset: the base goes to
  // slot 1 and the override is dropped. Clearing current_ lets the next Apply show the new cursor
  // instead of skipping it as already shown.
  if (base_ == slot) base_ = 1;
  if (override_ == slot) override_ = -1;
  if (current_ == slot) current_ = -1;
  return true;
}

bool CCursorSet::Load(int number, const std::string& name) {
  if (SlotOf(number) == kNoSlot) return false;
  std::vector<uint8_t> bytes;
  if (!LoadOtherDataEntry(name, bytes)) return false;
  return LoadFromBytes(number, bytes.data(), bytes.size());
}

void CCursorSet::ShowSlot(int slot) {
  slots_->shown = slots_->handles[slot];
  if (slots_->shown) plat::SetCursor(slots_->shown);
  current_ = slot;
}

void CCursorSet::Apply(int slot) {
  if (!HasSlot(slot) || slot == current_) return;
  ShowSlot(slot);
}

void CCursorSet::SetBase(int number) {
  const int slot = SlotOf(number);
  if (!HasSlot(slot)) return;
  override_ = -1;
  base_ = slot;
  Apply(slot);
}

void CCursorSet::SetOverride(int number) {
  const int slot = SlotOf(number);
  if (!HasSlot(slot)) return;
  override_ = slot;
  Apply(slot);
}

void CCursorSet::ShowTemporary(int number) {
  const int slot = SlotOf(number);
  if (!HasSlot(slot)) return;
  // Goes past Apply, so base and override stay as they are and the cursor is set even if it is the
  // current one.
  ShowSlot(slot);
}

void CCursorSet::Restore() {
  // Slot 0 is a valid override; only a negative value means none.
  const int slot = override_ >= 0 ? override_ : base_;
  if (HasSlot(slot)) ShowSlot(slot);
}

void CCursorSet::ClearOverride() {
  const int old = override_;
  override_ = -1;
  // If a temporary cursor is covering the override, it stays until Restore is called.
  if (old >= 0 && old == current_) Restore();
}
