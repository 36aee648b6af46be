#pragma once
// System screen 5: the message backlog, five finished blocks at a time with voice replay.
//
// The entries are message window 0's finished blocks (at most the newest 100), numbered from 0,
// the oldest; the screen opens on the newest, alone in the top row. Each row has a voice plate
// when its entry has a voice, and a scroll bar (up arrow, track with a thumb, down arrow) moves
// through the entries by one, by five or by dragging. Looping sound effects are silent while the
// screen is open. The screen waits for input only: nothing of it runs on the clock, so the loop
// sleeps while the player reads.

#include <array>
#include <cstdint>

#include "panels/cell_descriptor.h"
#include "screens/system_screen.h"

class CBacklogScreen : public CSystemScreen {
 public:
  static constexpr int32_t kRows = 5;
  static constexpr int32_t kMaxEntries = 100;
  static constexpr int32_t kThumbX = 728;
  static constexpr int32_t kThumbTop = 33;
  static constexpr int32_t kThumbTravel = 438;
  // The buttons of the hit mask "bl_s.GGD": the plates of rows 0..4, then the scroll bar.
  static constexpr int32_t kUpArrow = 5;
  static constexpr int32_t kTrack = 6;
  static constexpr int32_t kDownArrow = 7;

  CBacklogScreen(PanelHost& host, SystemScreenHost& screens);

  // The top of row r (0..4).
  static constexpr int32_t RowY(int32_t r) { return 28 + 112 * r; }

  bool Open() override;
  void OnOpening() override;
  void OnCloseRequested() override;
  int32_t FilterButton(int32_t button) override;
  void OnLButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnMouseMove(uint32_t flags, const SurfacePoint* point) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, const SurfacePoint* point) override;
  void OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnUpPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnDownPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageUpPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageDownPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnHomeReleased(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnEndReleased(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnButton(int32_t button) override;
  void DrawButtonNormal(int32_t button, int32_t sound) override;
  void DrawButtonHover(int32_t button, int32_t sound) override;
  void DrawButtonPressed(int32_t button, int32_t sound) override;

  // The rows and the scroll bar into the target slot; the thumb in `thumbCell`'s look, the
  // arrows in their normal look plus the offsets, and, while dragging, the thumb at the given
  // position's height (clamped to the track) instead of where `first` puts it.
  void DrawPage(int32_t targetSlot, int32_t thumbCell, int32_t upOffset, int32_t downOffset,
                const SurfacePoint* dragPosition);
  void Close();
  bool HasVoice(int32_t entry);

  // ---- Members, in order (after those of CPanel) ------------------------------------------
  int32_t m_first = 0;
  int32_t m_count = 0;
  uint8_t m_trackPressed = 0;
  CellDescriptor m_backdropCell{};
  std::array<CellDescriptor, kRows> m_plateCells{};
  SurfacePoint m_thumb{kThumbX, kThumbTop};
  SurfacePoint m_dragPoint{};
  uint8_t m_dragging = 0;

 private:
  // The thumb's top where `first` puts it.
  int32_t ThumbY() const;
  // The height of thumb cell 1.
  int32_t ThumbHeight() const;
  // The character number of an entry modulo the 15 plate sets (0 for an entry that cannot be
  // read).
  int32_t PlateSet(int32_t entry);
  // One look (normal, hover, pressed) of a button onto the screen, with its sound.
  void DrawLook(int32_t button, int32_t look, int32_t sound);
  // An arrow pressed and let go, as a click on it would: pressed look, step, normal look.
  void PlayThrough(int32_t button);
  // The newest entry (or none) is at the top: the wheel's next step towards it closes the screen.
  bool AtNewest() const;
};
