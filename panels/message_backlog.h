#pragma once
// The third layer of a message window: the message history the backlog screen shows. A ring of
// 512 lines into which the text engine appends every character it shows, with the font size, the
// style, the face, the speaking character and the voice of the line, cut into entries (one per
// message block) when the backlog screen opens. Every window has the layer; only window 0 is fed
// and read.
//
// Entries are numbered among those shown (the newest 100 finished blocks): entry 0 is the oldest
// of them. Readers given an entry outside them get nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/backlog_line.h"
#include "core/game_rect.h"
#include "graphics/surface.h"
#include "panels/message_window_frame.h"

class CMessageBacklog : public CMessageWindowFrame {
 public:
  static constexpr int32_t kLineCount = 512;
  static constexpr int32_t kShownEntries = 100;
  // Layout and drawing work on a line's first 239 bytes; what lies beyond is not shown.
  static constexpr size_t kLayoutBytes = 240;

  explicit CMessageBacklog(PanelHost& host);
  ~CMessageBacklog() override;

  void ClearAll();
  void ClearLine(int32_t i);
  void BeginBlock();
  // `text` up to its NUL; "\n" ends a line. `voice` may be null.
  void AppendText(const char* text, int32_t size, uint8_t style, int32_t face, uint8_t character,
                  const char* voice);
  void BuildPages();
  bool IsAvailable() const;
  int32_t GetPageCount() const;
  // The first line of shown entry `entry`; false (and `out` untouched) for no such entry.
  bool GetEntry(int32_t entry, BacklogLine& out) const;
  // Its voice name into `out` (`size` bytes, NUL-terminated, empty for no such entry).
  void GetVoiceName(int32_t entry, char* out, size_t size) const;
  int32_t SetCurrentEntry(int32_t entry);
  // Draws shown entry `entry` into `target` at (x, y): the speaker's name, then its lines with a
  // font of `height` pixels at size 28, `gap` pixels apart. Colours are 0x00RRGGBB.
  void DrawPage(int32_t entry, int32_t x, int32_t y, CSurface* target, int32_t unused1,
                int32_t height, uint32_t textColour, uint32_t shadowColour, int32_t unused2,
                int32_t gap);

  // ---- Read access for tests and the layout ------------------------------------------------
  const BacklogLine& Line(int32_t i) const { return m_lines[static_cast<size_t>(Wrap(i))]; }
  int32_t Newest() const { return m_newest; }
  int32_t Oldest() const { return m_oldest; }
  int32_t EntryCount() const { return m_entryCount; }
  int32_t FirstShown() const { return m_firstShown; }

  // ---- Members, in order (after the frame layer's) ------------------------------------------
  std::vector<BacklogLine> m_lines;
  int32_t m_lineFill = 0;
  int32_t m_newest = 0;
  int32_t m_oldest = 0;
  uint8_t m_blockBegun = 0;
  int32_t m_currentEntry = -1;
  int32_t m_entryCount = 0;
  std::array<int32_t, kLineCount> m_entryTable{};
  int32_t m_shownCountMinus1 = 0;
  int32_t m_firstShown = 0;
  GameRect m_backlogRect{16, 16, 16, 16};
  uint8_t m_backlogRectScriptSet = 0;
  int32_t m_backlogLayoutA = 0;
  int32_t m_backlogLayoutB = 0;

 private:
  static int32_t Wrap(int32_t i) { return ((i % kLineCount) + kLineCount) % kLineCount; }
  // The ring index of the first line of shown entry `entry`, or -1.
  int32_t EntryLine(int32_t entry) const;
  // Whether line `i` is the first of a block other than the one that holds line `first`.
  bool StartsBlock(int32_t i) const;
};

// The text of a backlog line cut into runs at its tags: each run with the size and style of the
// tag before it (28 and 0 before the first tag). Only a tab followed by three digits is a tag.
struct BacklogRun {
  int32_t size = 28;
  uint8_t style = 0;
  std::string text;
};
std::vector<BacklogRun> SplitBacklogRuns(const char* text, size_t length);
