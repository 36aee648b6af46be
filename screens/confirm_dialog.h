#pragma once
// System screen 3: the yes/no question asked before ending, before returning to the title and
// before a quick load, and the short "saved" notice after a quick save. The question's wording
// is its picture; the answer goes to the caller's callback as the screen closes.

#include <array>

#include "core/system_screens.h"
#include "panels/cell_descriptor.h"
#include "screens/system_screen.h"

class CConfirmDialog : public CSystemScreen {
 public:
  // How long the saved notice stays, and how long a yes to the end question on closing lets
  // its click be heard before the window goes.
  static constexpr uint32_t kNoticeMs = 2000;
  static constexpr uint32_t kEndGameWaitMs = 300;

  CConfirmDialog(PanelHost& host, SystemScreenHost& screens);

  // Opens the question of the kind set as the screen's mode. False, and no callback ever, when
  // the kind is unknown or the screen cannot be made.
  virtual bool Ask(const char* message, ConfirmCallback callback, void* user);

  void OnOpening() override;
  void OnRunning() override;
  void OnCloseRequested() override;
  void OnLButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnRButtonDown(uint32_t flags, const SurfacePoint* point) override;
  void OnEscapePressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnEnterPressed(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnButton(int32_t button) override;
  void DrawButtonNormal(int32_t button, int32_t sound) override;
  void DrawButtonHover(int32_t button, int32_t sound) override;
  void DrawButtonPressed(int32_t button, int32_t sound) override;

  int32_t Result() const { return m_result; }
  const char* Message() const { return m_message.data(); }

 protected:
  std::array<char, 255> m_message{};
  ConfirmCallback m_callback = nullptr;
  void* m_user = nullptr;
  int32_t m_result = -1;
  std::array<ButtonStateImages, 2> m_looks{};

 private:
  bool MakeSurfaces(const char* question);
  // Input acts on a question that is open and running; the notice takes none.
  bool TakesInput() const;
  void DrawLook(int32_t button, ButtonLook look);
  // The closing steps from the restore of the canvas on, and the answer.
  void Finish();

  uint32_t m_askTime = 0;
  uint8_t m_noticePending = 0;
  uint8_t m_closeWaiting = 0;
  uint32_t m_closeAt = 0;
};
