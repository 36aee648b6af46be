#include "tools/movie/movie_writer.h"

#include "platform/byte_io.h"

namespace moviewriter {
namespace {

constexpr uint32_t kHasIndex = 0x10;      // the main header's flags
constexpr uint32_t kIsInterleaved = 0x100;
constexpr uint32_t kKeyFrame = 0x10;      // an index entry's flags

void FourCc(ByteWriter& w, const char* cc) { w.bytes(cc, 4); }

// A chunk or list begun: its size is patched in by End once its body is written.
struct Chunk {
  ByteWriter& w;
  size_t sizeAt;
  Chunk(ByteWriter& writer, const char* id, const char* listType = nullptr) : w(writer) {
    FourCc(w, id);
    sizeAt = w.size();
    w.u32(0);
    if (listType) FourCc(w, listType);
  }
  void End() {
    const size_t body = w.size() - sizeAt - 4;
    w.patchU32(sizeAt, static_cast<uint32_t>(body));
    if (body & 1) w.u8(0);  // chunks start on even offsets
  }
};

uint32_t RowBytes(const Movie& m) { return (static_cast<uint32_t>(m.width) * (m.bits / 8) + 3) & ~3u; }

// A frame as a bottom-up DIB: blue, green, red (and a fourth byte of 0 in 32 bits), rows padded
// to four bytes.
void FrameBytes(ByteWriter& w, const Movie& m, const std::vector<uint32_t>& frame) {
  const uint32_t row = RowBytes(m);
  const uint32_t used = static_cast<uint32_t>(m.width) * (m.bits / 8);
  for (int y = m.height - 1; y >= 0; --y) {
    for (int x = 0; x < m.width; ++x) {
      const uint32_t c = frame[static_cast<size_t>(y) * m.width + x];
      w.u8(static_cast<uint8_t>(c));
      w.u8(static_cast<uint8_t>(c >> 8));
      w.u8(static_cast<uint8_t>(c >> 16));
      if (m.bits == 32) w.u8(0);
    }
    w.zeros(row - used);
  }
}

bool Valid(const Movie& m) {
  if (m.frames.empty() || m.width < 1 || m.height < 1 || m.width > 4096 || m.height > 4096) return false;
  if (m.bits != 24 && m.bits != 32) return false;
  if (m.frameMs == 0 || m.frameMs > 60000) return false;
  for (const auto& f : m.frames)
    if (f.size() != static_cast<size_t>(m.width) * m.height) return false;
  if (m.audio.empty()) return true;
  return (m.audioChannels == 1 || m.audioChannels == 2) && m.audioRate >= 1000 && m.audioRate <= 192000 &&
         m.audio.size() % m.audioChannels == 0;
}

}  // namespace

std::vector<uint32_t> SolidFrame(int width, int height, uint32_t top, uint32_t bottom) {
  std::vector<uint32_t> f(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) f[static_cast<size_t>(y) * width + x] = y < height / 2 ? top : bottom;
  return f;
}

std::vector<uint8_t> AviBytes(const Movie& m) {
  if (!Valid(m)) return {};
  const bool sound = !m.audio.empty();
  const uint32_t frameBytes = RowBytes(m) * static_cast<uint32_t>(m.height);
  const uint32_t frames = static_cast<uint32_t>(m.frames.size());
  const uint16_t blockAlign = static_cast<uint16_t>(m.audioChannels * 2);
  const uint32_t audioFrames = sound ? static_cast<uint32_t>(m.audio.size() / m.audioChannels) : 0;
  // The sound that plays while frame i shows: frames [i, i + 1) x frameMs of it; the last frame
  // takes whatever is left.
  auto audioStart = [&](uint32_t i) {
    const uint64_t at = uint64_t{i} * m.frameMs * m.audioRate / 1000;
    return static_cast<uint32_t>(at < audioFrames ? at : audioFrames);
  };
  const uint32_t maxAudioChunk = sound ? (audioStart(1) + 1) * blockAlign : 0;

  ByteWriter w;
  Chunk riff(w, "RIFF", "AVI ");
  {
    Chunk hdrl(w, "LIST", "hdrl");
    Chunk avih(w, "avih");
    w.u32(m.frameMs * 1000);                                            // microseconds a frame
    w.u32(static_cast<uint32_t>(uint64_t{frameBytes} * 1000 / m.frameMs) + (sound ? m.audioRate * blockAlign : 0));
    w.u32(0);                                                           // padding granularity
    w.u32(kHasIndex | kIsInterleaved);
    w.u32(frames);
    w.u32(0);                                                           // initial frames
    w.u32(sound ? 2 : 1);                                               // streams
    w.u32(frameBytes > maxAudioChunk ? frameBytes : maxAudioChunk);     // suggested buffer
    w.u32(static_cast<uint32_t>(m.width));
    w.u32(static_cast<uint32_t>(m.height));
    w.zeros(16);
    avih.End();
    {
      Chunk strl(w, "LIST", "strl");
      Chunk strh(w, "strh");
      FourCc(w, "vids");
      FourCc(w, "DIB ");
      w.u32(0);            // flags
      w.u16(0);            // priority
      w.u16(0);            // language
      w.u32(0);            // initial frames
      w.u32(m.frameMs);    // scale / rate = seconds a frame
      w.u32(1000);
      w.u32(0);            // start
      w.u32(frames);       // length
      w.u32(frameBytes);   // suggested buffer
      w.u32(0xFFFFFFFFu);  // quality: the default
      w.u32(0);            // sample size: frames vary
      w.i16(0);
      w.i16(0);
      w.i16(static_cast<int16_t>(m.width));
      w.i16(static_cast<int16_t>(m.height));
      strh.End();
      Chunk strf(w, "strf");
      w.u32(40);
      w.i32(m.width);
      w.i32(m.height);  // positive: rows bottom-up
      w.u16(1);
      w.u16(static_cast<uint16_t>(m.bits));
      w.u32(0);         // uncompressed
      w.u32(frameBytes);
      w.u32(0);
      w.u32(0);
      w.u32(0);
      w.u32(0);
      strf.End();
      strl.End();
    }
    if (sound) {
      Chunk strl(w, "LIST", "strl");
      Chunk strh(w, "strh");
      FourCc(w, "auds");
      w.u32(0);                       // handler
      w.u32(0);
      w.u16(0);
      w.u16(0);
      w.u32(0);
      w.u32(blockAlign);              // scale / rate = seconds a block
      w.u32(m.audioRate * blockAlign);
      w.u32(0);
      w.u32(audioFrames);             // length in blocks
      w.u32(maxAudioChunk);
      w.u32(0xFFFFFFFFu);
      w.u32(blockAlign);              // sample size
      w.zeros(8);
      strh.End();
      Chunk strf(w, "strf");
      w.u16(1);                       // PCM
      w.u16(static_cast<uint16_t>(m.audioChannels));
      w.u32(m.audioRate);
      w.u32(m.audioRate * blockAlign);
      w.u16(blockAlign);
      w.u16(16);
      w.u16(0);                       // no extra bytes
      strf.End();
      strl.End();
    }
    hdrl.End();
  }

  struct IndexEntry {
    const char* id;
    uint32_t offset;
    uint32_t size;
  };
  std::vector<IndexEntry> index;
  Chunk movi(w, "LIST", "movi");
  const size_t moviAt = movi.sizeAt - 4;  // index offsets count from the list type "movi"
  for (uint32_t i = 0; i < frames; ++i) {
    index.push_back({"00db", static_cast<uint32_t>(w.size() - moviAt - 8), frameBytes});
    Chunk frame(w, "00db");
    FrameBytes(w, m, m.frames[i]);
    frame.End();
    if (!sound) continue;
    const uint32_t from = audioStart(i);
    const uint32_t to = i + 1 == frames ? audioFrames : audioStart(i + 1);
    if (to <= from) continue;
    index.push_back({"01wb", static_cast<uint32_t>(w.size() - moviAt - 8), (to - from) * blockAlign});
    Chunk chunk(w, "01wb");
    for (size_t s = size_t{from} * m.audioChannels; s < size_t{to} * m.audioChannels; ++s) w.i16(m.audio[s]);
    chunk.End();
  }
  movi.End();
  Chunk idx1(w, "idx1");
  for (const IndexEntry& e : index) {
    FourCc(w, e.id);
    w.u32(kKeyFrame);
    w.u32(e.offset);
    w.u32(e.size);
  }
  idx1.End();
  riff.End();
  return w.bytes();
}

}  // namespace moviewriter
