/*
 * Drives the game clock from a settable fake time, so that pausing, resuming, restarting and the
 * wrap of the 32-bit counter are checked without waiting.
 */
#include <gtest/gtest.h>

#include "app/game_clock.h"

namespace {
uint32_t g_fakeTime = 0;
uint32_t FakeTime() { return g_fakeTime; }
}  // namespace

TEST(GameClock, PausedTimeNeverReachesNow) {
  CGameClock c;
  c.SetTimeSource(FakeTime);
  g_fakeTime = 1000;
  c.Start();
  EXPECT_TRUE(c.HighResolution());
  c.Tick();
  EXPECT_EQ(c.Now(), 1000u);
  g_fakeTime = 1500;
  c.SetPaused(true);
  EXPECT_FALSE(c.HighResolution());
  EXPECT_EQ(c.Now(), 1500u);
  g_fakeTime = 9000;
  c.Tick();
  EXPECT_EQ(c.Now(), 1500u);
  c.SetPaused(true);  // pausing twice does nothing
  g_fakeTime = 10000;
  c.SetPaused(false);
  EXPECT_EQ(c.Now(), 1500u);
  c.SetPaused(false);  // and so does resuming twice
  g_fakeTime = 10100;
  c.Tick();
  // The pause from 1500 to 10000 took 8500, and 10100 - 8500 = 1600.
  EXPECT_EQ(c.Now(), 1600u);
  c.Start();
  EXPECT_EQ(c.pausedTotal, 0u);
  EXPECT_EQ(c.Now(), 0u);
}

TEST(GameClock, WrapsLikeThe32BitMillisecondClock) {
  CGameClock c;
  c.SetTimeSource(FakeTime);
  g_fakeTime = 0xFFFFFF00u;
  c.Start();
  c.SetPaused(true);
  g_fakeTime = 0x100;  // the source wrapped while paused
  c.SetPaused(false);
  // Unsigned subtraction survives the wrap: 0x100 - 0xFFFFFF00 is 0x200 modulo 2^32.
  EXPECT_EQ(c.pausedTotal, 0x200u);
  g_fakeTime = 0x110;
  c.Tick();
  EXPECT_EQ(c.Now(), 0xFFFFFF10u);
}
