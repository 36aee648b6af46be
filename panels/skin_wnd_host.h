#pragma once
// What the skinned pop-up window needs of the rest of the program: its pictures and font, and its
// owner (the main window), to which it hands the focus, keys and the wheel back and whose screen
// it shows through the black parts of its skin. The main window implements it
// (app/game_skin_wnd_host.h); tests put in their own. Every operation has a harmless answer.
//
// Points are the owner's client coordinates unless said otherwise.

#include <cstdint>
#include <memory>
#include <string>

#include "core/game_rect.h"
#include "core/game_settings.h"
#include "platform/font.h"

class CSurface;

class SkinWndHost {
 public:
  virtual ~SkinWndHost() = default;

  // CPictureDataSet::LoadPicture of the main window's picture set; a missing picture is reported
  // by the set's own message box. Null without one.
  virtual std::unique_ptr<CSurface> LoadPicture(const std::string& /*name*/) { return nullptr; }
  // The font record of the current language and a font of the platform's font side.
  virtual FontRecord LanguageFont() { return {}; }
  virtual std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& /*font*/) { return nullptr; }

  // ---- The owner -------------------------------------------------------------------------
  // The owner takes the keyboard focus.
  virtual void FocusOwner() {}
  // CGameWnd::OnBacklogKey, OnKeyDown and OnKeyUp of the owner.
  virtual void OwnerBacklogKey(int /*vk*/) {}
  virtual void OwnerKeyDown(int /*vk*/, bool /*repeat*/) {}
  virtual void OwnerKeyUp(int /*vk*/) {}
  // CGameWnd::OnWheelDelta (a positive delta opens the backlog screen).
  virtual void OwnerWheelDelta(int /*delta*/) {}
  // Whether the game's media are paused, and CGameWnd::SetMediaActive(1).
  virtual bool MediaPaused() { return false; }
  virtual void ResumeMedia() {}
  // The game runs full screen.
  virtual bool FullScreen() { return false; }
  // The game screen's rectangle `rect` (owner client coordinates) drawn into `target` at
  // (x, y) (CGameWnd::DrawScreenRect).
  virtual void DrawScreenRect(CSurface& /*target*/, int32_t /*x*/, int32_t /*y*/, const GameRect& /*rect*/) {}
  // The help file (GameSettings::HelpFile) opened at command 11; nothing without one.
  virtual void OpenHelp() {}
};
