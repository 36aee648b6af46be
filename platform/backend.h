#pragma once
// Backend selection and the controls of the headless backend.
//
// The platform runs on one of two backends chosen once at start, before any application, window
// or message box exists: SDL2 for real play, or a headless one for tests and automation. The
// headless backend has a virtual clock moved by the test (or by a fixed step per idle pass and per
// effect-host call), takes injected input, keeps the canvas in memory and answers message boxes
// from a setting while recording them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace plat {

enum class BackendKind { Sdl, Headless };

// Display facts as the platform reports them.
struct DisplayFacts {
  bool present = true;  // false: there is no display at all
  int width = 1920;     // desktop size in pixels
  int height = 1080;
  int bitsPerPixel = 32;
  int refreshRate = 60;  // Hz, 0 when unknown
};

struct HeadlessOptions {
  DisplayFacts display;
  // Virtual milliseconds added to the clock after every idle pass (0: the clock only moves when
  // the test moves it).
  uint32_t msPerIdlePass = 0;
  // Virtual milliseconds added on every effect-host clock read or input poll.
  uint32_t msPerEffectCall = 1;
  // The answer every message box gets (OK boxes always answer Ok). Yes lets the program go on.
  MessageBoxResult messageBoxAnswer = MessageBoxResult::Yes;
  // Message box texts are also written to standard error.
  bool messageBoxesToStderr = true;
  // Every change of the cursor shown is written to standard error: "[cursor] system N" (N the
  // SystemCursorKind) or "[cursor] image WxH hot X,Y".
  bool cursorsToStderr = false;
  // The window starts active (as a freshly shown window is).
  bool startActive = true;
  // Called while a message box is up, before it is answered, with its text: a test injects
  // here what arrives while the player reads it (a close request, a deactivation).
  std::function<void(const std::string& text)> whileMessageBoxUp;
};

// Chooses the backend. Returns false when it cannot start (the SDL backend without SDL video
// falls back to nothing: the caller decides). Calling it again replaces the backend; any
// application or window of the old one must be gone by then.
bool SelectBackend(BackendKind kind, const HeadlessOptions& options = {});
// The backend in use; Headless when none was selected (tests that forget get the safe one).
BackendKind CurrentBackendKind();
// Releases the backend (SDL_Quit for the SDL one). The next platform call selects Headless.
void ShutdownBackend();

// Display facts of the current backend.
DisplayFacts GetDisplayFacts();

// The display modes the desktop offers, largest first. Full screen never changes the mode (it
// scales onto the desktop), so an 800 x 600 mode at the desktop's depth is always in the list.
// Empty without a display.
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refreshRate = 0;
};
std::vector<DisplayMode> GetDisplayModes();

// ---- Headless controls (do nothing on the SDL backend) ----
struct Rect;

namespace headless {

// Options of the running headless backend (can be changed between steps).
HeadlessOptions& Options();

// Virtual clock.
void SetTime(uint32_t ms);
void AdvanceTime(uint32_t ms);

// Injected input, queued as events for the message loop. Positions are client coordinates.
enum class MouseButton { Left, Right, Middle };
void InjectMouseMove(int x, int y);
void InjectMouseButton(MouseButton button, bool down, int x, int y);
void InjectDoubleClick(MouseButton button, int x, int y);
// delta in the platform's units: 120 per notch, positive away from the player.
void InjectMouseWheel(int delta, int x, int y);
// Key by virtual-key code; repeat marks an auto-repeated press.
void InjectKey(int vk, bool down, bool repeat = false);
// Text typed (UTF-8), delivered to OnChar one code unit at a time.
void InjectChar(uint32_t codepoint);
// Activation change of the application and its window.
void InjectActivation(bool active);
// Minimise (true) or restore (false).
void InjectMinimize(bool minimized);
// The window's close button.
void InjectClose();
// Keys and buttons held right now as the asynchronous key state reports them, without an event
// (what a player holding a key during a blocking effect gives).
void SetHeldNow(int vk, bool held);

// Message boxes shown so far, oldest first.
struct RecordedBox {
  std::string text;   // UTF-8
  std::string title;  // UTF-8
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
  MessageBoxResult answer = MessageBoxResult::Ok;
};
const std::vector<RecordedBox>& MessageBoxes();
void ClearMessageBoxes();

// Number of canvas presents so far and the last rectangle presented.
uint64_t PresentCount();

// The rectangle the pointer is confined to; false while it is free.
bool CursorClip(Rect& rect);

}  // namespace headless
}  // namespace plat
