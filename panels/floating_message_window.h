#pragma once
// The floating message window: the skinned pop-up with up to 32 icon items, each a cell of one
// icon picture (a grid of square cells) at a position of its own. Scripts address it with window
// numbers of 5 or more.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/game_rect.h"
#include "panels/skin_wnd.h"

class CFloatingMessageWindow : public CSkinWnd {
 public:
  static constexpr int kItemCount = 32;
  static constexpr int kLabelCount = 32;

  struct FloatingItem {
    uint8_t used = 0;
    uint8_t state = 0;
    uint8_t iconCell = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    GameRect rect{};
  };
  struct LabelRecord {
    std::string text;
    GameRect rect{};
    int32_t first = 0;
    int32_t second = 0;
  };

  explicit CFloatingMessageWindow(SkinWndHost& host);
  ~CFloatingMessageWindow() override;

  // The old icon picture goes; the named one loads (a missing one is reported by the picture
  // set). False, with no picture and a cell size of 0, when it cannot be loaded.
  bool SetIconPicture(const std::string& name, uint8_t cellSize);
  // Item numbers below 32: used, its icon cell (the value's low byte) and position; others
  // change nothing. An open window draws its items again.
  void SetItem(uint8_t item, int32_t iconCell, int32_t x, int32_t y);
  // The hover state ends when the game is deactivated (only while the window is open).
  void ResetHover();

  const CSurface* IconPicture() const { return m_iconPicture.get(); }
  uint8_t IconCellSize() const { return m_iconCellSize; }
  const FloatingItem& Item(int index) const { return m_items[static_cast<size_t>(index)]; }
  int32_t HoverIndex() const { return m_hoverIndex; }

 protected:
  bool OnButtonDownHook(uint32_t flags, int x, int y) override;
  void OnButtonUpHook(uint32_t flags, int x, int y) override;
  // Every used item's icon cell drawn over the skin on the back surface.
  void OnBackRefreshed() override;

 private:

  int32_t m_resultMode = 0;
  std::unique_ptr<CSurface> m_iconPicture;
  uint8_t m_iconCellSize = 0;
  std::array<FloatingItem, kItemCount> m_items{};
  uint8_t m_itemCount = 0;
  uint8_t m_modes[3] = {0, 0, 1};
  uint8_t m_highlightBar = 0;
  int32_t m_hoverIndex = -1;
  int32_t m_resultVariable = -1;
  int32_t m_keyboardSelection = -1;
  uint8_t m_capture = 0;
  std::array<LabelRecord, kLabelCount> m_labels{};
  uint8_t m_labelCount = 0;
};
