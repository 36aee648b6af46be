// qvmovie: writes an uncompressed AVI movie of solid-colour frames and a sound of tones.
//   qvmovie OUT [--size WxH] [--frame-ms MS] [--bits 24|32] [--rate HZ] [--channels 1|2]
//           [--tone MS:HZ:AMPLITUDE]... FRAME...
// FRAME is RRGGBB (one colour) or RRGGBB/RRGGBB (the upper half over the lower). Without a tone
// the movie has no sound. Exit status 2 on bad usage, 1 when the file cannot be written.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/movie/movie_writer.h"
#include "tools/sounds/sound_writer.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: qvmovie OUT [--size WxH] [--frame-ms MS] [--bits 24|32] [--rate HZ] [--channels 1|2]\n"
               "               [--tone MS:HZ:AMPLITUDE]... RRGGBB[/RRGGBB]...\n");
  return 2;
}

bool ParseColour(const std::string& text, uint32_t& out) {
  if (text.size() != 6) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return false;
  out = static_cast<uint32_t>(v);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  moviewriter::Movie movie;
  const std::string out = argv[1];
  std::vector<soundwriter::Tone> tones;
  std::vector<std::pair<uint32_t, uint32_t>> colours;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &movie.width, &movie.height) != 2) return Usage();
    } else if (a == "--frame-ms" && hasValue) {
      movie.frameMs = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--bits" && hasValue) {
      movie.bits = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
    } else if (a == "--rate" && hasValue) {
      movie.audioRate = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--channels" && hasValue) {
      movie.audioChannels = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
    } else if (a == "--tone" && hasValue) {
      soundwriter::Tone t;
      unsigned ms = 0;
      if (std::sscanf(argv[++i], "%u:%lf:%d", &ms, &t.hz, &t.amplitude) != 3 || t.amplitude < 0 ||
          t.amplitude > 32767 || t.hz < 0)
        return Usage();
      t.ms = ms;
      tones.push_back(t);
    } else {
      uint32_t top = 0, bottom = 0;
      const size_t slash = a.find('/');
      if (!ParseColour(a.substr(0, slash), top)) return Usage();
      bottom = top;
      if (slash != std::string::npos && !ParseColour(a.substr(slash + 1), bottom)) return Usage();
      colours.emplace_back(top, bottom);
    }
  }
  if (colours.empty() || movie.width < 1 || movie.height < 1 || movie.width > 4096 || movie.height > 4096)
    return Usage();
  for (const auto& [top, bottom] : colours)
    movie.frames.push_back(moviewriter::SolidFrame(movie.width, movie.height, top, bottom));
  if (!tones.empty() && (movie.audioChannels == 1 || movie.audioChannels == 2))
    movie.audio = soundwriter::Render(tones, movie.audioRate, movie.audioChannels);
  const std::vector<uint8_t> bytes = moviewriter::AviBytes(movie);
  if (bytes.empty()) return Usage();
  if (!soundwriter::WriteFile(out, bytes)) {
    std::fprintf(stderr, "qvmovie: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
