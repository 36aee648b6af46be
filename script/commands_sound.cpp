// The sound commands: effects on channels 0..31, the voice on 32, streamed music on 33 or CD
// audio, the volumes, the output rate, the sounds of a loaded slot, and the two transitions that
// run a music fade beside them. Without the audio device and its channel manager (or without the
// CD player) the sound part of a command does nothing and the command completes.

#include <algorithm>
#include <cstring>

#include "core/game_settings.h"
#include "core/helpers.h"
#include "core/message_box.h"
#include "data/data_set.h"
#include "graphics/screen_manager.h"
#include "script/flag_bank.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"
#include "sound/audio_device.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"
#include "sound/stream_player.h"
#include "sound/system_mixer.h"

namespace {
// The handlers note what the script asked for in musicKind_, channelStates_, voiceStarted_ and the
// channel names, and drive the sound manager, the CD player and the mixer as far as the host has
// them. After a change of output rate, StartPendingSounds rebuilds the sounds from those notes.
// For effects and music a channel state is 0 for none, 1 for loaded, 2 for looping and 4 for
// played once; the voice uses 2 when it is not waited for and 4 when it is. A command that must
// wait returns without SetReady and so stays current.
constexpr const char* kMusicLoadFailed = "读取音乐文件失败。";
constexpr const char* kEffectLoadFailed = "効果音ファイルの読み込みに失敗しました。";
constexpr int kEffectChannels = 32;

// A channel operand of the effect commands: c mod 32, the remainder taking the sign of c.
int EffectChannel(int32_t c) { return c % kEffectChannels; }

// The extension alone decides, without opening the file. OpLoadBgm and StartPendingSounds both ask
// here, so a music gets the same kind when it is restarted; a name with any other extension counts
// as MIDI.
bool IsStreamedMusicName(std::string_view name) {
  return CScriptInterpreter::HasExtension(name, ".WAV") || CScriptInterpreter::HasExtension(name, ".ogg");
}
}  // namespace

// The fade commands ask with true, the commands that start an effect or a voice with false.
bool CScriptInterpreter::SoundSkipping(bool menuOnly) const { return IsSkipping(menuOnly) || TestSkipBits(menuOnly); }

// The effect speed is a percentage taken off the time: 2000 ms at speed 25 becomes 1500, and at
// 100 it becomes 0. The cap at 100 keeps the factor from turning negative, and the 64-bit product
// keeps long times from overflowing. Without a save file the time is unchanged.
int32_t CScriptInterpreter::ScaledSoundTime(int32_t ms) const {
  const int32_t speed = saveFile_ ? std::min<int32_t>(saveFile_->EffectSpeed(), 100) : 0;
  return static_cast<int32_t>(int64_t{ms} * (100 - speed) / 100);
}

// Sets only the mixer line. The volume of the music channel is separate, which is why the paths
// for streamed music call SetVolume too.
void CScriptInterpreter::SetMusicLevel() {
  if (CSystemMixer* mixer = host_->SystemMixer()) mixer->SetLevel(SynthLine, host_->Settings().MusicVolume);
}

void CScriptInterpreter::SetCdLevel() {
  if (CSystemMixer* mixer = host_->SystemMixer()) mixer->SetLevel(CdLine, host_->Settings().MusicVolume);
}

void CScriptInterpreter::FadeInCdTrack(CCdAudioPlayer& cd, int32_t ms) {
  // A track that plays takes no fade-in, and the silence set below would then stay for the new
  // track: the old one goes first, as the play that follows would stop it anyway.
  if (cd.IsOpen()) cd.Stop();
  // Both this and the silence must come before Play, which the callers issue next, so that the
  // track does not start at full level.
  cd.FadeIn(ms);
  if (CSystemMixer* mixer = host_->SystemMixer()) mixer->SetLevel(CdLine, 0);
}

// With the mark cleared, OpRestartBgm and StartBgmWithFadeIn do not try to play streamed music
// until LoadMusic has opened an entry again.
void CScriptInterpreter::ReleaseMusicEntry() {
  musicStreamOpen_ = 0;
  if (CDataSet* set = host_->SoundData(SoundDataSet::Stream)) set->Release();
}

void CScriptInterpreter::StoreSoundValue(uint8_t toVariable, uint16_t index, int64_t value) {
  // A variable takes the number itself, a flag only whether it is zero: 1500 is stored as 1500 or
  // as 1.
  if (toVariable)
    variables_->Set(index, static_cast<int32_t>(value));
  else
    flags_->Apply(index, value != 0 ? 1 : 0);
}

// Mode 0 plays in a loop, 2 plays once, and any other mode only prepares the music. Without audio
// it returns true, since nothing has failed. A failed load sets the channel state to 0, so
// StartPendingSounds does not try the file again.
bool CScriptInterpreter::LoadMusic(const std::string& name, int mode) {
  CSoundManager* sound = host_->SoundManager();
  if (!host_->AudioDevice() || !sound) return true;
  musicStreamOpen_ = 0;
  CDataSet* set = host_->SoundData(SoundDataSet::Stream);
  CEntryFile* entry = set ? set->OpenFile(name) : nullptr;
  if (!entry) {
    host_->ShowMessageBox(kMusicLoadFailed, msgbox::Ok);
    channelStates_[kMusicChannel] = 0;
    return false;
  }
  if (!sound->LoadWave(entry, set->Size(), kMusicChannel, name)) {
    host_->ShowMessageBox(kMusicLoadFailed, msgbox::Ok);
    set->Release();
    channelStates_[kMusicChannel] = 0;
    return false;
  }
  // The entry stays selected while the music plays from it.
  musicStreamOpen_ = 1;
  const GameSettings& s = host_->Settings();
  // With the music turned off the wave is still loaded and its entry kept, so that OpRestartBgm
  // can start it later.
  if ((mode == 0 || mode == 2) && s.MusicOn) {
    SetMusicLevel();
    sound->SetVolume(kMusicChannel, s.MusicVolume);
    sound->Play(kMusicChannel, mode == 0, false);
  }
  return true;
}

// ---- music ----

int CScriptInterpreter::OpLoadBgm() {
  const std::string name = ReadName();
  const uint8_t mode = ReadByte();
  SetChannelName(kMusicChannel, name);
  // Mode 0 becomes 2, 1 stays 1 and 2 becomes 4. StartPendingSounds turns these back into modes,
  // so the two mappings must change together.
  channelStates_[kMusicChannel] = mode == 0 ? 2 : mode == 1 ? 1 : mode == 2 ? 4 : 0;
  CCdAudioPlayer* cd = host_->CdAudioPlayer();
  if (musicKind_ == MusicKindCdAudio && cd && cd->IsOpen()) cd->Stop();
  const uint8_t kind = IsStreamedMusicName(name) ? MusicKindDigital : MusicKindMidi;
  // Streamed music that gives way to a music that is only named would play on out of reach of
  // the stop and fade commands, which act on streamed music only.
  CSoundManager* sound = host_->SoundManager();
  if (musicKind_ == MusicKindDigital && kind != MusicKindDigital && sound) sound->Stop(kMusicChannel, false);
  // Assigned only now because the two stops above need the kind of the music that is giving way.
  musicKind_ = kind;
  if (kind == MusicKindDigital) LoadMusic(name, mode);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpRestartBgm() {
  const uint8_t loop = ReadByte();
  const int32_t fade = ReadValue();
  CSoundManager* sound = host_->SoundManager();
  if (musicKind_ == MusicKindDigital && sound && host_->AudioDevice()) {
    const GameSettings& s = host_->Settings();
    // With the music off the stream is started muted here, whereas LoadMusic does not start it at
    // all.
    sound->MuteBgm(s.MusicOn == 0);
    if (musicStreamOpen_) {
      SetMusicLevel();
      sound->SetVolume(kMusicChannel, s.MusicVolume);
      if (fade > 0) sound->FadeIn(kMusicChannel, fade);
      // Here 0 means loop, the opposite of the loop operand of OpPlayCdTrack.
      sound->Play(kMusicChannel, loop == 0, false);
    }
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpFadeOutBgm() {
  const int32_t ms = ReadValue();
  // While skipping the time is 0, and the music is stopped at once instead of faded. An effect
  // speed of 100 has the same result.
  const int32_t t = SoundSkipping(true) ? 0 : ScaledSoundTime(ms);
  SetChannelName(kMusicChannel, "");
  CSoundManager* sound = host_->SoundManager();
  if (musicKind_ == MusicKindDigital && sound) {
    if (t > 0)
      sound->FadeOut(kMusicChannel, t);
    else
      sound->Stop(kMusicChannel, false);
  }
  SetReady();
  return 1;
}

void CScriptInterpreter::StopBgmAtOnce() {
  SetChannelName(kMusicChannel, "");
  CSoundManager* sound = host_->SoundManager();
  if (musicKind_ == MusicKindDigital && sound) sound->Stop(kMusicChannel, false);
}

int CScriptInterpreter::OpStopBgm() {
  StopBgmAtOnce();
  SetReady();
  return 1;
}

int CScriptInterpreter::OpPlayCdTrack() {
  const int32_t track = ReadValue();
  const uint8_t loop = ReadByte();
  const int32_t fade = ReadValue();
  CSoundManager* sound = host_->SoundManager();
  // The order matters: the music plays from its open entry, so it has to stop before the entry is
  // released.
  if (musicKind_ == MusicKindDigital && sound) sound->Stop(kMusicChannel, false);
  if (musicStreamOpen_) ReleaseMusicEntry();
  if (sound) sound->Release(kMusicChannel);
  musicKind_ = MusicKindCdAudio;
  if (CCdAudioPlayer* cd = host_->CdAudioPlayer()) {
    const GameSettings& s = host_->Settings();
    CSystemMixer* mixer = host_->SystemMixer();
    SetCdLevel();
    cd->SetTrack(track, loop != 0);
    if (sound) sound->MuteBgm(s.MusicOn == 0);
    if (mixer) mixer->SetCdMute(s.MusicOn == 0);
    // Must follow SetCdLevel, which would otherwise undo the silence the fade starts from.
    if (fade > 0) FadeInCdTrack(*cd, fade);
    cd->Play();
  }
  SetReady();
  return 1;
}

// 0 stops the CD at once. The result is true in each case, even without a CD player.
bool CScriptInterpreter::FadeOrStopCdAudio(int32_t ms) {
  if (CCdAudioPlayer* cd = host_->CdAudioPlayer()) {
    if (ms == 0)
      cd->Stop();
    else
      cd->FadeOut(ms);
  }
  return true;
}

int CScriptInterpreter::OpFadeCd() {
  FadeOrStopCdAudio(ReadValue());
  SetReady();
  return 1;
}

int CScriptInterpreter::OpCdCommand() {
  const int32_t first = ReadValue();
  const int32_t second = ReadValue();
  if (CCdAudioPlayer* cd = host_->CdAudioPlayer()) cd->SetParams(first, second);
  SetReady();
  return 1;
}

// Gives the play position, or 0 when nothing plays. Unlike the sound and voice queries it has no
// minimum of 1, so music that has only just started can also read as 0.
int CScriptInterpreter::OpGetBgmState() {
  const uint8_t toVariable = ReadByte();
  const uint16_t index = ReadWord();
  int64_t value = 0;
  CSoundManager* sound = host_->SoundManager();
  CCdAudioPlayer* cd = host_->CdAudioPlayer();
  if (musicKind_ == MusicKindDigital && sound) {
    if (sound->IsPlaying(kMusicChannel)) value = sound->GetPositionMs(kMusicChannel);
  } else if (musicKind_ == MusicKindCdAudio && cd && cd->IsOpen()) {
    uint32_t elapsed = 0;
    cd->GetPosition(0, &elapsed, nullptr, nullptr, nullptr, nullptr);
    value = elapsed;
  }
  StoreSoundValue(toVariable, index, value);
  SetReady();
  return 1;
}

// ---- sound effects ----

int CScriptInterpreter::OpLoadSound() {
  const std::string name = ReadName();
  const int c = EffectChannel(ReadValue());
  // Channel 35 wraps to 3. A negative remainder, such as -1 for -1, names no channel, and the
  // command completes without doing anything.
  if (c >= 0) {
    SetChannelName(c, name);
    channelStates_[c] = 1;
    CSoundManager* sound = host_->SoundManager();
    CAudioDevice* device = host_->AudioDevice();
    if (sound && device) {
      sound->Release(c);
      CDataSet* set = host_->SoundData(SoundDataSet::Effect);
      if (CEntryFile* entry = set ? set->OpenFile(name) : nullptr) {
        if (device->LoadSound(entry, set->Size(), c) == 0) host_->ShowMessageBox(kEffectLoadFailed, msgbox::Ok);
        // An effect's entry is let go as soon as LoadSound returns; only streamed music keeps its
        // entry open.
        set->Release();
      }
    }
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpPlaySound() {
  const int32_t code = ReadValue();
  const int32_t fade = ReadValue();
  CSoundManager* sound = host_->SoundManager();
  // The code holds both the channel and the manner of playing: 0 to 31 plays once and waits, 32 to
  // 63 plays once without waiting, and 64 to 95 loops. Code 70 loops channel 6.
  if (code < 0 || code > 95) {
    SetReady();
    return 1;
  }
  const int c = code % kEffectChannels;
  const bool wait = code < 32;
  const bool loop = code >= 64;
  // Noted before the test for audio, so the state is kept even when nothing can play.
  channelStates_[c] = loop ? 2 : 4;
  if (!sound || !host_->AudioDevice()) {
    SetReady();
    return 1;
  }
  const GameSettings& s = host_->Settings();
  sound->SetLoopFlag(c, loop ? 1 : 0);
  sound->MuteEffects(s.EffectsOn == 0);
  // A sound the script would wait for is left out while skipping, which keeps the skip from
  // stalling. Looped sounds and those not waited for still start.
  if (wait && SoundSkipping(false)) {
    SetReady();
    return 1;
  }
  sound->SetVolume(c, s.EffectVolume);
  sound->FadeIn(c, fade);
  sound->Play(c, loop, wait);
  waitedSoundChannel_ = -1;
  // Returning without SetReady keeps the command current; waitedSoundChannel_ tells which channel
  // it is waiting for, with -1 for none.
  if (wait) {
    waitedSoundChannel_ = static_cast<int8_t>(c);
    host_->SetCursorOverride(1);
    return 1;
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpReleaseSound() {
  const int c = EffectChannel(ReadValue());
  if (c >= 0) {
    if (CSoundManager* sound = host_->SoundManager()) sound->Release(c);
    // State 0 makes StartPendingSounds pass over this channel.
    channelStates_[c] = 0;
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpFadeSound() {
  const int c = EffectChannel(ReadValue());
  const int32_t ms = ReadValue();
  CSoundManager* sound = host_->SoundManager();
  if (c >= 0 && sound) {
    if (ms <= 0)
      sound->Stop(c, false);
    else
      sound->FadeOut(c, SoundSkipping(true) ? 0 : ScaledSoundTime(ms));
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpGetSoundState() {
  const int32_t channel = ReadValue();
  const uint8_t toVariable = ReadByte();
  const uint16_t index = ReadWord();
  int64_t value = 0;
  CSoundManager* sound = host_->SoundManager();
  // The channel is not wrapped here as it is for the effect commands: one outside the range reads
  // as 0. A playing sound gives at least 1, so one still at position 0 is not taken for a stopped
  // one, least of all when the result goes into a flag.
  if (sound && channel >= 0 && channel < kChannels && sound->IsPlaying(channel))
    value = std::max<uint32_t>(1, sound->GetPositionMs(channel));
  StoreSoundValue(toVariable, index, value);
  SetReady();
  return 1;
}

// ---- voice ----

bool CScriptInterpreter::LoadVoiceFile(std::string_view voice) {
  std::string name(voice);
  AddDefaultExtension(name, ".ogg");
  CSoundManager* sound = host_->SoundManager();
  CAudioDevice* device = host_->AudioDevice();
  // The old voice is stopped and released before any test that can fail, so a failed load does not
  // leave the previous line ready to play.
  if (sound && voiceStarted_) {
    sound->Stop(kVoiceChannel, false);
    voiceStarted_ = 0;
    channelStates_[kVoiceChannel] = 0;
  }
  if (sound) sound->Release(kVoiceChannel);
  SetVoiceName("");
  // Without sound output (the device is there, its channel manager is not) the voice counts as
  // loaded: nothing will play it.
  if (device && device->GetStatus() == AudioNoDirectSound) return true;
  if (!device || !sound) return false;
  if (host_->Settings().VoiceDataPresent != 1) return false;
  CDataSet* set = host_->SoundData(SoundDataSet::Voice);
  CEntryFile* entry = set ? set->OpenFile(name) : nullptr;
  if (!entry) return false;
  const bool ok = device->LoadSound(entry, set->Size(), kVoiceChannel) != 0;
  // The name was cleared above and is set only after a successful load, so it does not name a
  // voice that failed to load.
  if (ok) SetVoiceName(name);
  set->Release();
  return ok;
}

int CScriptInterpreter::OpLoadVoice() {
  // The result is ignored: a voice that cannot be loaded shows no message, and the script goes on.
  LoadVoiceFile(ReadName());
  SetReady();
  return 1;
}

// voiceStarted_ is 0 for no voice, 1 for one that plays on its own and 2 for one the script waits
// for. A voice still playing is stopped first, and the result is always true.
bool CScriptInterpreter::PlayLoadedVoice(bool noWait) {
  CSoundManager* sound = host_->SoundManager();
  if (!sound) return true;
  if (voiceStarted_) {
    sound->Stop(kVoiceChannel, false);
    voiceStarted_ = 0;
    channelStates_[kVoiceChannel] = 0;
  }
  const GameSettings& s = host_->Settings();
  // Leaves voiceStarted_ at 0, by which OpPlayVoice sees that there is nothing to wait for.
  if (s.VoiceOn == 0 || SoundSkipping(false)) return true;
  sound->SetVolume(kVoiceChannel, s.VoiceVolume);
  sound->Play(kVoiceChannel, false, false);
  host_->SetCursorOverride(1);
  voiceStarted_ = noWait ? 1 : 2;
  channelStates_[kVoiceChannel] = noWait ? 2 : 4;
  return true;
}

int CScriptInterpreter::OpPlayVoice() {
  const uint8_t noWait = ReadByte();
  // Ctrl held is a skip already; the voice does not start under it.
  if (host_->IsKeyHeldNow(17) && host_->SoundManager()) {
    if (voiceStarted_) {
      host_->SoundManager()->Stop(kVoiceChannel, false);
      voiceStarted_ = 0;
      channelStates_[kVoiceChannel] = 0;
    }
    SetReady();
    return 1;
  }
  // Only the value 1 means no waiting; any other byte makes the command wait.
  PlayLoadedVoice(noWait == 1);
  // Only a voice that plays and is waited for keeps the command current.
  if (voiceStarted_ != 2) SetReady();
  return 1;
}

bool CScriptInterpreter::FadeOrStopVoice(int32_t ms) {
  CSoundManager* sound = host_->SoundManager();
  if (!sound) return true;
  if (ms > 0) {
    sound->FadeOut(kVoiceChannel, ms);
  } else {
    sound->Stop(kVoiceChannel, true);
    // Cleared only on a stop. During a fade the voice still sounds, so the mark stays as it was.
    voiceStarted_ = 0;
  }
  return true;
}

int CScriptInterpreter::OpFadeVoice() {
  const int32_t ms = ReadValue();
  FadeOrStopVoice(ms);
  if (ms <= 0) SetVoiceName("");
  SetReady();
  return 1;
}

// Turns a voice that plays on its own into one that is waited for, the same state OpPlayVoice
// leaves behind when it waits. With no voice started the command completes at once.
int CScriptInterpreter::OpWaitVoice() {
  if (voiceStarted_ == 0) {
    SetReady();
    return 1;
  }
  voiceStarted_ = 2;
  return 1;
}

int CScriptInterpreter::OpGetVoiceState() {
  const uint8_t toVariable = ReadByte();
  const uint16_t index = ReadWord();
  int64_t value = 0;
  CSoundManager* sound = host_->SoundManager();
  if (sound && sound->IsPlaying(kVoiceChannel)) value = std::max<uint32_t>(1, sound->GetPositionMs(kVoiceChannel));
  StoreSoundValue(toVariable, index, value);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpKeepVoiceName() {
  KeepVoiceName();
  SetReady();
  return 1;
}

// ---- volumes and the output rate ----

int CScriptInterpreter::OpSetScriptVolume() {
  const uint8_t kind = ReadByte();
  // Limited before it is narrowed to a byte: 300 becomes 100 and -5 becomes 0, where a plain cast
  // would give 44 and 251.
  const uint8_t percent = static_cast<uint8_t>(std::clamp<int32_t>(ReadValue(), 0, 100));
  GameSettings& s = host_->Settings();
  CSoundManager* sound = host_->SoundManager();
  if (kind == 0) {
    s.VoicePercent = percent;
    if (sound) sound->SetVolume(kVoiceChannel, s.VoiceVolume);
  } else if (kind == 1) {
    s.MusicPercent = percent;
    // Only the output of the current kind of music is adjusted. For MIDI the percentage is just
    // stored.
    if (musicKind_ == MusicKindDigital) {
      SetMusicLevel();
      if (sound) sound->SetVolume(kMusicChannel, s.MusicVolume);
    } else if (musicKind_ == MusicKindCdAudio) {
      SetCdLevel();
    }
  } else if (kind == 2) {
    s.EffectPercent = percent;
    if (sound)
      for (int c = 0; c < kEffectChannels; ++c) sound->SetVolume(c, s.EffectVolume);
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetSampleRate() {
  const int32_t which = ReadValue();
  // 0 selects 22050 and 1 selects 44100. Any other operand, or the rate already in use, leaves the
  // output running without a break.
  const uint32_t rate = which == 0 ? 22050 : which == 1 ? 44100 : 0;
  CSoundManager* sound = host_->SoundManager();
  if (rate != 0 && sound && sound->OutputRate() != rate) {
    // The music entry is let go before the pending sounds are started again: StartPendingSounds
    // selects it anew for the music it restarts, which OpRestartBgm then needs.
    if (musicStreamOpen_) ReleaseMusicEntry();
    sound->Shutdown();
    sound->Init(rate);
    StartPendingSounds();
    // CD audio plays on in the new output from where it was.
    if (CCdAudioPlayer* cd = host_->CdAudioPlayer(); cd && cd->IsOpen()) {
      cd->Pause(true);
      cd->Pause(false);
    }
  }
  SetReady();
  return 1;
}

// Loads each noted effect again by its channel name but starts only the looping ones, so a sound
// meant to play once is not heard a second time. The music follows, by its own state.
void CScriptInterpreter::StartPendingSounds() {
  CSoundManager* sound = host_->SoundManager();
  CAudioDevice* device = host_->AudioDevice();
  if (!sound || !device) return;
  const GameSettings& s = host_->Settings();
  CDataSet* set = host_->SoundData(SoundDataSet::Effect);
  for (int c = 0; c < kEffectChannels; ++c) {
    if (channelStates_[c] == 0) continue;
    sound->Release(c);
    CEntryFile* entry = set ? set->OpenFile(GetChannelName(c)) : nullptr;
    if (!entry) {
      host_->ShowMessageBox(kEffectLoadFailed, msgbox::Ok);
      // One file that cannot be opened does not keep the other channels from being restored.
      continue;
    }
    if (device->LoadSound(entry, set->Size(), c) == 0) {
      host_->ShowMessageBox(kEffectLoadFailed, msgbox::Ok);
    } else if (channelStates_[c] == 2) {
      sound->SetVolume(c, s.EffectVolume);
      sound->Play(c, true, false);
    }
    set->Release();
  }
  const uint8_t state = channelStates_[kMusicChannel];
  if (state != 0) {
    const std::string name = GetChannelName(kMusicChannel);
    musicKind_ = IsStreamedMusicName(name) ? MusicKindDigital : MusicKindMidi;
    // Undoes the mapping of OpLoadBgm: state 1 gives mode 1, state 2 gives mode 0 and state 4
    // gives mode 2.
    if (musicKind_ == MusicKindDigital) LoadMusic(name, state == 1 ? 1 : state == 2 ? 0 : 2);
  }
}

int CScriptInterpreter::OpRestoreSounds() {
  RestoreSoundState(ReadValue());
  SetReady();
  return 1;
}

// ---- transitions with a music fade ----

void CScriptInterpreter::StartBgmWithFadeIn(int32_t ms, bool loop, int32_t track) {
  const GameSettings& s = host_->Settings();
  if (s.MusicOn == 0) return;
  CSoundManager* sound = host_->SoundManager();
  CCdAudioPlayer* cd = host_->CdAudioPlayer();
  if (musicKind_ == MusicKindDigital && musicStreamOpen_ && sound) {
    // The old music stops; the music OpLoadBgm prepared on the idle deck stays for the play.
    // (Stopping the whole channel would close that deck too, and nothing would play.)
    if (CStreamPlayer* player = sound->StreamPlayer(); player && player->Prepared() && sound->AnyPlaying())
      player->CloseDeck(player->CurrentDeck(), true);
    SetMusicLevel();
    sound->SetVolume(kMusicChannel, s.MusicVolume);
    if (ms > 0) sound->FadeIn(kMusicChannel, ms);
    sound->Play(kMusicChannel, loop, false);
  } else if (musicKind_ == MusicKindCdAudio && cd) {
    SetCdLevel();
    cd->SetTrack(track, loop);
    if (ms > 0) FadeInCdTrack(*cd, ms);
    cd->Play();
  }
}

// Unlike OpFadeOutBgm it uses the time as given, without skipping or the effect speed, and keeps
// the channel name, so the music fades over the duration passed to the transition.
void CScriptInterpreter::FadeOutBgm(int32_t ms) {
  CSoundManager* sound = host_->SoundManager();
  CCdAudioPlayer* cd = host_->CdAudioPlayer();
  if (musicKind_ == MusicKindDigital && sound) {
    if (ms <= 0)
      sound->Stop(kMusicChannel, false);
    else
      sound->FadeOut(kMusicChannel, ms);
  } else if (musicKind_ == MusicKindCdAudio && cd) {
    if (ms == 0)
      cd->Stop();
    else
      cd->FadeOut(ms);
  }
}

// Starts the music change first and then runs the screen transition, both with the same duration.
// The fade-in form has two more operands, loop and track, at the end.
int CScriptInterpreter::TransitionWithMusic(bool fadeIn) {
  const uint8_t type = ReadByte();
  const int32_t src = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t w = ReadValue();
  const int32_t h = ReadValue();
  const int32_t duration = ReadValue();
  const int32_t targetX = ReadValue();
  const int32_t targetY = ReadValue();
  int32_t p[4] = {};
  // The number of extra operands depends on the type: two for 15 to 18, four for 28 and 29,
  // otherwise none. A wrong number would shift loop and track, which come after them.
  if (type >= 15 && type <= 18) {
    p[0] = ReadValue();
    p[1] = ReadValue();
  } else if (type == 28 || type == 29) {
    for (int32_t& v : p) v = ReadValue();
  }
  int32_t loop = 0, track = 0;
  if (fadeIn) {
    loop = ReadValue();
    track = ReadValue();
    // A track above 0 switches to CD audio; otherwise the current kind of music is started.
    if (track > 0) musicKind_ = MusicKindCdAudio;
    // A loop operand of 0 means loop here, for the CD track as well.
    StartBgmWithFadeIn(duration, loop == 0, track);
  } else {
    FadeOutBgm(duration);
  }
  // The periodic update's sound work (channel fades, the CD fade, the end-of-sound bookkeeping)
  // runs as the transition's sound tick on this thread, where a second thread once ran it.
  if (CScreenManager* sm = host_->ScreenManager()) {
    // Switched on just for this one transition and off again right after it.
    sm->SetSoundTickInEffects(true);
    // The screen manager counts the types from two lower: type 15 is passed on as 13.
    sm->Transition(src, x, y, w, h, targetX, targetY, duration, p[0], p[1], p[2], p[3], static_cast<int32_t>(type) - 2);
    sm->SetSoundTickInEffects(false);
  }
  CCdAudioPlayer* cd = host_->CdAudioPlayer();
  if (!fadeIn && cd) cd->Stop();
  host_->TickSound();
  // The command waits for a CD fade it started (streamed music fades on by itself); the sound
  // tick of the main loop completes it, without blocking this thread.
  if (musicKind_ == MusicKindCdAudio && cd && cd->IsFading() && !host_->WindowClosing()) {
    // No SetReady and no repaint yet: PollTransitionMusicWait does both once the fade is over.
    transitionMusicWait_ = 1;
    return 1;
  }
  host_->RepaintScreen();
  SetReady();
  return 1;
}

void CScriptInterpreter::PollTransitionMusicWait() {
  if (!transitionMusicWait_) return;
  CCdAudioPlayer* cd = host_->CdAudioPlayer();
  // The same condition as the one that began the wait in TransitionWithMusic, so the two must be
  // changed together. A closing window ends the wait even while the CD is still fading.
  if (musicKind_ == MusicKindCdAudio && cd && cd->IsFading() && !host_->WindowClosing()) return;
  transitionMusicWait_ = 0;
  host_->RepaintScreen();
  SetReady();
}

int CScriptInterpreter::OpTransitionWithBgmFadeIn() { return TransitionWithMusic(true); }

int CScriptInterpreter::OpTransitionWithBgmFadeOut() { return TransitionWithMusic(false); }
