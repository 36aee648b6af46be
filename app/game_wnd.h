#pragma once
// The one main window (`g_mainWnd`): owner of every subsystem object and the way subsystems reach
// each other (the accessors below), the switch between window and full screen, activation, the
// periodic update of the main loop, the program's message box and the repaint that ends every
// drawing path. Each accessor returns null while its subsystem does not exist (yet); callers
// check and then complete without effect.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/hotspot_table.h"
#include "core/game_rect.h"
#include "core/idle_deadline.h"
#include "core/message_box.h"
#include "core/system_screens.h"
#include "platform/window.h"

class CScreenManager;
class CScriptInterpreter;
class CSaveFile;
class CDataSet;
class CPictureDataSet;
class CCursorSet;
class CAudioDevice;
class CSoundManager;
class CMoviePlayer;
class CCdAudioPlayer;
class CSystemMixer;
class CSystemScreenStack;
class CPanel;
class CSurface;
class CGameSystemScreenHost;
class CFloatingMessageWindow;
class CGameScriptHost;
class CGameScreenHost;
class CGameSoundHost;
class CGamePanelHost;
class CPanel;
class CGameSkinWndHost;
namespace plat {
class Canvas;
}

// A message box in those flags and results, owned by the main window once it has one. --answer
// answers it on a real display too (the text goes to standard error). The game's input is not
// suspended: CGameWnd::ShowMessageBox does that. Text and title are UTF-8.
int ShowPlatformMessageBox(const std::string& text, const std::string& title, unsigned flags);

// The game's data sets, for CGameWnd::DataSet.
enum class DataSetId { Midi, Stream, Effect, Voice, Other };

class CGameWnd : public plat::Window {
 public:
  CGameWnd();
  ~CGameWnd() override;

  // Creation (called by CGameApp::InitInstance): 1 on success, 0 on failure.
  int CreateMainWindow();
  int OnCreate() override;  // 0 or -1

  // Subsystems.
  CScreenManager* ScreenManager() const { return m_pScreenManager; }
  CScriptInterpreter* Interpreter() const { return m_pScriptInterpreter; }
  CSaveFile* SaveFile() const { return m_pSaveFile; }
  CPictureDataSet* PictureData() const { return m_pPictureData; }
  CDataSet* DataSet(DataSetId id) const;
  CDataSet* OtherData() const { return m_pOtherData; }     // "DATA"
  CDataSet* VoiceData() const { return m_pVoiceData; }     // "VOICE"
  CDataSet* EffectData() const { return m_pEffectData; }   // "SE"
  CDataSet* MusicData() const { return m_pMusicData; }     // "MIDI"
  CDataSet* StreamData() const { return m_pStreamData; }   // "WMSC"
  CCursorSet* CursorSet() const { return m_pCursorSet; }
  CAudioDevice* AudioDevice() const { return m_pAudioDevice; }
  // The audio device's channel manager, null without sound.
  CSoundManager* SoundManager() const;
  CMoviePlayer* MoviePlayer() const { return m_pMoviePlayer; }
  CCdAudioPlayer* GetCdAudioPlayer() const { return m_pCdAudioPlayer; }
  CSystemMixer* GetSystemMixer() const { return m_pSystemMixer; }
  CSystemScreenStack* SystemScreenStack() const { return m_pSystemScreenStack; }
  CFloatingMessageWindow* FloatingWindow() const { return m_pFloatingWindow; }

  // Display modes and full screen.
  int ChangeDisplayMode(bool enter, bool force);  // 0 = success
  void SetFullScreen(int mode, bool force);       // 1 full screen, 0 window
  void SetDisplayActive(bool active);
  void SetMediaActive(bool active);
  void SetTaskbarOrder(bool ahead, bool withBaseBars);
  void SetBaseBarOrder(bool ahead);
  uint8_t DisplayModeState() const { return displayModeState_; }

  // Activation.
  uint8_t IsActive() const { return active_; }
  uint8_t MediaActive() const { return mediaActive_; }
  bool IsForegroundActive() const;
  uint8_t IsDeactivateArmed() const { return m_deactivateArmed; }
  void SetDeactivateArmed(uint8_t value) { m_deactivateArmed = value; }

  // Main loop.
  void PeriodicUpdate(uint32_t now);
  // The sound part of the periodic update: channel fades and the end-of-sound bookkeeping (what a
  // blocking effect loop calls as its sound tick).
  void TickSound(uint32_t now);
  void PacedStep(long count, uint32_t now);
  uint8_t StepFrameAnimation(uint32_t now);
  bool FrameAnimationRunning() const;
  // The screen fade that the script's fade command runs beside the music fade: one step per pass.
  void StepScreenFade();
  void ClickAdvance();
  // The movie (app/game_wnd_movie.cpp): its work on each pass, its end message, and the end of a
  // movie that ran, as the end message, a click and the return to the title give it.
  void StepMovie();
  void OnMovieEvent();
  void EndMovie(bool completeCommand);
  // The cursor a click wait shows, after a sound the script waited for has stopped.
  void RefreshWaitCursor();
  // When the next pass of the main loop has work from the subsystems (app/game_wnd_idle.cpp).
  // `updateOnGrid`: the periodic update runs on its 50 ms grid (a frame animation plays).
  void AddIdleDeadlines(IdleDeadline& due, bool updateOnGrid) const;
  // The time from which the frame step would do anything; none while it cannot run.
  std::optional<uint32_t> FrameStepDue(uint32_t now) const;
  void AddSoundDeadlines(IdleDeadline& due) const;

  // The program's message box, titled with the game title; the game's own input is suspended
  // while it is up. Text is UTF-8. Returns msgbox::Result*.
  int ShowMessageBox(const std::string& text, unsigned flags);
  int ShowMessageBoxTitled(const std::string& text, const std::string& title, unsigned flags);

  // Invalidates a rectangle (null = the whole client area) and updates the window at once.
  void RepaintRect(const GameRect* rect, bool erase = false);
  void DrawScreenRect(int x, int y, int width, int height, int srcX, int srcY);

  // The message windows' one state: 1 shown, 2 hidden by the player, 0 none shown. Setting 2
  // slides them away, anything else back.
  void SetMessageWindowState(int state);
  int GetMessageWindowState() const;
  void CompleteScriptCommand();
  // WM_CLOSE posted to the window: handled after the current message or idle pass.

  // The message windows' pointer state starts again from this client point.
  void ResetMessageWindowPointers(int x, int y);
  bool SetThreadPriorityLevel(int level);
  // SaveDir + "ZIR.CSA". Fails (empty result) when the path would not fit `length` - 1 bytes.
  size_t GetSaveDataPath(char* buffer, size_t length) const;
  std::string GetSaveDataPath() const;
  uint32_t GetSlotAreaOffset(int which) const;
  uint32_t GetSlotSize(bool all) const;

  // The window itself.
  void DestroyWindow();
  bool IsWindowVisible() const;
  bool IsWindowEnabled() const { return true; }
  void MinimizeWindow();
  void ShowWindowNow();

  // Window messages.
  void OnActivateApp(bool active) override;
  void OnActivate(int state, bool minimized) override;  // state: 0 inactive, 1 active, 2 click
  void OnSize(int type, int width, int height) override;
  void OnMove(int x, int y) override;
  void OnClose() override;
  void OnDestroy() override;
  void OnPaint() override;
  void OnKeyDown(int vk, bool repeat) override;
  void OnKeyUp(int vk) override;
  void OnSysKeyDown(int vk, bool repeat) override;
  void OnSysKeyUp(int vk) override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDown(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override;
  void OnMButtonDown(uint32_t flags, int x, int y) override;
  void OnMButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void OnMouseWheel(uint32_t flags, int delta, int x, int y) override;
  // WM_COMMAND (core/menu_commands.h) posted or sent to the window.
  intptr_t OnUserMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  bool OnSetCursor() override;
  void OnTimer(uintptr_t id) override;
  // The window's canvas (its device context), null without a window.
  plat::Canvas* Canvas();
  // Gives the window the icon of the start-up file's ICON value; false (and the program's own
  // icon) when there is none or it cannot be read as an icon file.
  bool ApplyIconFile();
  // Arms a timer for timed input that falls due while the window is inactive.
  void ScheduleAutomation();

  // ---- Input routing and menu commands (app/game_wnd_input.cpp, app/game_wnd_commands.cpp) ----
  // A menu command now (as the buttons send it), or queued for the message loop.
  void OnCommand(uint32_t id);
  void PostCommand(uint32_t id);
  // Hides the message windows when they are shown, shows them otherwise (sliding).
  void ToggleMessageWindow();
  // mode 1: Ctrl pressed (skip while held), -1: Ctrl released, 0: the skip command.
  void SkipControl(int mode);
  void OnReadSkipCommand();
  void OnHelp();
  void OnWheelDelta(int delta);
  void OnBacklogKey(int vk);
  void OpenBacklogFromInput();
  void OpenBacklogIfAny();
  // The message window's title button: the game starts again at the scenario "TITLE".
  void ReturnToTitle();
  // ---- The system screens and quick save (app/game_wnd_screens.cpp) ----
  // The forwarders to the screen stack: false (or null, or nothing) while it does not exist.
  bool OpenSettingsScreen();
  bool OpenSaveScreen();
  bool OpenLoadScreen();
  bool ShowConfirmDialog(const char* text, ConfirmCallback callback, void* user);
  bool OpenMenuScreen();
  bool OpenBacklogScreen();
  bool OpenTitleScreen(int32_t variable);
  bool AnyScreenOpen() const;
  bool IsScreenOpen(int32_t index) const;
  bool WasGameLoaded() const;
  bool NotifyGameLoaded();
  CPanel* SetScreenMode(int32_t index, int32_t mode);
  void SetScreenPictureName(int32_t index, int32_t slot, const char* name);
  bool PlaySystemSound(const char* name, bool respectMute, int32_t volume);
  CSurface* GetScreenCanvas() const;
  CSurface* GetThumbnailSheet() const;
  // F3 and F4 released, and their work; the slot of the quick saves 50..59 to save into (the
  // first free one, else the oldest) or to load (the newest), -1 for none.
  void QuickSaveKey();
  void QuickLoadKey();
  void QuickSave();
  void QuickLoad();
  // The quick-load question (its kind set before); a yes loads the newest quick save.
  bool AskQuickLoad(const char* text);
  int PickQuickSaveSlot(bool forSaving);
  bool HasQuickSave();
  bool ConfirmationsEnabled() const;
  bool IsQuickSaveAllowed() const { return quickSaveAllowed != 0; }
  bool IsQuickLoadAllowed() const { return quickLoadAllowed != 0; }
  // Slot thumbnails from the save file into the screens' thumbnail sheet.
  bool LoadSlotThumbnail(int slot);
  bool LoadAllThumbnails();
  // The script's clip rectangle (null frees the pointer), re-applied whenever the game is active.
  void SetClipRect(const GameRect* rect);

  // ---- Choice hotspots (app/game_wnd_hotspots.cpp) ----
  // The script's records and navigation table; the slot is taken modulo 64.
  void DefineHotspot(int slot, const HotspotRecord& record);
  void SetHotspotNavigation(int slot, const NavigationRecord& record);
  bool IsHotspotEnabled(int i) const;      // below the choice's count
  bool IsHotspotSlotEnabled(int i) const;  // any slot 0..63
  int HitTestHotspot(int x, int y) const;  // -1 for none
  // XORs hotspot i's rectangle in its colour on the display page.
  void DrawHotspotHighlight(int i);
  // A waiting choice (the script's command stays in progress until a click ends it) and a polled
  // one (one sample into the two variables).
  void BeginChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed, bool flag);
  void ClickHotspot(int x, int y, int keyValue);
  void EndChoice(int32_t indexVariable, int32_t keyVariable, int count, bool cancelAllowed, bool releasedMode);
  // The highlight follows the pointer while a choice waits.
  void MoveHotspotHighlight(int x, int y);
  void ResetKeyboardSelection(int32_t defaultHotspot);
  void NavigateHotspots(int vk);
  bool NavigateByTable(int& hotspot, int vk) const;
  int FindHotspotInDirection(int hotspot, int vk) const;
  bool LoadHitMap(const std::string& name, int32_t x, int32_t y);
  void PaintHitMap(int32_t page, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x0,
                   int32_t y0, int32_t value, int32_t keep);
  void FreeHitMap();
  int HitMapAt(int x, int y) const;  // 0..255, or -1 without a map or outside it

  static constexpr int kWindowsShown = 1;  // GetMessageWindowState's answers
  static constexpr int kWindowsHidden = 2;
  static constexpr uint8_t kNoHotspot = 255;
  static constexpr uint8_t kHotspotCancelAllowed = 2;
  uint8_t hotspotMode = 0;  // 0 none, 1 a waiting choice, 2 one a right click may cancel
  uint8_t currentHotspot = kNoHotspot;
  uint8_t keyboardSelectionActive = 0;
  int lastMouseX = -1;
  int lastMouseY = -1;
  // Set while a key makes a click of its own (Enter): the windows take such a release wherever
  // the pointer is.
  uint8_t syntheticClick = 0;
  uint8_t keyboardEscape = 0;
  int32_t hotspotIndexVariable = 0;  // where a choice's result goes
  int32_t hotspotKeyVariable = 0;

  // State bytes other Parts read and write.
  uint8_t created = 0;
  uint8_t destroyed = 0;
  uint8_t m_deactivateArmed = 1;
  uint8_t quickLoadAllowed = 1;
  uint8_t quickSaveAllowed = 0;
  uint8_t closing = 0;
  bool hasClipRect = false;
  GameRect clipRect;
  uint8_t boxUp = 0;
  uint8_t menuAllowed = 0;
  uint8_t stateBytes[5] = {0, 0, 1, 0, 0};
  uint8_t m_soundResumePending = 0;
  uint8_t fadeBusy = 0;
  uint8_t musicFadeWait = 0;
  uint8_t savedMenuAllowed = 0;
  uint8_t clickFlag = 0;
  char clickName[260] = {};

  // The subsystem objects, owned (created by OnCreate, deleted by the destructor).
  CFloatingMessageWindow* m_pFloatingWindow = nullptr;
  CCursorSet* m_pCursorSet = nullptr;
  CDataSet* m_pOtherData = nullptr;
  CDataSet* m_pVoiceData = nullptr;
  CDataSet* m_pEffectData = nullptr;
  CDataSet* m_pMusicData = nullptr;
  CDataSet* m_pStreamData = nullptr;
  CScriptInterpreter* m_pScriptInterpreter = nullptr;
  CAudioDevice* m_pAudioDevice = nullptr;
  CPictureDataSet* m_pPictureData = nullptr;
  CScreenManager* m_pScreenManager = nullptr;
  CMoviePlayer* m_pMoviePlayer = nullptr;
  CCdAudioPlayer* m_pCdAudioPlayer = nullptr;
  CSystemMixer* m_pSystemMixer = nullptr;
  CSystemScreenStack* m_pSystemScreenStack = nullptr;
  CSaveFile* m_pSaveFile = nullptr;
  CGameScriptHost* m_pScriptHost = nullptr;  // what the interpreter reaches through
  CGameScreenHost* m_pScreenHost = nullptr;  // what the screen manager reaches through
  CGameSoundHost* m_pSoundHost = nullptr;    // what the sound code reaches through
  CGamePanelHost* m_pPanelHost = nullptr;    // what the panels and message windows reach through
  CGameSystemScreenHost* m_pSystemScreenHost = nullptr;  // what the system screens reach through
  CGameSkinWndHost* m_pSkinWndHost = nullptr;  // what the floating window reaches through

 private:
  static constexpr int kSizeRestored = 0;
  static constexpr int kSizeMinimized = 1;
  void DeleteSubsystems();
  void CreateFloatingWindow();
  void DeleteFloatingWindow();
  bool MovieRunning() const;
  bool CursorOutsideClient() const;
  void StopMediaForDestroy();
  bool OpenSaveFile();
  void CloseSaveFile();
  bool CreateInterpreter();
  // The audio device and the warnings of a start without sound; false when the player declines.
  bool CreateAudioDevice();
  // The sound channels' end-of-sound bookkeeping of the periodic update; true on a change.
  bool UpdateSoundChannels(uint32_t now);
  // Style, position and size of the window for the current mode (full screen: the desktop,
  // window: an 800 x 600 client area at WindowLeft, WindowTop).
  void ApplyWindowPlacement();
  // Confines the cursor to a client rectangle, or frees it (null).
  void ConfineCursor(const GameRect* rect);

  // Input routing.
  bool TranslateAccelerator(int vk, bool repeat);
  bool TakeAcceleratedRelease(int vk);
  void RequestSystemScript(const char* name);
  void StopVoice();
  std::array<bool, 256> acceleratedKeys_{};

  // Choice hotspots. What is XORed on the display page now is kept apart from the records'
  // highlighted bytes, which the arrow keys move without drawing: taking a highlight off draws
  // only what is really on the screen.
  bool HotspotRecordEnabled(const HotspotRecord& record) const;
  int CurrentHotspot() const { return currentHotspot == kNoHotspot ? -1 : currentHotspot; }
  void SetCurrentHotspot(int i) { currentHotspot = i < 0 || i >= kHotspotSlots ? kNoHotspot : static_cast<uint8_t>(i); }
  HotspotTable hotspots_{[this](const HotspotRecord& r) { return HotspotRecordEnabled(r); }};
  std::bitset<kHotspotSlots> hotspotDrawn_;

  uint8_t displayModeState_ = 255;
  uint8_t active_ = 1;
  uint8_t appActivationPending_ = 1;
  uint8_t windowActivationPending_ = 0;
  uint8_t minimisedToZero_ = 0;
  uint8_t sizedOnce_ = 0;
  uint8_t mediaActive_ = 0;
};

extern CGameWnd* g_mainWnd;
