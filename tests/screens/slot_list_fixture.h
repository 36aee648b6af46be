#pragma once
// The pictures, masks, thumbnails and save slots of the save and load screens' tests, and a
// screens' host that records what the screens ask of the interpreter and the main window.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "save/save_file.h"
#include "screens/slot_list_screen.h"
#include "tests/panels/test_panel_host.h"
#include "tests/screens/recording_screen_host.h"
#include "tools/pictures/pic_writer.h"

namespace slotlist {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
inline Rgb RgbOf(uint32_t argb) { return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)}; }
inline Rgb PixelAt(const CSurface& s, int32_t x, int32_t y) {
  const uint8_t* p = s.Row(y) + static_cast<size_t>(x) * 4;
  return {p[2], p[1], p[0]};
}

// Within the rounding of a blend through an opaque alpha plane.
inline ::testing::AssertionResult Near(const Rgb& got, const Rgb& want) {
  auto close = [](uint8_t a, uint8_t b) { return a + 2 >= b && b + 2 >= a; };
  if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " where " << want << " was due";
}
#define EXPECT_NEAR_RGB(got, want) EXPECT_TRUE(::slotlist::Near((got), (want)))

// The pictures' colours: each background and question its own, and look k of cell n its own.
constexpr uint32_t kLoadBackground = 0xFF203040, kSaveBackground = 0xFF304020;
constexpr uint32_t kLoadQuestion = 0xFF605040, kSaveQuestion = 0xFF406050,
                   kOverwriteQuestion = 0xFF504060;
constexpr uint32_t kCanvasColour = 0xFF0A0B0C, kPageColour = 0xFF7A8A9A;
constexpr uint32_t kBadge = 0xFFF01010, kFrame = 0xFFF0F000;
inline uint32_t CellColour(int32_t n) { return 0xFF000000u | uint32_t(n * 8) << 16 | 0x4080u; }
inline uint32_t ThumbnailColour(int32_t slot) {
  return 0xFF000000u | 0x10u << 16 | uint32_t(4 * slot) << 8 | 0x30u;
}

// Where the buttons stand: tab p, back, yes and no; each look 60 x 30.
constexpr int32_t kLookW = 60, kLookH = 30;
inline SurfacePoint TabPlace(int32_t page) { return {100 + 70 * page, 20}; }
constexpr SurfacePoint kBackPlace{700, 550}, kYesPlace{300, 400}, kNoPlace{450, 400};
// The row frame (cell 27) gives the rows' size: 380 x 100. Only its top 10 pixels are opaque.
constexpr int32_t kRowW = 380, kRowH = 100;
inline SurfacePoint RowPlace(int32_t r) { return {r < 5 ? 0 : 392, 72 + 104 * (r % 5)}; }
inline SurfacePoint Inside(SurfacePoint p, int32_t dx = 5, int32_t dy = 5) {
  return {p.x + dx, p.y + dy};
}

// The place of the button whose looks start at cell `first`.
inline SurfacePoint PlaceOfCell(int32_t n) {
  if (n <= 15) return TabPlace((n - 1) / 3);
  if (n <= 18) return kBackPlace;
  if (n <= 21) return kYesPlace;
  if (n <= 24) return kNoPlace;
  return TabPlace(5);  // 28..30, the sixth tab
}

// "sl_p.ggp": looks 1..24 and 28..30 in a grid of 60 x 30, the badge 25 and the row frame 27.
inline std::vector<uint8_t> Parts() {
  qvpic::Image image(400, 600, 0);
  qvpic::GgpOptions options;
  options.cells.resize(31);
  for (int32_t n = 1; n <= 30; ++n) {
    if (n == 25 || n == 26 || n == 27) continue;
    const int32_t sx = ((n - 1) % 3) * kLookW, sy = ((n - 1) / 3) * kLookH;
    image.FillRect(sx, sy, kLookW, kLookH, CellColour(n));
    const SurfacePoint at = PlaceOfCell(n);
    options.cells[size_t(n)] = {int16_t(at.x), int16_t(at.y), int16_t(sx), int16_t(sy), kLookW, kLookH};
  }
  image.FillRect(0, 330, kRowW, 10, kFrame);  // the frame's top band; the rest stays clear
  options.cells[27] = {0, 0, 0, 330, kRowW, kRowH};
  image.FillRect(0, 440, 40, 20, kBadge);
  options.cells[25] = {0, 0, 0, 440, 40, 20};
  return qvpic::WriteGgp(qvpic::EncodePng(image, true), options);
}

inline std::vector<uint8_t> Plain(uint32_t argb) {
  return qvpic::WriteGgp(qvpic::EncodePng(qvpic::Image(800, 600, argb), true), {});
}

inline void MarkRect(std::vector<uint8_t>& mask, SurfacePoint at, int32_t w, int32_t h, int32_t v) {
  for (int32_t y = at.y; y < at.y + h; ++y)
    for (int32_t x = at.x; x < at.x + w; ++x) mask[size_t(y) * 800 + size_t(x)] = uint8_t(v);
}
// "sl_mask.GGD" (rows 0..9, tabs 10..14 and 16, back 15, and a patch of 200 at (780, 0) that
// names no button) and "slk_mask.GGD" (0 yes, 1 no).
inline std::vector<uint8_t> ListMask() {
  std::vector<uint8_t> mask(800 * 600, 255);
  for (int32_t r = 0; r < 10; ++r) MarkRect(mask, RowPlace(r), kRowW, kRowH, r);
  for (int32_t p = 0; p < 6; ++p) MarkRect(mask, TabPlace(p), kLookW, kLookH, p < 5 ? 10 + p : 16);
  MarkRect(mask, kBackPlace, kLookW, kLookH, 15);
  MarkRect(mask, {780, 0}, 20, 10, 200);
  return qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), mask);
}
inline std::vector<uint8_t> QuestionMask() {
  std::vector<uint8_t> mask(800 * 600, 255);
  MarkRect(mask, kYesPlace, kLookW, kLookH, 0);
  MarkRect(mask, kNoPlace, kLookW, kLookH, 1);
  return qvpic::WriteGgd(800, 600, std::vector<uint32_t>(256, 0), mask);
}

// The screens' host answering for the interpreter and the main window.
class SlotHost : public RecordingScreenHost {
 public:
  int32_t newest = -1;
  bool saveWorks = true;
  std::string thumbnailPicture;
  int32_t cursorShape = -100;
  std::vector<int32_t> saves, loads, thumbnails;
  int notifications = 0;

  void SetCursorShape(int32_t n) override { cursorShape = n; }
  int32_t FindNewestSlot() override { return newest; }
  bool SaveSlot(int32_t slot) override {
    saves.push_back(slot);
    return saveWorks;
  }
  void LoadSlotAndResume(int32_t slot) override { loads.push_back(slot); }
  bool NotifyGameLoaded() override {
    ++notifications;
    return true;
  }
  bool LoadSlotThumbnail(int32_t slot) override {
    thumbnails.push_back(slot);
    return true;
  }
  std::string ThumbnailPictureName() override { return thumbnailPicture; }
};

// A screen of either kind over a canvas, with every picture, the sheet and page 0.
template <typename Screen>
class SlotListTest : public ::testing::Test {
 protected:
  TestPanelHost panels;
  SlotHost screens;
  Screen screen{panels, screens};
  // Away from every button: the pointer of the updates.
  SurfacePoint idle{790, 590};

  void SetUp() override {
    panels.pictures["LOAD_b.ggp"] = Plain(kLoadBackground);
    panels.pictures["save_b.ggp"] = Plain(kSaveBackground);
    panels.pictures["LOAD_k.ggp"] = Plain(kLoadQuestion);
    panels.pictures["save_k.ggp"] = Plain(kSaveQuestion);
    panels.pictures["uwa_k.ggp"] = Plain(kOverwriteQuestion);
    panels.pictures["sl_p.ggp"] = Parts();
    panels.masks["sl_mask.GGD"] = ListMask();
    panels.masks["slk_mask.GGD"] = QuestionMask();
    panels.MakeCanvas(0x0C, 0x0B, 0x0A);
    panels.sheet = std::make_unique<CSurface>();
    panels.sheet->Create32(112, 5040);
    for (int32_t s = 0; s < 60; ++s) {
      const Rgb c = RgbOf(ThumbnailColour(s));
      for (int32_t y = 84 * s; y < 84 * s + 84; ++y)
        for (int32_t x = 0; x < 112; ++x) {
          uint8_t* p = panels.sheet->Row(y) + x * 4;
          p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0;
        }
    }
    auto page = std::make_unique<CSurface>();
    page->Create32(800, 600);
    const Rgb c = RgbOf(kPageColour);
    page->Fill(c.b, c.g, c.r, 255);
    panels.pages[0] = std::move(page);
    panels.effectSpeed = 100;  // fades copy at once
  }

  // A used slot with its time stamp and texts.
  void UseSlot(int32_t slot, const std::string& title = "Title", const std::string& text = "Text",
               uint16_t second = 0) {
    TestPanelHost::Slot s;
    s.time = {2026, 12, 0, 19, 12, 34, second, 0};
    std::strncpy(s.texts, title.c_str(), 79);
    std::strncpy(s.texts + 80, text.c_str(), 79);
    panels.slots[slot] = s;
  }

  void OpenScreen() {
    ASSERT_TRUE(screen.Open());
    screen.Update(panels.now, &idle);  // composes and fades in
    ASSERT_EQ(screen.m_state, Running);
  }
  void Click(SurfacePoint p) { screen.OnLButtonDown(0, &p); }
  Rgb Canvas(SurfacePoint p) const { return PixelAt(*panels.canvas, p.x, p.y); }
  std::vector<std::string> CaptionsFrom(size_t first) const {
    std::vector<std::string> out;
    for (size_t i = first; i < panels.captions.size(); ++i) out.push_back(panels.captions[i].text);
    return out;
  }
};

}  // namespace slotlist
