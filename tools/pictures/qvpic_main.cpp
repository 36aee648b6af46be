// qvpic: writes PNG, GGP and GGD pictures from a short description on the command line.
//
//   qvpic png OUT.png [picture options]
//   qvpic ggp OUT.ggp [picture options] [--key [HEX16]] [--cell DX,DY,SX,SY,W,H]...
//   qvpic ggd OUT.GGD [--size WxH] [--fill N] [--rect X,Y,W,H,N]... [--palette N=RRGGBB]...
//                     [--negative-height]
//
// Picture options (applied in the order given):
//   --size WxH              size of a new picture (default 800x600); must come first
//   --from IN.png           start from a PNG file instead
//   --fill COLOUR           the whole picture
//   --gradient FROM,TO      a left-to-right gradient
//   --checker N,A,B         squares of N pixels in colours A and B
//   --rect X,Y,W,H,COLOUR   a rectangle
//   --alpha                 write the alpha channel (also when every pixel is opaque)
// COLOUR is RRGGBB (opaque) or AARRGGBB, in hexadecimal.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/tool_text.h"
#include "tools/pictures/pic_writer.h"

namespace {

// Returns 2 so that main can end with the result; Fail returns 1, which keeps a badly formed
// command line apart from a bad value or a file that could not be read or written.
int Usage() {
  std::fprintf(stderr,
               "usage: qvpic png|ggp|ggd OUT [options]\n"
               "  picture: --size WxH --from IN.png --fill C --gradient C,C --checker N,C,C\n"
               "           --rect X,Y,W,H,C --alpha   (C = RRGGBB or AARRGGBB)\n"
               "  ggp:     --key [HEX16] --cell DX,DY,SX,SY,W,H\n"
               "  ggd:     --size WxH --fill N --rect X,Y,W,H,N --palette N=RRGGBB "
               "--negative-height\n");
  return 2;
}

using tooltext::ParseColour;
using tooltext::ParseInts;
using tooltext::Split;

// Splits at a lower-case x and accepts each side from 1 to 32767, so "800x600" gives w 800 and h
// 600. When there are two parts, w and h are overwritten even if the check then fails, so callers
// pass temporaries.
bool ParseSize(const std::string& s, int32_t& w, int32_t& h) {
  const auto parts = Split(s, 'x');
  if (parts.size() != 2) return false;
  w = std::atoi(parts[0].c_str());
  h = std::atoi(parts[1].c_str());
  return w > 0 && h > 0 && w <= 32767 && h <= 32767;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "qvpic: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string kind = argv[1];
  const std::string out = argv[2];
  if (kind != "png" && kind != "ggp" && kind != "ggd") return Usage();

  // Both canvases, the 32-bit image and the 8-bit indices, are set up whatever the kind is.
  // Drawing options pick one by testing for "ggd", and png and ggp share the image.
  qvpic::Image image(800, 600);
  bool alpha = false;
  qvpic::GgpOptions ggp;
  int32_t gw = 64, gh = 64;
  std::vector<uint8_t> indices(static_cast<size_t>(qvpic::GgdStride(gw)) * gh, 0);
  std::vector<uint32_t> palette(256);
  // The default palette is a grey ramp: entry 0x40 becomes 0x404040, so an index is also its
  // brightness until --palette replaces it.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i | (i << 8) | (i << 16);
  bool negativeHeight = false;

  std::vector<long> v;
  for (int i = 3; i < argc; ++i) {
    const std::string opt = argv[i];
    // Moves i onto the value, so the loop's own step then goes past it. At the end of the
    // arguments it returns false and leaves the value as it was.
    auto next = [&](std::string& value) {
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    std::string val;
    if (opt == "--alpha") {
      alpha = true;
    } else if (opt == "--negative-height") {
      negativeHeight = true;
    } else if (opt == "--key") {
      ggp.scrambled = true;
      // The key text is optional. The next argument is taken as one only if it has exactly 16
      // characters and does not start with '-'; otherwise the default key stays and that argument
      // is read as the next option.
      if (i + 1 < argc && std::strlen(argv[i + 1]) == 16 && argv[i + 1][0] != '-') {
        const std::string hex = argv[++i];
        for (int k = 0; k < 8; ++k)
          ggp.key[k] = static_cast<uint8_t>(std::strtoul(hex.substr(2 * k, 2).c_str(), nullptr, 16));
      }
    } else if (!next(val)) {
      // The test that leads here also fetches val for every branch below. An option without a
      // value must therefore be matched above it, or it would swallow the argument that follows.
      return Usage();
    } else if (opt == "--size") {
      int32_t w = 0, h = 0;
      if (!ParseSize(val, w, h)) return Fail("bad size " + val);
      if (kind == "ggd") {
        gw = w;
        gh = h;
        // The row length follows from the width, so the buffer is rebuilt with it and anything
        // drawn earlier is lost. A width of 65 gives rows of 68 bytes.
        indices.assign(static_cast<size_t>(qvpic::GgdStride(gw)) * gh, 0);
      } else {
        image = qvpic::Image(w, h);
      }
    } else if (opt == "--from") {
      if (!qvpic::DecodePngFile(val, image)) return Fail("cannot read " + val);
    } else if (opt == "--fill") {
      if (kind == "ggd") {
        // For ggd the value is a decimal palette index cut to its low byte, so 300 becomes 44. The
        // padding at the end of each row is filled too.
        std::fill(indices.begin(), indices.end(), static_cast<uint8_t>(std::atoi(val.c_str())));
      } else {
        uint32_t c = 0;
        if (!ParseColour(val, c)) return Fail("bad colour " + val);
        image.FillRect(0, 0, image.width, image.height, c);
      }
    } else if (opt == "--gradient") {
      const auto parts = Split(val, ',');
      uint32_t a = 0, b = 0;
      if (parts.size() != 2 || !ParseColour(parts[0], a) || !ParseColour(parts[1], b))
        return Fail("bad gradient " + val);
      image.HorizontalGradient(a, b);
    } else if (opt == "--checker") {
      const auto parts = Split(val, ',');
      uint32_t a = 0, b = 0;
      if (parts.size() != 3 || !ParseColour(parts[1], a) || !ParseColour(parts[2], b))
        return Fail("bad checker " + val);
      image.Checker(std::atoi(parts[0].c_str()), a, b);
    } else if (opt == "--rect") {
      const auto parts = Split(val, ',');
      // Only the text before the last comma goes to ParseInts, because the fifth field may be a
      // hexadecimal colour. "10,20,30,40,FF0000" gives the four numbers and leaves FF0000 in
      // parts[4].
      if (parts.size() != 5 || !ParseInts(val.substr(0, val.rfind(',')), 4, v))
        return Fail("bad rectangle " + val);
      if (kind == "ggd") {
        const int n = std::atoi(parts[4].c_str());
        const int32_t stride = qvpic::GgdStride(gw);
        // The loops cut the rectangle to the picture: with a width of 64, X = -5 and W = 10 touch
        // columns 0 to 4. Rows are found by stride, not by width, since they may be padded.
        for (long y = std::max(0L, v[1]); y < std::min<long>(gh, v[1] + v[3]); ++y)
          for (long x = std::max(0L, v[0]); x < std::min<long>(gw, v[0] + v[2]); ++x)
            indices[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(n);
      } else {
        uint32_t c = 0;
        if (!ParseColour(parts[4], c)) return Fail("bad colour " + parts[4]);
        image.FillRect(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                       static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]), c);
      }
    } else if (opt == "--cell") {
      if (!ParseInts(val, 6, v)) return Fail("bad cell " + val);
      // Cells are appended in command-line order, and that order gives their numbers: the first
      // --cell becomes cell 0.
      ggp.cells.push_back(qvpic::Cell{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]),
                                      static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3]),
                                      static_cast<int16_t>(v[4]), static_cast<int16_t>(v[5])});
    } else if (opt == "--palette") {
      const auto parts = Split(val, '=');
      uint32_t c = 0;
      const int n = std::atoi(parts[0].c_str());
      if (parts.size() != 2 || n < 0 || n > 255 || !ParseColour(parts[1], c))
        return Fail("bad palette entry " + val);
      // Palette entries are 0xRRGGBB, so the alpha byte is masked off: FF102030 is stored as
      // 0x102030.
      palette[static_cast<size_t>(n)] = c & 0xFFFFFF;
    } else {
      return Usage();
    }
  }

  std::vector<uint8_t> bytes;
  if (kind == "ggd") {
    // Only the stored height changes sign. The index rows are passed on in the same top-first
    // order either way.
    bytes = qvpic::WriteGgd(gw, negativeHeight ? -gh : gh, palette, indices);
  } else {
    // Without --alpha, the fourth byte of each pixel is checked, and a single value other than
    // 0xFF is enough to choose RGBA. Fully opaque pictures are then written as RGB.
    if (!alpha)
      for (size_t k = 3; k < image.bgra.size(); k += 4) alpha = alpha || image.bgra[k] != 0xFF;
    const std::vector<uint8_t> png = qvpic::EncodePng(image, alpha);
    if (png.empty()) return Fail("PNG encoding failed");
    bytes = kind == "png" ? png : qvpic::WriteGgp(png, ggp);
  }
  if (!qvpic::WriteFile(out, bytes)) return Fail("cannot write " + out);
  return 0;
}
