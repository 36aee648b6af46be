/*
 * Packs an animation of full-screen frames into one byte buffer: a header, a command table, a
 * directory and then the frame data. WriteGan lays out the fixed part first, then encodes each
 * frame and fills in its directory entry as the data is appended. A frame is either coded whole or
 * as the difference from an earlier one, and both ways send pixels through PixelEncoder, which
 * shortens runs. Numbers are stored low byte first, apart from the two-byte form of PutCount.
 */
#include "tools/gan/gan_writer.h"

#include <algorithm>
#include <cstdio>

namespace qvgan {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites in place, so the four bytes from `at` must already exist.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutPixel(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v >> 16));
}

}  // namespace

Frame SolidFrame(uint32_t rgb) { return Frame(kPixels, rgb & 0xFFFFFF); }

void FillRect(Frame& frame, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
  // The rectangle is clipped to the screen: x = -5 with w = 10 fills columns 0 to 4, and one
  // wholly outside fills nothing.
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + w, kWidth), y1 = std::min(y + h, kHeight);
  for (int32_t row = y0; row < y1; ++row) {
    for (int32_t col = x0; col < x1; ++col) {
      frame[static_cast<size_t>(row) * kWidth + col] = rgb & 0xFFFFFF;
    }
  }
}

void PutCount(std::vector<uint8_t>& out, uint32_t count) {
  if (count < 0x80) {
    out.push_back(static_cast<uint8_t>(count));
  } else if (count < 0x7fff) {
    // The high byte comes first, with its top bit marking the form: 300 becomes 81 2C in
    // hexadecimal. 0x7fff is excluded because it would give FF FF, the mark of the six-byte form.
    out.push_back(static_cast<uint8_t>(0x80 | (count >> 8)));
    out.push_back(static_cast<uint8_t>(count));
  } else {
    out.push_back(0xff);
    out.push_back(0xff);
    Put32(out, count);
  }
}

void PixelEncoder::Add(uint32_t pixel) {
  pixel &= 0xFFFFFF;
  if (length_ != 0 && pixel == value_ && length_ < 0xFFFFFFFFu) {
    ++length_;
    return;
  }
  Flush();
  value_ = pixel;
  length_ = 1;
}

void PixelEncoder::Flush() {
  if (length_ == 0) return;
  // A lone pixel is written once. A longer run is written twice and then its full length, so five
  // equal pixels become the pixel, the pixel again and 5; the repetition tells a reader that a
  // count follows.
  PutPixel(out_, value_);
  if (length_ >= 2) {
    PutPixel(out_, value_);
    PutCount(out_, length_);
  }
  length_ = 0;
}

std::vector<uint8_t>& PixelEncoder::Finish() {
  Flush();
  return out_;
}

std::vector<uint8_t> EncodeKeyFrame(const Frame& frame) {
  PixelEncoder enc;
  for (uint32_t p : frame) enc.Add(p);
  // The encoder is local and Finish returns a reference to its buffer, so the bytes are moved out
  // before it goes.
  return std::move(enc.Finish());
}

std::vector<uint8_t> EncodeDeltaFrame(const Frame& base, const Frame& next) {
  std::vector<uint8_t> control;
  PixelEncoder pixels;
  const size_t n = std::min(base.size(), next.size());
  size_t i = 0;
  while (i < n) {
    const size_t copyStart = i;
    while (i < n && (next[i] & 0xFFFFFF) != (base[i] & 0xFFFFFF)) pixels.Add(next[i++]);
    // Counts alternate between changed and unchanged pixels, changed first, even if that count is
    // 0. Base AAAA and next ABBA give 0, 1, 2, 1, and only the two Bs enter the pixel stream.
    PutCount(control, static_cast<uint32_t>(i - copyStart));
    const size_t skipStart = i;
    while (i < n && (next[i] & 0xFFFFFF) == (base[i] & 0xFFFFFF)) ++i;
    if (i > skipStart) PutCount(control, static_cast<uint32_t>(i - skipStart));
  }
  std::vector<uint8_t> out;
  // This first word is the offset of the pixel stream from the start of the frame's data, its own
  // 4 bytes included.
  Put32(out, static_cast<uint32_t>(4 + control.size()));
  out.insert(out.end(), control.begin(), control.end());
  const std::vector<uint8_t>& stream = pixels.Finish();
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

std::vector<Command> PlainProgram(int32_t frameCount, int32_t delay, bool loop,
                                  int32_t endArgument) {
  // Two frames with delay 10 and looping give {0,0}, {1,1}, {2,10}, {1,2}, {2,10}, {5,1};
  // `endArgument` matters only without looping.
  std::vector<Command> program{{0, 0}};
  for (int32_t n = 1; n <= frameCount; ++n) {
    program.push_back({1, n});
    program.push_back({2, delay});
  }
  program.push_back(loop ? Command{5, 1} : Command{3, endArgument});
  return program;
}

bool WriteGan(const Animation& animation, std::vector<uint8_t>& out, std::string& error) {
  if (animation.commands.size() > kMaxCommands) {
    error = "more than " + std::to_string(kMaxCommands) + " commands";
    return false;
  }
  const size_t frames = animation.frames.size();
  // Directory entries are indexed by frame number from 1, so one extra is reserved and entry 0
  // stays zero.
  out.assign(kDirectoryOffset + 16 * (frames + 1), 0);
  // The header is ours: a tag and the frame count.
  const char tag[] = "QVGAN1";
  std::copy(tag, tag + 6, out.begin());
  Set32(out, 8, static_cast<uint32_t>(frames));
  for (size_t i = 0; i < animation.commands.size(); ++i) {
    Set32(out, 16 + 8 * i, static_cast<uint32_t>(animation.commands[i].op));
    Set32(out, 16 + 8 * i + 4, static_cast<uint32_t>(animation.commands[i].argument));
  }
  for (size_t k = 0; k < frames; ++k) {
    const FrameEntry& f = animation.frames[k];
    const int32_t n = static_cast<int32_t>(k + 1);
    if (f.pixels.size() != kPixels) {
      error = "frame " + std::to_string(n) + " is not 800 x 600";
      return false;
    }
    // Base 0 means a whole frame. Requiring an earlier base also means its size has already been
    // checked.
    if (f.base < 0 || f.base >= n) {
      error = "frame " + std::to_string(n) + " has no earlier frame " + std::to_string(f.base);
      return false;
    }
    const std::vector<uint8_t> data = f.base ? EncodeDeltaFrame(animation.frames[f.base - 1].pixels, f.pixels)
                                             : EncodeKeyFrame(f.pixels);
    if (out.size() + data.size() > 0xFFFFFFFFull) {
      error = "the file would pass 4 GiB";
      return false;
    }
    const size_t entry = kDirectoryOffset + 16 * static_cast<size_t>(n);
    Set32(out, entry, static_cast<uint32_t>(data.size()));  // not read by the player
    Set32(out, entry + 4, f.base ? 1 : 0);
    // The offset is taken before the data is appended, while the buffer's size is still the
    // frame's start.
    Set32(out, entry + 8, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the test so that it happens even after a short write, and a failure
  // while flushing is reported too.
  return std::fclose(f) == 0 && ok;
}

}  // namespace qvgan
