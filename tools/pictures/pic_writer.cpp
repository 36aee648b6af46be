/*
 * Draws pictures in memory and encodes them as PNG, GGP or GGD bytes. An Image holds four bytes a
 * pixel, blue first; the drawing methods set them through PutArgb, and EncodePng reorders them
 * into red-first rows for EncodePngRaw, which drives libpng. WriteGgp wraps PNG bytes that are
 * already encoded in a header with an optional cell table, while WriteGgd takes palette indices
 * and packs them itself. The encoders return byte vectors, which WriteFile saves.
 */
#include "tools/pictures/pic_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_io.h"

namespace qvpic {

namespace {

// Writes byte by byte, so the order does not depend on the host: 0x80112233 is stored as 33 22 11
// 80.
void PutArgb(uint8_t* p, uint32_t argb) {
  p[0] = static_cast<uint8_t>(argb);
  p[1] = static_cast<uint8_t>(argb >> 8);
  p[2] = static_cast<uint8_t>(argb >> 16);
  p[3] = static_cast<uint8_t>(argb >> 24);
}

void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}
// libpng does not allow its error handler to return, so this jumps back to the setjmp in
// EncodePngRaw.
[[noreturn]] void WriteError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void NoWarning(png_structp, png_const_charp) {}

}  // namespace

Image::Image(int32_t w, int32_t h, uint32_t argb) : width(w), height(h) {
  bgra.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (size_t i = 0; i < bgra.size(); i += 4) PutArgb(&bgra[i], argb);
}

void Image::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  // Clips to the image first: x = -2 with w = 5 fills columns 0 to 2, and a rectangle wholly
  // outside gives empty loops.
  const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
  const int32_t x1 = std::min(width, x + w), y1 = std::min(height, y + h);
  for (int32_t j = y0; j < y1; ++j)
    for (int32_t i = x0; i < x1; ++i) PutArgb(At(i, j), argb);
}

void Image::HorizontalGradient(uint32_t fromArgb, uint32_t toArgb) {
  for (int32_t i = 0; i < width; ++i) {
    uint32_t c = 0;
    for (int k = 0; k < 4; ++k) {
      const int a = (fromArgb >> (8 * k)) & 0xFF, b = (toArgb >> (8 * k)) & 0xFF;
      // Dividing by width - 1 makes the last column exactly `toArgb`: 0 to 255 over five columns
      // gives 0, 63, 127, 191, 255. A single column would divide by 0, so it takes `fromArgb`.
      const int v = width > 1 ? a + (b - a) * i / (width - 1) : a;
      c |= static_cast<uint32_t>(v) << (8 * k);
    }
    for (int32_t j = 0; j < height; ++j) PutArgb(At(i, j), c);
  }
}

void Image::Checker(int32_t cell, uint32_t aArgb, uint32_t bArgb) {
  if (cell <= 0) cell = 1;
  for (int32_t j = 0; j < height; ++j)
    for (int32_t i = 0; i < width; ++i) PutArgb(At(i, j), ((i / cell + j / cell) % 2) ? bArgb : aArgb);
}

std::vector<uint8_t> EncodePngRaw(const RawPng& desc) {
  // Everything with a destructor is made before the setjmp, so that a longjmp skips none.
  std::vector<uint8_t> out;
  std::vector<png_color> pal;
  std::vector<png_bytep> rows;
  for (const auto& r : desc.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, WriteError, NoWarning);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 at first and comes back nonzero when WriteError or the row count check jumps
  // here. Header bytes may already be in `out` by then, so it is cleared and failure is an empty
  // result.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return out;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, desc.width, desc.height, desc.bitDepth, desc.colorType,
               desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (desc.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (uint32_t c : desc.palette)
      pal.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                              static_cast<png_byte>(c)});
    if (pal.empty()) pal.push_back(png_color{0, 0, 0});
    png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
  }
  png_write_info(png, info);
  // libpng reads `height` row pointers without knowing how many there are, so a different count
  // must not reach png_write_image.
  if (rows.size() != static_cast<size_t>(desc.height)) png_longjmp(png, 1);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodePng(const Image& image, bool withAlpha) {
  RawPng raw;
  raw.width = image.width;
  raw.height = image.height;
  raw.colorType = withAlpha ? 6 : 2;
  const int channels = withAlpha ? 4 : 3;
  for (int32_t y = 0; y < image.height; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * channels);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      uint8_t* q = &row[static_cast<size_t>(x) * channels];
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      if (withAlpha) q[3] = p[3];
    }
    raw.rows.push_back(std::move(row));
  }
  return EncodePngRaw(raw);
}

bool DecodePngFile(const std::string& path, Image& out) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_BGRA;
  // The size is known only after the header is read. `out` is replaced here, so it changes even
  // when the decoding below fails.
  out = Image(static_cast<int32_t>(img.width), static_cast<int32_t>(img.height));
  if (!png_image_finish_read(&img, nullptr, out.bgra.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  return true;
}

std::vector<uint8_t> WriteGgp(const std::vector<uint8_t>& png, const GgpOptions& options) {
  static const char kMagic[] = "GGPFAIKE";
  // 8 bytes of magic, 4 of flags, 8 for the key and 4 * 4 of offsets and lengths make 36. A
  // 100-byte PNG thus puts the cells at 136.
  const uint32_t pngOffset = 36;
  const uint32_t cellOffset = pngOffset + static_cast<uint32_t>(png.size());
  const uint32_t cellLength = static_cast<uint32_t>(options.cells.size() * 12);
  ByteWriter w;
  w.bytes(kMagic, 8);
  w.u32(!options.cells.empty() && options.cellFlag ? 0x20u : 0u);
  // The key is stored XORed with the magic, so XORing the field with the magic again gives it
  // back.
  for (int i = 0; i < 8; ++i)
    w.u8(options.scrambled ? static_cast<uint8_t>(options.key[i] ^ kMagic[i]) : 0);
  w.u32(pngOffset);
  w.u32(static_cast<uint32_t>(png.size()));
  w.u32(options.cells.empty() ? 0 : cellOffset);
  w.u32(cellLength);
  // The key repeats every 8 bytes counted from the start of the PNG, not of the file: byte 9 uses
  // key[1].
  for (size_t n = 0; n < png.size(); ++n)
    w.u8(options.scrambled ? static_cast<uint8_t>(png[n] ^ options.key[n % 8]) : png[n]);
  for (const Cell& c : options.cells) {
    w.i16(c.destX);
    w.i16(c.destY);
    w.i16(c.srcX);
    w.i16(c.srcY);
    w.i16(c.width);
    w.i16(c.height);
  }
  return w.bytes();
}

int32_t GgdStride(int32_t width) { return width > 0 ? ((width - 1) / 4 + 1) * 4 : 0; }

// Stores without compressing: a control byte of 0xFF marks the next eight bytes as literals. Ten
// bytes become 12: FF, eight bytes, FF, two bytes. The last group may be short under a full
// control byte, so a reader needs the unpacked size to know where to stop; WriteGgd stores it just
// before this data.
std::vector<uint8_t> CompressLzssLiterals(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + size / 8 + 1);
  for (size_t i = 0; i < size; i += 8) {
    out.push_back(0xFF);
    for (size_t k = i; k < std::min(size, i + 8); ++k) out.push_back(data[k]);
  }
  return out;
}

std::vector<uint8_t> WriteGgd(int32_t width, int32_t storedHeight,
                              const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& indices) {
  static const char kTag[] = "256G";
  ByteWriter w;
  for (int i = 0; i < 4; ++i) w.u8(static_cast<uint8_t>(~kTag[i]));
  // The bitmap header: size, width, height, planes, bits, compression, image size, resolution,
  // colours used, colours important.
  w.u32(40);
  w.i32(width);
  w.i32(storedHeight);
  w.u16(1);
  w.u16(8);
  w.u32(0);
  w.u32(static_cast<uint32_t>(indices.size()));
  w.u32(0);
  w.u32(0);
  w.u32(256);
  w.u32(0);
  // The table always has 256 entries: missing ones are written as black and those past 256 are
  // ignored.
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
    w.u8(static_cast<uint8_t>(c));
    w.u8(static_cast<uint8_t>(c >> 8));
    w.u8(static_cast<uint8_t>(c >> 16));
    w.u8(0);
  }
  w.u32(static_cast<uint32_t>(indices.size()));
  const std::vector<uint8_t> packed = CompressLzssLiterals(indices.data(), indices.size());
  w.bytes(packed.data(), packed.size());
  return w.bytes();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it also reports a
  // failure to flush buffered bytes.
  return std::fclose(f) == 0 && ok;
}

}  // namespace qvpic
