#pragma once
// The first layer of a message window: the row of system buttons the player clicks on the window
// and the wait indicator. The buttons themselves (their looks, actions and the indicator) are not
// built yet; the layer keeps its place in the window's chain, its panel states (the frame opens and
// closes it with the window), its origin and the names it is handed.

#include <cstdint>
#include <string>

#include "panels/panel.h"

class CMessageWindowButtons : public CPanel {
 public:
  static constexpr size_t kNameBytes = 260;

  explicit CMessageWindowButtons(PanelHost& host);
  ~CMessageWindowButtons() override;

  bool Open() override;
  void OnOpening() override;
  void OnCloseRequested() override;
  // As CPanel::Flush, with the dirty rectangle (window coordinates) moved by the origin.
  bool Flush() override;
  // No button acts until the buttons are built.
  int32_t FilterButton(int32_t button) override;
  // A right press and keys do nothing here.
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;

  void SetOrigin(int32_t x, int32_t y);
  // What the frame hands over after loading (pictures not owned; an empty mask name for none).
  void SetPictures(const std::string& windowPictureName, CSurface* windowPicture, int32_t width,
                   int32_t height, CSurface* buttonPicture, const std::string& maskName,
                   CSurface* secondButtonPicture);
  // The two indicator picture names, each replaced when given (not empty).
  void SetIndicatorNames(const std::string& first, const std::string& second);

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
};
