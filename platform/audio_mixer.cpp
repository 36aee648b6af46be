/*
 * Mixes playing buffers into 16-bit stereo by stepping a fixed-point position through each one's
 * samples. SoundBuffer methods change a BufferState under the mutex of the shared MixerCore, and
 * AudioMixer::Render holds the same mutex while RenderBuffer walks the registered states.
 * RenderBuffer cuts the output into runs that end at a notification, a stop or the buffer's end,
 * and MixRun adds each run to 32-bit accumulators. Events and end callbacks are only collected
 * during the mix and run after the lock is released, so a callback may call buffer methods.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/system.h"

namespace plat {

// Worked value: -2000 gives 65536 x 0.1, rounded to 6554. Silence needs its own test because the
// formula would round -10000 up to 1.
int32_t GainOfVolume(int32_t v) {
  if (v <= kVolumeSilent) return 0;
  if (v >= kVolumeFull) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, v / 2000.0)));
}

namespace detail {

// The state of one buffer, guarded by the core's mutex once registered. Format, size and frame
// count stay fixed after creation; data is shared with duplicates.
struct BufferState {
  std::shared_ptr<std::vector<uint8_t>> data;
  PcmFormat format;
  // A whole number of frames: frames times the block align.
  uint32_t size = 0;
  uint32_t frames = 0;
  SoundFocus focus = SoundFocus::Normal;
  // Play position in frames, 32.32 fixed point.
  uint64_t position = 0;
  bool playing = false;
  bool looping = false;
  int32_t volume = kVolumeFull;
  // Derived from volume; SetVolume changes the two together.
  int32_t gain = 65536;
  std::vector<AudioNotification> notes;  // sorted by offset
  bool stopPending = false;
  uint32_t stopFrame = 0;  // 1..frames: stop when the position reaches it
  int line = -1;           // a MixerLine, -1 for none
  std::function<void()> onEnd;
};

// Owned jointly by the mixer and its buffers, so a buffer can still lock and unregister after the
// mixer is gone. Focus and line gains are atomic because their setters do not take the mutex.
struct MixerCore {
  std::mutex mutex;
  uint32_t rate = 44100;
  std::atomic<bool> focus{true};
  std::atomic<int32_t> lineGain[kMixerLineCount] = {kUnityGain, kUnityGain, kUnityGain, kUnityGain, kUnityGain};
  std::vector<BufferState*> buffers;  // every live buffer made by this mixer

  void Add(BufferState* b) {
    std::lock_guard<std::mutex> lock(mutex);
    buffers.push_back(b);
  }
  void Remove(BufferState* b) {
    std::lock_guard<std::mutex> lock(mutex);
    buffers.erase(std::remove(buffers.begin(), buffers.end(), b), buffers.end());
  }
};

namespace {

template <int Bits>
inline int32_t Sample(const uint8_t* p) {
  // Unsigned 8-bit samples are centred on 128 and scaled to the 16-bit range: 0 becomes -32768,
  // 128 becomes 0 and 255 becomes 32512.
  if constexpr (Bits == 8) {
    return (static_cast<int32_t>(*p) - 128) << 8;
  } else {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
}

// Mixes k output frames of one buffer into acc, from position P (32.32 frames) in steps of
// `step`. The caller keeps every position of the run inside the buffer.
template <int Bits, int Channels, bool Resample>
void MixRun(const uint8_t* data, uint32_t frames, bool loop, uint64_t P, uint64_t step, uint32_t k, int32_t gain,
            int32_t* acc) {
  constexpr uint32_t kBytes = Bits / 8;
  constexpr uint32_t kFrame = kBytes * Channels;
  for (uint32_t i = 0; i < k; ++i, P += step) {
    const uint32_t idx = static_cast<uint32_t>(P >> 32);
    const uint8_t* a = data + static_cast<size_t>(idx) * kFrame;
    int32_t l = Sample<Bits>(a);
    int32_t r = Channels == 2 ? Sample<Bits>(a + kBytes) : l;
    if constexpr (Resample) {
      // Past the last frame a loop blends into frame 0, while a single play repeats its last frame
      // rather than read outside the data.
      const uint32_t next = idx + 1 < frames ? idx + 1 : (loop ? 0 : idx);
      const uint8_t* b = data + static_cast<size_t>(next) * kFrame;
      // The top 15 bits of the fraction. At position 2.5 this is 16384, so samples 100 and 200
      // blend to 150. A sample difference can reach 65535, and 15 bits are the most that keep the
      // product within 32 bits.
      const int32_t f = static_cast<int32_t>((P >> 17) & 0x7FFF);
      const int32_t l2 = Sample<Bits>(b);
      const int32_t r2 = Channels == 2 ? Sample<Bits>(b + kBytes) : l2;
      l += ((l2 - l) * f) >> 15;
      r += ((r2 - r) * f) >> 15;
    }
    // Fits in 32 bits as long as gain is at most 65536. Sums are not clamped here; Render does
    // that once all buffers are in.
    acc[2 * i] += (l * gain) >> 16;
    acc[2 * i + 1] += (r * gain) >> 16;
  }
}

using MixFn = void (*)(const uint8_t*, uint32_t, bool, uint64_t, uint64_t, uint32_t, int32_t, int32_t*);

MixFn PickMix(const PcmFormat& f, bool resample) {
  const bool b16 = f.bits == 16, st = f.channels == 2;
  if (resample) {
    if (b16) return st ? MixRun<16, 2, true> : MixRun<16, 1, true>;
    return st ? MixRun<8, 2, true> : MixRun<8, 1, true>;
  }
  if (b16) return st ? MixRun<16, 2, false> : MixRun<16, 1, false>;
  return st ? MixRun<8, 2, false> : MixRun<8, 1, false>;
}

// Advances one buffer by `frames` output frames, mixing it unless it is silent, and collects
// the events of the notification positions passed.
void RenderBuffer(BufferState& b, uint32_t outRate, bool focus, int32_t lineGain, uint32_t frames, int32_t* acc,
                  std::vector<Event*>& fired, std::vector<std::function<void()>>& ended) {
  // Source frames per output frame in 32.32: a 22050 Hz buffer on a 44100 Hz output steps by half
  // a frame.
  const uint64_t step = (static_cast<uint64_t>(b.format.rate) << 32) / outRate;
  const bool resample = step != (uint64_t{1} << 32);
  int32_t gain = (b.focus == SoundFocus::Normal && !focus) ? 0 : b.gain;
  // Two gains near unity multiply to about 2^32, so the product needs 64 bits. Half times half:
  // 32768 and 32768 give 16384.
  if (lineGain != kUnityGain) gain = static_cast<int32_t>((int64_t{gain} * lineGain) >> 16);
  const MixFn mix = PickMix(b.format, resample);
  const uint8_t* data = b.data->data();
  uint32_t done = 0;
  while (done < frames && b.playing) {
    const uint32_t pos = static_cast<uint32_t>(b.position >> 32);
    // The next stop: the frame after the next notification position, or the buffer's end.
    uint32_t limit = b.frames;
    // The notes are sorted, so the first one at or after pos is the nearest. With 4-byte frames,
    // offset 400 is frame 100 and the run ends at 101, once that frame has been passed.
    for (const AudioNotification& n : b.notes) {
      const uint32_t nf = n.offset / b.format.blockAlign;
      if (nf >= pos && nf + 1 < limit) {
        limit = nf + 1;
        break;
      }
    }
    // A stop at or behind the position waits for the next time round; one beyond this limit waits
    // for a later run.
    const bool stopHere = b.stopPending && b.stopFrame > pos && b.stopFrame <= limit;
    if (stopHere) limit = b.stopFrame;
    const uint64_t limitFp = static_cast<uint64_t>(limit) << 32;
    // Steps needed to reach the limit, rounded up. From 0 to frame 100 in steps of 1.5 it takes
    // 67, ending at 100.5; the last frame read is at 99, still inside the run.
    uint64_t k64 = (limitFp - b.position + step - 1) / step;
    const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(k64, frames - done));
    // A silent buffer skips the mixing only. Its position still moves and its notifications still
    // fire.
    if (gain != 0) mix(data, b.frames, b.looping, b.position, step, k, gain, acc + 2 * done);
    b.position += static_cast<uint64_t>(k) * step;
    done += k;
    if (b.position < limitFp) break;  // the output ran out first
    for (const AudioNotification& n : b.notes) {
      if (n.offset / b.format.blockAlign + 1 == limit && n.event) fired.push_back(n.event);
    }
    if (stopHere) {
      b.stopPending = false;
      b.playing = false;
      // A stop inside the buffer keeps the position; one at the very end rewinds, as a finished
      // single play does.
      if (limit == b.frames) b.position = 0;
      if (b.onEnd) ended.push_back(b.onEnd);
      break;
    }
    if (limit == b.frames) {
      if (b.looping) {
        // Subtracting the length keeps the overshoot, so a 100-frame loop that reached 100.5 goes
        // on at 0.5 and does not drift.
        b.position -= static_cast<uint64_t>(b.frames) << 32;
      } else {
        b.playing = false;
        b.position = 0;
        if (b.onEnd) ended.push_back(b.onEnd);
      }
    }
  }
}

}  // namespace
}  // namespace detail

// ---- SoundBuffer ----

SoundBuffer::SoundBuffer(std::shared_ptr<detail::MixerCore> core, std::unique_ptr<detail::BufferState> state)
    : core_(std::move(core)), state_(std::move(state)) {
  core_->Add(state_.get());
}

// Remove waits for the mutex, so a mix in progress finishes with this state before it is freed.
SoundBuffer::~SoundBuffer() { core_->Remove(state_.get()); }

const PcmFormat& SoundBuffer::Format() const { return state_->format; }
uint32_t SoundBuffer::Size() const { return state_->size; }

bool SoundBuffer::Write(uint32_t offset, const void* data, uint32_t bytes) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  auto& s = *state_;
  if (offset >= s.size || bytes > s.size || !data) return false;
  // The part that fits before the end; the rest wraps. In a 1000-byte buffer, 300 bytes at offset
  // 900 put 100 at the end and 200 at the start.
  const uint32_t first = std::min(bytes, s.size - offset);
  uint8_t* d = s.data->data();
  std::memcpy(d + offset, data, first);
  std::memcpy(d, static_cast<const uint8_t*>(data) + first, bytes - first);
  return true;
}

bool SoundBuffer::Fill(uint32_t offset, uint32_t bytes, uint8_t value) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  auto& s = *state_;
  if (offset >= s.size || bytes > s.size) return false;
  const uint32_t first = std::min(bytes, s.size - offset);
  uint8_t* d = s.data->data();
  std::memset(d + offset, value, first);
  std::memset(d, value, bytes - first);
  return true;
}

bool SoundBuffer::Play(bool loop) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  auto& s = *state_;
  s.looping = loop;
  if (!s.playing) {
    // A stop just before the end can overshoot it when the step exceeds one frame; playing from
    // there would read outside the samples.
    if ((s.position >> 32) >= s.frames) s.position = 0;
    s.playing = true;
  }
  return true;
}

void SoundBuffer::StopAt(uint32_t offset) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  auto& s = *state_;
  const uint32_t frame = std::min(offset / s.format.blockAlign, s.frames);
  // Offset 0 means the end of the buffer, because a stop frame has to be at least 1 to be reached.
  s.stopFrame = frame == 0 ? s.frames : frame;
  s.stopPending = true;
}

// Unlike a stop reached while rendering, this calls no end callback, and a pending StopAt stays in
// force for the next Play.
void SoundBuffer::Stop() {
  std::lock_guard<std::mutex> lock(core_->mutex);
  state_->playing = false;
}

void SoundBuffer::SetCurrentPosition(uint32_t offset) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  auto& s = *state_;
  const uint32_t frame = std::min(offset / s.format.blockAlign, s.frames - 1);
  s.position = static_cast<uint64_t>(frame) << 32;
  s.stopPending = false;
}

void SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  const auto& s = *state_;
  const uint32_t frame = static_cast<uint32_t>(s.position >> 32);
  if (play) *play = frame * s.format.blockAlign;
  // At 44100 Hz the lead is 441 frames, wrapped round the buffer: playing at frame 800 of 1000
  // gives frame 241. A stopped buffer reports both positions equal.
  if (write) {
    // About 10 ms ahead of the play position: what the next mix may already have taken.
    const uint32_t ahead = s.playing ? std::max<uint32_t>(1, s.format.rate / 100) : 0;
    *write = ((frame + ahead) % s.frames) * s.format.blockAlign;
  }
}

uint32_t SoundBuffer::Status() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  const auto& s = *state_;
  if (!s.playing) return 0;
  return kSoundPlaying | (s.looping ? kSoundLooping : 0);
}

void SoundBuffer::SetVolume(int32_t v) {
  v = std::clamp(v, kVolumeSilent, kVolumeFull);
  // Computed before locking, which keeps the power function out of the time the mix may wait.
  const int32_t gain = GainOfVolume(v);
  std::lock_guard<std::mutex> lock(core_->mutex);
  state_->volume = v;
  state_->gain = gain;
}

int32_t SoundBuffer::Volume() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return state_->volume;
}

bool SoundBuffer::SetNotificationPositions(const std::vector<AudioNotification>& positions) {
  std::vector<AudioNotification> sorted = positions;
  // One bad offset rejects the whole list and leaves the old one in place.
  for (const auto& n : sorted)
    if (n.offset >= state_->size) return false;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const AudioNotification& a, const AudioNotification& b) { return a.offset < b.offset; });
  std::lock_guard<std::mutex> lock(core_->mutex);
  state_->notes = std::move(sorted);
  return true;
}

// Writes through either buffer are heard in both. The copy starts stopped at frame 0, without
// notifications, line or end callback. The lock is released before construction because the
// constructor takes the same mutex, which is not recursive.
std::shared_ptr<SoundBuffer> SoundBuffer::Duplicate() const {
  auto s = std::make_unique<detail::BufferState>();
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    s->data = state_->data;
    s->format = state_->format;
    s->size = state_->size;
    s->frames = state_->frames;
    s->focus = state_->focus;
    s->volume = state_->volume;
    s->gain = state_->gain;
  }
  return std::shared_ptr<SoundBuffer>(new SoundBuffer(core_, std::move(s)));
}

void SoundBuffer::SetLine(MixerLine line) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  state_->line = static_cast<int>(line);
}

void SoundBuffer::SetEndCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  state_->onEnd = std::move(callback);
}

// ---- AudioMixer ----

AudioMixer::AudioMixer(uint32_t rate) : core_(std::make_shared<detail::MixerCore>()) {
  // The rate is later a divisor, so 0 must not get through.
  core_->rate = rate == 0 ? 44100 : rate;
}

AudioMixer::~AudioMixer() {
  // Buffers that outlive the mixer stay valid; nothing mixes them any more.
  std::lock_guard<std::mutex> lock(core_->mutex);
  for (detail::BufferState* b : core_->buffers) b->playing = false;
}

uint32_t AudioMixer::Rate() const { return core_->rate; }

std::shared_ptr<SoundBuffer> AudioMixer::CreateBuffer(const PcmFormat& format, uint32_t bytes, SoundFocus focus) {
  if (!format.IsPlayable() || bytes < format.blockAlign) return nullptr;
  auto s = std::make_unique<detail::BufferState>();
  s->format = format;
  s->format.bytesPerSecond = format.rate * format.blockAlign;
  // A partial last frame is dropped: 1003 bytes of 4-byte frames give 250 frames and a size of
  // 1000.
  s->frames = bytes / format.blockAlign;
  s->size = s->frames * format.blockAlign;
  try {
    s->data = std::make_shared<std::vector<uint8_t>>(s->size, format.bits == 8 ? 0x80 : 0x00);
  } catch (...) {
    return nullptr;
  }
  s->focus = focus;
  return std::shared_ptr<SoundBuffer>(new SoundBuffer(core_, std::move(s)));
}

void AudioMixer::SetFocus(bool active) { core_->focus = active; }

void AudioMixer::SetLineGain(MixerLine line, int32_t gain) {
  const int i = static_cast<int>(line);
  // The upper bound keeps a buffer's combined gain within what MixRun's 32-bit product can hold.
  if (i >= 0 && i < kMixerLineCount) core_->lineGain[i] = std::clamp(gain, 0, kUnityGain);
}

int32_t AudioMixer::LineGain(MixerLine line) const {
  const int i = static_cast<int>(line);
  return (i >= 0 && i < kMixerLineCount) ? core_->lineGain[i].load() : 0;
}
bool AudioMixer::HasFocus() const { return core_->focus; }

uint32_t AudioMixer::PlayingCount() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  uint32_t n = 0;
  for (const detail::BufferState* b : core_->buffers) n += b->playing ? 1 : 0;
  return n;
}

// The cheap tests come first, and samples are scanned only for buffers that would be audible. With
// nothing playing the answer is true.
bool AudioMixer::OnlySilentLoopsPlaying() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  const bool focus = core_->focus;
  for (const detail::BufferState* b : core_->buffers) {
    if (!b->playing) continue;
    if (!b->looping || !b->notes.empty() || b->stopPending || b->frames == 0) return false;
    int32_t gain = (b->focus == SoundFocus::Normal && !focus) ? 0 : b->gain;
    if (b->line >= 0) gain = static_cast<int32_t>((int64_t{gain} * core_->lineGain[b->line].load()) >> 16);
    if (gain == 0) continue;
    const uint8_t silence = b->format.bits == 8 ? 0x80 : 0x00;
    const uint8_t* d = b->data->data();
    const size_t n = std::min<size_t>(b->data->size(), b->size);
    if (std::any_of(d, d + n, [silence](uint8_t v) { return v != silence; })) return false;
  }
  return true;
}

void AudioMixer::SkipSilence(uint64_t frames) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  for (detail::BufferState* b : core_->buffers) {
    if (!b->playing || !b->looping || b->frames == 0) continue;
    const uint64_t step = (static_cast<uint64_t>(b->format.rate) << 32) / core_->rate;
    // The distance in 32.32 can exceed 64 bits over a long skip, hence the 128-bit arithmetic. At
    // equal rates, a 100-frame loop at frame 30 skipped by 250 lands on 280 mod 100, frame 80.
    const unsigned __int128 length = static_cast<unsigned __int128>(b->frames) << 32;
    b->position = static_cast<uint64_t>((b->position + static_cast<unsigned __int128>(frames) * step) % length);
  }
}

uint32_t AudioMixer::Render(int16_t* out, uint32_t frames) {
  if (frames == 0) return 0;
  fired_.clear();
  ended_.clear();
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    acc_.assign(static_cast<size_t>(frames) * 2, 0);
    const bool focus = core_->focus;
    for (detail::BufferState* b : core_->buffers) {
      if (!b->playing) continue;
      const int32_t line = b->line >= 0 ? core_->lineGain[b->line].load() : kUnityGain;
      detail::RenderBuffer(*b, core_->rate, focus, line, frames, acc_.data(), fired_, ended_);
    }
    // Clamping only the finished sum lets loud buffers of opposite sign cancel before anything is
    // cut off.
    for (size_t i = 0; i < acc_.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
  }
  // Events are set outside the lock: the thread they wake takes it at once.
  for (Event* e : fired_) e->Set();
  for (const auto& f : ended_) f();
  // Counts only notifications that carry an event.
  return static_cast<uint32_t>(fired_.size());
}

}  // namespace plat
