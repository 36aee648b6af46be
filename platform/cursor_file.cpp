// Parsing of .cur and .ani cursor files into 32-bit pictures.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/byte_io.h"
#include "platform/cursor.h"

namespace plat {

namespace {

constexpr int kMaxSide = 256;
// Every step of an animation holds its own copy of a frame, so a short file whose sequence
// repeats one large frame thousands of times would otherwise cost gigabytes.
constexpr size_t kMaxAnimationBytes = size_t{64} << 20;

struct DirEntry {
  int width;
  int height;
  int hotX;
  int hotY;
  uint32_t size;
  uint32_t offset;
};

// One DIB image of an icon or cursor file: header, palette, colour rows, then the AND mask.
bool DecodeDib(const uint8_t* data, size_t size, const DirEntry& entry, CursorImage& out) {
  ByteReader r(data, size);
  const uint32_t headerSize = r.u32();
  const int32_t width = r.i32();
  const int32_t doubledHeight = r.i32();
  r.u16();  // planes
  const uint16_t bpp = r.u16();
  const uint32_t compression = r.u32();
  r.skip(12);
  const uint32_t colorsUsed = r.u32();
  if (!r.ok() || headerSize < 40 || headerSize > size) return false;
  if (width <= 0 || width > kMaxSide || doubledHeight <= 0 || doubledHeight > 2 * kMaxSide ||
      doubledHeight % 2 != 0) {
    return false;
  }
  const int height = doubledHeight / 2;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (compression != 0 && !(compression == 3 && bpp == 32)) return false;
  size_t paletteCount = 0;
  if (bpp <= 8) {
    paletteCount = colorsUsed ? colorsUsed : (1u << bpp);
    if (paletteCount > 256) return false;
  }
  // Bit-field masks of BI_BITFIELDS come right after a 40-byte header; only the standard
  // BGRA layout is accepted, so they are skipped.
  const size_t paletteOffset = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
  if (!r.seek(paletteOffset)) return false;
  const uint8_t* palette = r.span(paletteCount * 4);
  if (paletteCount && !palette) return false;
  const size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const uint8_t* xorBits = r.span(xorStride * static_cast<size_t>(height));
  if (!xorBits) return false;
  // Some writers leave the AND mask out of 32-bit images; then alpha alone decides.
  const uint8_t* andBits = r.span(andStride * static_cast<size_t>(height));
  if (!andBits && bpp != 32) return false;

  out.width = width;
  out.height = height;
  out.hotX = std::clamp(entry.hotX, 0, width - 1);
  out.hotY = std::clamp(entry.hotY, 0, height - 1);
  out.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = xorBits + xorStride * static_cast<size_t>(height - 1 - y);
    uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      uint8_t b = 0, g = 0, rr = 0, a = 255;
      if (bpp == 32) {
        b = row[x * 4];
        g = row[x * 4 + 1];
        rr = row[x * 4 + 2];
        a = row[x * 4 + 3];
        anyAlpha = anyAlpha || a != 0;
      } else if (bpp == 24) {
        b = row[x * 3];
        g = row[x * 3 + 1];
        rr = row[x * 3 + 2];
      } else {
        const size_t bit = static_cast<size_t>(x) * bpp;
        const uint8_t byte = row[bit / 8];
        const unsigned shift = 8 - bpp - static_cast<unsigned>(bit % 8);
        const size_t index = (byte >> shift) & ((1u << bpp) - 1);
        if (index < paletteCount) {
          b = palette[index * 4];
          g = palette[index * 4 + 1];
          rr = palette[index * 4 + 2];
        }
      }
      dst[x * 4] = b;
      dst[x * 4 + 1] = g;
      dst[x * 4 + 2] = rr;
      dst[x * 4 + 3] = a;
    }
  }
  if (bpp == 32 && anyAlpha) return true;
  if (!andBits) {
    return true;  // 32-bit, no alpha and no mask: opaque
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = andBits + andStride * static_cast<size_t>(height - 1 - y);
    uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
      uint8_t* p = dst + x * 4;
      // AND 1 with colour 0 is see-through; AND 1 with a colour inverts the screen, which a
      // colour cursor cannot do: it shows as the colour.
      if (transparent && p[0] == 0 && p[1] == 0 && p[2] == 0) {
        p[3] = 0;
      } else {
        p[3] = 255;
      }
    }
  }
  return true;
}

// An icon or cursor file (type 1 or 2); the image nearest 32 x 32 with the most colours.
bool ParseIconFile(const uint8_t* data, size_t size, CursorImage& out) {
  ByteReader r(data, size);
  const uint16_t reserved = r.u16();
  const uint16_t type = r.u16();
  const uint16_t count = r.u16();
  if (!r.ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
  std::vector<DirEntry> entries;
  for (uint16_t i = 0; i < count; ++i) {
    DirEntry e{};
    e.width = r.u8();
    e.height = r.u8();
    r.u8();  // colour count
    r.u8();
    const uint16_t planesOrHotX = r.u16();
    const uint16_t bitsOrHotY = r.u16();
    e.hotX = type == 2 ? planesOrHotX : 0;
    e.hotY = type == 2 ? bitsOrHotY : 0;
    e.size = r.u32();
    e.offset = r.u32();
    if (!r.ok()) return false;
    if (e.width == 0) e.width = 256;
    if (e.height == 0) e.height = 256;
    entries.push_back(e);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    return std::abs(a.width - 32) + std::abs(a.height - 32) < std::abs(b.width - 32) + std::abs(b.height - 32);
  });
  for (const auto& e : entries) {
    if (e.offset > size || e.size > size - e.offset) continue;
    const uint8_t* image = data + e.offset;
    if (e.size >= 8 && image[0] == 0x89 && image[1] == 'P' && image[2] == 'N' && image[3] == 'G') {
      continue;  // PNG-compressed images (large icons) are not used for cursors
    }
    if (DecodeDib(image, e.size, e, out)) return true;
  }
  return false;
}

bool FourCc(const uint8_t* p, const char* tag) { return std::equal(tag, tag + 4, reinterpret_cast<const char*>(p)); }

// An animated cursor: RIFF "ACON" with an "anih" header, a "fram" list of icon files and optional
// "rate" and "seq " tables. Frames come out in display order.
bool ParseAni(const uint8_t* data, size_t size, std::vector<CursorImage>& frames, std::vector<uint32_t>& times) {
  ByteReader r(data, size);
  const uint8_t* riff = r.span(4);
  const uint32_t riffSize = r.u32();
  const uint8_t* acon = r.span(4);
  if (!riff || !acon || !FourCc(riff, "RIFF") || !FourCc(acon, "ACON")) return false;
  const size_t end = std::min(size, static_cast<size_t>(riffSize) + 8);
  uint32_t nFrames = 0, nSteps = 0, jifRate = 0, flags = 0;
  bool haveHeader = false;
  std::vector<CursorImage> images;
  std::vector<uint32_t> rates;
  std::vector<uint32_t> sequence;
  while (r.pos() + 8 <= end) {
    const uint8_t* tag = r.span(4);
    const uint32_t chunkSize = r.u32();
    if (!r.ok() || chunkSize > end - r.pos()) return false;
    const size_t chunkStart = r.pos();
    if (FourCc(tag, "anih")) {
      ByteReader h(data + chunkStart, chunkSize);
      h.u32();
      nFrames = h.u32();
      nSteps = h.u32();
      h.skip(16);
      jifRate = h.u32();
      flags = h.u32();
      if (!h.ok()) return false;
      haveHeader = true;
    } else if (FourCc(tag, "rate") || FourCc(tag, "seq ")) {
      auto& table = FourCc(tag, "rate") ? rates : sequence;
      ByteReader t(data + chunkStart, chunkSize);
      while (t.remaining() >= 4) table.push_back(t.u32());
    } else if (FourCc(tag, "LIST") && chunkSize >= 4 && FourCc(data + chunkStart, "fram")) {
      ByteReader l(data + chunkStart + 4, chunkSize - 4);
      while (l.remaining() >= 8) {
        const uint8_t* sub = l.span(4);
        const uint32_t subSize = l.u32();
        if (!l.ok() || subSize > l.remaining()) return false;
        if (FourCc(sub, "icon")) {
          CursorImage img;
          if (!ParseIconFile(l.data() + l.pos(), subSize, img)) return false;
          images.push_back(std::move(img));
        }
        l.skip(subSize + (subSize & 1));
        if (!l.ok()) break;
      }
    }
    if (!r.seek(chunkStart + chunkSize + (chunkSize & 1)) && chunkStart + chunkSize != end) {
      break;
    }
    if (!r.ok()) break;
  }
  // Raw frames (no icon flag) are not used by cursor files in practice.
  if (!haveHeader || !(flags & 1) || images.empty()) return false;
  if (nFrames == 0 || nFrames > images.size()) nFrames = static_cast<uint32_t>(images.size());
  if (nSteps == 0) nSteps = nFrames;
  if (nSteps > 4096) return false;
  const bool sequenced = (flags & 2) && sequence.size() >= nSteps;
  size_t totalBytes = 0;
  for (uint32_t step = 0; step < nSteps; ++step) {
    const uint32_t index = sequenced ? sequence[step] : step;
    if (index >= nFrames) return false;
    totalBytes += images[index].pixels.size();
    if (totalBytes > kMaxAnimationBytes) return false;
  }
  for (uint32_t step = 0; step < nSteps; ++step) {
    const uint32_t index = sequenced ? sequence[step] : step;
    frames.push_back(images[index]);
    const uint64_t jiffies = step < rates.size() ? rates[step] : jifRate;
    times.push_back(static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(1, jiffies) * 1000 / 60, UINT32_MAX)));
  }
  return true;
}

}  // namespace

bool ParseCursorFile(const uint8_t* data, size_t size, std::vector<CursorImage>& frames,
                     std::vector<uint32_t>& frameTimes) {
  frames.clear();
  frameTimes.clear();
  if (!data || size < 6) return false;
  if (size >= 12 && FourCc(data, "RIFF")) {
    if (ParseAni(data, size, frames, frameTimes)) return true;
    frames.clear();
    frameTimes.clear();
    return false;
  }
  CursorImage img;
  if (!ParseIconFile(data, size, img)) return false;
  frames.push_back(std::move(img));
  frameTimes.push_back(0);
  return true;
}

}  // namespace plat
