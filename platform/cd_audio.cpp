/*
 * Finds ripped track files, decodes one whole to 16-bit PCM and plays a stretch of it from a mixer
 * buffer. Play has Prepare decode the track or reuse the buffer, turns milliseconds into byte
 * offsets, arms the notifier with a new play number and starts the buffer. When the stretch ends,
 * the buffer's callback fires the notifier, which posts only if that number is still armed. The
 * notifier's mutex guards the number and window, which the interface thread and the rendering
 * thread share.
 */
#include "platform/cd_audio.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/files.h"
#include "platform/window.h"

namespace plat {
namespace {

// Play numbers, as a media interface hands out device ids: one sequence for the whole program.
std::atomic<intptr_t> g_plays{0};

// A track longer than this (about 100 minutes of 44.1 kHz stereo) is not held in memory.
constexpr uint64_t kMaxTrackBytes = uint64_t{1} << 30;
// Tried in this order, so an .ogg wins when a track exists in several formats.
constexpr const char* kExtensions[] = {".ogg", ".flac", ".wav"};

bool IsOgg(const std::string& path) {
  return path.size() >= 4 && EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".ogg");
}

// A length in the CD's frames, rounded down: a track ripped from a disc is a whole number of them.
uint32_t FramesOf(uint64_t samples, uint64_t rate) {
  // Multiplying before dividing keeps the fraction until the end: 1,000,000 samples at 44100 Hz
  // give 75,000,000 / 44100 = 1700 frames. Lengths beyond 32 bits are held at the maximum.
  return static_cast<uint32_t>(std::min<uint64_t>(samples * kCdFramesPerSecond / rate, 0xFFFFFFFFu));
}

// With lengthOnly set, only the headers and the sample total are used and out stays untouched.
// Otherwise the whole stream is decoded, provided it has one or two channels and fits
// kMaxTrackBytes.
bool DecodeOgg(const std::string& path, CdTrackSound& out, bool lengthOnly, uint32_t* lengthFrames) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return false;
  bool ok = false;
  const vorbis_info* info = ov_info(&vf, -1);
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (info && (info->channels == 1 || info->channels == 2) && info->rate > 0 && total > 0) {
    const uint32_t channels = static_cast<uint32_t>(info->channels);
    const uint64_t bytes = static_cast<uint64_t>(total) * channels * 2;
    if (lengthFrames) *lengthFrames = FramesOf(static_cast<uint64_t>(total), static_cast<uint64_t>(info->rate));
    if (lengthOnly) {
      ok = true;
    } else if (bytes <= kMaxTrackBytes) {
      out.format = PcmFormat::Make(static_cast<uint16_t>(channels), static_cast<uint32_t>(info->rate), 16);
      // Zero-filled at full size first, so a stream that ends early leaves silence at its tail.
      out.pcm.assign(static_cast<size_t>(bytes), 0);
      size_t done = 0;
      int section = 0;
      while (done < out.pcm.size()) {
        // Asks for little-endian, 16-bit, signed samples. A call may return fewer bytes than
        // requested, hence the loop; the cap of 65536 keeps the size within an int.
        const long n = ov_read(&vf, reinterpret_cast<char*>(out.pcm.data() + done),
                               static_cast<int>(std::min<size_t>(out.pcm.size() - done, 65536)), 0, 2, 1, &section);
        if (n == OV_HOLE) continue;  // a gap in the stream: the sound goes on after it
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      // What a damaged file did not give stays silence; a file that gave nothing is no sound.
      ok = done > 0;
      if (!ok) out.pcm.clear();
    }
  }
  // Reached by every path after a successful open, since the file handle belongs to vf from then
  // on.
  ov_clear(&vf);
  return ok;
}

// Same contract as DecodeOgg, for the formats libsndfile reads.
bool DecodeSndfile(const std::string& path, CdTrackSound& out, bool lengthOnly, uint32_t* lengthFrames) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  bool ok = false;
  if (info.channels > 0 && info.samplerate > 0 && info.frames > 0) {
    // Tracks of more than two channels keep their first two.
    const uint32_t channels = std::min(2, info.channels);
    const uint64_t frames = static_cast<uint64_t>(info.frames);
    if (lengthFrames) *lengthFrames = FramesOf(frames, static_cast<uint64_t>(info.samplerate));
    if (lengthOnly) {
      // The size is tested for the kept channels and again for all the channels in the file, which
      // is the larger figure when there are more than two.
      ok = true;
    } else if (frames * channels * 2 <= kMaxTrackBytes && frames * static_cast<uint64_t>(info.channels) * 2 <= kMaxTrackBytes) {
      out.format = PcmFormat::Make(static_cast<uint16_t>(channels), static_cast<uint32_t>(info.samplerate), 16);
      out.pcm.assign(static_cast<size_t>(frames * channels * 2), 0);
      // Holds 4096 frames with all the file's channels interleaved, because libsndfile delivers
      // whole frames.
      std::vector<int16_t> block(static_cast<size_t>(4096) * static_cast<size_t>(info.channels));
      uint64_t done = 0;
      while (done < frames) {
        const sf_count_t want = static_cast<sf_count_t>(std::min<uint64_t>(4096, frames - done));
        const sf_count_t got = sf_readf_short(f, block.data(), want);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
          for (uint32_t c = 0; c < channels; ++c) {
            const int16_t v = block[static_cast<size_t>(i) * static_cast<size_t>(info.channels) + c];
            // Steps over the file's channels when reading but over the kept ones when writing. For
            // stereo with done = 4096, i = 1 and c = 1 the target byte is (4097 * 2 + 1) * 2 =
            // 16390.
            std::memcpy(out.pcm.data() + ((done + static_cast<uint64_t>(i)) * channels + c) * 2, &v, 2);
          }
        }
        done += static_cast<uint64_t>(got);
      }
      ok = done > 0;
      if (!ok) out.pcm.clear();
    }
  }
  sf_close(f);
  return ok;
}

}  // namespace

std::string FindCdTrackFile(int track) {
  if (track < 1 || track > 99) return {};
  char stem[32];
  // Track 7 becomes Track07; the backslash path is turned into a real one by ResolvePath.
  std::snprintf(stem, sizeof stem, ".\\CD\\Track%02d", track);
  for (const char* ext : kExtensions) {
    const auto path = ResolvePath(std::string(stem) + ext);
    if (path && GetPathKind(*path) == PathKind::File) return *path;
  }
  return {};
}

bool CdTrackLengthFrames(const std::string& path, uint32_t& frames) {
  CdTrackSound unused;
  // Stays 0 when the file cannot be read.
  frames = 0;
  return IsOgg(path) ? DecodeOgg(path, unused, true, &frames) : DecodeSndfile(path, unused, true, &frames);
}

bool DecodeCdTrack(const std::string& path, CdTrackSound& out) {
  out = CdTrackSound{};
  return IsOgg(path) ? DecodeOgg(path, out, false, nullptr) : DecodeSndfile(path, out, false, nullptr);
}

// The end of a play reaches the window through this, so that a play replaced or stopped (or a
// device gone) no longer posts anything.
struct CdAudioDevice::Notifier {
  std::mutex mutex;
  Window* window = nullptr;
  intptr_t play = 0;  // the play the notification belongs to; 0 none

  // Clears the number before posting, so one play posts at most once. The lock is held through the
  // post: once Disarm has returned, an earlier play can no longer post.
  void Fire(intptr_t which) {
    std::lock_guard<std::mutex> lock(mutex);
    if (play != which || which == 0) return;
    play = 0;
    if (window) window->PostMessage(kMciNotifyMessage, kMciNotifySuccessful, which);
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(mutex);
    play = 0;
  }
};

// One track file, whichever its number, is enough to count as a disc. The constructor is private,
// so the object is made with new here.
std::unique_ptr<CdAudioDevice> CdAudioDevice::Open() {
  for (int t = 1; t <= 99; ++t) {
    if (!FindCdTrackFile(t).empty()) {
      std::unique_ptr<CdAudioDevice> d(new CdAudioDevice());
      d->notifier_ = std::make_shared<Notifier>();
      return d;
    }
  }
  return nullptr;
}

// Stop also disarms the notifier, so a destroyed device posts nothing.
CdAudioDevice::~CdAudioDevice() { Stop(); }

bool CdAudioDevice::TrackLength(int track, uint32_t& frames) {
  const std::string path = FindCdTrackFile(track);
  return !path.empty() && CdTrackLengthFrames(path, frames);
}

bool CdAudioDevice::Prepare(int track) {
  AudioOutput* out = audio::OpenOutput();
  if (!out) return false;
  // The decoded buffer is reused only while the same output is open; a changed serial means it was
  // made for another output and the track is decoded again.
  if (buffer_ && decodedTrack_ == track && outputSerial_ == out->Serial()) return true;
  if (buffer_) buffer_->Stop();
  buffer_.reset();
  // Cleared before anything can fail, so a failed decode leaves no buffer and the next call starts
  // afresh.
  decodedTrack_ = 0;
  const std::string path = FindCdTrackFile(track);
  CdTrackSound sound;
  if (path.empty() || !DecodeCdTrack(path, sound)) return false;
  auto buffer = out->Mixer().CreateBuffer(sound.format, static_cast<uint32_t>(sound.pcm.size()), SoundFocus::Sticky);
  if (!buffer || !buffer->Write(0, sound.pcm.data(), buffer->Size())) return false;
  buffer->SetLine(MixerLine::Cd);
  buffer_ = std::move(buffer);
  decodedTrack_ = track;
  outputSerial_ = out->Serial();
  return true;
}

bool CdAudioDevice::Play(int track, uint32_t fromMs, uint32_t toMs, Window* notify) {
  audio::SyncOpenOutput();
  // Disarming comes before stopping, so the play being replaced cannot post its end.
  notifier_->Disarm();
  if (buffer_) buffer_->Stop();
  if (!Prepare(track)) return false;
  track_ = track;
  const PcmFormat& f = buffer_->Format();
  auto offsetOf = [&](uint32_t ms) {
    // Rounds down to a whole sample frame before scaling to bytes, so an offset never splits a
    // frame. At 44100 Hz stereo, 1500 ms is frame 66150, byte 264600; anything past the end is
    // held at the buffer's size.
    const uint64_t frame = uint64_t{ms} * f.rate / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(frame * f.blockAlign, buffer_->Size()));
  };
  const uint32_t from = offsetOf(fromMs);
  const uint32_t to = offsetOf(toMs);
  // Rejects a start at or past the end and an empty or reversed stretch, before a play number is
  // taken.
  if (from >= buffer_->Size() || to <= from) return false;
  // Incremented before use, so the first play is 1 and 0 stays free to mean none.
  const intptr_t play = ++g_plays;
  {
    // Armed before the buffer starts, as the end of a very short stretch may arrive on the
    // rendering thread straight away.
    std::lock_guard<std::mutex> lock(notifier_->mutex);
    notifier_->play = play;
    notifier_->window = notify;
  }
  stopOffset_ = std::min(to, buffer_->Size());
  // The callback holds only a weak reference, so it neither keeps the notifier alive nor touches
  // it once the device is gone.
  std::weak_ptr<Notifier> weak = notifier_;
  buffer_->SetEndCallback([weak, play] {
    if (auto n = weak.lock()) n->Fire(play);
  });
  buffer_->SetCurrentPosition(from);
  // A stretch reaching the end of the track needs no stop point; the buffer ends there by itself
  // because it plays without looping.
  if (to < buffer_->Size()) buffer_->StopAt(to);
  return buffer_->Play(false);
}

// Unlike Stop, leaves the buffer's position alone. The play number is dropped, so resuming takes a
// new Play call.
void CdAudioDevice::Pause() {
  audio::SyncOpenOutput();
  notifier_->Disarm();
  if (buffer_) buffer_->Stop();
}

void CdAudioDevice::Stop() {
  audio::SyncOpenOutput();
  if (notifier_) notifier_->Disarm();
  if (buffer_) {
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
  }
}

uint32_t CdAudioDevice::PositionMs() const {
  if (!buffer_) return 0;
  audio::SyncOpenOutput();
  uint32_t play = 0;
  buffer_->GetCurrentPosition(&play, nullptr);
  const PcmFormat& f = buffer_->Format();
  // The inverse of the offset sum in Play: byte 264600 at 176400 bytes a second is 1500 ms.
  return f.bytesPerSecond ? static_cast<uint32_t>(uint64_t{play} * 1000 / f.bytesPerSecond) : 0;
}

intptr_t CdAudioDevice::CurrentPlay() const {
  // The rendering thread may clear the number at any moment, so it is read under the lock.
  std::lock_guard<std::mutex> lock(notifier_->mutex);
  return notifier_->play;
}

bool CdAudioDevice::RemainingMs(uint32_t& ms) const {
  ms = 0;
  if (!IsPlaying()) return false;
  uint32_t play = 0;
  buffer_->GetCurrentPosition(&play, nullptr);
  const uint32_t bps = buffer_->Format().bytesPerSecond;
  if (bps == 0) return false;
  // Measured to the stretch's end, not the track's. A position already past it gives 0 instead of
  // wrapping below zero.
  ms = static_cast<uint32_t>(uint64_t{stopOffset_ > play ? stopOffset_ - play : 0} * 1000 / bps);
  return true;
}

bool CdAudioDevice::IsPlaying() const {
  if (!buffer_) return false;
  audio::SyncOpenOutput();
  return (buffer_->Status() & kSoundPlaying) != 0;
}

}  // namespace plat
