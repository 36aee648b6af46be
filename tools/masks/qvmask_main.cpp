// qvmask: writes a rule mask (an 8-bit bitmap file whose bytes are the mask).
//
//   qvmask OUT.bin [--size WxH] [--fill N | --ramp-x | --ramp-y | --radial]... [--rect X,Y,W,H,N]...
//                  [--top-down]
//
// Options apply in the order given; the default size is 800x600 and the default mask all 0.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/masks/mask_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qvmask OUT.bin [--size WxH] [--fill N] [--ramp-x] [--ramp-y] [--radial]\n"
               "                      [--rect X,Y,W,H,N] [--top-down]\n");
  return 2;
}

// Splits `s` at each `sep` and reads every part as a decimal number that strtol must consume
// whole. With 'x', "640x480" gives {640, 480}, while "640x" fails on its empty last part. A part
// is stored before it is checked, so `out` is meaningful only after a true result.
bool ParseInts(const std::string& s, std::vector<long>& out, char sep) {
  out.clear();
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(sep, start);
    const std::string part = s.substr(start, p == std::string::npos ? std::string::npos : p - start);
    char* end = nullptr;
    out.push_back(std::strtol(part.c_str(), &end, 10));
    if (part.empty() || *end) return false;
    if (p == std::string::npos) return true;
    start = p + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string out = argv[1];
  qvmask::Mask mask(800, 600);
  bool topDown = false;
  std::vector<long> v;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    // The order of the tests matters: `v` is read only once ParseInts has filled it. A value that
    // is malformed or out of range fails the chain and falls through to the last branch, where `a`
    // still holds the option's name for the message.
    if (a == "--size" && hasValue && ParseInts(argv[++i], v, 'x') && v.size() == 2 && v[0] > 0 &&
        v[1] > 0 && v[0] <= 16384 && v[1] <= 16384) {
      // A new mask replaces the old one, so anything drawn before --size is lost.
      mask = qvmask::Mask(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]));
    } else if (a == "--fill" && hasValue && ParseInts(argv[++i], v, ',') && v.size() == 1 &&
               v[0] >= 0 && v[0] <= 255) {
      for (uint8_t& b : mask.values) b = static_cast<uint8_t>(v[0]);
    } else if (a == "--ramp-x") {
      mask.HorizontalRamp();
    } else if (a == "--ramp-y") {
      mask.VerticalRamp();
    } else if (a == "--radial") {
      mask.Radial();
    } else if (a == "--rect" && hasValue && ParseInts(argv[++i], v, ',') && v.size() == 5 &&
               v[4] >= 0 && v[4] <= 255) {
      // Each pixel is tested against the mask, so a rectangle may hang over an edge: -5,0,10,1,255
      // sets only x 0 to 4 of row 0. A width or height of 0 or less draws nothing.
      for (long y = v[1]; y < v[1] + v[3]; ++y)
        for (long x = v[0]; x < v[0] + v[2]; ++x)
          if (x >= 0 && y >= 0 && x < mask.width && y < mask.height)
            mask.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) = static_cast<uint8_t>(v[4]);
    } else if (a == "--top-down") {
      topDown = true;
    } else {
      std::fprintf(stderr, "qvmask: bad option %s\n", a.c_str());
      return Usage();
    }
  }
  if (!qvmask::WriteFile(out, qvmask::WriteMask(mask, topDown))) {
    std::fprintf(stderr, "qvmask: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
