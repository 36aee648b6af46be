#pragma once
// System screen 0: the player's settings. It edits a copy of them (window or full screen, the
// effect speed, the skip kind, two scenario toggles, the confirmation switch, the automatic-advance
// and message speeds, the mute switch and volume of effects, music and voices, the voice test and
// five characters' voice switches). Mutes and volumes are heard at once while the screen is open;
// OK makes the copy the settings for good (the settings record, the save-data header's settings
// bytes, the main window and some script variables), Cancel puts back what was live before.

#include <array>
#include <cstdint>

#include "screens/system_screen.h"

class CSettingsScreen : public CSystemScreen {
 public:
  // The buttons and sliders (indices of the hit mask).
  enum Control : int32_t {
    Help = 0,
    Ok = 1,
    Cancel = 2,
    FullScreenButton = 3,
    WindowButton = 4,
    EffectSpeed100 = 5,
    EffectSpeed50 = 6,
    EffectSpeed0 = 7,
    SkipKind0 = 8,
    SkipKind1 = 9,
    ToggleA = 10,
    MusicSwitch = 11,
    EffectsSwitch = 12,
    VoicesSwitch = 13,
    VoiceTest = 14,
    ConfirmSwitch = 15,
    AutoSpeedSlider = 16,
    MessageSpeedSlider = 17,
    MusicSlider = 18,
    EffectSlider = 19,
    VoiceSlider = 20,
    FirstCharacter = 21,  // 21..25
    ToggleB0 = 37,
    ToggleB1 = 38,
  };
  static constexpr int32_t kCharacters = 5;
  static constexpr int32_t kNavigationRows = 36;

  // The copy of the settings the screen edits.
  struct EditRecord {
    uint8_t fullScreen = 0;
    int32_t messageSpeed = 0;  // 128 - the text delay, 0..128
    uint8_t effectsOff = 0;
    int32_t effectVolume = 0;  // 0..255
    uint8_t musicOff = 0;
    int32_t musicVolume = 0;
    uint8_t voicesOff = 0;
    int32_t voiceVolume = 0;
    int32_t skipKind = 0;
    uint8_t toggleA = 0;
    uint8_t toggleB = 0;
    uint8_t confirmationsOff = 0;
    int32_t autoSpeed = 0;    // 51 - the header's byte, 0..50
    int32_t effectSpeed = 0;  // 0, 50 or 100 as the header holds it
    std::array<uint8_t, 255> voiceBytes{};  // bit value 2: that character's voice on
  };

  CSettingsScreen(PanelHost& host, SystemScreenHost& screens);

  void Reset() override;
  bool Open() override;
  bool AfterGameLoaded() override;
  void OnOpening() override;
  void OnCloseRequested() override;
  int32_t FilterButton(int32_t button) override;
  void OnLButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnLButtonUp(uint32_t flags, const SurfacePoint* point) override;
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnMouseMove(uint32_t flags, const SurfacePoint* point) override;
  void OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnLeftPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnRightPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnEnterReleased(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageUpPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnPageDownPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnTabPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnHomePressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnEndPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnButton(int32_t button) override;
  void DrawButtonNormal(int32_t button, int32_t sound) override;
  void DrawButtonHover(int32_t button, int32_t sound) override;
  void DrawButtonPressed(int32_t button, int32_t sound) override;

  // Draws a control onto the canvas in a look (0 normal, 1 hover, 2 pressed, 3 plain), with the
  // hover sound for look 1 when asked, and shows or takes away its description.
  void DrawButton(int32_t look, int32_t button, int32_t playSound);
  // A slider's track and bar (cut to its value) in a look into a slot; false when nothing could
  // be drawn.
  bool DrawSlider(int32_t slot, int32_t slider, int32_t look);
  void Commit();
  void Revert();

  const EditRecord& Edit() const { return m_edit; }
  const EditRecord& Backup() const { return m_backup; }
  bool ConfirmPending() const { return m_confirmPending != 0; }
  int32_t DraggedSlider() const { return m_dragged; }
  int32_t ShownDescription() const { return m_shownDescription; }
  // The value a pointer x gives a slider, from the slider's mouse cell; none when the picture
  // gives that cell no width.
  bool SliderValueAt(int32_t slider, int32_t x, int32_t& value) const;

 protected:
  uint8_t m_neverSet = 0;
  uint8_t m_confirmPending = 0;
  int32_t m_dragged = NoButton;
  uint8_t m_displaySwitchable = 0;
  uint8_t m_effectsUsable = 0;
  uint8_t m_musicUsable = 0;
  uint8_t m_voicesUsable = 0;
  EditRecord m_edit;
  EditRecord m_backup;
  int32_t m_shownDescription = -1;

 private:
  // Set when the opening could not take its pictures: the first update then closes the screen.
  uint8_t m_openFailed = 0;

  // The live settings into the edit record, each value kept inside its range.
  void ReadLiveSettings();
  bool LoadResources();
  // The composition of the opening into slot 5; false when a control could not be drawn.
  bool ComposeControls();
  // One control in a look into a slot, without sound or description; false when nothing was
  // drawn. `drawn` says whether the control has a look to draw at all.
  bool DrawControl(int32_t slot, int32_t look, int32_t button, bool* drawn = nullptr);
  // The control's cell in a look: the picture slot (0: nothing to draw) and the cell number.
  void CellFor(int32_t button, int32_t look, int32_t& slot, int32_t& cell) const;
  bool IsEnabled(int32_t button) const;
  static bool IsSlider(int32_t button) { return button >= AutoSpeedSlider && button <= VoiceSlider; }
  int32_t& SliderValue(int32_t slider);
  // A slider's value put to the sound at once (volumes); the speeds wait for OK.
  void ApplyLive(int32_t slider);
  // A slider's value changed by a key: clamped, redrawn in its hover look, applied, flushed.
  void StepSlider(int32_t slider, int32_t value);
  // The button PageUp, PageDown, Home and End act on: the focus, else the hovered one (which
  // becomes the focus).
  int32_t KeyTarget();
  void Click();
  void CommitOnRelease();
  void SetTypingDelay();
  // The voice slider, the voice test and the character switches enabled or plain.
  void RedrawVoiceControls();
};
