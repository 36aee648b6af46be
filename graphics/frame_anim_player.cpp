// The frame-animation player: loading, the command program and the flips between its two pages.

#include "graphics/frame_anim_player.h"

#include <algorithm>
#include <limits>

#include "core/game_rect.h"
#include "graphics/screen_manager.h"
#include "platform/clock.h"

namespace {

// The bytes are put together by shifts, so the host's byte order and the alignment of p don't
// matter. Widening to unsigned first keeps the shift by 24 out of the sign bit. The caller must
// have checked that four bytes are there.
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

// Flips are due every (argument + 1) x 1000 / 24 ms, less the time the frame took to decode. A
// negative result (a negative argument) waits nothing instead of wrapping into a wait of weeks.
uint32_t FlipWait(int32_t argument, uint32_t decodeTime) {
  // Argument 1 gives 2 x 1000 / 24 = 83 ms, and a decode of 30 ms leaves a wait of 53. The 64-bit
  // sum keeps the largest argument plus one from overflowing.
  const int64_t period = (static_cast<int64_t>(argument) + 1) * 1000 / 24;
  const int64_t wait = std::max<int64_t>(period - decodeTime, 0);
  return static_cast<uint32_t>(std::min<int64_t>(wait, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

CFrameAnimPlayer::CFrameAnimPlayer(CScreenManager& screen)
    : m_screen(screen), m_decodeClock([] { return plat::TimeMs(); }) {}

CFrameAnimPlayer::~CFrameAnimPlayer() = default;

void CFrameAnimPlayer::SetDecodeClock(std::function<uint32_t()> clock) {
  // Calling an empty std::function throws, so an empty clock puts the platform's clock back.
  m_decodeClock = clock ? std::move(clock) : [] { return plat::TimeMs(); };
}

const CSurface* CFrameAnimPlayer::ShownFrame() const { return IsRunning() ? FrontPage() : nullptr; }

const CSurface* CFrameAnimPlayer::FrontPage() const {
  return m_loaded ? m_records[m_frontPage].page.get() : nullptr;
}

int32_t CFrameAnimPlayer::FrontFrameNumber() const {
  return m_loaded ? m_records[m_frontPage].frame : 0;
}

// ---- Loading ----------------------------------------------------------------------------------

bool CFrameAnimPlayer::Load(const std::string& name) {
  if (m_loaded) Unload();
  return LoadFile(name);
}

void CFrameAnimPlayer::Unload() {
  // A frame on show would otherwise stay on the screen until something else repaints it.
  const bool shown = IsRunning();
  // m_data points into this buffer and m_current into m_records, so they are cleared together with
  // what they point at.
  m_fileBuffer.reset();
  m_fileSize = 0;
  m_data = nullptr;
  for (PageRecord& r : m_records) r = PageRecord{};
  m_loaded = m_finished = m_playing = 0;
  m_commandIndex = 0;
  m_backPage = 0;
  m_level = 0;
  m_lastFlipTime = m_wait = m_decodeTime = 0;
  m_current = nullptr;
  m_posX = m_posY = 0;
  m_frontPage = 0;
  // The repaint comes after the reset, when ShownFrame already gives null and the freed page can
  // no longer be painted.
  if (shown) m_screen.Env().Repaint(&ScreenRect);
}

bool CFrameAnimPlayer::LoadFile(const std::string& name) {
  // From here m_loaded stays 0 until both pages are decoded, so every early return leaves a player
  // that Tick, Start and FrontPage treat as empty.
  Unload();
  for (PageRecord& r : m_records) {
    r.page = std::make_unique<CSurface>();
    if (!r.page->Create32(kFrameWidth, kFrameHeight)) {
      r.page.reset();
      return false;
    }
    // A stream that ends early leaves its remaining pixels alone, so this fill decides what they
    // hold.
    r.page->Fill(0, 0, 0, 0);
    r.ready = 0;
    r.frame = 0;
  }
  size_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = m_screen.Env().ReadPictureEntry(name, size);
  if (!bytes || size == 0) return false;
  m_fileBuffer = std::move(bytes);
  m_fileSize = size;
  m_data = m_fileBuffer.get();
  // The first two frames are whole pictures whatever their flags say: the pages start empty.
  for (int32_t i = 0; i < 2; ++i) {
    PageRecord& r = m_records[i];
    const FrameData f = GetFrameData(i + 1);
    DecodeKeyFrame(r.page->Pixels(), f.data, f.size, kFrameWidth, kFrameHeight);
    r.frame = i + 1;
    // The pages now hold frames 1 and 2 ready, so a program that asks for them in that order has
    // PrepareFrame return without decoding again.
    r.ready = 1;
  }
  m_loaded = 1;
  m_finished = 0;
  m_playing = 0;
  m_commandIndex = 1;
  m_backPage = 0;
  m_level = 0;
  m_lastFlipTime = m_wait = m_decodeTime = 0;
  m_frontPage = 0;
  return true;
}

// ---- The file ---------------------------------------------------------------------------------

CFrameAnimPlayer::FrameData CFrameAnimPlayer::GetFrameData(int32_t n) const {
  if (!m_data) return {};
  if (n < 1) return {m_data, m_fileSize};
  // Frame 1's entry is at 8192 + 16 = 8208 and its data offset at 8216, so the file must reach
  // 8220. In 64 bits even the largest n cannot wrap past the check.
  const uint64_t entry = uint64_t{kDirectoryOffset} + uint64_t{kEntryBytes} * static_cast<uint32_t>(n);
  if (entry + 12 > m_fileSize) return {};
  const uint32_t offset = static_cast<uint32_t>(ReadI32(m_data + entry + 8));
  if (offset >= m_fileSize) return {};
  // The directory gives no length, so the size runs to the end of the file and the decoder stops
  // by its pixel count.
  return {m_data + offset, m_fileSize - offset};
}

bool CFrameAnimPlayer::IsDeltaFrame(int32_t n) const {
  if (!m_data || n < 1) return false;
  const uint64_t entry = uint64_t{kDirectoryOffset} + uint64_t{kEntryBytes} * static_cast<uint32_t>(n);
  if (entry + 8 > m_fileSize) return false;
  return ReadI32(m_data + entry + 4) != 0;
}

bool CFrameAnimPlayer::ReadCommand(int32_t index, Command& out) const {
  // The area holds (8192 - 16) / 8 = 1022 commands, so index 1021 is the last and a jump to any
  // other place fails here.
  if (!m_data || index < 0 || index >= kCommandCount) return false;
  const uint64_t at = uint64_t{kCommandOffset} + uint64_t{kCommandBytes} * static_cast<uint32_t>(index);
  if (at + kCommandBytes > m_fileSize) return false;
  out.op = ReadI32(m_data + at);
  out.argument = ReadI32(m_data + at + 4);
  return true;
}

// ---- Playing ----------------------------------------------------------------------------------

void CFrameAnimPlayer::Start(int32_t level) {
  if (!m_loaded || m_finished) return;
  m_level = level;
  // A Start while playing changes only the level; the running wait goes on undisturbed.
  if (!m_playing) {
    m_playing = 1;
    m_lastFlipTime = m_screen.Env().GameClockNow();
  }
}

bool CFrameAnimPlayer::Tick(uint32_t time) {
  if (!m_loaded || !m_playing) return false;
  // Nothing in a step changes where the program goes, so a step that runs more commands than the
  // program holds without reaching a flip or an end is circling for ever: it stops playing, as a
  // program that leaves its command area does.
  for (int32_t executed = 0; executed <= kCommandCount; ++executed) {
    Command c;
    if (!ReadCommand(m_commandIndex, c)) break;
    // The index moves on before the command runs, so jumps can overwrite it and a waiting flip can
    // set it back to `at`.
    const int32_t at = m_commandIndex++;
    switch (c.op) {
      case 1: {
        const uint32_t t0 = m_decodeClock();
        PrepareFrame(c.argument);
        m_decodeTime = m_decodeClock() - t0;
        break;
      }
      case 2:
        return FlipWhenDue(at, c.argument, time);
      case 3:
        // Argument 0 ends the program until the next load; any other value is a pause, and Start
        // goes on with the command after this one.
        if (c.argument == 0) m_finished = 1;
        m_playing = 0;
        CopyFrontToDisplay({m_posX, m_posY});
        return false;
      case 4:
        PlaySoundEffect(c.argument);
        break;
      case 5:
        m_commandIndex = c.argument;
        break;
      case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        // Op 6 jumps from level 1 up and op 14 from level 9 up: level 3 takes the jumps of ops 6
        // to 8 and falls through the rest.
        if (static_cast<uint32_t>(m_level) >= static_cast<uint32_t>(c.op - 5)) {
          m_commandIndex = c.argument;
        }
        break;
      default:
        break;
    }
  }
  // The frame on show was never given to the display page: what is shown now is the page.
  m_playing = 0;
  m_screen.Env().Repaint(&ScreenRect);
  return false;
}

uint32_t CFrameAnimPlayer::NextTickDue(uint32_t now) const {
  Command c;
  if (IsRunning() && ReadCommand(m_commandIndex, c) && c.op == 2) return m_lastFlipTime + m_wait;
  return now;
}

bool CFrameAnimPlayer::FlipWhenDue(int32_t at, int32_t argument, uint32_t time) {
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  // Flip is tried only once the wait is over, and if the back page isn't ready the same command is
  // tried again by the next Tick.
  if (time - m_lastFlipTime < m_wait || !Flip()) {
    m_commandIndex = at;
    return false;
  }
  m_lastFlipTime = time;
  m_wait = FlipWait(argument, m_decodeTime);
  // A flip with no new decode before it then gets its full period.
  m_decodeTime = 0;
  return true;
}

void CFrameAnimPlayer::PlaySoundEffect(int32_t argument) {
  // The remainder keeps the argument's sign, so -1 gives -1 and plays nothing, while 70 gives
  // channel 6 with the flag set.
  const int32_t channel = argument % 32;
  if (channel < 0) return;
  m_screen.Env().PlayAnimationEffect(channel, argument >= 64);
}

void CFrameAnimPlayer::PrepareFrame(int32_t n) {
  PageRecord& back = m_records[m_backPage];
  if (back.ready && back.frame == n) return;
  // The old picture is not erased, because a delta frame builds on it. The number is set before
  // DecodeFrame, which reads it from the record.
  back.ready = 0;
  back.frame = n;
  m_current = &back;
  DecodeFrame();
  back.ready = 1;
}

void CFrameAnimPlayer::DecodeFrame() {
  if (!m_current || !m_current->page) return;
  const FrameData f = GetFrameData(m_current->frame);
  uint8_t* pixels = m_current->page->Pixels();
  if (IsDeltaFrame(m_current->frame)) {
    DecodeDeltaFrame(pixels, f.data, f.size, kFrameWidth, kFrameHeight);
  } else {
    DecodeKeyFrame(pixels, f.data, f.size, kFrameWidth, kFrameHeight);
  }
}

bool CFrameAnimPlayer::Flip() {
  if (!m_records[m_backPage].ready) return false;
  m_frontPage = m_backPage;
  const GameRect area{m_posX, m_posY, m_posX + kFrameWidth, m_posY + kFrameHeight};
  m_screen.Env().Repaint(&area);
  // Decoding moves to the page just taken off show, which is still marked ready: a second flip
  // with no decode between brings its older frame back.
  m_backPage ^= 1;
  return true;
}

GameRect CFrameAnimPlayer::CopyFrontToDisplay(SurfacePoint point) {
  CSurface* display = m_screen.GetDisplaySurface();
  const CSurface* front = FrontPage();
  GameRect touched{};
  if (display && display->Is32() && front) {
    display->Copy(point, *front, {0, 0, kFrameWidth, kFrameHeight}, &touched);
  }
  return touched;
}

void CFrameAnimPlayer::ShowCurrentFrame() {
  if (!m_loaded || m_finished) return;
  const GameRect touched = rectutil::Intersect(CopyFrontToDisplay({0, 0}), ScreenRect);
  if (!rectutil::IsEmpty(touched)) m_screen.Env().Repaint(&touched);
  m_playing = 0;
}

void CFrameAnimPlayer::Stop() {
  // The frame must reach the display page before Unload frees it. This also clears m_playing, so
  // Unload does no full repaint.
  if (m_playing) ShowCurrentFrame();
  Unload();
}
