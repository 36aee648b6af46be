/*
 * Checks sound mixing, the headless output and the ADPCM decoders by comparing exact samples, with
 * no sound device involved. The mixer tests create buffers from an AudioMixer, fill and play them,
 * then pull frames with Render, which also moves the play positions, so the order and length of
 * the renders matter. The output tests select the headless backend and set its clock before
 * opening; after that, time passes only through AdvanceTime, and Sync makes the output catch up.
 * The decoder tests read WAV fixtures and compare the result with raw samples stored beside them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/adpcm.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace {

using plat::AudioMixer;
using plat::PcmFormat;

// The output is interleaved stereo: frame i has its left sample at out[2 * i] and its right one at
// out[2 * i + 1]. A second call continues where the first stopped.
std::vector<int16_t> Render(AudioMixer& m, uint32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  m.Render(out.data(), frames);
  return out;
}

// A buffer of mono 16-bit frames holding a constant value.
std::shared_ptr<plat::SoundBuffer> Constant(AudioMixer& m, int16_t value, uint32_t frames, uint32_t rate = 44100) {
  // Buffer sizes and offsets are in bytes, and a mono 16-bit frame takes 2. The buffer is returned
  // stopped, and the caller has to hold on to it to keep it in the mix.
  auto b = m.CreateBuffer(PcmFormat::Make(1, rate, 16), frames * 2);
  std::vector<int16_t> v(frames, value);
  b->Write(0, v.data(), frames * 2);
  return b;
}

// The gain is 10^(volume / 2000): -600 gives 10^-0.3, about 0.501, and -2000 gives 0.1. From
// -10000 down the sound is silent, and values above 0 do not amplify.
TEST(AudioMixer, VolumeIsAttenuationInHundredthsOfADecibel) {
  struct Case {
    int32_t volume;
    double gain;
  } cases[] = {{0, 1.0}, {-600, 0.501}, {-2000, 0.1}, {-10000, 0.0}, {-20000, 0.0}, {500, 1.0}};
  for (const Case& c : cases) {
    AudioMixer m(44100);
    auto b = Constant(m, 20000, 100);
    b->SetVolume(c.volume);
    b->Play(false);
    const auto out = Render(m, 10);
    // The tolerance is 41, which covers the rounding of 0.501 in the table: the exact gain gives
    // 10023.7 against 10020.
    EXPECT_NEAR(out[0], 20000 * c.gain, 20000 * 0.002 + 1) << c.volume;
    EXPECT_EQ(out[0], out[1]) << "mono plays on both sides";
  }
}

TEST(AudioMixer, FormatsAreConvertedToTheOutput) {
  AudioMixer m(44100);
  // 8-bit unsigned stereo: 0xC0 is +64 << 8, 0x40 is -64 << 8.
  auto b8 = m.CreateBuffer(PcmFormat::Make(2, 44100, 8), 200);
  const uint8_t frame8[2] = {0xC0, 0x40};
  for (uint32_t i = 0; i < 100; ++i) b8->Write(i * 2, frame8, 2);
  b8->Play(false);
  auto out = Render(m, 4);
  // Unsigned 8-bit samples are centred on 0x80, so 0xC0 becomes 64 * 256 = 16384 and 0x40 becomes
  // -16384.
  EXPECT_EQ(out[0], 64 * 256);
  EXPECT_EQ(out[1], -64 * 256);
  // Still playing otherwise, this buffer would be added to the ramp below.
  b8->Stop();
  // 22050 Hz played at 44100: every source frame lasts two output frames, halfway values between.
  auto half = m.CreateBuffer(PcmFormat::Make(1, 22050, 16), 8);
  const int16_t ramp[4] = {0, 1000, 2000, 3000};
  half->Write(0, ramp, 8);
  half->Play(false);
  out = Render(m, 8);
  // The last frame has no successor to blend with, so 3000 is held for its second output frame.
  const int16_t expect[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], expect[i]) << i;
  EXPECT_EQ(half->Status(), 0u) << "a one-shot stops at its end";
  // Three channels, 24-bit samples and a rate of zero are each refused with a null buffer.
  EXPECT_EQ(m.CreateBuffer(PcmFormat::Make(3, 44100, 16), 600), nullptr);
  EXPECT_EQ(m.CreateBuffer(PcmFormat::Make(2, 44100, 24), 600), nullptr);
  EXPECT_EQ(m.CreateBuffer(PcmFormat::Make(2, 0, 16), 600), nullptr);
}

TEST(AudioMixer, MixSaturates) {
  AudioMixer m(44100);
  auto a = Constant(m, 30000, 50);
  auto b = Constant(m, 30000, 50);
  auto c = Constant(m, -30000, 50);
  a->Play(false);
  b->Play(false);
  auto out = Render(m, 2);
  EXPECT_EQ(out[0], 32767);
  c->Play(false);
  out = Render(m, 2);
  // The sum is clipped only after all buffers are added: 60000 - 30000 = 30000. Clipping after
  // each addition would give 32767 - 30000 = 2767.
  EXPECT_EQ(out[0], 30000);
}

TEST(AudioMixer, LoopsPositionsAndOneShots) {
  AudioMixer m(44100);
  auto b = m.CreateBuffer(PcmFormat::Make(1, 44100, 16), 8);
  const int16_t v[4] = {1, 2, 3, 4};
  b->Write(0, v, 8);
  b->Play(true);
  auto out = Render(m, 10);
  const int16_t looped[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], looped[i]);
  uint32_t play = 0, write = 0;
  b->GetCurrentPosition(&play, &write);
  // Ten frames are two passes of four and two frames more, and 2 frames * 2 bytes = 4.
  EXPECT_EQ(play, 4u) << "two frames into the third pass";
  EXPECT_EQ(b->Status(), plat::kSoundPlaying | plat::kSoundLooping);
  // Play on a playing buffer changes only the loop flag: the rest of this pass, then the end.
  b->Play(false);
  out = Render(m, 4);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[2], 4);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(b->Status(), 0u);
  // Stop keeps the position; writing wraps round the end like a lock of two parts.
  const int16_t w[3] = {7, 8, 9};
  // Six bytes from offset 6 of an 8-byte buffer: 7 lands in the last frame, 8 and 9 in the first
  // two. Playing from byte 6 therefore gives 7, 8, 9 and stops at byte 4.
  EXPECT_TRUE(b->Write(6, w, 6));
  b->SetCurrentPosition(6);
  b->Play(true);
  out = Render(m, 3);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[2], 8);
  EXPECT_EQ(out[4], 9);
  b->Stop();
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 4u);
  // An offset at the buffer's end and a length above its size are both refused; only a write that
  // fits the buffer may wrap.
  EXPECT_FALSE(b->Write(8, w, 2));
  EXPECT_FALSE(b->Write(0, w, 10));
}

TEST(AudioMixer, DuplicatesShareSamplesNotState) {
  AudioMixer m(44100);
  auto a = Constant(m, 1000, 100);
  auto d = a->Duplicate();
  d->SetVolume(plat::kVolumeSilent);
  a->Play(false);
  auto out = Render(m, 50);
  // The duplicate's silent volume leaves the original at full level.
  EXPECT_EQ(out[0], 1000);
  d->SetVolume(0);
  d->Play(false);
  out = Render(m, 1);
  EXPECT_EQ(out[0], 2000);
  a.reset();  // the samples live on in the duplicate
  out = Render(m, 1);
  // Releasing the original also takes it out of the mix, so 2000 falls to 1000.
  EXPECT_EQ(out[0], 1000);
}

TEST(AudioMixer, NotificationsSetTheirEventsAsThePositionPasses) {
  AudioMixer m(44100);
  auto b = Constant(m, 1, 400);
  plat::Event first(true), last(true);
  ASSERT_TRUE(b->SetNotificationPositions({{199 * 2, &first}, {399 * 2, &last}}));
  // The buffer is 800 bytes long, so offset 800 is already outside. The refused call leaves the
  // two earlier positions in force.
  EXPECT_FALSE(b->SetNotificationPositions({{800, &first}}));
  b->Play(true);
  // Frames 0 to 198 are played here; the event at byte 398 belongs to frame 199, the single frame
  // rendered next.
  Render(m, 199);
  EXPECT_FALSE(first.IsSet());
  EXPECT_EQ(m.Render(std::vector<int16_t>(2).data(), 1), 1u);
  EXPECT_TRUE(first.IsSet());
  EXPECT_FALSE(last.IsSet());
  first.Reset();
  // Frames 200 to 399 reach the last event, and the 200 frames after them start the loop again and
  // reach frame 199.
  Render(m, 200);
  EXPECT_TRUE(last.IsSet());
  EXPECT_FALSE(first.IsSet());
  Render(m, 200);
  EXPECT_TRUE(first.IsSet()) << "and again on the next pass of the loop";
}

TEST(AudioMixer, FocusRuleSilencesAllButStickyBuffers) {
  AudioMixer m(44100);
  auto effect = Constant(m, 1000, 100);
  auto music = m.CreateBuffer(PcmFormat::Make(1, 44100, 16), 200, plat::SoundFocus::Sticky);
  std::vector<int16_t> v(100, 300);
  music->Write(0, v.data(), 200);
  effect->Play(true);
  music->Play(true);
  EXPECT_EQ(Render(m, 1)[0], 1300);
  m.SetFocus(false);
  // Only the sticky buffer's 300 is left of the 1300 while the focus is away.
  EXPECT_EQ(Render(m, 1)[0], 300);
  EXPECT_EQ(effect->Status() & plat::kSoundPlaying, plat::kSoundPlaying) << "silent, still running";
  m.SetFocus(true);
  EXPECT_EQ(Render(m, 1)[0], 1300);
}

TEST(AudioOutput, HeadlessOutputFollowsTheVirtualClockAndReopens) {
  ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless));
  plat::headless::SetTime(1000);
  // The capture starts before the first open, so its frame 0 is the first frame of the output.
  plat::audio::StartCapture();
  {
    int error = -1;
    auto out = plat::AudioOutput::Open(44100, &error);
    ASSERT_TRUE(out);
    EXPECT_EQ(error, plat::AudioOutput::kOpened);
    EXPECT_FALSE(plat::AudioOutput::Open(44100)) << "one output at a time";
    auto b = Constant(out->Mixer(), 12000, 44100);
    b->Play(false);
    plat::headless::AdvanceTime(100);
    out->Sync();
    EXPECT_EQ(out->ClockMs(), 1100u);
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    // 100 ms at 44100 Hz are 4410 frames of 2 bytes.
    EXPECT_EQ(play, 4410u * 2);
    plat::headless::AdvanceTime(50);
    out->Sync();
  }
  // Closed for 50 ms, then reopened at 22050 Hz.
  plat::headless::AdvanceTime(50);
  // This open can succeed because the first output was destroyed at the end of the block above.
  auto out = plat::AudioOutput::Open(22050);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Rate(), 22050u);
  auto b = Constant(out->Mixer(), -8000, 22050, 22050);
  b->Play(false);
  plat::headless::AdvanceTime(100);
  out->Sync();
  const std::string path = ::testing::TempDir() + "capture.wav";
  ASSERT_TRUE(plat::audio::WriteCapture(path));
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A 44-byte header, then 150 ms open, 50 ms closed and 100 ms reopened: 300 ms * 44.1 = 13230
  // stereo frames of 4 bytes.
  ASSERT_EQ(bytes.size(), 44u + 300 * 441 / 10 * 4);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  auto frame = [&](size_t i) {
    return static_cast<int16_t>(bytes[44 + 4 * i] | (bytes[45 + 4 * i] << 8));
  };
  EXPECT_EQ(frame(0), 12000);
  // The first output ends after 150 ms, or 6615 frames, so 6614 is its last; the second starts at
  // 200 ms, frame 8820.
  EXPECT_EQ(frame(6614), 12000);
  EXPECT_EQ(frame(6616), 0) << "closed";
  EXPECT_EQ(frame(8820), -8000) << "reopened at 22050 Hz, still 44100 Hz in the capture";
  EXPECT_EQ(frame(13229), -8000);
}

// A game that waits for hours with nothing playing: the virtual clock jumps, and the output
// follows it at once instead of mixing hours of silence; a sound started afterwards plays from
// its start.
TEST(AudioOutput, HeadlessOutputPassesALongSilenceAtOnce) {
  ASSERT_TRUE(plat::SelectBackend(plat::BackendKind::Headless));
  plat::headless::SetTime(1000);
  auto out = plat::AudioOutput::Open(44100);
  ASSERT_TRUE(out);
  // A looping buffer of silence plays throughout, as the channel manager's keep-alive does.
  auto quiet = Constant(out->Mixer(), 0, 1000);
  quiet->Play(true);
  plat::headless::AdvanceTime(100000000u);  // about 28 hours
  out->Sync();
  EXPECT_EQ(out->ClockMs(), 100001000u);
  uint32_t quietAt = 0;
  quiet->GetCurrentPosition(&quietAt, nullptr);
  // The count is 4,410,000,000 frames, more than 32 bits hold, hence uint64_t. It is a whole
  // number of 1000-frame loops, which puts the position back at byte 0.
  EXPECT_EQ(quietAt, (uint64_t{100000000} * 441 / 10 % 1000) * 2) << "the loop moved on as if mixed";
  auto b = Constant(out->Mixer(), 12000, 44100);
  b->Play(false);
  plat::headless::AdvanceTime(10);
  out->Sync();
  uint32_t play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 441u * 2);
}

// ---- ADPCM decoders against files made and decoded by another encoder ----

std::vector<uint8_t> ReadFixture(const std::string& name) {
  const char* dir = std::getenv("QV_SOURCE_DIR");
  // A file that cannot be opened gives an empty vector, which the size check in the test stops
  // before any header field is read.
  std::ifstream f(std::string(dir ? dir : ".") + "/tests/platform/audio_fixtures/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Neither reader checks bounds: the caller must know that the two or four bytes exist.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (uint32_t{Le16(b, at + 2)} << 16); }

TEST(Adpcm, DecodesLikeTheReferenceDecoder) {
  for (const char* name : {"ima_mono", "ima_stereo", "ms_mono", "ms_stereo"}) {
    SCOPED_TRACE(name);
    const auto file = ReadFixture(std::string(name) + ".wav");
    const auto raw = ReadFixture(std::string(name) + ".expected.raw");
    ASSERT_GT(file.size(), 60u);
    // These fixtures are laid out fmt, fact, data.
    const uint32_t fmtSize = Le32(file, 16);
    const uint16_t tag = Le16(file, 20), channels = Le16(file, 22), align = Le16(file, 32);
    // The fmt body starts at byte 20, after the 12-byte RIFF header and the chunk's own 8 bytes.
    // The fact chunk takes 12 bytes, its frame count in the last four, and the data chunk follows.
    const size_t fact = 20 + fmtSize;
    const uint32_t frames = Le32(file, fact + 8);
    const size_t data = fact + 12;
    const uint32_t dataSize = Le32(file, data + 4);
    std::vector<int16_t> pcm;
    const uint8_t* body = file.data() + data + 8;
    if (tag == plat::kWaveTagImaAdpcm) {
      ASSERT_TRUE(plat::DecodeImaAdpcm(body, dataSize, channels, align, frames, pcm));
    } else {
      // The coefficient bytes follow the 18 fixed bytes of the fmt body: 20 + 18 = 38, with
      // fmtSize - 18 of them.
      ASSERT_TRUE(plat::DecodeMsAdpcm(body, dataSize, channels, align, file.data() + 38, fmtSize - 18, frames, pcm));
    }
    ASSERT_EQ(pcm.size(), size_t{frames} * channels);
    for (size_t i = 0; i < pcm.size(); ++i) {
      const int16_t want = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
      ASSERT_EQ(pcm[i], want) << "sample " << i;
    }
    // Cut short anywhere: the whole frames it still holds, never more and never a read beyond.
    for (uint32_t cut : {0u, 1u, 7u, 20u, 300u, dataSize - 1}) {
      // A separate copy of exactly the cut length, so that a memory checker can notice a read
      // beyond it.
      std::vector<uint8_t> part(body, body + cut);
      std::vector<int16_t> out;
      if (tag == plat::kWaveTagImaAdpcm)
        plat::DecodeImaAdpcm(part.data(), part.size(), channels, align, frames, out);
      else
        plat::DecodeMsAdpcm(part.data(), part.size(), channels, align, file.data() + 38, fmtSize - 18, frames, out);
      EXPECT_LE(out.size(), pcm.size());
      EXPECT_EQ(out.size() % channels, 0u);
      // What comes out of a cut must be the beginning of the full result, not merely a shorter
      // one.
      for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pcm[i]) << "cut " << cut << " sample " << i;
    }
  }
}

TEST(Adpcm, RefusesLayoutsWithoutRoomForABlockHeader) {
  const uint8_t bytes[64] = {};
  std::vector<int16_t> out;
  EXPECT_FALSE(plat::DecodeImaAdpcm(bytes, 64, 1, 0, 0, out));
  // A stereo IMA header takes 4 bytes per channel, so 8 leaves no room for samples. A mono MS
  // header takes 7, so 6 is too small. Nine and three channels are refused although their blocks
  // have room.
  EXPECT_FALSE(plat::DecodeImaAdpcm(bytes, 64, 2, 8, 0, out));
  EXPECT_FALSE(plat::DecodeImaAdpcm(bytes, 64, 0, 36, 0, out));
  EXPECT_FALSE(plat::DecodeImaAdpcm(bytes, 64, 9, 256, 0, out));
  EXPECT_FALSE(plat::DecodeMsAdpcm(bytes, 64, 1, 6, nullptr, 0, 0, out));
  EXPECT_FALSE(plat::DecodeMsAdpcm(bytes, 64, 3, 256, nullptr, 0, 0, out));
  // An odd block align is a layout like any other: whole blocks decode.
  EXPECT_TRUE(plat::DecodeImaAdpcm(bytes, 64, 1, 37, 0, out));
  // The first block has 33 bytes after its 4-byte header, of which 8 whole words count: 1 + 64
  // samples. The 27 bytes left hold 5 words: 1 + 40. The frame count of 0 sets no limit.
  EXPECT_EQ(out.size(), 65u + 41u);
  // A "fact" count far beyond the data asks for no more than the blocks hold.
  EXPECT_TRUE(plat::DecodeMsAdpcm(bytes, 64, 1, 64, nullptr, 0, 0xFFFFFFFFu, out));
  // The header gives 2 samples and the other 57 bytes two each: 2 + 114 = 116. The earlier
  // contents of out are replaced, not added to.
  EXPECT_EQ(out.size(), 116u);
}

}  // namespace
