// Multi-line mode and the per-character voice lists of the message window.
//
// In multi-line mode a master program decides when the rows start, waits for clicks and shows the
// face; then each row types its own program on its own line, one character per row per pass,
// until every row that still has text waits at the end of its line. The window then waits for a
// click (or turns the page at once when fast-forwarding), and the rows go on on a new page.

#include <algorithm>
#include <cstring>

#include "core/helpers.h"
#include "core/text_run.h"
#include "panels/message_window.h"
#include "panels/panel_host.h"
#include "panels/program_reader.h"
#include "platform/input.h"

namespace {

constexpr int kMaxIndentSpaces = 128;
constexpr char kFullWidthSpace[] = "\x81\x40";

int32_t Add(int32_t a, int64_t b) { return rectutil::Saturate(int64_t{a} + b); }

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

bool EqualNoCase(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

bool IsPrefixNoCase(const std::string& prefix, const std::string& name) {
  if (prefix.empty() || prefix.size() > name.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (!EqualNoCase(prefix[i], name[i])) return false;
  return true;
}

}  // namespace

// ---- Voice lists ------------------------------------------------------------------------------

void CMessageWindow::AddVoiceListEntry(int32_t list, const std::string& name) {
  if (list < 0 || list >= kVoiceListCount) return;
  const std::string entry = name.substr(0, std::min(name.find('\0'), name.size()));
  if (entry.empty()) return;
  std::vector<std::string>& entries = m_voiceLists[static_cast<size_t>(list)];
  // A scenario that registers its lists at every start would otherwise grow them without end.
  if (std::find(entries.begin(), entries.end(), entry) != entries.end()) return;
  entries.push_back(entry);
}

void CMessageWindow::FreeVoiceList(int32_t list) {
  if (list >= 0 && list < kVoiceListCount) m_voiceLists[static_cast<size_t>(list)].clear();
}

int32_t CMessageWindow::FindVoiceList(const std::string& name, int32_t from) const {
  for (int32_t i = std::max(from, 0); i < kVoiceListCount; ++i)
    for (const std::string& entry : m_voiceLists[static_cast<size_t>(i)])
      if (IsPrefixNoCase(entry, name)) return i;
  return -1;
}

bool CMessageWindow::IsVoiceEnabled(const std::string& name) {
  if (name.empty() || IsFastForward() || Host().Settings().VoiceMode == 2) return false;
  bool matched = false;
  for (int32_t list = FindVoiceList(name); list >= 0; list = FindVoiceList(name, list + 1)) {
    matched = true;
    if (Host().CharacterVoiceByte(list) & 2) return true;
  }
  // A voice no list knows belongs to the current speaker. The header holds 255 voice bytes.
  return !matched && (Host().CharacterVoiceByte(m_speaker % kVoiceListCount) & 2) != 0;
}

uint8_t CMessageWindow::BacklogCharacter() const {
  const int32_t list = FindVoiceList(m_voiceName);
  return list >= 0 ? static_cast<uint8_t>(list) : m_speaker;
}

// ---- Multi-line rows: the script's side ---------------------------------------------------------

void CMessageWindow::SetRowProgram(const uint8_t* bytes, size_t length, int32_t row) {
  if (!m_open) {
    m_clickWaitsEnabled = 1;
    Host().SetReady();
    return;
  }
  if (row < 0 || row >= kRowCount) return;
  TextRow& r = m_rows[static_cast<size_t>(row)];
  AssignProgram(r.program, r.pos, r.bytesLeft, bytes, length);
}

void CMessageWindow::StartRows(const uint8_t* bytes, size_t length) {
  if (!m_open) {
    // Nobody could see the rows: the command is done.
    m_clickWaitsEnabled = 1;
    Host().SetReady();
    return;
  }
  AssignProgram(m_master, m_masterPos, m_masterLeft, bytes, length);
  m_slowTyping = 1;
  m_clickWaitsEnabled = 1;
  m_delayCounter = 0;
  m_textState = TypingRows;
  m_rowsStarted = 0;
  m_pagePending = 0;
  m_rowsTyped = 0;
  for (int32_t i = 0; i < kRowCount; ++i) {
    TextRow& r = m_rows[static_cast<size_t>(i)];
    r.state = RowOpcodes;
    r.penX = r.lineStartX = m_layoutRect.left;
    // Row 0 lies one line above the top.
    r.penY = Add(m_layoutRect.top, (int64_t{m_fontSize} + 6) * (i - 1));
    r.waiting = 0;
    r.typed.clear();
    r.typedPos = 0;
    r.text.clear();
  }
  m_saveText.clear();
}

void CMessageWindow::ResetRows() {
  for (TextRow& r : m_rows) r = TextRow{};
  m_master.clear();
  m_masterPos = 0;
  m_masterLeft = 0;
  m_rowsStarted = 0;
  m_pagePending = 0;
}

// ---- Multi-line rows: the passes --------------------------------------------------------------

void CMessageWindow::RowsUpdate() {
  if (DelayRunning()) return;
  if (m_pagePending) {
    NewPage();
    m_pagePending = 0;
  }
  for (TextRow& r : m_rows) r.typedThisPass = 0;
  for (;;) {
    if (!m_rowsStarted) {
      if (m_masterLeft <= 0) {
        Host().SetReady();
        m_textState = Idle;
        ResetRows();
        return;
      }
      if (RunMasterProgram()) return;
      // The master program ran out: what the rows typed since the last page is passed on.
    } else {
      for (bool changed = true; changed;) {
        changed = false;
        for (TextRow& r : m_rows) {
          if (r.typedThisPass || r.waiting) continue;
          switch (r.state) {
            case RowOpcodes: changed = r.bytesLeft > 0 && RowOpcodeStep(r); break;
            case RowTextRun: changed = RowTextStep(r); break;
            case RowString: changed = RowStringStep(r); break;
          }
          if (changed) break;
        }
      }
    }
    bool anyBusy = false, anyLeft = false;
    for (const TextRow& r : m_rows) {
      if (r.bytesLeft <= 0 && r.state == RowOpcodes) continue;
      anyLeft = true;
      if (!r.waiting) anyBusy = true;
    }
    if (anyBusy) return;
    if (anyLeft) {
      if (IsFastForward()) {
        for (TextRow& r : m_rows) r.waiting = 0;
        m_pagePending = 1;
      } else {
        EnterRowsClickWait();
      }
    }
    if (m_rowsTyped) FinishRowPage();
    if (anyLeft || !m_rowsStarted) {
      if (!m_rowsStarted) continue;
      return;
    }
    // Every row is done: the master program goes on.
    m_rowsStarted = 0;
    for (TextRow& r : m_rows) r.waiting = 0;
  }
}

bool CMessageWindow::RunMasterProgram() {
  ProgramReader p{m_master, m_masterPos, m_masterLeft};
  uint8_t o[4] = {};
  while (p.Left() > 0) {
    const uint8_t op = p.Op();
    switch (op) {
      case TextOpWaitClick:
        if (m_clickWaitsEnabled && !IsFastForward()) {
          EnterRowsClickWait();
          return true;
        }
        break;
      case TextOpNewPage: NewPage(); break;
      case TextOpMessageRead:
        if (p.Read(o, 4)) RecordMessageRead(Le32(o));
        break;
      case TextOpFace:
        if (p.Read(o, 4)) {
          const int32_t face = static_cast<int32_t>(Le32(o));
          DrawFace(face, true);
          m_messageFace = face;
        }
        break;
      case TextOpStartRows: m_rowsStarted = 1; return true;
      case TextOpVoice: {
        // Kept as the message's voice (for the backlog); the master program does not play it.
        std::string name;
        p.Consume(ScanVoiceName(p.At(), p.Left(), name));
        m_voiceName = ShortVoiceName(name);
        break;
      }
      default: p.SkipOperands(op); break;
    }
  }
  m_masterLeft = 0;
  return false;
}

bool CMessageWindow::RowOpcodeStep(TextRow& row) {
  ProgramReader p{row.program, row.pos, row.bytesLeft};
  uint8_t o[1] = {};
  while (p.Left() > 0) {
    const uint8_t op = p.Op();
    switch (op) {
      case TextOpLineStart:
        if (row.penX == row.lineStartX) row.penX = m_textRect.left;
        row.lineStartX = m_textRect.left;
        break;
      case TextOpPrintString:
        if (p.Read(o, 1)) RowPrintString(row, o[0]);
        break;
      case TextOpLineFeed: RowLineFeed(row); return true;
      case TextOpTypeString:
        if (!p.Read(o, 1)) break;
        RowTypeString(row, o[0]);
        return true;
      case TextOpText: row.state = RowTextRun; return true;
      default: p.SkipOperands(op); break;
    }
  }
  row.bytesLeft = 0;
  return false;
}

bool CMessageWindow::RowNeedsWrap(const TextRow& row) const {
  // A character at the line start is always drawn: a line too narrow for one character must not
  // wait for ever.
  return int64_t{row.penX} + m_fontSize > m_textRect.right && row.penX > row.lineStartX;
}

bool CMessageWindow::RowTextStep(TextRow& row) {
  ProgramReader p{row.program, row.pos, row.bytesLeft};
  for (;;) {
    const TextRunUnit unit = DecodeTextRunUnit(p.At(), p.Left());
    if (unit.kind == TextRunUnit::End) {
      p.Consume(unit.consumed);
      row.state = RowOpcodes;
      return true;
    }
    if (RowNeedsWrap(row)) {
      RowLineFeed(row);
      return true;
    }
    DrawRowText(row, row.penX, Add(row.penY, 2), unit.bytes, unit.length);
    p.Consume(unit.consumed);
    if (!IsInstantText()) {
      row.typedThisPass = 1;
      return false;
    }
  }
}

bool CMessageWindow::RowStringStep(TextRow& row) {
  for (;;) {
    if (row.typedPos >= row.typed.size() || row.typed[row.typedPos] == '\0') {
      row.state = RowOpcodes;
      return true;
    }
    if (RowNeedsWrap(row)) {
      RowLineFeed(row);
      return true;
    }
    const size_t n = static_cast<size_t>(CharWidthAt(row.typed, row.typedPos));
    DrawRowText(row, row.penX, Add(row.penY, 2), row.typed.data() + row.typedPos, n);
    row.typedPos += n;
    if (!IsInstantText()) {
      row.typedThisPass = 1;
      return false;
    }
  }
}

void CMessageWindow::RowLineFeed(TextRow& row) {
  row.penX = row.lineStartX;
  row.waiting = 1;
  row.typedThisPass = 1;
}

void CMessageWindow::RowPrintString(TextRow& row, int32_t slot) {
  const char* text = String(slot);
  if (!text) return;
  const size_t length = std::strlen(text);
  CountShownText(text, length);
  row.text.append(text, length);
  m_rowsTyped = 1;
  const int32_t y = Add(row.penY, 2);
  const int32_t width = DrawText(m_textRect.left, y, text);
  row.penX = Add(row.penX, width);
  row.lineStartX = row.penX;
  AddToUpdateRegion({m_textRect.left, y, std::max(Add(m_textRect.left, width), row.penX),
                     Add(y, int64_t{m_fontSize} + 5)});
}

void CMessageWindow::RowTypeString(TextRow& row, int32_t slot) {
  const char* text = String(slot);
  row.typed = text ? text : "";
  row.typedPos = 0;
  row.state = RowString;
}

void CMessageWindow::DrawRowText(TextRow& row, int32_t x, int32_t y, const char* text,
                                 size_t length) {
  char ch[3] = {};
  length = std::min<size_t>(length, 2);
  std::memcpy(ch, text, length);
  CountShownText(ch, length);
  row.text.append(ch, length);
  m_rowsTyped = 1;
  // The pen moves by what was drawn: a half-width character takes half a cell.
  const int32_t width = DrawText(x, y, ch);
  row.penX = Add(row.penX, width);
  AddToUpdateRegion({x, y, std::max(Add(x, width), Add(x, m_fontSize)),
                     Add(y, int64_t{m_fontSize} + 5)});
}

void CMessageWindow::FinishRowPage() {
  m_rowsTyped = 0;
  std::string page;
  m_saveText.clear();
  for (int32_t i = 1; i < kRowCount; ++i) {
    const TextRow& r = m_rows[static_cast<size_t>(i)];
    AppendSaveText(r.text.data(), r.text.size());
    AppendSaveText("\n", 1);
    page += r.text;
    page += '\n';
  }
  PassSaveTexts(false);
  if (Host().Settings().BacklogEnabled) AppendToBacklog(page.c_str());
  // The next page's texts begin with the rows' indents.
  for (TextRow& r : m_rows) {
    r.text.clear();
    const int64_t indent = int64_t{r.lineStartX} - m_textRect.left;
    int64_t total = 0;
    for (int spaces = 0; total < indent && spaces < kMaxIndentSpaces; ++spaces) {
      r.text += kFullWidthSpace;
      total += std::max(m_fontSize, 1);
    }
  }
}

void CMessageWindow::RowsWaitForClick() {
  if (Host().KeyState(plat::VK_CONTROL)) EndRowsWait();
}

void CMessageWindow::EndRowsWait() {
  m_textState = TypingRows;
  for (TextRow& r : m_rows) r.waiting = 0;
  m_pagePending = 1;
}

void CMessageWindow::EnterRowsClickWait() { EnterClickWait(RowsWaitingForClick); }
