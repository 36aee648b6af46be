#pragma once
// Internal: the message box the SDL backend draws itself (FreeType text in an SDL window), so that
// Chinese and Japanese texts show whatever fonts the X server has.

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/message_box.h"

namespace plat::detail {

// Shows the box and waits for the answer. Events of other windows are handed to forward; the
// box's own keyboard focus coming and going to boxFocus.
MessageBoxResult ShowSdlMessageBox(SDL_Window* parent, const std::string& text, const std::string& title,
                                   MessageBoxButtons buttons, MessageBoxIcon icon,
                                   const std::function<void(const SDL_Event&)>& forward,
                                   const std::function<void(bool focused)>& boxFocus);

// The font file the box uses ("" when fontconfig finds none).
std::string MessageBoxFontFile(int* faceIndex = nullptr);

}  // namespace plat::detail
