// The settings screen's mouse and keys, and what each control does.

#include <algorithm>

#include "core/menu_commands.h"
#include "panels/panel_host.h"
#include "platform/input.h"
#include "screens/settings_screen.h"
#include "screens/settings_screen_tables.h"

using namespace settings_screen;

namespace {

constexpr uint32_t kLeftButtonFlag = 0x0001;  // MK_LBUTTON
// Bounds the search in OnTabPressed, which would otherwise not end if the table led round a ring
// of disabled buttons that misses the starting one.
constexpr int32_t kMaxTabSteps = 63;
constexpr uint8_t kVoiceOnBit = 2;

// There is no range check: the argument must be 16..20. The key handlers make sure of it with
// IsSlider or KeyTarget.
const SliderSpec& Slider(int32_t slider) { return kSliders[static_cast<size_t>(slider - kFirstSlider)]; }

}  // namespace

// ---- Live changes ----------------------------------------------------------------------------

void CSettingsScreen::ApplyLive(int32_t slider) {
  switch (slider) {
    case MusicSlider: SetMusicVolume(m_edit.musicVolume); break;
    case EffectSlider: SetSoundVolume(m_edit.effectVolume); break;
    case VoiceSlider: SetVoiceVolume(m_edit.voiceVolume); break;
    default: break;  // the speeds wait for OK
  }
}

void CSettingsScreen::StepSlider(int32_t slider, int32_t value) {
  // The clamp lets callers add or subtract a step freely: a volume of 250 plus 8 is stored as 255,
  // and 3 minus 8 as 0.
  SliderValue(slider) = std::clamp(value, 0, Slider(slider).maximum);
  DrawSlider(kCanvasSlot, slider, LookHover);
  ApplyLive(slider);
  Flush();
}

// Clicks use channel 2, apart from the hover sound on 1 and the cancel sound on 3, and play at the
// edited effect volume rather than the one last confirmed.
void CSettingsScreen::Click() { PlaySoundOnChannel(2, "TITLE01", true, m_edit.effectVolume); }

// Second half of OK: OnButton only sets m_confirmPending, and the release of the mouse button or
// of Enter comes here. Leaving the Running state makes those release handlers ignore a further
// release.
void CSettingsScreen::CommitOnRelease() {
  m_state = CloseRequested;
  Click();
  Commit();
}

// ---- Mouse -----------------------------------------------------------------------------------

void CSettingsScreen::OnLButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (m_active != 1 || m_state != Running || m_rightHeld || m_keyHeld) return;
  const int32_t button = HitTest(point);
  // A press that is not on a slider ends any drag and is left to the panel.
  if (!IsSlider(button) || !point) {
    m_dragged = NoButton;
    CPanel::OnLButtonDown(flags, point);
    return;
  }
  int32_t value = 0;
  // When the cell has no width the old value stays, but the slider is still drawn pressed and the
  // drag still begins.
  if (SliderValueAt(button, point->x, value)) {
    SliderValue(button) = value;
    ApplyLive(button);
  }
  DrawSlider(kCanvasSlot, button, LookPressed);
  // From here OnMouseMove follows this slider by number, without a new hit test, so the pointer
  // may leave the slider's area during the drag.
  m_dragged = button;
  CPanel::OnLButtonDown(flags, point);
  Flush();
}

void CSettingsScreen::OnLButtonUp(uint32_t flags, const SurfacePoint* point) {
  if (m_active != 1 || m_state != Running || m_keyHeld) return;
  // The pointer's place is not looked at: once OK is pending, a release anywhere commits.
  if (m_confirmPending) {
    CommitOnRelease();
    return;
  }
  m_dragged = NoButton;
  CPanel::OnLButtonUp(flags, point);
}

void CSettingsScreen::OnRButtonDown(uint32_t flags, const SurfacePoint* point) {
  if (m_active != 1 || m_state != Running || m_leftHeld || m_keyHeld) return;
  CPanel::OnRButtonDown(flags, point);
  DrawButtonPressed(Cancel, 1);
  // The right button cancels on the press itself, without waiting for its release. The pressed
  // look is drawn first, since OnButton already asks for the screen to close.
  OnButton(Cancel);
  m_lastActivated = Cancel;
  Flush();
}

void CSettingsScreen::OnMouseMove(uint32_t flags, const SurfacePoint* point) {
  if (m_rightHeld) return;
  // The pointer moves the update sees come without flags: the input state tells the button.
  const bool left = (flags & kLeftButtonFlag) != 0 || Host().IsKeyDown(plat::VK_LBUTTON);
  // Moving with the button up also ends a drag whose release did not reach OnLButtonUp.
  if (!left) {
    CPanel::OnMouseMove(flags, point);
    m_dragged = NoButton;
    return;
  }
  // While the left button is down the panel does not get the move, so hovering stands still. A
  // press that began off the sliders changes none of them when it is moved across one.
  if (!IsSlider(m_dragged) || !point || !Acts()) return;
  int32_t value = 0;
  if (SliderValueAt(m_dragged, point->x, value)) {
    SliderValue(m_dragged) = value;
    ApplyLive(m_dragged);
  }
  DrawSlider(kCanvasSlot, m_dragged, LookPressed);
  Flush();
}

// ---- Keys ------------------------------------------------------------------------------------

void CSettingsScreen::OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) {
  // Cancel is stored as the pressed button before the panel handles the key, so the panel's
  // handler already finds it there.
  m_pressed = Cancel;
  CPanel::OnEscapePressed(vk, repeat, flags);
}

void CSettingsScreen::OnEnterReleased(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (m_active != 1 || m_state != Running || m_leftHeld) return;
  // The keyboard's way to finish OK, matching the left button's release.
  if (m_confirmPending) {
    CommitOnRelease();
    return;
  }
  m_dragged = NoButton;
  CPanel::OnEnterReleased(vk, repeat, flags);
}

void CSettingsScreen::OnLeftPressed(uint32_t vk, uint32_t repeat, uint32_t flags) {
  // A slider that is off or unusable fails FilterButton and is not stepped. The panel gets the key
  // in either case; in kNavigation a slider is its own left and right neighbour in the first four
  // columns.
  if (IsSlider(m_focus) && FilterButton(m_focus) != NoButton)
    StepSlider(m_focus, SliderValue(m_focus) - Slider(m_focus).step);
  CPanel::OnLeftPressed(vk, repeat, flags);
}

void CSettingsScreen::OnRightPressed(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (IsSlider(m_focus) && FilterButton(m_focus) != NoButton)
    StepSlider(m_focus, SliderValue(m_focus) + Slider(m_focus).step);
  CPanel::OnRightPressed(vk, repeat, flags);
}

int32_t CSettingsScreen::KeyTarget() {
  // The hovered button becomes the focus even when it is no slider; the result is then NoButton
  // and the callers do nothing more.
  if (m_focus == NoButton && m_hovered != NoButton) {
    m_focus = m_hovered;
    m_hovered = NoButton;
  }
  return IsSlider(m_focus) && FilterButton(m_focus) != NoButton ? m_focus : NoButton;
}

// PageUp lowers and PageDown raises the value, by 8 of 50, 32 of 128 or 64 of 255 depending on the
// slider. StepSlider clamps the result.
void CSettingsScreen::OnPageUpPressed(uint32_t, uint32_t, uint32_t) {
  const int32_t slider = KeyTarget();
  if (slider != NoButton) StepSlider(slider, SliderValue(slider) - Slider(slider).pageStep);
}

void CSettingsScreen::OnPageDownPressed(uint32_t, uint32_t, uint32_t) {
  const int32_t slider = KeyTarget();
  if (slider != NoButton) StepSlider(slider, SliderValue(slider) + Slider(slider).pageStep);
}

void CSettingsScreen::OnHomePressed(uint32_t, uint32_t, uint32_t) {
  const int32_t slider = KeyTarget();
  if (slider != NoButton) StepSlider(slider, 0);
}

void CSettingsScreen::OnEndPressed(uint32_t, uint32_t, uint32_t) {
  const int32_t slider = KeyTarget();
  if (slider != NoButton) StepSlider(slider, Slider(slider).maximum);
}

void CSettingsScreen::OnTabPressed(uint32_t, uint32_t, uint32_t) {
  const bool back = Host().KeyState(plat::VK_SHIFT);
  if (m_focus != NoButton) DrawButtonNormal(m_focus, 0);
  // A hovered button takes precedence over the focus as the starting point.
  if (m_hovered != NoButton) {
    DrawButtonNormal(m_hovered, 0);
    m_focus = m_hovered;
    m_hovered = NoButton;
  }
  const int32_t old = m_focus;
  auto row = [](int32_t b) -> const NavigationRow* {
    return b >= 0 && b < kNavigationRows ? &kNavigation[static_cast<size_t>(b)] : nullptr;
  };
  // With no row for the starting button, the search begins at the default button.
  int32_t candidate = m_defaultButton;
  if (const NavigationRow* r = row(old)) candidate = back ? r->shiftTab : r->tab;
  // The Tab columns give the first candidate, but a disabled one is passed by way of the second up
  // and down columns. Tab from Cancel (2) gives 3; in full screen 3 is disabled, and its
  // secondDown leads to 4. Coming back to the start ends the search.
  for (int32_t steps = 0; steps < kMaxTabSteps && FilterButton(candidate) == NoButton; ++steps) {
    const NavigationRow* r = row(candidate);
    if (!r) break;
    candidate = back ? r->secondUp : r->secondDown;
    if (candidate == old) break;
  }
  const int32_t result = FilterButton(candidate);
  // No hover sound when the focus ends up where it was.
  DrawButtonHover(result, result != old ? 1 : 0);
  Flush();
  m_focus = result;
  m_hovered = NoButton;
}

// ---- The controls ----------------------------------------------------------------------------

void CSettingsScreen::OnButton(int32_t button) {
  EditRecord& e = m_edit;
  // Redraws a whole group after a choice. The record has to be changed first: CellFor shows the
  // recorded option as pressed, so the former one would otherwise stay marked.
  auto choose = [&](std::initializer_list<int32_t> group, int32_t chosen) {
    for (int32_t b : group) DrawButton(b == chosen ? LookPressed : LookNormal, b, 0);
  };
  switch (button) {
    case Help:
      Click();
      Screens().PostCommand(menucmd::Help);
      break;
    // Nothing is stored yet; CommitOnRelease does that. Until then IsEnabled accepts OK alone.
    case Ok: m_confirmPending = 1; break;
    case Cancel:
      Revert();
      m_state = CloseRequested;
      PlaySoundOnChannel(3, "TITLE02", true, m_edit.effectVolume);
      break;
    case FullScreenButton:
    case WindowButton:
      Click();
      // Only the record changes here; the window keeps its mode until OK.
      e.fullScreen = button == FullScreenButton;
      choose({FullScreenButton, WindowButton}, button);
      break;
    case EffectSpeed100:
    case EffectSpeed50:
    case EffectSpeed0:
      e.effectSpeed = button == EffectSpeed100 ? 100 : button == EffectSpeed50 ? 50 : 0;
      choose({EffectSpeed100, EffectSpeed50, EffectSpeed0}, button);
      Click();
      break;
    case SkipKind0:
    case SkipKind1:
      e.skipKind = button - SkipKind0;
      choose({SkipKind0, SkipKind1}, button);
      Click();
      break;
    case ToggleA:
      // Flipped before drawing, so the pressed look is that of the new state: going from 0 to 1
      // shows cell 85.
      e.toggleA = !e.toggleA;
      DrawButton(LookPressed, button, 0);
      Click();
      break;
    case MusicSwitch:
      e.musicOff = !e.musicOff;
      MuteMusic(e.musicOff != 0);
      Click();
      // The slider changes between its usable and plain looks with the switch, so it is drawn
      // again.
      DrawControl(kCanvasSlot, LookNormal, MusicSlider);
      break;
    case EffectsSwitch:
      e.effectsOff = !e.effectsOff;
      // Turned off, the click is still heard; turned on, it is heard because the mute went first.
      if (!e.effectsOff) {
        MuteSound(false);
        Click();
      } else {
        Click();
        MuteSound(true);
      }
      DrawControl(kCanvasSlot, LookNormal, EffectSlider);
      break;
    case VoicesSwitch:
      e.voicesOff = !e.voicesOff;
      MuteVoice(e.voicesOff != 0);
      Click();
      RedrawVoiceControls();
      break;
    // Plays at the edited volume, so the voice slider can be judged before OK.
    case VoiceTest: PlayVoiceTest("VTEST", false, e.voiceVolume); break;
    case ConfirmSwitch:
      e.confirmationsOff = !e.confirmationsOff;
      DrawButton(LookPressed, button, 0);
      Click();
      break;
    case AutoSpeedSlider:
    case MessageSpeedSlider:
      DrawSlider(kCanvasSlot, button, LookPressed);
      Click();
      break;
    case MusicSlider:
    case EffectSlider:
    case VoiceSlider:
      ApplyLive(button);
      DrawSlider(kCanvasSlot, button, LookPressed);
      Click();
      break;
    case ToggleB0:
    case ToggleB1:
      Click();
      e.toggleB = button == ToggleB1;
      choose({ToggleB0, ToggleB1}, button);
      break;
    default:
      if (button >= FirstCharacter && button < FirstCharacter + kCharacters) {
        // Flips the bit of value 2 and keeps the others: 3 becomes 1, and 1 becomes 3.
        e.voiceBytes[static_cast<size_t>(button - FirstCharacter)] ^= kVoiceOnBit;
        DrawButton(LookPressed, button, 0);
        Click();
      }
      break;
  }
}
