#pragma once
// The skinned pop-up window: a small window without caption or frame that floats over the game,
// drawn from a skin picture (the picture as it is, or a nine-cell frame cut from a 48 x 40
// picture at any size), showing what lies beneath through the black parts of its skin, dragged
// by its border, and handing keys, the wheel and the focus back to its owner.
//
// The object keeps its skin, size and positions whether or not its window exists; the window
// itself is the platform's pop-up (platform/popup_window.h), made by Open and gone with
// DestroyWindow. Positions are the owner's client coordinates.

#include <cstdint>
#include <memory>
#include <string>

#include "core/game_rect.h"
#include "platform/popup_window.h"

class CSurface;
class SkinWndHost;
namespace plat {
class Font;
}

class CSkinWnd : public plat::PopupWindow {
 public:
  static constexpr const char* kRuntimeClassName = "CSkinWnd";
  enum SkinKind : uint8_t { SkinWhole = 0, SkinNineCell = 1, SkinNone = 2 };
  // The nine-cell grid: corners and edges 16 x 10, side edges and the centre 16 x 20.
  static constexpr int32_t kCellWidth = 16;
  static constexpr int32_t kCornerHeight = 10;
  static constexpr int32_t kMiddleHeight = 20;
  static constexpr int32_t kFontHeight = 16;

  explicit CSkinWnd(SkinWndHost& host);
  ~CSkinWnd() override;

  const char* GetRuntimeClass() const { return kRuntimeClassName; }

  // Frees whatever skin there was and loads a new one: kind 0 the whole picture (the window takes
  // its size), any other kind a nine-cell skin at the stored size fitted to the grid. False while
  // the window is open (the old skin stays) and when a picture or surface cannot be made (skin
  // kind 2, nothing kept).
  bool LoadSkin(uint8_t kind, const std::string& name);
  // Whole-picture skin: nothing. No skin: the size is stored. Nine-cell skin: rebuilt at the new
  // size fitted to the grid; an open window takes that size. False when a surface cannot be made.
  bool Resize(int32_t width, int32_t height);
  void SetScriptPosition(int32_t x, int32_t y);
  void MoveTo(int32_t x, int32_t y);
  void SetMovable(uint8_t movable);
  // The skin copied into the back surface (whole-picture and nine-cell skins only).
  void RefreshBack();
  // The owner asks for a repaint (a display-mode change): nothing without a window.
  void Invalidate(void* requester);

  // Shows the window at the current position with the skin's size; false without a skin or when
  // the platform cannot make it. An open window stays as it is.
  bool Open();
  // Clears the open flag and destroys the window.
  void DestroyWindow();

  // The nine-cell grid's size for a requested one: width a multiple of 16, at least 48; height 40
  // below 40, else a multiple of 20.
  static void FitToGrid(int32_t& width, int32_t& height);

  uint8_t IsMovable() const { return m_movable; }
  uint8_t IsOpen() const { return m_open; }
  uint8_t GetSkinKind() const { return m_skinKind; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t CurrentX() const { return m_currentX; }
  int32_t CurrentY() const { return m_currentY; }
  int32_t ScriptX() const { return m_scriptX; }
  int32_t ScriptY() const { return m_scriptY; }
  const CSurface* Skin() const { return m_skin.get(); }
  const CSurface* BackSurface() const { return m_back.get(); }
  const CSurface* Background() const { return m_background.get(); }
  bool IsDragging() const { return m_dragging != 0; }
  // The drag border's inner rectangle, in window coordinates: inside the window and outside it,
  // a press starts a drag.
  GameRect DragInnerRect() const;

  // ---- Window messages -------------------------------------------------------------------
  void OnPaint() override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void OnActivate(bool active) override;
  void OnMove(int x, int y) override;
  void OnSysKeyDown(int vk, bool repeat) override;
  void OnKeyDown(int vk, bool repeat) override;
  void OnKeyUp(int vk) override;
  void OnMouseWheel(uint32_t flags, int delta) override;

  // Ends a drag whose frame was drawn: the frame is erased; while dragging the capture is released
  // (unless kept) and the drag ends.
  void CancelDrag(bool keepCapture);

 protected:
  // A left press outside the drag border; true gives the focus to the owner.
  virtual bool OnButtonDownHook(uint32_t flags, int x, int y);
  // A left release when no drag ran (owner client coordinates of the cursor).
  virtual void OnButtonUpHook(uint32_t flags, int x, int y);
  // The back surface holds the skin again: a subclass draws its own over it.
  virtual void OnBackRefreshed() {}
  // What the window shows changed inside `rect` (window coordinates): paint it now.
  void RepaintWindow(const GameRect* rect);
  SkinWndHost& Host() { return m_host; }
  CSurface* Back() { return m_back.get(); }

 private:
  void FreeSurfaces();
  bool BuildNineCellSkin();
  // The back surface and the background at the window's size; false when either fails.
  bool CreateBackAndBackground();
  void MoveDragFrame(int ownerX, int ownerY, bool erase);
  void CaptureBackground();

  SkinWndHost& m_host;
  uint8_t m_movable = 1;
  uint8_t m_open = 0;
  int32_t m_fontHeight = kFontHeight;
  std::unique_ptr<plat::Font> m_font;
  int32_t m_currentX = 0;
  int32_t m_currentY = 0;
  int32_t m_scriptX = 0;
  int32_t m_scriptY = 0;
  std::unique_ptr<CSurface> m_skinSource;
  std::unique_ptr<CSurface> m_back;
  std::unique_ptr<CSurface> m_skin;
  std::unique_ptr<CSurface> m_background;
  uint8_t m_skinKind = SkinNone;
  // Drag state.
  uint8_t m_firstFrame = 0;
  uint8_t m_dragging = 0;
  uint8_t m_moved = 0;
  int32_t m_grabX = 0;
  int32_t m_grabY = 0;
  int32_t m_lastThicknessX = 0;
  int32_t m_lastThicknessY = 0;
  GameRect m_lastFrame{};
  int32_t m_width = 0;
  int32_t m_height = 0;
  void* m_redrawRequester = nullptr;
};
