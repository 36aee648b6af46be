// The settings screen's life: what it reads at opening, how it shows itself and goes, and what OK
// and Cancel leave behind.

#include "screens/settings_screen.h"

#include <algorithm>

#include "core/menu_commands.h"
#include "panels/panel_host.h"
#include "save/save_file.h"
#include "screens/settings_screen_tables.h"
#include "sound/audio_device.h"

using namespace settings_screen;

namespace {

constexpr int32_t kScreenW = 800;
constexpr int32_t kScreenH = 600;
constexpr int32_t kMaxMessageSpeed = 128;
// The header byte runs against the slider, speed = 51 - byte: byte 1 gives 50 and byte 51 gives 0.
// Byte 0 would give 51 and is held at 50.
constexpr int32_t kAutoSpeedBase = 51;
constexpr int32_t kMaxAutoSpeed = 50;
constexpr int32_t kToggleAVariable = 43;
constexpr int32_t kToggleBVariable = 19;
constexpr int32_t kEffectSpeedVariable = 22;
constexpr uint8_t kReadSkipBit = 2;

}  // namespace

CSettingsScreen::CSettingsScreen(PanelHost& host, SystemScreenHost& screens) : CSystemScreen(host, screens) {}

// Both records are wiped here, so Commit or Revert has to run before the screen is reset.
void CSettingsScreen::Reset() {
  m_dragged = NoButton;
  m_confirmPending = 0;
  m_effectsUsable = m_musicUsable = m_voicesUsable = 0;
  m_edit = {};
  m_backup = {};
  CPanel::Reset();
}

bool CSettingsScreen::Open() {
  // Failure is assumed until the resources are loaded, and a panel that does not open leaves it at
  // 1. The return value is true either way, so a failure shows only in this flag, which OnOpening
  // acts on.
  m_openFailed = 1;
  if (CPanel::Open()) {
    const GameSettings& s = Host().Settings();
    const bool largeDesktop = (s.DisplayCaps & DisplayCapsLargeDesktop) != 0;
    // Switching is offered for a windowed game on a large desktop, or wherever a display mode was
    // found.
    m_displaySwitchable = (largeDesktop && s.FullScreen == 0) || (s.DisplayCaps & DisplayCapsModeFound) != 0;
    CAudioDevice* device = Host().AudioDevice();
    // One test serves all three kinds of sound: without a device and its sound manager none of
    // them is usable.
    const uint8_t usable = device && device->SoundManager() ? 1 : 0;
    m_effectsUsable = m_musicUsable = m_voicesUsable = usable;
    ReadLiveSettings();
    // The backup is the state at opening. Commit compares against it to find what changed, and
    // Revert goes back to it.
    m_backup = m_edit;
    // A screen without its pictures still counts as opened: it closes itself at its first update.
    m_openFailed = LoadResources() ? 0 : 1;
  }
  m_dragged = NoButton;
  m_confirmPending = 0;
  return true;
}

void CSettingsScreen::ReadLiveSettings() {
  const GameSettings& s = Host().Settings();
  SystemScreenHost& h = Screens();
  EditRecord& e = m_edit;
  e.fullScreen = s.FullScreen != 0;
  // The delay is a registry byte and the header bytes come from the file: both are kept inside
  // the ranges the sliders draw, so that no bar runs backwards.
  e.messageSpeed = std::clamp(kMaxMessageSpeed - int32_t{s.TextDelay}, 0, kMaxMessageSpeed);
  // Only the value 1 counts as on, here and for music and voices; any other value reads as off.
  e.effectsOff = s.EffectsOn != 1;
  e.effectVolume = s.EffectVolume;
  e.musicOff = s.MusicOn != 1;
  e.musicVolume = s.MusicVolume;
  e.voicesOff = s.VoiceOn != 1;
  e.voiceVolume = s.VoiceVolume;
  e.skipKind = h.HeaderByte(save_layout::kSkipKindOffset);
  e.toggleA = h.HeaderByte(save_layout::kSwitch2890Offset) != 0;
  e.toggleB = h.HeaderByte(save_layout::kSwitch2892Offset) != 0;
  e.confirmationsOff = h.HeaderByte(save_layout::kQuickConfirmOffOffset) != 0;
  e.autoSpeed = std::clamp(kAutoSpeedBase - int32_t{h.HeaderByte(save_layout::kAutoSpeedOffset)}, 0, kMaxAutoSpeed);
  e.effectSpeed = h.HeaderByte(save_layout::kEffectSpeedOffset);
  for (size_t k = 0; k < e.voiceBytes.size(); ++k)
    e.voiceBytes[k] = h.HeaderByte(save_layout::kVoiceBytesOffset + static_cast<uint32_t>(k));
}

bool CSettingsScreen::LoadResources() {
  if (!BindAppSurface(kCanvasSlot, 0) || !LoadPicture(kPageSlot, kNames[0]) || !LoadPicture(kPartsSlot, kNames[1]) ||
      !LoadPicture(kTextSlot, kNames[2]))
    return false;
  // The result is not checked, unlike those around it: the screen opens without the game page too.
  BindAppSurface(kGamePageSlot, kGamePageKind);
  if (!CreateSurface(kComposeSlot, kScreenW, kScreenH) || !CreateSurface(kBeforeSlot, kScreenW, kScreenH)) return false;
  if (!LoadHitMask(kNames[4])) return false;
  for (int32_t n = 0; n < kNavigationRows; ++n) {
    const NavigationRow& r = kNavigation[static_cast<size_t>(n)];
    SetNavigation(n, r.up, r.down, r.left, r.right, r.secondUp, r.secondDown, r.secondLeft, r.secondRight);
  }
  SetDefaultButton(Help);
  return true;
}

bool CSettingsScreen::AfterGameLoaded() {
  // Brings the two variables back in line with the header bytes after a load. Commit writes the
  // same pairs together, so a new switch of this kind needs both places.
  Host().SetVariable(kToggleAVariable, Screens().HeaderByte(save_layout::kSwitch2890Offset) != 0);
  Host().SetVariable(kToggleBVariable, Screens().HeaderByte(save_layout::kSwitch2892Offset) != 0);
  return true;
}

// ---- Opening and closing ---------------------------------------------------------------------

void CSettingsScreen::OnOpening() {
  if (m_openFailed) {
    Reset();
    return;
  }
  // The first copy is what closing fades back to, so it is taken before anything is shown. The
  // second receives the page and the controls, and the finished picture then fades in as a whole.
  Blit(0, kCanvasSlot, 0, 0, kScreenW, kScreenH, kBeforeSlot, 0, 0);
  Blit(0, kCanvasSlot, 0, 0, kScreenW, kScreenH, kComposeSlot, 0, 0);
  if (!DrawCell(kComposeSlot, 1, kPageSlot, 1) || !ComposeControls()) {
    Reset();
    return;
  }
  FadeFromSlot(kComposeSlot, 0, 0, kScreenW, kScreenH, 0, 0, kFadeMs, 0);
  Screens().SetCursorShape(kOpeningCursor);
  SetMenuAllowed(0);
  m_shownDescription = -1;
  CPanel::OnOpening();
  m_state = Running;
  m_inactive = 0;
}

void CSettingsScreen::OnCloseRequested() {
  m_inactive = 1;
  // The fade reads the copy made at opening, so it comes before Reset.
  FadeFromSlot(kBeforeSlot, 0, 0, kScreenW, kScreenH, 0, 0, kFadeMs, 0);
  SetMenuAllowed(m_savedMenuByte);
  Screens().SetCursorShape(m_savedCursor);
  Reset();
}

// ---- OK and Cancel ---------------------------------------------------------------------------

void CSettingsScreen::SetTypingDelay() {
  // The typing delay is half the text delay in whole numbers: 28 gives 14 and 1 gives 0. It reads
  // the live setting, so Commit stores the new delay before calling this.
  if (Screens().IsTextSpeedOn()) Screens().SetMessageTypingDelay(0, Host().Settings().TextDelay / 2);
}

void CSettingsScreen::Commit() {
  // May be null: the stored settings are then skipped, while the volumes, the mutes and the header
  // bytes are still applied.
  GameSettings* s = Screens().EditSettings();
  SystemScreenHost& h = Screens();
  const EditRecord& e = m_edit;
  const EditRecord& b = m_backup;
  // Compared with the live setting rather than the backup, so the mode is switched only if the
  // display is not already in it.
  if (s && e.fullScreen != (s->FullScreen != 0)) h.SetFullScreen(e.fullScreen != 0);
  // Writing only on a change keeps a delay the slider cannot show: 200 appears as speed 0, and
  // storing that unasked would turn it into 128.
  if (s && e.messageSpeed != b.messageSpeed) {
    s->TextDelay = static_cast<uint8_t>(kMaxMessageSpeed - e.messageSpeed);
    SetTypingDelay();
  }
  if (e.effectsOff != b.effectsOff) {
    MuteSound(e.effectsOff != 0);
    if (s) s->EffectsOn = e.effectsOff ? 0 : 1;
  }
  SetSoundVolume(e.effectVolume);
  if (s) s->EffectVolume = static_cast<uint8_t>(e.effectVolume);
  // Music is set whether or not it changed, unlike the switches for effects and voices. The three
  // volumes are also set each time.
  MuteMusic(e.musicOff != 0);
  if (s) s->MusicOn = e.musicOff ? 0 : 1;
  SetMusicVolume(e.musicVolume);
  if (s) s->MusicVolume = static_cast<uint8_t>(e.musicVolume);
  if (e.voicesOff != b.voicesOff) {
    MuteVoice(e.voicesOff != 0);
    if (s) s->VoiceOn = e.voicesOff ? 0 : 1;
  }
  SetVoiceVolume(e.voiceVolume);
  if (s) s->VoiceVolume = static_cast<uint8_t>(e.voiceVolume);
  if (e.toggleA != b.toggleA) {
    // The header byte and the script variable hold the same switch, so they change together.
    h.SetHeaderByte(save_layout::kSwitch2890Offset, e.toggleA);
    Host().SetVariable(kToggleAVariable, e.toggleA);
  }
  if (e.toggleB != b.toggleB) {
    h.SetHeaderByte(save_layout::kSwitch2892Offset, e.toggleB);
    Host().SetVariable(kToggleBVariable, e.toggleB);
  }
  if (e.confirmationsOff != b.confirmationsOff) h.SetHeaderByte(save_layout::kQuickConfirmOffOffset, e.confirmationsOff);
  if (e.skipKind != b.skipKind) {
    h.SetHeaderByte(save_layout::kSkipKindOffset, static_cast<uint8_t>(e.skipKind));
    // The kind of skip that was running ends with its own command.
    if (b.skipKind == 0 && Host().IsSkipping(false)) Host().SendCommand(menucmd::Skip);
    else if (b.skipKind == 1 && (Host().GetSkipBits() & kReadSkipBit) != 0) Host().SendCommand(menucmd::ReadSkip);
  }
  // The inverse of the reading: speed 50 is stored as 1 and speed 0 as 51. An untouched slider
  // leaves the byte as it was, even one outside that range.
  if (e.autoSpeed != b.autoSpeed) h.SetHeaderByte(save_layout::kAutoSpeedOffset, static_cast<uint8_t>(kAutoSpeedBase - e.autoSpeed));
  if (e.effectSpeed != b.effectSpeed) {
    h.SetHeaderByte(save_layout::kEffectSpeedOffset, static_cast<uint8_t>(e.effectSpeed));
    Host().SetVariable(kEffectSpeedVariable, e.effectSpeed);
  }
  // The voice bytes are written without a comparison. kCharacters must not exceed the size of
  // voiceBytes, which is what the reading loop goes by.
  for (int32_t k = 0; k < kCharacters; ++k)
    h.SetHeaderByte(save_layout::kVoiceBytesOffset + static_cast<uint32_t>(k), e.voiceBytes[static_cast<size_t>(k)]);
}

// Puts the sound settings back to the values of opening, in the same order as Commit. Header bytes
// and script variables are left alone, because Commit is what carries those edits out of the
// record.
void CSettingsScreen::Revert() {
  GameSettings* s = Screens().EditSettings();
  const EditRecord& e = m_edit;
  const EditRecord& b = m_backup;
  // Full screen is never applied before OK: the display is still in the mode of opening.
  if (s && b.fullScreen != (s->FullScreen != 0)) Screens().SetFullScreen(b.fullScreen != 0);
  // Nor is the message speed, so the delay itself is still the one of opening (which may lie
  // outside the slider's range); only the typing delay is set again.
  if (e.messageSpeed != b.messageSpeed) SetTypingDelay();
  if (e.effectsOff != b.effectsOff) {
    // The edit record only tells whether the switch was touched; the value restored comes from the
    // backup.
    MuteSound(b.effectsOff != 0);
    if (s) s->EffectsOn = b.effectsOff ? 0 : 1;
  }
  SetSoundVolume(b.effectVolume);
  if (s) s->EffectVolume = static_cast<uint8_t>(b.effectVolume);
  MuteMusic(b.musicOff != 0);
  if (s) s->MusicOn = b.musicOff ? 0 : 1;
  SetMusicVolume(b.musicVolume);
  if (s) s->MusicVolume = static_cast<uint8_t>(b.musicVolume);
  if (e.voicesOff != b.voicesOff) {
    MuteVoice(b.voicesOff != 0);
    if (s) s->VoiceOn = b.voicesOff ? 0 : 1;
  }
  SetVoiceVolume(b.voiceVolume);
  if (s) s->VoiceVolume = static_cast<uint8_t>(b.voiceVolume);
  // With the records equal again, a further Revert finds no switch to undo.
  m_edit = m_backup;
}
