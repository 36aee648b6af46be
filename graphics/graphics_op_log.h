#pragma once
// The operation log of the pages: for each page, the short list of operations whose results are
// still visible (its size, whole-page fills, rectangle fills, pictures, each with the way it was
// drawn). Operations that hide earlier ones drop them as they go; a page copied or blended onto
// another hands the records inside the area, cut and moved, to the other page. A saved game keeps
// the log as a block of 68-byte records, and a loaded game replays it to rebuild its pages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_rect.h"

class CScreenManager;
class CSurface;

// Record kinds (kind 1 only ever marks a record for dropping inside pruning).
enum GraphicsOpKind : int32_t {
  kOpPageSize = 0,
  kOpCovered = 2,
  kOpPicture = 3,
  kOpPageFill = 4,
  kOpRectFill = 5,
};

// How a record is drawn.
enum GraphicsOpMode : int32_t {
  kOpDirect = 1,
  kOpCopy = 6,
  kOpBlendFull = 7,
  kOpAlphaCopy = 8,
  kOpBlend = 9,
  kOpAlphaBlend = 10,
};

struct GraphicsOpRecord {
  static constexpr size_t kNameBytes = 16;  // 15 characters and a NUL

  int32_t page = 0;
  int32_t kind = 0;
  GameRect dst;  // in the page
  GameRect src;  // in the picture (kind 3) or in the fill
  // Kind 4: bytes blue, green, red, opacity; kind 5: red, green, blue, opacity (lowest byte
  // first); kinds 0 and 3: all ones.
  uint32_t colour = 0xFFFFFFFF;
  int32_t operation = kOpDirect;
  // On the first record handed over by one page-to-page operation, how many were handed over.
  int32_t group = 0;
  std::array<char, kNameBytes> name{};

  uint8_t Opacity() const { return static_cast<uint8_t>(colour >> 24); }
  std::string Name() const;
};

// The block saved with a slot: a 16-byte header {total size, 16, count, 68}, then the records
// page by page.
namespace op_block {
inline constexpr uint32_t kHeaderSize = 16;
inline constexpr uint32_t kRecordSize = 68;
}  // namespace op_block

class CGraphicsOpLog {
 public:
  static constexpr int32_t kPageCount = 128;

  // The log reads page sizes from, and replays into, the screen manager that owns it.
  explicit CGraphicsOpLog(CScreenManager& owner);
  virtual ~CGraphicsOpLog();
  CGraphicsOpLog(const CGraphicsOpLog&) = delete;
  CGraphicsOpLog& operator=(const CGraphicsOpLog&) = delete;

  // ---- Recording (nothing while replaying; pages outside 0..127 are ignored) -------------
  void OnPageFreed(int32_t page);
  void OnPageCreated(int32_t page, int32_t width, int32_t height);
  void OnPictureLoaded(int32_t page, const std::string& name, int32_t width, int32_t height);
  void OnPageCleared(int32_t page, uint8_t blue, uint8_t green, uint8_t red);
  void OnRectFilled(int32_t page, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint8_t red, uint8_t green, uint8_t blue);
  void OnCopy(int32_t dstPage, int32_t x, int32_t y, int32_t width, int32_t height,
              int32_t srcPage, int32_t sx, int32_t sy);
  void OnCopyAlpha(int32_t dstPage, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t srcPage, int32_t sx, int32_t sy);
  void OnBlend(int32_t dstPage, int32_t x, int32_t y, int32_t width, int32_t height,
               int32_t srcPage, int32_t sx, int32_t sy, int32_t opacity);
  void OnAlphaBlend(int32_t dstPage, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t srcPage, int32_t sx, int32_t sy, int32_t opacity);

  // ---- Saving and replaying ---------------------------------------------------------------
  // The block, or nothing (empty) when the log has no records.
  std::vector<uint8_t> Serialize() const;
  // Rebuilds the pages and the log from a block (bytes from a save file: every size, count,
  // page and rectangle is checked before use). A block whose header is not a log's changes
  // nothing; records past the block's end are not read.
  void Replay(const uint8_t* block, size_t size, int32_t displayPage);
  void ClearPictureCache();

  // ---- Inspection -------------------------------------------------------------------------
  const std::vector<GraphicsOpRecord>& Records(int32_t page) const;
  size_t Count() const;
  void Clear();

  // ---- Members ----------------------------------------------------------------------------
  // One list a page, in log order: nothing observable depends on the order across pages (the
  // block is written page by page).
  std::array<std::vector<GraphicsOpRecord>, kPageCount> m_records;
  int32_t m_replaying = 0;
  std::vector<std::unique_ptr<CSurface>> m_pictureCache;
  int32_t m_replayDisplayPage = 0;

 private:
  void AppendRecord(int32_t page, int32_t kind, const GameRect& dst, const GameRect& src,
                    uint32_t colour, const std::string& name);
  void ForgetPage(int32_t page);
  void MarkCovered(int32_t page, const GameRect& rect);
  void Prune(int32_t page);
  void RecordPageFill(int32_t page, int32_t width, int32_t height, uint8_t blue, uint8_t green,
                      uint8_t red);
  // A blend records `fullMode` at full opacity, `partMode` below it, nothing at 0 or less.
  void RecordBlend(int32_t fullMode, int32_t partMode, int32_t dstPage, int32_t x, int32_t y,
                   int32_t width, int32_t height, int32_t srcPage, int32_t sx, int32_t sy,
                   int32_t opacity);
  void RecordPageToPage(int32_t mode, int32_t dstPage, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t srcPage, int32_t sx, int32_t sy, int32_t opacity);
  // Replay of one record onto its page.
  void ReplayPicture(const GraphicsOpRecord& r, CSurface& page);
  void ReplayPageFill(const GraphicsOpRecord& r, CSurface& page);
  void ReplayRectFill(const GraphicsOpRecord& r, CSurface& page);
  void DrawByOperation(const GraphicsOpRecord& r, const CSurface& source, int32_t sx, int32_t sy,
                       CSurface& page, const GameRect& dst);
  // The cached picture of a name (loaded once, failures remembered), or null.
  const CSurface* CachedPicture(const std::string& name);
  // Takes a cached picture out of the cache (for a record that is its last use).
  std::unique_ptr<CSurface> TakeCached(const CSurface* picture);
  // A page's surface in the owner, or null.
  CSurface* Page(int32_t page) const;

  CScreenManager& m_owner;
  std::vector<std::string> m_failedPictures;  // names that could not be loaded this replay
  std::vector<std::string> m_cutNames;        // names already reported as too long
};
