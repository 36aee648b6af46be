#pragma once
// The seven system screens, the stack of those that are open (at most eight entries; a screen
// may sit on it twice), the screen canvas they compose themselves into (a snapshot of the game
// display taken when the first one opens) and the sheet of the sixty slot thumbnails. The top
// screen is driven once per periodic update and gets the main window's mouse and key messages;
// while any screen is open the window shows the canvas.

#include <array>
#include <cstdint>
#include <memory>

#include "core/game_rect.h"
#include "core/idle_deadline.h"
#include "core/system_screens.h"
#include "graphics/surface.h"

class CPanel;
class CSystemScreen;
class CSettingsScreen;
class CSaveScreen;
class CLoadScreen;
class CConfirmDialog;
class CGameMenuScreen;
class CBacklogScreen;
class CTitleScreen;
class PanelHost;
class SystemScreenHost;
namespace plat {
class Canvas;
}

class CSystemScreenStack {
 public:
  static constexpr int32_t kEntries = 8;
  static constexpr int32_t kScreenCount = 7;
  static constexpr int32_t kPanelChannels = 6;
  static constexpr int32_t kFirstPanelChannel = 35;
  static constexpr int32_t kSheetWidth = 112;
  static constexpr int32_t kSheetHeight = 5040;

  // Both hosts are not owned and outlive the stack.
  CSystemScreenStack(PanelHost& panels, SystemScreenHost& host);
  virtual ~CSystemScreenStack();
  CSystemScreenStack(const CSystemScreenStack&) = delete;
  CSystemScreenStack& operator=(const CSystemScreenStack&) = delete;

  // The seven screens and the black thumbnail sheet, into which the host then loads all sixty
  // thumbnails. False when the sheet cannot be made.
  bool Create();

  // Openers: true when the screen is open (and pushed) afterwards.
  bool OpenSettings();
  bool OpenSave();
  bool OpenLoad();
  // The kind must have been set before with SetScreenMode (ScreenConfirm, kind).
  bool Ask(const char* message, ConfirmCallback callback, void* user);
  bool OpenMenu();
  bool OpenBacklog();
  bool OpenTitle(int32_t variable);

  bool IsAnyOpen() const;
  bool IsOpen(int32_t index) const;
  bool WasGameLoaded() const;
  // The mode of screen `index`; the screen, or null for an index that names none.
  CPanel* SetScreenMode(int32_t index, int32_t mode);
  void SetScreenPictureName(int32_t index, int32_t slot, const char* name);
  bool NotifyGameLoaded();
  // Closes screen `index` at once, without its closing animation.
  void ResetScreen(int32_t index);
  // A sound effect on channel 35 through the settings screen; false without it.
  bool PlaySound(const char* name, bool respectMute, int32_t volume);
  // The inactive flags of the screens, combined so that the main window always goes on.
  bool AnyScreenInactive() const;
  bool IsScreenInactive(int32_t index) const;

  // Once per periodic update with the game clock's now; the answer is not used.
  bool Update(uint32_t tick);
  // The rectangle of the canvas onto the window at the same place; nothing without a canvas.
  void Paint(plat::Canvas* dc, const GameRect* updateRect) const;
  bool TakeCanvasSnapshot();

  // When the next update has work: a screen opening or closing, a moving picture, a screen's
  // own wake time, a screen to pop, a panel channel to release.
  void AddIdleDeadlines(IdleDeadline& due) const;

  // The main window's messages while a screen is open, to the top screen.
  void OnLButtonDown(uint32_t flags, const SurfacePoint* point);
  void OnLButtonUp(uint32_t flags, const SurfacePoint* point);
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point);
  void OnRButtonUp(uint32_t flags, const SurfacePoint* point);
  void OnMButtonDown(uint32_t flags, const SurfacePoint* point);
  void OnMButtonUp(uint32_t flags, const SurfacePoint* point);
  void OnMouseMove(uint32_t flags, const SurfacePoint* point);
  void OnMouseWheel(uint32_t flags, int32_t delta, const SurfacePoint* point);
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags);
  void OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags);

  CSurface* Canvas() const { return m_canvas.get(); }
  CSurface* ThumbnailSheet() const { return m_sheet.get(); }
  // The screen at `index`, null for none.
  CPanel* Screen(int32_t index) const;
  int32_t Top() const { return m_top; }
  int32_t Entry(int32_t n) const { return n >= 0 && n < kEntries ? m_stack[static_cast<size_t>(n)] : -1; }

 protected:
  // Tests put in their own screens at entries 0..7 (the stack owns them).
  void SetScreen(int32_t index, std::unique_ptr<CSystemScreen> screen);

 private:
  // The opener's common steps; `open` is the screen's own open operation.
  template <typename Open>
  bool OpenScreen(int32_t index, Open open);
  CSystemScreen* TopScreen() const;
  CSystemScreen* At(int32_t index) const;
  void ReleaseStoppedPanelChannels();
  void RestoreGame();

  PanelHost* m_panels;
  SystemScreenHost* m_host;
  std::array<std::unique_ptr<CSystemScreen>, kEntries> m_screens;
  std::array<int32_t, kEntries> m_stack;
  int32_t m_top = -1;
  std::array<uint8_t, kPanelChannels> m_channelSeen{};
  std::unique_ptr<CSurface> m_canvas;
  std::unique_ptr<CSurface> m_sheet;
  SurfacePoint m_cursor{};
};
