#pragma once
// `COggMemoryDecoder`: an Ogg Vorbis file held whole in memory, decoded whole to 16-bit signed
// little-endian PCM. It lives for one load.

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

#include "platform/audio_format.h"

class COggMemoryDecoder {
 public:
  // The largest sound a channel takes, in bytes.
  static constexpr uint64_t kMaxPcmBytes = 0x0FFFFFFF;

  COggMemoryDecoder() = default;
  virtual ~COggMemoryDecoder();
  COggMemoryDecoder(const COggMemoryDecoder&) = delete;
  COggMemoryDecoder& operator=(const COggMemoryDecoder&) = delete;

  // False unless the bytes start with "OggS" and vorbisfile takes them.
  virtual bool Open(const uint8_t* buffer, size_t length);
  virtual const plat::PcmFormat& GetFormat() const { return format_; }
  // The decoded length in bytes; 0 for a stream whose length is unknown, not positive, or more
  // than a channel takes.
  virtual uint64_t GetPcmBytes();
  // Decodes into destination; what the stream does not fill is silence. False when decoding
  // failed before the end (the rest is silence then too).
  virtual bool DecodeAll(uint8_t* destination, uint32_t bytes);

 private:
  struct Source {
    const uint8_t* start = nullptr;
    int64_t size = 0;
    int64_t position = 0;
  };
  static size_t OggMemoryRead(void* destination, size_t size, size_t count, void* source);
  static int OggMemorySeek(void* source, ogg_int64_t offset, int whence);
  static int ReturnZero(void* source);
  static long OggMemoryTell(void* source);
  void Clear();

  plat::PcmFormat format_;
  Source source_;
  OggVorbis_File vf_{};
  bool open_ = false;
};
