#pragma once
// The second layer of a message window: what the player sees of it as a picture. The window
// picture, the transparent text surface of the same size into which text, choices and faces are
// drawn, the position, the font with its size and switches, the colours, 256 string slots, the
// face picture and the record of a slide. It draws nothing on the screen by itself: the window set
// asks each window to compose itself onto the picture being painted, and every change repaints
// the window's rectangle in the main window.
//
// Operations marked "guarded" do nothing (false) until the pictures have been loaded.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/game_rect.h"
#include "graphics/surface.h"
#include "panels/message_window_buttons.h"
#include "platform/font.h"

// The window's slide: a vertical move from one position to another over a duration, by the game
// clock. The rest position is where a slide of the player's hide returns the window to.
struct SlideRecord {
  int32_t restX = 0;
  int32_t restY = 0;
  int32_t fromX = 0;
  int32_t fromY = 0;
  int32_t toX = 0;
  int32_t toY = 0;
  int32_t stepX = 0;
  int32_t stepY = 0;
  int32_t duration = 0;
  uint32_t startTime = 0;
  uint8_t active = 0;
  uint8_t closeAtEnd = 0;
  uint8_t hideSlide = 0;
  uint8_t targetHidden = 0;
};

class CMessageWindowFrame : public CMessageWindowButtons {
 public:
  static constexpr int32_t kStringSlots = 256;
  static constexpr int32_t kMaxFaceNumber = 4095;
  // Font sizes are pixels of character height; the backlog keeps them as two digits.
  static constexpr int32_t kMaxFontSize = 99;
  static constexpr int32_t kDefaultFontSize = 16;

  explicit CMessageWindowFrame(PanelHost& host);
  ~CMessageWindowFrame() override;

  // Names may be empty (none) except the window picture's. False, and the window not loaded,
  // when a picture cannot be loaded or the text surface cannot be made.
  bool LoadPictures(const std::string& window, const std::string& buttons, const std::string& mask,
                    const std::string& buttons2);
  void Move(int32_t x, int32_t y);  // guarded
  void Show();                      // guarded
  void Hide();
  bool SetUserHidden(int32_t hide, bool invalidate);
  void SetFontFlag(int32_t which, int32_t value, int32_t recreate);
  void SetFontSize(int32_t size);   // guarded
  void SetFontStyle(uint8_t bits);  // guarded
  void SetColour(int32_t which, uint32_t colour);
  void SetColourRgb(int32_t which, uint8_t r, uint8_t g, uint8_t b);
  void SetString(int32_t slot, const char* text);  // guarded
  // The slot's text, or null when the slot is empty or outside 0..255.
  const char* String(int32_t slot) const;
  // Text (code page 932 up to a NUL) into the text surface; the width it takes.
  int32_t DrawText(int32_t x, int32_t y, const char* text);
  // The same in other colours (red in the low byte).
  int32_t DrawTextColoured(int32_t x, int32_t y, uint32_t colour, uint32_t shadowColour,
                           const char* text);
  // The text surface back to transparent black.
  void EraseText();
  bool DrawFacePicture(int32_t number, int32_t x, int32_t y, CSurface* target, bool invalidate);
  // The name of face `number` ("FW%03d", or "FW%03d%c" with the face picture variant).
  std::string FacePictureName(int32_t number) const;
  bool Compose(CSurface& target, SurfacePoint point, const GameRect& sourceRect);
  bool ComposeWith(CSurface& target, SurfacePoint point, const GameRect& sourceRect,
                   const CSurface* second);
  void InvalidateWindow();
  void InvalidateArea(int32_t x, int32_t y, int32_t w, int32_t h);
  // A rectangle in window coordinates.
  void InvalidateRect(const GameRect& rect);
  bool RebuildFont();

  bool IsLoaded() const { return m_loaded != 0; }
  bool IsOpen() const { return m_open != 0; }
  bool IsShown() const { return m_shown != 0; }
  const plat::Font* Font() const { return m_font.get(); }

  // ---- Members, in order -----------------------------------------------------------------
  std::unique_ptr<CSurface> m_windowPictureSurface;
  std::unique_ptr<CSurface> m_textSurface;
  std::unique_ptr<CSurface> m_buttonPictureSurface;
  std::unique_ptr<CSurface> m_secondButtonPictureSurface;
  uint8_t m_loaded = 0;
  uint8_t m_open = 0;
  uint8_t m_shown = 0;
  uint8_t m_fourth = 0;  // never set
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_homeX = 0;
  int32_t m_homeY = 0;
  int32_t m_frameWidth = 0;
  int32_t m_frameHeight = 0;
  std::unique_ptr<plat::Font> m_font;
  uint8_t m_bold = 1;
  uint8_t m_italic = 0;
  uint8_t m_shadow = 1;
  int32_t m_fontSize = kDefaultFontSize;
  uint32_t m_textColour = 0x00FFFFFF;
  uint32_t m_thirdColour = 0;
  uint32_t m_shadowColour = 0;
  std::array<std::unique_ptr<char[]>, kStringSlots> m_strings;
  int32_t m_faceX = 0;
  int32_t m_faceY = 0;
  int32_t m_faceNumber = 0;
  std::unique_ptr<CSurface> m_facePicture;
  SlideRecord m_slide;
  // Where the text surface holds anything: composing it elsewhere would change nothing.
  GameRect m_textInk{};

 protected:
  GameRect WindowRect() const;
  // Repaints a rectangle of the screen (clipped to it) at once.
  void RepaintScreen(const GameRect& screenRect);

 private:
  std::unique_ptr<plat::Font> MakeFont() const;
  void DropPictures();
};
