#pragma once
// The fourth layer of a message window: the text engine and the choices.
//
// The text engine runs the text program a show-message command hands over: it types the message
// character by character into the text surface after each typing delay, wraps lines, breaks
// pages, waits for clicks, prints string slots and variables in full-width digits, shows faces,
// starts voices, keeps the read-message bookkeeping, feeds the backlog and the save texts, and
// completes the command at the program's end.
//
// A text program is a sequence of opcode bytes with little-endian operands; opcode 0xFF opens a
// text run (core/text_run.h) that lasts up to its NUL. The window keeps its own copy of the
// program, and every read is bounded by the bytes left: operands or a run cut by the end of the
// program end it.
//
// In choice mode the window shows up to 32 items and 32 plain labels, follows the mouse and the
// arrow keys, and stores the player's pick in a script variable.
//
// In multi-line mode up to 32 rows, each with its own program, are typed side by side under a
// master program; per-character voice lists tie voice names to characters; and a window slides
// in and out when the script opens or closes it, and down out of the screen and back when the
// player hides it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_rect.h"
#include "core/idle_deadline.h"
#include "core/text_program.h"
#include "panels/message_backlog.h"

enum MessageWindowMode : uint8_t { ModeClosed = 0, ModeText = 1, ModeChoice = 2 };

enum MessageTextState : uint8_t {
  Idle = 0,
  Typing = 1,
  WaitingForClick = 2,
  TypingRows = 3,
  RowsWaitingForClick = 4,
};

enum TextSource : uint8_t { SourceOpcodes = 0, SourceTextRun = 1, SourceTypedBuffer = 2 };

enum RowState : uint8_t { RowOpcodes = 0, RowTextRun = 1, RowString = 2 };

// One row of multi-line mode. The window keeps its own copy of the row's program and of a string
// slot it types, so nothing a row reads can lie outside them.
struct TextRow {
  std::vector<uint8_t> program;
  size_t pos = 0;
  int32_t bytesLeft = 0;
  RowState state = RowOpcodes;
  int32_t lineStartX = 0;
  int32_t penX = 0;
  int32_t penY = 0;
  std::string typed;
  size_t typedPos = 0;
  uint8_t waiting = 0;
  std::string text;  // typed since the last page
  uint8_t typedThisPass = 0;
};

enum ChoiceState : int32_t { ChoiceNone = 0, ChoiceImmediate = 1, ChoiceDeferred = 2 };

struct ChoiceItem {
  uint8_t used = 0;
  uint8_t hover = 0;
  std::string text;
  GameRect rect;  // window coordinates
};

struct LabelArea {
  std::string text;
  GameRect rect;  // window coordinates
  uint32_t textColour = 0;
  uint32_t shadowColour = 0;
};

class CMessageWindow : public CMessageBacklog {
 public:
  static constexpr int32_t kChoiceCount = 32;
  static constexpr int32_t kLabelCount = 32;
  static constexpr size_t kRunBytes = 128;
  static constexpr size_t kTypedBytes = 257;
  static constexpr size_t kSaveTextBytes = 80;   // 79 and a NUL
  static constexpr size_t kVoiceNameBytes = 13;  // 12 and a NUL
  static constexpr int32_t kMaxPrintCells = 16;

  // `number` is the window's number in the set (0..7); only window 0 feeds the backlog.
  CMessageWindow(PanelHost& host, int32_t number);
  ~CMessageWindow() override;

  // ---- Text mode ------------------------------------------------------------------------
  void OpenText();
  void Close();
  void StartText(const uint8_t* bytes, size_t length);
  void StopWaiting();
  // Once per periodic update of the main window.
  using CMessageWindowButtons::Update;
  void Update();
  // When Update next has work without an event: the pass that counts the typing delay down,
  // then the one that types; a click wait that ends by itself.
  void AddIdleDeadlines(IdleDeadline& due);
  // Every window gets every mouse message of the main window (client coordinates). These are the
  // window's own handlers; the panel operations of the same names stay the buttons layer's.
  using CMessageWindowButtons::OnLButtonDown;
  using CMessageWindowButtons::OnLButtonUp;
  using CMessageWindowButtons::OnMouseMove;
  void OnLButtonDown(uint32_t flags, const SurfacePoint& point);
  void OnLButtonUp(uint32_t flags, const SurfacePoint& point);
  void OnMouseMove(uint32_t flags, const SurfacePoint& point);

  // ---- Choice mode ----------------------------------------------------------------------
  void OpenChoice(int32_t count, uint8_t flags);
  void CloseChoice();
  // Normal text, normal shadow, normal background, hover text, hover shadow, hover background.
  void SetChoiceColours(const std::array<uint32_t, 6>& colours);
  void AddChoice(int32_t n, const std::string& text, int32_t x, int32_t y, int32_t w, int32_t h);
  void ClearChoices();
  void ClearLabels();
  void AddLabelArea(const std::string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint32_t textColour, uint32_t shadowColour);
  void ShuffleChoices();
  void ChoiceControl(int32_t variable, int32_t mode);
  void ChoiceKeyDown(uint32_t vk);
  void ChoiceKeyUp(uint32_t vk);
  int32_t ChoiceAt(const SurfacePoint& point) const;
  bool IsPointInWindow(const SurfacePoint& point) const;
  static bool IsPointInScreen(const SurfacePoint& point);
  int32_t FindNearestChoice(int32_t current, uint32_t vk) const;

  // ---- Multi-line rows, voice lists, slides ------------------------------------------------
  static constexpr int32_t kRowCount = 32;
  static constexpr int32_t kVoiceListCount = 255;
  void SetRowProgram(const uint8_t* bytes, size_t length, int32_t row);
  void StartRows(const uint8_t* bytes, size_t length);
  void AddVoiceListEntry(int32_t list, const std::string& name);
  void FreeVoiceList(int32_t list);
  // The first list (0..254) with an entry that is a case-insensitive prefix of `name`, or -1.
  int32_t FindVoiceList(const std::string& name, int32_t from = 0) const;
  const TextRow& Row(int32_t row) const { return m_rows[static_cast<size_t>(row)]; }
  void SlideIn(int32_t time);
  void SlideOut(int32_t time);
  void SlideHide(int32_t hide);
  bool IsSliding() const { return m_slide.active != 0; }
  void SetUserHiddenReleasing(int32_t hide);

  // ---- The set's reach into the window ----------------------------------------------------
  // The layout (text and choice) rectangle as the script sets it; the text rectangle and the
  // line start follow it.
  void SetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // After a load: the default layout rectangle unless the script set one.
  void SetDefaultLayout();
  void SetTypingDelay(int32_t delay) { m_typingDelay = delay; }
  void SetFacePosition(int32_t x, int32_t y);
  MessageTextState TextState() const { return m_textState; }
  int32_t ShownTextCount() const { return m_shownTextCount; }
  void SetShownTextCount(int32_t value) { m_shownTextCount = value; }
  void SetSpeaker(uint8_t speaker) { m_speaker = speaker; }
  int32_t Number() const { return m_number; }

  // ---- Text mode members, in order ----------------------------------------------------------
  GameRect m_updateRegion{};  // the box of what was drawn during one update; empty for none
  MessageWindowMode m_mode = ModeClosed;
  uint8_t m_openFlags = 0;  // bit 0 text mode open, bit 1 choice mode open
  TextSource m_textSource = SourceOpcodes;
  MessageTextState m_textState = Idle;
  int32_t m_delayCounter = 0;
  int32_t m_typingDelay = 0;
  int32_t m_slowTyping = 1;
  uint32_t m_lastCountdown = 0;
  int32_t m_penX = 0;
  int32_t m_penY = 0;
  GameRect m_textRect{};
  int32_t m_lineStartX = 0;
  std::vector<uint8_t> m_program;
  size_t m_programPos = 0;
  int32_t m_bytesLeft = 0;
  std::array<char, kTypedBytes> m_typed{};
  size_t m_typedPos = 0;
  uint8_t m_clickWaitsEnabled = 1;
  int32_t m_shownTextCount = 0;
  uint8_t m_pendingIndent = 0;
  // ---- Choice members ----
  ChoiceState m_choiceState = ChoiceNone;
  uint32_t m_normalText = 0;
  uint32_t m_normalBackground = 0;
  uint32_t m_normalShadow = 0;
  uint32_t m_hoverText = 0;
  uint32_t m_hoverBackground = 0;
  uint32_t m_hoverShadow = 0;
  std::array<ChoiceItem, kChoiceCount> m_items{};
  uint8_t m_choiceCount = 0;
  uint8_t m_drawChoices = 0;
  uint8_t m_centred = 0;
  uint8_t m_bar = 0;
  std::array<LabelArea, kLabelCount> m_labels{};
  uint8_t m_labelCount = 0;
  int32_t m_selected = -2;
  int32_t m_pressedItem = -1;
  int32_t m_resultVariable = 0;
  // ---- Shared ----
  uint8_t m_mousePressed = 0;
  GameRect m_layoutRect{16, 16, 16, 16};
  uint8_t m_textRectSet = 0;
  uint8_t m_backlogRectSet = 0;
  uint8_t m_fastPage = 0;
  int32_t m_messageFace = -1;
  std::string m_voiceName;
  std::string m_saveText;
  uint8_t m_speaker = 0;
  // ---- Multi-line rows and voice lists ----
  std::array<TextRow, kRowCount> m_rows{};
  std::vector<uint8_t> m_master;
  size_t m_masterPos = 0;
  int32_t m_masterLeft = 0;
  uint8_t m_rowsStarted = 0;
  uint8_t m_pagePending = 0;
  uint8_t m_rowsTyped = 0;  // the rows have typed since the last page was passed on
  std::array<std::vector<std::string>, kVoiceListCount> m_voiceLists{};

 private:
  enum class Pass { Continue, Ends };

  // The end of both modes: the window leaves the screen and goes back to its home position.
  void LeaveScreen();

  // The text engine.
  void RunTextProgram();
  Pass RunOpcode();
  Pass TypeTextRun();
  Pass TypeBuffer();
  bool PassTextRun();
  void Finish(bool allLeadingSpaces);
  // The save text, less its leading full-width space (or all of them), as the save title and the
  // last message text.
  void PassSaveTexts(bool allLeadingSpaces);
  void WaitForClick();
  void AdvanceAfterClick();
  void EnterClickWait(MessageTextState state = WaitingForClick);
  bool IsFastForward();
  bool IsInstantText();
  void NewPage();
  bool LineFeed();
  // A character at the pen does not fit the line and can go to the next one.
  bool NeedsWrap() const;
  void ClearTextSurface();
  void ClearText();
  void DrawFace(int32_t number, bool invalidate);
  void PrintString(int32_t slot);
  void TypeString(int32_t slot);
  void PrintVariable(int32_t variable, int32_t width, int32_t pad);
  int32_t CharacterWidth() const { return m_fontSize; }
  int32_t DrawTextRun(int32_t x, int32_t y, const char* text, size_t length);
  void CountShownText(const char* text, size_t length);
  void RecordMessageRead(uint32_t operand);
  void ReadVoice();
  // A voice name at `p` (at most 28 bytes up to its NUL): the bytes it takes, NUL included.
  static size_t ScanVoiceName(const uint8_t* p, size_t left, std::string& name);
  // Its first 12 bytes, cut at a character boundary.
  static std::string ShortVoiceName(const std::string& name);
  // The character a backlog line belongs to: the first voice list that knows the voice, else the
  // speaker.
  uint8_t BacklogCharacter() const;
  bool IsVoiceEnabled(const std::string& name);
  void AppendToBacklog(const char* text);
  void BacklogIndent();
  void BacklogLineFeed();
  void BacklogNewPage();
  void AppendSaveText(const char* text, size_t length);
  void SetTextRectFromLayout();
  void AddToUpdateRegion(const GameRect& r);
  // Bounded reads of the program; false (and nothing read) when the bytes run out.
  const uint8_t* ProgramAt() const { return m_program.data() + m_programPos; }
  size_t ProgramLeft() const { return m_bytesLeft > 0 ? static_cast<size_t>(m_bytesLeft) : 0; }
  void Consume(size_t n);
  bool ReadOperands(uint8_t* out, size_t n);

  // The typing delay's countdown; true while it runs (nothing else happens in the pass).
  bool DelayRunning();
  // Multi-line rows.
  void RowsUpdate();
  void RowsWaitForClick();
  void EndRowsWait();
  void EnterRowsClickWait();
  // The master program up to a stop (a click wait or the start of the rows); false when it ran
  // out.
  bool RunMasterProgram();
  bool RowOpcodeStep(TextRow& row);
  bool RowTextStep(TextRow& row);
  bool RowStringStep(TextRow& row);
  void RowLineFeed(TextRow& row);
  void RowPrintString(TextRow& row, int32_t slot);
  void RowTypeString(TextRow& row, int32_t slot);
  bool RowNeedsWrap(const TextRow& row) const;
  void DrawRowText(TextRow& row, int32_t x, int32_t y, const char* text, size_t length);
  void FinishRowPage();
  void ResetRows();
  // Slides.
  void SlideStep();
  void StartSlide(int32_t fromY, int32_t toY, int32_t duration, bool closeAtEnd, bool hide);
  void PlaceAt(int32_t x, int32_t y);
  // When the slide's position next changes (game clock).
  uint32_t NextSlideStep(uint32_t now) const;

  // Choices.
  void DrawChoice(int32_t n, bool hover);
  void DrawLabelArea(int32_t n);
  void DrawAllChoices();
  void RedrawChoices();
  void ChoiceButtonDown(const SurfacePoint& point);
  void ChoiceButtonUp(const SurfacePoint& point);
  void ChoiceMouseMove(uint32_t flags, const SurfacePoint& point);
  // The rectangle an item repaints in its looks (the bar's with the bar).
  GameRect ChoiceArea(int32_t n) const;
  // Sets an item's hover look; true when it changed.
  bool SetHover(int32_t n, bool hover);
  SurfacePoint ToWindow(const SurfacePoint& point) const { return {point.x - m_x, point.y - m_y}; }
  bool IsUsedItem(int32_t n) const;

  int32_t m_number;
};
