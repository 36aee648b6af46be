// The sound of a headless run, as --capture-audio writes it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

// Each char goes through uint8_t first, as a plain char may be signed and a byte such as 0xAC
// would smear ones over the higher bits. The top byte is widened before its shift to stay out of
// int's sign bit.
uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
         (static_cast<uint8_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

TEST(AudioCapture, HeadlessRunWritesTheWholeMixAsWave) {
  e2e::GameEnv g;
  ASSERT_TRUE(g.ok);
  const std::string wav = g.dir / "run.wav";
  const e2e::RunResult r = g.Quorvane({"--headless", "--run-for", "1500", "--capture-audio", wav, g.game});
  ASSERT_FALSE(r.timedOut);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string b = e2e::ReadFile(wav);
  // Fatal on purpose: the header reads below index up to byte 43.
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le16(b, 20), 1) << "PCM";
  EXPECT_EQ(Le16(b, 22), 2) << "stereo";
  EXPECT_EQ(Le32(b, 24), 44100u);
  // 176400 bytes a second: two channels of two bytes make a frame of 4.
  EXPECT_EQ(Le32(b, 28), 44100u * 4);
  EXPECT_EQ(Le16(b, 32), 4);
  EXPECT_EQ(Le16(b, 34), 16);
  EXPECT_EQ(b.substr(36, 4), "data");
  const uint32_t bytes = Le32(b, 40);
  EXPECT_EQ(bytes, b.size() - 44);
  // 1.5 s of the run's clock, and the few milliseconds the run takes to end.
  EXPECT_GE(bytes / 4, 66150u);
  // 4410 frames are 100 ms at 44100 a second, so the upper bound is 70560 frames.
  EXPECT_LE(bytes / 4, 66150u + 4410u);
}

TEST(AudioCapture, NeedsAHeadlessRunAndIsInTheHelp) {
  const e2e::RunResult help = e2e::Run(e2e::QuorvanePath(), {"--help"});
  EXPECT_NE(help.out.find("--capture-audio"), std::string::npos);
  // The refusal has to name the option that is lacking.
  const e2e::RunResult bad = e2e::Run(e2e::QuorvanePath(), {"--capture-audio", "x.wav"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--headless"), std::string::npos);
}

}  // namespace
