// The panels' feedback sounds, the voice test and the live volume and mute changes.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/helpers.h"
#include "core/message_box.h"
#include "data/data_set_base.h"
#include "panels/panel.h"
#include "panels/panel_host.h"
#include "platform/clock.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"

namespace {

// One channel per remembered name, so the same n indexes m_soundNames and is the offset from
// PanelSoundChannel: n = 2 is channel 37.
constexpr int32_t kPanelChannels = CPanel::kSoundNameCount;  // 35..40
constexpr int kEffectChannels = 32;                          // 0..31
// Passed as a volume, this asks StartChannel to take the level from the settings.
constexpr int32_t kStoredVolume = -1;
constexpr const char* kEffectLoadFailed = "効果音ファイルの読み込みに失敗しました。";
constexpr const char* kVoiceTestLoadFailed = "効果音テスト用ファイルの読み込みに失敗しました。";

}  // namespace

CSoundManager* CPanel::SoundManager() const {
  CAudioDevice* device = m_host->AudioDevice();
  return device ? device->SoundManager() : nullptr;
}

// The checks shared by the play methods. False means there is no sound manager or no name; true
// means muted, which callers report as success although nothing plays; no value means go on, and
// then both device and manager are set.
std::optional<bool> CPanel::PlayRefused(const char* name, bool respectMute,
                                        CAudioDevice*& device, CSoundManager*& manager) const {
  device = m_host->AudioDevice();
  manager = device ? device->SoundManager() : nullptr;
  if (!manager || !name) return false;
  if (respectMute && manager->IsEffectMuted()) return true;
  return std::nullopt;
}

bool CPanel::LoadChannel(CAudioDevice& device, CDataSetBase& set, CEntryFile& file, int channel,
                         const char* failure) {
  const int loaded = device.LoadSound(&file, set.Size(), channel);
  // The set is released whether or not the load worked, but only after LoadSound has had the file
  // and its size.
  set.Release();
  if (!loaded) m_host->ShowMessageBox(failure, msgbox::Ok);
  return loaded != 0;
}

// Expects a sound already loaded on the channel. The volume is set before playing, so the sound
// does not begin at the level of an earlier one.
bool CPanel::StartChannel(CSoundManager& manager, int channel, int32_t volume) {
  if (volume == kStoredVolume) {
    const GameSettings& s = m_host->Settings();
    volume = channel == PanelVoiceTestChannel ? s.VoiceVolume : s.EffectVolume;
  }
  manager.SetVolume(channel, volume);
  manager.Play(channel, false, false);
  return true;
}

bool CPanel::PlaySound(const char* name, bool respectMute, int32_t volume) {
  CAudioDevice* device;
  CSoundManager* manager;
  if (const auto answer = PlayRefused(name, respectMute, device, manager)) return *answer;
  CDataSetBase* set = m_host->EffectData();
  CEntryFile* file = set ? set->OpenFile(name) : nullptr;
  if (!file) {
    m_host->ShowMessageBox(kEffectLoadFailed, msgbox::Ok);
    return false;
  }
  return LoadChannel(*device, *set, *file, PanelSoundChannel, kEffectLoadFailed) &&
         StartChannel(*manager, PanelSoundChannel, volume);
}

bool CPanel::PlaySoundOnChannel(int32_t n, const char* name, bool respectMute, int32_t volume) {
  if (n < 0 || n >= kPanelChannels) return false;
  CAudioDevice* device;
  CSoundManager* manager;
  if (const auto answer = PlayRefused(name, respectMute, device, manager)) return *answer;
  const int channel = PanelSoundChannel + n;
  std::string& remembered = m_soundNames[static_cast<size_t>(n)];
  // The channel still holds this sound, so a repeated name plays again without opening the data
  // set.
  if (remembered == name) return StartChannel(*manager, channel, volume);
  // The name is kept only with a sound that loaded under it: after a missing or broken file the
  // channel holds nothing, or another sound, and the next call must read the file again.
  remembered.clear();
  CDataSetBase* set = m_host->EffectData();
  CEntryFile* file = set ? set->OpenFile(name) : nullptr;
  if (!file || !LoadChannel(*device, *set, *file, channel, kEffectLoadFailed)) return false;
  // A name too long for the limit is stored cut, never equals the full name again, and so is
  // loaded anew on each call.
  remembered.assign(name, strnlen(name, kSoundNameBytes - 1));
  return StartChannel(*manager, channel, volume);
}

bool CPanel::PlayVoice(const char* name, bool respectMute, int32_t volume) {
  CAudioDevice* device;
  CSoundManager* manager;
  if (const auto answer = PlayRefused(name, respectMute, device, manager)) return *answer;
  std::string fileName = name;
  AddDefaultExtension(fileName, ".ogg");
  CDataSetBase* set = m_host->VoiceData();
  CEntryFile* file = set ? set->OpenFile(fileName) : nullptr;
  // A voice that cannot be opened fails silently; a message appears only when an opened file does
  // not load.
  return file && LoadChannel(*device, *set, *file, PanelVoiceTestChannel, kVoiceTestLoadFailed) &&
         StartChannel(*manager, PanelVoiceTestChannel, volume);
}

bool CPanel::PlayVoiceTest(const char* name, bool respectMute, int32_t volume) {
  CAudioDevice* device;
  CSoundManager* manager;
  if (const auto answer = PlayRefused(name, respectMute, device, manager)) return *answer;
  CDataSetBase* set = m_host->VoiceData();
  if (!set) return false;
  CEntryFile* file = nullptr;
  const int32_t count = m_host->Settings().VoiceTestCount;
  if (count > 0) {
    const uint32_t n = static_cast<uint32_t>(count);
    // The clock picks where the search starts, and the loop then tries each number from 1 to n
    // once until a file opens. With n = 5 and a time of 12, c is 13 % 5 + 1 = 4, so the numbers
    // tried are 5, 1, 2, 3, 4.
    const uint32_t c = (plat::TimeMs() + 1) % n + 1;
    for (uint32_t i = 0; i < n && !file; ++i)
      file = set->OpenFile(name + std::to_string((i + c) % n + 1));
  }
  // With no count set, or when no numbered file opens, the bare name is the last resort.
  if (!file) file = set->OpenFile(name);
  return file && LoadChannel(*device, *set, *file, PanelVoiceTestChannel, kVoiceTestLoadFailed) &&
         StartChannel(*manager, PanelVoiceTestChannel, volume);
}

bool CPanel::StopChannel(int32_t n) {
  CSoundManager* manager = SoundManager();
  if (manager && n >= 0 && n < kPanelChannels) manager->Release(PanelSoundChannel + n);
  return true;
}

// Changes the effect channels while they play. Feedback sounds on other channels get their level
// from StartChannel the next time they start.
bool CPanel::SetSoundVolume(int32_t volume) {
  if (CSoundManager* manager = SoundManager()) {
    for (int c = 0; c < kEffectChannels; ++c) manager->SetVolume(c, volume);
    manager->SetVolume(PanelEffectChannel, volume);
  }
  return true;
}

// The CD line and the music channel move together, so the setting holds for music from either
// source. Without a sound manager the CD level is left alone too.
bool CPanel::SetMusicVolume(int32_t volume) {
  if (CSoundManager* manager = SoundManager()) {
    m_host->SetMixerCdLevel(volume);
    manager->SetVolume(BgmChannel, volume);
  }
  return true;
}

bool CPanel::SetVoiceVolume(int32_t volume) {
  if (CSoundManager* manager = SoundManager()) {
    manager->SetVolume(VoiceChannel, volume);
    // The test channel follows as well, so a voice test already playing changes with the setting.
    manager->SetVolume(PanelVoiceTestChannel, volume);
  }
  return true;
}

// As with the other live changes here, a missing sound manager means nothing happens, and the
// answer is still true.
bool CPanel::MuteSound(bool on) {
  if (CSoundManager* manager = SoundManager()) manager->MuteEffects(on);
  return true;
}

bool CPanel::MuteMusic(bool on) {
  if (CSoundManager* manager = SoundManager()) {
    manager->MuteBgm(on);
    // Mutes the CD line along with the music channel, matching the pair that SetMusicVolume
    // adjusts.
    m_host->SetMixerCdMute(on);
  }
  return true;
}

bool CPanel::MuteVoice(bool on) {
  if (CSoundManager* manager = SoundManager()) manager->MuteVoice(on);
  return true;
}
