// The panel's surface slots and its hit mask.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/message_box.h"
#include "panels/panel.h"
#include "panels/panel_host.h"
#include "platform/cp932.h"

namespace {

// Application surface kinds a slot may be bound to.
constexpr int32_t kKindCanvas = 0;
constexpr int32_t kKindThumbnails = 1;
constexpr int32_t kKindWindowPicture = 3;
constexpr int32_t kKindFirstPage = 4;
constexpr int32_t kKindLast = 11;

bool IsSlot(int32_t slot) { return slot >= 0 && slot < CPanel::kSlotCount; }

}  // namespace

// Null covers both a number out of range and an empty slot, so callers need only one test.
CSurface* CPanel::SlotSurface(int32_t slot) const {
  return IsSlot(slot) ? m_slots[static_cast<size_t>(slot)].surface : nullptr;
}

bool CPanel::IsOnScreen(int32_t slot) const {
  if (!IsSlot(slot)) return false;
  const int32_t tag = m_slots[static_cast<size_t>(slot)].tag;
  return tag == kKindCanvas || tag == kKindWindowPicture;
}

// The slot number is not checked here, so callers test it with IsSlot first. Borrowed surfaces are
// merely forgotten. The tag stays as it was, which does no harm because deleting the null left
// here does nothing.
void CPanel::DropSlot(int32_t slot) {
  SurfaceSlot& s = m_slots[static_cast<size_t>(slot)];
  // A snapshot was made for this panel alone: rebinding its slot must not leak it.
  if (s.tag == SurfaceSlot::kOwned || s.tag == SurfaceSlot::kSnapshot) delete s.surface;
  s.surface = nullptr;
}

bool CPanel::CreateSurface(int32_t slot, int32_t width, int32_t height) {
  if (!IsSlot(slot) || width <= 0 || height <= 0) return false;
  DropSlot(slot);
  auto surface = std::make_unique<CSurface>();
  // The local pointer frees a half-built surface on failure. The slot was emptied before, so it
  // then holds nothing rather than its former picture.
  if (!surface->Create32(width, height) || !surface->CreateAlphaPlane(width, height, true))
    return false;
  surface->Fill(0, 0, 0, 0);
  m_slots[static_cast<size_t>(slot)] = {surface.release(), SurfaceSlot::kOwned};
  return true;
}

bool CPanel::BindAppSurface(int32_t slot, int32_t kind) {
  if (!IsSlot(slot)) return false;
  DropSlot(slot);
  SurfaceSlot& s = m_slots[static_cast<size_t>(slot)];
  // The slot has already been dropped, so an unknown kind also leaves it empty.
  if (kind < kKindCanvas || kind > kKindLast) return false;
  switch (kind) {
    case kKindCanvas: s.surface = m_host->ScreenCanvas(); break;
    case kKindThumbnails: s.surface = m_host->ThumbnailSheet(); break;
    case SurfaceSlot::kSnapshot: s.surface = m_host->Snapshot().release(); break;
    case kKindWindowPicture: s.surface = m_host->MessageWindowPicture(0); break;
    // Kinds 4 to 11 select pages 0 to 7: kind 6 asks for page 2.
    default: s.surface = m_host->Page(kind - kKindFirstPage); break;
  }
  // The kind doubles as the ownership tag: DropSlot deletes a snapshot but leaves the host's own
  // surfaces alone.
  s.tag = kind;
  return s.surface != nullptr;
}

// The caller keeps ownership, so the surface must outlive its binding.
bool CPanel::BindSurface(int32_t slot, CSurface* surface) {
  if (!IsSlot(slot) || !surface) return false;
  DropSlot(slot);
  m_slots[static_cast<size_t>(slot)] = {surface, SurfaceSlot::kCaller};
  return true;
}

bool CPanel::LoadPicture(int32_t slot, const char* name) {
  if (!IsSlot(slot) || !name) return false;
  DropSlot(slot);
  // Loaded quietly because the panel shows its own message below, with the CP932 name converted to
  // the UTF-8 that the message box expects.
  std::unique_ptr<CSurface> picture = m_host->LoadPicture(name, true);
  if (!picture) {
    m_host->ShowMessageBox(plat::Cp932ToUtf8Lossy(name) + " の読み込みに失敗しました。",
                           msgbox::Ok);
    return false;
  }
  m_slots[static_cast<size_t>(slot)] = {picture.release(), SurfaceSlot::kOwned};
  return true;
}

bool CPanel::FillSlot(int32_t slot, uint8_t blue, uint8_t green, uint8_t red, uint8_t fourth) {
  CSurface* s = SlotSurface(slot);
  if (!s) return false;
  s->Fill(blue, green, red, fourth);
  return true;
}

std::vector<uint8_t> CPanel::LoadMask(const char* name) {
  if (!name) return {};
  std::unique_ptr<CSurface> picture = m_host->LoadGgd(name);
  if (!picture || !picture->Is8()) return {};
  // The mask always has the full fixed size: a smaller picture leaves zeros to the right and
  // below, a larger one is cropped. An empty vector therefore means only that loading failed.
  std::vector<uint8_t> mask(static_cast<size_t>(kMaskWidth) * kMaskHeight, 0);
  const int32_t rows = std::min(picture->Height(), kMaskHeight);
  const size_t columns = static_cast<size_t>(std::min(picture->Width(), kMaskWidth));
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(mask.data() + static_cast<size_t>(r) * kMaskWidth, picture->Row(r), columns);
  return mask;
}

bool CPanel::LoadHitMask(const char* name) {
  m_hitMask.clear();
  m_hitMask.shrink_to_fit();
  m_hitMask = LoadMask(name);
  return !m_hitMask.empty();
}

// Unlike a failed load, which leaves the mask empty, this leaves a full-size mask whose every byte
// is NoButton cut to eight bits.
void CPanel::ClearHitMask() {
  m_hitMask.assign(static_cast<size_t>(kMaskWidth) * kMaskHeight, static_cast<uint8_t>(NoButton));
}
