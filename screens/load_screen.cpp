#include "screens/load_screen.h"

namespace {

constexpr SlotListKind kLoadList{6, "LOAD_b.ggp", 1400, false};
constexpr const char* kQuestionPicture = "LOAD_k.ggp";
constexpr const char* kClickSound = "TITLE01";
constexpr uint32_t kCloseFadeMs = 400;

}  // namespace

CLoadScreen::CLoadScreen(PanelHost& host, SystemScreenHost& screens)
    : CSlotListScreen(host, screens, kLoadList) {}

bool CLoadScreen::Open() {
  const bool opened = CSlotListScreen::Open();
  m_gameLoaded = 0;
  return opened;
}

void CLoadScreen::LoadOwnPictures() {
  BindAppSurface(kPageZero, kPageZeroKind);
  LoadPicture(kQuestion, kQuestionPicture);
}

void CLoadScreen::DrawQuestion() {
  ShowQuestion(kQuestion, m_thumbnailCells[static_cast<size_t>(m_chosenSlot)], m_chosenSlot);
}

void CLoadScreen::OnYes() {
  PlaySound(kClickSound, true, -1);
  LoadSlot();
}

void CLoadScreen::LoadSlot() {
  if (m_chosenSlot < 0 || m_chosenSlot >= SlotCount()) return;
  // The interpreter reports a load that fails; the screen closes whatever the result.
  Screens().LoadSlotAndResume(m_chosenSlot);
  Screens().NotifyGameLoaded();
  m_gameLoaded = 1;
  m_state = CloseRequested;
}

void CLoadScreen::OnCloseRequested() {
  m_inactive = 1;
  if (m_gameLoaded) {
    // The display keeps the screen's last picture until the loaded game draws itself; the cursor
    // and the menu byte are the loaded game's.
    Blit(0, kCanvas, 0, 0, 800, 600, kPageZero, 0, 0);
  } else {
    FadeFromSlot(kBefore, 0, 0, 800, 600, 0, 0, kCloseFadeMs, 0);
    RestoreCursorAndMenu();
  }
  Reset();
}
