#pragma once
// The main window's command ids (the WM_COMMAND message of the platform the game was made for):
// the accelerator keys, the message windows' buttons and the window's own posts send them.

#include <cstdint>

namespace menucmd {

inline constexpr uint32_t kCommandMessage = 0x0111;  // WM_COMMAND; the id is the first word

inline constexpr uint32_t ToggleMessageWindow = 2002;
inline constexpr uint32_t LoadSys = 32773;
inline constexpr uint32_t SaveSys = 32774;
inline constexpr uint32_t Help = 32776;
inline constexpr uint32_t Skip = 32802;
inline constexpr uint32_t Auto = 32803;
inline constexpr uint32_t FullScreen = 32804;
inline constexpr uint32_t ReadSkip = 32811;
inline constexpr uint32_t Backlog = 32812;
// 32775, 32783 to 32786 and 32795 to 32799 are accepted and ignored (several accelerators send
// them).

}  // namespace menucmd
