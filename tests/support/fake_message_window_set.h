/*
 * Code under test calls this object through the CMessageWindowSetBase interface, and each override
 * passes through Record before it does anything else. Queries then return a public field that the
 * test set beforehand, while a few setters also keep their last payload for closer checks. Nothing
 * simulates a window: no operation changes the answer of a later query. A test therefore sets the
 * answers, runs the code, and reads the log or the kept values.
 */
#pragma once
// A window set that records every operation called on it and answers from its fields; for tests
// of the screen manager's forwarders, the commands and the input routing. `calls` holds the
// operation names; `log` the same with their arguments ("SlideHide 3 1"; texts in quotes,
// programs as their length).

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/message_window_set_base.h"

class FakeMessageWindowSet : public CMessageWindowSetBase {
 public:
  // Record appends one entry to each of these two lists, so equal indices describe the same
  // operation until a test edits them itself.
  std::vector<std::string> calls;
  std::vector<std::string> log;
  // Creation succeeds unless a test says otherwise, but `ok`, the result of LoadWindow, starts as
  // false and must be set for a load to succeed.
  bool createOk = true;
  bool ok = false;
  bool waiting = false;
  bool sliding = false;
  bool backlogAvailable = false;
  int32_t shownTextLength = 0;
  std::array<uint8_t, 8> visibility{};
  std::string lastString;
  std::vector<uint8_t> lastProgram;  // the bytes of the last StartText, StartRows or SetRowProgram
  std::array<std::string, 6> lastNames;

  // The bound matches the eight entries of `visibility`.
  static bool ValidWindow(int32_t w) { return w >= 0 && w < 8; }

  // Only the record is emptied; the prepared answers and the last string, program and names stay.
  void Clear() {
    calls.clear();
    log.clear();
  }
  // The log entries of one operation, in order.
  std::vector<std::string> Of(const std::string& name) const {
    std::vector<std::string> out;
    // The added space keeps longer names out: "Close" finds "Close 3" but not "CloseChoice 3". The
    // equality test catches operations logged without arguments, which have no space after the
    // name.
    for (const std::string& entry : log)
      if (entry == name || entry.rfind(name + " ", 0) == 0) out.push_back(entry);
    return out;
  }

 private:
  void Record(const char* name, std::initializer_list<std::string> args = {}) {
    calls.push_back(name);
    std::string entry = name;
    for (const std::string& a : args) entry += " " + a;
    log.push_back(entry);
  }
  // The wide parameter keeps unsigned values positive: a colour of 0xFFFFFFFF is logged as
  // 4294967295, not as -1. Bytes come out as numbers, not characters.
  static std::string N(long long v) { return std::to_string(v); }
  // Quotes inside the text are not escaped; an empty text still shows as a pair of quotes.
  static std::string Q(const std::string& text) { return "\"" + text + "\""; }
  // The bytes are copied, so the caller's buffer need not outlive the call. Each call replaces the
  // previous program, and a length of 0 leaves it empty.
  void Keep(const uint8_t* bytes, size_t length) { lastProgram.assign(bytes, bytes + length); }

 public:

  bool CreateWindows() override {
    Record("CreateWindows");
    return createOk;
  }
  // The target is left untouched and the arguments are not logged, so the entry is the bare name.
  void Compose(CSurface& target, SurfacePoint point, const GameRect& clip) override {
    Record("Compose");
  }
  void OnLButtonDown(uint32_t keyFlags, SurfacePoint point) override {
    Record("OnLButtonDown", {N(keyFlags), N(point.x), N(point.y)});
  }
  void OnLButtonUp(uint32_t keyFlags, SurfacePoint point) override {
    Record("OnLButtonUp", {N(keyFlags), N(point.x), N(point.y)});
  }
  void OnMouseMove(uint32_t keyFlags, SurfacePoint point) override {
    Record("OnMouseMove", {N(keyFlags), N(point.x), N(point.y)});
  }
  void UpdateAll() override {
    Record("UpdateAll");
  }
  void StopAllWaiting() override {
    Record("StopAllWaiting");
  }
  // Queries are logged like commands, so code that polls adds an entry each time; a test comparing
  // the whole of `calls` has to expect them.
  bool IsAnyWaitingForClick() override {
    Record("IsAnyWaitingForClick");
    return waiting;
  }
  bool IsAnySliding() override {
    Record("IsAnySliding");
    return sliding;
  }
  void ResetPointers(SurfacePoint point) override {
    Record("ResetPointers", {N(point.x), N(point.y)});
  }
  void SlideHide(int32_t window, int32_t hide) override {
    Record("SlideHide", {N(window), N(hide)});
  }
  uint8_t GetVisibility(int32_t window) override {
    Record("GetVisibility", {N(window)});
    // A window outside 0 to 7 gets window 0's value instead of reading past the array, while the
    // log keeps the number asked for: window 9 is logged as "GetVisibility 9".
    return visibility[ValidWindow(window) ? window : 0];
  }
  void Move(int32_t window, int32_t x, int32_t y) override {
    Record("Move", {N(window), N(x), N(y)});
  }
  bool LoadWindow(int32_t window, const std::array<std::string, 6>& names) override {
    Record("LoadWindow", {N(window), Q(names[0]), Q(names[1]), Q(names[2]), Q(names[3]), Q(names[4]), Q(names[5])});
    // The names are kept even when the load is reported as failed.
    lastNames = names;
    return ok;
  }
  void SetString(int32_t window, int32_t slot, const char* text) override {
    // The text must not be null, because a std::string is built from it here and again below.
    Record("SetString", {N(window), N(slot), Q(text)});
    lastString = text;
  }
  void SetTypingDelay(int32_t window, int32_t delay) override {
    Record("SetTypingDelay", {N(window), N(delay)});
  }
  void SetFontSize(int32_t window, int32_t size) override {
    Record("SetFontSize", {N(window), N(size)});
  }
  void SetFontStyle(int32_t window, uint8_t bits) override {
    Record("SetFontStyle", {N(window), N(bits)});
  }
  void SetFontFlag(int32_t window, int32_t which, int32_t value, int32_t recreate) override {
    Record("SetFontFlag", {N(window), N(which), N(value), N(recreate)});
  }
  void SetColour(int32_t window, int32_t which, uint32_t colour) override {
    // Colours are logged in decimal, so 0xFF0000 appears as 16711680.
    Record("SetColour", {N(window), N(which), N(colour)});
  }
  void SetChoiceColours(int32_t window, const std::array<uint32_t, 6>& colours) override {
    Record("SetChoiceColours", {N(window), N(colours[0]), N(colours[1]), N(colours[2]), N(colours[3]), N(colours[4]), N(colours[5])});
  }
  void OpenText(int32_t window) override {
    Record("OpenText", {N(window)});
  }
  void OpenChoice(int32_t window, int32_t count, uint8_t flags) override {
    Record("OpenChoice", {N(window), N(count), N(flags)});
  }
  void Close(int32_t window) override {
    Record("Close", {N(window)});
  }
  void CloseChoice(int32_t window) override {
    Record("CloseChoice", {N(window)});
  }
  void StartText(int32_t window, const uint8_t* bytes, size_t length) override {
    // The log shows only the program's length; a test that cares about the content compares
    // `lastProgram`.
    Record("StartText", {N(window), N(static_cast<long long>(length))});
    Keep(bytes, length);
  }
  void AddChoice(int32_t window, int32_t index, const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height) override {
    Record("AddChoice", {N(window), N(index), Q(text), N(x), N(y), N(width), N(height)});
  }
  void ClearChoices(int32_t window) override {
    Record("ClearChoices", {N(window)});
  }
  void ShuffleChoices(int32_t window) override {
    Record("ShuffleChoices", {N(window)});
  }
  void AddLabelArea(int32_t window, const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colourA, uint32_t colourB) override {
    Record("AddLabelArea", {N(window), Q(text), N(x), N(y), N(width), N(height), N(colourA), N(colourB)});
  }
  void ChoiceControl(int32_t window, int32_t variable, int32_t mode) override {
    Record("ChoiceControl", {N(window), N(variable), N(mode)});
  }
  void SetTextRect(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    Record("SetTextRect", {N(window), N(left), N(top), N(right), N(bottom)});
  }
  void SetFacePosition(int32_t window, int32_t x, int32_t y) override {
    Record("SetFacePosition", {N(window), N(x), N(y)});
  }
  void SetRowProgram(int32_t window, const uint8_t* bytes, size_t length, int32_t row) override {
    // The row follows the length, in parameter order, with the bytes themselves left out.
    Record("SetRowProgram", {N(window), N(static_cast<long long>(length)), N(row)});
    Keep(bytes, length);
  }
  void StartRows(int32_t window, const uint8_t* bytes, size_t length) override {
    Record("StartRows", {N(window), N(static_cast<long long>(length))});
    Keep(bytes, length);
  }
  void SlideIn(int32_t window, int32_t time) override {
    Record("SlideIn", {N(window), N(time)});
  }
  void SlideOut(int32_t window, int32_t time) override {
    Record("SlideOut", {N(window), N(time)});
  }
  CSurface* GetWindowPicture(int32_t window) override {
    Record("GetWindowPicture", {N(window)});
    // There is never a picture to hand out, so code run against this fake must cope with null.
    return nullptr;
  }
  void OnChoiceKeyDown(int32_t vk) override {
    Record("OnChoiceKeyDown", {N(vk)});
  }
  void OnChoiceKeyUp(int32_t vk) override {
    Record("OnChoiceKeyUp", {N(vk)});
  }
  int32_t GetShownTextLength() override {
    Record("GetShownTextLength");
    return shownTextLength;
  }
  void SetShownTextLength(int32_t value) override {
    // The value goes to the log only; GetShownTextLength keeps answering from `shownTextLength`.
    Record("SetShownTextLength", {N(value)});
  }
  void AddVoiceListEntry(int32_t list, const std::string& name) override {
    Record("AddVoiceListEntry", {N(list), Q(name)});
  }
  void SetSpeaker(int32_t value) override {
    Record("SetSpeaker", {N(value)});
  }
  bool IsBacklogAvailable() override {
    Record("IsBacklogAvailable");
    return backlogAvailable;
  }
  void ClearBacklog() override {
    // `backlogAvailable` is not touched, so a test that wants the backlog to look empty afterwards
    // must set it to false.
    Record("ClearBacklog");
  }
};
