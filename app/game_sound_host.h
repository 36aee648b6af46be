#pragma once
// What the sound code reaches through (sound/sound_host.h): the settings, the interpreter's
// channel states, the just-reactivated byte and the music data set of the main window.

#include "sound/sound_host.h"

class CGameWnd;

class CGameSoundHost : public SoundHost {
 public:
  explicit CGameSoundHost(CGameWnd& wnd) : wnd_(wnd) {}
  GameSettings& Settings() override;
  void SetChannelState(int channel, uint8_t state) override;
  bool TakeSoundResumePending() override;
  CDataSetBase* StreamData() override;

 private:
  CGameWnd& wnd_;
};
