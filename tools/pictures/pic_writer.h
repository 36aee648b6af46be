#pragma once
// Writers for the engine's picture files, used by tests, benchmarks and the demo's build:
// PNG (through libpng), GGP (a PNG with an optional key and a cell table) and GGD "256G"
// (256 colours, LZSS with literals only).
//
// Cells: cell number i of a picture is entry i of the GGP's cell table, in the order given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvpic {

// A 32-bit picture, top row first, 4 bytes a pixel: blue, green, red, alpha.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bgra;

  Image() = default;
  Image(int32_t w, int32_t h, uint32_t argb = 0xFF000000);
  uint8_t* At(int32_t x, int32_t y) { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* At(int32_t x, int32_t y) const {
    return &bgra[(static_cast<size_t>(y) * width + x) * 4];
  }
  // A rectangle (cut to the picture) in 0xAARRGGBB.
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
  // A left-to-right blend from one colour to another over the whole picture.
  void HorizontalGradient(uint32_t fromArgb, uint32_t toArgb);
  // Squares of `cell` pixels in two colours.
  void Checker(int32_t cell, uint32_t aArgb, uint32_t bArgb);
};

// PNG of 8 bits a channel: RGBA (colour type 6) with alpha, else RGB (colour type 2).
std::vector<uint8_t> EncodePng(const Image& image, bool withAlpha);

// Any PNG, for fixtures: rows of raw sample bytes as libpng expects them for the colour type and
// depth (16-bit samples big-endian); palette entries as 0xRRGGBB for colour type 3.
struct RawPng {
  int32_t width = 0;
  int32_t height = 0;
  int colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint32_t> palette;
  std::vector<std::vector<uint8_t>> rows;
};
std::vector<uint8_t> EncodePngRaw(const RawPng& png);
// Reads a PNG file into an Image (any kind libpng reads); false on failure.
bool DecodePngFile(const std::string& path, Image& out);

struct Cell {
  int16_t destX = 0;
  int16_t destY = 0;
  int16_t srcX = 0;
  int16_t srcY = 0;
  int16_t width = 0;
  int16_t height = 0;
};

struct GgpOptions {
  bool scrambled = false;
  uint8_t key[8] = {0x5A, 0x13, 0xC7, 0x21, 0x9E, 0x04, 0x6B, 0xF0};  // used when scrambled
  std::vector<Cell> cells;  // written as the table; the cell flag is set when not empty
  bool cellFlag = true;     // false writes a table without the flag (a fixture case)
};
// The GGP file: 36-byte header, the PNG, then the cell table.
std::vector<uint8_t> WriteGgp(const std::vector<uint8_t>& png, const GgpOptions& options);

// The GGD "256G" file. indices: height rows of ((width - 1) / 4 + 1) x 4 bytes, top row first;
// storedHeight is written as given (positive or negative; the picture is top row first either
// way). palette: 256 entries as 0xRRGGBB.
std::vector<uint8_t> WriteGgd(int32_t width, int32_t storedHeight,
                              const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& indices);
int32_t GgdStride(int32_t width);
// LZSS of the engine's GGD flavour with literals only (a flag byte of 0xFF before every eight).
std::vector<uint8_t> CompressLzssLiterals(const uint8_t* data, size_t size);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qvpic
