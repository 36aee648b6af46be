#pragma once
// The writer of the engine's frame-animation files (".Gan"), used by tests, benchmarks and the
// demo's build. Frames are 800 x 600; each is written whole (a key frame) or as the changes
// against the frame its page held before (a delta frame). In the plain program of PlainProgram
// the two pages alternate, so a delta frame n is written against frame n - 2.
//
// Runs are written longest first: a pixel, the same pixel again and the run's length as a count;
// a count closes its run, and the pixel after a run always differs from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvgan {

inline constexpr int32_t kWidth = 800;
inline constexpr int32_t kHeight = 600;
inline constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
inline constexpr uint32_t kDirectoryOffset = 8192;
// Commands 0..1021 fit between the header and the frame directory.
inline constexpr size_t kMaxCommands = (kDirectoryOffset - 16) / 8;

// width x height pixel words as the engine's pages hold them: 0x00RRGGBB (bytes blue, green,
// red, 0). The fourth byte is not stored in the file.
using Frame = std::vector<uint32_t>;

// A frame of one colour (0xRRGGBB), optionally with a rectangle (cut to the frame) of another.
Frame SolidFrame(uint32_t rgb);
void FillRect(Frame& frame, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb);

struct Command {
  int32_t op = 0;
  int32_t argument = 0;
};

struct FrameEntry {
  Frame pixels;
  // Written as the changes against `base` (a frame number, 1 = the first frame); 0 writes the
  // frame whole.
  int32_t base = 0;
};

struct Animation {
  std::vector<Command> commands;  // command 0 first; playing starts at command 1
  std::vector<FrameEntry> frames; // frame 1 first
};

// Appends a count: one byte below 0x80, two bytes below 0x7fff, else 0xff 0xff and four bytes.
void PutCount(std::vector<uint8_t>& out, uint32_t count);

// Encodes pixels one at a time into a pixel stream; a delta frame's copies share one stream.
class PixelEncoder {
 public:
  void Add(uint32_t pixel);
  // Writes the run still open; the stream's bytes.
  std::vector<uint8_t>& Finish();

 private:
  void Flush();
  std::vector<uint8_t> out_;
  uint32_t value_ = 0;
  uint32_t length_ = 0;
};

std::vector<uint8_t> EncodeKeyFrame(const Frame& frame);
// The changes from `base` to `next`: copy counts for the pixels that differ, skip counts for the
// ones that stay.
std::vector<uint8_t> EncodeDeltaFrame(const Frame& base, const Frame& next);

// Each of `frameCount` frames decoded and shown for (delay + 1) / 24 s in turn; then, with
// `loop`, back to the first, else the end with `endArgument` (0: finished for good).
std::vector<Command> PlainProgram(int32_t frameCount, int32_t delay, bool loop,
                                  int32_t endArgument = 0);

// The whole file; false (with the reason) when the animation cannot be written: too many
// commands, frames of the wrong size, a delta base that is not an earlier frame, or a file
// beyond 4 GiB.
bool WriteGan(const Animation& animation, std::vector<uint8_t>& out, std::string& error);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qvgan
