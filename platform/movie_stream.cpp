#include "platform/movie_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace plat {
namespace {

// Containers that hold their own streams. Play lists (HLS, concat), image sequences and the
// like, which name further files or addresses, are not among them.
constexpr const char* kFormats = "avi,asf,mov,matroska,webm,mpeg,mpegts,ogg,flv";
// How far the sound is written ahead of the movie's time, and how far behind what was written
// the ring holds silence, so that a late tick plays a gap, never old sound again.
constexpr uint32_t kSoundLeadMs = 500;
constexpr uint32_t kRingMs = 4000;
// Packets read for one stream while looking for the other are kept up to this many bytes; a
// file interleaved worse than that loses them.
constexpr size_t kMaxQueuedBytes = 32u << 20;
// The largest picture a rectangle is stretched to.
constexpr int64_t kMaxPicturePixels = int64_t{16} << 20;

void QuietLogs() {
  static const bool once = [] {
    av_log_set_level(std::getenv("QV_DEBUG") ? AV_LOG_WARNING : AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}

struct PacketQueue {
  std::deque<AVPacket*> packets;
  size_t bytes = 0;
  void Push(AVPacket* p) {
    bytes += static_cast<size_t>(p->size);
    packets.push_back(p);
  }
  AVPacket* Pop() {
    if (packets.empty()) return nullptr;
    AVPacket* p = packets.front();
    packets.pop_front();
    bytes -= static_cast<size_t>(p->size);
    return p;
  }
  void Clear() {
    while (AVPacket* p = Pop()) av_packet_free(&p);
  }
};

}  // namespace

struct MovieStream::Impl : CanvasOverlay {
  AVFormatContext* format = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* frame = nullptr;     // scratch for decoding
  AVFrame* pending = nullptr;   // the next picture, not shown yet
  AVFrame* current = nullptr;   // the picture on show
  bool hasPending = false;
  bool hasCurrent = false;
  int64_t pendingMs = 0;
  PacketQueue videoQueue;
  PacketQueue audioQueue;
  bool demuxEnded = false;
  bool videoFlushed = false;
  bool audioFlushed = false;
  bool videoEnded = false;      // no further picture
  bool audioEnded = false;      // no further sound from the decoder
  int64_t videoStartPts = 0;
  int64_t lastPictureMs = -1;
  int64_t frameMs = 40;
  int64_t videoEndMs = 0;

  // The picture stretched to the rectangle (blue, green, red, fourth byte; top-down).
  std::vector<uint8_t> picture;
  int pictureW = 0;
  int pictureH = 0;
  bool pictureReady = false;

  // Sound.
  AudioOutput* output = nullptr;
  uint64_t outputSerial = 0;
  std::shared_ptr<SoundBuffer> ring;
  uint32_t rate = 0;
  uint32_t ringFrames = 0;
  uint64_t writtenFrames = 0;
  uint64_t silentUpTo = 0;
  std::vector<int16_t> fifo;    // converted samples waiting for room in the ring
  size_t fifoStart = 0;
  int32_t volume = 0;

  // Clock and window.
  bool running = false;
  uint32_t runStartMs = 0;
  uint64_t playedMs = 0;        // movie time accumulated before the current run
  Window* window = nullptr;
  uint32_t notifyMessage = 0;
  Rect rect{};
  bool completed = false;
  bool completionPending = false;

  ~Impl() override {
    Detach();
    if (ring) ring->Stop();
    videoQueue.Clear();
    audioQueue.Clear();
    av_frame_free(&frame);
    av_frame_free(&pending);
    av_frame_free(&current);
    sws_freeContext(scaler);
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }

  uint64_t MovieMs() const { return playedMs + (running ? static_cast<uint32_t>(TimeMs() - runStartMs) : 0); }

  // ---- Reading packets ----

  // Reads the next packet into the queue of its stream; false at the end of the file.
  bool ReadPacket() {
    if (demuxEnded) return false;
    AVPacket* p = av_packet_alloc();
    if (!p) {
      demuxEnded = true;
      return false;
    }
    for (;;) {
      if (av_read_frame(format, p) < 0) {
        av_packet_free(&p);
        demuxEnded = true;
        return false;
      }
      PacketQueue* q = p->stream_index == videoIndex ? &videoQueue : p->stream_index == audioIndex && ring ? &audioQueue : nullptr;
      if (q && q->bytes + static_cast<size_t>(p->size) <= kMaxQueuedBytes) {
        q->Push(p);
        return true;
      }
      av_packet_unref(p);
    }
  }

  // The next packet of a stream: from its queue, else read on; null at the end of the file.
  AVPacket* NextPacket(PacketQueue& q) {
    while (q.packets.empty()) {
      if (!ReadPacket()) return nullptr;
    }
    return q.Pop();
  }

  // Decodes the next frame of a stream into `out`; false when the stream has none left.
  bool Decode(AVCodecContext* ctx, PacketQueue& q, bool& flushed, AVFrame* out) {
    for (;;) {
      const int r = avcodec_receive_frame(ctx, out);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN)) return false;  // the end, or a decoder that cannot go on
      if (flushed) return false;
      AVPacket* p = NextPacket(q);
      if (!p) {
        flushed = true;
        avcodec_send_packet(ctx, nullptr);
        continue;
      }
      // A damaged packet is skipped; the decoder goes on with the next one.
      avcodec_send_packet(ctx, p);
      av_packet_free(&p);
    }
  }

  // ---- Pictures ----

  bool DecodePicture() {
    if (hasPending || videoEnded || !video) return hasPending;
    if (!Decode(video, videoQueue, videoFlushed, pending)) {
      videoEnded = true;
      videoEndMs = lastPictureMs < 0 ? 0 : lastPictureMs + frameMs;
      return false;
    }
    const AVStream* s = format->streams[videoIndex];
    int64_t pts = pending->best_effort_timestamp;
    int64_t ms = lastPictureMs < 0 ? 0 : lastPictureMs + frameMs;
    if (pts != AV_NOPTS_VALUE) ms = av_rescale_q(pts - videoStartPts, s->time_base, AVRational{1, 1000});
    // Pictures never go back in time, whatever the file says.
    if (ms < lastPictureMs) ms = lastPictureMs;
    if (ms < 0) ms = 0;
    pendingMs = ms;
    lastPictureMs = ms;
    hasPending = true;
    return true;
  }

  // Stretches the picture on show into the rectangle's size.
  void Scale() {
    pictureReady = false;
    if (!hasCurrent) return;
    const int w = rect.Width(), h = rect.Height();
    if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxPicturePixels) return;
    scaler = sws_getCachedContext(scaler, current->width, current->height, static_cast<AVPixelFormat>(current->format),
                                  w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                  nullptr, nullptr, nullptr);
    if (!scaler) return;
    picture.resize(static_cast<size_t>(w) * h * 4);  // every pixel is written by the stretch
    uint8_t* dst[4] = {picture.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {w * 4, 0, 0, 0};
    if (sws_scale(scaler, current->data, current->linesize, 0, current->height, dst, dstStride) <= 0) return;
    pictureW = w;
    pictureH = h;
    pictureReady = true;
  }

  void ShowPicture() {
    Scale();
    if (window && window->HasWindow() && window->GetCanvas().Overlay() == this) window->GetCanvas().Present(rect);
  }

  // Brings the picture up to the movie's time: the last one due is shown, those before it are
  // skipped.
  void StepPictures(uint64_t now) {
    bool changed = false;
    while (DecodePicture() && static_cast<uint64_t>(pendingMs) <= now) {
      std::swap(current, pending);
      hasCurrent = true;
      hasPending = false;
      changed = true;
    }
    if (changed) ShowPicture();
  }

  void DrawOver(Canvas& canvas, const Rect& area) override {
    if (!pictureReady) return;
    const Rect shown{rect.left, rect.top, rect.left + pictureW, rect.top + pictureH};
    const Rect r = Intersect(shown, area);
    if (r.IsEmpty()) return;
    const size_t bytes = static_cast<size_t>(r.Width()) * 4;
    for (int y = r.top; y < r.bottom; ++y) {
      const uint8_t* src = picture.data() + (static_cast<size_t>(y - rect.top) * pictureW + (r.left - rect.left)) * 4;
      std::memcpy(canvas.Row(y) + static_cast<size_t>(r.left) * 4, src, bytes);
    }
  }

  void Attach() {
    if (window && window->HasWindow()) {
      window->GetCanvas().SetOverlay(this);
      window->Invalidate(rect);
    }
  }

  void Detach() {
    if (!window) return;
    if (window->GetCanvas().Overlay() == this) {
      window->GetCanvas().SetOverlay(nullptr);
      // What lay under the picture is painted again.
      if (window->HasWindow()) window->Invalidate(rect);
    }
  }

  // ---- Sound ----

  bool OpenSound() {
    output = audio::OpenOutput();
    if (!output) return false;
    rate = output->Rate();
    AVChannelLayout in{};
    if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audio->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&in, audio->ch_layout.nb_channels > 0 ? audio->ch_layout.nb_channels : 1);
    else
      av_channel_layout_copy(&in, &audio->ch_layout);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    const int r = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, static_cast<int>(rate), &in,
                                      audio->sample_fmt, audio->sample_rate, 0, nullptr);
    const bool mono = in.nb_channels == 1;
    av_channel_layout_uninit(&in);
    if (r < 0) return false;
    // A mono sound plays at its full level on both sides, as a sound card plays it.
    static constexpr double kMonoToBoth[2] = {1.0, 1.0};
    if (mono && swr_set_matrix(resampler, kMonoToBoth, 1) < 0) return false;
    if (swr_init(resampler) < 0) return false;
    ringFrames = rate * kRingMs / 1000;
    ring = output->Mixer().CreateBuffer(PcmFormat::Make(2, rate, 16), ringFrames * 4, SoundFocus::Sticky);
    outputSerial = output->Serial();
    return ring != nullptr;
  }

  // Decodes and converts more sound into the fifo; false when there is none left.
  bool DecodeSound() {
    if (audioEnded) return false;
    const bool got = Decode(audio, audioQueue, audioFlushed, frame);
    const int inSamples = got ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(resampler, inSamples);
    if (room <= 0) {
      if (!got) audioEnded = true;
      return got;
    }
    const size_t at = fifo.size();
    fifo.resize(at + static_cast<size_t>(room) * 2);
    uint8_t* outPtr = reinterpret_cast<uint8_t*>(fifo.data() + at);
    const int made = swr_convert(resampler, &outPtr, room, got ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                 inSamples);
    fifo.resize(at + static_cast<size_t>(made > 0 ? made : 0) * 2);
    if (got) av_frame_unref(frame);
    if (!got && made <= 0) audioEnded = true;
    return true;
  }

  uint64_t WrittenMs() const { return rate ? writtenFrames * 1000 / rate : 0; }
  bool SoundLeft() const { return !audioEnded || fifoStart < fifo.size(); }

  // Writes the sound up to kSoundLeadMs past the movie's time into the ring.
  void FeedSound(uint64_t now) {
    if (!ring) return;
    const uint64_t target = (now + kSoundLeadMs) * rate / 1000;
    while (writtenFrames < target) {
      if (fifoStart >= fifo.size()) {
        fifo.clear();
        fifoStart = 0;
        if (!DecodeSound()) break;
        continue;
      }
      const uint64_t want = target - writtenFrames;
      const uint64_t have = (fifo.size() - fifoStart) / 2;
      const uint32_t at = static_cast<uint32_t>(writtenFrames % ringFrames);
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({want, have, ringFrames - at}));
      ring->Write(at * 4, fifo.data() + fifoStart, n * 4);
      fifoStart += size_t{n} * 2;
      writtenFrames += n;
    }
    // Silence from what was written on for half the ring, so that sound that comes late leaves a
    // gap instead of playing the last round again.
    const uint64_t silentTo = writtenFrames + ringFrames / 2;
    uint64_t from = std::max(silentUpTo, writtenFrames);
    while (from < silentTo) {
      const uint32_t at = static_cast<uint32_t>(from % ringFrames);
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(silentTo - from, ringFrames - at));
      ring->Fill(at * 4, n * 4, 0);
      from += n;
    }
    silentUpTo = silentTo;
  }

  // ---- Both ----

  bool PictureDone(uint64_t now) const { return videoIndex < 0 || (videoEnded && now >= static_cast<uint64_t>(videoEndMs)); }
  bool SoundDone(uint64_t now) const { return !ring || (!SoundLeft() && now >= WrittenMs()); }

  void Tick() {
    if (!running || completed) return;
    audio::SyncOpenOutput();
    // A sound output opened again since (another rate) no longer plays this ring.
    if (ring && (audio::OpenOutput() != output || output->Serial() != outputSerial)) {
      ring->Stop();
      ring.reset();
      audioQueue.Clear();
    }
    const uint64_t now = MovieMs();
    StepPictures(now);
    FeedSound(now);
    if (PictureDone(now) && SoundDone(now)) {
      completed = true;
      if (ring) ring->Stop();
      completionPending = true;
      if (window && notifyMessage) window->PostMessage(notifyMessage, 0, 0);
    }
  }
};

std::unique_ptr<MovieStream> MovieStream::Open(const std::string& posixPath, std::string* error) {
  QuietLogs();
  auto fail = [error](const char* why) -> std::unique_ptr<MovieStream> {
    if (error) *error = why;
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kFormats, 0);
  // The name is a file's, whatever it looks like: "file:" keeps a colon in it from naming a
  // protocol.
  const std::string url = "file:" + posixPath;
  const int opened = avformat_open_input(&impl->format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return fail("not a movie file that can be opened");
  if (avformat_find_stream_info(impl->format, nullptr) < 0) return fail("the movie's streams cannot be read");

  auto openDecoder = [&](AVMediaType type, int& index) -> AVCodecContext* {
    const AVCodec* codec = nullptr;
    const int i = av_find_best_stream(impl->format, type, -1, -1, &codec, 0);
    if (i < 0 || !codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    const AVStream* s = impl->format->streams[i];
    const bool ok = avcodec_parameters_to_context(ctx, s->codecpar) >= 0;
    ctx->pkt_timebase = s->time_base;
    // A file may claim any picture size; a decoder does not allocate past this one.
    ctx->max_pixels = kMaxPicturePixels;
    if (!ok || avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      return nullptr;
    }
    index = i;
    return ctx;
  };
  impl->video = openDecoder(AVMEDIA_TYPE_VIDEO, impl->videoIndex);
  impl->audio = openDecoder(AVMEDIA_TYPE_AUDIO, impl->audioIndex);
  if (!impl->video && !impl->audio) return fail("the movie has no picture or sound that can be decoded");
  impl->frame = av_frame_alloc();
  impl->pending = av_frame_alloc();
  impl->current = av_frame_alloc();
  if (!impl->frame || !impl->pending || !impl->current) return fail("out of memory");
  if (impl->video) {
    AVStream* s = impl->format->streams[impl->videoIndex];
    impl->videoStartPts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    const AVRational fps = av_guess_frame_rate(impl->format, s, nullptr);
    if (fps.num > 0 && fps.den > 0) impl->frameMs = std::clamp<int64_t>(av_rescale(1000, fps.den, fps.num), 1, 10000);
  }
  // Without a sound output (or a sound that cannot be converted) the movie plays silent.
  if (impl->audio && !impl->OpenSound()) {
    impl->ring.reset();
    avcodec_free_context(&impl->audio);
    impl->audioIndex = -1;
  }
  return std::unique_ptr<MovieStream>(new MovieStream(std::move(impl)));
}

MovieStream::MovieStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MovieStream::~MovieStream() = default;

void MovieStream::SetRect(const Rect& rect) {
  Impl& m = *impl_;
  const bool shown = m.window && m.window->GetCanvas().Overlay() == &m;
  if (shown && m.window->HasWindow()) m.window->Invalidate(m.rect);
  m.rect = rect;
  if (!shown) return;
  m.Scale();
  if (m.window->HasWindow()) m.window->Invalidate(m.rect);
}

const Rect& MovieStream::GetRect() const { return impl_->rect; }

bool MovieStream::Run(Window* window, uint32_t notifyMessage) {
  Impl& m = *impl_;
  if (m.completed) return false;
  if (m.window && m.window != window) m.Detach();
  m.window = window;
  m.notifyMessage = notifyMessage;
  m.Attach();
  if (m.running) return true;
  m.running = true;
  m.runStartMs = TimeMs();
  // The first picture and the first sound are there before the sound starts.
  m.StepPictures(m.MovieMs());
  m.FeedSound(m.MovieMs());
  if (m.ring) {
    audio::SyncOpenOutput();
    m.ring->Play(true);
  }
  return true;
}

bool MovieStream::Pause() {
  Impl& m = *impl_;
  if (!m.running) return false;
  audio::SyncOpenOutput();
  m.playedMs = m.MovieMs();
  m.running = false;
  if (m.ring) m.ring->Stop();
  return true;
}

void MovieStream::Stop() {
  Impl& m = *impl_;
  if (m.running) Pause();
  m.notifyMessage = 0;
  m.completionPending = false;
  m.Detach();
}

bool MovieStream::IsRunning() const { return impl_->running; }

void MovieStream::SetVolume(int32_t hundredthsDb) {
  impl_->volume = hundredthsDb;
  if (impl_->ring) {
    audio::SyncOpenOutput();
    impl_->ring->SetVolume(hundredthsDb);
  }
}

void MovieStream::Tick() { impl_->Tick(); }

bool MovieStream::MsUntilNextWork(uint32_t& ms) const {
  const Impl& m = *impl_;
  ms = 0;
  if (!m.running || m.completed) return false;
  const uint64_t now = m.MovieMs();
  uint64_t due = UINT64_MAX;
  // Work that Tick does once its time has come (the next picture, more sound), and ends that
  // are still to come; an end already passed waits for the other stream's.
  auto work = [&](uint64_t t) { due = std::min(due, t); };
  auto end = [&](uint64_t t) {
    if (t > now) due = std::min(due, t);
  };
  if (m.hasPending) work(static_cast<uint64_t>(m.pendingMs));
  else if (m.videoIndex >= 0 && m.videoEnded) end(static_cast<uint64_t>(m.videoEndMs));
  if (m.ring) {
    const uint64_t written = m.WrittenMs();
    if (m.SoundLeft()) work(written > kSoundLeadMs / 2 ? written - kSoundLeadMs / 2 : 0);
    else end(written);
  }
  // Nothing left to wait for means Tick has the end to tell.
  if (due == UINT64_MAX) due = now;
  ms = due > now ? static_cast<uint32_t>(std::min<uint64_t>(due - now, 60000)) : 0;
  return true;
}

bool MovieStream::TakeCompletion() {
  const bool was = impl_->completionPending;
  impl_->completionPending = false;
  return was;
}

bool MovieStream::HasPicture() const { return impl_->video != nullptr; }
bool MovieStream::HasSound() const { return impl_->ring != nullptr; }

}  // namespace plat
