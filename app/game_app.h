#pragma once
// The application object: start-up (configuration, single instance, display check, main window),
// the settings every subsystem reads (`theApp.<field>`, see app/game_settings.h), the font records,
// the main loop (`OnIdle`) and the write-back of the player's settings at exit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/game_settings.h"
#include "app/idle_pacing.h"
#include "platform/application.h"
#include "platform/system.h"

class CGameWnd;
class CInputState;
class CAutomation;

class CGameApp : public plat::Application, public GameSettings {
 public:
  CGameApp();
  ~CGameApp() override;

  // Framework overrides.
  bool InitInstance() override;
  bool OnIdle(long count) override;
  int ExitInstance() override;

  bool ReadConfiguration();
  void WriteConfiguration();
  bool CheckDisplay();
  bool FindDisplayMode(int bitsPerPixel);

  const FontRecord& GetLanguageFont() const;
  const FontRecord* GetFontRecord(int index) const;  // null above 3
  bool VoiceArchiveExists() const;
  bool IsAlreadyRunning(const std::string& name, bool bringForward);
  bool RegisterWindowClass();
  static bool ProbeMmx();
  std::string GetProgramFolder() const;
  std::string GetStartUpFilePath() const;  // ".\ZIR.CHS"

  // Members of the application object.
  std::string ProgramFolder;    // the game folder, Windows-style, ending in a backslash
  std::string IconFile;         // the ICON value ("" = the program's own icon)
  std::string RegistryKeyPath;  // "SOFTWARE\<COMPANY>\<KEY>", empty when not configured
  uint32_t& LastStepTime;       // the pacing state's times under the names callers know
  uint32_t& LastUpdateTime;
  FontRecord Fonts[4];
  // The C run-time's random generator, seeded once here; scripts and effects draw from it.
  plat::CrtRandom Random;

  // Start-up options from the command line (app/main.cpp fills them before Run).
  AppOptions Options;
  // Exit status of the run: 0 normal end, 1 start-up or fatal error.
  int ExitStatus = 0;
  // True once ReadConfiguration read the key through to the end: only then is it safe to write
  // the player's values back at exit.
  bool ConfigurationLoaded = false;

  IdlePacing Pacing;

  CAutomation* Automation() { return automation_.get(); }
  // Feeds timed input and captures due by now (milliseconds since start-up) and ends the run
  // when --run-for is over; true when the run is ending. Called on every pass of the loop, also
  // while the window is inactive.
  bool AutomationTick();
  // The captures due by now, taken from inside a blocking effect (its frames are on the canvas
  // while the loop does not run).
  void TakeDueCaptures();
  // Milliseconds since start-up on the platform's clock (virtual on the headless backend).
  uint32_t RunTime() const;

 private:
  static void InitFontRecord(FontRecord& record, const char* face, int32_t charSet);
  // One pass; true when it ran a script step.
  bool OnIdleBody();
  void SleepIfIdle(bool stepped);
  std::unique_ptr<plat::InstanceLock> instanceLock_;  // g_instanceMutex
  std::unique_ptr<CAutomation> automation_;
  uint8_t fullScreenKept_ = 0;     // the mode without --window / --fullscreen
  uint8_t fullScreenAtStart_ = 0;  // the mode this run started in
  uint32_t runStart_ = 0;
};

extern CGameApp theApp;

// Process-wide values of the application frame.
extern CGameWnd* g_mainWnd;
extern CInputState* g_inputState;
extern bool g_quitRequested;  // set when a script step failed

// Profile-string read from section "StartUpInfo" of `file`: the value cut to size - 1 bytes,
// or the default when the file or key is missing.
std::string GetStartUpString(const char* key, const char* def, size_t size, const std::string& file);

// What the display check looks at: the desktop and the 800 x 600 modes full screen could use.
struct DesktopDisplay {
  bool present = false;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refreshRate = 0;
  std::vector<DisplayModeRecord> modes;
};
// The current backend's desktop. Full screen is the desktop's own mode, scaled, so an 800 x 600
// mode at the desktop's depth and rate always counts as there.
DesktopDisplay GetDesktopDisplay();

// The display check on given facts: F8/W held or --window choose a window, --fullscreen full
// screen; then the desktop decides (full screen when it is not larger than 800 x 600, a window when
// it is larger but has no 800 x 600 mode). False below 16 bits per pixel.
bool DecideDisplay(const DesktopDisplay& facts, bool windowHeld, AppOptions::Display choice, GameSettings& s);

// Runs the program with the options already in app.Options: selects the backend, runs the
// message loop and returns the exit status.
int RunGame(CGameApp& app);
// Selects the backend and runs InitInstance only (benchmarks drive OnIdle themselves).
bool StartGame(CGameApp& app);
