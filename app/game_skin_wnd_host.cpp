/*
 * Connects the floating window to the main window as its owner: keys and wheel turns go to the
 * same handlers the main window uses, and pictures, fonts and screen contents come from the main
 * window's objects.
 */
#include "app/game_skin_wnd_host.h"

#include "app/game_app.h"
#include "app/game_panel_host.h"
#include "app/game_wnd.h"
#include "graphics/picture_data_set.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"

std::unique_ptr<CSurface> CGameSkinWndHost::LoadPicture(const std::string& name) {
  // Not quiet, unlike what the other hosts let their callers choose.
  CPictureDataSet* set = wnd_.PictureData();
  return set ? set->LoadPicture(name, false) : nullptr;
}

FontRecord CGameSkinWndHost::LanguageFont() { return theApp.GetLanguageFont(); }

std::unique_ptr<plat::Font> CGameSkinWndHost::CreateFont(const plat::FontSpec& font) {
  // Goes through the panel host to share its font faces, so no font can be made before that host
  // exists.
  return wnd_.m_pPanelHost ? wnd_.m_pPanelHost->CreateFont(font) : nullptr;
}

void CGameSkinWndHost::FocusOwner() {
  if (wnd_.HasWindow()) wnd_.SetForeground();
}

void CGameSkinWndHost::OwnerBacklogKey(int vk) { wnd_.OnBacklogKey(vk); }
void CGameSkinWndHost::OwnerKeyDown(int vk, bool repeat) { wnd_.OnKeyDown(vk, repeat); }
void CGameSkinWndHost::OwnerKeyUp(int vk) { wnd_.OnKeyUp(vk); }
void CGameSkinWndHost::OwnerWheelDelta(int delta) { wnd_.OnWheelDelta(delta); }
// The window keeps the opposite flag, hence the negation; ResumeMedia sets that flag to true.
bool CGameSkinWndHost::MediaPaused() { return !wnd_.MediaActive(); }
void CGameSkinWndHost::ResumeMedia() { wnd_.SetMediaActive(true); }
bool CGameSkinWndHost::FullScreen() { return theApp.FullScreen != 0; }

void CGameSkinWndHost::DrawScreenRect(CSurface& target, int32_t x, int32_t y, const GameRect& rect) {
  // Without a screen manager the target keeps its old contents.
  if (CScreenManager* sm = wnd_.ScreenManager()) sm->DrawScreenRect(rect, target, ScreenPoint{x, y});
}

void CGameSkinWndHost::OpenHelp() { wnd_.OnHelp(); }
