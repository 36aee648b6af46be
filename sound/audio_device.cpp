/*
 * Turns a whole sound file in memory into a channel of the sound manager. LoadSoundBytes copies
 * the bytes into file_, tries them as Ogg Vorbis, and otherwise has ReadWaveFormat describe them
 * as a WAVE. PCM is handed on straight from file_, while other accepted tags go through
 * ConvertToPcm into output_. Both buffers are emptied when a load ends, so the parsing and
 * conversion methods have data to work on only during one. Init must succeed first; until then the
 * load methods return 0.
 */
#include "sound/audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byte_io.h"
#include "data/entry_file.h"
#include "platform/adpcm.h"
#include "platform/audio_mixer.h"
#include "sound/ogg_memory_decoder.h"
#include "sound/riff_walker.h"
#include "sound/sound_manager.h"

namespace {

// The PCM data chunk's first 56 bytes are not played.
constexpr uint32_t kPcmSkip = 56;
constexpr uint16_t kTagFloat = 3;

// Tags that take the conversion route. ConvertToPcm decodes only three of these kinds; the others
// pass here, fail there, and end the load with the channel released.
bool IsConvertedTag(uint16_t tag) {
  return tag == 2 || tag == 3 || (tag >= 16 && tag <= 20) || tag == 32 || tag == 64 || tag == 512;
}

// 32-bit IEEE float samples to 16-bit PCM.
void FloatToPcm16(const uint8_t* data, size_t samples, std::vector<int16_t>& out) {
  out.resize(samples);
  for (size_t i = 0; i < samples; ++i) {
    float f;
    std::memcpy(&f, data + 4 * i, 4);
    // 0.5 becomes 16384, and 1.0 scales to 32768 and is held to 32767. NaN is replaced first
    // because clamping would let it through to the rounding.
    const double v = std::isnan(f) ? 0.0 : std::clamp(static_cast<double>(f) * 32768.0, -32768.0, 32767.0);
    out[i] = static_cast<int16_t>(std::lround(v));
  }
}

}  // namespace

CAudioDevice::CAudioDevice(SoundHost* host) : host_(host) {}

CAudioDevice::~CAudioDevice() {
  if (manager_) manager_->Shutdown();
  manager_.reset();
}

int CAudioDevice::Init(int32_t* enumerationResult) {
  // Cleared before anything can fail, so GetStatus reports no sound after an unsuccessful second
  // Init too.
  soundReady_ = decodersReady_ = 0;
  if (enumerationResult) *enumerationResult = 0;
  manager_ = std::make_unique<CSoundManager>(host_);
  const int code = manager_->Init(44100);
  if (code != SoundInitReady) {
    manager_.reset();
    // A manager code of 3 gives 2 | 48 = 50. With the manager gone and soundReady_ still 0, later
    // loads return at once.
    return AudioNoDirectSound | (code << 4);
  }
  soundReady_ = 1;
  // The ADPCM decoders are built in: always found.
  decodersReady_ = 1;
  return AudioReady;
}

int CAudioDevice::GetStatus() const {
  if (!soundReady_) return AudioNoDirectSound;
  if (!decodersReady_) return AudioNoAdpcm;
  return AudioReady;
}

int CAudioDevice::LoadSound(CEntryFile* file, uint32_t size, int channel) {
  if (!soundReady_ || !file) return 0;
  std::vector<uint8_t> bytes(size);
  // A file shorter than the size it was given is what it is: only the bytes read count.
  bytes.resize(file->Read(bytes.data(), size));
  return LoadSoundBytes(bytes.data(), bytes.size(), channel);
}

int CAudioDevice::LoadSoundBytes(const uint8_t* bytes, size_t size, int channel) {
  if (!soundReady_ || !manager_ || (size && !bytes)) return 0;
  lastConversion_ = 0;
  file_.assign(bytes, bytes + size);
  // Each return below goes through this, so a large file's memory is not held between loads.
  auto done = [this](int result) {
    file_.clear();
    file_.shrink_to_fit();
    output_.clear();
    output_.shrink_to_fit();
    return result;
  };
  if (size <= 0xFFFFFFFFu && LoadOggSound(channel, file_.data(), static_cast<uint32_t>(size)) == 1) return done(1);
  WaveFormatRecord record;
  // This return comes before the Release below; the later failures leave the channel released.
  if (!ReadWaveFormat(record)) return done(0);
  plat::PcmFormat format;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (record.fields.tag == plat::PcmFormat::kTagPcm) {
    format = record.fields;
    // A data chunk of 1056 bytes plays its last 1000. One of 56 bytes or fewer leaves `data` null,
    // and the load fails further down.
    if (record.dataLength > kPcmSkip) {
      data = file_.data() + record.dataOffset + kPcmSkip;
      length = record.dataLength - kPcmSkip;
    }
  } else if (IsConvertedTag(record.fields.tag) && decodersReady_) {
    if (ConvertToPcm(record)) {
      format = outputFormat_;
      data = output_.data();
      length = static_cast<uint32_t>(output_.size());
    }
  }
  manager_->Release(channel);
  if (!data || length == 0) return done(0);
  // `data` points into file_ or output_. CreateChannel runs while the argument of done is worked
  // out, so the buffers are still filled when it reads them.
  return done(manager_->CreateChannel(channel, format, data, length) ? 1 : 0);
}

int CAudioDevice::LoadOggSound(int channel, const uint8_t* buffer, uint32_t size) {
  COggMemoryDecoder decoder;
  if (!manager_ || !decoder.Open(buffer, size)) return 0;
  const uint64_t bytes = decoder.GetPcmBytes();
  if (bytes == 0) return 0;
  plat::SoundBuffer* b = manager_->CreateChannelBuffer(channel, decoder.GetFormat(), static_cast<uint32_t>(bytes));
  if (!b) return 0;
  // The vector starts as zeros, so whatever the decoder does not write stays zero.
  std::vector<uint8_t> pcm(static_cast<size_t>(bytes));
  // A stream that fails part way is kept, silent from there on.
  decoder.DecodeAll(pcm.data(), static_cast<uint32_t>(pcm.size()));
  b->Write(0, pcm.data(), static_cast<uint32_t>(pcm.size()));
  manager_->DuplicateChannel(channel);
  return 1;
}

int CAudioDevice::ParseWave(WaveParseInfo& info) { return ParseWaveBytes(file_.data(), file_.size(), info); }

// One walk keeps the first format, the first non-empty data chunk and the first usable "fact"
// count; later duplicates are passed over. A missing data chunk is no error here: the result can
// be WaveParseOk with dataLength 0, and the loader then finds nothing to play.
int ParseWaveBytes(const uint8_t* file, size_t fileSize, WaveParseInfo& info) {
  info = WaveParseInfo{};
  if (!file || fileSize == 0) return WaveParseBadLayout;
  RiffWalker walk(file, fileSize);
  // Without a RIFF "WAVE" form there are no chunks to walk, so no "fmt " either.
  if (!walk.IsRiff() || walk.FormType() != RiffId("WAVE")) return WaveParseNoFormat;
  bool haveFormat = false, haveData = false, haveFact = false;
  RiffChunk c;
  while (walk.Next(c)) {
    if (c.id == RiffId("fmt ") && !haveFormat) {
      // A format cut off by the end of the file cannot be trusted.
      if (c.cut) return WaveParseBadLayout;
      // Padding to 18 bytes lets a 16-byte PCM format be read like the longer ones, with an
      // extra-byte count of 0.
      info.format.assign(std::max<size_t>(c.size, 18), 0);
      std::memcpy(info.format.data(), file + c.offset, c.size);
      haveFormat = true;
    } else if (c.id == RiffId("data") && !haveData && c.size > 0) {
      info.dataOffset = c.offset;
      info.dataLength = c.size;
      haveData = true;
    } else if (c.id == RiffId("fact") && !haveFact && c.size >= 4) {
      ByteReader r(file + c.offset, c.size);
      info.sampleCount = r.u32();
      haveFact = true;
    }
  }
  // Tested before the missing format, so a broken chunk layout is reported as such even when no
  // "fmt " was reached.
  if (walk.BadLayout()) return WaveParseBadLayout;
  if (!haveFormat) return WaveParseNoFormat;
  if (haveFact) return WaveParseOk;
  ByteReader r(info.format);
  const uint16_t tag = r.u16();
  // Passes over channels, sample rate and bytes per second (2 + 4 + 4) to reach the block align.
  r.skip(10);
  const uint16_t blockAlign = r.u16();
  // Without a "fact" chunk only PCM lets the count be worked out from the length: 4000 bytes at
  // block align 4 are 1000 samples. Other tags are rejected.
  if (tag != plat::PcmFormat::kTagPcm) return WaveParseBadLayout;
  info.sampleCount = blockAlign == 0 ? 0 : info.dataLength / blockAlign;
  return WaveParseOk;
}

// The record is filled before the playability checks, so a false result can still leave data in
// it.
bool CAudioDevice::ReadWaveFormat(WaveFormatRecord& record) {
  record = WaveFormatRecord{};
  WaveParseInfo info;
  if (ParseWave(info) != WaveParseOk) return false;
  ByteReader r(info.format);
  record.fields = ReadWaveFormatFields(r);
  // cbSize counts the bytes after it, which must lie inside the chunk.
  const uint16_t declaredExtra = r.u16();
  // A declared 50 in a 40-byte chunk is cut to 22. The subtraction cannot wrap, as the parse pads
  // the format to at least 18 bytes.
  record.cbSize = static_cast<uint16_t>(std::min<size_t>(declaredExtra, info.format.size() - 18));
  const size_t keep = record.fields.tag == plat::PcmFormat::kTagPcm ? 16 : 18 + size_t{record.cbSize};
  record.format.assign(info.format.begin(), info.format.begin() + static_cast<std::ptrdiff_t>(keep));
  record.formatSize = static_cast<uint32_t>(keep);
  record.dataOffset = info.dataOffset;
  record.dataLength = info.dataLength;
  record.sampleCount = static_cast<uint32_t>(std::max<int64_t>(info.sampleCount, 0));
  // A layout nothing can play: no channels or more than two, no rate, no block align; PCM whose
  // frames are not what its bits and channels say.
  if (record.fields.channels < 1 || record.fields.channels > 2 || record.fields.rate == 0 || record.fields.blockAlign == 0) return false;
  // 16-bit stereo, for example, must have a block align of 2 * 16 / 8 = 4.
  if (record.fields.tag == plat::PcmFormat::kTagPcm &&
      ((record.fields.bits != 8 && record.fields.bits != 16) || record.fields.blockAlign != record.fields.channels * record.fields.bits / 8))
    return false;
  return true;
}

// Decodes the record's data to 16-bit samples and stores them as bytes in output_. Failure leaves
// output_ empty and outputFormat_ as it was.
bool CAudioDevice::ConvertToPcm(WaveFormatRecord& record) {
  lastConversion_ = 0;
  output_.clear();
  // The record comes from the caller, so its range is checked against file_ again. Subtracting
  // after the first test avoids a sum that could overflow.
  if (record.dataOffset > file_.size() || record.dataLength > file_.size() - record.dataOffset) return false;
  const uint8_t* data = file_.data() + record.dataOffset;
  std::vector<int16_t> pcm;
  bool ok = false;
  switch (record.fields.tag) {
    case plat::kWaveTagImaAdpcm:
      ok = plat::DecodeImaAdpcm(data, record.dataLength, record.fields.channels, record.fields.blockAlign, record.sampleCount, pcm);
      break;
    case plat::kWaveTagMsAdpcm:
      ok = plat::DecodeMsAdpcm(data, record.dataLength, record.fields.channels, record.fields.blockAlign,
                               record.format.data() + 18, record.cbSize, record.sampleCount, pcm);
      break;
    case kTagFloat:
      if (record.fields.bits == 32 && record.fields.blockAlign == record.fields.channels * 4) {
        size_t frames = record.dataLength / record.fields.blockAlign;
        // A count of 0 means no limit beyond the data itself. 8000 bytes of stereo float make 1000
        // frames; a recorded count of 900 cuts them to 900.
        if (record.sampleCount) frames = std::min<size_t>(frames, record.sampleCount);
        FloatToPcm16(data, frames * record.fields.channels, pcm);
        ok = true;
      }
      break;
    default:
      // No decoder for the other kinds the sound system once converted: nothing is loaded.
      break;
  }
  if (!ok || pcm.empty() || pcm.size() * 2 > COggMemoryDecoder::kMaxPcmBytes) return false;
  output_.resize(pcm.size() * 2);
  // Low byte first whatever the host's byte order: -2 is stored as FE FF.
  for (size_t i = 0; i < pcm.size(); ++i) {
    output_[2 * i] = static_cast<uint8_t>(pcm[i]);
    output_[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(pcm[i]) >> 8);
  }
  outputFormat_ = plat::PcmFormat::Make(record.fields.channels, record.fields.rate, 16);
  lastConversion_ = 1;
  return true;
}
