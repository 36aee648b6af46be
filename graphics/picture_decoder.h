#pragma once
// Turns picture files into surfaces: GGP (a PNG, optionally scrambled with a key stored in the
// file, plus a cell table), plain PNG (through libpng, from memory) and GGD "256G" (a 256-colour
// bitmap compressed with LZSS, used for hit masks).
//
// Every decoder takes the bytes together with their size and checks each offset, length and
// dimension against them before reading; a damaged, truncated or oversized picture yields no
// surface (and no message: the callers decide what the player sees). The caller owns every
// surface returned. A returned surface has an empty picture name and no cells unless the GGP
// supplied them. The decoder holds no state; one is embedded in each picture data set.

#include <cstddef>
#include <cstdint>
#include <memory>

class CSurface;
class CEntryFile;

// The GGP header: magic "GGPFAIKE", flags, an 8-byte key field, the PNG's offset and length, the
// cell table's offset and length (all little-endian, offsets from the start of the file).
struct GgpHeader {
  static constexpr size_t kSize = 36;
  static constexpr uint32_t kFlagCells = 0x20;  // a cell table is present
  uint32_t flags = 0;
  uint8_t keyField[8] = {};
  uint32_t pngOffset = 0;
  uint32_t pngLength = 0;
  uint32_t cellOffset = 0;
  uint32_t cellLength = 0;
};

// Kinds of GGD picture (the tag is stored with every byte inverted).
enum GgdKind : uint8_t { GgdKind256 = 0, GgdKindFull = 2, GgdKindOther = 255 };

class CPictureDecoder {
 public:
  static constexpr char kGgpMagic[9] = "GGPFAIKE";
  static constexpr size_t kGgdHeaderSize = 1072;  // tag, bitmap header, palette, unused word

  CPictureDecoder();
  virtual ~CPictureDecoder();

  // A 32-bit surface with an alpha plane and the GGP's cells, or null (not a GGP, offsets or
  // lengths outside the bytes, the PNG inside cannot be decoded). A scrambled PNG is
  // descrambled as it is read; the bytes themselves are never changed, so decoding them again
  // gives the same picture.
  std::unique_ptr<CSurface> DecodeGgp(const uint8_t* data, size_t size) const;
  // A 32-bit surface with an alpha plane (the PNG's alpha, or 255 everywhere), or null (not a
  // PNG, a palette picture, a libpng error, a size the program cannot hold).
  std::unique_ptr<CSurface> DecodePng(const uint8_t* data, size_t size) const;
  // An 8-bit surface with the file's palette, or null (not "256G", truncated, bad size). Reads
  // the file object from its current position to its end.
  std::unique_ptr<CSurface> DecodeGgd(CEntryFile& file) const;
  std::unique_ptr<CSurface> DecodeGgd(const uint8_t* data, size_t size) const;
  // The kind from the 4-byte tag at the file's current position (advancing past it).
  static GgdKind ReadGgdKind(CEntryFile& file);
  static GgdKind GgdKindOf(const uint8_t* tag4);
  // The 256-colour body that follows the tag: bytes are the file's from offset 4 on.
  std::unique_ptr<CSurface> DecodeGgd256(const uint8_t* body, size_t size) const;

  // Parses the 36-byte header; false when the bytes are too short or lack the magic.
  static bool ReadGgpHeader(const uint8_t* data, size_t size, GgpHeader& header);
  // The 8-byte key from the key field (key[i] = field[i] XOR magic[i]); false when the field is
  // all zero (the PNG is stored plain).
  static bool GgpKey(const GgpHeader& header, uint8_t key[8]);

  // LZSS (4096-byte ring starting at 4078, references of 3..18 bytes) from `in` into exactly
  // `outSize` bytes of `out`. False when the input ends before the output is complete.
  static bool DecompressLzss(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
};
