#pragma once
// The first layer of a message window: the row of eight system buttons the player clicks on the
// window (quit, return to title, settings, backlog, skip, automatic advance, load, save), their
// normal, hover, pressed and disabled looks, the animated wait indicator, and the keeping of those
// looks in step with the game's state. The buttons are drawn into message window 0's picture, so
// they are a feature of window 0: the layer of every other window keeps its states and draws
// nothing.
//
// The layout comes from the button picture's cell table: cell 1 + 4b + look is button b's look
// (normal, hover, pressed, disabled), cell 33 + b the area around it that its hover overlay
// covers; cells 1 to 7 of the second button picture are the idle indicator and its six frames.
// The hit mask gives the buttons' places on the screen.

#include <array>
#include <cstdint>
#include <string>

#include "core/idle_deadline.h"
#include "panels/panel.h"

class CMessageWindowButtons : public CPanel {
 public:
  static constexpr size_t kNameBytes = 260;
  static constexpr int32_t kButtons = 8;
  static constexpr int32_t kCells = 41;
  enum Button : int32_t {
    ButtonQuit = 0,
    ButtonTitle = 1,
    ButtonSettings = 2,
    ButtonBacklog = 3,
    ButtonSkip = 4,
    ButtonAuto = 5,
    ButtonLoad = 6,
    ButtonSave = 7,
  };

  explicit CMessageWindowButtons(PanelHost& host);
  ~CMessageWindowButtons() override;

  // Binds window 0's picture, the button pictures, the mask and the background copy and reads
  // the cells; false (and the panel reset) when one of them is missing.
  bool Open() override;
  // Every button drawn as the game's state has it; then Running.
  void OnOpening() override;
  // The looks follow the state, the indicator steps, a waiting save request is served.
  void OnRunning() override;
  void OnCloseRequested() override;
  // As CPanel::Flush, with the dirty rectangle (window coordinates) moved by the origin.
  bool Flush() override;
  // Buttons that may not act now give NoButton, and so does anything beyond the eight.
  int32_t FilterButton(int32_t button) override;
  // A click beside the buttons may stop skipping first.
  void OnLButtonDown(uint32_t flags, const SurfacePoint* point) override;
  // A right press and keys do nothing here.
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnButton(int32_t button) override;
  void DrawButtonNormal(int32_t button, int32_t sound) override;
  void DrawButtonHover(int32_t button, int32_t sound) override;
  void DrawButtonPressed(int32_t button, int32_t sound) override;

  // Which window the layer belongs to (only window 0 has buttons); 0 until told.
  void SetWindowNumber(int32_t number) { m_windowNumber = number; }
  void SetOrigin(int32_t x, int32_t y);
  // What the frame hands over after loading (pictures not owned; an empty mask name for none).
  void SetPictures(const std::string& windowPictureName, CSurface* windowPicture, int32_t width,
                   int32_t height, CSurface* buttonPicture, const std::string& maskName,
                   CSurface* secondButtonPicture);
  // The two indicator picture names, each replaced when given (not empty).
  void SetIndicatorNames(const std::string& first, const std::string& second);
  // Look 0 normal, 1 hover, 2 pressed of one button, with the others drawn again around it.
  void DrawButton(int32_t look, int32_t button, int32_t sound);
  // When the next update would change what the buttons show: the indicator's next frame, or
  // at once when a look lags behind the state. Nothing while the layer does not run.
  void AddIdleDeadlines(IdleDeadline& due);

  // ---- Members, in order -----------------------------------------------------------------
  std::array<CellDescriptor, kCells> m_cells{};
  int32_t m_originX = 0;
  int32_t m_originY = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  CSurface* m_windowPicture = nullptr;
  CSurface* m_buttonPicture = nullptr;
  CSurface* m_secondButtonPicture = nullptr;
  std::string m_windowPictureName;
  std::string m_maskName;
  std::string m_indicatorNames[2] = {"m_auto.ggp", "m_skip.ggp"};
  uint8_t m_saveShown = 0;
  uint8_t m_loadShown = 0;
  int32_t m_skipKind = 0;
  uint8_t m_skipShown = 0;
  uint8_t m_autoShown = 0;
  uint8_t m_backlogShown = 0;
  uint8_t m_saveRequest = 0;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  int32_t m_lastInterpreterState = 0;  // cleared on opening; nothing reads it
  int32_t m_indicatorFrame = 1;
  uint32_t m_nextFrameTime = 0;
  uint8_t m_skipOverlayShown = 0;
  uint8_t m_saveOverlayShown = 0;

 private:
  // The game's state as the buttons show it.
  struct GameState {
    bool skip = false;
    bool autoMode = false;
    bool load = false;
    bool backlog = false;
    bool waitQuickKeys = false;
    bool quickSave = false;
  };
  GameState ReadState();
  // Skip as the save file's skip kind measures it: the skip flag (Ctrl included) or the
  // read-skip bit.
  bool SkipByKind(int32_t kind);
  bool HasButtons() const { return m_windowNumber == 0; }
  bool IndicatorRuns(const GameState& state);
  // One look's cell of a button; an overlay restored from the background copy or drawn over.
  bool DrawLook(int32_t button, int32_t look);
  bool RestoreOverlay(int32_t button);
  bool DrawOverlay(int32_t button);
  // The hit test at the cursor, NoButton without one.
  int32_t ButtonUnderCursor();

  int32_t m_windowNumber = 0;
  // The indicator cell last drawn into the picture, -1 when something else may have drawn over
  // it: the idle cell is drawn again only then, so a window that waits redraws nothing.
  int32_t m_indicatorCell = -1;
};
