#pragma once
// Internal: the SDL backend's pop-up windows (platform/popup_window.h). Not for the engine.

#include <SDL.h>

#include "platform/backend_impl.h"

namespace plat::detail {

// `owner` is the main window's SDL window (null when there is none): pop-up positions are its
// client coordinates, and a pop-up stays above it.
bool SdlCreatePopup(PopupWindow& p, SDL_Window* owner);
void SdlDestroyPopup(PopupWindow& p);
void SdlShowPopup(PopupWindow& p, bool show, SDL_Window* owner);
void SdlPlacePopup(PopupWindow& p, SDL_Window* owner);
void SdlPresentPopup(PopupWindow& p);
void SdlCapturePopup(PopupWindow& p, bool capture);
// The drag frame as a hollow window that takes no focus; thickness 0 hides it.
void SdlDrawPopupDragFrame(PopupWindow& p, const Rect& frame, int thicknessX, int thicknessY, SDL_Window* owner);
void SdlPopupCursorPos(SDL_Window* owner, int& x, int& y);
// The shown pop-ups go back above the game's window (after the game's window was raised).
void SdlRaisePopups();
// True when one of the pop-ups has the keyboard focus.
bool SdlPopupHasFocus();
// True for an event of a pop-up's window; `emit` says whether it became a PlatEvent in `out`.
bool SdlTranslatePopupEvent(const SDL_Event& ev, SDL_Window* owner, PlatEvent& out, bool& emit);

}  // namespace plat::detail
