#include "app/game_script_host.h"

#include "app/cursor_set.h"
#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/input_state.h"
#include "app/platform_glue.h"

#include "graphics/screen_manager.h"

GameSettings& CGameScriptHost::Settings() { return theApp; }

int CGameScriptHost::ShowMessageBox(const std::string& text, unsigned flags) {
  return wnd_.ShowMessageBox(text, flags);
}

void CGameScriptHost::RequestClose() { wnd_.PostClose(); }
void CGameScriptHost::SetMenuAllowed(uint8_t b) { wnd_.menuAllowed = b; }
void CGameScriptHost::SetQuickSaveAllowed(uint8_t b) { wnd_.quickSaveAllowed = b; }
void CGameScriptHost::SetQuickLoadAllowed(uint8_t b) { wnd_.quickLoadAllowed = b; }
void CGameScriptHost::ActivateMainWindow() {}

void CGameScriptHost::SetCursorShape(int32_t id) {
  if (wnd_.CursorSet()) wnd_.CursorSet()->SetBase(id);
}

void CGameScriptHost::ClearCursorOverride() {
  if (wnd_.CursorSet()) wnd_.CursorSet()->ClearOverride();
}

bool CGameScriptHost::MakeThumbnail(uint8_t* pixels, int32_t page) {
  if (!wnd_.ScreenManager() || !pixels) return false;
  wnd_.ScreenManager()->MakeThumbnail(pixels, page);
  return true;
}

std::vector<uint8_t> CGameScriptHost::SaveGraphicsLog() {
  if (wnd_.ScreenManager()) return wnd_.ScreenManager()->SaveGraphicsLog();
  return {};
}

bool CGameScriptHost::VoiceArchiveExists() { return theApp.VoiceArchiveExists(); }
bool CGameScriptHost::IsKeyDown(int vk) { return g_inputState && g_inputState->IsDown(static_cast<uint32_t>(vk)); }
bool CGameScriptHost::IsKeyHeldNow(int vk) { return GlueKeyHeldNow(vk); }
uint32_t CGameScriptHost::Now() { return g_gameClock.now; }
std::string CGameScriptHost::ProgramFolder() { return theApp.ProgramFolder; }
