#pragma once
// The pixel work of the rule transitions. Every pixel's state in a frame depends only on its
// mapped mask value, so a frame is first a table of 256 states, then one pass over the pixels
// through it; blocks of pixels whose values' states did not change since the last frame keep the
// pixels they have.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {
class Canvas;
}
class CSurface;

namespace rule_frame {

enum Type : int32_t { kSoft = 0, kHard = 1, kEdge = 2 };

// A pixel state: a blend weight 0..255 of the new picture, or exactly one of the pictures.
inline constexpr uint16_t kOld = 0x100;
inline constexpr uint16_t kNew = 0x200;

// The mask value as the frames use it: with the invert flag clear the bright parts change first
// in every type, with it set the dark ones; 0 stays 0.
uint8_t Mapped(int32_t type, bool invert, uint8_t m);

// When the frames are done: the progress at which a type ends (D, or D + 255 x W for the edge).
uint64_t EndValue(int32_t type, uint32_t duration, uint32_t edge);

// The 256 states at progress `acc` (ms, capped steps already summed).
void States(int32_t type, uint64_t acc, uint32_t duration, uint32_t edge, uint16_t (&out)[256]);

// The pixel of one state: each byte (new x w + old x (255 - w)) / 256, or a whole pixel. Only
// blue, green and red are seen; the fourth byte blends alike so that every routine below gives
// the same frame to the bit.
inline uint32_t Pixel(uint16_t state, uint32_t oldPx, uint32_t newPx) {
  if (state == kOld) return oldPx;
  if (state == kNew) return newPx;
  const uint32_t w = state, iw = 255 - w;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t o = (oldPx >> shift) & 0xFF, n = (newPx >> shift) & 0xFF;
    out |= ((n * w + o * iw) >> 8) << shift;
  }
  return out;
}

// The routines that compute a stretch of pixels, fastest first; each gives the same pixels.
enum class Kernel : int32_t { kAvx512 = 0, kAvx2 = 1, kScalar = 2 };

// Whether this processor runs a routine (the plain one always).
bool KernelRuns(Kernel kernel);

// The frames of one transition over two pictures of one size: keeps the mapped mask, the
// pictures and the states of the last frame.
class Frames {
 public:
  static constexpr int32_t kBlock = 32;  // pixels a block, along a row

  // `mapped` holds width x height mapped values, `oldPic` and `newPic` the pictures (32-bit,
  // width x height). False when the sizes do not match.
  bool Prepare(int32_t type, uint32_t duration, uint32_t edge, std::vector<uint8_t> mapped,
               const CSurface& oldPic, const CSurface& newPic);
  // Computes the frame at progress `acc` into `frame` (width x height, 32-bit), each changed
  // row also into the canvas at (0, 0) when there is one. The first frame computes every pixel;
  // later ones only the blocks holding a value whose state changed.
  void Compute(uint64_t acc, CSurface& frame, plat::Canvas* canvas);
  // The fastest routine this processor runs is used unless a slower one is asked for (a routine
  // it cannot run falls back to the next).
  void UseKernel(Kernel kernel) { kernel_ = kernel; }

 private:
  // What a frame's routines share, worked out once from its states.
  struct FrameTable;
  enum class Routine { kPlain, kSoft256, kHard256, kEdge256, kEdge512 };
  Routine Choose(const FrameTable& table) const;
  void Run(const FrameTable& table, size_t at, int32_t count, uint32_t* out, uint32_t* shown) const;

  int32_t type_ = kSoft;
  uint32_t duration_ = 0, edge_ = 0;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> mapped_;
  std::vector<uint32_t> old_, new_;
  std::vector<uint8_t> blockMin_, blockMax_;  // of each block's mapped values
  std::vector<int32_t> rowNarrowest_;         // the least span of values of a row's blocks
  uint16_t last_[256] = {};
  bool first_ = true;
  Kernel kernel_ = Kernel::kAvx512;
};

}  // namespace rule_frame
