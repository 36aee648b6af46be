// Message-window commands: each reads its operands, makes its calls through the screen manager
// (which reaches the set of eight windows) and decides when the command is complete. A message,
// a choice that waits for the player and a set of multi-line rows stay current until the window
// completes them. Window numbers of 5 or more in the floating window's commands (ops 16, 17, 18
// and 20) all mean the one floating window.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/game_settings.h"
#include "graphics/screen_manager.h"
#include "panels/floating_message_window.h"
#include "save/save_file.h"
#include "script/script_interpreter.h"

namespace {

constexpr int32_t kWindowCount = 8;
// Ops 26, 27 and 46 reach the first five windows only.
constexpr int32_t kScriptWindowCount = 5;
constexpr int32_t kScreenWidth = CScreenManager::kScreenWidth;
constexpr int32_t kScreenHeight = CScreenManager::kScreenHeight;
constexpr uint8_t kChoiceControlModeMask = 3;
constexpr size_t kLabelTextLimit = 255;
constexpr size_t kVoiceEntryLimit = 13;
constexpr uint8_t kFirstFloatingWindow = 5;
// Op 16's flag bits.
constexpr uint8_t kFloatingMovable = 1;
constexpr uint8_t kFloatingPlace = 2;
constexpr uint8_t kFloatingResize = 4;
constexpr uint8_t kFloatingDontMove = 8;

bool IsWindowNumber(int32_t window) { return window >= 0 && window < kWindowCount; }

uint32_t Colour(int32_t red, int32_t green, int32_t blue) {
  return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

// The text of a choice: the instruction's rest read as a NUL-terminated string.
std::string TextOf(const uint8_t* bytes, size_t size) {
  const void* nul = std::memchr(bytes, 0, size);
  const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) : size;
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

// Op 175's rectangle (op 174 computes the same and keeps nothing): sizes of 0 or less are 0,
// the top-left corner is kept below 800 x 600 (with no lower bound), and the far edges stop at
// 800 and 600.
GameRect ClampedChoiceRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t w = std::max<int32_t>(width, 0);
  const int64_t h = std::max<int32_t>(height, 0);
  GameRect r;
  r.left = x >= kScreenWidth ? kScreenWidth : x;
  r.top = y >= kScreenHeight ? kScreenHeight : y;
  const int64_t right = r.left + w;
  const int64_t bottom = r.top + h;
  r.right = right >= kScreenWidth ? kScreenWidth : static_cast<int32_t>(right);
  r.bottom = bottom >= kScreenHeight ? kScreenHeight : static_cast<int32_t>(bottom);
  return r;
}

}  // namespace

CScreenManager* CScriptInterpreter::MessageWindows(int32_t window) {
  // Operands that ran past the instruction are no command: the script stops after the handler.
  if (operandOverrun_) return nullptr;
  CScreenManager* sm = host_->ScreenManager();
  if (!sm || !sm->MessageWindowSet() || !IsWindowNumber(window)) return nullptr;
  return sm;
}

int32_t CScriptInterpreter::SlideTime() const {
  // The byte comes from a file: above 100 the time would be negative.
  const int32_t speed = saveFile_ ? std::min<int32_t>(saveFile_->EffectSpeed(), 100) : 0;
  return (100 - speed) * 200 / 100;
}

bool CScriptInterpreter::SlidesSkipped() const { return IsSkipping(false) || (GetSkipBits() & 2) != 0; }

CFloatingMessageWindow* CScriptInterpreter::FloatingWindow(uint8_t window) {
  if (operandOverrun_ || window < kFirstFloatingWindow) return nullptr;
  return host_->FloatingWindow();
}

int CScriptInterpreter::OpSetFloatingWindow() {
  const uint8_t window = ReadByte();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t width = ReadValue();
  const int32_t height = ReadValue();
  const uint8_t flags = ReadByte();
  if (CFloatingMessageWindow* fw = FloatingWindow(window)) {
    fw->SetMovable((flags & kFloatingMovable) ? 1 : 0);
    if (flags & kFloatingPlace) {
      fw->SetScriptPosition(x, y);
      if (!(flags & kFloatingDontMove)) fw->MoveTo(x, y);
    }
    if (flags & kFloatingResize) fw->Resize(width, height);
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpLoadFloatingSkin() {
  const uint8_t window = ReadByte();
  const uint8_t kind = ReadByte();
  const std::string name = ReadName();
  CFloatingMessageWindow* fw = FloatingWindow(window);
  // The game never opens the floating window: it only keeps the skin the script gives it.
  if (!fw || !fw->LoadSkin(kind, name)) stopFlag_ = 1;
  SetReady();
  return 1;
}

int CScriptInterpreter::OpLoadFloatingIcons() {
  const uint8_t window = ReadByte();
  const uint8_t cellSize = ReadByte();
  const std::string name = ReadName();
  CFloatingMessageWindow* fw = FloatingWindow(window);
  if (!fw || !fw->SetIconPicture(name, cellSize)) stopFlag_ = 1;
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetFloatingItem() {
  const uint8_t window = ReadByte();
  const uint8_t item = ReadByte();
  const int32_t cell = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  if (CFloatingMessageWindow* fw = FloatingWindow(window)) fw->SetItem(item, cell, x, y);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetWindowColours() {
  const uint8_t window = ReadByte();
  std::array<uint32_t, 6> colours{};
  for (uint32_t& c : colours) {
    const uint8_t red = ReadByte();
    const uint8_t green = ReadByte();
    const uint8_t blue = ReadByte();
    c = Colour(red, green, blue);
  }
  if (CScreenManager* sm = MessageWindows(window)) sm->SetChoiceColours(window, colours);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpAddChoiceItem() {
  const uint8_t window = ReadByte();
  const uint8_t index = ReadByte();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t width = ReadValue();
  const int32_t height = ReadValue();
  const std::string text = TextOf(TailData(), TailSize());
  if (CScreenManager* sm = MessageWindows(window)) sm->AddChoice(window, index, text, x, y, width, height);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpOpenChoiceMode() {
  const uint8_t window = ReadByte();
  const int32_t count = ReadValue();
  const uint8_t flags = ReadByte();
  // The count reaches the window as given; the window holds at most what it has room for.
  if (CScreenManager* sm = MessageWindows(window)) sm->OpenChoiceWindow(window, count, flags);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpCloseChoiceMode() {
  const uint8_t window = ReadByte();
  if (CScreenManager* sm = MessageWindows(window)) sm->CloseChoiceMode(window);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpChoiceControl() {
  const uint8_t window = ReadByte();
  const uint16_t variable = ReadWord();
  const uint8_t mode = ReadByte();
  CScreenManager* sm = MessageWindows(window);
  if (sm) sm->ChoiceControl(window, variable, mode);
  // Mode 0 waits for the player's pick, which the window stores before it completes the
  // command; without a window to do that the command completes at once.
  if ((mode & kChoiceControlModeMask) != 0 || !sm) SetReady();
  return 1;
}

int CScriptInterpreter::OpClearChoices() {
  if (CScreenManager* sm = MessageWindows(0))
    for (int32_t w = 0; w < kScriptWindowCount; ++w) sm->ClearChoices(w);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpShuffleChoices() {
  if (CScreenManager* sm = MessageWindows(0))
    for (int32_t w = 0; w < kScriptWindowCount; ++w) sm->ShuffleChoices(w);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpAddLinkArea() {
  const uint8_t window = ReadByte();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t width = ReadValue();
  const int32_t height = ReadValue();
  const std::string text = ReadLine(kLabelTextLimit);
  std::array<int32_t, 6> c{};
  for (int32_t& v : c) v = ReadValue();
  if (CScreenManager* sm = MessageWindows(window))
    sm->AddLabelArea(window, text, x, y, width, height, Colour(c[0], c[1], c[2]), Colour(c[3], c[4], c[5]));
  SetReady();
  return 1;
}

int CScriptInterpreter::OpMoveMessageWindow() {
  const uint8_t window = ReadByte();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  ReadValue();
  ReadValue();
  ReadByte();
  if (CScreenManager* sm = MessageWindows(window)) sm->MoveMessageWindow(window, x, y);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpLoadMessageWindow() {
  const uint8_t window = ReadByte();
  ReadByte();
  std::array<std::string, 6> names;
  names[0] = ReadLongName();
  // Names 2 and 3 are read together, 4, 5 and 6 one by one, while the instruction has bytes
  // left. A name that the instruction does not hold counts as none: the instruction that ends
  // after name 2 is read without looking into the next one.
  auto more = [this]() { return pos_ < instrEnd_; };
  auto next = [&]() { return more() ? ReadLongName() : std::string(); };
  if (more()) {
    names[1] = next();
    names[2] = next();
    if (more()) {
      names[3] = next();
      if (more()) {
        names[4] = next();
        if (more()) names[5] = next();
      }
    }
  }
  // A failed load is the window's to report; the command goes on either way.
  if (CScreenManager* sm = MessageWindows(window)) sm->LoadMessageWindow(window, names);
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore34() {
  SetReady();
  return 1;
}

// Ignored by the engine, but its values are decoded as every command's are: a random operand
// draws from the script's generator.
int CScriptInterpreter::OpIgnore35() {
  ReadByte();
  ReadValue();
  ReadValue();
  ReadByte();
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore36() {
  SetReady();
  return 1;
}

// Ignored by the engine: the instruction is stepped over.
int CScriptInterpreter::OpIgnore176() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetWindowString() {
  const uint8_t window = ReadByte();
  const uint8_t slot = ReadByte();
  if (CScreenManager* sm = MessageWindows(window)) sm->SetMessageString(window, slot, TailData(), TailSize());
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetTextSpeed() {
  const uint8_t window = ReadByte();
  const int32_t on = ReadValue();
  if (CScreenManager* sm = MessageWindows(window)) {
    sm->SetMessageTypingDelay(window, on ? host_->Settings().TextDelay / 2 : 0);
  }
  if (IsWindowNumber(window)) SetTextSpeedFlag(on != 0);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetWindowFontSize() {
  const uint8_t window = ReadByte();
  const int32_t size = ReadValue();
  if (CScreenManager* sm = MessageWindows(window)) sm->SetMessageFontSize(window, size);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetWindowFontStyle() {
  const uint8_t window = ReadByte();
  const uint8_t bits = ReadByte();
  if (CScreenManager* sm = MessageWindows(window)) sm->SetMessageFontStyle(window, bits);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpOpenMessageWindow() {
  const uint8_t window = ReadByte();
  if (CScreenManager* sm = MessageWindows(window)) {
    // During a slide the window holds the interpreter back (its running flag) until the end.
    if (SlidesSkipped())
      sm->OpenMessageWindow(window);
    else
      sm->SlideMessageWindowIn(window, SlideTime());
  }
  if (IsWindowNumber(window)) clickPending_ = 0;
  SetReady();
  return 1;
}

int CScriptInterpreter::OpCloseMessageWindow() {
  const uint8_t window = ReadByte();
  if (CScreenManager* sm = MessageWindows(window)) {
    if (SlidesSkipped())
      sm->CloseMessageWindow(window);
    else
      sm->SlideMessageWindowOut(window, SlideTime());
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::StartMessage(uint8_t window) {
  // The instruction's last byte is the program's closing NUL, which the window is not given.
  const size_t size = TailSize();
  CScreenManager* sm = MessageWindows(window);
  if (sm) {
    sm->StartMessageText(window, TailData(), size ? size - 1 : 0);
  } else {
    // Nothing would ever complete the message.
    SetReady();
  }
  return 1;
}

int CScriptInterpreter::OpShowMessage() {
  const uint32_t message = ReadDword();
  const uint8_t window = ReadByte();
  if (!IsWindowNumber(window)) {
    SetReady();
    return 1;
  }
  SetMessageId(message);
  return StartMessage(window);
}

int CScriptInterpreter::OpShowVoiceOffText() {
  const uint8_t window = ReadByte();
  const GameSettings& s = host_->Settings();
  // With the voice on and text beside the voice off, the voice alone tells it.
  if (s.VoiceOn != 0 && s.TextWithVoice == 0) {
    SetReady();
    return 1;
  }
  return StartMessage(window);
}

int CScriptInterpreter::OpSlideWindowAway() {
  const int32_t window = ReadValue();
  if (CScreenManager* sm = MessageWindows(window)) sm->SlideHideMessageWindow(window, 1);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSlideWindowBack() {
  const int32_t window = ReadValue();
  if (window < kScriptWindowCount) {
    if (CScreenManager* sm = MessageWindows(window)) sm->SlideHideMessageWindow(window, 0);
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpClearBacklog() {
  if (CScreenManager* sm = MessageWindows(0)) sm->ClearBacklog();
  SetReady();
  return 1;
}

// Read by the engine and kept nowhere: the instruction is stepped over.
int CScriptInterpreter::OpSetBacklogGeometry() {
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetFacePosition() {
  const int32_t window = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  if (CScreenManager* sm = MessageWindows(window)) sm->SetFacePosition(window, x, y);
  SetReady();
  return 1;
}

// The backlog rectangle is computed as op 175 computes its own and kept nowhere; its values are
// still decoded (a random operand draws from the script's generator).
int CScriptInterpreter::OpSetBacklogRect() {
  ReadByte();
  for (int i = 0; i < 4; ++i) ReadValue();
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetChoiceRect() {
  const uint8_t window = ReadByte();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t width = ReadValue();
  const int32_t height = ReadValue();
  const GameRect r = ClampedChoiceRect(x, y, width, height);
  if (CScreenManager* sm = MessageWindows(window)) sm->SetMessageTextRect(window, r.left, r.top, r.right, r.bottom);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetLineProgram() {
  const uint8_t window = ReadByte();
  const uint8_t row = ReadByte();
  CScreenManager* sm = MessageWindows(window);
  if (row == 0) {
    // The rows run until the window completes them.
    if (sm) sm->StartRows(window, TailData(), TailSize());
    else SetReady();
    return 1;
  }
  if (sm) sm->SetRowProgram(window, TailData(), TailSize(), row);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetVoiceList() {
  const int32_t list = ReadValue();
  const uint16_t count = ReadWord();
  CScreenManager* sm = MessageWindows(0);
  for (uint32_t i = 0; i < count && pos_ < instrEnd_; ++i) {
    char entry[kVoiceEntryLimit + 1] = {};
    CopyLine(entry, kVoiceEntryLimit);
    if (sm) sm->AddVoiceListEntry(list, entry);
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetVoiceGroup() {
  const int32_t value = ReadValue();
  if (CScreenManager* sm = MessageWindows(0)) sm->SetSpeaker(value);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetWindowFontFlag() {
  const uint8_t window = ReadByte();
  const uint8_t bits = ReadByte();
  if (CScreenManager* sm = MessageWindows(window)) {
    // Bold is a weight of the font, so a change of it rebuilds the font as italic does.
    sm->SetMessageFontFlag(window, 0, bits & 1, 1);
    sm->SetMessageFontFlag(window, 1, (bits >> 1) & 1, 1);
    sm->SetMessageFontFlag(window, 2, (bits >> 2) & 1, 1);
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetWindowColour() {
  const uint8_t window = ReadByte();
  const uint8_t which = ReadByte();
  const int32_t red = ReadValue();
  const int32_t green = ReadValue();
  const int32_t blue = ReadValue();
  if (CScreenManager* sm = MessageWindows(window)) sm->SetMessageColour(window, which, Colour(red, green, blue));
  SetReady();
  return 1;
}
