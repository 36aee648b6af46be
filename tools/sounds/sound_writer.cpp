/*
 * Turns a list of tones into samples and wraps them as a PCM WAVE or an Ogg Vorbis file in memory.
 * Render makes the interleaved samples, WaveBytes or OggBytes encodes them, and WriteFile stores
 * the bytes. The rate and channel count are not kept with the samples, so the same values must go
 * to both steps.
 */
#include "tools/sounds/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace soundwriter {

std::vector<int16_t> Render(const std::vector<Tone>& tones, uint32_t rate, int channels) {
  std::vector<int16_t> out;
  const double ramp = rate * 0.005;
  for (const Tone& t : tones) {
    // The product is taken in 64 bits because 100000 ms at 44100 Hz already exceeds 32. 500 ms at
    // that rate is 22050 frames.
    const uint64_t frames = uint64_t{t.ms} * rate / 1000;
    for (uint64_t i = 0; i < frames; ++i) {
      double v = 0;
      if (t.hz > 0) {
        // The smallest of the three limits the volume. At 44100 Hz ramp is 220.5 frames, so the
        // first and last frames both get about 0.0045 of the amplitude.
        const double edge = std::min({1.0, (i + 1) / ramp, (frames - i) / ramp});
        v = t.amplitude * edge * std::sin(2 * M_PI * t.hz * static_cast<double>(i) / rate);
      }
      const int16_t s = static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0)));
      for (int c = 0; c < channels; ++c) out.push_back(s);
    }
  }
  return out;
}

namespace {
// Low byte first, as RIFF needs: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& samples, uint32_t rate, int channels) {
  std::vector<uint8_t> b;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data header make 36.
  Put32(b, 36 + data);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(channels));
  Put32(b, rate);
  Put32(b, rate * static_cast<uint32_t>(channels) * 2);
  Put16(b, static_cast<uint32_t>(channels) * 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, data);
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

std::vector<uint8_t> OggBytes(const std::vector<int16_t>& samples, uint32_t rate, int channels) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5156);  // a fixed serial number keeps the files the same on every build
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page og;
  // Copies the page at once, since its memory belongs to the stream and is reused by later calls.
  auto take = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &og) != 0) take(og);
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    // 2500 frames go in as 1024, 1024 and 452; the next round finds 0, which tells the encoder
    // that the input has ended.
    const size_t n = std::min<size_t>(1024, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      // Splits the interleaved samples into one float array per channel, scaled to -1 up to just
      // under 1.
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buf[c][i] = samples[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          take(og);
          // The loop ends on the page marked as last, not when the samples run out, so that
          // delayed output is still collected.
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // The block and the encoder state go before vi, which they refer to.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may be written only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace soundwriter
