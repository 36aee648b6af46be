/*
 * Streams music into two deck buffers that play as rings of four quarters. Open prepares the idle
 * deck with an optional intro and a loop body, Play swaps it in and fills the first three
 * quarters, and from then on the refill thread writes a quarter at each notification. The fade
 * thread moves deck volumes step by step and closes decks that have faded out. sections_ guards
 * the files and decoders, stateMutex_ the deck numbers, buffers and fade state; where both are
 * needed sections_ is taken first, since Buffer and SetDeckVolume lock stateMutex_, which is not
 * recursive.
 */
#include "sound/stream_player.h"

#include <algorithm>
#include <cstring>

#include "core/byte_io.h"
#include "platform/audio_output.h"
#include "sound/riff_walker.h"
#include "sound/volume_table.h"

namespace {

constexpr uint32_t kDeckMs = 12000;

// ---- vorbisfile callbacks over a section of a file ----
size_t StreamFileRead(void* destination, size_t size, size_t count, void* source) {
  auto* s = static_cast<StreamSection*>(source);
  if (size == 0 || s->position >= s->end) return 0;
  // The request is cut at the section's end, because the file can go on with other entries' bytes.
  const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(size) * count, s->end - s->position);
  const int64_t got = s->handle.ReadAt(s->position, destination, static_cast<size_t>(want));
  if (got <= 0) return 0;
  s->position += static_cast<uint64_t>(got);
  return static_cast<size_t>(got) / size;
}

int StreamFileSeek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<StreamSection*>(source);
  const int64_t base = whence == SEEK_SET ? static_cast<int64_t>(s->start)
                       : whence == SEEK_END ? static_cast<int64_t>(s->end)
                                            : static_cast<int64_t>(s->position);
  const int64_t wanted = base + offset;
  // Offsets count from the section's start and are held inside it: in a section from 1000 to 5000,
  // a seek to 9000 lands on 5000.
  s->position = static_cast<uint64_t>(std::clamp<int64_t>(wanted, static_cast<int64_t>(s->start),
                                                          static_cast<int64_t>(s->end)));
  return 0;
}

int StreamFileClose(void*) { return 0; }  // the close callback of the player closes the handles

long StreamFileTell(void* source) {
  auto* s = static_cast<StreamSection*>(source);
  return static_cast<long>(s->position - s->start);
}

const ov_callbacks kStreamCallbacks = {StreamFileRead, StreamFileSeek, StreamFileClose, StreamFileTell};

bool OpenVorbis(StreamSection& s) {
  s.position = s.start;
  // vorbisfile keeps the pointer to the section, so the section must not move while it is open.
  if (ov_open_callbacks(&s, &s.vf, nullptr, 0, kStreamCallbacks) != 0) {
    s.vfOpen = false;
    return false;
  }
  s.vfOpen = true;
  return true;
}

}  // namespace

CStreamPlayer::CStreamPlayer() {
  for (auto& e : events_) e = std::make_unique<plat::Event>(true);
}

CStreamPlayer::~CStreamPlayer() { Shutdown(); }

bool CStreamPlayer::Start(plat::AudioOutput* output, uint32_t rate, uint16_t channels, uint16_t bits,
                          OpenCallback open, CloseCallback close, bool stickyFocus) {
  if (!output) return false;
  const plat::PcmFormat format = plat::PcmFormat::Make(channels, rate, bits);
  output_ = output;
  open_ = std::move(open);
  close_ = std::move(close);
  stickyFocus_ = stickyFocus ? 1 : 0;
  quit_ = 0;
  for (auto& e : events_) e->Reset();
  wake_.Reset();
  refillStarted_.Reset();
  fadeStarted_.Reset();
  // Buffers come before the threads that refill them. output_ is already set, so Shutdown undoes a
  // start that got only part of the way.
  if (!CreateDeckBuffer(format, currentDeck_) || !CreateDeckBuffer(format, idleDeck_) ||
      !refillThread_.Start([this] { RefillThread(); }) || !fadeThread_.Start([this] { FadeThread(); })) {
    Shutdown();
    return false;
  }
  // Both threads are known to the output before anything can play.
  refillStarted_.Wait();
  fadeStarted_.Wait();
  return true;
}

void CStreamPlayer::Shutdown() {
  if (!output_) return;
  Stop(0);
  // Set before the events, so a thread they wake sees it and leaves its loop.
  quit_ = 1;
  // Each thread is joined: nothing feeds the decks once this returns.
  wake_.Set();
  fadeThread_.Join();
  for (auto& e : events_) e->Set();
  refillThread_.Join();
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    for (StreamDeck& d : decks_) {
      if (d.buffer) d.buffer->Stop();
      d.buffer.reset();
    }
  }
  // Without an output, Open, Play, Stop and a second Shutdown return at once.
  output_ = nullptr;
}

std::shared_ptr<plat::SoundBuffer> CStreamPlayer::Buffer(int deck) const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  // The caller gets its own share, so the buffer stays alive after the lock is gone even if the
  // deck is given another.
  return decks_[deck & 1].buffer;
}

bool CStreamPlayer::CreateDeckBuffer(const plat::PcmFormat& format, int deck) {
  StreamDeck& d = decks_[deck & 1];
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (d.buffer && d.format.rate == format.rate && d.format.bits == format.bits &&
        d.format.channels == format.channels)
      return true;
  }
  if (!format.IsPlayable()) return false;
  // Twelve seconds of whole frames, whatever the file says its bytes a second are.
  const uint32_t size = format.rate * format.blockAlign * (kDeckMs / 1000);
  auto buffer = output_->Mixer().CreateBuffer(
      format, size, stickyFocus_ ? plat::SoundFocus::Sticky : plat::SoundFocus::Normal);
  if (!buffer) return false;
  // 44100 Hz with 4-byte frames gives 2116800 bytes, and quarters of 529200.
  const uint32_t quarter = size / 4;
  std::vector<plat::AudioNotification> notes;
  // Each event fires on the last frame of its quarter, for quarter 0 of that size at byte 529196.
  // Events are numbered deck * 4 + quarter, which RefillThread takes apart again.
  for (uint32_t i = 0; i < 4; ++i) notes.push_back({(i + 1) * quarter - format.blockAlign, events_[deck * 4 + i].get()});
  if (!buffer->SetNotificationPositions(notes)) return false;
  std::shared_ptr<plat::SoundBuffer> old;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    old = std::move(d.buffer);
    d.buffer = buffer;
    d.format = format;
    d.size = size;
    d.quarter = quarter;
  }
  // The old buffer is stopped after the lock is released, and the new one needs its volume set,
  // which locks again.
  if (old) old->Stop();
  SetDeckVolume(deck, baseAttenuation_);
  return true;
}

bool CStreamPlayer::OpenOggSection(StreamSection& s, plat::PcmFormat& format) {
  uint8_t magic[4] = {};
  if (s.end - s.start < 4 || s.handle.ReadAt(s.start, magic, 4) != 4 || std::memcmp(magic, "OggS", 4) != 0) return false;
  if (!OpenVorbis(s)) return false;
  const vorbis_info* info = ov_info(&s.vf, -1);
  // A refused stream is closed here so that the WAV attempt can follow on the same section.
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
    ov_clear(&s.vf);
    s.vfOpen = false;
    return false;
  }
  format = plat::PcmFormat::Make(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
  return true;
}

bool CStreamPlayer::OpenWavSection(StreamSection& s, plat::PcmFormat& format) {
  // The header must lie within the entry's first 48 bytes, as it always did.
  uint8_t head[48] = {};
  const uint64_t have = std::min<uint64_t>(48, s.end - s.start);
  if (have < 12 || s.handle.ReadAt(s.start, head, static_cast<size_t>(have)) != static_cast<int64_t>(have))
    return false;
  // The music's header is what its first 48 bytes hold, whatever size the form claims.
  RiffWalker walk(head, static_cast<size_t>(have), false);
  if (!walk.IsRiff() || walk.FormType() != RiffId("WAVE")) return false;
  bool haveFormat = false;
  RiffChunk c;
  bool more = true;
  while (more) {
    more = walk.Next(c);
    // Only the data chunk's header needs to be inside the 48 bytes (its size is held to the
    // entry below), so a data chunk that walks out cut or too large still counts.
    const bool header = more || walk.BadLayout() || c.cut;
    if (!header) break;
    // The format chunk must come before the data chunk, with at least its 16 basic bytes present.
    if (c.id == RiffId("fmt ") && c.size >= 16 && more) {
      ByteReader r(head + c.offset, c.size);
      format = ReadWaveFormatFields(r);
      haveFormat = true;
    } else if (c.id == RiffId("data")) {
      if (!haveFormat || !format.IsPlayable() || c.declared == 0) return false;
      const uint64_t start = s.start + c.offset;
      if (start >= s.end) return false;
      // Held to the entry and rounded down to whole frames: 1003 bytes of 4-byte frames become
      // 1000.
      const uint64_t size = std::min<uint64_t>(c.declared, s.end - start) / format.blockAlign * format.blockAlign;
      if (size == 0) return false;
      // From here the section is only the samples, so going back to its start never plays the
      // header.
      s.start = start;
      s.end = start + size;
      s.position = start;
      return true;
    }
    if (!more) break;
  }
  return false;
}

void CStreamPlayer::CloseSections(StreamDeck& d) {
  if (close_) close_(d.sections[0].handle, d.sections[1].handle);
  for (StreamSection& s : d.sections) {
    // The decoder may be cleared after the handles are closed, because its close callback does
    // nothing.
    if (s.vfOpen) ov_clear(&s.vf);
    s.vfOpen = false;
    s.handle.Close();
    s.start = s.end = s.position = 0;
  }
}

void CStreamPlayer::CloseDeck(int deck, bool stop) {
  StreamDeck& d = decks_[deck & 1];
  std::lock_guard<std::recursive_mutex> lock(sections_);
  if (!d.sections[0].handle && !d.sections[1].handle) return;
  // Without stop the buffer plays out what was already written, which RefillThread wants when the
  // music ends.
  if (stop) {
    if (auto b = Buffer(deck)) b->Stop();
  }
  CloseSections(d);
}

bool CStreamPlayer::Open(const char* intro, const char* loop) {
  if (!open_ || !output_) return false;
  int idle;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    idle = idleDeck_;
  }
  // The idle deck may still be fading out the previous music; that ends here, while the current
  // deck plays on until Play.
  CloseDeck(idle, true);
  bool ok = false;
  {
    std::lock_guard<std::recursive_mutex> lock(sections_);
    StreamDeck& d = decks_[idle];
    StreamSource introSource, loopSource;
    introSource.name = intro ? intro : "";
    loopSource.name = loop ? loop : "";
    if (open_(introSource, loopSource)) {
      plat::PcmFormat format;
      StreamSection& s0 = d.sections[0];
      if (introSource.handle) {
        s0.handle = std::move(introSource.handle);
        s0.start = s0.position = introSource.start;
        s0.end = introSource.end;
        plat::PcmFormat introFormat;
        // An intro in neither format is dropped and the music starts with its loop body.
        if (!OpenOggSection(s0, introFormat) && !OpenWavSection(s0, introFormat)) s0.handle.Close();
      }
      StreamSection& s1 = d.sections[1];
      s1.handle = std::move(loopSource.handle);
      s1.start = s1.position = loopSource.start;
      s1.end = loopSource.end;
      if (s1.handle) {
        if (OpenOggSection(s1, format)) {
          d.ogg = 1;
          ok = true;
        } else if (OpenWavSection(s1, format)) {
          d.ogg = 0;
          ok = true;
        }
      }
      if (ok) ok = CreateDeckBuffer(format, idle);
    }
  }
  if (!ok) CloseDeck(idle, true);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Play reads these: prepared_ swaps the decks, openFailed_ makes it leave the playing music
    // alone.
    prepared_ = ok;
    openFailed_ = !ok;
  }
  return ok;
}

bool CStreamPlayer::Fill(int deck, uint32_t offset, uint32_t n) {
  StreamDeck& d = decks_[deck & 1];
  auto buffer = Buffer(deck);
  if (!buffer || n == 0) return true;
  // scratch_ is shared by both decks, so callers hold sections_.
  scratch_.resize(n);
  uint32_t produced = 0;
  // Read before the fill, which sets ended itself: the stop position is given once, and later
  // refills write only silence.
  const bool wasEnded = d.ended != 0;
  const bool more = d.ogg ? FillOgg(deck, scratch_.data(), n, produced) : FillPcm(deck, scratch_.data(), n, produced);
  buffer->Write(offset, scratch_.data(), n);
  if (!more && !wasEnded) {
    // The music ends inside what was just written: the deck stops right after its last frame.
    buffer->StopAt((offset + produced) % d.size);
  }
  return more;
}

bool CStreamPlayer::FillPcm(int deck, uint8_t* dst, uint32_t n, uint32_t& produced) {
  StreamDeck& d = decks_[deck & 1];
  // 8-bit PCM is unsigned, with its zero level at 0x80.
  const uint8_t silence = d.format.bits == 8 ? 0x80 : 0x00;
  produced = 0;
  if (!d.ended) {
    while (produced < n) {
      StreamSection* s = &d.sections[d.currentSection];
      if (s->position >= s->end) {
        if (d.currentSection == 1 && !d.loop) break;
        // The end of the intro, or of a looping body: on from the loop body's start.
        d.currentSection = 1;
        s = &d.sections[1];
        // A missing or empty body ends the music; going on would loop without producing a byte.
        if (!s->handle || s->end <= s->start) break;
        s->position = s->start;
      }
      const uint64_t chunk = std::min<uint64_t>(s->end - s->position, n - produced);
      const int64_t got = s->handle.ReadAt(s->position, dst + produced, static_cast<size_t>(chunk));
      // A file shorter than its entry says ends the music where its bytes end.
      if (got <= 0) break;
      s->position += static_cast<uint64_t>(got);
      produced += static_cast<uint32_t>(got);
      if (static_cast<uint64_t>(got) < chunk) break;
    }
    // A partial frame would shift the bytes between channels, so it is dropped and becomes
    // silence.
    produced -= produced % d.format.blockAlign;
  }
  // Music that ends exactly at the last byte still counts as running; the next refill produces 0
  // bytes and reports the end.
  if (produced == n) return true;
  std::memset(dst + produced, silence, n - produced);
  d.ended = 1;
  return false;
}

bool CStreamPlayer::FillOgg(int deck, uint8_t* dst, uint32_t n, uint32_t& produced) {
  StreamDeck& d = decks_[deck & 1];
  produced = 0;
  int idle = 0;   // passes in a row that gave nothing: an empty or broken body ends the music
  int holes = 0;  // gaps vorbisfile reports and goes on after
  while (!d.ended && produced < n && d.sections[d.currentSection].vfOpen) {
    StreamSection& s = d.sections[d.currentSection];
    int bitstream = 0;
    const long r = ov_read(&s.vf, reinterpret_cast<char*>(dst + produced), static_cast<int>(n - produced), 0, 2, 1,
                           &bitstream);
    if (r > 0) {
      produced += static_cast<uint32_t>(r);
      idle = 0;
      continue;
    }
    // The 64th gap in one call is handled like a decoding error.
    if (r == OV_HOLE && ++holes < 64) continue;
    // After the intro the first empty pass moves on to the body; if the body gives nothing either,
    // idle reaches 2 and the music ends. Decoded bytes set it back to 0.
    if ((d.currentSection == 1 && !d.loop) || ++idle > 1) break;
    StreamSection& body = d.sections[1];
    d.currentSection = 1;
    if (!body.vfOpen) break;
    if (r == 0) {
      if (ov_raw_seek(&body.vf, 0) != 0) break;
    } else {
      // A decoding error: the loop body starts over from a fresh decoder.
      ov_clear(&body.vf);
      body.vfOpen = false;
      if (!OpenVorbis(body)) break;
    }
  }
  if (produced == n) return true;
  std::memset(dst + produced, 0, n - produced);
  d.ended = 1;
  return false;
}

void CStreamPlayer::Play(int32_t fadeInMs, bool loop) {
  if (!output_) return;
  const uint32_t fade = static_cast<uint32_t>(std::max(fadeInMs, 0));
  bool closeCurrent = false;
  int current;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // A new start does not wait for a running fade-out: the fade is ended and its deck closed. The
    // close waits until the lock is released, because CloseDeck takes sections_ before
    // stateMutex_.
    if (fadeState_ == StreamFadeOut) {
      elapsed_ = duration_ + 1;
      fadeState_ = StreamFadeNone;
      closeCurrent = true;
    }
    current = currentDeck_;
  }
  if (closeCurrent) CloseDeck(current, true);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // The music the last Open could not prepare plays nothing, and what played goes on.
    const bool failed = openFailed_;
    openFailed_ = false;
    if (failed) {
      prepared_ = false;
      return;
    }
    // Only a deck that Open prepared is swapped in; a second Play restarts the current music.
    if (prepared_) std::swap(currentDeck_, idleDeck_);
    prepared_ = false;
    current = currentDeck_;
  }
  StreamDeck& d = decks_[current];
  auto buffer = Buffer(current);
  if (!buffer) return;
  buffer->Stop();
  {
    std::lock_guard<std::recursive_mutex> lock(sections_);
    if (!d.sections[1].handle) return;
    d.currentSection = d.sections[0].handle ? 0 : 1;
    buffer->SetCurrentPosition(0);
    StreamSection& s = d.sections[d.currentSection];
    s.position = s.start;
    d.loop = loop ? 1 : 0;
    d.ended = 0;
    if (d.ogg && s.vfOpen) ov_raw_seek(&s.vf, 0);
    // Refills asked for before this start are stale.
    for (int i = 0; i < 4; ++i) events_[current * 4 + i]->Reset();
    // Three quarters are enough: the event at the end of quarter 0 has quarter 3 written long
    // before play gets there.
    Fill(current, 0, d.quarter * 3);
  }
  int idle;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    idle = idleDeck_;
  }
  auto idleBuffer = Buffer(idle);
  // After a swap the idle deck holds the music that played until now.
  const bool idlePlaying = idleBuffer && (idleBuffer->Status() & plat::kSoundPlaying);
  if (fade > 0) {
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      duration_ = fade;
      elapsed_ = 0;
      lastStep_ = output_->ClockMs();
      fadeState_ = StreamFadeIn;
      if (idlePlaying) {
        // Adding 10000 turns an attenuation into a level the fade table can scale: -2000 becomes
        // 8000.
        decks_[idle].fadeReference = idleBuffer->Volume() + 10000;
        crossFade_ = 1;
      } else {
        crossFade_ = 0;
      }
    }
    // Silent before the buffer starts, so nothing is heard at full level before the first fade
    // step.
    SetDeckVolume(current, plat::kVolumeSilent);
  } else {
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      fadeState_ = StreamFadeNone;
    }
    SetDeckVolume(current, BaseAttenuation());
    if (idlePlaying) CloseDeck(idle, true);
  }
  // The buffer loops even for music played once: it is a ring, and Fill sets where it stops.
  buffer->Play(true);
  if (fade > 0) wake_.Set();
}

void CStreamPlayer::Stop(int32_t fadeOutMs) {
  if (!output_) return;
  int current, idle;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    current = currentDeck_;
    idle = idleDeck_;
  }
  if (fadeOutMs <= 0) {
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      // Cleared first, so the fade thread's next step changes nothing.
      fadeState_ = StreamFadeNone;
    }
    CloseDeck(current, true);
    CloseDeck(idle, true);
    return;
  }
  auto cur = Buffer(current);
  auto old = Buffer(idle);
  const bool curPlaying = cur && (cur->Status() & plat::kSoundPlaying);
  const bool oldPlaying = old && (old->Status() & plat::kSoundPlaying);
  std::lock_guard<std::mutex> lock(stateMutex_);
  if (curPlaying) {
    duration_ = static_cast<uint32_t>(fadeOutMs);
    elapsed_ = 0;
    lastStep_ = output_->ClockMs();
    fadeState_ = StreamFadeOut;
    decks_[current].fadeReference = cur->Volume() + 10000;
    wake_.Set();
  }
  // A deck still leaving from an earlier cross-fade fades on over the new time, from the level it
  // has now.
  if (oldPlaying) {
    decks_[idle].fadeReference = old->Volume() + 10000;
    crossFade_ = 1;
  } else {
    crossFade_ = 0;
  }
}

void CStreamPlayer::SetDeckVolume(int deck, int32_t attenuation) {
  std::shared_ptr<plat::SoundBuffer> b;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Fades and volume changes all come through here, so muting needs no check elsewhere.
    if (muted_) attenuation = plat::kVolumeSilent;
    decks_[deck & 1].attenuation = attenuation;
    b = decks_[deck & 1].buffer;
  }
  if (b) b->SetVolume(attenuation);
}

void CStreamPlayer::Mute(bool on) {
  bool unmuteNow;
  int current;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    muted_ = on ? 1 : 0;
    // During a fade the next step sets the volumes again by itself.
    unmuteNow = !on && fadeState_ == StreamFadeNone;
    current = currentDeck_;
  }
  if (on) {
    SetDeckVolume(0, plat::kVolumeSilent);
    SetDeckVolume(1, plat::kVolumeSilent);
  } else if (unmuteNow) {
    SetDeckVolume(current, BaseAttenuation());
  }
}

bool CStreamPlayer::IsPlaying() const {
  for (int deck = 0; deck < 2; ++deck) {
    auto b = Buffer(deck);
    if (b && b->Status() != 0) return true;
  }
  return false;
}

int32_t CStreamPlayer::BaseAttenuation() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return baseAttenuation_;
}

void CStreamPlayer::SetBaseAttenuation(int32_t attenuation) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  baseAttenuation_ = attenuation;
}

StreamFadeState CStreamPlayer::FadeState() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return fadeState_;
}

int CStreamPlayer::CurrentDeck() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return currentDeck_;
}

int32_t CStreamPlayer::DeckAttenuation(int deck) const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return decks_[deck & 1].attenuation;
}

bool CStreamPlayer::DeckOpen(int deck) const {
  std::lock_guard<std::recursive_mutex> lock(sections_);
  // The loop body decides: a deck without it is never played.
  return static_cast<bool>(decks_[deck & 1].sections[1].handle);
}

void CStreamPlayer::RefillThread() {
  output_->EnterWork();
  refillStarted_.Set();
  std::vector<plat::Event*> events;
  for (auto& e : events_) events.push_back(e.get());
  for (;;) {
    const int k = output_->WaitForWork(events, plat::AudioOutput::kNoTimeout);
    if (quit_ || k < 0) break;
    const int deck = k / 4;
    // The refill runs one quarter behind: as quarter 1 ends and play enters 2, event 1 has quarter
    // 0 rewritten; event 0 gives (0 + 3) % 4 = 3.
    const uint32_t quarter = static_cast<uint32_t>((k % 4 + 3) % 4);
    {
      std::lock_guard<std::recursive_mutex> lock(sections_);
      // Only the refill that first meets the end closes the files; the rest of the ring plays on
      // until the stop position.
      const bool wasEnded = decks_[deck].ended != 0;
      // The quarter just played is refilled: the play position is two quarters away from it.
      if (!Fill(deck, quarter * decks_[deck].quarter, decks_[deck].quarter) && !wasEnded) CloseDeck(deck, false);
    }
    events_[k]->Reset();
  }
  output_->LeaveWork();
}

uint32_t CStreamPlayer::FadeStep(int deck, std::vector<FadeAction>& actions) {
  StreamDeck& d = decks_[deck & 1];
  // The caller holds stateMutex_, so closing the deck is only noted for later.
  if (elapsed_ >= duration_) {
    actions.push_back({deck, true, 0});
    fadeState_ = StreamFadeNone;
    return kNoTimeout;
  }
  // The table is read from its far end down: 250 of 1000 ms gives index 374.
  const auto index = static_cast<uint32_t>(uint64_t{499} * (duration_ - elapsed_) / duration_);
  // A table value of -2000 with a reference of 8000 gives 8000 * 8000 / 10000 - 10000 = -3600.
  const int32_t v = (StreamFadeTable[index] + 10000) * d.fadeReference / 10000 - 10000;
  actions.push_back({deck, false, v});
  return kFadeStepMs;
}

void CStreamPlayer::FadeThread() {
  output_->EnterWork();
  fadeStarted_.Set();
  uint32_t wait = kNoTimeout;
  for (;;) {
    output_->WaitForWork({&wake_}, wait);
    if (quit_) break;
    // Cleared before the state is read: a fade started from now on sets it again and is seen.
    wake_.Reset();
    std::vector<FadeAction> actions;
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      const uint32_t now = output_->ClockMs();
      // Counted on the output's clock, so a late step jumps ahead instead of lengthening the fade.
      elapsed_ += now - lastStep_;
      lastStep_ = now;
      const int current = currentDeck_, idle = idleDeck_;
      switch (fadeState_) {
        case StreamFadeIn: {
          int32_t v;
          if (elapsed_ < duration_) {
            // The same table read upwards: 250 of 1000 ms gives index 124.
            const auto index = static_cast<uint32_t>(uint64_t{499} * elapsed_ / duration_);
            v = (StreamFadeTable[index] + 10000) * (baseAttenuation_ + 10000) / 10000 - 10000;
            wait = kFadeStepMs;
          } else {
            // Read at this moment, so a base level changed during the fade is the one it ends on.
            v = baseAttenuation_;
            fadeState_ = StreamFadeNone;
            wait = kNoTimeout;
          }
          actions.push_back({current, false, v});
          // The leaving deck falls on the same clock; its returned wait is dropped, as the fade-in
          // has chosen one.
          if (crossFade_) FadeStep(idle, actions);
          break;
        }
        case StreamFadeOut:
          wait = FadeStep(current, actions);
          if (crossFade_) FadeStep(idle, actions);
          break;
        case StreamFadeNone:
          wait = kNoTimeout;
          break;
      }
    }
    // Carried out without stateMutex_, which both calls lock themselves.
    for (const FadeAction& a : actions) {
      if (a.close) CloseDeck(a.deck, true);
      else SetDeckVolume(a.deck, a.volume);
    }
  }
  output_->LeaveWork();
}

bool CStreamPlayer::Prepared() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return prepared_;
}
