// The panel's blits, picture cells, button looks, captions and fades.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "panels/panel.h"
#include "panels/panel_host.h"

namespace {

// The two blit modes, also stored in CellDescriptor::mode. DrawSurface refuses any other value, so
// a cell carrying one draws nothing wherever it is used.
constexpr int32_t kCopy = 0;
constexpr int32_t kBlend = 1;
constexpr int32_t kCanvasSlot = 0;
constexpr int32_t kMaxEffectSpeed = 100;

}  // namespace

// Every slot-to-slot blit of the panel ends here through Blit, so mode handling and dirty marking
// sit in one place.
bool CPanel::DrawSurface(int32_t mode, const CSurface& source, const GameRect& rect,
                         CSurface& target, SurfacePoint at, bool onScreen) {
  if (mode != kCopy && mode != kBlend) return false;
  // Clip works on copies because it is only asked whether anything is left to draw. The copy calls
  // and the dirty rectangle below still need the unclipped point and rectangle.
  SurfacePoint clippedAt = at;
  GameRect clipped = rect;
  if (!target.Clip(clippedAt, source, clipped)) return false;
  if (mode == kCopy) {
    // The alpha plane travels with the pixels only when both surfaces have one; otherwise the
    // plain copy is used.
    if (source.HasAlphaPlane() && target.HasAlphaPlane())
      target.CopyWithPlane(at, source, rect);
    else
      target.CopyRect(at, source, rect);
  } else if (source.HasAlphaPlane()) {
    target.CopyAlpha(at, source, rect, nullptr, m_host->Settings().MmxPresent != 0);
  } else {
    target.CopyRect(at, source, rect);
  }
  // The size asked for from the destination point, as the repaint wants it, not the clipped one.
  if (onScreen)
    AddDirty(rectutil::FromSize(at.x, at.y, rect.right - rect.left, rect.bottom - rect.top));
  return true;
}

// Turns position and size into edges: x 10, y 20, width 30, height 40 gives the rectangle 10, 20,
// 40, 60. An empty slot on either side answers false before anything is touched.
bool CPanel::Blit(int32_t mode, int32_t sourceSlot, int32_t x, int32_t y, int32_t width,
                  int32_t height, int32_t targetSlot, int32_t tx, int32_t ty) {
  const CSurface* source = SlotSurface(sourceSlot);
  CSurface* target = SlotSurface(targetSlot);
  if (!source || !target) return false;
  return DrawSurface(mode, *source, rectutil::FromSize(x, y, width, height), *target, {tx, ty},
                     IsOnScreen(targetSlot));
}

bool CPanel::BlitCell(int32_t targetSlot, const CellDescriptor& cell) {
  return Blit(cell.mode, cell.sourceSlot, cell.srcX, cell.srcY, cell.width, cell.height,
              targetSlot, cell.destX, cell.destY);
}

// The cell's own destX and destY are ignored, so one descriptor can be drawn at several places
// without being changed.
bool CPanel::BlitCellAt(const CellDescriptor& cell, int32_t targetSlot, int32_t x, int32_t y) {
  return Blit(cell.mode, cell.sourceSlot, cell.srcX, cell.srcY, cell.width, cell.height,
              targetSlot, x, y);
}

bool CPanel::BlitPoints(int32_t mode, int32_t sourceSlot, SurfacePoint source, SurfacePoint size,
                        int32_t targetSlot, int32_t x, int32_t y) {
  return Blit(mode, sourceSlot, source.x, source.y, size.x, size.y, targetSlot, x, y);
}

bool CPanel::DrawCell(int32_t targetSlot, int32_t mode, int32_t sourceSlot, int32_t number) {
  // Slot 0 passes this test when it is bound, but GetCell still refuses it as a source, so the
  // canvas can be the target here and not the picture.
  if (!SlotSurface(targetSlot) || !SlotSurface(sourceSlot)) return false;
  CellDescriptor cell;
  if (!GetCellAndSet(cell, mode, sourceSlot, number)) return false;
  return BlitCell(targetSlot, cell);
}

bool CPanel::BlitScaled(int32_t sourceSlot, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t targetSlot, int32_t tx, int32_t ty, int32_t targetWidth,
                        int32_t targetHeight) {
  const CSurface* source = SlotSurface(sourceSlot);
  CSurface* target = SlotSurface(targetSlot);
  if (!source || !target) return false;
  // The reduction goes from one temporary picture into a second of the same size (never onto
  // itself); a target size beyond the source's is cut to it, as one picture would cut it.
  CSurface taken, reduced;
  // Both temporaries have the source rectangle's size. Reducing 800 x 600 to 160 x 120 fills only
  // the top left 160 x 120 of the second one, and only that part is copied on. If either cannot be
  // created, the target is left as it was.
  if (!taken.Create32(width, height) || !reduced.Create32(width, height)) return false;
  taken.CopyRect({0, 0}, *source, rectutil::FromSize(x, y, width, height));
  reduced.StretchFrom(taken, {0, 0, width, height}, {0, 0, targetWidth, targetHeight});
  target->CopyRect({tx, ty}, reduced, {0, 0, targetWidth, targetHeight});
  return true;
}

bool CPanel::GetCell(CellDescriptor& cell, int32_t slot, int32_t number) const {
  // Slot 0 is the screen: it is drawn onto, never read as a picture.
  if (slot == kCanvasSlot) return false;
  const CSurface* picture = SlotSurface(slot);
  if (!picture) return false;
  const PictureCell* c = picture->Cell(number);
  // Stands in for a number the picture has no cell for, so the caller gets true and an empty
  // rectangle instead of a null pointer to handle.
  const PictureCell none{};
  if (!c) c = &none;
  cell = {kCopy, c->destX, c->destY, c->srcX, c->srcY, c->width, c->height, slot};
  return true;
}

bool CPanel::GetCellAndSet(CellDescriptor& cell, int32_t mode, int32_t slot,
                           int32_t number) const {
  // The mode has to be set after GetCell, which overwrites the whole descriptor and leaves kCopy
  // in it.
  if (!GetCell(cell, slot, number)) return false;
  cell.mode = mode;
  return true;
}

void CPanel::SetPart(CellDescriptor& cell, int32_t mode, int32_t sourceSlot, int32_t srcX,
                     int32_t srcY, int32_t width, int32_t height, int32_t destX, int32_t destY) {
  // The descriptor holds the destination before the source, while the parameters come source
  // first. Keep this order when either side changes, as all the values are plain integers and the
  // compiler would not notice a swap.
  cell = {mode, destX, destY, srcX, srcY, width, height, sourceSlot};
}

void CPanel::FillCellFromPoints(CellDescriptor& cell, int32_t mode, int32_t sourceSlot,
                                SurfacePoint source, SurfacePoint size, SurfacePoint dest) {
  SetPart(cell, mode, sourceSlot, source.x, source.y, size.x, size.y, dest.x, dest.y);
}

bool CPanel::SetButtonImages(ButtonStateImages& record, int32_t backgroundSlot,
                             int32_t pictureSlot, int32_t normalCell, int32_t hoverCell,
                             int32_t pressedCell, int32_t disabledCell) {
  std::array<ButtonLookSource, ButtonStateImages::kLooks> looks;
  const int32_t cells[] = {normalCell, hoverCell, pressedCell, disabledCell};
  // The array order fixes the look indices: 0 normal, 1 hover, 2 pressed, 3 disabled. It has four
  // entries, so kLooks must not grow beyond that without extending it.
  for (size_t i = 0; i < looks.size(); ++i) looks[i] = {backgroundSlot, pictureSlot, cells[i], 1};
  return SetButtonImagesAt(record, looks);
}

bool CPanel::SetButtonImagesAt(
    ButtonStateImages& record,
    const std::array<ButtonLookSource, ButtonStateImages::kLooks>& looks) {
  for (size_t i = 0; i < looks.size(); ++i) {
    // A skipped look keeps what the record already held, so several calls can fill one record step
    // by step.
    if (looks[i].cell == -1) continue;
    record.sources[i] = {looks[i].backgroundSlot, looks[i].pictureSlot, looks[i].cell, 1};
  }
  return true;
}

// Example: with m_layoutHeight at 40, three set looks of 100 x 30 go to (0, 40), (100, 40) and
// (200, 40). Afterwards m_layoutHeight is 70 and m_layoutWidth at least 300, so the next button
// starts at row 70. A row never wraps.
bool CPanel::DrawFourParts(int32_t workSlot, ButtonStateImages& record) {
  int32_t x = 0;
  int32_t rowHeight = 0;
  const int32_t y = m_layoutHeight;
  for (size_t i = 0; i < record.sources.size(); ++i) {
    const ButtonLookSource& look = record.sources[i];
    if (!look.set) continue;
    CellDescriptor cell;
    GetCell(cell, look.pictureSlot, look.cell);
    const SurfacePoint size{cell.width, cell.height};
    // The background is taken where the button stands on the screen.
    if (look.backgroundSlot != -1 &&
        !BlitPoints(kCopy, look.backgroundSlot, {cell.destX, cell.destY}, size, workSlot, x, y))
      return false;
    // Blended over the background just copied to the same place; with background slot -1 it is
    // blended over whatever the work slot holds there.
    if (!BlitPoints(kBlend, look.pictureSlot, {cell.srcX, cell.srcY}, size, workSlot, x, y))
      return false;
    // The destination stays the button's screen position while the source becomes the work slot.
    // The mode is kCopy because the blending is already done, so showing the look later takes a
    // single copy.
    record.looks[i] = {kCopy, cell.destX, cell.destY, x, y, cell.width, cell.height, workSlot};
    // Advances only after a drawn look, so unset looks leave no gap. The sum is made in 64 bits to
    // keep it from overflowing before it is brought back to 32.
    x = rectutil::Saturate(int64_t{x} + cell.width);
    rowHeight = std::max(rowHeight, cell.height);
  }
  // The width is that of the widest row so far, the height the sum of all rows. Both change only
  // once the whole button is composed.
  m_layoutWidth = std::max(m_layoutWidth, x);
  m_layoutHeight = rectutil::Saturate(int64_t{m_layoutHeight} + rowHeight);
  return true;
}

bool CPanel::DrawText(int32_t slot, int32_t x, int32_t y, const char* text, int32_t spacing,
                      int32_t height, uint32_t colour, bool bold) {
  CSurface* surface = SlotSurface(slot);
  if (!surface || !text) return false;
  GameRect out{};
  // The host reports the area it drew in `out`; when it fails, the dirty rectangle is not
  // extended.
  if (!m_host->DrawTextOnSurface(surface, x, y, text, spacing, height, colour, bold, &out))
    return false;
  // The flag stays as it was: the caption is shown by the flush of the blit that brings it on
  // screen.
  ExtendDirty(out);
  return true;
}

uint32_t CPanel::ScaleByEffectSpeed(uint32_t duration) const {
  // The byte comes from the save file: above 100 the scaled time would wrap to hours.
  const int speed = std::clamp(m_host->EffectSpeed(), 0, kMaxEffectSpeed);
  // Speed 75 turns 400 ms into 25 x 400 / 100 = 100 ms, and speed 100 gives 0. The product is
  // 64-bit because 100 times a long duration may not fit in 32 bits; the division rounds down, so
  // short times can also become 0.
  return static_cast<uint32_t>(uint64_t(kMaxEffectSpeed - speed) * duration / kMaxEffectSpeed);
}

bool CPanel::FadeFromSlot(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height,
                          int32_t tx, int32_t ty, uint32_t duration, int32_t noSkip) {
  const CSurface* source = SlotSurface(slot);
  if (!source) return false;
  const uint32_t scaled = ScaleByEffectSpeed(duration);
  // Where the cross-fade cannot run (no page shown yet, no canvas) the picture still arrives.
  if (scaled == 0 || !m_host->CrossFadeSurface(source, x, y, width, height, tx, ty, scaled,
                                               noSkip)) {
    // Blit only marks the area dirty; the Flush right after it passes that on for repainting now,
    // not at the next update. The answer is true on either path, and false only for an empty slot.
    Blit(kCopy, slot, x, y, width, height, kCanvasSlot, tx, ty);
    Flush();
  }
  return true;
}
