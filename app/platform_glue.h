#pragma once
// The few platform services the application frame calls, in one place.

#include <cstdint>

uint32_t PlatformTimeMs();

#include <memory>

// Cursors: an opaque platform cursor, shared so that a replaced cursor is freed only once
// nothing shows it any more.
struct GlueCursor;
using GlueCursorRef = std::shared_ptr<GlueCursor>;
// System cursor for a slot of the cursor set's system table (0..13).
GlueCursorRef GlueSystemCursor(int slot);
// A .cur or .ani cursor parsed from memory; null when the bytes are not a cursor.
GlueCursorRef GlueCursorFromBytes(const uint8_t* data, size_t size);
void GlueShowCursor(const GlueCursorRef& cursor);

struct TimedInput;
// Feeds one timed input event to the window as if the player had made it.
void GlueInjectInput(const TimedInput& event);
// The window canvas (800 x 600, 32-bit B, G, R, fourth byte); false without one.
bool GlueCanvasPixels(const uint8_t*& pixels, int& width, int& height, int& pitch);

#include <string>
#include <vector>

#include "app/game_settings.h"

// Start-up file: a profile-string read (section and key without regard to case; the value cut
// to size - 1 bytes; the default when the file, section or key is missing).
std::string GlueProfileString(const std::string& file, const char* section, const char* key,
                              const char* def, size_t size);

// The registry stand-in, HKEY_CURRENT_USER\<path>.
enum class GlueRegStatus { Ok, Absent, Unreadable };
bool GlueRegKeyOpens(const std::string& path);
// A string value of at most maxBytes bytes (without terminator); longer or non-string values
// are Unreadable.
GlueRegStatus GlueRegReadString(const std::string& path, const char* name, size_t maxBytes, std::string& out);
GlueRegStatus GlueRegReadBinary(const std::string& path, const char* name, std::vector<uint8_t>& out);
// Writes into an existing key only.
bool GlueRegWriteBinary(const std::string& path, const char* name, const uint8_t* data, size_t size);

// Display facts.
struct GlueDisplay {
  bool present = false;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refreshRate = 0;
  std::vector<DisplayModeRecord> modes;
};
GlueDisplay GlueDisplayFacts();

// Key states: as of the message being handled, and physically held right now.
bool GlueKeyState(int vk);
bool GlueKeyHeldNow(int vk);

// Single-instance lock named from the title: true when taken, false when another instance holds
// it (that instance is asked to come forward when bringForward).
using GlueInstanceLock = std::shared_ptr<void>;
GlueInstanceLock GlueTakeInstanceLock(const std::string& title, bool bringForward, bool& heldElsewhere);

// A plain message box without owner (before the main window exists). Text and title are UTF-8.
int GlueMessageBox(const std::string& text, const std::string& title, unsigned flags);

// Random generator of the C run-time, seeded once at start.

// Code page 932 bytes to UTF-8 for the platform's edge (titles, message boxes); invalid bytes
// become '?'.
std::string GlueCp932ToUtf8(const std::string& cp932);

// Backend selection and the message loop.
struct AppOptions;
class CGameApp;
bool GlueSelectBackend(const AppOptions& options);
void GlueShutdownBackend();
