/*
 * Converts a BGRA picture to packed RGB in memory and has libpng write it to a file. Argument
 * checks and conversion come before the file is opened, so rejected input leaves an existing file
 * untouched. The vectors stay in the outer function because a libpng error leaves the inner one by
 * longjmp.
 */
#include "app/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {
// libpng reports errors by longjmp; nothing with a destructor may live in this frame.
bool WriteRows(FILE* f, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in the libpng calls below returns here with a nonzero value; the caller still owns
  // and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool WriteCanvasPng(const std::string& file, const uint8_t* pixels, int width, int height, int pitch) {
  if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pixels + static_cast<size_t>(y) * pitch;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = src[4 * x + 2];
      dst[3 * x + 1] = src[4 * x + 1];
      dst[3 * x + 2] = src[4 * x];
    }
    rows[y] = dst;
  }
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  const bool ok = WriteRows(f, rows.data(), width, height);
  // fclose flushes buffered bytes and can fail on a full disk, so its result counts too.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) std::remove(file.c_str());
  return ok && closed;
}
