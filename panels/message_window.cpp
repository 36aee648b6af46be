// The message window's text engine: opening and closing in text mode, the per-pass update, the
// interpreter of text programs, and the mouse outside choice mode.

#include "panels/message_window.h"

#include <algorithm>
#include <cstring>

#include "core/helpers.h"
#include "core/text_run.h"
#include "panels/panel_host.h"
#include "panels/program_reader.h"
#include "platform/input.h"

namespace {

constexpr uint8_t kFullWidthSpace[2] = {0x81, 0x40};
constexpr uint8_t kFullWidthMinus[2] = {0x81, 0x7C};
constexpr uint8_t kFullWidthZeroLead = 0x82;
constexpr uint8_t kFullWidthZeroTrail = 0x4F;
constexpr uint32_t kLeftButtonFlag = 1;  // MK_LBUTTON
// A backlog line holds a few hundred bytes; an indent wider than this many spaces is cut.
constexpr int kMaxIndentSpaces = 128;

int32_t Add(int32_t a, int64_t b) { return rectutil::Saturate(int64_t{a} + b); }

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

CMessageWindow::CMessageWindow(PanelHost& host, int32_t number)
    : CMessageBacklog(host), m_number(number) {
  m_typingDelay = host.Settings().TextDelay / 2;
  SetWindowNumber(number);
}

CMessageWindow::~CMessageWindow() = default;

// ---- Opening and closing ----------------------------------------------------------------------

void CMessageWindow::SetTextRectFromLayout() {
  m_textRect = m_layoutRect;
  m_textRect.right = std::min(m_textRect.right, m_frameWidth);
  m_textRect.bottom = std::min(m_textRect.bottom, m_frameHeight);
}

void CMessageWindow::OpenText() {
  if (m_loaded && m_open) return;
  m_openFlags |= 1;
  m_mode = ModeText;
  SetTextRectFromLayout();
  m_penX = m_textRect.left;
  m_penY = m_textRect.top;
  m_lineStartX = m_textRect.left;
  m_messageFace = -1;
  CMessageWindowButtons::Open();
  CMessageWindowButtons::OnOpening();
  ClearText();
  Show();
}

void CMessageWindow::Close() {
  if (m_openFlags == 0) return;
  m_openFlags &= static_cast<uint8_t>(~1u);
  if (m_openFlags & 2) {
    m_mode = ModeChoice;
    RedrawChoices();
    return;
  }
  m_labelCount = 0;
  m_choiceCount = 0;
  LeaveScreen();
}

void CMessageWindow::LeaveScreen() {
  Hide();
  CMessageWindowButtons::OnCloseRequested();
  ClearText();
  InvalidateWindow();
  m_messageFace = -1;
  m_x = m_homeX;
  m_y = m_homeY;
  SetOrigin(m_x, m_y);
}

void CMessageWindow::StartText(const uint8_t* bytes, size_t length) {
  // The window keeps its own copy: nothing it reads can lie outside it.
  AssignProgram(m_program, m_programPos, m_bytesLeft, bytes, length);
  m_delayCounter = 0;
  m_slowTyping = 1;
  m_textSource = SourceOpcodes;
  m_textState = Typing;
  m_clickWaitsEnabled = 1;
  m_shownTextCount = 0;
  if (rectutil::IsEmpty(m_textRect)) {
    SetTextRectFromLayout();
    m_penX = m_lineStartX = m_textRect.left;
    m_penY = m_textRect.top;
  }
  m_saveText.clear();
  m_voiceName.clear();
  RecordMessageRead(0);
}

void CMessageWindow::StopWaiting() {
  // Row programs of a session that ends here must not be typed by the next one.
  ResetRows();
  if (m_textState == Idle) return;
  m_textState = Idle;
  m_slowTyping = 1;
  Host().ClearCursorOverride();
}

void CMessageWindow::SetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  m_layoutRect = {left, top, right, bottom};
  m_textRectSet = 1;
  m_textRect = {left, top, std::min(right, m_frameWidth), std::min(bottom, m_frameHeight)};
  m_lineStartX = left;
}

void CMessageWindow::SetDefaultLayout() {
  if (m_textRectSet) return;
  m_layoutRect = {16, 16, Add(m_frameWidth, 16), Add(m_frameHeight, 16)};
}

void CMessageWindow::SetFacePosition(int32_t x, int32_t y) {
  m_faceX = x;
  m_faceY = y;
}

// ---- The update -----------------------------------------------------------------------------

void CMessageWindow::Update() {
  if (Host().AnyScreenOpen()) return;
  if (IsSliding()) {
    SlideStep();
    return;
  }
  if (m_open && m_shown) {
    SurfacePoint cursor;
    const bool hasCursor = Host().GetCursorPos(cursor);
    CMessageWindowButtons::Update(Host().Now(), hasCursor ? &cursor : nullptr);
  }
  // The player has hidden the window: its text waits until it is shown again.
  if (m_open && !m_shown) return;
  m_updateRegion = {};
  switch (m_textState) {
    case Typing: RunTextProgram(); break;
    case WaitingForClick: WaitForClick(); break;
    case TypingRows: RowsUpdate(); break;
    case RowsWaitingForClick: RowsWaitForClick(); break;
    default: break;
  }
  if (m_open && m_shown && !rectutil::IsEmpty(m_updateRegion)) InvalidateRect(m_updateRegion);
}

void CMessageWindow::AddIdleDeadlines(IdleDeadline& due) {
  if (Host().AnyScreenOpen()) return;
  if (IsSliding()) {
    due.At(NextSlideStep(due.GameNow()));
    return;
  }
  if (m_open && !m_shown) return;
  CMessageWindowButtons::AddIdleDeadlines(due);
  switch (m_textState) {
    case Typing:
    case TypingRows:
      if (m_delayCounter > 0)
        due.At(m_lastCountdown + static_cast<uint32_t>(m_delayCounter));
      else
        due.Now();
      break;
    case WaitingForClick:
      if (IsFastForward() || !m_open) due.Now();
      break;
    case RowsWaitingForClick:
      if (Host().KeyState(plat::VK_CONTROL)) due.Now();
      break;
    default:
      break;
  }
}

void CMessageWindow::AddToUpdateRegion(const GameRect& r) {
  m_updateRegion = rectutil::Union(m_updateRegion, r);
}

// ---- The text program -------------------------------------------------------------------------

void CMessageWindow::Consume(size_t n) { ProgramReader{m_program, m_programPos, m_bytesLeft}.Consume(n); }

bool CMessageWindow::ReadOperands(uint8_t* out, size_t n) {
  // Operands cut by the end of the program end it.
  return ProgramReader{m_program, m_programPos, m_bytesLeft}.Read(out, n);
}

bool CMessageWindow::DelayRunning() {
  const uint32_t now = Host().Now();
  if (m_delayCounter > 0) {
    if (now != m_lastCountdown) {
      m_delayCounter = rectutil::Saturate(int64_t{m_delayCounter} - (now - m_lastCountdown));
      m_lastCountdown = now;
    }
    return true;
  }
  // The countdown of the next delay starts from this pass.
  m_delayCounter = IsFastForward() ? 0 : m_typingDelay;
  m_lastCountdown = now;
  return false;
}

void CMessageWindow::RunTextProgram() {
  if (DelayRunning()) return;
  // A string or variable that the program's last opcode handed over is still typed to its end.
  if (m_bytesLeft <= 0 && m_textSource != SourceTypedBuffer) {
    Finish(false);
    return;
  }
  for (;;) {
    switch (m_textSource) {
      case SourceTextRun:
      case SourceTypedBuffer: {
        const Pass pass = m_textSource == SourceTextRun ? TypeTextRun() : TypeBuffer();
        if (pass == Pass::Ends) return;
        if (m_bytesLeft <= 0) {
          Finish(false);
          return;
        }
        break;
      }
      default: {
        if (RunOpcode() == Pass::Ends) return;
        if (m_bytesLeft > 0 || m_textSource == SourceTypedBuffer) break;
        Finish(true);
        return;
      }
    }
  }
}

CMessageWindow::Pass CMessageWindow::RunOpcode() {
  const uint8_t op = *ProgramAt();
  Consume(1);
  uint8_t o[4] = {};
  switch (op) {
    case TextOpLineStart:
      if (m_penX == m_lineStartX) m_penX = m_textRect.left;
      m_lineStartX = m_textRect.left;
      m_pendingIndent = 0;
      break;
    case TextOpColour:
      if (ReadOperands(o, 4)) SetColourRgb(o[0], o[1], o[2], o[3]);
      break;
    case TextOpWaitClick:
      // Nobody can click a window that is not on screen: it does not wait.
      if (m_clickWaitsEnabled && !IsFastForward() && m_open) {
        EnterClickWait();
        return Pass::Ends;
      }
      break;
    case TextOpNewPage: NewPage(); break;
    case TextOpPrintString:
      if (ReadOperands(o, 1)) PrintString(o[0]);
      break;
    case TextOpEnd:
      Hide();
      Host().SetReady();
      m_textState = Idle;
      return Pass::Ends;
    case TextOpLineFeed:
      if (LineFeed()) return Pass::Ends;
      break;
    case TextOpByteArgument: ReadOperands(o, 1); break;
    case TextOpMessageRead:
      if (ReadOperands(o, 4)) RecordMessageRead(Le32(o));
      break;
    case TextOpTypeString:
      if (ReadOperands(o, 1)) TypeString(o[0]);
      break;
    case TextOpPrintVariable:
      if (ReadOperands(o, 4)) PrintVariable(o[0] | (o[1] << 8), o[2], o[3]);
      break;
    case TextOpFace:
      if (ReadOperands(o, 4)) {
        const int32_t face = static_cast<int32_t>(Le32(o));
        DrawFace(face, true);
        m_messageFace = face;
      }
      break;
    case TextOpVoice: ReadVoice(); break;
    case TextOpText: m_textSource = SourceTextRun; break;
    default: break;  // opcodes without an effect take only their byte
  }
  return Pass::Continue;
}

void CMessageWindow::Finish(bool allLeadingSpaces) {
  Host().SetReady();
  m_textState = Idle;
  PassSaveTexts(allLeadingSpaces);
}

void CMessageWindow::PassSaveTexts(bool allLeadingSpaces) {
  if (m_saveText.empty()) return;
  size_t skip = 0;
  while (skip + 1 < m_saveText.size() &&
         static_cast<uint8_t>(m_saveText[skip]) == kFullWidthSpace[0] &&
         static_cast<uint8_t>(m_saveText[skip + 1]) == kFullWidthSpace[1]) {
    skip += 2;
    if (!allLeadingSpaces) break;
  }
  const std::string text = m_saveText.substr(skip);
  if (Host().Settings().MessageAsSaveTitle == 1) Host().SetSaveTitle(text);
  Host().SetLastMessageText(text.c_str());
}

bool CMessageWindow::NeedsWrap() const {
  // A character at the line start is always drawn, so a line too narrow for one character
  // cannot send the same character to the next line for ever.
  return int64_t{m_penX} + CharacterWidth() > m_textRect.right && m_penX > m_lineStartX;
}

CMessageWindow::Pass CMessageWindow::TypeTextRun() {
  if (!m_open) {
    if (!PassTextRun()) return Pass::Ends;
    m_textSource = SourceOpcodes;
    return Pass::Continue;
  }
  char run[kRunBytes];
  size_t length = 0;
  int32_t runX = m_penX, runY = m_penY;
  auto draw = [&] {
    if (length == 0) return;
    run[length] = '\0';
    DrawTextRun(runX, Add(runY, 2), run, length);
    AppendSaveText(run, length);
    length = 0;
  };
  int taken = 0;
  for (;;) {
    if (taken >= 1 && !IsInstantText()) {
      draw();
      return Pass::Ends;
    }
    const TextRunUnit unit = DecodeTextRunUnit(ProgramAt(), ProgramLeft());
    if (unit.kind == TextRunUnit::End) {
      Consume(unit.consumed);
      draw();
      m_textSource = SourceOpcodes;
      return Pass::Continue;
    }
    if (NeedsWrap()) {
      draw();
      if (LineFeed()) return Pass::Ends;
      runX = m_penX;
      runY = m_penY;
    }
    if (length + unit.length >= kRunBytes) {
      // A wide line at instant speed: drawn in parts rather than overflowing the run.
      draw();
      runX = m_penX;
      runY = m_penY;
    }
    std::memcpy(run + length, unit.bytes, unit.length);
    length += unit.length;
    Consume(unit.consumed);
    m_penX = Add(m_penX, CharacterWidth());
    ++taken;
  }
}

bool CMessageWindow::PassTextRun() {
  if (rectutil::IsEmpty(m_textRect)) {
    SetTextRectFromLayout();
    m_penX = m_lineStartX = m_textRect.left;
    m_penY = m_textRect.top;
  }
  for (;;) {
    const TextRunUnit unit = DecodeTextRunUnit(ProgramAt(), ProgramLeft());
    if (unit.kind == TextRunUnit::End) {
      Consume(unit.consumed);
      return true;
    }
    if (NeedsWrap() && LineFeed()) return false;
    DrawTextRun(m_penX, Add(m_penY, 2), unit.bytes, unit.length);
    Consume(unit.consumed);
  }
}

CMessageWindow::Pass CMessageWindow::TypeBuffer() {
  int taken = 0;
  for (;;) {
    // One character per pass: the buffer's end is found on the next pass, as a run's NUL is, so
    // what follows does not come in the same pass as the last typed character.
    if (taken >= 1 && !IsInstantText()) return Pass::Ends;
    if (m_typedPos >= kTypedBytes - 1 || m_typed[m_typedPos] == '\0') {
      m_textSource = SourceOpcodes;
      return Pass::Continue;
    }
    if (NeedsWrap() && LineFeed()) return Pass::Ends;
    // Characters by their width: a single-byte character or an odd length never pairs with the
    // buffer's NUL.
    const char* p = m_typed.data() + m_typedPos;
    const int n = CharWidthAt(p, kTypedBytes - 1 - m_typedPos);
    char ch[3] = {p[0], n == 2 ? p[1] : '\0', '\0'};
    DrawTextRun(m_penX, Add(m_penY, 2), ch, static_cast<size_t>(n));
    m_penX = Add(m_penX, CharacterWidth());
    m_typedPos += static_cast<size_t>(n);
    ++taken;
  }
}

// ---- Waits, pages and lines -------------------------------------------------------------------

bool CMessageWindow::IsFastForward() {
  return Host().IsSkipping(true) || Host().KeyState(plat::VK_CONTROL) || Host().TestSkipBits(false);
}

bool CMessageWindow::IsInstantText() {
  return m_typingDelay <= 0 || Host().IsSkipping(false) || m_slowTyping == 0 ||
         Host().KeyState(plat::VK_CONTROL) || Host().TestSkipBits(false);
}

void CMessageWindow::WaitForClick() {
  // A window that left the screen during the wait cannot be clicked: the wait is over.
  if (IsFastForward() || !m_open) AdvanceAfterClick();
}

void CMessageWindow::AdvanceAfterClick() {
  m_textState = Typing;
  if (int64_t{m_penY} + m_fontSize + 2 >= m_textRect.bottom) NewPage();
}

void CMessageWindow::EnterClickWait(MessageTextState state) {
  m_textState = state;
  if (!Host().AnyWaitedSoundPlaying()) Host().SetCursorOverride(0);
}

void CMessageWindow::NewPage() {
  m_slowTyping = 1;
  if (IsFastForward()) {
    ClearTextSurface();
    m_fastPage = 1;
  } else {
    ClearText();
  }
  m_penX = m_lineStartX;
  m_penY = m_textRect.top;
  m_shownTextCount = 0;
  BacklogNewPage();
}

bool CMessageWindow::LineFeed() {
  m_penX = m_lineStartX;
  m_penY = Add(m_penY, int64_t{m_fontSize} + 6);
  if (int64_t{m_penY} + m_fontSize + 2 >= m_textRect.bottom) {
    // A window that is not on screen turns its pages without waiting for a click.
    if (IsFastForward() || !m_open)
      NewPage();
    else
      EnterClickWait();
    return true;
  }
  BacklogLineFeed();
  return false;
}

void CMessageWindow::ClearTextSurface() {
  if (m_windowPictureSurface && m_textSurface && m_loaded) EraseText();
}

void CMessageWindow::ClearText() {
  ClearTextSurface();
  if (m_messageFace == -1) DrawFace(0, false);
  if (m_loaded && m_open && m_shown) InvalidateWindow();
}

void CMessageWindow::DrawFace(int32_t number, bool invalidate) {
  m_faceNumber = number;
  DrawFacePicture(number, m_faceX, m_faceY, m_windowPictureSurface.get(), invalidate);
}

// ---- Strings and variables --------------------------------------------------------------------

void CMessageWindow::PrintString(int32_t slot) {
  const char* text = String(slot);
  if (!text) return;
  const int32_t width = DrawTextRun(m_textRect.left, Add(m_penY, 2), text, std::strlen(text));
  m_penX = Add(m_penX, width);
  m_lineStartX = m_penX;
}

void CMessageWindow::TypeString(int32_t slot) {
  m_typed.fill('\0');
  if (const char* text = String(slot)) {
    const size_t n = std::min(std::strlen(text), kTypedBytes - 1);
    std::memcpy(m_typed.data(), text, n);
  }
  m_typedPos = 0;
  m_textSource = SourceTypedBuffer;
}

void CMessageWindow::PrintVariable(int32_t variable, int32_t width, int32_t pad) {
  const int32_t value = Host().GetVariable(variable);
  m_typed.fill('\0');
  size_t o = 0;
  auto put = [&](uint8_t lead, uint8_t trail) {
    m_typed[o++] = static_cast<char>(lead);
    m_typed[o++] = static_cast<char>(trail);
  };
  // 64 bits: the magnitude of the smallest integer does not fit in 32.
  int64_t magnitude = value;
  if (magnitude < 0) {
    put(kFullWidthMinus[0], kFullWidthMinus[1]);
    magnitude = -magnitude;
  }
  int32_t digits = 1;
  for (int64_t v = magnitude / 10; v != 0; v /= 10) ++digits;
  const int32_t cells = std::min(std::max(digits, width), kMaxPrintCells);
  const size_t first = o;
  for (int32_t i = 0; i + 1 < cells; ++i) {
    if (pad != 0)
      put(kFullWidthZeroLead, kFullWidthZeroTrail);
    else
      put(kFullWidthSpace[0], kFullWidthSpace[1]);
  }
  put(kFullWidthZeroLead, kFullWidthZeroTrail);
  for (size_t cell = o - 2; magnitude != 0; cell -= 2) {
    m_typed[cell] = static_cast<char>(kFullWidthZeroLead);
    m_typed[cell + 1] = static_cast<char>(kFullWidthZeroTrail + magnitude % 10);
    magnitude /= 10;
    if (cell == first) break;
  }
  m_typedPos = 0;
  m_textSource = SourceTypedBuffer;
}

// ---- Drawing ----------------------------------------------------------------------------------

int32_t CMessageWindow::DrawTextRun(int32_t x, int32_t y, const char* text, size_t length) {
  CountShownText(text, length);
  if (Host().Settings().BacklogEnabled) AppendToBacklog(text);
  const int32_t width = DrawText(x, y, text);
  GameRect area;
  if (m_fastPage) {
    m_fastPage = 0;
    area = m_layoutRect;
    area.right = Add(area.right, 5);
  } else {
    // A string slot is printed from the text rectangle's left edge and may reach past the pen:
    // the area covers what was drawn as well.
    const int32_t right = std::max(Add(m_penX, m_fontSize), Add(x, width));
    area = {x, y, right, Add(y, int64_t{m_fontSize} + 5)};
  }
  AddToUpdateRegion(area);
  return width;
}

void CMessageWindow::CountShownText(const char* text, size_t length) {
  for (size_t i = 0; i < length && text[i];) {
    const int n = CharWidthAt(text + i, length - i);
    const uint8_t b0 = static_cast<uint8_t>(text[i]);
    if (n == 1) {
      if (b0 != ' ') m_shownTextCount += 1;
    } else if (!(b0 == kFullWidthSpace[0] &&
                 static_cast<uint8_t>(text[i + 1]) == kFullWidthSpace[1])) {
      m_shownTextCount += 2;
    }
    i += static_cast<size_t>(n);
  }
}

void CMessageWindow::AppendSaveText(const char* text, size_t length) {
  // Cut at a character boundary: a lone lead byte would swallow what follows it later.
  for (size_t i = 0; i < length && text[i];) {
    const int n = CharWidthAt(text + i, length - i);
    if (m_saveText.size() + static_cast<size_t>(n) > kSaveTextBytes - 1) return;
    m_saveText.append(text + i, static_cast<size_t>(n));
    i += static_cast<size_t>(n);
  }
}

// ---- Read-message bookkeeping and voices --------------------------------------------------------

void CMessageWindow::RecordMessageRead(uint32_t operand) {
  // The operand is decoded (a random operand draws from the generator) and selects nothing.
  Host().DecodeValue(operand);
  uint8_t bits = Host().GetSkipBits();
  if (Host().IsMessageRead()) {
    bits |= 1;
    if (bits & 2) {
      bits = 3;
      m_delayCounter = 0;
    }
    Host().SetSkipBits(bits);
    return;
  }
  if (bits & 2) {
    Host().SetSkipBits(2);
    m_delayCounter = m_typingDelay;
    m_lastCountdown = Host().Now();
  } else if (bits & 1) {
    // The mark of the message before must not stay: Shift held later in this one would pass
    // text the player has never read.
    Host().SetSkipBits(0);
  }
  Host().SetMessageRead();
}

size_t CMessageWindow::ScanVoiceName(const uint8_t* p, size_t left, std::string& name) {
  name.clear();
  size_t used = 0;
  while (name.size() < kVoiceNameLimit && used < left && p[used] != 0)
    name.push_back(static_cast<char>(p[used++]));
  // A longer name is cut here and its remaining bytes are read as opcodes.
  if (used < left && p[used] == 0) ++used;
  return used;
}

std::string CMessageWindow::ShortVoiceName(const std::string& name) {
  size_t keep = 0;
  while (keep < name.size()) {
    const size_t n = static_cast<size_t>(CharWidthAt(name, keep));
    if (keep + n > kVoiceNameBytes - 1) break;
    keep += n;
  }
  return name.substr(0, keep);
}

void CMessageWindow::ReadVoice() {
  std::string name;
  Consume(ScanVoiceName(ProgramAt(), ProgramLeft(), name));
  m_voiceName = ShortVoiceName(name);
  Host().FadeOrStopVoice(0);
  Host().LoadVoiceFile(name);
  if (IsVoiceEnabled(name)) Host().PlayLoadedVoice(true);
}

// ---- The backlog feed (window 0 alone keeps a backlog)
// -------------------------------------------

void CMessageWindow::AppendToBacklog(const char* text) {
  if (m_number != 0) return;
  if (m_pendingIndent) BacklogIndent();
  AppendText(text, m_fontSize, m_italic, m_messageFace, BacklogCharacter(), m_voiceName.c_str());
}

void CMessageWindow::BacklogIndent() {
  m_pendingIndent = 0;
  const int64_t indent = int64_t{m_lineStartX} - m_textRect.left;
  int64_t total = 0;
  for (int spaces = 0; total < indent && spaces < kMaxIndentSpaces; ++spaces) {
    AppendText("\x81\x40", m_fontSize, m_italic, m_messageFace, BacklogCharacter(),
               m_voiceName.c_str());
    total += std::max(m_fontSize, 1);
  }
}

void CMessageWindow::BacklogLineFeed() {
  if (m_number != 0 || !Host().Settings().BacklogEnabled) return;
  AppendText("\n", m_fontSize, m_italic, m_messageFace, BacklogCharacter(), m_voiceName.c_str());
  m_pendingIndent = 1;
}

void CMessageWindow::BacklogNewPage() {
  if (m_number != 0 || !Host().Settings().BacklogEnabled) return;
  AppendText("\n", m_fontSize, m_italic, m_messageFace, BacklogCharacter(), m_voiceName.c_str());
  m_pendingIndent = 0;
  BeginBlock();
}

// ---- The mouse outside choice mode --------------------------------------------------------------

void CMessageWindow::OnLButtonDown(uint32_t flags, const SurfacePoint& point) {
  const bool visible = m_open && m_shown;
  if (visible && !IsSliding()) CMessageWindowButtons::OnLButtonDown(flags, &point);
  if (m_mode == ModeChoice) {
    ChoiceButtonDown(point);
    return;
  }
  if (!visible) return;
  switch (m_textState) {
    case Typing:
    case TypingRows:
      if (Host().IsVoicePlaying()) m_clickWaitsEnabled = 0;
      break;
    case WaitingForClick:
    case RowsWaitingForClick:
      Host().SetCapture();
      m_mousePressed = 1;
      break;
    case Idle:
      if (IsFastForward()) {
        Host().SetCapture();
        m_mousePressed = 1;
      }
      break;
  }
}

void CMessageWindow::OnLButtonUp(uint32_t flags, const SurfacePoint& point) {
  if (m_open && m_shown) CMessageWindowButtons::OnLButtonUp(flags, &point);
  if (m_mode == ModeChoice) {
    ChoiceButtonUp(point);
    return;
  }
  // Enter's release is a click as well. Its press reaches no window (the main window passes it on
  // only while the mouse button is held too), so a wait it ends was never pressed.
  const bool keyAtWait =
      Host().ClickFromKey() && (m_textState == WaitingForClick || m_textState == RowsWaitingForClick);
  if (m_mousePressed || keyAtWait) {
    const bool counts = IsPointInScreen(point) || Host().ClickFromKey();
    if (counts && m_open && m_shown) {
      // Only a wait ends: a click taken while the window was idle must not restart a finished
      // program (that would complete whatever command is current then).
      if (m_textState == RowsWaitingForClick) {
        EndRowsWait();
      } else if (m_textState == WaitingForClick) {
        m_textState = Typing;
        if (int64_t{m_penY} + m_fontSize + 2 >= m_textRect.bottom) NewPage();
      }
      Host().ClearCursorOverride();
      Host().ClickAdvance();
    }
    Host().ReleaseCapture();
    m_mousePressed = 0;
  }
  if (m_open && m_shown && (m_textState == Typing || m_textState == TypingRows)) m_slowTyping = 0;
}

void CMessageWindow::OnMouseMove(uint32_t flags, const SurfacePoint& point) {
  if (m_open && m_shown) CMessageWindowButtons::OnMouseMove(flags, &point);
  if (m_mode == ModeChoice) {
    ChoiceMouseMove(flags, point);
    return;
  }
  if (!(flags & kLeftButtonFlag)) Host().RestoreCursor();
}
