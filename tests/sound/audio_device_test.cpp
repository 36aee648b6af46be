/*
 * Feeds sound files to the audio device as bytes and checks what reaches the mixer. Most tests
 * build a WAVE from a spec or read a fixture, load it into a channel, then compare the return
 * value and the size of that channel's row 0 buffer; some call the parser directly to see its
 * result code and format record. Damaged input is made by changing single header fields, by
 * rewriting an Ogg page or by cutting files short. The device must be initialised before its sound
 * manager is fetched, which the fixture does for each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/entry_file.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"
#include "tests/sound/sound_fixture.h"

namespace {

using soundtest::MakeWave;
using soundtest::Ramp16;
using soundtest::WaveSpec;

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundtest::HeadlessAt(1000);
    ASSERT_EQ(device.Init(nullptr), AudioReady);
    manager = device.SoundManager();
    ASSERT_NE(manager, nullptr);
  }
  int Load(const std::vector<uint8_t>& bytes, int channel = 1) {
    return device.LoadSoundBytes(bytes.data(), bytes.size(), channel);
  }
  // The channel's sound as the mixer holds it: size and format of row 0.
  uint32_t LoadedBytes(int channel = 1) {
    plat::SoundBuffer* b = manager->ChannelBuffer(0, channel);
    // Zero stands for a channel without a buffer, so tests can check emptiness and size with one
    // call.
    return b ? b->Size() : 0;
  }
  soundtest::TestHost host;
  // The device keeps working with the host it is given here, so the host is declared first and
  // destroyed last.
  CAudioDevice device{&host};
  CSoundManager* manager = nullptr;
};

TEST_F(AudioDeviceTest, PcmDataIsPlayedFrom56BytesIn) {
  WaveSpec s;
  s.data = Ramp16(500);
  ASSERT_EQ(Load(MakeWave(s)), 1);
  // 500 samples are 1000 bytes, and 1000 - 56 = 944. The 56 bytes are 28 samples, and the ramp
  // starts at 1, so index 28 holds 29.
  EXPECT_EQ(LoadedBytes(), 944u);
  EXPECT_NE(manager->ChannelBuffer(3, 1), nullptr) << "with its three duplicates";
  // The first frame heard is sample 28 of the data (value 29).
  manager->SetVolume(1, 255);
  manager->Play(1, false, false);
  int16_t out[2];
  manager->Output()->Mixer().Render(out, 1);
  EXPECT_EQ(out[0], 29);
  // 56 bytes or fewer: nothing, and the channel is left empty.
  s.data = Ramp16(28);
  EXPECT_EQ(Load(MakeWave(s)), 0);
  EXPECT_EQ(LoadedBytes(), 0u);
  // 8-bit stereo and a 16-byte format are taken as they are.
  s = WaveSpec{};
  s.channels = 2;
  s.bits = 8;
  s.blockAlign = 2;
  s.data.assign(200, 0x90);
  EXPECT_EQ(Load(MakeWave(s)), 1);
  EXPECT_EQ(manager->ChannelBuffer(0, 1)->Format().bits, 8);
  // 200 bytes less the same 56: the skip is counted in bytes, whatever the sample format.
  EXPECT_EQ(LoadedBytes(), 144u);
}

TEST_F(AudioDeviceTest, ParseResultsAndTheFormatRecord) {
  WaveParseInfo info;
  // The RIFF size of 12 covers "WAVE" and one empty "data" header, so the layout is sound and just
  // the format is absent.
  const std::vector<uint8_t> noFmt = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0};
  EXPECT_EQ(ParseWaveBytes(noFmt.data(), noFmt.size(), info), WaveParseNoFormat);
  EXPECT_EQ(ParseWaveBytes(nullptr, 0, info), WaveParseBadLayout);
  // Neither RIFF nor a "WAVE" form: no chunk is walked, so there is no "fmt " either.
  const std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint8_t> avi = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
  for (const auto& b : {junk, avi, std::vector<uint8_t>{'R', 'I'}})
    EXPECT_EQ(ParseWaveBytes(b.data(), b.size(), info), WaveParseNoFormat);
  WaveSpec ima;
  ima.tag = 17;
  ima.blockAlign = 36;
  // A mono block of 36 bytes has a 4-byte header holding one sample, then 32 bytes of 4-bit codes:
  // 1 + 64 = 65 samples, the value in extra. Two blocks give 130 samples, or 260 bytes once
  // decoded to 16 bits, with no 56-byte skip.
  ima.bits = 4;
  ima.fmtSize = 20;
  ima.cbSize = 2;
  ima.extra = {65, 0};
  ima.data.assign(72, 0);
  auto bytes = MakeWave(ima);
  EXPECT_EQ(ParseWaveBytes(bytes.data(), bytes.size(), info), WaveParseBadLayout) << "IMA ADPCM without \"fact\"";
  EXPECT_EQ(Load(bytes), 0);
  ima.fact = true;
  ima.factCount = 130;
  bytes = MakeWave(ima);
  ASSERT_EQ(ParseWaveBytes(bytes.data(), bytes.size(), info), WaveParseOk);
  EXPECT_EQ(info.sampleCount, 130);
  EXPECT_EQ(info.dataLength, 72u);
  EXPECT_EQ(Load(bytes), 1);
  EXPECT_EQ(LoadedBytes(), 260u);
  EXPECT_EQ(manager->ChannelBuffer(0, 1)->Format().bits, 16);
  // A 16-byte PCM format is padded to 18 in the parse; PCM without "fact" counts its frames; the
  // first non-empty "data" chunk is the one.
  WaveSpec pcm;
  pcm.data = Ramp16(100);
  bytes = MakeWave(pcm);
  const std::vector<uint8_t> emptyData = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  // Offset 36 is where the real "data" chunk starts: 12 bytes of RIFF header, 8 of chunk header
  // and 16 of format.
  bytes.insert(bytes.begin() + 36, emptyData.begin(), emptyData.end());
  // The form grew by 8 bytes. Its size was 236, so adding to the low byte gives 244 and needs no
  // carry.
  bytes[4] = static_cast<uint8_t>(bytes[4] + 8);
  ASSERT_EQ(ParseWaveBytes(bytes.data(), bytes.size(), info), WaveParseOk);
  EXPECT_EQ(info.format.size(), 18u);
  EXPECT_EQ(info.sampleCount, 100);
  // The parse reports all 200 bytes; the 56 are dropped later, by the load.
  EXPECT_EQ(info.dataLength, 200u);
  EXPECT_EQ(Load(bytes), 1);
  EXPECT_EQ(LoadedBytes(), 144u);
}

TEST_F(AudioDeviceTest, AdpcmFilesLoadAsTheirDecodedPcm) {
  for (const char* name : {"ima_mono", "ima_stereo", "ms_mono", "ms_stereo"}) {
    const auto file = soundtest::ReadFile(std::string("tests/platform/audio_fixtures/") + name + ".wav");
    const auto raw = soundtest::ReadFile(std::string("tests/platform/audio_fixtures/") + name + ".expected.raw");
    ASSERT_FALSE(file.empty()) << name;
    ASSERT_EQ(Load(file), 1) << name;
    const bool stereo = std::strstr(name, "stereo") != nullptr;
    const uint32_t frames = stereo ? 1103 : 2646;
    // Decoded output is 16-bit, so a frame takes 2 bytes in mono and 4 in stereo.
    EXPECT_EQ(LoadedBytes(), frames * (stereo ? 4u : 2u)) << name;
    EXPECT_GE(raw.size(), LoadedBytes());
  }
}

TEST_F(AudioDeviceTest, OggVorbisDecodesWhole) {
  const auto ogg = soundtest::ReadFile("tests/sound/fixtures/tone_mono.ogg");
  ASSERT_FALSE(ogg.empty());
  ASSERT_EQ(Load(ogg), 1);
  // Half a second at 22050 Hz in 16-bit mono; unlike PCM WAVE data, nothing is skipped at the
  // start.
  EXPECT_EQ(LoadedBytes(), 11025u * 2);
  EXPECT_EQ(manager->ChannelBuffer(0, 1)->Format().rate, 22050u);
  // Cut in the middle: loaded, with silence after the cut.
  std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 2));
  const int r = Load(cut, 2);
  // A refusal is accepted too; a load that succeeds must not be longer than the whole tone.
  if (r == 1) {
    EXPECT_LE(LoadedBytes(2), 11025u * 2);
  }
  // "OggS" and then nothing Vorbis: not loaded, and a sound already in the channel stays.
  ASSERT_EQ(Load(ogg, 3), 1);
  // The signature matches but no valid page follows, so the failure comes after the file type has
  // been chosen.
  std::vector<uint8_t> fake = {'O', 'g', 'g', 'S'};
  fake.resize(300, 0x41);
  EXPECT_EQ(Load(fake, 3), 0);
  EXPECT_EQ(LoadedBytes(3), 11025u * 2);
  EXPECT_EQ(Load({'J', 'U', 'N', 'K', 1, 2, 3}, 3), 0);
  EXPECT_EQ(LoadedBytes(3), 11025u * 2) << "neither Ogg nor RIFF leaves the channel as it was";
}

// Recomputes an Ogg page's checksum after a change.
void FixOggCrc(std::vector<uint8_t>& b, size_t page) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    // Ogg's CRC works from the top bit down, starts at zero and has no final inversion, so the
    // usual reflected CRC-32 would give other values.
    for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  // Byte 26 counts the segments, and the table after the 27-byte header gives their sizes. Sizes
  // 255, 255 and 10 make a page of 27 + 3 + 520 = 550 bytes.
  const size_t segments = b[page + 26];
  size_t len = 27 + segments;
  for (size_t i = 0; i < segments; ++i) len += b[page + 27 + i];
  // The checksum is defined over the page with its own field zeroed, so this must come before the
  // sum.
  std::memset(&b[page + 22], 0, 4);
  uint32_t crc = 0;
  for (size_t i = 0; i < len; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ b[page + i]) & 0xFF];
  for (int i = 0; i < 4; ++i) b[page + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

TEST_F(AudioDeviceTest, OggTotalsThatLieGiveNoHugeSound) {
  const auto ogg = soundtest::ReadFile("tests/sound/fixtures/tone_mono.ogg");
  // The last page's granule position gives the stream's total length, so that is the page to
  // alter.
  size_t last = 0;
  for (size_t i = 0; i + 4 <= ogg.size(); ++i)
    if (std::memcmp(&ogg[i], "OggS", 4) == 0) last = i;
  for (uint64_t granule : {0x0000FFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFF0ull, 0x7FFFFFFFFFFFFFFFull}) {
    std::vector<uint8_t> b = ogg;
    // The position is a 64-bit little-endian field at byte 6 of the page. As signed numbers, the
    // second value is -16 and the third the largest possible.
    for (int i = 0; i < 8; ++i) b[last + 6 + i] = static_cast<uint8_t>(granule >> (8 * i));
    // With a stale checksum the page would be dropped before its position was looked at.
    FixOggCrc(b, last);
    // vorbisfile checks the last page's position itself; whatever it makes of it, the sound is
    // never longer than the file can hold.
    Load(b, 4);
    // The bound is 44100 bytes, twice the true tone; a refused load leaves 0 and passes as well.
    EXPECT_LE(LoadedBytes(4), 2u * 11025 * 2) << std::hex << granule;
  }
}

TEST_F(AudioDeviceTest, BadWaveFilesLoadNothingAndReadNothingOutside) {
  WaveSpec good;
  good.data = Ramp16(200);
  struct Case {
    const char* what;
    WaveSpec spec;
    int expected;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh copy of the good file, so changes don't add up.
  auto add = [&](const char* what, auto change, int expected = 0) {
    WaveSpec s = good;
    change(s);
    cases.push_back({what, s, expected});
  };
  // Both sizes grow together, so the chunk still fits the form and the load takes what is there.
  // In the next case the form keeps its true size and the chunk overruns it.
  add("data size beyond the file", [](WaveSpec& s) { s.dataSizeDelta = 100000; s.riffSizeDelta = 100000; }, 1);
  add("data size beyond the form", [](WaveSpec& s) { s.dataSizeDelta = 100000; });
  add("RIFF size too small for the data", [](WaveSpec& s) { s.riffSizeDelta = -100; });
  // The data is 400 bytes long, so the size field becomes exactly 0xFFFFFFF8, which would wrap if
  // added to an offset in 32 bits.
  add("chunk size 0xFFFFFFF8", [](WaveSpec& s) { s.dataSizeDelta = 0xFFFFFFF8ll - 400; });
  // cbSize is held to the chunk: the two bytes there are read, nothing past them.
  add("cbSize 65535", [](WaveSpec& s) { s.tag = 17; s.fmtSize = 20; s.cbSize = 65535; s.extra = {1, 0}; s.fact = true; s.factCount = 10; s.blockAlign = 36; }, 1);
  add("block align 0", [](WaveSpec& s) { s.blockAlign = 0; });
  add("ADPCM block align 0", [](WaveSpec& s) { s.tag = 2; s.fmtSize = 50; s.cbSize = 32; s.blockAlign = 0; s.fact = true; s.factCount = 100; });
  add("odd block align", [](WaveSpec& s) { s.blockAlign = 3; });
  add("0 channels", [](WaveSpec& s) { s.channels = 0; });
  // Block align 18 matches nine 16-bit channels, leaving the channel count as the one thing to
  // refuse.
  add("9 channels", [](WaveSpec& s) { s.channels = 9; s.blockAlign = 18; });
  add("rate 0", [](WaveSpec& s) { s.rate = 0; });
  add("24-bit", [](WaveSpec& s) { s.bits = 24; s.blockAlign = 3; });
  // "fact" is present, so the refusal comes from the tag and not from a missing sample count.
  add("a tag no decoder has", [](WaveSpec& s) { s.tag = 0x55; s.fmtSize = 18; s.fact = true; s.factCount = 1; });
  add("float without fact", [](WaveSpec& s) { s.tag = 3; s.bits = 32; s.blockAlign = 4; s.fmtSize = 18; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(MakeWave(c.spec), 5), c.expected);
  }
  // No "fmt " at all.
  std::vector<uint8_t> noFmt = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0};
  EXPECT_EQ(Load(noFmt, 5), 0);
  // Every cut of a good file: PCM, ADPCM and Ogg.
  std::vector<std::vector<uint8_t>> files = {MakeWave(good),
                                             soundtest::ReadFile("tests/platform/audio_fixtures/ms_stereo.wav"),
                                             soundtest::ReadFile("tests/platform/audio_fixtures/ima_mono.wav")};
  for (const auto& f : files) {
    // Steps of one byte cover the headers; after that, 37 is odd, so cuts also fall inside samples
    // and blocks.
    for (size_t n = 0; n < f.size(); n += (n < 120 ? 1 : 37)) {
      std::vector<uint8_t> part(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n));
      const int r = Load(part, 6);
      if (r == 1) {
        // ADPCM turns 4 bits into 16, so four times the file size bounds what any of these can
        // decode to.
        EXPECT_LE(LoadedBytes(6), 4u * f.size());
      }
    }
  }
  const auto ogg = soundtest::ReadFile("tests/sound/fixtures/tone_mono.ogg");
  for (size_t n = 0; n < ogg.size(); n += 97) {
    std::vector<uint8_t> part(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(n));
    // Cut Ogg files may load or not; the call just has to return without reading outside the part.
    Load(part, 7);
  }
}

TEST_F(AudioDeviceTest, DataSetEntriesLoadAsFarAsTheyGo) {
  WaveSpec s;
  s.data = Ramp16(300);
  const auto w = MakeWave(s);
  auto bytes = EntryBuffer::Allocate(w.size());
  std::memcpy(bytes->data(), w.data(), w.size());
  CEntryFile file;
  file.AttachMemory(bytes);
  // A size beyond the entry reads the entry and no more.
  EXPECT_EQ(device.LoadSound(&file, static_cast<uint32_t>(w.size()) + 5000, 1), 1);
  EXPECT_EQ(LoadedBytes(), 600u - 56);
  EXPECT_EQ(device.LoadSound(nullptr, 100, 1), 0) << "a missing file";
}

TEST_F(AudioDeviceTest, WithoutSoundNothingLoads) {
  // This device shares the host but is never initialised, so it has no output; the fixture's own
  // device stays ready beside it.
  CAudioDevice none(&host);
  EXPECT_EQ(none.GetStatus(), AudioNoDirectSound);
  WaveSpec s;
  s.data = Ramp16(100);
  const auto w = MakeWave(s);
  EXPECT_EQ(none.LoadSoundBytes(w.data(), w.size(), 1), 0);
  EXPECT_EQ(device.GetStatus(), AudioReady);
}

}  // namespace
