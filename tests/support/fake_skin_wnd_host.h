#pragma once
// A host for the skinned pop-up in tests: pictures made in memory by name (a missing name loads
// nothing, as a missing file does), and a record of what the window handed to its owner.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "panels/skin_wnd_host.h"

class FakeSkinWndHost : public SkinWndHost {
 public:
  std::map<std::string, std::function<std::unique_ptr<CSurface>()>> pictures;
  std::vector<std::string> loads;
  std::vector<std::string> owner;  // "focus", "backlog 33", "down 33", "up 33", "wheel 120", "help"
  bool mediaPaused = false;
  int resumed = 0;
  bool fullScreen = false;
  // The game screen under the window: every pixel this colour (blue, green, red).
  uint8_t screen[3] = {0, 0, 0};

  std::unique_ptr<CSurface> LoadPicture(const std::string& name) override {
    loads.push_back(name);
    auto it = pictures.find(name);
    return it == pictures.end() ? nullptr : it->second();
  }
  void FocusOwner() override { owner.push_back("focus"); }
  void OwnerBacklogKey(int vk) override { owner.push_back("backlog " + std::to_string(vk)); }
  void OwnerKeyDown(int vk, bool) override { owner.push_back("down " + std::to_string(vk)); }
  void OwnerKeyUp(int vk) override { owner.push_back("up " + std::to_string(vk)); }
  void OwnerWheelDelta(int delta) override { owner.push_back("wheel " + std::to_string(delta)); }
  bool MediaPaused() override { return mediaPaused; }
  void ResumeMedia() override { ++resumed; }
  bool FullScreen() override { return fullScreen; }
  void DrawScreenRect(CSurface& target, int32_t x, int32_t y, const GameRect& rect) override {
    for (int32_t row = 0; row < rect.bottom - rect.top; ++row)
      for (int32_t col = 0; col < rect.right - rect.left; ++col) {
        const int32_t tx = x + col, ty = y + row;
        if (tx < 0 || ty < 0 || tx >= target.Width() || ty >= target.Height()) continue;
        uint8_t* p = target.Row(ty) + 4 * tx;
        p[0] = screen[0];
        p[1] = screen[1];
        p[2] = screen[2];
      }
  }
  void OpenHelp() override { owner.push_back("help"); }

  // A 32-bit picture whose pixel (x, y) is colour(x, y) as blue | green << 8 | red << 16.
  static std::unique_ptr<CSurface> Picture32(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour) {
    auto s = std::make_unique<CSurface>();
    if (!s->Create32(w, h)) return nullptr;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = colour(x, y);
        uint8_t* p = s->Row(y) + 4 * x;
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
      }
    return s;
  }
  // The nine-cell source: 48 x 40, each cell filled with its own number 1..9 in blue (row by row:
  // top 1 2 3, middle 4 5 6, bottom 7 8 9).
  static std::unique_ptr<CSurface> NineCellSource() {
    return Picture32(48, 40, [](int32_t x, int32_t y) {
      const int32_t row = y < 10 ? 0 : y < 30 ? 1 : 2;
      return static_cast<uint32_t>(row * 3 + x / 16 + 1);
    });
  }
};
