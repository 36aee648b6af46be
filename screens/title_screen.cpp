#include "screens/title_screen.h"

#include "core/system_screens.h"
#include "panels/panel_host.h"

namespace {

constexpr int32_t kCanvas = 0;
constexpr int32_t kPicture = 1;  // the title picture, behind the looks
constexpr int32_t kParts = 2;    // the button parts
constexpr int32_t kIntroTitle = 3;
constexpr int32_t kIntroParts = 4;
constexpr int32_t kPage = 7;
constexpr int32_t kWork = 9;
constexpr int32_t kWorkWidth = 784;
constexpr int32_t kWorkHeight = 480;
constexpr int32_t kPageZeroKind = 4;
constexpr int32_t kCopy = 0;

constexpr const char* kMask = "tit_s.GGD";
constexpr const char* kTitlePicture = "tit_h.ggp";
constexpr const char* kPartsPicture = "tit_p.ggp";
constexpr const char* kClickSound = "TITLE01";
constexpr const char* kHoverSound = "TITLE03";
constexpr const char* kQuickLoadQuestion = "ロードしますか？";
constexpr int32_t kHoverChannel = 1;
constexpr int32_t kStoredVolume = -1;
constexpr int32_t kTitleCursor = 3;
constexpr uint32_t kShortFadeMs = 400;

// The intro's pictures in the order they fade in, with the fade of each before the effect speed
// scales it (twice: here and in the fade itself).
struct IntroStep {
  const char* picture;
  uint32_t duration;
};
constexpr IntroStep kIntro[] = {{"tit_0.ggp", 800}, {"tit_1.ggp", 600}, {kTitlePicture, 400}};

// Cells of button b in the parts picture: normal b + 1, hover b + 6, pressed b + 11.
constexpr int32_t NormalCell(int32_t b) { return b + 1; }

bool IsTitleButton(int32_t b) { return b >= 0 && b < CTitleScreen::kButtons; }

}  // namespace

CTitleScreen::CTitleScreen(PanelHost& host, SystemScreenHost& screens)
    : CSystemScreen(host, screens, TitleIntroMode) {}

bool CTitleScreen::Open(int32_t variable) {
  bool ok = CPanel::Open() && BindAppSurface(kCanvas, 0) && LoadHitMask(kMask) &&
            SetRingNavigation(kButtons);
  for (int32_t b = 0; ok && b < kButtons; ++b)
    ok = SetButtonImages(m_looks[static_cast<size_t>(b)], kPicture, kParts, NormalCell(b),
                         NormalCell(b) + kButtons, NormalCell(b) + 2 * kButtons, -1);
  if (!ok) {
    Reset();
    return false;
  }
  SetDefaultButton(0);
  m_variable = variable;
  return true;
}

void CTitleScreen::PlayIntro() {
  bool loaded = true;
  // Each picture is tried, so that every missing one is named to the player.
  loaded &= LoadPicture(kPicture, kIntro[0].picture);
  loaded &= LoadPicture(kParts, kIntro[1].picture);
  loaded &= LoadPicture(kIntroTitle, kTitlePicture);
  loaded &= LoadPicture(kIntroParts, kPartsPicture);
  if (!loaded) return;
  for (int32_t b = 0; b < kButtons; ++b) {
    CellDescriptor cell;
    if (GetCell(cell, kIntroParts, NormalCell(b)))
      Blit(kCopy, kIntroParts, cell.srcX, cell.srcY, cell.width, cell.height, kIntroTitle,
           cell.destX, cell.destY);
  }
  for (int32_t i = 0; i < 3; ++i)
    FadeFromSlot(kPicture + i, 0, 0, 800, 600, 0, 0,
                 ScaleByEffectSpeed(kIntro[i].duration) + 1, 0);
}

bool CTitleScreen::ComposeLooks() {
  if (!LoadPicture(kPicture, kTitlePicture) || !LoadPicture(kParts, kPartsPicture) ||
      !BindAppSurface(kPage, kPageZeroKind) || !CreateSurface(kWork, kWorkWidth, kWorkHeight))
    return false;
  for (ButtonStateImages& looks : m_looks)
    if (!DrawFourParts(kWork, looks)) return false;
  return true;
}

void CTitleScreen::OnOpening() {
  if (m_mode == TitleIntroMode) {
    PlayIntro();
  } else if (LoadPicture(kPicture, kTitlePicture)) {
    // The buttons are not on it: each shows once it has been hovered.
    FadeFromSlot(kPicture, 0, 0, 800, 600, 0, 0, kShortFadeMs, 0);
  }
  if (!ComposeLooks()) {
    Reset();
    return;
  }
  Screens().SetCursorShape(kTitleCursor);
  SetMenuAllowed(0);
  CPanel::OnOpening();
  m_inactive = 0;
  m_state = Running;
}

void CTitleScreen::OnRunning() {}

void CTitleScreen::OnClosing() {
  // The title waited under the load or settings screen, or under the end question.
  if (Screens().WasGameLoaded()) {
    m_state = CloseRequested;
    return;
  }
  m_state = Running;
  const int32_t under = HoverUnderPointer();
  if (under != m_lastActivated && m_lastActivated != NoButton) DrawButtonNormal(m_lastActivated, 0);
  m_pressed = NoButton;
  Flush();
}

void CTitleScreen::OnCloseRequested() {
  m_inactive = 1;
  // The title picture stays on the game's display.
  Blit(kCopy, kCanvas, 0, 0, 800, 600, kPage, 0, 0);
  Host().SetVariable(m_variable, m_value);
  Reset();
}

void CTitleScreen::OnF4Released(uint32_t, uint32_t, uint32_t) { QuickLoad(); }

void CTitleScreen::QuickLoad() {
  SystemScreenHost& screens = Screens();
  if (!screens.HasQuickSave() || screens.IsScreenOpen(ScreenConfirm)) return;
  PlaySound(kClickSound, true, kStoredVolume);
  if (screens.ConfirmationsEnabled()) {
    // A yes there closes the title at once and loads.
    screens.SetScreenMode(ScreenConfirm, ConfirmQuickLoad);
    screens.AskQuickLoad(kQuickLoadQuestion);
    return;
  }
  screens.QuickLoad();
  m_state = CloseRequested;
  screens.SetQuickLoadAllowed(0);
  screens.SetQuickSaveAllowed(0);
}

void CTitleScreen::OnButton(int32_t button) {
  if (!IsTitleButton(button)) return;
  PlaySound(kClickSound, true, kStoredVolume);
  SystemScreenHost& screens = Screens();
  switch (button) {
    case 0:
    case 2:
      m_value = button;
      m_state = CloseRequested;
      break;
    case 1:
      screens.OpenLoadScreen();
      m_state = Closing;
      break;
    case 3:
      screens.OpenSettingsScreen();
      m_state = Closing;
      break;
    default:
      // The main window asks whether to end the game.
      screens.PostClose();
      m_state = Closing;
      break;
  }
}

void CTitleScreen::DrawLook(int32_t button, ButtonLook look) {
  if (m_state != Running || !IsTitleButton(button)) return;
  BlitCell(kCanvas, m_looks[static_cast<size_t>(button)].looks[look]);
}

void CTitleScreen::DrawButtonNormal(int32_t button, int32_t) { DrawLook(button, LookNormal); }

void CTitleScreen::DrawButtonHover(int32_t button, int32_t sound) {
  if (m_state != Running || !IsTitleButton(button)) return;
  DrawLook(button, LookHover);
  // Its own channel: hovering from button to button replays the loaded sound.
  if (sound) PlaySoundOnChannel(kHoverChannel, kHoverSound, true, kStoredVolume);
}

void CTitleScreen::DrawButtonPressed(int32_t button, int32_t) { DrawLook(button, LookPressed); }
