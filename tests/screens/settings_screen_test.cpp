// The settings screen inside the real stack, with pictures made by the picture writers, a host
// that keeps the settings record and the save-data header's bytes, and the real audio device
// rendered headless: what the opening shows for each value, the sliders by mouse and keys, Tab,
// OK held and released, what OK and Cancel leave behind, the mutes and their clicks, and pictures
// that are missing or damaged.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "panels/panel.h"
#include "platform/input.h"
#include "save/save_file.h"
#include "screens/settings_screen.h"
#include "screens/system_screen_stack.h"
#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"
#include "tests/screens/screen_sound.h"
#include "tests/support/settings_pictures.h"

namespace {

using S = CSettingsScreen;
using namespace settingspics;

// Lengths in samples, all different, so the size of a loaded buffer tells which click was played:
// by LoadedBytes, 300 samples give 300 x 2 - 56 = 544 bytes, 500 give 944 and 700 give 1344.
constexpr size_t kTitle01 = 300, kTitle02 = 500, kTitle03 = 700;

class SettingsPanels : public TestPanelHost {
 public:
  // The stack is built from this host, so the link back can only be set afterwards, in SetUp.
  // While it is null ScreenCanvas returns null.
  CSystemScreenStack* stack = nullptr;
  std::vector<uint32_t> sent;
  CSurface* ScreenCanvas() override { return stack ? stack->Canvas() : nullptr; }
  void SendCommand(uint32_t id) override { sent.push_back(id); }
  int EffectSpeed() override { return 100; }  // the fades copy at once
};

// Stands in for the program's settings and save-data header. Each setter logs its call besides
// storing the value where there is one to store, so a test can tell a write of an unchanged value
// from no write at all.
class SettingsScreens : public RecordingScreenHost {
 public:
  GameSettings* settings = nullptr;
  std::map<uint32_t, uint8_t> header;
  std::vector<uint32_t> headerWrites, posted;
  std::vector<bool> fullScreens;
  std::vector<std::pair<int32_t, int32_t>> typingDelays;
  std::vector<int32_t> cursors;
  bool textSpeedOn = true;
  GameSettings* EditSettings() override { return settings; }
  // An offset that was never set reads as 0, and the lookup adds it to the map. What the screen
  // has written is therefore told by headerWrites, not by which entries the map holds.
  uint8_t HeaderByte(uint32_t offset) override { return header[offset]; }
  void SetHeaderByte(uint32_t offset, uint8_t value) override {
    header[offset] = value;
    headerWrites.push_back(offset);
  }
  void SetFullScreen(bool on) override {
    fullScreens.push_back(on);
    if (settings) settings->FullScreen = on;
  }
  bool IsTextSpeedOn() override { return textSpeedOn; }
  void SetMessageTypingDelay(int32_t w, int32_t d) override { typingDelays.push_back({w, d}); }
  void PostCommand(uint32_t id) override { posted.push_back(id); }
  void SetCursorShape(int32_t n) override { cursors.push_back(n); }
};

// Joins the two recording hosts to a real stack and gives the tests pointer, key and clock input.
// Sound stays off until a test calls StartSound, which the tests do before opening the screen.
class SettingsScreen : public ::testing::Test {
 protected:
  // The starting values reach the screen converted: text delay 28 is message speed 100, and the
  // auto speed byte 13 is speed 38. Tests that need others change them before opening.
  void SetUp() override {
    sound_.Put("TITLE01", kTitle01);
    sound_.Put("TITLE02", kTitle02);
    sound_.Put("TITLE03", kTitle03);
    host.crossFadeRuns = false;
    host.stack = &stack;
    screens.stack = &stack;
    // Both hosts work on the same record, so what the screen writes through EditSettings is what
    // the tests read in host.settings.
    screens.settings = &host.settings;
    GameSettings& s = host.settings;
    s.FullScreen = 0;
    s.DisplayCaps = DisplayCapsModeFound | DisplayCapsLargeDesktop;
    s.TextDelay = 28;
    s.EffectsOn = s.MusicOn = s.VoiceOn = 1;
    s.EffectVolume = 128;
    s.MusicVolume = 100;
    s.VoiceVolume = 200;
    screens.header[save_layout::kSkipKindOffset] = 1;
    screens.header[save_layout::kSwitch2890Offset] = 1;
    screens.header[save_layout::kAutoSpeedOffset] = 13;
    screens.header[save_layout::kEffectSpeedOffset] = 50;
    screens.header[save_layout::kVoiceBytesOffset] = 2;
    host.pictures["op_h.ggp"] = PagePicture();
    host.pictures["op_p.ggp"] = PartsPicture();
    host.pictures["set_txt.ggp"] = TextPicture();
    host.masks["op_s.GGD"] = Mask();
    ASSERT_TRUE(stack.Create());
  }
  // Needs the sound files that SetUp has put in place. A failed ASSERT in a helper like this
  // leaves the helper, not the test that called it.
  void StartSound() {
    ASSERT_TRUE(sound_.Start(host));
    manager = sound_.manager;
    screens.sound = manager;
  }
  // Moves the host's clock first and passes the new time on, so the time the host holds and the
  // time given to the stack agree.
  void Tick(uint32_t ms = 50) { stack.Update(host.now += ms); }
  // Opened, composed and running.
  void Open() {
    // OpenSettings alone is not enough for a test to go on: the state is checked after one update,
    // which is also when missing pictures make the screen close.
    ASSERT_TRUE(stack.OpenSettings());
    Tick();
    ASSERT_EQ(Screen().m_state, Running);
  }
  // Looked up at each call instead of being kept, so it follows what the stack holds in that
  // place. The cast is unchecked and relies on the ScreenSettings entry being a CSettingsScreen.
  S& Screen() { return *static_cast<S*>(stack.Screen(ScreenSettings)); }
  // The canvas shows cell `want` of the parts (up to 133), or the page, plain or description
  // colour whose red it is, give or take a blend's rounding.
  ::testing::AssertionResult Shows(SurfacePoint p, int want) {
    // A pixel is four bytes with blue first, so px[2] is red and px[1] green.
    const uint8_t* px = stack.Canvas()->Row(p.y) + 4 * p.x;
    const int green = want <= 133 ? int(PartGreen(want)) : 0;
    // Red carries the cell's number, and with one step of tolerance red 67 would also pass for
    // cell 66. Green is compared as well to tell neighbouring cells apart.
    if (std::abs(px[2] - want) <= 1 && std::abs(px[1] - green) <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "red " << int(px[2]) << " green " << int(px[1]) << " at " << p.x << ","
                                         << p.y << ", not " << want;
  }
  ::testing::AssertionResult Shows(int32_t button, int want) { return Shows(Inside(button), want); }
  ::testing::AssertionResult Shows(int32_t button, int32_t dx, int want) { return Shows(Inside(button, dx), want); }
  // Down and up come at the same point with no update between them, and keysDown is left as it is.
  // On a slider dx picks the value, as the tracks are 100 pixels wide.
  void Click(int32_t button, int32_t dx = 5) {
    const SurfacePoint p = Inside(button, dx);
    stack.OnLButtonDown(1, &p);
    stack.OnLButtonUp(0, &p);
  }
  void Key(uint32_t vk) {
    stack.OnKeyDown(vk, 1, 0);
    stack.OnKeyUp(vk, 1, 0);
  }

  // Members are built in this order and destroyed in reverse: the stack comes last because it
  // takes both hosts, and it goes first, while they and the sound still exist.
  ScreenSound sound_;
  CSoundManager* manager = nullptr;
  SettingsPanels host;
  SettingsScreens screens;
  CSystemScreenStack stack{host, screens};
};

TEST_F(SettingsScreen, TheOpeningShowsEachControlInTheLookOfItsValue) {
  StartSound();
  Open();
  const S::EditRecord& e = Screen().Edit();
  // 128 - 28: a longer delay is a lower speed.
  EXPECT_EQ(e.messageSpeed, 100);
  EXPECT_EQ(e.autoSpeed, 38) << "51 - 13";
  EXPECT_EQ(e.effectSpeed, 50);
  // Pairs a button with the parts cell it should show. The looks follow the values from SetUp:
  // WindowButton has 66 because FullScreen is 0, and the OK test sees it change to 64 once full
  // screen is chosen.
  const std::vector<std::pair<int32_t, int>> looks = {
      {S::Help, 128},          {S::Ok, 102},        {S::Cancel, 105},        {S::FullScreenButton, 61},
      {S::WindowButton, 66},   {S::EffectSpeed100, 67}, {S::EffectSpeed50, 72}, {S::EffectSpeed0, 73},
      {S::SkipKind0, 76},      {S::SkipKind1, 81},  {S::ToggleA, 84},        {S::ConfirmSwitch, 88},
      {S::MusicSwitch, 90},    {S::EffectsSwitch, 94}, {S::VoicesSwitch, 98}, {S::VoiceTest, 131},
      {S::FirstCharacter, 3},  {S::FirstCharacter + 1, 5}, {S::FirstCharacter + 4, 17}};
  for (const auto& [button, cell] : looks) EXPECT_TRUE(Shows(button, cell)) << "button " << button;
  // Sliders: the bar over the track, cut to the value (38 of 50: 76 of 100 pixels).
  EXPECT_TRUE(Shows(S::AutoSpeedSlider, 70, 109));
  EXPECT_TRUE(Shows(S::AutoSpeedSlider, 80, 108));
  // 100 of 255 fills about 39 of the 100 pixels, so pixel 35 lies on the bar and pixel 45 on the
  // bare track.
  EXPECT_TRUE(Shows(S::MusicSlider, 35, 117)) << "100 of 255";
  EXPECT_TRUE(Shows(S::MusicSlider, 45, 116));
  EXPECT_TRUE(Shows({400, 300}, int(kPageRed))) << "the page blended over the game";
  EXPECT_TRUE(Shows({5, kDescriptionY + 5}, int(kPageRed))) << "no description yet";
  EXPECT_EQ(screens.cursors, (std::vector<int32_t>{3}));
  EXPECT_EQ(host.menuBytes.back(), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{});
}

TEST_F(SettingsScreen, ValuesFromTheSettingsAndTheFileAreKeptInTheirRanges) {
  // The speed is 128 minus the delay and the auto speed 51 minus the byte, each held in its range:
  // delay 200 would give -72 and becomes 0, byte 0 would give 51 and becomes 50, byte 60 would
  // give -9 and becomes 0.
  struct Case {
    uint8_t textDelay, autoByte;
    int32_t speed, autoSpeed;
  } cases[] = {{0, 1, 128, 50}, {200, 0, 0, 50}, {128, 60, 0, 0}, {127, 51, 1, 0}};
  for (const Case& c : cases) {
    host.settings.TextDelay = c.textDelay;
    screens.header[save_layout::kAutoSpeedOffset] = c.autoByte;
    ASSERT_TRUE(stack.OpenSettings());
    EXPECT_EQ(Screen().Edit().messageSpeed, c.speed) << int(c.textDelay);
    EXPECT_EQ(Screen().Edit().autoSpeed, c.autoSpeed) << int(c.autoByte);
    // Takes the screen down without OK or Cancel, and the two updates let the stack settle before
    // the next case opens it again.
    stack.ResetScreen(ScreenSettings);
    Tick();
    Tick();
  }
}

// StartSound is left out, so the screens' host hands out a null sound manager.
TEST_F(SettingsScreen, WithoutSoundTheSoundControlsArePlainAndRefused) {
  Open();
  for (int32_t b : {11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25}) {
    EXPECT_TRUE(Shows(b, int(kPlainRed))) << b;
    EXPECT_EQ(Screen().FilterButton(b), NoButton) << b;
  }
  for (int32_t b : {26, 30, 35, 36, 39, 64, 200}) EXPECT_EQ(Screen().FilterButton(b), NoButton) << "mask byte " << b;
  // The auto speed slider does not depend on sound and is still accepted, which shows that the
  // refusals above are not a general one.
  EXPECT_EQ(Screen().FilterButton(S::AutoSpeedSlider), S::AutoSpeedSlider);
  Click(S::MusicSwitch);
  EXPECT_EQ(Screen().Edit().musicOff, 0);
}

TEST_F(SettingsScreen, HoverShowsTheDescriptionAndLeavingPutsThePageBack) {
  Open();
  const SurfacePoint over = Inside(S::Help), away{790, 590}, text{5, kDescriptionY + 5};
  stack.OnMouseMove(0, &over);
  EXPECT_TRUE(Shows(S::Help, 129));
  // The text picture gives description 34 the red 200 + 34, clear of the cell numbers, which end
  // at 133.
  EXPECT_TRUE(Shows(text, 200 + 34));
  EXPECT_EQ(Screen().ShownDescription(), 34);
  stack.OnMouseMove(0, &away);
  EXPECT_TRUE(Shows(S::Help, 128));
  EXPECT_TRUE(Shows(text, int(kPageRed)));
  EXPECT_EQ(Screen().ShownDescription(), -1);
}

TEST_F(SettingsScreen, TheEffectSliderIsHeardAtOnceCancelRestoresItAndOkKeepsIt) {
  StartSound();
  for (const bool ok : {false, true}) {
    Open();
    Click(S::EffectSlider, 99);  // the last pixel: (99 x 255 + 50) / 100
    EXPECT_EQ(Screen().Edit().effectVolume, 252);
    EXPECT_EQ(manager->GetVolume(0), 252);
    EXPECT_EQ(manager->GetVolume(PanelEffectChannel), 252);
    // 252 of 255 fills about 98 pixels, so pixel 95 is still on the bar.
    EXPECT_TRUE(Shows(S::EffectSlider, 95, 123)) << "pressed bar to the end";
    if (ok) {
      Click(S::Ok);
    } else {
      const SurfacePoint p{790, 590};
      // The right button cancels wherever the pointer is; this point is away from the controls
      // used here.
      stack.OnRButtonDown(0, &p);
    }
    EXPECT_EQ(Screen().m_state, CloseRequested);
    // Channel 0 already followed the slider before the decision, so Cancel has to set the manager
    // back to 128 as well as leave the record at 128.
    EXPECT_EQ(manager->GetVolume(0), ok ? 252 : 128);
    EXPECT_EQ(host.settings.EffectVolume, ok ? 252 : 128);
    Tick();
    EXPECT_FALSE(stack.IsAnyOpen());
    Tick();
    host.settings.EffectVolume = 128;
  }
}

TEST_F(SettingsScreen, ThePointerSetsASliderByTheCellsPlaceAndWidthAndDragsIt) {
  StartSound();
  Open();
  // The value is (offset x 255 + 50) / 100, rounded by the added 50: offset 50 gives 12800 / 100 =
  // 128. Pointers left of the track give 0 and those beyond its end give 255, even at x 900,
  // outside the 800 pixel screen.
  struct Case {
    int32_t x, value;
  } cases[] = {{Place(18).x - 30, 0}, {Place(18).x, 0}, {Place(18).x + 50, 128}, {Place(18).x + 100, 255}, {700 + 200, 255}};
  for (const Case& c : cases) {
    int32_t value = -1;
    ASSERT_TRUE(Screen().SliderValueAt(S::MusicSlider, c.x, value));
    EXPECT_EQ(value, c.value) << c.x;
  }
  // Down on the slider, a drag with the button held, then up: the volume follows the pointer.
  SurfacePoint p = Inside(S::MusicSlider, 10);
  // The update asks the host whether the button is down, not the message flags, so the key state
  // has to agree with the messages or the drag would not last through the Tick below.
  host.keysDown[plat::VK_LBUTTON] = true;
  stack.OnLButtonDown(1, &p);
  EXPECT_EQ(Screen().DraggedSlider(), S::MusicSlider);
  p.x = Place(S::MusicSlider).x + 60;
  stack.OnMouseMove(1, &p);
  // 60 pixels in: (60 x 255 + 50) / 100 = 153.
  EXPECT_EQ(Screen().Edit().musicVolume, 153);
  EXPECT_EQ(host.mixerCalls.back(), "level 153") << "heard at once";
  Tick();  // the update's own move, without flags, keeps the drag while the button is down
  EXPECT_EQ(Screen().DraggedSlider(), S::MusicSlider);
  host.keysDown[plat::VK_LBUTTON] = false;
  stack.OnLButtonUp(0, &p);
  EXPECT_EQ(Screen().DraggedSlider(), NoButton);
  EXPECT_EQ(Screen().m_state, Running);
}

TEST_F(SettingsScreen, APictureWithoutTheSlidersMouseCellLeavesTheValueAlone) {
  host.pictures["op_p.ggp"] = PartsPicture(true, false);
  Open();
  int32_t value = -1;
  EXPECT_FALSE(Screen().SliderValueAt(S::MessageSpeedSlider, 500, value));
  Click(S::MessageSpeedSlider, 90);
  // Still the 100 that delay 28 gives. Had the pointer been measured, pixel 90 would have set (90
  // x 128 + 50) / 100 = 115.
  EXPECT_EQ(Screen().Edit().messageSpeed, 100);
}

TEST_F(SettingsScreen, KeysStepTheFocusedOrHoveredSliderWithinItsRange) {
  StartSound();
  Open();
  const SurfacePoint over = Inside(S::MessageSpeedSlider);
  stack.OnMouseMove(0, &over);
  // The steps build on each other, starting from 100. Page keys move by 32 and arrows by 1: 100 +
  // 32 stops at 128, then 96, 95, 96. Home and End go to the limits, and an arrow pressed there
  // changes nothing.
  struct Step {
    uint32_t vk;
    int32_t value;
  } steps[] = {{plat::VK_NEXT, 128}, {plat::VK_PRIOR, 96}, {plat::VK_LEFT, 95}, {plat::VK_RIGHT, 96},
               {plat::VK_HOME, 0},   {plat::VK_LEFT, 0},   {plat::VK_END, 128}, {plat::VK_RIGHT, 128}};
  for (const Step& s : steps) {
    Key(s.vk);
    EXPECT_EQ(Screen().Edit().messageSpeed, s.value) << s.vk;
    EXPECT_EQ(Screen().m_focus, S::MessageSpeedSlider);
  }
  EXPECT_TRUE(Shows(S::MessageSpeedSlider, 95, 115)) << "hover look, the bar to its end";
  // Volumes step by 8 and 64, and are heard at once.
  const SurfacePoint voice = Inside(S::VoiceSlider);
  // Hovering another slider redirects the keys, although the focus was still on the message speed.
  stack.OnMouseMove(0, &voice);
  // 200 + 64 would be 264 and stops at 255; the step down that follows starts from there and gives
  // 247.
  Key(plat::VK_NEXT);
  EXPECT_EQ(Screen().Edit().voiceVolume, 255);
  Key(plat::VK_LEFT);
  EXPECT_EQ(Screen().Edit().voiceVolume, 247);
  EXPECT_EQ(manager->GetVolume(VoiceChannel), 247);
}

TEST_F(SettingsScreen, TabWalksTheOrderAndSkipsWhatVoicesOffDisables) {
  StartSound();
  Open();
  const SurfacePoint over = Inside(S::VoicesSwitch);
  stack.OnMouseMove(0, &over);
  Key(plat::VK_TAB);
  EXPECT_EQ(Screen().m_focus, S::FirstCharacter) << "voices on: the first character";
  Click(S::VoicesSwitch);
  EXPECT_EQ(Screen().Edit().voicesOff, 1);
  for (int32_t b : {20, 14, 21, 25}) EXPECT_TRUE(Shows(b, int(kPlainRed))) << b;
  // Puts the pointer back on the switch so that the second Tab starts where the first did, and the
  // difference comes from the voices being off.
  stack.OnMouseMove(0, &over);
  Key(plat::VK_TAB);
  EXPECT_EQ(Screen().m_focus, S::Ok) << "21, 26 and 31 are passed over";
  EXPECT_TRUE(Shows(S::Ok, 103));
}

TEST_F(SettingsScreen, OkHeldShowsItPressedRefusesTheRestAndItsReleaseCommits) {
  StartSound();
  Open();
  const SurfacePoint ok = Inside(S::Ok), help = Inside(S::Help);
  // Kept in step with the messages, because the Tick below must find the button still held.
  host.keysDown[plat::VK_LBUTTON] = true;
  stack.OnLButtonDown(1, &ok);
  EXPECT_TRUE(Screen().ConfirmPending());
  EXPECT_TRUE(Shows(S::Ok, 104));
  // While the confirmation is pending FilterButton turns other buttons away, so the move over Help
  // that follows leaves it in its plain look, 128 and not the hover look 129.
  EXPECT_EQ(Screen().FilterButton(S::Help), NoButton);
  EXPECT_EQ(Screen().FilterButton(S::Ok), S::Ok);
  stack.OnMouseMove(1, &help);
  EXPECT_TRUE(Shows(S::Help, 128));
  Tick();
  EXPECT_EQ(Screen().m_state, Running);
  host.keysDown[plat::VK_LBUTTON] = false;
  // The release counts wherever the pointer is: here it is over Help, and OK is still carried out.
  stack.OnLButtonUp(0, &help);
  EXPECT_EQ(Screen().m_state, CloseRequested);
  EXPECT_EQ(sound_.Loaded(PanelSoundChannel + 2), ScreenSound::LoadedBytes(kTitle01)) << "the click";
  EXPECT_FALSE(screens.headerWrites.empty()) << "committed";
}

TEST_F(SettingsScreen, EnterOnOkCommitsOnItsReleaseAndNotWhileTheLeftButtonIsHeld) {
  Open();
  const SurfacePoint ok = Inside(S::Ok);
  stack.OnMouseMove(0, &ok);
  stack.OnKeyDown(plat::VK_RETURN, 1, 0);
  EXPECT_TRUE(Screen().ConfirmPending());
  host.mainWindow = true;  // the update samples the held buttons
  host.keysDown[plat::VK_LBUTTON] = true;
  // The held button is noticed in the update, not in OnKeyUp, so this has to run between setting
  // the key state and releasing Enter.
  Tick();
  stack.OnKeyUp(plat::VK_RETURN, 1, 0);
  EXPECT_EQ(Screen().m_state, Running) << "the release with the left button held is ignored";
  host.keysDown[plat::VK_LBUTTON] = false;
  Tick();
  // The ignored release is not made up for later. It takes a new press and release, after an
  // update that has seen the left button up.
  stack.OnKeyDown(plat::VK_RETURN, 1, 0);
  stack.OnKeyUp(plat::VK_RETURN, 1, 0);
  EXPECT_EQ(Screen().m_state, CloseRequested);
  EXPECT_FALSE(screens.headerWrites.empty());
}

TEST_F(SettingsScreen, OkWritesTheSettingsTheHeaderAndTheVariables) {
  host.skipping = true;  // skip kind 0 would be running; the old kind is 1
  // Replaces the 1 from SetUp, so that choosing SkipKind1 below is a real change of kind while a
  // skip is running.
  screens.header[save_layout::kSkipKindOffset] = 0;
  StartSound();
  Open();
  Click(S::FullScreenButton);
  Click(S::ToggleA);
  Click(S::ConfirmSwitch);
  Click(S::EffectSpeed0);
  Click(S::SkipKind1);
  Click(S::FirstCharacter + 1);
  Click(S::MessageSpeedSlider, 99);  // (99 x 128 + 50) / 100 = 127
  const SurfacePoint over = Inside(S::AutoSpeedSlider);
  stack.OnMouseMove(0, &over);
  Key(plat::VK_END);
  EXPECT_TRUE(Shows(S::WindowButton, 64)) << "window normal after full screen was chosen";
  EXPECT_TRUE(screens.fullScreens.empty()) << "the display waits for OK";
  Click(S::Ok);
  EXPECT_EQ(screens.fullScreens, std::vector<bool>{true});
  // 128 - 127, the speed turned back into a delay.
  EXPECT_EQ(host.settings.TextDelay, 1);
  EXPECT_EQ(screens.typingDelays, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  EXPECT_EQ(screens.header[save_layout::kAutoSpeedOffset], 1) << "51 - 50";
  EXPECT_EQ(screens.header[save_layout::kSwitch2890Offset], 0);
  EXPECT_EQ(host.variables[43], 0);
  // This byte was unset and read as 0, meaning that confirmations are on; it stores the off state,
  // so switching them off writes 1.
  EXPECT_EQ(screens.header[save_layout::kQuickConfirmOffOffset], 1);
  EXPECT_EQ(screens.header[save_layout::kEffectSpeedOffset], 0);
  EXPECT_EQ(host.variables[22], 0);
  EXPECT_EQ(screens.header[save_layout::kSkipKindOffset], 1);
  EXPECT_EQ(host.sent, std::vector<uint32_t>{32802}) << "the running skip of the old kind ends";
  // The second character's byte was unset as well, and its click turns it from 0 to 2, the value
  // SetUp gives the first character.
  EXPECT_EQ(screens.header[save_layout::kVoiceBytesOffset + 1], 2);
  for (uint32_t offset : screens.headerWrites) EXPECT_LT(offset, save_layout::kVoiceBytesOffset + 5) << "only five voice bytes";
  // Asked with count because reading the entry with [] would create it.
  EXPECT_EQ(host.variables.count(19), 0u) << "toggle B unchanged";
}

TEST_F(SettingsScreen, CancelPutsBackTheMutesAndLeavesTheHeaderAlone) {
  StartSound();
  Open();
  Click(S::MusicSwitch);
  Click(S::EffectsSwitch);
  Click(S::ToggleA);
  // The mute takes effect at the click, before any decision, which is why Cancel has something to
  // undo here.
  EXPECT_TRUE(manager->IsEffectMuted());
  EXPECT_TRUE(Shows(S::EffectSlider, int(kPlainRed)));
  Key(plat::VK_ESCAPE);
  EXPECT_EQ(Screen().m_state, CloseRequested);
  EXPECT_FALSE(manager->IsEffectMuted());
  EXPECT_EQ(host.settings.MusicOn, 1);
  EXPECT_TRUE(screens.headerWrites.empty());
  EXPECT_TRUE(screens.fullScreens.empty());
  EXPECT_EQ(Screen().Edit().toggleA, 1);
  // Cancel clicks with TITLE02 on its own channel, one above the channel that OK's TITLE01 uses.
  EXPECT_EQ(sound_.Loaded(PanelSoundChannel + 3), ScreenSound::LoadedBytes(kTitle02));
}

TEST_F(SettingsScreen, TurningEffectsOffClicksBeforeTheMuteAndOnAfterIt) {
  StartSound();
  for (const bool startOn : {true, false}) {
    host.settings.EffectsOn = startOn ? 1 : 0;
    // The manager lives through both rounds, so its mute is brought in line with the record before
    // the screen opens.
    manager->MuteEffects(!startOn);
    // Empties the click's channel, so that the size checked below can only come from this round's
    // click.
    manager->Release(PanelSoundChannel + 2);
    Open();
    Click(S::EffectsSwitch);
    EXPECT_EQ(manager->IsEffectMuted(), startOn);
    // The click must load in both directions. Turning effects off therefore plays it while they
    // can still be heard, and turning them on plays it once the mute is lifted.
    EXPECT_EQ(sound_.Loaded(PanelSoundChannel + 2), ScreenSound::LoadedBytes(kTitle01)) << startOn;
    stack.ResetScreen(ScreenSettings);
    Tick();
  }
}

TEST_F(SettingsScreen, HelpPostsTheHelpCommandAndALoadedGameSetsTheToggleVariables) {
  Open();
  Click(S::Help);
  EXPECT_EQ(screens.posted, std::vector<uint32_t>{32776});
  // 7 shows that a nonzero byte sets the variable to 1 instead of being copied; the 0 of the other
  // byte gives 0.
  screens.header[save_layout::kSwitch2890Offset] = 7;
  screens.header[save_layout::kSwitch2892Offset] = 0;
  EXPECT_TRUE(stack.NotifyGameLoaded());
  EXPECT_EQ(host.variables[43], 1);
  EXPECT_EQ(host.variables[19], 0);
}

TEST_F(SettingsScreen, MissingOrDamagedPicturesCloseTheScreenAtItsFirstUpdate) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {{"op_h.ggp", {}, "op_h.ggp の読み込みに失敗しました。"},
               {"op_p.ggp", {}, "op_p.ggp の読み込みに失敗しました。"},
               {"set_txt.ggp", {1, 2, 3}, "set_txt.ggp の読み込みに失敗しました。"},
               {"op_p.ggp", PartsPicture(false), nullptr},
               {"op_s.GGD", {}, nullptr}};
  // Each case starts from the full set, so just the one picture it names is missing or damaged.
  const auto pictures = host.pictures;
  const auto masks = host.masks;
  for (const Case& c : cases) {
    host.pictures = pictures;
    host.masks = masks;
    host.messages.clear();
    // Wiped so that the last check of the round sees what this case drew and nothing from an
    // earlier one.
    if (stack.Canvas()) stack.Canvas()->Fill(0, 0, 0, 0);
    if (c.bytes.empty()) {
      // The name may belong to a picture or to the mask, so it is erased from both maps; erasing
      // an absent key does nothing.
      host.pictures.erase(c.name);
      host.masks.erase(c.name);
    } else {
      host.pictures[c.name] = c.bytes;
    }
    // Opening still reports success with a bad picture; the failure shows at the first update,
    // which closes the screen.
    EXPECT_TRUE(stack.OpenSettings()) << c.name;
    Tick();
    EXPECT_FALSE(stack.IsAnyOpen()) << c.name;
    Tick();
    EXPECT_EQ(stack.Top(), -1) << c.name;
    // A null message means that the texts are not checked in that case, not that none may appear.
    if (c.message) {
      EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(Shows({400, 300}, 0)) << "nothing shown: " << c.name;
  }
}

}  // namespace
