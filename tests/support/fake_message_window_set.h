#pragma once
// A window set that records the name of every operation called on it and answers from its
// fields; for tests of the screen manager's forwarders, the commands and the input routing.

#include <array>
#include <string>
#include <vector>

#include "graphics/message_window_set_base.h"

class FakeMessageWindowSet : public CMessageWindowSetBase {
 public:
  std::vector<std::string> calls;
  bool createOk = true;
  bool ok = false;
  int32_t shownTextLength = 0;
  std::array<uint8_t, 8> visibility{};
  std::string lastString;

  static bool ValidWindow(int32_t w) { return w >= 0 && w < 8; }

  bool CreateWindows() override {
    calls.push_back("CreateWindows");
    return createOk;
  }
  void Compose(CSurface& target, SurfacePoint point, const GameRect& clip) override {
    calls.push_back("Compose");
  }
  void OnLButtonDown(uint32_t keyFlags, SurfacePoint point) override {
    calls.push_back("OnLButtonDown");
  }
  void OnLButtonUp(uint32_t keyFlags, SurfacePoint point) override {
    calls.push_back("OnLButtonUp");
  }
  void OnMouseMove(uint32_t keyFlags, SurfacePoint point) override {
    calls.push_back("OnMouseMove");
  }
  void UpdateAll() override {
    calls.push_back("UpdateAll");
  }
  void StopAllWaiting() override {
    calls.push_back("StopAllWaiting");
  }
  bool IsAnyWaitingForClick() override {
    calls.push_back("IsAnyWaitingForClick");
    return ok;
  }
  bool IsAnySliding() override {
    calls.push_back("IsAnySliding");
    return ok;
  }
  void ResetPointers(SurfacePoint point) override {
    calls.push_back("ResetPointers");
  }
  void SlideHide(int32_t window, int32_t hide) override {
    calls.push_back("SlideHide");
  }
  uint8_t GetVisibility(int32_t window) override {
    calls.push_back("GetVisibility");
    return visibility[ValidWindow(window) ? window : 0];
  }
  void Move(int32_t window, int32_t x, int32_t y) override {
    calls.push_back("Move");
  }
  bool LoadWindow(int32_t window, const std::array<std::string, 6>& names) override {
    calls.push_back("LoadWindow");
    return ok;
  }
  void SetString(int32_t window, int32_t slot, const char* text) override {
    calls.push_back("SetString");
    lastString = text;
  }
  void SetTypingDelay(int32_t window, int32_t delay) override {
    calls.push_back("SetTypingDelay");
  }
  void SetFontSize(int32_t window, int32_t size) override {
    calls.push_back("SetFontSize");
  }
  void SetFontStyle(int32_t window, uint8_t bits) override {
    calls.push_back("SetFontStyle");
  }
  void SetFontFlag(int32_t window, int32_t which, int32_t value, int32_t recreate) override {
    calls.push_back("SetFontFlag");
  }
  void SetColour(int32_t window, int32_t which, uint32_t colour) override {
    calls.push_back("SetColour");
  }
  void SetChoiceColours(int32_t window, const std::array<uint32_t, 6>& colours) override {
    calls.push_back("SetChoiceColours");
  }
  void OpenText(int32_t window) override {
    calls.push_back("OpenText");
  }
  void OpenChoice(int32_t window, int32_t count, uint8_t flags) override {
    calls.push_back("OpenChoice");
  }
  void Close(int32_t window) override {
    calls.push_back("Close");
  }
  void CloseChoice(int32_t window) override {
    calls.push_back("CloseChoice");
  }
  void StartText(int32_t window, const uint8_t* bytes, size_t length) override {
    calls.push_back("StartText");
  }
  void AddChoice(int32_t window, int32_t index, const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height) override {
    calls.push_back("AddChoice");
  }
  void ClearChoices(int32_t window) override {
    calls.push_back("ClearChoices");
  }
  void ShuffleChoices(int32_t window) override {
    calls.push_back("ShuffleChoices");
  }
  void AddLabelArea(int32_t window, const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colourA, uint32_t colourB) override {
    calls.push_back("AddLabelArea");
  }
  void ChoiceControl(int32_t window, int32_t variable, int32_t mode) override {
    calls.push_back("ChoiceControl");
  }
  void SetTextRect(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    calls.push_back("SetTextRect");
  }
  void SetFacePosition(int32_t window, int32_t x, int32_t y) override {
    calls.push_back("SetFacePosition");
  }
  void SetRowProgram(int32_t window, const uint8_t* bytes, size_t length, int32_t row) override {
    calls.push_back("SetRowProgram");
  }
  void StartRows(int32_t window, const uint8_t* bytes, size_t length) override {
    calls.push_back("StartRows");
  }
  void SlideIn(int32_t window, int32_t time) override {
    calls.push_back("SlideIn");
  }
  void SlideOut(int32_t window, int32_t time) override {
    calls.push_back("SlideOut");
  }
  CSurface* GetWindowPicture(int32_t window) override {
    calls.push_back("GetWindowPicture");
    return nullptr;
  }
  void OnChoiceKeyDown(int32_t vk) override {
    calls.push_back("OnChoiceKeyDown");
  }
  void OnChoiceKeyUp(int32_t vk) override {
    calls.push_back("OnChoiceKeyUp");
  }
  int32_t GetShownTextLength() override {
    calls.push_back("GetShownTextLength");
    return shownTextLength;
  }
  void SetShownTextLength(int32_t value) override {
    calls.push_back("SetShownTextLength");
  }
  void AddVoiceListEntry(int32_t list, const std::string& name) override {
    calls.push_back("AddVoiceListEntry");
  }
  void SetSpeaker(int32_t value) override {
    calls.push_back("SetSpeaker");
  }
  bool IsBacklogAvailable() override {
    calls.push_back("IsBacklogAvailable");
    return ok;
  }
  void ClearBacklog() override {
    calls.push_back("ClearBacklog");
  }
};
