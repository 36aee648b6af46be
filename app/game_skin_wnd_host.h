#pragma once
// What the floating window reaches of the program: the main window's pictures and fonts, and the
// main window as its owner.

#include "panels/skin_wnd_host.h"

class CGameWnd;

class CGameSkinWndHost : public SkinWndHost {
 public:
  explicit CGameSkinWndHost(CGameWnd& wnd) : wnd_(wnd) {}

  std::unique_ptr<CSurface> LoadPicture(const std::string& name) override;
  FontRecord LanguageFont() override;
  std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& font) override;
  void FocusOwner() override;
  void OwnerBacklogKey(int vk) override;
  void OwnerKeyDown(int vk, bool repeat) override;
  void OwnerKeyUp(int vk) override;
  void OwnerWheelDelta(int delta) override;
  bool MediaPaused() override;
  void ResumeMedia() override;
  bool FullScreen() override;
  void DrawScreenRect(CSurface& target, int32_t x, int32_t y, const GameRect& rect) override;
  void OpenHelp() override;

 private:
  CGameWnd& wnd_;
};
