// Picture formats: GGP (plain and keyed, cells), PNG (kinds, damage), GGD "256G" (LZSS), and the
// writers in tools/pictures agreeing with the decoder.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/byte_io.h"
#include "graphics/picture_decoder.h"
#include "graphics/surface.h"
#include "tools/pictures/pic_writer.h"

namespace {

qvpic::Image Sample(int w, int h, bool translucent) {
  qvpic::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.At(x, y);
      p[0] = static_cast<uint8_t>(x * 7);       // blue
      p[1] = static_cast<uint8_t>(y * 11);      // green
      p[2] = static_cast<uint8_t>(x + 3 * y);   // red
      p[3] = translucent ? static_cast<uint8_t>((x * y) & 0xFF) : 255;
    }
  return img;
}

// The surface holds exactly the picture: B, G, R, fourth byte, and the plane.
void ExpectPicture(const CSurface& s, const qvpic::Image& img, bool alpha) {
  ASSERT_EQ(s.BitsPerPixel(), 32);
  ASSERT_EQ(s.Width(), img.width);
  ASSERT_EQ(s.Height(), img.height);
  ASSERT_TRUE(s.HasAlphaPlane());
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = s.Row(y) + 4 * x;
      const uint8_t* q = img.At(x, y);
      ASSERT_EQ(p[0], q[0]) << x << "," << y;
      ASSERT_EQ(p[1], q[1]);
      ASSERT_EQ(p[2], q[2]);
      const uint8_t a = alpha ? q[3] : 255;
      ASSERT_EQ(p[3], a);
      ASSERT_EQ(s.AlphaPlane()[y * img.width + x], a);
    }
}

const CPictureDecoder kDecoder;

TEST(PictureDecoder, PngRgbAndRgba) {
  const auto rgb = Sample(13, 7, false);
  auto s = kDecoder.DecodePng(qvpic::EncodePng(rgb, false).data(), qvpic::EncodePng(rgb, false).size());
  ASSERT_TRUE(s);
  ExpectPicture(*s, rgb, false);
  EXPECT_EQ(s->CellCount(), 0);
  EXPECT_TRUE(s->PictureName().empty());

  const auto rgba = Sample(9, 5, true);
  const auto png = qvpic::EncodePng(rgba, true);
  s = kDecoder.DecodePng(png.data(), png.size());
  ASSERT_TRUE(s);
  ExpectPicture(*s, rgba, true);
}

TEST(PictureDecoder, GgpPlainKeyedAndCells) {
  const auto img = Sample(17, 6, true);
  const auto png = qvpic::EncodePng(img, true);
  qvpic::GgpOptions plain;
  plain.cells = {{1, 2, 3, 4, 5, 6}, {-7, 8, 0, 0, 17, 6}, {100, 200, 1, 1, 2, 2}};
  auto file = qvpic::WriteGgp(png, plain);
  auto s = kDecoder.DecodeGgp(file.data(), file.size());
  ASSERT_TRUE(s);
  ExpectPicture(*s, img, true);
  ASSERT_EQ(s->CellCount(), 3);
  // Cell number i is table entry i.
  EXPECT_EQ(s->Cell(0)->destX, 1);
  EXPECT_EQ(s->Cell(0)->height, 6);
  EXPECT_EQ(s->Cell(1)->destX, -7);
  EXPECT_EQ(s->Cell(1)->width, 17);
  EXPECT_EQ(s->Cell(2)->destY, 200);

  qvpic::GgpOptions keyed = plain;
  keyed.scrambled = true;
  file = qvpic::WriteGgp(png, keyed);
  EXPECT_NE(std::memcmp(file.data() + 36, png.data(), 8), 0);  // really scrambled
  const std::vector<uint8_t> before = file;
  for (int round = 0; round < 2; ++round) {  // the same buffer decodes the same way twice
    s = kDecoder.DecodeGgp(file.data(), file.size());
    ASSERT_TRUE(s);
    ExpectPicture(*s, img, true);
    EXPECT_EQ(s->CellCount(), 3);
  }
  EXPECT_EQ(file, before);  // and is left as it was
}

TEST(PictureDecoder, GgpCellTableLimits) {
  const auto png = qvpic::EncodePng(Sample(4, 4, false), false);
  qvpic::GgpOptions many;
  many.cells.resize(600);
  for (int i = 0; i < 600; ++i) many.cells[i].srcX = static_cast<int16_t>(i);
  auto file = qvpic::WriteGgp(png, many);
  auto s = kDecoder.DecodeGgp(file.data(), file.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->CellCount(), 512);
  EXPECT_EQ(s->Cell(511)->srcX, 511);

  qvpic::GgpOptions noFlag;
  noFlag.cells.resize(3);
  noFlag.cellFlag = false;
  file = qvpic::WriteGgp(png, noFlag);
  s = kDecoder.DecodeGgp(file.data(), file.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->CellCount(), 0);  // a table without the flag is not read
}

void PatchU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(PictureDecoder, GgpBadHeadersYieldNothing) {
  const auto png = qvpic::EncodePng(Sample(4, 4, false), false);
  qvpic::GgpOptions opt;
  opt.scrambled = true;
  opt.cells.resize(2);
  const auto good = qvpic::WriteGgp(png, opt);
  struct Case {
    const char* what;
    size_t field;
    uint32_t value;
  } cases[] = {
      {"png offset past end", 20, static_cast<uint32_t>(good.size())},
      {"png length past end", 24, static_cast<uint32_t>(good.size())},
      {"png offset+length wraps 32 bits", 20, 0xFFFFFFF0u},
      {"png length zero", 24, 0},
      {"cell offset past end", 28, static_cast<uint32_t>(good.size() - 10)},
      {"cell length huge", 32, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    auto f = good;
    PatchU32(f, c.field, c.value);
    EXPECT_FALSE(kDecoder.DecodeGgp(f.data(), f.size())) << c.what;
  }
  for (size_t n : {size_t{0}, size_t{7}, size_t{8}, size_t{35}, good.size() / 2, good.size() - 1}) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_FALSE(kDecoder.DecodeGgp(cut.data(), cut.size())) << "truncated to " << n;
  }
  EXPECT_FALSE(kDecoder.DecodeGgp(nullptr, 100));
  auto f = good;
  f[0] = 'X';
  EXPECT_FALSE(kDecoder.DecodeGgp(f.data(), f.size()));
  // Not a GGP but a PNG: the GGP decoder refuses and the PNG decoder takes it.
  EXPECT_FALSE(kDecoder.DecodeGgp(png.data(), png.size()));
  EXPECT_TRUE(kDecoder.DecodePng(png.data(), png.size()));
}

qvpic::RawPng Raw(int colorType, int depth, bool interlaced, int w = 6, int h = 5) {
  qvpic::RawPng r;
  r.width = w;
  r.height = h;
  r.colorType = colorType;
  r.bitDepth = depth;
  r.interlaced = interlaced;
  const int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
  const size_t rowBytes = (static_cast<size_t>(w) * channels * depth + 7) / 8;
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> row(rowBytes);
    for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(y * 40 + i * 3);
    r.rows.push_back(row);
  }
  if (colorType == 3) {
    for (uint32_t i = 0; i < (1u << depth); ++i) r.palette.push_back(i * 0x010101u);
  }
  return r;
}

TEST(PictureDecoder, PngKindsConvertedOrRefusedNeverOverrun) {
  struct Case {
    const char* what;
    int colorType, depth;
    bool interlaced, decodes;
  } cases[] = {
      {"palette", 3, 8, false, false},  {"palette 2-bit", 3, 2, false, false},
      {"grey 8", 0, 8, false, true},     {"grey 1", 0, 1, false, true},
      {"grey+alpha", 4, 8, false, true}, {"rgb 16", 2, 16, false, true},
      {"rgba 16", 6, 16, false, true},   {"grey 16", 0, 16, false, true},
      {"rgb interlaced", 2, 8, true, true}, {"rgba interlaced 16", 6, 16, true, true},
  };
  for (const Case& c : cases) {
    const auto png = qvpic::EncodePngRaw(Raw(c.colorType, c.depth, c.interlaced));
    ASSERT_FALSE(png.empty()) << c.what;
    auto s = kDecoder.DecodePng(png.data(), png.size());
    EXPECT_EQ(static_cast<bool>(s), c.decodes) << c.what;
    if (s) {
      EXPECT_EQ(s->Width(), 6);
      EXPECT_EQ(s->Height(), 5);
      EXPECT_TRUE(s->HasAlphaPlane());
    }
  }
  // Grey 8 becomes equal blue, green and red.
  const auto grey = qvpic::EncodePngRaw(Raw(0, 8, false));
  auto s = kDecoder.DecodePng(grey.data(), grey.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Row(1)[4 * 2 + 0], 40 + 6);
  EXPECT_EQ(s->Row(1)[4 * 2 + 2], 40 + 6);
  EXPECT_EQ(s->Row(1)[4 * 2 + 3], 255);
  // 16-bit samples keep their high byte.
  const auto deep = qvpic::EncodePngRaw(Raw(2, 16, false));
  s = kDecoder.DecodePng(deep.data(), deep.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Row(0)[2], 0);    // red = row byte 0
  EXPECT_EQ(s->Row(0)[1], 6);    // green = row byte 2
  EXPECT_EQ(s->Row(0)[0], 12);   // blue = row byte 4
}

TEST(PictureDecoder, DamagedPngsYieldNothing) {
  const auto png = qvpic::EncodePng(Sample(20, 20, true), true);
  for (size_t n : {size_t{0}, size_t{8}, size_t{30}, png.size() / 2, png.size() - 12, png.size() - 1}) {
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_FALSE(kDecoder.DecodePng(cut.data(), cut.size())) << "truncated to " << n;
  }
  auto crc = png;
  crc[40] ^= 0x55;  // inside the image data chunk: its CRC no longer matches
  EXPECT_FALSE(kDecoder.DecodePng(crc.data(), crc.size()));
  auto sig = png;
  sig[1] = 'Q';
  EXPECT_FALSE(kDecoder.DecodePng(sig.data(), sig.size()));
}

TEST(PictureDecoder, PngSizesThatCannotBeHeldAreRefused) {
  // A real header chunk declaring 30000 x 30000 (beyond what the program holds): refused before
  // any allocation, and a zero width is refused by libpng itself. 8192 x 8192 could be held, but
  // not from a stream of a few dozen bytes: refused before its 256 MB are allocated.
  for (auto [w, h] :
       std::vector<std::pair<uint32_t, uint32_t>>{{30000, 30000}, {40000, 1}, {0, 5}, {8192, 8192}}) {
    auto png = qvpic::EncodePng(Sample(2, 2, false), false);
    // IHDR data starts at byte 16: width, height (big-endian); fix its CRC afterwards.
    for (int i = 0; i < 4; ++i) {
      png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
      png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
      crc ^= png[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(kDecoder.DecodePng(png.data(), png.size())) << w << "x" << h;
  }
}

TEST(PictureDecoder, PngCompressedAsFarAsDeflateGoesStillDecodes) {
  // One colour compresses close to deflate's limit; the plausibility bound must let it through.
  const qvpic::Image img(1024, 1024, 0xFF000000);
  const auto png = qvpic::EncodePng(img, false);
  auto s = kDecoder.DecodePng(png.data(), png.size());
  ASSERT_TRUE(s) << png.size() << " bytes";
  EXPECT_EQ(s->Width(), 1024);
}

std::vector<uint32_t> TestPalette() {
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
  return p;
}

std::vector<uint8_t> Indices(int w, int h) {
  const int stride = qvpic::GgdStride(w);
  std::vector<uint8_t> v(static_cast<size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(x * 16 + y);
  return v;
}

TEST(PictureDecoder, GgdRoundTripStridesAndHeightSign) {
  for (int w : {1, 3, 4, 5, 13}) {
    for (int sign : {1, -1}) {
      const int h = 4;
      const auto idx = Indices(w, h);
      const auto file = qvpic::WriteGgd(w, sign * h, TestPalette(), idx);
      auto s = kDecoder.DecodeGgd(file.data(), file.size());
      ASSERT_TRUE(s) << w;
      EXPECT_EQ(s->BitsPerPixel(), 8);
      EXPECT_EQ(s->Width(), w);
      EXPECT_EQ(s->Height(), h);
      for (int y = 0; y < h; ++y)  // the first stored row is the top row either way
        for (int x = 0; x < w; ++x) ASSERT_EQ(s->Row(y)[x], idx[y * qvpic::GgdStride(w) + x]);
      EXPECT_EQ(s->Palette()[200].red, 200);
      EXPECT_EQ(s->Palette()[200].green, 55);
      EXPECT_EQ(s->Palette()[200].blue, 100);
      EXPECT_EQ(s->Palette()[200].reserved, 0);
    }
  }
}

// A hand-made body: the header of a w x h picture followed by the given LZSS stream.
std::vector<uint8_t> GgdWith(int32_t w, int32_t h, const std::vector<uint8_t>& stream,
                             const char* tag = "256G") {
  ByteWriter bw;
  for (int i = 0; i < 4; ++i) bw.u8(static_cast<uint8_t>(~tag[i]));
  bw.u32(40);
  bw.i32(w);
  bw.i32(h);
  bw.zeros(28);
  bw.zeros(1024);
  bw.u32(0);
  bw.bytes(stream.data(), stream.size());
  return bw.bytes();
}

TEST(PictureDecoder, LzssReferences) {
  // Flags 0b11111110 read from bit 0: a reference first, then literals. The ring starts at 4078
  // holding zeros: the reference to 4078, length 3, gives 0 0 0; then 'A'..'G'.
  // A second group: a reference back to the 'A' at ring 4081, length 18 (0x0F + 3), running past
  // the end of a 4 x 5 picture (20 bytes): output stops at the last pixel byte.
  std::vector<uint8_t> stream = {0xFE, 0xEE, 0xF0, 'A', 'B', 'C', 'D', 'E', 'F', 'G',
                                 0x00, 0xF1, 0xFF};
  auto file = GgdWith(4, 5, stream);
  auto s = kDecoder.DecodeGgd(file.data(), file.size());
  ASSERT_TRUE(s);
  const uint8_t expect[20] = {0, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G',
                              'A', 'B', 'C', 'D', 'E', 'F', 'G', 'A', 'B', 'C'};
  EXPECT_EQ(std::memcmp(s->Pixels(), expect, 20), 0);
}

TEST(PictureDecoder, GgdBadInputYieldsNothing) {
  const auto idx = Indices(8, 8);
  const auto good = qvpic::WriteGgd(8, 8, TestPalette(), idx);
  ASSERT_TRUE(kDecoder.DecodeGgd(good.data(), good.size()));
  for (const char* tag : {"FULL", "HIGH", "256g"}) {
    const auto f = GgdWith(1, 1, {0xFF, 1}, tag);
    EXPECT_FALSE(kDecoder.DecodeGgd(f.data(), f.size())) << tag;
  }
  EXPECT_EQ(CPictureDecoder::GgdKindOf(GgdWith(1, 1, {}, "FULL").data()), GgdKindFull);
  EXPECT_EQ(CPictureDecoder::GgdKindOf(GgdWith(1, 1, {}, "HIGH").data()), GgdKindOther);
  for (size_t n : {size_t{0}, size_t{3}, size_t{4}, size_t{100}, size_t{1071}, good.size() - 1}) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_FALSE(kDecoder.DecodeGgd(cut.data(), cut.size())) << "truncated to " << n;
  }
  const std::vector<uint8_t> lots(64, 0xFF);
  for (auto [w, h] : std::vector<std::pair<int32_t, int32_t>>{
           {0, 4}, {-4, 4}, {4, 0}, {4, INT32_MIN}, {INT32_MAX, 1}, {30000, 30000}, {8192, 8192}}) {
    auto f = GgdWith(w, h, lots);
    EXPECT_FALSE(kDecoder.DecodeGgd(f.data(), f.size())) << w << "x" << h;
  }
  // The densest stream there is (a flag byte, eight 18-byte references) still fills 12 x 12.
  std::vector<uint8_t> dense = {0x00};
  for (int i = 0; i < 8; ++i) dense.insert(dense.end(), {0x00, 0x0F});
  const auto d = GgdWith(12, 12, dense);
  EXPECT_TRUE(kDecoder.DecodeGgd(d.data(), d.size()));
}

}  // namespace
