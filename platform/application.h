#pragma once
// The application base and its message loop.
//
// Run() starts the application (InitInstance), then loops: every waiting event is dispatched;
// when none waits an idle pass runs (OnIdle's count goes up while it answers true and starts again
// at 0 after a message); the loop blocks waiting for events while the main window is inactive or
// OnIdle answered false, and sleeps between passes as long as OnIdle asked (SleepUntil).
// ExitInstance ends it, also when InitInstance failed. Its result is the program's exit code.
//
// Tests drive the loop a pass at a time with Start / Step / Finish on the headless backend.

#include <cstdint>

namespace plat {

class Window;

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  virtual bool InitInstance() { return false; }
  // count: idle passes since the last message. True asks for another pass.
  virtual bool OnIdle(long /*count*/) { return false; }
  virtual int ExitInstance() { return exitCode_; }

  int Run();

  // The window whose activation gates idle passes and which gets the input.
  void SetMainWindow(Window* window) { mainWindow_ = window; }
  Window* MainWindow() const { return mainWindow_; }

  // Called from OnIdle after a pass that had nothing to do: instead of running the next pass at
  // once, the loop waits for an event or until the platform clock reads `timeMs`, whichever
  // comes first (timers and the cursor's animation still wake it). SleepUntilEvent waits for an
  // event alone. Any event drops the request. The headless backend moves its clock instead.
  void SleepUntil(uint32_t timeMs);
  void SleepUntilEvent();

  // Ends the loop after the current message (PostQuitMessage).
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quit_; }

  // Pass-wise driving. Start runs InitInstance (false: the loop should not run). Step runs one
  // pass: dispatches the waiting events, or runs one idle pass when none waits, or, when the loop
  // would block, waits for one event (the headless backend moves its clock to the next timer
  // instead and returns false when nothing at all could arrive). Step returns false once the
  // loop has ended (quit, or the main window destroyed). Finish runs ExitInstance.
  bool Start();
  bool Step();
  int Finish();

  // Dispatches every waiting event (and paints) without an idle pass: what a command that waits
  // on the user-interface thread runs so the window stays alive while the game does not step.
  void DispatchPending();

  // Idle passes counted since the start (tests).
  uint64_t IdlePasses() const { return idlePasses_; }
  // True when the loop would block at its next pass.
  bool WouldBlock() const;
  // True when the last Step found nothing that could ever arrive (headless only).
  bool Stalled() const { return stalled_; }

  // The one application (set while an Application exists).
  static Application* Current();

 private:
  Window* mainWindow_ = nullptr;
  bool quit_ = false;
  bool idle_ = true;
  bool stalled_ = false;
  enum class Sleep { None, Until, Event };
  Sleep sleep_ = Sleep::None;
  uint32_t sleepUntil_ = 0;
  long idleCount_ = 0;
  int exitCode_ = 0;
  uint64_t idlePasses_ = 0;
};

}  // namespace plat
