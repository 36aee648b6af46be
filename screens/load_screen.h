#pragma once
// System screen 2: the load screen, slots 0..59 in six pages (the sixth the quick saves). Yes
// in the question loads the chosen slot and closes the screen.

#include "screens/slot_list_screen.h"

class CLoadScreen : public CSlotListScreen {
 public:
  CLoadScreen(PanelHost& host, SystemScreenHost& screens);

  bool Open() override;
  void OnCloseRequested() override;

  // Loads the chosen slot and resumes the game from it.
  void LoadSlot();

  // Set when the screen has loaded a slot; the stack clears it when it becomes empty.
  bool WasGameLoaded() const { return m_gameLoaded != 0; }
  void ClearGameLoaded() { m_gameLoaded = 0; }

 protected:
  void LoadOwnPictures() override;
  void DrawQuestion() override;
  void OnYes() override;

  uint8_t m_gameLoaded = 0;
};
