#pragma once
// What the sound code needs of the rest of the program: the settings (volumes, percentages),
// the interpreter's record of a channel that finished, the main window's just-reactivated byte
// and the music's data set. The main window's implementation is app/game_sound_host.h; tests
// put in their own. Every operation but Settings has a harmless default.

#include <cstdint>

struct GameSettings;
class CDataSetBase;

class SoundHost {
 public:
  virtual ~SoundHost() = default;
  virtual GameSettings& Settings() = 0;
  // A channel's sound ended through the manager (a fade-out that reached silence, a fade-out of
  // a channel that was not playing): the interpreter's channel state becomes `state` (0).
  virtual void SetChannelState(int /*channel*/, uint8_t /*state*/) {}
  // Reads and clears the main window's byte that is set whenever the game becomes active again.
  virtual bool TakeSoundResumePending() { return false; }
  // The data set the music streams from ("WMSC"); null while there is none.
  virtual CDataSetBase* StreamData() { return nullptr; }
};
