/*
 * Plays sounds on numbered channels of one audio output. A load fills a channel's row 0 and
 * duplicates it into three more rows, Play moves to the next row each time, and SetVolume turns a
 * volume byte into the attenuation given to all rows. FadeOut and FadeIn only record a start, a
 * length and a reference volume; FadeTick then drives SetVolume from them. The music channel has
 * no rows here: its calls go to the stream player, which fades on its own thread. Init must
 * succeed before anything can sound, and the host must stay valid while the manager is in use.
 */
#include "sound/sound_manager.h"

#include <algorithm>

#include "core/game_settings.h"
#include "data/data_set_base.h"
#include "platform/audio_output.h"
#include "sound/keep_alive_buffer.h"
#include "sound/sound_host.h"
#include "sound/stream_player.h"
#include "sound/volume_table.h"

namespace {

// The music's sources from the music data set: a handle of their own at the entry's start, and
// the entry's end.
bool OpenSource(CDataSetBase* set, StreamSource& source) {
  if (!set) return false;
  plat::FileHandle h = set->OpenHandle(source.name);
  if (!h) return false;
  source.start = h.Tell();
  source.end = source.start + set->Size();
  source.handle = std::move(h);
  return true;
}

// The intro is optional, the loop body is not. A named intro that cannot be opened fails the whole
// request rather than starting without it.
bool OpenBgmStreamFiles(SoundHost* host, StreamSource& intro, StreamSource& loop) {
  CDataSetBase* set = host ? host->StreamData() : nullptr;
  if (!intro.name.empty() && !OpenSource(set, intro)) return false;
  if (loop.name.empty()) return false;
  return OpenSource(set, loop);
}

void CloseBgmStreamFiles(plat::FileHandle& intro, plat::FileHandle& loop) {
  if (intro) intro.Close();
  if (loop) loop.Close();
}

}  // namespace

CSoundManager::CSoundManager(SoundHost* host) : host_(host) {}

CSoundManager::~CSoundManager() { Shutdown(); }

uint32_t CSoundManager::Clock() const { return output_ ? output_->ClockMs() : 0; }

void CSoundManager::Sync() {
  if (output_) output_->Sync();
}

int CSoundManager::Init(uint32_t rate) {
  // A running output is kept as it is, so a repeated Init does not change its rate.
  if (!output_) {
    int error = plat::AudioOutput::kOpened;
    output_ = plat::AudioOutput::Open(rate, &error);
    if (!output_) {
      Shutdown();
      return error == plat::AudioOutput::kNoAudio ? SoundInitNoDevice : SoundInitNoBuffer;
    }
  }
  // The IMA ADPCM decoder is part of the program: the keep-alive buffer and the stream player
  // always come.
  keepAlive_ = std::make_unique<CKeepAliveBuffer>();
  if (!keepAlive_->Create(output_.get(), output_->Rate(), 2, 16, 1000)) {
    Shutdown();
    return SoundInitNoBuffer;
  }
  streamPlayer_.reset();
  auto player = std::make_unique<CStreamPlayer>();
  SoundHost* host = host_;
  // A player that cannot start does not fail Init: the pointer stays null and the music calls do
  // nothing while effects still work. The host pointer is captured for the player's whole life.
  if (player->Start(output_.get(), output_->Rate(), 2, 16,
                    [host](StreamSource& intro, StreamSource& loop) { return OpenBgmStreamFiles(host, intro, loop); },
                    CloseBgmStreamFiles, true)) {
    streamPlayer_ = std::move(player);
  }
  rate_ = output_->Rate();
  return SoundInitReady;
}

// Also runs on a half-finished Init and from the destructor, so each step copes with members that
// were never made. The output goes last because the buffers and the player are built on it.
void CSoundManager::Shutdown() {
  keepAlive_.reset();
  StopAll(true);
  // What feeds the output stops before the output goes: the stream player's threads first.
  streamPlayer_.reset();
  for (int c = 0; c < SoundChannelCount; ++c) {
    current_[c] = 0;
    ReleaseBuffers(c);
  }
  output_.reset();
}

void CSoundManager::ReleaseBuffers(int channel) {
  for (int r = 0; r < kRows; ++r) {
    if (buffers_[r][channel]) buffers_[r][channel]->Stop();
    buffers_[r][channel].reset();
  }
}

// The level a channel returns to after a fade. Panel channels 35 to 40 have no setting and get 0.
uint8_t CSoundManager::DefaultVolume(int channel) const {
  const GameSettings& s = host_->Settings();
  if (channel < VoiceChannel || channel == UnusedSoundChannel) return s.EffectVolume;
  if (channel == VoiceChannel) return s.VoiceVolume;
  if (channel == BgmChannel) return s.MusicVolume;
  return 0;
}

bool CSoundManager::CreateChannel(int channel, const plat::PcmFormat& format, const uint8_t* data, uint32_t length) {
  Sync();
  if (!CreateChannelBuffer(channel, format, length)) return false;
  // Row 0 is filled before the duplicates are made; if that fails the channel is left empty.
  if (!data || !buffers_[0][channel]->Write(0, data, std::min(length, buffers_[0][channel]->Size()))) {
    ReleaseBuffers(channel);
    return false;
  }
  DuplicateChannel(channel);
  return true;
}

plat::SoundBuffer* CSoundManager::CreateChannelBuffer(int channel, const plat::PcmFormat& format, uint32_t length) {
  if (!Valid(channel) || channel == BgmChannel || !output_) return nullptr;
  if (buffers_[0][channel]) {
    ReleaseBuffers(channel);
    // Play advances before it plays, so the first sound after this comes from row 1.
    current_[channel] = 0;
  }
  // A new buffer plays at full level until the channel's volume is set.
  buffers_[0][channel] = output_->Mixer().CreateBuffer(format, length);
  attenuation_[channel] = plat::kVolumeFull;
  return buffers_[0][channel].get();
}

void CSoundManager::DuplicateChannel(int channel) {
  if (!Valid(channel) || !buffers_[0][channel]) return;
  for (int r = 1; r < kRows; ++r) buffers_[r][channel] = buffers_[0][channel]->Duplicate();
}

bool CSoundManager::LoadWave(CEntryFile*, uint32_t, int channel, std::string_view name) {
  if (channel != BgmChannel || !streamPlayer_) return false;
  Sync();
  return streamPlayer_->Open(nullptr, std::string(name).c_str());
}

void CSoundManager::Play(int channel, bool loop, bool wait) {
  if (!Valid(channel)) return;
  Sync();
  if (channel == BgmChannel) {
    loop_[channel] = loop ? 1 : 0;
    // The time FadeIn stored is spent on this one start.
    if (streamPlayer_) streamPlayer_->Play(pendingStreamFade_, loop);
    pendingStreamFade_ = 0;
    return;
  }
  for (int tries = 0; tries < kRows; ++tries) {
    // Taking the next row lets an earlier sound ring on: from row 0 the plays use rows 1, 2, 3, 0,
    // and the fifth cuts into the row of the first. Empty rows are skipped, and with no rows at
    // all four steps bring the index back to where it was.
    current_[channel] = (current_[channel] + 1) % kRows;
    plat::SoundBuffer* b = buffers_[current_[channel]][channel].get();
    if (!b) continue;
    loop_[channel] = loop ? 1 : 0;
    wait_[channel] = wait ? 1 : 0;
    // A looping sound is not rewound; it goes on from where the row's buffer stands.
    if (!loop) b->SetCurrentPosition(0);
    if (!b->Play(loop)) b->Stop();
    break;
  }
  // Only the fade-out is cancelled: FadeIn is called before Play, and its fade must survive this.
  fadingOut_[channel] = 0;
}

void CSoundManager::Stop(int channel, bool release) {
  if (!Valid(channel)) return;
  Sync();
  loop_[channel] = wait_[channel] = volume_[channel] = 0;
  if (channel == BgmChannel) {
    if (streamPlayer_) streamPlayer_->Stop(pendingStreamFade_);
    pendingStreamFade_ = 0;
    return;
  }
  for (int r = 0; r < kRows; ++r)
    if (buffers_[r][channel]) buffers_[r][channel]->Stop();
  if (buffers_[0][channel] && release) Release(channel);
}

void CSoundManager::Release(int channel) {
  if (!Valid(channel)) return;
  loop_[channel] = wait_[channel] = volume_[channel] = 0;
  if (channel == BgmChannel) {
    if (streamPlayer_) streamPlayer_->Stop(0);
    return;
  }
  ReleaseBuffers(channel);
  current_[channel] = 0;
}

void CSoundManager::StopAll(bool release) {
  for (int c = 0; c < SoundChannelCount; ++c) Stop(c, release);
}

void CSoundManager::StopIfLooping(int channel) {
  // The loop flag stays set, which is how RestartLooping finds the channel again.
  if (!Valid(channel) || !loop_[channel] || channel == BgmChannel) return;
  for (int r = 0; r < kRows; ++r)
    if (buffers_[r][channel]) buffers_[r][channel]->Stop();
}

void CSoundManager::RestartLooping(int channel) {
  if (!Valid(channel) || !loop_[channel] || channel == BgmChannel) return;
  for (int r = 0; r < kRows; ++r) {
    if (buffers_[r][channel]) {
      Play(channel, true, false);
      return;
    }
  }
}

void CSoundManager::SetVolume(int channel, int volume) {
  if (!Valid(channel)) return;
  Sync();
  const uint8_t v = static_cast<uint8_t>(std::clamp(volume, 0, 255));
  const GameSettings& s = host_->Settings();
  // A percentage above 100 would index past the table; it counts as 100.
  auto scaled = [v](uint8_t percent) { return std::min<int>(percent, 100) * v / 100; };
  if (channel == BgmChannel) {
    if (!streamPlayer_) return;
    // The base level is stored even during a fade; the deck itself is then left to the fade
    // thread, which ends a fade-in on this level.
    streamPlayer_->SetBaseAttenuation(AttenuationTable.Lookup(scaled(s.MusicPercent)));
    if (streamPlayer_->FadeState() == StreamFadeNone)
      streamPlayer_->SetDeckVolume(streamPlayer_->CurrentDeck(), streamPlayer_->BaseAttenuation());
    return;
  }
  int32_t att;
  // Volume 200 at 50 percent looks up entry 100. Channels above the voice use the byte unscaled.
  if (channel < VoiceChannel) att = AttenuationTable.Lookup(scaled(s.EffectPercent));
  else if (channel == VoiceChannel) att = AttenuationTable.Lookup(scaled(s.VoicePercent));
  else att = AttenuationTable.Lookup(v);
  // Muting changes only the attenuation; the byte is still stored, so unmuting can apply it again.
  if ((channel < VoiceChannel && effectMute_) || (channel == VoiceChannel && voiceMute_)) att = plat::kVolumeSilent;
  volume_[channel] = v;
  // The sound card needed a moment to take the output back after the game was reactivated;
  // the mixer does not, so only the byte is cleared.
  if (channel == VoiceChannel && host_) host_->TakeSoundResumePending();
  attenuation_[channel] = att;
  for (int r = 0; r < kRows; ++r)
    if (buffers_[r][channel]) buffers_[r][channel]->SetVolume(att);
}

void CSoundManager::MuteEffects(bool on) {
  effectMute_ = on ? 1 : 0;
  for (int c = 0; c < VoiceChannel; ++c) SetVolume(c, volume_[c]);
}

void CSoundManager::MuteVoice(bool on) {
  voiceMute_ = on ? 1 : 0;
  SetVolume(VoiceChannel, volume_[VoiceChannel]);
}

void CSoundManager::MuteBgm(bool on) {
  if (streamPlayer_) streamPlayer_->Mute(on);
  musicMute_ = on ? 1 : 0;
}

bool CSoundManager::FadeOut(int channel, int32_t ms) {
  if (!Valid(channel)) return false;
  Sync();
  if (channel == BgmChannel) {
    if (streamPlayer_) streamPlayer_->Stop(std::max(ms, 0));
    return true;
  }
  if (IsPlaying(channel)) {
    fadeReference_[channel] = volume_[channel];
    // A negative time would never end: it stops the channel at the next tick like 0.
    fadeDuration_[channel] = static_cast<uint32_t>(std::max(ms, 0));
    fadeStart_[channel] = Clock();
    fadingOut_[channel] = 1;
    fadingIn_[channel] = 0;
    return true;
  }
  // Nothing to fade: the host is told at once that the channel is finished.
  host_->SetChannelState(channel, 0);
  return false;
}

bool CSoundManager::FadeIn(int channel, int32_t ms) {
  if (!Valid(channel)) return false;
  Sync();
  if (channel == BgmChannel) {
    // The music's time waits here for the next Play or Stop.
    pendingStreamFade_ = std::max(ms, 0);
    return true;
  }
  if (ms <= 0) {
    fadingOut_[channel] = fadingIn_[channel] = 0;
    return true;
  }
  // A channel already sounding cannot be faded in, so this call comes before Play.
  if (IsPlaying(channel)) return false;
  // Saved before SetVolume(channel, 0) below overwrites the byte; it is the level the fade climbs
  // to.
  fadeReference_[channel] = volume_[channel];
  fadeDuration_[channel] = static_cast<uint32_t>(ms);
  fadeStart_[channel] = Clock();
  fadingOut_[channel] = 0;
  fadingIn_[channel] = 1;
  SetVolume(channel, 0);
  if (host_) host_->TakeSoundResumePending();
  return true;
}

void CSoundManager::FadeTick(uint32_t) {
  Sync();
  const uint32_t now = Clock();
  for (int c = 0; c < SoundChannelCount; ++c) {
    if (fadingOut_[c]) {
      // The unsigned difference stays right when the clock wraps. With a reference of 200 over
      // 1000 ms, 250 ms in gives 200 * 750 / 1000 = 150.
      const uint32_t elapsed = now - fadeStart_[c];
      int64_t v = 0;
      if (fadeDuration_[c] != 0 && elapsed < fadeDuration_[c])
        v = int64_t{fadeReference_[c]} * (fadeDuration_[c] - elapsed) / fadeDuration_[c];
      v = std::clamp<int64_t>(v, 0, 255);
      SetVolume(c, static_cast<int>(v));
      // Rounding down can end the fade slightly early: in that example 996 ms already gives 0.
      // Stop clears the stored byte, so the default volume has to be set after it.
      if (v == 0) {
        fadingOut_[c] = 0;
        Stop(c, false);
        SetVolume(c, DefaultVolume(c));
        host_->SetChannelState(c, 0);
      }
    } else if (fadingIn_[c]) {
      const int32_t elapsed = std::max<int32_t>(0, static_cast<int32_t>(now - fadeStart_[c]));
      int64_t v = fadeDuration_[c] == 0 ? 0 : int64_t{fadeReference_[c]} * elapsed / fadeDuration_[c];
      v = std::clamp<int64_t>(v, 0, 255);
      SetVolume(c, static_cast<int>(v));
      // A reference of 200 over 1000 ms reaches 50 after 250 ms. The end sets the channel's
      // default volume, not the reference.
      if (v >= fadeReference_[c]) {
        fadingIn_[c] = 0;
        SetVolume(c, DefaultVolume(c));
      }
    }
  }
}

bool CSoundManager::IsFadingOut(int channel) const { return Valid(channel) && fadingOut_[channel]; }
bool CSoundManager::IsFadingIn(int channel) const { return Valid(channel) && fadingIn_[channel]; }

bool CSoundManager::IsPlaying(int channel) {
  if (!Valid(channel)) return false;
  Sync();
  if (channel == BgmChannel) return streamPlayer_ && streamPlayer_->IsPlaying();
  // Only the row played last counts; an older overlapping sound in another row is not seen.
  const plat::SoundBuffer* b = buffers_[current_[channel]][channel].get();
  return b && (b->Status() & plat::kSoundPlaying) != 0;
}

bool CSoundManager::AnyPlaying() {
  for (int c = 0; c < SoundChannelCount; ++c)
    if (IsPlaying(c)) return true;
  return false;
}

bool CSoundManager::AnyWaitedSoundPlaying() {
  for (int c = 0; c < SoundChannelCount; ++c) {
    if (c == BgmChannel || c == UnusedSoundChannel) continue;
    // The voice always counts; other channels only when Play was asked to wait.
    if ((c == VoiceChannel || wait_[c]) && IsPlaying(c)) return true;
  }
  return false;
}

uint32_t CSoundManager::GetPositionMs(int channel) {
  if (!Valid(channel) || channel == BgmChannel) return 0;
  Sync();
  const plat::SoundBuffer* b = buffers_[current_[channel]][channel].get();
  if (!b || b->Format().bytesPerSecond == 0) return 0;
  uint32_t play = 0;
  b->GetCurrentPosition(&play, nullptr);
  // 88200 bytes at 176400 bytes a second give 500 ms; 64 bits keep the product from overflowing.
  return static_cast<uint32_t>(uint64_t{play} * 1000 / b->Format().bytesPerSecond);
}

bool CSoundManager::RemainingMs(int channel, uint32_t& ms) {
  ms = 0;
  if (!Valid(channel) || channel == BgmChannel) return false;
  Sync();
  const plat::SoundBuffer* b = buffers_[current_[channel]][channel].get();
  if (!b || b->Format().bytesPerSecond == 0) return false;
  const uint32_t status = b->Status();
  if (!(status & plat::kSoundPlaying) || (status & plat::kSoundLooping)) return false;
  uint32_t play = 0;
  b->GetCurrentPosition(&play, nullptr);
  // A position at or past the end gives 0 instead of wrapping. 176400 bytes with 44100 played at
  // 176400 a second leave 750 ms.
  ms = static_cast<uint32_t>(uint64_t{b->Size() - std::min(play, b->Size())} * 1000 / b->Format().bytesPerSecond);
  return true;
}

bool CSoundManager::AnyChannelFading() const {
  for (int c = 0; c < SoundChannelCount; ++c)
    if (c != BgmChannel && (fadingOut_[c] || fadingIn_[c])) return true;
  return false;
}

uint8_t CSoundManager::GetLoopFlag(int channel) const { return Valid(channel) ? loop_[channel] : 0; }
void CSoundManager::SetLoopFlag(int channel, uint8_t flag) {
  if (Valid(channel)) loop_[channel] = flag;
}
uint8_t CSoundManager::GetVolume(int channel) const { return Valid(channel) ? volume_[channel] : 0; }
int32_t CSoundManager::ChannelAttenuation(int channel) const { return Valid(channel) ? attenuation_[channel] : 0; }
plat::SoundBuffer* CSoundManager::ChannelBuffer(int row, int channel) const {
  if (!Valid(channel) || row < 0 || row >= kRows) return nullptr;
  return buffers_[row][channel].get();
}
