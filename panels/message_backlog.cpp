// The backlog ring: appending shown text, cutting the history into entries, and drawing one entry
// for the backlog screen.

#include "panels/message_backlog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "core/helpers.h"
#include "graphics/text_font_cache.h"
#include "panels/panel_host.h"

namespace {

constexpr char kTag = '\t';
// The tab, two digits of size and one of style. AppendText writes exactly this many bytes, and the
// readers skip the same number.
constexpr size_t kTagBytes = 4;
constexpr int32_t kMaxTagSize = 99;
constexpr int32_t kMaxTagStyle = 9;
constexpr int32_t kFirstLineY = 2;
constexpr int32_t kEntryGap = 92;
constexpr int32_t kLineGap = 2;
constexpr int32_t kRunBaseSize = 28;
constexpr size_t kVoiceChars = BacklogLine::kVoiceBytes - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A tag begins at text[i] and lies wholly within `length`.
bool IsTagAt(const char* text, size_t length, size_t i) {
  // The length is tested before the digits, so a tag cut off by the end of the text is refused
  // without reading past it.
  return text[i] == kTag && i + kTagBytes <= length && IsDigit(text[i + 1]) &&
         IsDigit(text[i + 2]) && IsDigit(text[i + 3]);
}

int32_t Add(int32_t a, int64_t b) { return rectutil::Saturate(int64_t{a} + b); }

// 0x00RRGGBB as the drawing colour (red in the low byte).
ColorRef FromRgb(uint32_t rgb) {
  return MakeColorRef(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                      static_cast<uint8_t>(rgb));
}

}  // namespace

// The first run takes whatever stands before the first tag, so it stays empty for a line that
// opens with one. A tab followed by 280, then Hi, a tab, 141 and x give three runs: an empty one,
// Hi at size 28 style 0, and x at size 14 style 1.
std::vector<BacklogRun> SplitBacklogRuns(const char* text, size_t length) {
  std::vector<BacklogRun> runs(1);
  if (!text) return runs;
  for (size_t i = 0; i < length && text[i];) {
    if (IsTagAt(text, length, i)) {
      BacklogRun run;
      run.size = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
      run.style = static_cast<uint8_t>(text[i + 3] - '0');
      runs.push_back(std::move(run));
      i += kTagBytes;
      continue;
    }
    const size_t n = static_cast<size_t>(CharWidthAt(text + i, length - i));
    // A cut line ends before a character it would split, and before a tag it would split.
    if (i + n > length || text[i] == kTag) break;
    runs.back().text.append(text + i, n);
    i += n;
  }
  return runs;
}

CMessageBacklog::CMessageBacklog(PanelHost& host)
    : CMessageWindowFrame(host), m_lines(static_cast<size_t>(kLineCount)) {
  for (int32_t i = 0; i < kLineCount; ++i) ClearLine(i);
  m_currentEntry = -1;
  m_entryCount = 0;
  ClearAll();
}

CMessageBacklog::~CMessageBacklog() = default;

void CMessageBacklog::ClearAll() {
  // Equal indices mean a ring of one line, not an empty one: the walks from oldest to newest
  // include both ends, so there is always a line to visit.
  m_newest = m_oldest = 0;
  m_lineFill = 0;
  m_blockBegun = 0;
  for (int32_t i = 0; i < kLineCount; ++i) ClearLine(i);
  // Nothing the entries pointed at is left.
  m_entryCount = 0;
  m_entryTable.fill(0);
  m_shownCountMinus1 = 0;
  m_firstShown = 0;
}

// Face, character, voice and style stay as they were; AppendText sets them when it begins to fill
// the line.
void CMessageBacklog::ClearLine(int32_t i) {
  BacklogLine& line = m_lines[static_cast<size_t>(Wrap(i))];
  line.blockStartA = line.blockStartB = 0;
  line.size = line.height = BacklogLine::kClearedSize;
  line.y = 0;
  line.text.clear();
}

void CMessageBacklog::BeginBlock() {
  // The flag waits for the next line AppendText begins, which takes over the mark. Marking the
  // newest line at once as well lets BuildPages see the block before it has text.
  m_blockBegun = 1;
  m_lines[static_cast<size_t>(m_newest)].blockStartB = 1;
}

void CMessageBacklog::AppendText(const char* text, int32_t size, uint8_t style, int32_t face,
                                 uint8_t character, const char* voice) {
  if (!text) return;
  // Tags hold two digits of size and one of style: values beyond them would break the layout.
  const int32_t tagSize = std::clamp<int32_t>(size, 0, kMaxTagSize);
  const int32_t tagStyle = std::min<int32_t>(style, kMaxTagStyle);
  for (size_t i = 0; text[i];) {
    BacklogLine& line = m_lines[static_cast<size_t>(m_newest)];
    // The fill counts bytes of text without tags, so a line is fresh until its first character is
    // stored. A fresh line takes the face, character and voice of this call; later calls that
    // continue the line leave them alone.
    const bool fresh = m_lineFill == 0;
    if (fresh) {
      line.blockStartB = m_blockBegun;
      line.blockStartA = line.blockStartB;
      line.size = line.height = tagSize;
      line.text.clear();
      line.style = 0;
      line.face = face;
      line.character = character;
      std::memset(line.voice, 0, sizeof line.voice);
      if (voice) {
        // Cut at a character boundary.
        size_t keep = 0;
        while (voice[keep]) {
          const size_t n = static_cast<size_t>(CharWidthAt(voice + keep));
          if (keep + n > kVoiceChars) break;
          keep += n;
        }
        std::memcpy(line.voice, voice, keep);
      }
      // Used up here, so that the following lines of the same block are not marked as starts.
      m_blockBegun = 0;
    }
    if (text[i] == '\n') {
      m_newest = Wrap(m_newest + 1);
      // When the ring is full the newest line runs into the oldest, which is given up. The line
      // must be cleared after the move, or the text and block marks of its former use would show
      // up again as history.
      if (m_newest == m_oldest) m_oldest = Wrap(m_oldest + 1);
      ClearLine(m_newest);
      m_lineFill = 0;
      ++i;
      continue;
    }
    const size_t n = static_cast<size_t>(CharWidthAt(text + i));
    // A tag is written only at the start of a line and where size or style changes; size 28 with
    // style 3 becomes a tab and 283.
    if (fresh || line.size != tagSize || line.style != tagStyle) {
      char tag[8];
      std::snprintf(tag, sizeof tag, "\t%02d%01d", tagSize, tagStyle);
      line.text.append(tag, kTagBytes);
      line.size = tagSize;
      line.style = static_cast<uint8_t>(tagStyle);
    }
    // A tab of the text itself would read as a tag.
    if (n == 1 && text[i] == kTag)
      line.text.push_back(' ');
    else
      line.text.append(text + i, n);
    m_lineFill += static_cast<int32_t>(n);
    line.height = tagSize - 10;
    i += n;
  }
}

bool CMessageBacklog::StartsBlock(int32_t i) const {
  const BacklogLine& line = m_lines[static_cast<size_t>(i)];
  return line.blockStartA == 1 || line.blockStartB == 1;
}

namespace {
// A text made of tags alone counts as none; a space counts as text.
bool HasTextCharacter(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    if (IsTagAt(text.data(), text.size(), i)) {
      i += kTagBytes;
      continue;
    }
    return true;
  }
  return false;
}
}  // namespace

// Walks the ring once, giving each line its y and recording the line where each block starts. The
// table holds ring positions, so this has to run again after text was appended, before entries are
// read.
void CMessageBacklog::BuildPages() {
  int32_t y = kFirstLineY;
  m_entryCount = 0;
  bool hasText = true;  // the first block is never dropped
  bool anyBlock = false;
  for (int32_t i = m_oldest;; i = Wrap(i + 1)) {
    BacklogLine& line = m_lines[static_cast<size_t>(i)];
    if (StartsBlock(i)) {
      if (!hasText) --m_entryCount;
      y = Add(y, kEntryGap);
      m_entryTable[static_cast<size_t>(m_entryCount)] = i;
      ++m_entryCount;
      hasText = false;
      anyBlock = true;
    }
    line.y = y;
    y = Add(y, int64_t{line.height} + kLineGap);
    if (HasTextCharacter(line.text)) hasText = true;
    if (i == m_newest) break;
  }
  // The block still being shown is not offered.
  --m_entryCount;
  // Without any block start the one entry there is begins at the oldest line.
  if (!anyBlock) m_entryTable[0] = m_oldest;
  // Only the last kShownEntries entries are offered, the older ones being skipped through
  // m_firstShown. A count of 1, 0 or -1 (no block start at all) still offers one entry, the one in
  // slot 0.
  if (m_entryCount > 1) {
    const int32_t shown = std::min(m_entryCount, kShownEntries);
    m_shownCountMinus1 = shown - 1;
    m_firstShown = m_entryCount - shown;
  } else {
    m_shownCountMinus1 = 0;
    m_firstShown = 0;
  }
}

// Works from the lines themselves, so it does not need BuildPages first. A start counts when it or
// a line since the previous start has text, and the second such start makes the backlog available.
bool CMessageBacklog::IsAvailable() const {
  bool pending = false;
  int counted = 0;
  for (int32_t i = m_oldest;; i = Wrap(i + 1)) {
    if (!m_lines[static_cast<size_t>(i)].text.empty()) pending = true;
    if (StartsBlock(i)) {
      if (pending && ++counted >= 2) return true;
      pending = false;
    }
    if (i == m_newest) return false;
  }
}

int32_t CMessageBacklog::GetPageCount() const { return std::max(m_shownCountMinus1 + 1, 1); }

// Entry 0 is the oldest one offered, not the oldest in the table: with m_firstShown at 10, entry 3
// reads slot 13. Any number out of range gives -1, which the callers take as no entry.
int32_t CMessageBacklog::EntryLine(int32_t entry) const {
  if (entry < 0 || entry > m_shownCountMinus1) return -1;
  const int64_t index = int64_t{m_firstShown} + entry;
  if (index < 0 || index >= kLineCount) return -1;
  return Wrap(m_entryTable[static_cast<size_t>(index)]);
}

bool CMessageBacklog::GetEntry(int32_t entry, BacklogLine& out) const {
  const int32_t line = EntryLine(entry);
  if (line < 0) return false;
  out = m_lines[static_cast<size_t>(line)];
  return true;
}

void CMessageBacklog::GetVoiceName(int32_t entry, char* out, size_t size) const {
  if (!out || size == 0) return;
  out[0] = '\0';
  const int32_t line = EntryLine(entry);
  if (line < 0) return;
  const char* voice = m_lines[static_cast<size_t>(line)].voice;
  // The stored name is at most kVoiceBytes - 1 long, so a buffer of kVoiceBytes receives all of
  // it; a smaller one gets what fits before the terminator.
  const size_t n = std::min(strnlen(voice, BacklogLine::kVoiceBytes), size - 1);
  std::memcpy(out, voice, n);
  out[n] = '\0';
}

int32_t CMessageBacklog::SetCurrentEntry(int32_t entry) {
  const int32_t previous = m_currentEntry;
  m_currentEntry = entry;
  return previous;
}

void CMessageBacklog::DrawPage(int32_t entry, int32_t x, int32_t y, CSurface* target, int32_t,
                               int32_t height, uint32_t textColour, uint32_t shadowColour, int32_t,
                               int32_t gap) {
  // Set before the checks, so the entry becomes current even when nothing can be drawn.
  m_currentEntry = entry;
  const int32_t first = EntryLine(entry);
  if (!target || first < 0 || height <= 0) return;
  const ColorRef text = FromRgb(textColour);
  const ColorRef shadow = FromRgb(shadowColour);
  const int32_t step = Add(height, gap);

  std::map<int32_t, std::unique_ptr<plat::Font>> fonts;
  auto font = [&](int32_t pixels) -> const plat::Font* {
    auto it = fonts.find(pixels);
    if (it != fonts.end()) return it->second.get();
    const plat::FontSpec wanted = LanguageFontSpec(Host().LanguageFont(), pixels, false, false);
    // A font that could not be made is kept as null too, so it is not asked for again during this
    // page.
    return (fonts[pixels] = Host().CreateFont(wanted)).get();
  };

  const BacklogLine& head = m_lines[static_cast<size_t>(first)];
  if (head.face > 0) {
    const char* name = String(head.face);
    const plat::Font* f = name ? font(height) : nullptr;
    if (f) target->DrawTextAlpha(Add(x, 1), Add(y, 1), text, shadow, *f, height, name, true);
  }
  for (int32_t i = first;; i = Wrap(i + 1)) {
    // The first line normally carries a start mark itself, so only a mark on a later line ends the
    // entry.
    if (i != first && StartsBlock(i)) break;
    const BacklogLine& line = m_lines[static_cast<size_t>(i)];
    // One step per line, whatever its runs: each run continues where the one before it ended.
    y = Add(y, step);
    if (!line.text.empty()) {
      const size_t length = std::min(line.text.size(), kLayoutBytes - 1);
      int32_t runX = x;
      for (const BacklogRun& run : SplitBacklogRuns(line.text.data(), length)) {
        // The stored size scales the caller's height, with 28 as full size: at height 24 a run of
        // 28 is drawn at 24 pixels and one of 14 at 12.
        const int32_t pixels = static_cast<int32_t>(int64_t{height} * run.size / kRunBaseSize);
        const plat::Font* f = pixels > 0 && !run.text.empty() ? font(pixels) : nullptr;
        if (!f) continue;
        const int32_t w = target->DrawTextAlpha(Add(runX, 1), Add(y, 1), text, shadow, *f, pixels,
                                                run.text.c_str(), true);
        runX = Add(runX, w);
      }
    }
    if (i == m_newest) break;
  }
}
