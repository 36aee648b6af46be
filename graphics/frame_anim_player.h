#pragma once
// Full-screen frame animations: a small command program and a sequence of 800 x 600 frames,
// each run-length coded either whole (key frames) or as copy and skip changes against the
// picture its page already holds (delta frames). The player reads one file whole, decodes into
// two pages of its own and flips between them on a 24-per-second grid, so a decoded frame is
// never drawn into the page on screen. The main loop steps it with the game clock's time; the
// script loads, starts, freezes and unloads it.
//
// The file, little-endian, offsets from its start:
//   0            16 bytes of header (not read)
//   16 + 8i      command i: op (signed 32-bit), argument (signed 32-bit), up to offset 8192;
//                playing starts at command 1
//   8192 + 16n   frame n's directory entry (n >= 1): bytes 4..7 delta flag, 8..11 data offset
//
// Counts: a byte below 0x80 is the count; otherwise two bytes c, d give ((c & 0x7f) << 8) | d,
// and the value 0x7fff announces an unsigned 32-bit count in the next four bytes.
// Pixel stream: pixels of three bytes (blue, green, red). A pixel equal to the one read before it
// is followed by a count k, and k > 2 adds k - 2 copies, so the pair and its copies form a run of
// k. A count closes its run: the pixel read after it is compared with nothing, so a run may be
// cut in two and a following pixel of the same colour begins a new pair instead of being taken
// for the start of another count.
// Key frame: one pixel stream of width x height pixels, rows top to bottom.
// Delta frame: a 32-bit offset (from the frame's data) of its pixel stream, then counts taken
// alternately as copy (the next pixels of the stream; its run state carries over) and skip (the
// page's pixels stay), starting with a copy.
//
// Everything in the file is checked against its bytes: frames, offsets and counts that point
// outside the file or streams that end early give no further pixels, and a run or a count that
// would pass the frame's end is cut there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/surface.h"

class CScreenManager;

class CFrameAnimPlayer {
 public:
  static constexpr int32_t kFrameWidth = 800;
  static constexpr int32_t kFrameHeight = 600;
  static constexpr uint32_t kCommandOffset = 16;
  static constexpr uint32_t kCommandBytes = 8;
  static constexpr uint32_t kDirectoryOffset = 8192;
  static constexpr uint32_t kEntryBytes = 16;
  // Commands that fit below the frame directory.
  static constexpr int32_t kCommandCount =
      static_cast<int32_t>((kDirectoryOffset - kCommandOffset) / kCommandBytes);

  // The player draws into `screen`'s display page and reaches the program through its host.
  explicit CFrameAnimPlayer(CScreenManager& screen);
  virtual ~CFrameAnimPlayer();
  CFrameAnimPlayer(const CFrameAnimPlayer&) = delete;
  CFrameAnimPlayer& operator=(const CFrameAnimPlayer&) = delete;

  // Unloads what is loaded, then reads the entry of the picture data set whole (name as given,
  // extension included) and decodes frames 1 and 2. False, and nothing loaded, when it cannot.
  bool Load(const std::string& name);
  // Frees the file and both pages; nothing is loaded or playing afterwards.
  void Unload();
  // When loaded and not finished: the level the program's jumps test; playing starts (or goes
  // on) with the game clock's time as the last flip.
  void Start(int32_t level);
  // One step of the command program at game-clock time `time`; true when a frame was flipped.
  bool Tick(uint32_t time);
  // When loaded and not finished: the frame on show becomes the display page's picture and
  // playing stops until the next Start.
  void ShowCurrentFrame();
  // ShowCurrentFrame when playing, then Unload.
  void Stop();

  bool IsLoaded() const { return m_loaded != 0; }
  bool IsPlaying() const { return m_playing != 0; }
  bool IsFinished() const { return m_finished != 0; }
  // Loaded and playing: the main loop paces it and painting shows its frame.
  bool IsRunning() const { return m_loaded && m_playing; }
  // The page on show while running (placed at the window's origin), else null.
  const CSurface* ShownFrame() const;
  // The page on show and its frame number while loaded (null and 0 otherwise).
  const CSurface* FrontPage() const;
  int32_t FrontFrameNumber() const;
  int32_t CommandIndex() const { return m_commandIndex; }
  // The next flip is due `Wait()` ms after `LastFlipTime()` (game-clock times).
  uint32_t LastFlipTime() const { return m_lastFlipTime; }
  uint32_t Wait() const { return m_wait; }
  // The game-clock time from which a Tick can do anything: the flip's due time while the
  // program waits at a flip, else `now` (it has commands to run).
  uint32_t NextTickDue(uint32_t now) const;

  // The millisecond clock that times a frame's decoding (the platform's clock unless replaced).
  void SetDecodeClock(std::function<uint32_t()> clock);

  // The decoders: exactly width x height pixels of 32 bits (fourth byte 0) at `pixels`, rows of
  // width pixels without padding, from `size` bytes at `data`. A stream that ends early leaves
  // the remaining pixels as they are.
  static void DecodeKeyFrame(uint8_t* pixels, const uint8_t* data, size_t size, int32_t width,
                             int32_t height);
  static void DecodeDeltaFrame(uint8_t* pixels, const uint8_t* data, size_t size, int32_t width,
                               int32_t height);

 private:
  struct PageRecord {
    uint8_t ready = 0;  // holds a complete frame
    int32_t frame = 0;
    std::unique_ptr<CSurface> page;
  };
  struct FrameData {
    const uint8_t* data = nullptr;
    size_t size = 0;  // bytes from data to the end of the file
  };
  struct Command {
    int32_t op = 0;
    int32_t argument = 0;
  };

  bool LoadFile(const std::string& name);
  // Frame n's bytes up to the end of the file (the file's start for n < 1); empty when its
  // directory entry or offset lies outside the file.
  FrameData GetFrameData(int32_t n) const;
  bool IsDeltaFrame(int32_t n) const;
  bool ReadCommand(int32_t index, Command& out) const;
  void PrepareFrame(int32_t n);
  void DecodeFrame();
  bool Flip();
  // Op 2: flips when the wait since the last flip is over; else the program waits at `at`.
  bool FlipWhenDue(int32_t at, int32_t argument, uint32_t time);
  void PlaySoundEffect(int32_t argument);
  // Copies the front page into the display page at `point`; the touched rectangle, or empty.
  GameRect CopyFrontToDisplay(SurfacePoint point);

  CScreenManager& m_screen;
  PageRecord m_records[2];
  std::unique_ptr<uint8_t[]> m_fileBuffer;
  size_t m_fileSize = 0;
  const uint8_t* m_data = nullptr;
  uint8_t m_loaded = 0;
  uint8_t m_finished = 0;
  uint8_t m_playing = 0;
  int32_t m_commandIndex = 0;
  int32_t m_backPage = 0;
  int32_t m_level = 0;
  uint32_t m_lastFlipTime = 0;
  uint32_t m_wait = 0;
  uint32_t m_decodeTime = 0;
  PageRecord* m_current = nullptr;
  int32_t m_posX = 0;
  int32_t m_posY = 0;
  int32_t m_frontPage = 0;
  std::function<uint32_t()> m_decodeClock;
};
