// qvgan: writes a frame animation from frames described on the command line.
//
//   qvgan OUT.Gan [options] FRAME...
//
// FRAME is RRGGBB (one colour), RRGGBB,X,Y,W,H,RRGGBB (a colour with a rectangle of another) or
// an 800 x 600 PNG file. Options:
//   --delay N          each frame shows (N + 1) / 24 s (default 1)
//   --delta            frames 3 and later are written as changes against the frame two before
//   --loop             after the last frame, back to the first
//   --end N            the end command's argument (default 0: finished; else it may resume)
//   --sound FRAME=ARG  a sound command (channel ARG mod 32, looping when ARG >= 64) before the
//                      flip that shows FRAME
//   --program LIST     the command program instead, as OP:ARG,OP:ARG,... (command 1 first)

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/common/tool_text.h"
#include "tools/gan/gan_writer.h"
#include "tools/pictures/pic_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qvgan OUT.Gan [--delay N] [--delta] [--loop] [--end N] "
               "[--sound FRAME=ARG]... [--program OP:ARG,...] FRAME...\n"
               "  FRAME: RRGGBB | RRGGBB,X,Y,W,H,RRGGBB | FILE.png (800 x 600)\n");
  return 2;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "qvgan: %s\n", what.c_str());
  return 1;
}

using tooltext::Split;

bool ParseInt(const std::string& s, long& out) {
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && *end == 0;
}

bool ParseFrame(const std::string& spec, qvgan::Frame& frame) {
  if (spec.size() > 4 && spec.compare(spec.size() - 4, 4, ".png") == 0) {
    qvpic::Image image;
    if (!qvpic::DecodePngFile(spec, image) || image.width != qvgan::kWidth ||
        image.height != qvgan::kHeight) {
      return false;
    }
    frame.resize(qvgan::kPixels);
    for (size_t i = 0; i < qvgan::kPixels; ++i) {
      const uint8_t* p = &image.bgra[i * 4];
      frame[i] = p[0] | (p[1] << 8) | (p[2] << 16);
    }
    return true;
  }
  // A colour, optionally followed by a rectangle and its colour.
  const size_t comma = spec.find(',');
  uint32_t rgb = 0;
  if (!tooltext::ParseColour(spec.substr(0, comma), rgb)) return false;
  frame = qvgan::SolidFrame(rgb);
  if (comma == std::string::npos) return true;
  const size_t last = spec.rfind(',');
  std::vector<long> v;
  uint32_t inner = 0;
  if (last == comma || !tooltext::ParseInts(spec.substr(comma + 1, last - comma - 1), 4, v) ||
      !tooltext::ParseColour(spec.substr(last + 1), inner)) {
    return false;
  }
  qvgan::FillRect(frame, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                  static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]), inner);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string out = argv[1];
  long delay = 1, endArgument = 0;
  bool delta = false, loop = false;
  std::map<long, std::vector<long>> sounds;
  std::vector<qvgan::Command> program;
  bool explicitProgram = false;
  qvgan::Animation animation;
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (opt == "--delta") {
      delta = true;
    } else if (opt == "--loop") {
      loop = true;
    } else if (opt == "--delay" || opt == "--end") {
      long n = 0;
      if (!value(v) || !ParseInt(v, n)) return Usage();
      (opt == "--delay" ? delay : endArgument) = n;
    } else if (opt == "--sound") {
      const std::vector<std::string> p = value(v) ? Split(v, '=') : std::vector<std::string>{};
      long frame = 0, arg = 0;
      if (p.size() != 2 || !ParseInt(p[0], frame) || !ParseInt(p[1], arg)) return Usage();
      sounds[frame].push_back(arg);
    } else if (opt == "--program") {
      if (!value(v)) return Usage();
      explicitProgram = true;
      program = {{0, 0}};
      for (const std::string& c : Split(v, ',')) {
        const std::vector<std::string> p = Split(c, ':');
        long op = 0, arg = 0;
        if (p.size() != 2 || !ParseInt(p[0], op) || !ParseInt(p[1], arg)) return Fail("bad command " + c);
        program.push_back({static_cast<int32_t>(op), static_cast<int32_t>(arg)});
      }
    } else if (!opt.empty() && opt[0] == '-') {
      return Usage();
    } else {
      qvgan::FrameEntry f;
      if (!ParseFrame(opt, f.pixels)) return Fail("bad frame " + opt);
      const int32_t n = static_cast<int32_t>(animation.frames.size()) + 1;
      f.base = (delta && n > 2) ? n - 2 : 0;
      animation.frames.push_back(std::move(f));
    }
  }
  if (animation.frames.empty()) return Usage();
  if (!explicitProgram) {
    const int32_t count = static_cast<int32_t>(animation.frames.size());
    for (const qvgan::Command& c : qvgan::PlainProgram(count, static_cast<int32_t>(delay), loop,
                                                       static_cast<int32_t>(endArgument))) {
      // A frame's sounds start with the flip that shows it.
      if (c.op == 2 && !program.empty() && program.back().op == 1) {
        for (long arg : sounds[program.back().argument]) program.push_back({4, static_cast<int32_t>(arg)});
      }
      program.push_back(c);
    }
  }
  animation.commands = program;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qvgan::WriteGan(animation, bytes, error)) return Fail(error);
  if (!qvgan::WriteFile(out, bytes)) return Fail("cannot write " + out);
  return 0;
}
