/*
 * Checks how stored settings become GameSettings fields and go back to bytes. A music type number
 * is reduced to one kind, a saved window position is applied against a desktop size, and the ten
 * setup bytes are read and written again. These are plain function calls, so no window or backend
 * is set up.
 */
#include <gtest/gtest.h>

#include "core/byte_io.h"
#include "app/user_setup.h"

// The lowest set bit among the first three decides: 6 has bit 0 clear and bit 1 set, giving 2.
// With none of them set, as in 0 or 8, the kind is 1.
TEST(UserSetup, BgmTypeTestsBitZeroThenOneThenTwo) {
  struct Case {
    long value;
    uint8_t kind;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 4}, {5, 1}, {6, 2}, {8, 1}, {-1, 1}};
  for (const Case& c : cases) EXPECT_EQ(MusicKindFromBgmType(c.value), c.kind) << c.value;
}

// Positions from -630 to 1016 across and -10 to 760 down are kept. Beyond those limits the 800 by
// 600 window is centred: (1024 - 800) / 2 - 2 = 110 and (768 - 600) / 2 - 10 = 74.
TEST(UserSetup, WndPosIsRecentredOnlyWhenOffTheDesktop) {
  struct Case {
    int32_t left, top;
    int32_t wantLeft, wantTop;
  } cases[] = {
      {-630, -10, -630, -10}, {-631, -11, 110, 74}, {1016, 760, 1016, 760}, {1017, 761, 110, 74}, {5, 5, 5, 5},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    w.i32(c.left);
    w.i32(c.top);
    GameSettings s;
    ApplyWndPos(s, w.bytes().data(), 1024, 768);
    EXPECT_EQ(s.WindowLeft, c.wantLeft) << c.left;
    EXPECT_EQ(s.WindowTop, c.wantTop) << c.top;
  }
  // On a desktop smaller than the window the centre is negative (division toward zero).
  ByteWriter w;
  w.i32(-700);
  w.i32(-700);
  GameSettings s;
  // Here -159 / 2 gives -79, so the left edge is -81; rounding down would give -82.
  ApplyWndPos(s, w.bytes().data(), 641, 481);
  EXPECT_EQ(s.WindowLeft, (641 - 800) / 2 - 2);
  EXPECT_EQ(s.WindowLeft, -81);
  EXPECT_EQ(s.WindowTop, (481 - 600) / 2 - 10);
}

// Not every byte survives: a first byte of 2 becomes 1, and the second, 99, is ignored on reading
// and written as 0.
TEST(UserSetup, RoundTripsTheTenBytes) {
  const uint8_t in[10] = {2, 99, 0, 1, 7, 10, 20, 30, 5, 0};
  GameSettings s;
  ApplyUserSetup(s, in);
  EXPECT_EQ(s.FullScreen, 1);
  EXPECT_EQ(s.VoiceOn, 0);
  EXPECT_EQ(s.EffectsOn, 1);
  EXPECT_EQ(s.MusicOn, 7);
  EXPECT_EQ(s.VoiceVolume, 10);
  EXPECT_EQ(s.EffectVolume, 20);
  EXPECT_EQ(s.MusicVolume, 30);
  EXPECT_EQ(s.TextDelay, 5);
  EXPECT_EQ(s.TextWithVoice, 0);
  uint8_t out[10];
  MakeUserSetup(s, out);
  const uint8_t want[10] = {1, 0, 0, 1, 7, 10, 20, 30, 5, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], want[i]) << i;
  s.VoiceOn = 0x101;  // switches keep their low byte
  MakeUserSetup(s, out);
  EXPECT_EQ(out[2], 1);
  uint8_t pos[8];
  s.WindowLeft = -2;
  s.WindowTop = 300;
  MakeWndPos(s, pos);
  ByteReader r(pos, 8);
  EXPECT_EQ(r.i32(), -2);
  EXPECT_EQ(r.i32(), 300);
}
