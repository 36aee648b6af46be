#include "graphics/picture_decoder.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "core/byte_io.h"
#include "data/entry_file.h"
#include "graphics/surface.h"

namespace {

// Deflate's best case (a 258-byte match in two bits) with a little room to spare.
constexpr uint64_t kMostDeflateRatio = 1040;

// What the memory reader works on. Plain data only: it lives across setjmp.
struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  const uint8_t* key;  // 8 bytes XORed over the stream (GGP), or null
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t n) {
  PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // A read past the end of the picture's bytes is an error like any other damage.
  if (n > src->size - src->pos) png_error(png, "read past the end");
  std::memcpy(out, src->data + src->pos, n);
  if (src->key) {
    for (png_size_t i = 0; i < n; ++i) out[i] ^= src->key[(src->pos + i) & 7];
  }
  src->pos += n;
}

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// The PNG decode proper. No object with a destructor lives across the setjmp: the surface and
// the row table are raw pointers released by hand on every way out.
CSurface* DecodePngStream(PngSource* src) {
  if (src->size < 8) return nullptr;
  png_byte sig[8];
  for (int i = 0; i < 8; ++i) sig[i] = src->data[i] ^ (src->key ? src->key[i] : 0);
  if (png_sig_cmp(sig, 0, 8) != 0) return nullptr;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  CSurface* volatile surface = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete surface;
    delete[] rows;
    return nullptr;
  }
  png_set_read_fn(png, src, ReadPngBytes);
  png_set_user_limits(png, plat::Bitmap::kMaxSide, plat::Bitmap::kMaxSide);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  // Palette pictures are refused, and so is anything the program could not hold.
  if (colorType == PNG_COLOR_TYPE_PALETTE || !plat::Bitmap::SizeAllowed(width, height))
    png_longjmp(png, 1);
  // Deflate cannot expand data more than 1032 times, so a stream too short for the picture it
  // declares is refused here, before its surface is allocated: a few dozen bytes must not cost
  // hundreds of megabytes.
  const uint64_t pixelBytes = static_cast<uint64_t>(width) * height * png_get_channels(png, info) *
                              static_cast<uint64_t>(depth) / 8;
  if (pixelBytes / kMostDeflateRatio > src->size) png_longjmp(png, 1);
  // Beyond the 8-bit RGB and RGBA pictures the games use: 16-bit channels are cut to 8, grey
  // becomes RGB, so every row comes out as width x 4 bytes.
  if (depth == 16) png_set_strip_16(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_longjmp(png, 1);

  surface = new (std::nothrow) CSurface();
  if (!surface || !surface->Create32(static_cast<int32_t>(width), static_cast<int32_t>(height)))
    png_longjmp(png, 1);
  rows = new (std::nothrow) png_bytep[height];
  if (!rows) png_longjmp(png, 1);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = surface->Row(static_cast<int32_t>(y));
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  delete[] rows;

  CSurface* result = surface;
  if (!result->CreateAlphaPlane(result->Width(), result->Height(), false)) {
    delete result;
    return nullptr;
  }
  // The plane is the fourth byte: the picture's alpha, or the filler 255.
  uint8_t* plane = result->AlphaPlane();
  for (int32_t y = 0; y < result->Height(); ++y) {
    const uint8_t* p = result->Row(y);
    for (int32_t x = 0; x < result->Width(); ++x) *plane++ = p[4 * x + 3];
  }
  return result;
}

bool RangeInside(uint32_t offset, uint32_t length, size_t size) {
  return static_cast<uint64_t>(offset) + length <= size;
}

}  // namespace

CPictureDecoder::CPictureDecoder() = default;
CPictureDecoder::~CPictureDecoder() = default;

bool CPictureDecoder::ReadGgpHeader(const uint8_t* data, size_t size, GgpHeader& header) {
  if (!data || size < GgpHeader::kSize) return false;
  if (std::memcmp(data, kGgpMagic, 8) != 0) return false;
  ByteReader r(data, size);
  r.skip(8);
  header.flags = r.u32();
  r.read(header.keyField, 8);
  header.pngOffset = r.u32();
  header.pngLength = r.u32();
  header.cellOffset = r.u32();
  header.cellLength = r.u32();
  return r.ok();
}

bool CPictureDecoder::GgpKey(const GgpHeader& header, uint8_t key[8]) {
  bool any = false;
  for (int i = 0; i < 8; ++i) {
    any = any || header.keyField[i] != 0;
    key[i] = header.keyField[i] ^ static_cast<uint8_t>(kGgpMagic[i]);
  }
  return any;
}

std::unique_ptr<CSurface> CPictureDecoder::DecodeGgp(const uint8_t* data, size_t size) const {
  GgpHeader header;
  if (!ReadGgpHeader(data, size, header)) return nullptr;
  if (!RangeInside(header.pngOffset, header.pngLength, size)) return nullptr;
  const bool hasCells = (header.flags & GgpHeader::kFlagCells) != 0;
  if (hasCells && !RangeInside(header.cellOffset, header.cellLength, size)) return nullptr;
  uint8_t key[8];
  const bool scrambled = GgpKey(header, key);
  PngSource src{data + header.pngOffset, header.pngLength, 0, scrambled ? key : nullptr};
  std::unique_ptr<CSurface> surface(DecodePngStream(&src));
  if (!surface) return nullptr;
  if (hasCells) {
    const int32_t count =
        static_cast<int32_t>(std::min<uint32_t>(header.cellLength / 12, CSurface::kMaxCells));
    std::vector<PictureCell> cells(static_cast<size_t>(count));
    ByteReader r(data + header.cellOffset, header.cellLength);
    for (PictureCell& c : cells) {
      c.destX = r.i16();
      c.destY = r.i16();
      c.srcX = r.i16();
      c.srcY = r.i16();
      c.width = r.i16();
      c.height = r.i16();
    }
    surface->SetCells(cells.data(), count);
  }
  return surface;
}

std::unique_ptr<CSurface> CPictureDecoder::DecodePng(const uint8_t* data, size_t size) const {
  if (!data) return nullptr;
  PngSource src{data, size, 0, nullptr};
  return std::unique_ptr<CSurface>(DecodePngStream(&src));
}

GgdKind CPictureDecoder::GgdKindOf(const uint8_t* tag4) {
  char tag[4];
  for (int i = 0; i < 4; ++i) tag[i] = static_cast<char>(~tag4[i]);
  if (std::memcmp(tag, "256G", 4) == 0) return GgdKind256;
  if (std::memcmp(tag, "FULL", 4) == 0) return GgdKindFull;
  return GgdKindOther;  // "HIGH" included: it is never decoded
}

GgdKind CPictureDecoder::ReadGgdKind(CEntryFile& file) {
  uint8_t tag[4];
  if (file.Read(tag, 4) != 4) return GgdKindOther;
  return GgdKindOf(tag);
}

std::unique_ptr<CSurface> CPictureDecoder::DecodeGgd(CEntryFile& file) const {
  if (ReadGgdKind(file) != GgdKind256) return nullptr;
  // The header first; the compressed rows are then read only as far as a picture of that size
  // can need (literals cost 9 bytes for 8), whatever length the entry claims.
  constexpr size_t kStreamStart = kGgdHeaderSize - 4;
  std::vector<uint8_t> body(kStreamStart);
  if (file.Read(body.data(), body.size()) != body.size()) return nullptr;
  ByteReader r(body.data(), body.size());
  r.skip(4);
  const int64_t width = r.i32();
  const int32_t rawHeight = r.i32();
  const int64_t height = rawHeight < 0 ? -static_cast<int64_t>(rawHeight) : rawHeight;
  if (!plat::Bitmap::SizeAllowed(width, height)) return nullptr;
  const uint64_t outSize = static_cast<uint64_t>(plat::Stride8(static_cast<int32_t>(width))) *
                           static_cast<uint64_t>(height);
  const uint64_t most = outSize + outSize / 8 + 16;
  const uint64_t left = file.GetLength() > file.GetPosition() ? file.GetLength() - file.GetPosition() : 0;
  const size_t want = static_cast<size_t>(std::min(most, left));
  body.resize(kStreamStart + want);
  const size_t got = file.Read(body.data() + kStreamStart, want);
  body.resize(kStreamStart + got);
  return DecodeGgd256(body.data(), body.size());
}

std::unique_ptr<CSurface> CPictureDecoder::DecodeGgd(const uint8_t* data, size_t size) const {
  if (!data || size < 4 || GgdKindOf(data) != GgdKind256) return nullptr;
  return DecodeGgd256(data + 4, size - 4);
}

std::unique_ptr<CSurface> CPictureDecoder::DecodeGgd256(const uint8_t* body, size_t size) const {
  // The body: the 40-byte bitmap header, the 1024-byte palette, an unused word, then LZSS.
  constexpr size_t kStreamStart = kGgdHeaderSize - 4;
  if (!body || size < kStreamStart) return nullptr;
  ByteReader r(body, size);
  r.skip(4);
  const int32_t width = r.i32();
  const int32_t rawHeight = r.i32();
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return nullptr;
  const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (!plat::Bitmap::SizeAllowed(width, height)) return nullptr;
  // Rows are stored top row first whatever the sign of the height.
  const size_t outSize = static_cast<size_t>(plat::Stride8(width)) * static_cast<size_t>(height);
  // Eight 18-byte references under one flag byte give at most 144 bytes for 17: a stream too
  // short for the picture is refused before its surface is allocated.
  if (outSize / 9 > size - kStreamStart) return nullptr;
  auto surface = std::make_unique<CSurface>();
  if (!surface->Create8(width, height, body + 40)) return nullptr;
  if (static_cast<size_t>(surface->Stride()) * static_cast<size_t>(height) != outSize) return nullptr;
  if (!DecompressLzss(body + kStreamStart, size - kStreamStart, surface->Pixels(), outSize))
    return nullptr;
  return surface;
}

bool CPictureDecoder::DecompressLzss(const uint8_t* in, size_t inSize, uint8_t* out,
                                     size_t outSize) {
  uint8_t ring[4096] = {};
  uint32_t r = 4078;
  uint32_t flags = 0;
  size_t o = 0, i = 0;
  for (;;) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (o >= outSize) return true;
      if (i >= inSize) return false;
      flags = in[i++] | 0xFF00u;
    }
    if (o >= outSize) return true;
    if (flags & 1) {
      if (i >= inSize) return false;
      const uint8_t c = in[i++];
      out[o++] = c;
      ring[r] = c;
      r = (r + 1) & 4095;
    } else {
      if (inSize - i < 2) return false;
      const uint8_t b0 = in[i++], b1 = in[i++];
      uint32_t pos = b0 | ((b1 & 0xF0u) << 4);
      const uint32_t len = (b1 & 0x0Fu) + 3;
      for (uint32_t k = 0; k < len; ++k) {
        const uint8_t c = ring[pos & 4095];
        if (o < outSize) out[o++] = c;
        ring[r] = c;
        r = (r + 1) & 4095;
        ++pos;
      }
    }
  }
}
