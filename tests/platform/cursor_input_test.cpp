#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/byte_io.h"
#include "platform/cursor.h"
#include "platform/input.h"

namespace {

// A cursor file with one 4 x 4 image. bpp 32: pixel (x, y) is blue x*40, green y*40, alpha 255
// except (0, 0) transparent. bpp 1: palette black/white, a checkerboard, the top row masked out.
// side (32-bit only) makes a larger square image with the same pattern.
std::vector<uint8_t> MakeCur(int bpp, int hotX, int hotY, int side = 4) {
  const int w = bpp == 32 ? side : 4, h = w;
  ByteWriter img;
  img.u32(40);
  img.i32(w);
  img.i32(h * 2);
  img.u16(1);
  img.u16(static_cast<uint16_t>(bpp));
  img.u32(0);
  img.zeros(20);
  if (bpp == 1) {
    img.u32(0x00000000);
    img.u32(0x00FFFFFF);
  }
  for (int row = h - 1; row >= 0; --row) {  // bottom-up
    if (bpp == 32) {
      for (int x = 0; x < w; ++x) {
        img.u8(static_cast<uint8_t>(x * 40));
        img.u8(static_cast<uint8_t>(row * 40));
        img.u8(7);
        img.u8(x == 0 && row == 0 ? 0 : 255);
      }
    } else {
      img.u8(row % 2 ? 0x50 : 0xA0);  // 4 bits used
      img.zeros(3);
    }
  }
  const int andStride = (w + 31) / 32 * 4;
  for (int row = h - 1; row >= 0; --row) {
    img.u8(row == 0 ? 0xF0 : 0x00);
    img.zeros(static_cast<size_t>(andStride - 1));
  }
  ByteWriter f;
  f.u16(0);
  f.u16(2);
  f.u16(1);
  f.u8(static_cast<uint8_t>(w));  // 256 is written as 0
  f.u8(static_cast<uint8_t>(h));
  f.u8(0);
  f.u8(0);
  f.u16(static_cast<uint16_t>(hotX));
  f.u16(static_cast<uint16_t>(hotY));
  f.u32(static_cast<uint32_t>(img.bytes().size()));
  f.u32(22);
  f.bytes(img.bytes().data(), img.bytes().size());
  return f.bytes();
}

void Chunk(ByteWriter& w, const char* tag, const std::vector<uint8_t>& body) {
  w.bytes(tag, 4);
  w.u32(static_cast<uint32_t>(body.size()));
  w.bytes(body.data(), body.size());
  if (body.size() & 1) w.u8(0);
}

// Two frames shown in the order 1, 0, 1 at 60, 30 and 3 jiffies; or, given a sequence, that
// many steps of frame 0 (of side x side pixels) at a rate of `rate` jiffies each.
std::vector<uint8_t> MakeAni(uint32_t repeatSteps = 0, int side = 4, uint32_t repeatRate = 1) {
  ByteWriter anih;
  anih.u32(36);
  anih.u32(2);  // frames
  anih.u32(repeatSteps ? repeatSteps : 3);  // steps
  anih.zeros(16);
  anih.u32(6);  // default 6 jiffies
  anih.u32(3);  // icon frames, with a sequence
  ByteWriter seq;
  ByteWriter rate;
  if (repeatSteps) {
    for (uint32_t i = 0; i < repeatSteps; ++i) {
      seq.u32(0);
      rate.u32(repeatRate);
    }
  } else {
    seq.u32(1);
    seq.u32(0);
    seq.u32(1);
    rate.u32(60);
    rate.u32(30);
    rate.u32(3);
  }
  ByteWriter fram;
  fram.bytes("fram", 4);
  Chunk(fram, "icon", MakeCur(32, 1, 1, side));
  Chunk(fram, "icon", MakeCur(1, 2, 3));
  ByteWriter body;
  body.bytes("ACON", 4);
  Chunk(body, "anih", anih.bytes());
  Chunk(body, "seq ", seq.bytes());
  Chunk(body, "rate", rate.bytes());
  Chunk(body, "LIST", fram.bytes());
  ByteWriter riff;
  riff.bytes("RIFF", 4);
  riff.u32(static_cast<uint32_t>(body.bytes().size()));
  riff.bytes(body.bytes().data(), body.bytes().size());
  return riff.bytes();
}

TEST(CursorFile, DecodesColourAndMaskedImages) {
  std::vector<plat::CursorImage> frames;
  std::vector<uint32_t> times;
  auto cur = MakeCur(32, 2, 9);
  ASSERT_TRUE(plat::ParseCursorFile(cur.data(), cur.size(), frames, times));
  ASSERT_EQ(frames.size(), 1u);
  const auto& a = frames[0];
  EXPECT_EQ(a.width, 4);
  EXPECT_EQ(a.height, 4);
  EXPECT_EQ(a.hotX, 2);
  EXPECT_EQ(a.hotY, 3);  // clamped into the picture
  // Top-down after decoding: pixel (3, 1) has blue 120, green 40.
  const uint8_t* p = &a.pixels[(1 * 4 + 3) * 4];
  EXPECT_EQ(p[0], 120);
  EXPECT_EQ(p[1], 40);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(a.pixels[3], 0);  // (0, 0) alpha from the image

  cur = MakeCur(1, 0, 0);
  ASSERT_TRUE(plat::ParseCursorFile(cur.data(), cur.size(), frames, times));
  const auto& b = frames[0];
  // Row 0 (top) is masked: the black pixels are see-through, the white ones stay.
  EXPECT_EQ(b.pixels[0 * 4 + 3], 255);    // (0,0) white (0xA0: bits 1010)
  EXPECT_EQ(b.pixels[1 * 4 + 3], 0);      // (1,0) black and masked
  EXPECT_EQ(b.pixels[(4 + 1) * 4], 255);  // (1,1) white (0x50: bits 0101)
  EXPECT_EQ(b.pixels[(4 + 0) * 4 + 3], 255);
}

TEST(CursorFile, AnimatedCursorFollowsSequenceAndRates) {
  std::vector<plat::CursorImage> frames;
  std::vector<uint32_t> times;
  const auto ani = MakeAni();
  ASSERT_TRUE(plat::ParseCursorFile(ani.data(), ani.size(), frames, times));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].hotY, 3);  // sequence 1, 0, 1: the 1-bit frame first
  EXPECT_EQ(frames[1].hotY, 1);
  EXPECT_EQ(times, (std::vector<uint32_t>{1000, 500, 50}));

  // Many steps of a small frame are fine, and a huge rate does not wrap round to a short time.
  const auto many = MakeAni(4096, 4, 0xFFFFFFFFu);
  ASSERT_TRUE(plat::ParseCursorFile(many.data(), many.size(), frames, times));
  ASSERT_EQ(frames.size(), 4096u);
  EXPECT_EQ(times[0], 0xFFFFFFFFu);
  // One 256 x 256 frame repeated 4096 times would be a gigabyte from a quarter-megabyte file.
  const auto large = MakeAni(16, 256);
  ASSERT_TRUE(plat::ParseCursorFile(large.data(), large.size(), frames, times));
  EXPECT_EQ(frames[15].width, 256);
  const auto huge = MakeAni(4096, 256);
  EXPECT_FALSE(plat::ParseCursorFile(huge.data(), huge.size(), frames, times));
  EXPECT_TRUE(frames.empty());
}

TEST(CursorFile, DamagedDataIsRefusedAtEveryLength) {
  std::vector<plat::CursorImage> frames;
  std::vector<uint32_t> times;
  for (const auto& file : {MakeCur(32, 0, 0), MakeCur(1, 0, 0), MakeAni()}) {
    for (size_t n = 0; n < file.size(); ++n) {
      EXPECT_FALSE(plat::ParseCursorFile(file.data(), n, frames, times)) << n;
    }
  }
  auto bad = MakeCur(32, 0, 0);
  bad[22 + 4] = 0xFF;  // width 255 + ... -> huge
  bad[22 + 7] = 0x7F;
  EXPECT_FALSE(plat::ParseCursorFile(bad.data(), bad.size(), frames, times));
  auto offset = MakeCur(32, 0, 0);
  offset[18] = 0xF0;  // image offset past the end
  EXPECT_FALSE(plat::ParseCursorFile(offset.data(), offset.size(), frames, times));
  EXPECT_EQ(plat::CursorFromBytes(offset.data(), offset.size()), nullptr);
}

// SDL has no up-arrow cursor: the platform draws it (an arrow pointing up, hotspot at its tip);
// the other system cursors are the system's own.
TEST(SystemCursors, TheUpArrowIsDrawn) {
  const plat::CursorRef up = plat::SystemCursor(plat::SystemCursorKind::UpArrow);
  ASSERT_TRUE(up && up->IsSystem());
  ASSERT_EQ(up->Frames().size(), 1u);
  const plat::CursorImage& img = up->Frames()[0];
  ASSERT_EQ(img.width, 32);
  ASSERT_EQ(img.height, 32);
  auto alpha = [&](int x, int y) { return img.pixels[(static_cast<size_t>(y) * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(img.hotX, img.hotY), 255) << "the hotspot is on the tip";
  EXPECT_EQ(img.hotY, 0);
  // Opaque width per row: growing from the tip into a head, then a narrower shaft, mirrored
  // about the tip's column.
  std::vector<int> widths;
  for (int y = 0; y < 32; ++y) {
    int w = 0;
    for (int x = 0; x < 32; ++x) {
      w += alpha(x, y) != 0;
      const int mirror = 2 * img.hotX - x;
      if (alpha(x, y)) {
        EXPECT_TRUE(mirror >= 0 && mirror < 32 && alpha(mirror, y) != 0) << x << "," << y;
      }
    }
    widths.push_back(w);
  }
  EXPECT_EQ(widths[0], 1);
  EXPECT_GT(widths[8], widths[2]);
  EXPECT_LT(widths[20], widths[8]);
  EXPECT_GT(widths[20], 0);
  for (auto kind : {plat::SystemCursorKind::Arrow, plat::SystemCursorKind::Wait, plat::SystemCursorKind::No}) {
    EXPECT_TRUE(plat::SystemCursor(kind)->Frames().empty());
  }
}

TEST(VirtualKeys, OneTableForAllKeys) {
  struct Case {
    SDL_Keycode sdl;
    int vk;
  };
  const Case cases[] = {
      {SDLK_a, 'A'},        {SDLK_w, 'W'},           {SDLK_0, '0'},         {SDLK_RETURN, plat::VK_RETURN},
      {SDLK_KP_ENTER, plat::VK_RETURN}, {SDLK_ESCAPE, plat::VK_ESCAPE}, {SDLK_SPACE, plat::VK_SPACE},
      {SDLK_LCTRL, plat::VK_CONTROL},   {SDLK_RCTRL, plat::VK_CONTROL}, {SDLK_LSHIFT, plat::VK_SHIFT},
      {SDLK_RALT, plat::VK_MENU},       {SDLK_F1, plat::VK_F1},         {SDLK_F3, plat::VK_F3},
      {SDLK_F4, plat::VK_F4},           {SDLK_F8, plat::VK_F8},         {SDLK_PAGEUP, plat::VK_PRIOR},
      {SDLK_HOME, plat::VK_HOME},       {SDLK_UP, plat::VK_UP},         {SDLK_DOWN, plat::VK_DOWN},
      {SDLK_LEFT, plat::VK_LEFT},       {SDLK_RIGHT, plat::VK_RIGHT},   {SDLK_UNKNOWN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::VirtualKeyFromSdlKeycode(c.sdl), c.vk) << c.sdl;
  EXPECT_EQ(plat::VirtualKeyFromSdlScancode(SDL_SCANCODE_W), 'W');
  EXPECT_EQ(plat::VirtualKeyFromSdlScancode(SDL_SCANCODE_RETURN), plat::VK_RETURN);
  EXPECT_EQ(plat::VirtualKeyFromSdlScancode(SDL_SCANCODE_F8), plat::VK_F8);
  EXPECT_EQ(plat::VirtualKeyFromSdlScancode(SDL_SCANCODE_LCTRL), plat::VK_CONTROL);
  EXPECT_EQ(plat::VirtualKeyFromSdlScancode(9999), 0);
}

}  // namespace
