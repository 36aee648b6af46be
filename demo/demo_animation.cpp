// Draws the demo game's frame animation and writes it with the animation writer: a shooting
// star crossing the night sky while the stars twinkle. Frames 3 and later are stored as the
// changes against the frame two before them. The program loops while the script's level is at
// least 1 and otherwise ends on its last frame, so the script can let it run and then let it
// finish.
//
// usage: qv_demo_animation OUT.Gan

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/gan/gan_writer.h"

namespace {

constexpr int32_t kFrames = 24;

uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
         (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(b, 0, 255));
}

void Put(qvgan::Frame& f, int x, int y, uint32_t rgb) {
  if (x >= 0 && y >= 0 && x < qvgan::kWidth && y < qvgan::kHeight) f[static_cast<size_t>(y) * qvgan::kWidth + x] = rgb;
}

qvgan::Frame Draw(int32_t n) {
  qvgan::Frame f(qvgan::kPixels);
  // The sky in bands of four rows, darker at the top; dark hills below.
  for (int y = 0; y < qvgan::kHeight; ++y) {
    const int band = y / 4;
    const uint32_t c = Rgb(5 + band / 6, 8 + band / 5, 24 + band / 3);
    std::fill_n(f.begin() + static_cast<ptrdiff_t>(y) * qvgan::kWidth, qvgan::kWidth, c);
  }
  for (int x = 0; x < qvgan::kWidth; ++x) {
    const int top = 430 + static_cast<int>(24 * std::sin(x / 90.0) + 10 * std::sin(x / 37.0));
    for (int y = top; y < qvgan::kHeight; ++y) Put(f, x, y, Rgb(17, 28, 22));
  }
  // Stars: each twinkles on its own beat.
  uint32_t seed = 4242;
  for (int i = 0; i < 120; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % 800);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 400);
    const bool bright = ((n + i) % 6) < 3;
    const uint32_t c = bright ? Rgb(240, 240, 255) : Rgb(120, 120, 160);
    Put(f, x, y, c);
    if (bright) {
      Put(f, x + 1, y, c);
      Put(f, x, y + 1, c);
    }
  }
  // The shooting star: a head moving down to the right with a fading tail.
  const int hx = 80 + n * 28, hy = 60 + n * 12;
  for (int t = 0; t < 210; ++t) {
    const int fade = 255 - t * 255 / 210;
    for (int w = -1; w <= 1; ++w) Put(f, hx - t, hy - t * 3 / 7 + w, Rgb(fade, fade, 200 + fade / 5));
  }
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      if (dx * dx + dy * dy <= 9) Put(f, hx + dx, hy + dy, Rgb(255, 250, 220));
    }
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_demo_animation OUT.Gan\n");
    return 2;
  }
  qvgan::Animation a;
  a.commands.push_back({0, 0});
  for (int32_t n = 1; n <= kFrames; ++n) {
    a.frames.push_back({Draw(n), n > 2 ? n - 2 : 0});
    a.commands.push_back({1, n});
    a.commands.push_back({2, 1});  // 1000 * 2 / 24 = 83 ms a frame
  }
  a.commands.push_back({6, 1});  // level 1 or more: once more from the start
  a.commands.push_back({3, 0});  // else the end, on the last frame
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qvgan::WriteGan(a, bytes, error) || !qvgan::WriteFile(argv[1], bytes)) {
    std::fprintf(stderr, "qv_demo_animation: cannot write %s %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
