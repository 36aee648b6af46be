/*
 * Adds to the shared slot list what saving needs: the pictures, a preview of the running game, the
 * choice between the empty and the overwrite question, and the write itself. LoadOwnPictures picks
 * the source of the preview and ComposeBelowLooks draws it, so the first has to run before the
 * second.
 */
#include "screens/save_screen.h"

#include <string>

namespace {

constexpr SlotListKind kSaveList{5, "save_b.ggp", 1500, true};
constexpr const char* kEmptyQuestion = "save_k.ggp";
constexpr const char* kOverwriteQuestion = "uwa_k.ggp";
constexpr const char* kClickSound = "TITLE01";
constexpr int32_t kThumbW = 112, kThumbH = 84;
constexpr uint32_t kCloseFadeMs = 400;
constexpr int32_t kRunningGame = -1;

}  // namespace

CSaveScreen::CSaveScreen(PanelHost& host, SystemScreenHost& screens)
    : CSlotListScreen(host, screens, kSaveList) {}

void CSaveScreen::LoadOwnPictures() {
  const std::string name = Screens().ThumbnailPictureName();
  // Remembered because the two sources differ in size: a scenario picture is copied as it is, the
  // game page is scaled from 800x600 to 112x84, a factor of 0.14 both ways.
  m_scenarioThumbnail = !name.empty();
  if (m_scenarioThumbnail)
    LoadPicture(kPageZero, name.c_str());
  else
    BindAppSurface(kPageZero, kPageZeroKind);
  LoadPicture(kQuestion, kEmptyQuestion);
  LoadPicture(kSecondQuestion, kOverwriteQuestion);
}

void CSaveScreen::ComposeBelowLooks() {
  const int32_t y = m_layoutHeight;
  if (m_scenarioThumbnail)
    Blit(0, kPageZero, 0, 0, kThumbW, kThumbH, kWork, 0, y);
  else
    BlitScaled(kPageZero, 0, 0, 800, 600, kWork, 0, y, kThumbW, kThumbH);
  // Cell 50 comes right after those of slots 0 to 49, so it replaces no slot's thumbnail.
  SetPart(m_thumbnailCells[kPreviewCell], 0, kWork, 0, y, kThumbW, kThumbH, 222, 202);
}

void CSaveScreen::DrawQuestion() {
  if (IsUsed(m_chosenSlot))
    ShowQuestion(kSecondQuestion, m_thumbnailCells[static_cast<size_t>(m_chosenSlot)],
                 m_chosenSlot);
  else
    ShowQuestion(kQuestion, m_thumbnailCells[kPreviewCell], kRunningGame);
}

void CSaveScreen::OnYes() { SaveSlot(); }

void CSaveScreen::SaveSlot() {
  if (m_chosenSlot < 0 || m_chosenSlot >= SlotCount()) return;
  // A save the interpreter could not write has shown its message: the list stays as it was
  // rather than showing the slot as saved.
  if (Screens().SaveSlot(m_chosenSlot)) {
    // The new thumbnail is loaded before the row is marked as saved.
    Screens().LoadSlotThumbnail(m_chosenSlot);
    MarkSaved(m_chosenSlot);
  }
  PlaySound(kClickSound, true, -1);
  ReturnToList();
}

void CSaveScreen::OnCloseRequested() {
  m_inactive = 1;
  RestoreCursorAndMenu();
  FadeFromSlot(kBefore, 0, 0, 800, 600, 0, 0, kCloseFadeMs, 0);
  Reset();
}
