#pragma once
// What the tests of single screens share: a panel host whose snapshot is the canvas as it stands
// (the display the screen opened over), a screens' host that records the actions screens ask
// of the program, and the fixture pictures: a sheet of button looks with its cell table, a hit
// mask with one rectangle per button, and a plain picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"
#include "tools/pictures/pic_writer.h"

namespace screentest {

// Where button b stands on the screen, and the size of each of its looks.
constexpr int32_t kButtonX = 500, kButtonTop = 100, kButtonStep = 60;
constexpr int32_t kButtonW = 100, kButtonH = 40;
inline int32_t ButtonY(int32_t b) { return kButtonTop + kButtonStep * b; }

// Look k of button b, opaque: red tells the look, green the button.
inline uint32_t LookColour(int32_t b, int32_t k) {
  return 0xFF000000u | uint32_t(40 + 50 * k) << 16 | uint32_t(20 + 40 * b) << 8 | 0x10u;
}

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline Rgb RgbOf(uint32_t argb) {
  return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)};
}
inline Rgb PixelAt(const CSurface& s, int32_t x, int32_t y) {
  const uint8_t* p = s.Row(y) + static_cast<size_t>(x) * 4;
  return {p[2], p[1], p[0]};
}
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
// The colour, within the rounding of a blend through an opaque alpha plane.
inline ::testing::AssertionResult Near(const Rgb& got, const Rgb& want) {
  auto close = [](uint8_t a, uint8_t b) { return a + 2 >= b && b + 2 >= a; };
  if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " where " << want << " was due";
}

// A GGP holding `looks` looks of `buttons` buttons in a grid (column = look, row = button), and a
// cell table whose entry cellOf(b, k) is look k of button b at the button's place (entry 0 and
// any other unused entry empty).
inline std::vector<uint8_t> ButtonSheet(int32_t buttons, int32_t looks,
                                        const std::function<int32_t(int32_t, int32_t)>& cellOf) {
  qvpic::Image image(kButtonW * looks, kButtonH * buttons, 0);
  qvpic::GgpOptions options;
  for (int32_t b = 0; b < buttons; ++b)
    for (int32_t k = 0; k < looks; ++k) {
      image.FillRect(kButtonW * k, kButtonH * b, kButtonW, kButtonH, LookColour(b, k));
      const auto n = static_cast<size_t>(cellOf(b, k));
      if (options.cells.size() <= n) options.cells.resize(n + 1);
      options.cells[n] = {int16_t(kButtonX), int16_t(ButtonY(b)), int16_t(kButtonW * k),
                          int16_t(kButtonH * b), int16_t(kButtonW), int16_t(kButtonH)};
    }
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), options);
}

// An 800 x 600 GGP in one opaque colour.
inline std::vector<uint8_t> PlainPicture(uint32_t argb) {
  return qvpic::WriteGgp(qvpic::EncodePng(qvpic::Image(800, 600, argb), false), {});
}

// An 800 x 600 hit mask: 255 everywhere but button b's rectangle, which holds b.
inline std::vector<uint8_t> ButtonMask(int32_t buttons) {
  std::vector<uint8_t> indices(800 * 600, 255);
  for (int32_t b = 0; b < buttons; ++b)
    for (int32_t y = ButtonY(b); y < ButtonY(b) + kButtonH; ++y)
      for (int32_t x = kButtonX; x < kButtonX + kButtonW; ++x)
        indices[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] = static_cast<uint8_t>(b);
  return qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), indices);
}

// The panel host of a screen over a game display: its snapshot is the canvas as it is now.
class ScreenPanelHost : public TestPanelHost {
 public:
  std::unique_ptr<CSurface> Snapshot() override {
    ++snapshots;
    auto s = std::make_unique<CSurface>();
    if (!canvas || !s->Create32(canvas->Width(), canvas->Height())) return nullptr;
    s->CopyRect({0, 0}, *canvas, {0, 0, canvas->Width(), canvas->Height()});
    return s;
  }
};

// The screens' host noting the doors screens open and what they ask of the main window.
class ActionsHost : public RecordingScreenHost {
 public:
  bool backlog = true;
  bool quickSaveExists = false;
  bool confirmations = false;
  bool confirmOpen = false;
  bool gameLoaded = false;
  int32_t cursorShape = -100;

  bool OpenSettingsScreen() override { return Note("open settings"); }
  bool OpenSaveScreen() override { return Note("open save"); }
  bool OpenLoadScreen() override { return Note("open load"); }
  bool OpenBacklogScreen() override { return Note("open backlog"); }
  CPanel* SetScreenMode(int32_t index, int32_t mode) override {
    Note("mode " + std::to_string(index) + "," + std::to_string(mode));
    return nullptr;
  }
  bool WasGameLoaded() override { return gameLoaded; }
  void PostClose() override { Note("close"); }
  void SetCursorShape(int32_t n) override { cursorShape = n; }
  bool IsBacklogAvailable() override { return backlog; }
  bool IsScreenOpen(int32_t index) override { return index == 3 && confirmOpen; }
  bool HasQuickSave() override { return quickSaveExists; }
  bool ConfirmationsEnabled() override { return confirmations; }
  void QuickLoad() override { Note("quick load"); }
  bool AskQuickLoad(const char* text) override { return Note(std::string("ask ") + text); }

 private:
  bool Note(const std::string& s) {
    calls.push_back(s);
    return true;
  }
};

}  // namespace screentest
