#pragma once
// The slot list the save and load screens share: ten slots a page with their thumbnails, time
// stamps, texts and the newest slot's badge, the page tabs, the back button, and the question
// view that shows one slot's details with yes and no. The two screens differ in the pages they
// have, the pictures they show, which rows may be chosen and what yes does.

#include <array>
#include <cstdint>

#include "panels/cell_descriptor.h"
#include "screens/system_screen.h"

// The mode that shows a title line and two text lines per slot.
constexpr int32_t SlotTitleMode = 6;

// What sets one slot list apart from the other.
struct SlotListKind {
  int32_t pages;           // 6 with the quick saves' page, else 5
  const char* background;  // the list's picture
  int32_t workHeight;      // of the work surface holding the rows and the looks
  bool emptyRows;          // rows of empty slots are drawn and may be chosen
};

class CSlotListScreen : public CSystemScreen {
 public:
  static constexpr int32_t kRows = 10;
  static constexpr int32_t kFirstTab = 10;
  static constexpr int32_t kBack = 15;
  static constexpr int32_t kSixthTab = 16;
  static constexpr int32_t kYes = 17;
  static constexpr int32_t kNo = 18;
  static constexpr int32_t kButtons = 19;
  static constexpr int32_t kMaxSlots = 60;
  enum View : int32_t { ViewNone = 0, ViewList = 1, ViewQuestion = 2 };

  CSlotListScreen(PanelHost& host, SystemScreenHost& screens, const SlotListKind& kind);

  bool Open() override;
  void OnOpening() override;
  int32_t FilterButton(int32_t button) override;
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, const SurfacePoint* point) override;
  void OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageUpPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageUpReleased(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageDownPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageDownReleased(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnButton(int32_t button) override;
  void DrawButtonNormal(int32_t button, int32_t sound) override;
  void DrawButtonHover(int32_t button, int32_t sound) override;
  void DrawButtonPressed(int32_t button, int32_t sound) override;

  // Builds the page in the composition and fades it in.
  void Compose();
  // The row of a slot into the work surface: its background, and for a used slot its thumbnail,
  // the badge when it is the newest, its time stamp and texts.
  void DrawSlotRow(int32_t slot);

  int32_t CurrentView() const { return m_view; }
  int32_t CurrentPage() const { return m_page; }
  int32_t ChosenSlot() const { return m_chosenSlot; }
  int32_t NewestSlot() const { return m_newestSlot; }
  bool IsUsed(int32_t slot) const;
  int32_t SlotCount() const { return m_kind.pages * kRows; }
  // The tab of page p.
  static int32_t TabOfPage(int32_t page) { return page < 5 ? kFirstTab + page : kSixthTab; }

 protected:
  // Surface slots.
  static constexpr int32_t kCanvas = 0;
  static constexpr int32_t kBackground = 1;
  static constexpr int32_t kParts = 2;
  static constexpr int32_t kSheet = 3;
  static constexpr int32_t kWork = 4;
  static constexpr int32_t kBefore = 5;
  static constexpr int32_t kComposition = 6;
  static constexpr int32_t kPageZero = 7;
  static constexpr int32_t kQuestion = 8;
  static constexpr int32_t kSecondQuestion = 9;
  static constexpr int32_t kSavedList = 10;
  // The application surface kind of the screen manager's page 0.
  static constexpr int32_t kPageZeroKind = 4;

  // The screen's own pictures beyond the list's: slots 7, 8 and 9.
  virtual void LoadOwnPictures() = 0;
  // What the work surface holds below the looks (the save screen's preview of the game).
  virtual void ComposeBelowLooks() {}
  // The question of the chosen slot over the composition: its picture, thumbnail, and the slot
  // (or -1, the running game) whose time stamp and texts it shows.
  virtual void DrawQuestion() = 0;
  // Yes in the question view.
  virtual void OnYes() = 0;

  // The question's picture blended over the composition and the details of `textSlot` with the
  // thumbnail cell `thumbnail`, yes in its hover look and no normal, then faded in.
  void ShowQuestion(int32_t pictureSlot, const CellDescriptor& thumbnail, int32_t textSlot);
  // Back to the list kept in the saved-list slot, as it was when the row was chosen.
  void ReturnToList();
  // Sets the used flag and the newest slot after a save, redrawing the rows that change into
  // the saved list.
  void MarkSaved(int32_t slot);
  void RestoreCursorAndMenu();

  const CellDescriptor& Look(int32_t row, int32_t button) const;
  CellDescriptor& Look(int32_t row, int32_t button);
  int32_t RowOf(int32_t slot) const { return slot % kRows; }
  bool IsCurrentTab(int32_t button) const;

  SlotListKind m_kind;
  int32_t m_view = ViewNone;
  int32_t m_page = 0;
  int32_t m_chosenSlot = -1;
  std::array<uint8_t, kMaxSlots> m_used{};
  int32_t m_newestSlot = -1;
  std::array<CellDescriptor, 4 * kButtons> m_looks{};
  std::array<CellDescriptor, kRows> m_rowCells{};
  std::array<CellDescriptor, kRows> m_badgeCells{};
  // One per slot; the save screen's last one is the preview of the running game.
  std::array<CellDescriptor, kMaxSlots + 1> m_thumbnailCells{};

 private:
  void ComposeLooks();
  // The list's composition: the background, the rows in their normal looks, the tabs with the
  // current page's pressed, and back.
  void DrawListInto(int32_t target, int32_t page);
  void DrawSlotDetails(int32_t target, int32_t dateX, int32_t dateY, int32_t slot);
  void DrawShadowedText(int32_t target, int32_t x, int32_t y, const std::string& text);
  void ChangePage(int32_t page);
  int32_t NextPage() const { return (m_page + 1) % m_kind.pages; }
  int32_t PreviousPage() const { return (m_page + m_kind.pages - 1) % m_kind.pages; }
  // The normal, hover or pressed look of a button onto the screen.
  void DrawLook(int32_t button, int32_t look);
  bool DrawsInView(int32_t button) const;
  void SetNavigationTable();
  void PageKeyReleased();
};
