/*
 * Declares the adapter through which the screen code reaches the main window without knowing its
 * type. It keeps no state of its own beyond the window reference, so calls need no set order among
 * themselves.
 */
#pragma once
// What the screen manager reaches of the program, answered by the main window and the objects it
// owns.

#include "graphics/screen_host.h"

class CGameWnd;

class CGameScreenHost : public ScreenHost {
 public:
  explicit CGameScreenHost(CGameWnd& wnd) : wnd_(wnd) {}

  plat::Canvas* WindowCanvas() override;
  plat::Window* EffectWindow() override;
  void Repaint(const GameRect* windowRect) override;
  bool WindowClosing() override;
  void ClearFadeBusy() override;
  bool PollAdvance() override;
  uint32_t GameTime() override;
  bool CursorPosition(int32_t& x, int32_t& y) override;
  void EffectFrameShown() override;
  void SetReady() override;
  bool EffectsSkipped() override;
  int EffectSpeed() override;
  std::unique_ptr<CSurface> LoadPicture(const std::string& fileName, bool quiet) override;
  // The bytes belong to the caller, and size is 0 whenever null is returned.
  std::unique_ptr<uint8_t[]> ReadPictureEntry(const std::string& name, size_t& size) override;
  uint32_t GameClockNow() override;
  void PlayAnimationEffect(int32_t channel, bool loop) override;
  void SoundTick() override;
  bool LoadDataEntry(const std::string& name, std::vector<uint8_t>& bytes) override;
  CSurface* ScreenCanvasSurface() override;
  std::string ThumbnailPictureName() override;
  bool ReadSaveFile(uint32_t offset, uint8_t* buffer, size_t size) override;
  // The offset found here is the kind of position ReadSaveFile takes; it is valid only after a
  // true return.
  bool SlotRecordOffset(int32_t slot, uint32_t& offset) override;
  void ShowMessage(const std::string& text, bool exclamation) override;
  int Random() override;
  const FontRecord* LanguageFont() override;
  int32_t GetVariable(int32_t index) override;

 private:
  // Borrowed: the window has to outlive the host.
  CGameWnd& wnd_;
};
