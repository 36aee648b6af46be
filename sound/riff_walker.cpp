/*
 * Steps through RIFF chunks: the constructor reads the 12-byte header, and each Next reads one
 * chunk header at pos_ and moves past its data, until done_ or bad_ ends the walk.
 */
#include "sound/riff_walker.h"

#include <algorithm>
#include <limits>

#include "core/byte_io.h"

RiffWalker::RiffWalker(const uint8_t* data, size_t size, bool boundByForm) : data_(data), size_(data ? size : 0) {
  ByteReader r(data_, size_);
  if (!r.has(12)) return;
  const uint32_t id = r.u32();
  const uint32_t declared = r.u32();
  form_ = r.u32();
  riff_ = id == RiffId("RIFF");
  // The declared size counts from byte 8. Half the maximum leaves room for the additions in Next.
  formEnd_ = boundByForm ? 8 + static_cast<size_t>(declared) : std::numeric_limits<size_t>::max() / 2;
}

bool RiffWalker::Next(RiffChunk& out) {
  if (!riff_ || done_ || bad_) return false;
  // A header needs 8 bytes inside the form and inside the file.
  if (pos_ + 8 > formEnd_ || pos_ + 8 > size_) {
    done_ = true;
    return false;
  }
  ByteReader r(data_, size_);
  r.seek(pos_);
  out.id = r.u32();
  out.declared = r.u32();
  out.offset = pos_ + 8;
  const uint64_t end = static_cast<uint64_t>(out.offset) + out.declared;
  if (end > formEnd_) {
    // The header is already in out, so a caller can still use its id and offset.
    bad_ = true;
    return false;
  }
  out.cut = end > size_;
  out.size = out.cut ? static_cast<uint32_t>(size_ - out.offset) : out.declared;
  if (out.cut) done_ = true;
  // Chunks are padded to an even size.
  pos_ = static_cast<size_t>(std::min<uint64_t>(end + (out.declared & 1), formEnd_ + 1));
  return true;
}

plat::PcmFormat ReadWaveFormatFields(ByteReader& r) {
  plat::PcmFormat f;
  f.tag = r.u16();
  f.channels = r.u16();
  f.rate = r.u32();
  f.bytesPerSecond = r.u32();
  f.blockAlign = r.u16();
  f.bits = r.u16();
  return f;
}
