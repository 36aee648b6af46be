#pragma once
// The one walker over the chunks of a RIFF file held in memory, bounded twice: by the form's
// declared size and by the bytes that are really there. A chunk that claims to reach beyond the
// form ends the walk as a bad layout; the last chunk of a file cut short is handed out with the
// bytes it still has and marked as cut.

#include <cstddef>
#include <cstdint>

#include "platform/audio_format.h"

class ByteReader;

constexpr uint32_t RiffId(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

struct RiffChunk {
  uint32_t id = 0;
  size_t offset = 0;         // of the chunk's data in the file
  uint32_t declared = 0;     // the size its header gives
  uint32_t size = 0;         // the bytes present: at most `declared`
  bool cut = false;          // the file ends inside the chunk
};

class RiffWalker {
 public:
  // Starts at the first chunk after "RIFF", size, form type. Without boundByForm the form's
  // declared size is not looked at: only the bytes present bound the walk.
  RiffWalker(const uint8_t* data, size_t size, bool boundByForm = true);
  bool IsRiff() const { return riff_; }
  uint32_t FormType() const { return form_; }
  // The next chunk; false at the end of the form, at a chunk that would reach beyond the form
  // (then BadLayout is true), or after a cut chunk.
  bool Next(RiffChunk& out);
  bool BadLayout() const { return bad_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 12;
  size_t formEnd_ = 0;  // 8 + the form's declared size (may lie past the bytes present)
  uint32_t form_ = 0;
  bool riff_ = false;
  bool bad_ = false;
  bool done_ = false;
};

// The fields of a WAVE format block from its start (tag, channels, rate, bytes a second, block
// align, bits); cbSize and what follows are the caller's.
plat::PcmFormat ReadWaveFormatFields(ByteReader& r);
