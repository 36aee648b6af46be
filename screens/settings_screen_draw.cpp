// The settings screen's looks: which cell each control shows for its value, the sliders with
// their bars, the descriptions, and the composition of the opening.

#include <algorithm>
#include <vector>

#include "screens/settings_screen.h"
#include "screens/settings_screen_tables.h"

using namespace settings_screen;

namespace {

// These values go to Blit and DrawCell as the drawing mode. Whole cells are copied, while the cut
// bar of a slider is blended over the track drawn just before it.
constexpr int32_t kCopy = 0;
constexpr int32_t kBlend = 1;
constexpr uint8_t kVoiceOnBit = 2;

// Maps 16..20 to rows 0..4 of kSliders without a range check, so SliderValueAt and DrawSlider test
// IsSlider before they call it.
const SliderSpec& Slider(int32_t slider) { return kSliders[static_cast<size_t>(slider - kFirstSlider)]; }

}  // namespace

// ---- What is enabled -------------------------------------------------------------------------

bool CSettingsScreen::IsEnabled(int32_t button) const {
  // Between the press of OK and the release that commits, nothing but OK answers, so the edit
  // record cannot change under the pending commit.
  if (m_confirmPending) return button == Ok;
  const EditRecord& e = m_edit;
  const bool voicesOn = m_voicesUsable && !e.voicesOff;
  switch (button) {
    case Help:
    case Ok:
    case Cancel:
    case ToggleA:
    case ConfirmSwitch:
    case AutoSpeedSlider:
    case MessageSpeedSlider: return true;
    // The option of a group that is already chosen counts as disabled. In full screen WindowButton
    // can be used and FullScreenButton cannot; without a switchable display neither can.
    case FullScreenButton: return m_displaySwitchable && !e.fullScreen;
    case WindowButton: return m_displaySwitchable && e.fullScreen;
    case EffectSpeed100: return e.effectSpeed != 100;
    case EffectSpeed50: return e.effectSpeed != 50;
    case EffectSpeed0: return e.effectSpeed != 0;
    case SkipKind0: return e.skipKind != 0;
    case SkipKind1: return e.skipKind != 1;
    case MusicSwitch: return m_musicUsable != 0;
    case EffectsSwitch: return m_effectsUsable != 0;
    case VoicesSwitch: return m_voicesUsable != 0;
    case MusicSlider: return m_musicUsable && !e.musicOff;
    case EffectSlider: return m_effectsUsable && !e.effectsOff;
    case VoiceTest:
    case VoiceSlider: return voicesOn;
    case ToggleB0: return e.toggleB == 1;
    case ToggleB1: return e.toggleB == 0;
    // Characters share the condition of the voice slider and the voice test. A number that belongs
    // to no control ends here as well and gives false.
    default: return button >= FirstCharacter && button < FirstCharacter + kCharacters && voicesOn;
  }
}

int32_t CSettingsScreen::FilterButton(int32_t button) {
  // Mask bytes that name no control of this screen (26..35 are keyboard stops only) are none.
  return IsEnabled(button) ? button : NoButton;
}

// ---- Cells -----------------------------------------------------------------------------------

void CSettingsScreen::CellFor(int32_t button, int32_t look, int32_t& slot, int32_t& cell) const {
  // Slot 0 is the canvas, which holds no looks to copy from, so it can stand for "nothing to
  // draw"; DrawControl tests for it.
  slot = 0;
  cell = 0;
  const EditRecord& e = m_edit;
  // Buttons 11..14 and 16..25 have a plain look in the page picture, in the cell that bears the
  // button's own number. Other controls asked for the disabled look leave the slot at 0.
  const bool hasPlain = (button >= MusicSwitch && button <= VoiceTest) ||
                        (button >= AutoSpeedSlider && button < FirstCharacter + kCharacters);
  auto plain = [&] {
    slot = kPageSlot;
    cell = button;
  };
  if (look == LookDisabled) {
    if (hasPlain) plain();
    return;
  }
  // A selected option takes its pressed cell whatever look is asked for, so it stays marked when
  // the pointer leaves it. With effectSpeed 50, the normal look of EffectSpeed50 is cell 72, not
  // 70.
  auto parts = [&](int32_t normal, int32_t hover, int32_t pressed, bool selected = false) {
    const int32_t l = selected ? LookPressed : look;
    slot = kPartsSlot;
    cell = l == LookNormal ? normal : l == LookHover ? hover : pressed;
  };
  const bool voicesOn = m_voicesUsable && !e.voicesOff;
  switch (button) {
    case Help: parts(128, 129, 130); break;
    // A pending confirmation holds OK in its pressed cell 104 even when a normal or hover look is
    // drawn.
    case Ok: parts(102, 103, 104, m_confirmPending != 0); break;
    case Cancel: parts(105, 106, 107); break;
    case FullScreenButton:
      // Without a display to switch to, the other mode is unusable and has no plain look.
      if (e.fullScreen || m_displaySwitchable) parts(61, 62, 63, e.fullScreen != 0);
      break;
    case WindowButton:
      if (!e.fullScreen || m_displaySwitchable) parts(64, 65, 66, !e.fullScreen);
      break;
    case EffectSpeed100: parts(67, 68, 69, e.effectSpeed == 100); break;
    case EffectSpeed50: parts(70, 71, 72, e.effectSpeed == 50); break;
    case EffectSpeed0: parts(73, 74, 75, e.effectSpeed == 0); break;
    case SkipKind0: parts(76, 77, 78, e.skipKind == 0); break;
    case SkipKind1: parts(79, 80, 81, e.skipKind == 1); break;
    // On/off switches have a pair of cells for each state, and hover and pressed share the second
    // one. With toggleA set, normal is 84 and the other two are 85; cleared, they are 82 and 83.
    case ToggleA: e.toggleA ? parts(84, 85, 85) : parts(82, 83, 83); break;
    case ConfirmSwitch: e.confirmationsOff ? parts(86, 87, 87) : parts(88, 89, 89); break;
    case MusicSwitch:
      if (!m_musicUsable) plain();
      else e.musicOff ? parts(92, 93, 93) : parts(90, 91, 91);
      break;
    case EffectsSwitch:
      if (!m_effectsUsable) plain();
      else e.effectsOff ? parts(96, 97, 97) : parts(94, 95, 95);
      break;
    case VoicesSwitch:
      if (!m_voicesUsable) plain();
      else e.voicesOff ? parts(100, 101, 101) : parts(98, 99, 99);
      break;
    case VoiceTest:
      if (!voicesOn) plain();
      else parts(131, 132, 133);
      break;
    case ToggleB0: parts(115, 116, 117, e.toggleB == 0); break;
    case ToggleB1: parts(118, 119, 120, e.toggleB == 1); break;
    default:
      if (button >= FirstCharacter && button < FirstCharacter + kCharacters) {
        // Four cells belong to a character: off, off hovered, on, on hovered. For the third one
        // (button 23, k = 2) these are cells 9, 10, 11 and 12.
        const int32_t k = button - FirstCharacter;
        if (!voicesOn) plain();
        else if (e.voiceBytes[static_cast<size_t>(k)] & kVoiceOnBit) parts(3 + 4 * k, 4 + 4 * k, 4 + 4 * k);
        else parts(1 + 4 * k, 2 + 4 * k, 2 + 4 * k);
      }
      break;
  }
}

// Returns a reference into the edit record, so callers both read and store through it. A number
// that is not a slider would land on the voice volume, hence the IsSlider tests before the calls.
int32_t& CSettingsScreen::SliderValue(int32_t slider) {
  switch (slider) {
    case AutoSpeedSlider: return m_edit.autoSpeed;
    case MessageSpeedSlider: return m_edit.messageSpeed;
    case MusicSlider: return m_edit.musicVolume;
    case EffectSlider: return m_edit.effectVolume;
    default: return m_edit.voiceVolume;
  }
}

bool CSettingsScreen::SliderValueAt(int32_t slider, int32_t x, int32_t& value) const {
  if (!IsSlider(slider)) return false;
  const SliderSpec& spec = Slider(slider);
  CellDescriptor cell;
  // A picture without the cell gives it no width: the pointer then sets nothing.
  if (!GetCell(cell, kPartsSlot, spec.mouseCell) || cell.width <= 0) return false;
  // The pointer is held inside the cell, so dragging past either end gives 0 or the maximum.
  // Adding half the width rounds to the nearest value: 37 pixels along a cell 200 wide with
  // maximum 50 give (1850 + 100) / 200 = 9.
  const int64_t w = cell.width;
  const int64_t along = std::min<int64_t>(w, std::max<int64_t>(0, int64_t{x} - cell.destX));
  value = static_cast<int32_t>((along * spec.maximum + w / 2) / w);
  return true;
}

// ---- Drawing ---------------------------------------------------------------------------------

bool CSettingsScreen::DrawSlider(int32_t slot, int32_t slider, int32_t look) {
  if (!IsSlider(slider)) return false;
  const SliderSpec& spec = Slider(slider);
  // Plain while unusable or off; confirm pending does not change how a slider looks.
  const uint8_t pending = m_confirmPending;
  // Cleared for the one IsEnabled call and put back at once, because IsEnabled refuses sliders
  // while the flag is set.
  m_confirmPending = 0;
  const bool enabled = IsEnabled(slider);
  m_confirmPending = pending;
  if (!enabled || look == LookDisabled) return DrawCell(slot, kCopy, kPageSlot, spec.plain);
  // The look indexes arrays of three cells, so it is kept within 0..2.
  const size_t l = static_cast<size_t>(std::clamp(look, 0, 2));
  if (!DrawCell(slot, kCopy, kPartsSlot, spec.track[l])) return false;
  CellDescriptor bar;
  if (!GetCell(bar, kPartsSlot, spec.bar[l])) return false;
  const int32_t value = std::clamp(SliderValue(slider), 0, spec.maximum);
  // The bar's cell is cut on the right in proportion to the value: 64 of 128 on a bar 180 wide
  // shows 90 pixels. The division rounds down, so 1 of 255 on that bar shows none.
  const int32_t width = static_cast<int32_t>(int64_t{bar.width} * value / spec.maximum);
  // An empty bar is a slider at 0, not a failure.
  if (width > 0) Blit(kBlend, kPartsSlot, bar.srcX, bar.srcY, width, bar.height, slot, bar.destX, bar.destY);
  return true;
}

// Two kinds of false have to be told apart. With `drawn` false the control has no look at present,
// which is normal; with `drawn` true a cell was due and could not be drawn.
bool CSettingsScreen::DrawControl(int32_t slot, int32_t look, int32_t button, bool* drawn) {
  if (drawn) *drawn = true;
  if (IsSlider(button)) return DrawSlider(slot, button, look);
  int32_t source = 0, cell = 0;
  CellFor(button, look, source, cell);
  if (source == 0) {
    if (drawn) *drawn = false;
    return false;
  }
  return DrawCell(slot, kCopy, source, cell);
}

void CSettingsScreen::DrawButton(int32_t look, int32_t button, int32_t playSound) {
  // Only the controls have looks (the keyboard's stops 26..35 and none have nothing to show).
  if (Description(button) < 0) return;
  DrawControl(kCanvasSlot, look, button);
  // The edited volume is used, so a moved effect slider is heard in the hover sound before OK.
  if (look == LookHover && playSound) PlaySoundOnChannel(1, "TITLE03", true, m_edit.effectVolume);
  const int32_t description = Description(button);
  if (look == LookHover || look == LookPressed) {
    DrawCell(kCanvasSlot, kCopy, kTextSlot, description);
    m_shownDescription = description;
  } else if (look == LookNormal && m_shownDescription == description) {
    // The description is wiped only when the control going back to normal is the one it belongs
    // to. If another control was drawn hovered first, its text stays. The page picture supplies
    // the background of that area.
    CellDescriptor area;
    if (GetCell(area, kTextSlot, kDescriptionArea))
      Blit(kCopy, kPageSlot, area.destX, area.destY, area.width, area.height, kCanvasSlot, area.destX, area.destY);
    m_shownDescription = -1;
  }
}

// The three looks the panel asks for all go through DrawButton; the sound argument has an effect
// for hover alone.
void CSettingsScreen::DrawButtonNormal(int32_t button, int32_t sound) { DrawButton(LookNormal, button, sound); }
void CSettingsScreen::DrawButtonHover(int32_t button, int32_t sound) { DrawButton(LookHover, button, sound); }
void CSettingsScreen::DrawButtonPressed(int32_t button, int32_t sound) { DrawButton(LookPressed, button, sound); }

// Run after voicesOff has changed: the normal look is asked for, and CellFor and DrawSlider turn
// it into the plain one when the voices are off. No description is touched.
void CSettingsScreen::RedrawVoiceControls() {
  DrawControl(kCanvasSlot, LookNormal, VoiceSlider);
  DrawControl(kCanvasSlot, LookNormal, VoiceTest);
  for (int32_t k = 0; k < kCharacters; ++k) DrawControl(kCanvasSlot, LookNormal, FirstCharacter + k);
}

bool CSettingsScreen::ComposeControls() {
  std::vector<int32_t> order = {Help,          FullScreenButton, WindowButton, SkipKind0, SkipKind1,
                                ToggleA,       ConfirmSwitch,    AutoSpeedSlider};
  const int32_t speed = m_edit.effectSpeed;
  // A speed the three buttons do not know shows none of them.
  if (speed == 0 || speed == 50 || speed == 100) order.insert(order.end(), {EffectSpeed100, EffectSpeed50, EffectSpeed0});
  order.insert(order.end(), {MessageSpeedSlider, EffectsSwitch, EffectSlider, MusicSwitch, MusicSlider, VoicesSwitch,
                             VoiceSlider, VoiceTest});
  for (int32_t k = 0; k < kCharacters; ++k) order.push_back(FirstCharacter + k);
  order.insert(order.end(), {Ok, Cancel});
  // Chosen options need no special care here, since CellFor gives them the pressed cell for the
  // normal look.
  for (int32_t button : order) {
    bool drawn = true;
    // A control without a look is passed over; a cell that fails to draw ends the composition.
    if (!DrawControl(kComposeSlot, LookNormal, button, &drawn) && drawn) return false;
  }
  return true;
}
