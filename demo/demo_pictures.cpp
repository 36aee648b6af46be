// Paints the demo game's pictures and writes them as GGP files into the picture folder given on
// the command line: a dawn sky over hills, the same hills at night with a moon and stars, a
// title card, a small sign with an alpha channel that is blended over the scenes, the
// message window's frame, and the confirmation screen's questions and buttons.
//
// usage: qv_demo_pictures OUTDIR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/pictures/pic_writer.h"

namespace {

using qvpic::Image;

void Put(Image& img, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  uint8_t* p = img.At(x, y);
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

uint8_t Mix(int a, int b, double t) {
  return static_cast<uint8_t>(std::clamp(a + (b - a) * t, 0.0, 255.0));
}

// A vertical sky gradient from `top` to `bottom` (0xRRGGBB).
void Sky(Image& img, uint32_t top, uint32_t bottom) {
  for (int y = 0; y < img.height; ++y) {
    const double t = static_cast<double>(y) / (img.height - 1);
    const uint8_t r = Mix((top >> 16) & 255, (bottom >> 16) & 255, t);
    const uint8_t g = Mix((top >> 8) & 255, (bottom >> 8) & 255, t);
    const uint8_t b = Mix(top & 255, bottom & 255, t);
    for (int x = 0; x < img.width; ++x) Put(img, x, y, r, g, b);
  }
}

// Rolling hills: below a sum of sines, shaded darker towards the bottom.
void Hills(Image& img, int base, double amp, double phase, uint32_t colour) {
  for (int x = 0; x < img.width; ++x) {
    const double h = base + amp * std::sin(x / 97.0 + phase) + amp * 0.5 * std::sin(x / 41.0);
    for (int y = std::max(0, static_cast<int>(h)); y < img.height; ++y) {
      const double shade = 1.0 - 0.35 * (y - h) / (img.height - h + 1);
      Put(img, x, y, static_cast<uint8_t>(((colour >> 16) & 255) * shade),
          static_cast<uint8_t>(((colour >> 8) & 255) * shade),
          static_cast<uint8_t>((colour & 255) * shade));
    }
  }
}

void Disc(Image& img, int cx, int cy, int radius, uint32_t colour) {
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
        Put(img, x, y, (colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
      }
    }
  }
}

Image Dawn() {
  Image img(800, 600);
  Sky(img, 0x3A6EA5, 0xF6C28B);
  Disc(img, 610, 330, 48, 0xFFE9A8);
  Hills(img, 360, 28, 0.0, 0x5E8C4A);
  Hills(img, 430, 22, 2.0, 0x3F6B35);
  return img;
}

Image Night() {
  Image img(800, 600);
  Sky(img, 0x050818, 0x1C2A4F);
  uint32_t seed = 12345;
  for (int i = 0; i < 180; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % 800);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 340);
    Put(img, x, y, 230, 230, 255);
  }
  Disc(img, 180, 120, 40, 0xF2F0DC);
  Disc(img, 196, 110, 36, 0x0A1024);  // the crescent's shadow
  Hills(img, 360, 28, 0.0, 0x1E2C24);
  Hills(img, 430, 22, 2.0, 0x111C16);
  return img;
}

Image Title() {
  Image img(800, 600, 0xFF101018);
  img.FillRect(100, 220, 600, 160, 0xFF2A2440);
  img.FillRect(110, 230, 580, 140, 0xFF3C3460);
  // "QV" in blocks, so the card needs no font.
  const char* glyphs[] = {
      "01110 10001", "10001 10001", "10001 10001", "10001 10001",
      "10101 01010", "10010 01010", "01101 00100",
  };
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 11; ++col) {
      if (glyphs[row][col] == '1') img.FillRect(290 + col * 20, 230 + row * 20, 18, 18, 0xFFE8D27A);
    }
  }
  return img;
}

// A sign with soft, partly transparent edges (alpha channel), for the alpha blends.
Image Sign() {
  Image img(240, 120, 0x00000000);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const int edge = std::min({x, y, img.width - 1 - x, img.height - 1 - y});
      const uint8_t a = static_cast<uint8_t>(std::min(255, edge * 16));
      const bool stripe = ((x + y) / 12) % 2 == 0;
      Put(img, x, y, stripe ? 200 : 150, stripe ? 60 : 40, 40, a);
    }
  }
  return img;
}

// The message window: a deep blue pane the scene shows through, darker towards the bottom, in a
// pale frame with rounded corners. Its colours stay below white, so the text is the only white in
// it.
Image Window() {
  constexpr int kRadius = 10, kFrame = 3;
  Image img(720, 128, 0x00000000);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      // The distance inside the rounded rectangle (negative outside it).
      const int cx = std::clamp(x, kRadius, img.width - 1 - kRadius);
      const int cy = std::clamp(y, kRadius, img.height - 1 - kRadius);
      const double inside = kRadius - std::hypot(x - cx, y - cy);
      if (inside < 0) continue;
      if (inside < kFrame) {
        Put(img, x, y, 150, 175, 225, 235);
      } else {
        const double t = static_cast<double>(y) / img.height;
        Put(img, x, y, Mix(24, 10, t), Mix(34, 16, t), Mix(78, 44, t), 200);
      }
    }
  }
  return img;
}

// Block letters 5 x 7, so the questions need no font.
const char* Glyph(char c) {
  switch (c) {
    case 'A': return "01110100011000111111100011000110001";
    case 'D': return "11110100011000110001100011000111110";
    case 'E': return "11111100001000011110100001000011111";
    case 'I': return "01110001000010000100001000010001110";
    case 'L': return "10000100001000010000100001000011111";
    case 'N': return "10001110011010110011100011000110001";
    case 'O': return "01110100011000110001100011000101110";
    case 'S': return "01111100001000001110000010000111110";
    case 'T': return "11111001000010000100001000010000100";
    case 'V': return "10001100011000110001100010101000100";
    case 'Y': return "10001100010101000100001000010000100";
    case '?': return "01110100010000100010001000000000100";
    default: return "00000000000000000000000000000000000";
  }
}

// `text` in block letters of `size` pixels, starting at (x, y).
void Letters(Image& img, int x, int y, int size, const char* text, uint32_t argb) {
  for (; *text; ++text, x += 6 * size) {
    const char* g = Glyph(*text);
    for (int i = 0; i < 35; ++i)
      if (g[i] == '1') img.FillRect(x + (i % 5) * size, y + (i / 5) * size, size - 1, size - 1, argb);
  }
}

// A question: the box of cell 1 (400 x 200 at (200, 250)) with its words in its upper half; the
// buttons come from the button picture below them.
Image Question(const char* words) {
  Image img(800, 600, 0xFF000000);
  img.FillRect(200, 250, 400, 200, 0xFFB4C8F0);
  img.FillRect(206, 256, 388, 188, 0xFF1A2450);
  const int width = static_cast<int>(std::char_traits<char>::length(words)) * 6 * 5 - 5;
  Letters(img, 400 - width / 2, 278, 5, words, 0xFFF0E6C8);
  return img;
}

// The two buttons' looks side by side, 100 x 40 each: yes normal, hover, pressed, then no.
Image Buttons() {
  Image img(600, 40, 0xFF000000);
  const uint32_t faces[] = {0xFF34407A, 0xFF5A6AB4, 0xFF20284E};
  for (int i = 0; i < 6; ++i) {
    img.FillRect(100 * i, 0, 100, 40, 0xFFB4C8F0);
    img.FillRect(100 * i + 3, 3, 94, 34, faces[i % 3]);
    const bool yes = i < 3;
    Letters(img, 100 * i + (yes ? 32 : 38), 10, 3, yes ? "YES" : "NO", 0xFFF0E6C8);
  }
  return img;
}

bool Write(const std::string& dir, const char* name, const Image& img, bool alpha,
           std::vector<qvpic::Cell> cells = {}) {
  qvpic::GgpOptions options;
  options.cells = std::move(cells);
  const std::string path = dir + "/" + name;
  if (!qvpic::WriteFile(path, qvpic::WriteGgp(qvpic::EncodePng(img, alpha), options))) {
    std::fprintf(stderr, "qv_demo_pictures: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_demo_pictures OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = Write(dir, "DAWN.ggp", Dawn(), false) && Write(dir, "NIGHT.ggp", Night(), false) &&
                  Write(dir, "TITLE.ggp", Title(), false) && Write(dir, "SIGN.ggp", Sign(), true) &&
                  Write(dir, "WINDOW.ggp", Window(), true);
  // The confirmation screen: cell 1 of each question is its box; the button picture holds the
  // six looks, yes at (250, 330) and no at (450, 330).
  const std::vector<qvpic::Cell> box = {{}, {200, 250, 200, 250, 400, 200}};
  std::vector<qvpic::Cell> looks = {{}};
  for (int16_t i = 0; i < 6; ++i)
    looks.push_back({static_cast<int16_t>(i < 3 ? 250 : 450), 330, static_cast<int16_t>(100 * i), 0, 100, 40});
  const bool screens = Write(dir, "end_k.ggp", Question("END?"), false, box) &&
                       Write(dir, "tit_k.ggp", Question("TITLE?"), false, box) &&
                       Write(dir, "q_save.ggp", Question("SAVED"), false, box) &&
                       Write(dir, "q_load.ggp", Question("LOAD?"), false, box) &&
                       Write(dir, "kakunin.ggp", Buttons(), false, looks);
  return ok && screens ? 0 : 1;
}
