#pragma once
// The operations of the set of eight message windows, as the screen manager reaches them. The
// set itself (`CMessageWindowSet`) lives in panels/, above graphics/; the screen manager owns it
// through this base and forwards every message-window request to it. Window numbers are 0..7;
// the set does nothing (and answers its "none" result) for any other number.
//
// Types: points are window coordinates; colours are red | green << 8 | blue << 16; texts are
// code page 932 bytes; a program (`TextProgram`) is a byte range the set copies if it keeps it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/backlog_line.h"
#include "core/game_rect.h"
#include "core/idle_deadline.h"
#include "graphics/surface.h"

class CMessageWindowSetBase {
 public:
  virtual ~CMessageWindowSetBase() = default;

  // Creates the eight windows (once, after construction); false when one cannot be made.
  virtual bool CreateWindows() = 0;

  // ---- Every window, 0..7 ---------------------------------------------------------------
  // Draws the shown windows over `target` at `point`, clipped to `clip` (page coordinates of
  // the composed area); window 7 last.
  virtual void Compose(CSurface& target, SurfacePoint point, const GameRect& clip) = 0;
  virtual void OnLButtonDown(uint32_t keyFlags, SurfacePoint point) = 0;
  virtual void OnLButtonUp(uint32_t keyFlags, SurfacePoint point) = 0;
  virtual void OnMouseMove(uint32_t keyFlags, SurfacePoint point) = 0;
  virtual void UpdateAll() = 0;
  // When UpdateAll next has work without an event (the next typed character, a wait that ends
  // by itself), for the main loop's sleep.
  virtual void AddIdleDeadlines(IdleDeadline& /*due*/) {}
  virtual void StopAllWaiting() = 0;
  virtual bool IsAnyWaitingForClick() = 0;
  virtual bool IsAnySliding() = 0;
  virtual void ResetPointers(SurfacePoint point) = 0;

  // ---- One window -----------------------------------------------------------------------
  virtual void SlideHide(int32_t window, int32_t hide) = 0;
  // 0 not shown; 1 shown and visible; 2 shown and hidden by the player.
  virtual uint8_t GetVisibility(int32_t window) = 0;
  virtual void Move(int32_t window, int32_t x, int32_t y) = 0;
  // Names 2 to 6 may be empty (none).
  virtual bool LoadWindow(int32_t window, const std::array<std::string, 6>& names) = 0;
  // `text` is NUL-terminated within its 256 bytes.
  virtual void SetString(int32_t window, int32_t slot, const char* text) = 0;
  virtual void SetTypingDelay(int32_t window, int32_t delay) = 0;
  virtual void SetFontSize(int32_t window, int32_t size) = 0;
  virtual void SetFontStyle(int32_t window, uint8_t bits) = 0;
  virtual void SetFontFlag(int32_t window, int32_t which, int32_t value, int32_t recreate) = 0;
  virtual void SetColour(int32_t window, int32_t which, uint32_t colour) = 0;
  virtual void SetChoiceColours(int32_t window, const std::array<uint32_t, 6>& colours) = 0;
  virtual void OpenText(int32_t window) = 0;
  virtual void OpenChoice(int32_t window, int32_t count, uint8_t flags) = 0;
  virtual void Close(int32_t window) = 0;
  virtual void CloseChoice(int32_t window) = 0;
  virtual void StartText(int32_t window, const uint8_t* bytes, size_t length) = 0;
  virtual void AddChoice(int32_t window, int32_t index, const std::string& text, int32_t x,
                         int32_t y, int32_t width, int32_t height) = 0;
  virtual void ClearChoices(int32_t window) = 0;
  virtual void ShuffleChoices(int32_t window) = 0;
  virtual void AddLabelArea(int32_t window, const std::string& text, int32_t x, int32_t y,
                            int32_t width, int32_t height, uint32_t colourA, uint32_t colourB) = 0;
  virtual void ChoiceControl(int32_t window, int32_t variable, int32_t mode) = 0;
  virtual void SetTextRect(int32_t window, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) = 0;
  virtual void SetFacePosition(int32_t window, int32_t x, int32_t y) = 0;
  virtual void SetRowProgram(int32_t window, const uint8_t* bytes, size_t length, int32_t row) = 0;
  virtual void StartRows(int32_t window, const uint8_t* bytes, size_t length) = 0;
  virtual void SlideIn(int32_t window, int32_t time) = 0;
  virtual void SlideOut(int32_t window, int32_t time) = 0;
  // The window's picture surface, null without one.
  virtual CSurface* GetWindowPicture(int32_t window) = 0;

  // ---- The window that last opened choice mode --------------------------------------------
  virtual void OnChoiceKeyDown(int32_t vk) = 0;
  virtual void OnChoiceKeyUp(int32_t vk) = 0;

  // ---- Window 0 only ----------------------------------------------------------------------
  virtual int32_t GetShownTextLength() = 0;
  virtual void SetShownTextLength(int32_t value) = 0;
  virtual void AddVoiceListEntry(int32_t list, const std::string& name) = 0;
  virtual void SetSpeaker(int32_t value) = 0;
  virtual bool IsBacklogAvailable() = 0;
  virtual void ClearBacklog() = 0;
  // The backlog's entries for the backlog screen: recomputed from the ring, counted, read (false
  // and nothing read for no such entry) and drawn (colours 0x00RRGGBB).
  virtual void BuildBacklogPages() {}
  virtual int32_t GetBacklogPageCount() { return 0; }
  virtual void GetBacklogVoiceName(int32_t /*entry*/, char* out, size_t size) {
    if (out && size) out[0] = '\0';
  }
  virtual bool GetBacklogEntry(int32_t /*entry*/, BacklogLine& /*out*/) { return false; }
  virtual void DrawBacklogPage(int32_t /*entry*/, int32_t /*x*/, int32_t /*y*/, CSurface* /*target*/,
                               int32_t /*unused1*/, int32_t /*height*/, uint32_t /*textColour*/,
                               uint32_t /*shadowColour*/, int32_t /*unused2*/, int32_t /*gap*/) {}
};
