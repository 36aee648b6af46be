// qvsound: writes a sound file of tones.
//   qvsound wav|ogg OUT [--rate HZ] [--channels 1|2] TONE...
// TONE is MS:HZ:AMPLITUDE (HZ 0 for silence), e.g. "500:440:12000". Exit status 2 on bad usage,
// 1 when the file cannot be written.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/sounds/sound_writer.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: qvsound wav|ogg OUT [--rate HZ] [--channels 1|2] MS:HZ:AMPLITUDE...\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string kind = argv[1];
  const std::string out = argv[2];
  if (kind != "wav" && kind != "ogg") return Usage();
  uint32_t rate = 44100;
  int channels = 2;
  std::vector<soundwriter::Tone> tones;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that is the last argument has no value and falls through to the tone parser, which
    // rejects it and prints the usage.
    if ((a == "--rate" || a == "--channels") && i + 1 < argc) {
      const long v = std::strtol(argv[++i], nullptr, 10);
      if (a == "--rate") {
        if (v < 1000 || v > 192000) return Usage();
        rate = static_cast<uint32_t>(v);
      } else {
        if (v != 1 && v != 2) return Usage();
        channels = static_cast<int>(v);
      }
      continue;
    }
    soundwriter::Tone t;
    unsigned ms = 0;
    double hz = 0;
    int amp = 0;
    // All three fields are required: "500:440:12000" gives 500 ms, 440 Hz and amplitude 12000.
    if (std::sscanf(a.c_str(), "%u:%lf:%d", &ms, &hz, &amp) != 3 || amp < 0 || amp > 32767 || hz < 0) return Usage();
    t.ms = ms;
    t.hz = hz;
    t.amplitude = amp;
    tones.push_back(t);
  }
  // The count check at the top can be met by options alone, so the tones are checked again.
  if (tones.empty()) return Usage();
  // Rendering waits until every argument is read, so --rate and --channels hold for all tones
  // wherever they stand.
  const std::vector<int16_t> samples = soundwriter::Render(tones, rate, channels);
  const std::vector<uint8_t> bytes = kind == "wav" ? soundwriter::WaveBytes(samples, rate, channels)
                                                   : soundwriter::OggBytes(samples, rate, channels);
  // OggBytes reports an encoder failure as an empty result, which ends in the same message as a
  // failed write.
  if (bytes.empty() || !soundwriter::WriteFile(out, bytes)) {
    std::fprintf(stderr, "qvsound: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
