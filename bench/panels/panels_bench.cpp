// The message windows on screen, against memcpy of one 800 x 600 32-bit picture in the same run:
// composing and presenting the display page with all eight windows shown, and one pass of the
// text engine that types a character (its drawing and the repaint of its cell).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/screen_memcpy.h"
#include "graphics/screen_manager.h"
#include "graphics/surface.h"
#include "panels/message_window.h"
#include "panels/message_window_set.h"
#include "panels/panel_host.h"
#include "platform/canvas.h"
#include "platform/font.h"

namespace {

// Where the eight windows stand and how much text each holds.
struct WindowPlace {
  int x, y, width, height;
  size_t characters;
};
// A game screen: the message window with three lines, a name plate, four choice boxes and two
// small boxes in the corners (about 42 % of the screen under a window).
const WindowPlace kGameScreen[8] = {{20, 440, 760, 150, 120}, {30, 396, 200, 40, 8},
                                    {220, 80, 360, 44, 16},   {220, 136, 360, 44, 16},
                                    {220, 192, 360, 44, 16},  {220, 248, 360, 44, 16},
                                    {10, 10, 180, 40, 8},     {610, 10, 180, 40, 8}};
// The heaviest case: eight 400 x 150 windows tiling the whole screen, two lines in each.
const WindowPlace kWholeScreen[8] = {{0, 0, 400, 150, 40},   {400, 0, 400, 150, 40},
                                     {0, 150, 400, 150, 40}, {400, 150, 400, 150, 40},
                                     {0, 300, 400, 150, 40}, {400, 300, 400, 150, 40},
                                     {0, 450, 400, 150, 40}, {400, 450, 400, 150, 40}};

// Window pictures made in memory: an opaque frame, a translucent body and transparent corners,
// as message window pictures are drawn. Fonts are the machine's Japanese face (box glyphs when it
// has none). Repaints go to the screen manager's paint, as the main window's do.
class BenchHost : public PanelHost {
 public:
  CScreenManager* screen = nullptr;
  plat::Canvas canvas;
  uint32_t now = 1000;
  GameSettings settings;

  BenchHost() { settings.MmxPresent = 1; }
  const GameSettings& Settings() override { return settings; }
  std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec) override {
    if (!face_) face_ = plat::Font::Create(spec);
    if (face_) return face_->WithSpec(spec);
    return plat::Font::CreateWithSource(spec, std::make_shared<plat::BoxGlyphSource>());
  }
  std::unique_ptr<CSurface> LoadPicture(const std::string& name, bool) override {
    int w = 0, h = 0;
    if (std::sscanf(name.c_str(), "win%dx%d", &w, &h) != 2) return nullptr;
    auto s = std::make_unique<CSurface>();
    if (!s->Create32(w, h) || !s->CreateAlphaPlane(w, h, true)) return nullptr;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool corner = (x < 6 || x >= w - 6) && (y < 6 || y >= h - 6);
        const bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
        uint8_t* p = s->Row(y) + 4 * x;
        p[0] = static_cast<uint8_t>(80 + x % 50);
        p[1] = static_cast<uint8_t>(40 + y % 60);
        p[2] = 30;
        s->AlphaPlane()[y * w + x] = corner ? 0 : edge ? 255 : 200;
      }
    return s;
  }
  void Repaint(const GameRect& r) override {
    if (screen) screen->Paint(canvas, &r);
  }
  uint32_t Now() override { return now; }

 private:
  std::unique_ptr<plat::Font> face_;
};

void FillPage(CSurface& s) {
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width() * 4; ++x) row[x] = static_cast<uint8_t>(x * 13 + y * 7);
  }
}

// Text bytes: a run of full-width characters of the table (0x41 'A' onwards).
std::vector<uint8_t> TextProgram(size_t characters) {
  std::vector<uint8_t> p{TextOpText};
  for (size_t i = 0; i < characters; ++i) p.push_back(static_cast<uint8_t>(0x41 + i % 26));
  p.push_back(0);
  return p;
}

struct Scene {
  BenchHost host;
  CScreenManager sm;
  CMessageWindowSet* set = nullptr;

  bool Make(const WindowPlace (&places)[8]) {
    auto owned = std::make_unique<CMessageWindowSet>(host);
    set = owned.get();
    if (!sm.CreateSurfaces(std::move(owned))) return false;
    FillPage(*sm.GetPage(0));
    sm.ShowPage(0, 0, 0);
    for (int i = 0; i < 8; ++i) {
      const WindowPlace& p = places[i];
      if (!sm.LoadMessageWindow(i,
                                {"win" + std::to_string(p.width) + "x" + std::to_string(p.height)}))
        return false;
      sm.MoveMessageWindow(i, p.x, p.y);
      sm.SetMessageTypingDelay(i, 0);
      const std::vector<uint8_t> text = TextProgram(p.characters);
      sm.OpenMessageWindow(i);
      sm.StartMessageText(i, text.data(), text.size());
    }
    sm.UpdateMessageWindows();
    host.screen = &sm;
    return true;
  }
};

void BM_Memcpy(benchmark::State& state) { bench_common::ScreenMemcpy(state); }
BENCHMARK(BM_Memcpy);

// WM_PAINT of the whole window: the display page and the eight windows composed in the work
// surface and copied to the canvas.
void ComposeEightWindows(benchmark::State& state, const WindowPlace (&places)[8]) {
  Scene scene;
  if (!scene.Make(places)) {
    state.SkipWithError("no scene");
    return;
  }
  for (auto _ : state) {
    scene.sm.Paint(scene.host.canvas, nullptr);
    benchmark::DoNotOptimize(scene.host.canvas.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench_common::kScreenBytes));
}
void BM_ComposeEightWindows(benchmark::State& state) { ComposeEightWindows(state, kGameScreen); }
BENCHMARK(BM_ComposeEightWindows);
void BM_ComposeEightWindowsOverTheWholeScreen(benchmark::State& state) {
  ComposeEightWindows(state, kWholeScreen);
}
BENCHMARK(BM_ComposeEightWindowsOverTheWholeScreen);

// One pass of the text engine that types one character of window 0, with its cell repainted
// over the other windows.
void BM_TypeOneCharacter(benchmark::State& state) {
  Scene scene;
  if (!scene.Make(kGameScreen)) {
    state.SkipWithError("no scene");
    return;
  }
  CMessageWindow* w = scene.set->Window(0);
  scene.sm.SetMessageTypingDelay(0, 1);
  const std::vector<uint8_t> text = TextProgram(120);
  // A new page (which repaints the whole window) and its first character, outside the timing.
  auto restart = [&] {
    std::vector<uint8_t> page{TextOpNewPage};
    page.insert(page.end(), text.begin(), text.end());
    scene.sm.StartMessageText(0, page.data(), page.size());
    scene.sm.UpdateMessageWindows();
  };
  restart();
  for (auto _ : state) {
    if (w->TextState() != Typing) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    w->m_delayCounter = 0;  // due now: this pass types
    scene.sm.UpdateMessageWindows();
    benchmark::DoNotOptimize(scene.host.canvas.Pixels());
  }
}
BENCHMARK(BM_TypeOneCharacter);

}  // namespace

BENCHMARK_MAIN();
