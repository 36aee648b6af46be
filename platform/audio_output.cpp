#include "platform/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace plat {
namespace {

// The platform's own audio state: the open output, the focus and the headless capture.
struct AudioState {
  std::mutex mutex;
  AudioOutput* open = nullptr;
  bool focus = true;
  uint32_t lines[kMixerLineCount] = {audio::kLineMaximum, audio::kLineMaximum, audio::kLineMaximum,
                                     audio::kLineMaximum, audio::kLineMaximum};
  bool capturing = false;
  uint64_t serials = 0;
  uint32_t captureStart = 0;
  std::vector<int16_t> captured;  // interleaved stereo at 44100 Hz
};

AudioState& State() {
  static AudioState* s = new AudioState;  // never destroyed: outputs closed at exit still find it
  return *s;
}

constexpr uint32_t kCaptureRate = 44100;

int32_t GainOfLine(uint32_t raw) {
  return static_cast<int32_t>(uint64_t{std::min(raw, audio::kLineMaximum)} * kUnityGain / audio::kLineMaximum);
}

// Capture frames (at 44100 Hz) that fall before `ms` of the platform clock; the rest of the
// capture's silence is filled up to there. Caller holds the state lock.
void FillCaptureLocked(AudioState& s, uint32_t ms) {
  if (!s.capturing) return;
  const int64_t rel = static_cast<int32_t>(ms - s.captureStart);
  if (rel <= 0) return;
  const size_t target = static_cast<size_t>(rel * kCaptureRate / 1000) * 2;
  if (s.captured.size() < target) s.captured.resize(target, 0);
}

// Hands rendered output frames [first, first + count) of an output opened at `openMs` with
// `rate` to the capture, which takes the frame that sounds at each of its own frames' times.
void PushCapture(uint32_t openMs, uint32_t rate, uint64_t first, const int16_t* data, uint32_t count) {
  AudioState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.capturing || count == 0) return;
  // Times in 1/44,100,000 s relative to the capture's start.
  const int64_t openRel = static_cast<int64_t>(static_cast<int32_t>(openMs - s.captureStart)) * kCaptureRate;
  for (;;) {
    const int64_t j = static_cast<int64_t>(s.captured.size() / 2);
    const int64_t t = j * 1000 - openRel;
    if (t < 0) {
      s.captured.push_back(0);
      s.captured.push_back(0);
      continue;
    }
    const uint64_t n = static_cast<uint64_t>(t) * rate / (uint64_t{kCaptureRate} * 1000);
    if (n >= first + count) break;
    if (n < first) {
      s.captured.push_back(0);
      s.captured.push_back(0);
      continue;
    }
    const size_t at = static_cast<size_t>(n - first) * 2;
    s.captured.push_back(data[at]);
    s.captured.push_back(data[at + 1]);
  }
}

// ---- headless: rendered by the virtual clock ----
class HeadlessOutput : public AudioOutput {
 public:
  explicit HeadlessOutput(uint32_t rate) : AudioOutput(rate), openMs_(plat::TimeMs()) {
    std::lock_guard<std::mutex> lock(State().mutex);
    FillCaptureLocked(State(), openMs_);
  }
  ~HeadlessOutput() override { Sync(); }

  void Sync() override {
    const int64_t rel = static_cast<int32_t>(plat::TimeMs() - openMs_);
    if (rel <= 0) return;
    const uint64_t target = static_cast<uint64_t>(rel) * Rate() / 1000;
    // Nothing to render: the common case of the many queries of one pass.
    if (target <= rendered_) return;
    std::lock_guard<std::mutex> once(syncMutex_);
    RenderTo(target);
  }

  uint32_t ClockMs() override { return openMs_ + static_cast<uint32_t>(rendered_.load() * 1000 / Rate()); }

  int WaitForWork(const std::vector<Event*>& events, uint32_t timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    Waiter& w = waiters_[std::this_thread::get_id()];
    w.parked = true;
    w.released = false;
    w.events = events;
    w.hasDeadline = timeoutMs != kNoTimeout;
    w.deadline = rendered_ + std::max<uint64_t>(1, static_cast<uint64_t>(timeoutMs) * Rate() / 1000);
    cv_.notify_all();
    for (;;) {
      for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] && events[i]->IsSet()) {
          w.parked = false;
          return static_cast<int>(i);
        }
      }
      if (w.released) {
        w.parked = false;
        return -1;
      }
      cv_.wait_for(lock, std::chrono::milliseconds(1));
    }
  }

  void EnterWork() override {
    std::lock_guard<std::mutex> lock(mutex_);
    waiters_[std::this_thread::get_id()] = Waiter{};
  }

  void LeaveWork() override {
    std::lock_guard<std::mutex> lock(mutex_);
    waiters_.erase(std::this_thread::get_id());
    cv_.notify_all();
  }

 private:
  struct Waiter {
    bool parked = false;
    bool released = false;
    bool hasDeadline = false;
    uint64_t deadline = 0;
    std::vector<Event*> events;
  };

  // True when every feeding thread waits with nothing to do. Caller holds mutex_.
  bool AllParked() const {
    for (const auto& [id, w] : waiters_) {
      if (!w.parked || w.released) return false;
      for (Event* e : w.events)
        if (e && e->IsSet()) return false;
    }
    return true;
  }

  // Renders in steps of at most 10 ms, stopping at every deadline of a waiting thread and letting
  // the feeding threads finish their work (refills after a notification, fade steps) before going
  // on. A thread that does not come back within two seconds is not waited for any longer.
  void RenderTo(uint64_t target) {
    const uint32_t chunkFrames = std::max<uint32_t>(1, Rate() / 100);
    for (;;) {
      uint64_t end;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(2), [this] { return AllParked(); });
        // With nothing playing and nothing captured the span is silence that nobody hears: it
        // passes at once, however long the virtual clock jumped (a wait of hours must not mix
        // hours of silence).
        const bool silent = !audio::Capturing() && Mixer().OnlySilentLoopsPlaying();
        end = silent ? target : std::min<uint64_t>(target, rendered_ + chunkFrames);
        bool releasedNow = false;
        for (auto& [id, w] : waiters_) {
          if (!w.parked || w.released || !w.hasDeadline) continue;
          if (w.deadline <= rendered_) {
            w.released = true;
            releasedNow = true;
          } else {
            end = std::min(end, w.deadline);
          }
        }
        if (releasedNow) {
          cv_.notify_all();
          continue;
        }
      }
      if (end <= rendered_) break;
      if (end - rendered_ > chunkFrames) {
        // Silence, skipped (see above): only the loops' positions move on.
        Mixer().SkipSilence(end - rendered_);
        rendered_ = end;
        continue;
      }
      const uint32_t n = static_cast<uint32_t>(end - rendered_);
      chunk_.resize(static_cast<size_t>(n) * 2);
      Mixer().Render(chunk_.data(), n);
      PushCapture(openMs_, Rate(), rendered_, chunk_.data(), n);
      rendered_ = end;
    }
  }

  const uint32_t openMs_;
  std::atomic<uint64_t> rendered_{0};
  std::mutex syncMutex_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::thread::id, Waiter> waiters_;
  std::vector<int16_t> chunk_;
};

// ---- SDL: rendered by the audio callback ----
class SdlOutput : public AudioOutput {
 public:
  explicit SdlOutput(uint32_t rate) : AudioOutput(rate) {}
  ~SdlOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int Start() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "quorvane: no sound: %s\n", SDL_GetError());
      return kNoAudio;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(Rate());
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 512 frames at 44100 Hz (11.6 ms): a play waits at most one block for the callback and one
    // block more to be heard, well within 30 ms.
    want.samples = Rate() >= 44100 ? 512 : 256;
    want.callback = &SdlOutput::Callback;
    want.userdata = this;
    // No allowed changes: SDL converts to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      std::fprintf(stderr, "quorvane: cannot open the sound device: %s\n", SDL_GetError());
      return kCannotOpen;
    }
    blockFrames_ = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return kOpened;
  }

  uint32_t BlockFrames() const override { return blockFrames_; }

 private:
  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlOutput*>(user);
    self->Mixer().Render(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len / 4));
  }
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  uint32_t blockFrames_ = 0;
};

}  // namespace

AudioOutput::AudioOutput(uint32_t rate) : mixer_(rate) {
  AudioState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  serial_ = ++s.serials;
  mixer_.SetFocus(s.focus);
  for (int i = 0; i < kMixerLineCount; ++i) mixer_.SetLineGain(static_cast<MixerLine>(i), GainOfLine(s.lines[i]));
}

AudioOutput::~AudioOutput() {
  AudioState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.open == this) s.open = nullptr;
}

std::unique_ptr<AudioOutput> AudioOutput::Open(uint32_t rate, int* error) {
  if (rate != 22050) rate = 44100;
  auto fail = [&](int why) {
    if (error) *error = why;
    return std::unique_ptr<AudioOutput>();
  };
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().open) return fail(kCannotOpen);
  }
  std::unique_ptr<AudioOutput> out;
  if (CurrentBackendKind() == BackendKind::Headless) {
    out = std::make_unique<HeadlessOutput>(rate);
  } else {
    auto sdl = std::make_unique<SdlOutput>(rate);
    const int why = sdl->Start();
    if (why != kOpened) return fail(why);
    out = std::move(sdl);
  }
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().open = out.get();
  }
  if (error) *error = kOpened;
  return out;
}

uint32_t AudioOutput::ClockMs() { return plat::TimeMs(); }

int AudioOutput::WaitForWork(const std::vector<Event*>& events, uint32_t timeoutMs) {
  return Event::WaitAny(events, timeoutMs == kNoTimeout ? Event::kInfinite : timeoutMs);
}

namespace audio {

void SyncOpenOutput() {
  AudioOutput* open = OpenOutput();
  if (open) open->Sync();
}

void SetFocus(bool active) {
  // What played up to now played with the focus it had (headless renders afterwards).
  SyncOpenOutput();
  AudioState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.focus = active;
  if (s.open) s.open->Mixer().SetFocus(active);
}

bool HasFocus() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().focus;
}

uint32_t GetLineLevel(MixerLine line) {
  const int i = static_cast<int>(line);
  if (i < 0 || i >= kMixerLineCount) return 0;
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().lines[i];
}

void SetLineLevel(MixerLine line, uint32_t raw) {
  const int i = static_cast<int>(line);
  if (i < 0 || i >= kMixerLineCount) return;
  SyncOpenOutput();
  AudioState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lines[i] = std::min(raw, kLineMaximum);
  if (s.open) s.open->Mixer().SetLineGain(line, GainOfLine(s.lines[i]));
}

AudioOutput* OpenOutput() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().open;
}

void StartCapture() {
  AudioState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = true;
  s.captureStart = plat::TimeMs();
  s.captured.clear();
}

bool Capturing() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().capturing;
}

size_t CapturedFrames() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().captured.size() / 2;
}

bool WriteCapture(const std::string& path) {
  AudioState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.capturing) return false;
  }
  AudioOutput* open = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    open = s.open;
  }
  if (open) open->Sync();
  std::vector<int16_t> frames;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    FillCaptureLocked(s, plat::TimeMs());
    frames.swap(s.captured);
    s.capturing = false;
  }
  const uint64_t dataBytes = static_cast<uint64_t>(frames.size()) * 2;
  if (dataBytes > 0xFFFFFFFFull - 36) return false;
  ByteWriter w;
  w.bytes("RIFF", 4);
  w.u32(static_cast<uint32_t>(36 + dataBytes));
  w.bytes("WAVE", 4);
  w.bytes("fmt ", 4);
  w.u32(16);
  w.u16(1);
  w.u16(2);
  w.u32(kCaptureRate);
  w.u32(kCaptureRate * 4);
  w.u16(4);
  w.u16(16);
  w.bytes("data", 4);
  w.u32(static_cast<uint32_t>(dataBytes));
  for (int16_t v : frames) w.u16(static_cast<uint16_t>(v));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto& bytes = w.bytes();
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace audio
}  // namespace plat
