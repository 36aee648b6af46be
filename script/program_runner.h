#pragma once
// Checks for the programs and documents a scenario asks to start (opcodes 9 and 10). Scenario text
// never reaches a shell: a program is one name inside the program folder, and a document is a web
// or mail address or a file inside the game folder.

#include <string>
#include <string_view>

namespace program_runner {

// A program name as one file name: not empty, no path separator, drive colon or "..".
bool IsSafeProgramName(std::string_view name);
// http:, https: and mailto: addresses, or a relative file name without ".." (inside the folder).
bool IsOpenableDocument(std::string_view text);
// " /PARA left top fullscreen effects effectVolume music musicVolume 0x%08X".
std::string FormatArguments(int left, int top, int fullScreen, int effectsOn, int effectVolume, int musicOn,
                            int musicVolume, uint32_t windowHandle);

}  // namespace program_runner
