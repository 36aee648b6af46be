/*
 * Keeps the one current cursor and its animation, and turns cursor pictures into backend handles.
 * SetCursor starts at frame 0 and shows its handle; TickCursorAnimation later moves the frame on
 * by the clock, and NextCursorFrameIn tells how long until that is due. Handles are made when a
 * frame is first shown and belong to the backend that made them.
 */
#include "platform/cursor.h"

#include <array>

#include "platform/backend_impl.h"
#include "platform/clock.h"

namespace plat {

namespace {

struct CursorState {
  CursorRef current;
  size_t frame = 0;
  // The clock time at which the current frame was due to begin, not when it was drawn.
  uint32_t frameStart = 0;
  std::array<CursorRef, 14> system;
};

CursorState& State() {
  static CursorState* s = new CursorState;  // never destroyed, like the platform's own state
  return *s;
}

// The up arrow the platform had among its system cursors and SDL has not: a white arrow with a
// black outline pointing up, its hotspot at the tip.
CursorImage DrawnUpArrow() {
  constexpr int kSize = 32, kTipX = 15, kHeadRows = 11, kShaftHalf = 2, kBottom = 26;
  auto inside = [&](int x, int y) {
    if (y < 0 || y >= kBottom || x < 0 || x >= kSize) return false;
    // The head widens by one pixel a side per row: row 3 covers x 12 to 18. From row 11 on the
    // shaft covers x 13 to 17.
    const int half = y < kHeadRows ? y : kShaftHalf;
    return x >= kTipX - half && x <= kTipX + half;
  };
  CursorImage image;
  image.width = image.height = kSize;
  image.hotX = kTipX;
  image.hotY = 0;
  image.pixels.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (!inside(x, y)) continue;
      // A pixel with a neighbour outside the shape is outline; those beyond the picture's border
      // count as outside, so the tip is black too.
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = p[1] = p[2] = edge ? 0 : 255;
      p[3] = 255;
    }
  }
  return image;
}

}  // namespace

Cursor::~Cursor() {
  auto* b = detail::BackendIfAny();
  // The backend may be gone or replaced by now, and only the one that made the handles may free
  // them.
  if (b && b == owner_) {
    for (void* h : handles_) {
      if (h) b->FreeCursorHandle(h);
    }
  }
}

void* Cursor::BackendHandle(size_t frame) const {
  auto& b = detail::Backend();
  if (owner_ != &b) {
    // Handles of another backend are gone with it.
    handles_.clear();
    owner_ = &b;
  }
  // The up arrow is a system cursor too, but it carries a drawn frame and so takes the path below.
  if (system_ && frames_.empty()) {
    return b.SystemCursorHandle(kind_);
  }
  if (frame >= frames_.size()) return nullptr;
  if (handles_.size() < frames_.size()) handles_.resize(frames_.size(), nullptr);
  if (!handles_[frame]) handles_[frame] = b.CreateCursorHandle(frames_[frame]);
  return handles_[frame];
}

std::shared_ptr<Cursor> Cursor::MakeSystem(SystemCursorKind kind) {
  std::shared_ptr<Cursor> c(new Cursor());
  c->system_ = true;
  c->kind_ = kind;
  if (kind == SystemCursorKind::UpArrow) {
    c->frames_.push_back(DrawnUpArrow());
    c->frameTimes_.push_back(0);
  }
  return c;
}

std::shared_ptr<Cursor> Cursor::MakeFrames(std::vector<CursorImage> frames, std::vector<uint32_t> times) {
  if (frames.empty()) return nullptr;
  std::shared_ptr<Cursor> c(new Cursor());
  // Gives every frame exactly one time: missing ones become 0 and surplus ones are dropped, so a
  // frame index is valid in both lists.
  times.resize(frames.size(), 0);
  c->frames_ = std::move(frames);
  c->frameTimes_ = std::move(times);
  return c;
}

CursorRef SystemCursor(SystemCursorKind kind) {
  const auto i = static_cast<size_t>(kind);
  auto& s = State();
  if (i >= s.system.size()) return nullptr;
  // Made on first request and then shared, so callers asking for one kind get the same object.
  if (!s.system[i]) s.system[i] = Cursor::MakeSystem(kind);
  return s.system[i];
}

CursorRef CursorFromBytes(const uint8_t* data, size_t size) {
  std::vector<CursorImage> frames;
  std::vector<uint32_t> times;
  if (!ParseCursorFile(data, size, frames, times)) return nullptr;
  return Cursor::MakeFrames(std::move(frames), std::move(times));
}

// Returns the cursor it replaces, so a caller can put it back. A null cursor ends the animation
// but sends nothing to the backend.
CursorRef SetCursor(CursorRef cursor) {
  auto& s = State();
  CursorRef previous = s.current;
  s.current = std::move(cursor);
  s.frame = 0;
  s.frameStart = TimeMs();
  if (s.current) {
    if (void* h = s.current->BackendHandle(0)) detail::Backend().ShowCursorHandle(h);
  }
  return previous;
}

CursorRef CurrentCursor() { return State().current; }

void ShowCursor(bool show) { detail::Backend().ShowPointer(show); }
bool GetCursorPos(int& x, int& y) { return detail::Backend().GetCursorPos(x, y); }
void SetCursorPos(int x, int y) { detail::Backend().SetCursorPos(x, y); }
void ClipCursor(const Rect* clientRect) { detail::Backend().ClipCursor(clientRect); }

namespace detail {

void TickCursorAnimation() {
  auto& s = State();
  if (!s.current || s.current->Frames().size() < 2) return;
  const auto& times = s.current->FrameTimes();
  const uint32_t now = TimeMs();
  bool changed = false;
  // At most one lap per tick, so a long pause does not spin here.
  for (size_t n = 0; n < times.size() && now - s.frameStart >= times[s.frame]; ++n) {
    s.frameStart += times[s.frame];
    s.frame = (s.frame + 1) % times.size();
    changed = true;
  }
  // Still behind after a full lap, so the backlog is dropped and the current frame starts now.
  if (now - s.frameStart >= times[s.frame]) s.frameStart = now;
  if (changed) {
    if (void* h = s.current->BackendHandle(s.frame)) Backend().ShowCursorHandle(h);
  }
}

// A cursor with fewer than two frames never needs waking for. An overdue frame gives 0, which also
// keeps the subtraction from wrapping.
uint32_t NextCursorFrameIn() {
  auto& s = State();
  if (!s.current || s.current->Frames().size() < 2) return BackendImpl::kNoTimeout;
  const uint32_t elapsed = TimeMs() - s.frameStart;
  const uint32_t frame = s.current->FrameTimes()[s.frame];
  return elapsed >= frame ? 0 : frame - elapsed;
}

}  // namespace detail
}  // namespace plat
