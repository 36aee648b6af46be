#pragma once
// System screen 1: the save screen, slots 0..49 in five pages. Yes in the question writes the
// running game into the chosen slot and returns to the list with the row brought up to date.

#include "screens/slot_list_screen.h"

class CSaveScreen : public CSlotListScreen {
 public:
  CSaveScreen(PanelHost& host, SystemScreenHost& screens);

  void OnCloseRequested() override;

  // Writes the running game into the chosen slot.
  void SaveSlot();

  // The preview of the running game, the last thumbnail cell.
  static constexpr int32_t kPreviewCell = 50;

 protected:
  void LoadOwnPictures() override;
  void ComposeBelowLooks() override;
  void DrawQuestion() override;
  void OnYes() override;

  bool m_scenarioThumbnail = false;
};
