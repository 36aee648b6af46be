#pragma once
// Automation of a run (end-to-end tests, testing a game): timed input read from a file, canvas
// captures at given times and the end of the run after a given game time. Driven from
// CGameApp::OnIdle with the game clock's time.

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_options.h"

struct TimedInput {
  enum class Kind {
    Click, RightClick, Move, Press, Release, Key, Wheel, Close, Activate, Deactivate, Command,
    PopupDown, PopupMove, PopupUp,
  };
  uint32_t TimeMs = 0;
  Kind What = Kind::Click;
  int X = 0;
  int Y = 0;
  int VirtualKey = 0;  // Press, Release, Key
  int Delta = 0;       // Wheel: positive away from the player
  uint32_t CommandId = 0;  // Command: a menu command of the main window
};

// A decimal number of at most 32 bits (no sign, no blanks); false for anything else.
bool ParseUnsigned(const std::string& s, uint32_t& out);

// The virtual-key code of a key name ("Return", "Escape", "F3", "A", "Ctrl", ...), or 0.
int VirtualKeyByName(const std::string& name);

// Parses the timed-input text: one event a line, "MS EVENT [ARGS]"; '#' starts a comment.
// Events: click X Y | rclick X Y | move X Y | press KEY | release KEY | key KEY | wheel N |
// close | activate | deactivate | command ID | popup-down X Y | popup-move X Y | popup-up X Y. On failure returns false and sets `error` (with the line number).
bool ParseTimedInput(const std::string& text, std::vector<TimedInput>& out, std::string& error);

class CAutomation {
 public:
  explicit CAutomation(const AppOptions& options);
  bool LoadInputFile(std::string& error);

  // Called on every idle pass with the game clock's time, after the clock ticked.
  void Pass(uint32_t now);
  // Only the captures due by now (a blocking effect has just shown a frame).
  void Capture(uint32_t now);
  bool RunOver(uint32_t now) const { return options_.HasRunFor && now >= options_.RunForMs; }
  // The delay from `now` to the next timed input or capture; false when none is left.
  bool NextDue(uint32_t now, uint32_t& delay) const;
  // Captures not yet written when the run ended (written then, so no request is lost).
  void Finish();
  bool CaptureFailed() const { return captureFailed_; }

 private:
  void Deliver(const TimedInput& event);
  // The release that ends a click or a key given as one event.
  void Release(const TimedInput& event);
  bool WriteCapture(const CaptureRequest& request);
  AppOptions options_;
  std::vector<TimedInput> inputs_;
  size_t nextInput_ = 0;
  // Clicks and keys pressed on the last pass: a player's press lasts a while, so the game sees
  // the button or key held before it sees it released.
  std::vector<TimedInput> pendingReleases_;
  std::vector<bool> captured_;
  bool captureFailed_ = false;
};
