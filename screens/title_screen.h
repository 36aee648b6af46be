#pragma once
// System screen 6: the title (start, load, a third choice, settings, end), whose choice the
// script reads from a variable. It fades in over the display (three pictures in the long
// opening, the title picture alone in the short one), then waits for the player; the load and
// settings screens open above it, and it closes itself once a game has been loaded there.

#include <array>

#include "panels/cell_descriptor.h"
#include "screens/system_screen.h"

// The mode with the long opening; any other selects the short one.
constexpr int32_t TitleIntroMode = 5;

class CTitleScreen : public CSystemScreen {
 public:
  static constexpr int32_t kButtons = 5;

  CTitleScreen(PanelHost& host, SystemScreenHost& screens);

  using CPanel::Open;
  // Opens the title; `variable` is the number of the script variable that receives the choice.
  bool Open(int32_t variable);

  void OnOpening() override;
  void OnRunning() override;
  void OnClosing() override;
  void OnCloseRequested() override;
  void OnF4Released(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnButton(int32_t button) override;
  void DrawButtonNormal(int32_t button, int32_t sound) override;
  void DrawButtonHover(int32_t button, int32_t sound) override;
  void DrawButtonPressed(int32_t button, int32_t sound) override;

  // F4: the newest quick save, asked first when confirmations are on.
  void QuickLoad();

  int32_t Variable() const { return m_variable; }
  int32_t Value() const { return m_value; }

 protected:
  int32_t m_variable = 0;
  std::array<ButtonStateImages, kButtons> m_looks{};
  int32_t m_value = 0;

 private:
  // The long opening: three pictures faded in turn, the last with the buttons drawn on it.
  void PlayIntro();
  // The looks of the five buttons from the title picture and the button parts; false when a
  // picture, surface or copy fails.
  bool ComposeLooks();
  void DrawLook(int32_t button, ButtonLook look);
};
