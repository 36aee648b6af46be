#pragma once
// System screen 4: the in-game menu, five buttons floating over the frozen game display (save,
// load, settings, backlog, back to the game). Four of them slide in from the right when it opens
// and back out when it closes; save, load, settings and backlog close it at once and open their
// screen in its place. The scenario may name other pictures for it (names 0 and 1).

#include <array>

#include "panels/cell_descriptor.h"
#include "screens/system_screen.h"

class CGameMenuScreen : public CSystemScreen {
 public:
  static constexpr int32_t kButtons = 5;
  enum Slide : uint8_t { SlideNone = 0, SlideIn = 1, SlideOut = 2 };

  CGameMenuScreen(PanelHost& host, SystemScreenHost& screens);

  bool Open() override;
  int32_t FilterButton(int32_t button) override;
  void OnOpening() override;
  void OnClosing() override;
  void OnCloseRequested() override;
  void OnLButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnMouseMove(uint32_t flags, const SurfacePoint* point) override;
  void OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnButton(int32_t button) override;
  void DrawButtonNormal(int32_t button, int32_t sound) override;
  void DrawButtonHover(int32_t button, int32_t sound) override;
  void DrawButtonPressed(int32_t button, int32_t sound) override;

  // Starts the slide of buttons 0..3: in from x 640 to their places, or out from there.
  void SlideButtons(bool out);

  uint8_t SlideState() const { return m_slide; }

 protected:
  CellDescriptor m_restore{};
  std::array<ButtonStateImages, kButtons> m_looks{};
  uint8_t m_slide = SlideNone;

 private:
  // The right button and Esc: the close button's action while nothing slides (true), else the
  // slide ends at once and the panel's own handling follows (false).
  bool CloseUnlessSliding();
  void DrawLook(int32_t button, ButtonLook look);
};
