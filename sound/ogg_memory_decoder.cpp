/*
 * Decodes an Ogg Vorbis file in memory through vorbisfile, which reads it by the callbacks here.
 * Open sets up the decoder and the format, GetPcmBytes gives the size to provide, and DecodeAll
 * fills it and closes the decoder, so another pass needs Open again. The caller's bytes are not
 * copied and must outlive the decoding.
 */
#include "sound/ogg_memory_decoder.h"

#include <algorithm>
#include <cstring>

COggMemoryDecoder::~COggMemoryDecoder() { Clear(); }

void COggMemoryDecoder::Clear() {
  if (open_) ov_clear(&vf_);
  open_ = false;
}

size_t COggMemoryDecoder::OggMemoryRead(void* destination, size_t size, size_t count, void* source) {
  auto* s = static_cast<Source*>(source);
  // Seeking may leave the position outside the buffer; that reads as the end here. A size of 0
  // would divide by zero below.
  if (size == 0 || s->position < 0 || s->position >= s->size) return 0;
  const size_t n = static_cast<size_t>(
      std::min<uint64_t>(static_cast<uint64_t>(size) * count, static_cast<uint64_t>(s->size - s->position)));
  std::memcpy(destination, s->start + s->position, n);
  s->position += static_cast<int64_t>(n);
  return n / size;
}

int COggMemoryDecoder::OggMemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Source*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_END ? s->size : s->position;
  s->position = base + offset;
  // Success also tells vorbisfile that the source can seek, which ov_pcm_total needs.
  return 0;
}

int COggMemoryDecoder::ReturnZero(void*) { return 0; }

long COggMemoryDecoder::OggMemoryTell(void* source) { return static_cast<long>(static_cast<Source*>(source)->position); }

bool COggMemoryDecoder::Open(const uint8_t* buffer, size_t length) {
  Clear();
  if (!buffer || length < 4 || std::memcmp(buffer, "OggS", 4) != 0) return false;
  source_ = Source{buffer, static_cast<int64_t>(length), 0};
  const ov_callbacks callbacks = {OggMemoryRead, OggMemorySeek, ReturnZero, OggMemoryTell};
  if (ov_open_callbacks(&source_, &vf_, nullptr, 0, callbacks) != 0) return false;
  open_ = true;
  const vorbis_info* info = ov_info(&vf_, -1);
  if (!info || info->channels < 1 || info->channels > 0xFFFF || info->rate <= 0) {
    Clear();
    return false;
  }
  format_ = plat::PcmFormat::Make(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
  return true;
}

uint64_t COggMemoryDecoder::GetPcmBytes() {
  if (!open_) return 0;
  // The total comes from the last page's position: a file may give any number there.
  const ogg_int64_t total = ov_pcm_total(&vf_, -1);
  if (total <= 0) return 0;
  // Dividing the limit keeps the product from overflowing: a block align of 4 allows 67108863
  // frames.
  if (static_cast<uint64_t>(total) > kMaxPcmBytes / format_.blockAlign) return 0;
  return static_cast<uint64_t>(total) * format_.blockAlign;
}

bool COggMemoryDecoder::DecodeAll(uint8_t* destination, uint32_t bytes) {
  if (!destination || bytes == 0 || !open_) return false;
  uint32_t done = 0;
  int holes = 0;
  bool ok = true;
  while (done < bytes) {
    int bitstream = 0;
    const long r = ov_read(&vf_, reinterpret_cast<char*>(destination + done),
                           static_cast<int>(std::min<uint32_t>(bytes - done, 1 << 20)), 0, 2, 1, &bitstream);
    if (r > 0) {
      done += static_cast<uint32_t>(r);
      continue;
    }
    // A gap in the stream is reported and decoding goes on after it.
    if (r == OV_HOLE && ++holes < 64) continue;
    // A return of 0 is the stream's end and counts as success even when bytes are left to fill; an
    // error or the 64th gap does not.
    ok = r == 0;
    break;
  }
  std::memset(destination + done, 0, bytes - done);
  Clear();
  return ok;
}
