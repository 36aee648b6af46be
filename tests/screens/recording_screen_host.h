/*
 * Requests are kept as short texts in one shared list, so a test can check wording and order
 * together, while queries answer from public fields that the test sets beforehand. The quick save
 * and quick load flags are plain stored bytes, and reading or setting them leaves no entry.
 */
#pragma once
// A program side for the system screens that records what they ask of it, in order.

#include <string>
#include <vector>

#include "screens/system_screen_host.h"
#include "screens/system_screen_stack.h"

class RecordingScreenHost : public SystemScreenHost {
 public:
  SurfacePoint cursor{10, 20};
  std::vector<std::string> calls;
  CSoundManager* sound = nullptr;
  CSystemScreenStack* stack = nullptr;  // where ResetScreen goes
  uint8_t quickSave = 1, quickLoad = 1;

  SurfacePoint CursorPoint() override { return cursor; }
  void PostMouseMove(int32_t x, int32_t y) override { Note("move", x, y); }
  void ResetMessageWindowPointers(int32_t x, int32_t y) override { Note("pointers", x, y); }
  // The text gives edges, not a size: a rect from 10,20 to 110,60 reads "repaint 10,20,110,60".
  void RepaintRect(const GameRect& r) override {
    calls.push_back("repaint " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                    std::to_string(r.right) + "," + std::to_string(r.bottom));
  }
  void FlushKeyState() override { calls.push_back("flush"); }
  CSoundManager* SoundManager() override { return sound; }
  bool LoadAllThumbnails() override {
    calls.push_back("thumbnails");
    return true;
  }
  void ResetScreen(int32_t index) override {
    calls.push_back("reset " + std::to_string(index));
    // Forwarded after the note, so entries caused by the reset itself follow it.
    if (stack) stack->ResetScreen(index);
  }
  uint8_t QuickSaveAllowed() override { return quickSave; }
  uint8_t QuickLoadAllowed() override { return quickLoad; }
  void SetQuickSaveAllowed(uint8_t v) override { quickSave = v; }
  void SetQuickLoadAllowed(uint8_t v) override { quickLoad = v; }

 private:
  void Note(const char* what, int32_t x, int32_t y) {
    calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
};
