#pragma once
// The eight message windows of the game and the one place through which the rest of the program
// reaches them (through the screen manager, which owns the set). A request goes to one window by
// its number, to every window in turn, or to window 0, which alone keeps the backlog, the
// shown-text count for the automatic-advance wait and the speaker. The set remembers which window
// last opened choice mode: the choice keys go to it. Numbers outside 0..7 select no window.

#include <array>
#include <memory>

#include "graphics/message_window_set_base.h"

class CMessageWindow;
class PanelHost;

class CMessageWindowSet : public CMessageWindowSetBase {
 public:
  static constexpr int32_t kWindowCount = 8;

  // `host` is not owned and outlives the set.
  explicit CMessageWindowSet(PanelHost& host);
  ~CMessageWindowSet() override;

  bool CreateWindows() override;
  // The window of a number, or null (no such window, or a number outside 0..7).
  CMessageWindow* Window(int32_t window) const;
  uint8_t ChoiceWindow() const { return m_choiceWindow; }

  void Compose(CSurface& target, SurfacePoint point, const GameRect& clip) override;
  void OnLButtonDown(uint32_t keyFlags, SurfacePoint point) override;
  void OnLButtonUp(uint32_t keyFlags, SurfacePoint point) override;
  void OnMouseMove(uint32_t keyFlags, SurfacePoint point) override;
  void UpdateAll() override;
  void AddIdleDeadlines(IdleDeadline& due) override;
  void StopAllWaiting() override;
  bool IsAnyWaitingForClick() override;
  bool IsAnySliding() override;
  void ResetPointers(SurfacePoint point) override;

  void SlideHide(int32_t window, int32_t hide) override;
  uint8_t GetVisibility(int32_t window) override;
  void Move(int32_t window, int32_t x, int32_t y) override;
  bool LoadWindow(int32_t window, const std::array<std::string, 6>& names) override;
  void SetString(int32_t window, int32_t slot, const char* text) override;
  void SetTypingDelay(int32_t window, int32_t delay) override;
  void SetFontSize(int32_t window, int32_t size) override;
  void SetFontStyle(int32_t window, uint8_t bits) override;
  void SetFontFlag(int32_t window, int32_t which, int32_t value, int32_t recreate) override;
  void SetColour(int32_t window, int32_t which, uint32_t colour) override;
  void SetChoiceColours(int32_t window, const std::array<uint32_t, 6>& colours) override;
  void OpenText(int32_t window) override;
  void OpenChoice(int32_t window, int32_t count, uint8_t flags) override;
  void Close(int32_t window) override;
  void CloseChoice(int32_t window) override;
  void StartText(int32_t window, const uint8_t* bytes, size_t length) override;
  void AddChoice(int32_t window, int32_t index, const std::string& text, int32_t x, int32_t y,
                 int32_t width, int32_t height) override;
  void ClearChoices(int32_t window) override;
  void ShuffleChoices(int32_t window) override;
  void AddLabelArea(int32_t window, const std::string& text, int32_t x, int32_t y, int32_t width,
                    int32_t height, uint32_t colourA, uint32_t colourB) override;
  void ChoiceControl(int32_t window, int32_t variable, int32_t mode) override;
  void SetTextRect(int32_t window, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) override;
  void SetFacePosition(int32_t window, int32_t x, int32_t y) override;
  void SetRowProgram(int32_t window, const uint8_t* bytes, size_t length, int32_t row) override;
  void StartRows(int32_t window, const uint8_t* bytes, size_t length) override;
  void SlideIn(int32_t window, int32_t time) override;
  void SlideOut(int32_t window, int32_t time) override;
  CSurface* GetWindowPicture(int32_t window) override;

  void OnChoiceKeyDown(int32_t vk) override;
  void OnChoiceKeyUp(int32_t vk) override;

  int32_t GetShownTextLength() override;
  void SetShownTextLength(int32_t value) override;
  void AddVoiceListEntry(int32_t list, const std::string& name) override;
  void SetSpeaker(int32_t value) override;
  bool IsBacklogAvailable() override;
  void ClearBacklog() override;
  void BuildBacklogPages() override;
  int32_t GetBacklogPageCount() override;
  void GetBacklogVoiceName(int32_t entry, char* out, size_t size) override;
  bool GetBacklogEntry(int32_t entry, BacklogLine& out) override;
  void DrawBacklogPage(int32_t entry, int32_t x, int32_t y, CSurface* target, int32_t unused1,
                       int32_t height, uint32_t textColour, uint32_t shadowColour, int32_t unused2,
                       int32_t gap) override;

 private:
  PanelHost& m_host;
  std::array<std::unique_ptr<CMessageWindow>, kWindowCount> m_windows;
  uint8_t m_choiceWindow = 0;
};
