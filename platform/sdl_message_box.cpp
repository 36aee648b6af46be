/*
 * Shows a modal message box that the program draws itself, and returns the button chosen. The text
 * is decoded from UTF-8, wrapped into lines and measured, which fixes the size of the window; then
 * everything is drawn with FreeType glyphs into an ARGB picture and copied to the window surface.
 * While the box is up, its own loop takes all events of the program: it handles those of the box
 * and hands the others to the caller's forward function. Where fontconfig finds no Japanese face,
 * SDL's own box is used instead.
 */
#include "platform/sdl_message_box.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace plat::detail {

namespace {

constexpr int kFontPixels = 16;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
// Width at which Layout wraps. A full line beside an icon makes a box of 16 * 2 + 48 + 520 = 600
// pixels.
constexpr int kMaxTextWidth = 520;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;

// Turns UTF-8 into code points. The bytes E3 81 82, for example, start as 3, become 0xC1 and end
// as 0x3042.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    uint32_t cp = p[i];
    size_t len = cp < 0x80 ? 1 : cp >= 0xF0 ? 4 : cp >= 0xE0 ? 3 : cp >= 0xC0 ? 2 : 1;
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    if (len > 1) cp &= (0xFFu >> (len + 1));
    size_t k = 1;
    for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
    // A sequence that is cut short becomes the replacement character. Only the bytes read so far
    // are skipped, so the byte that broke it starts the next character.
    if (k < len) cp = 0xFFFD;
    out.push_back(cp);
    i += k;
  }
  return out;
}

// A simple ARGB picture the box is drawn into.
struct Picture {
  int w = 0;
  int h = 0;
  // One value per pixel, row after row. It must hold w * h entries before anything is drawn.
  std::vector<uint32_t> px;
  // The right and bottom edges are not included, and parts outside the picture are cut off.
  void Fill(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) px[static_cast<size_t>(y) * w + x] = c;
    }
  }
  // Mixes c into the pixel with alpha from 0 to 255 and leaves it opaque. Black at 128 over white
  // gives 255 * 127 / 255 = 127 in each channel.
  void Blend(int x, int y, uint32_t c, int alpha) {
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0) return;
    uint32_t& d = px[static_cast<size_t>(y) * w + x];
    auto mix = [&](int shift) {
      const int a = static_cast<int>((d >> shift) & 255);
      const int b = static_cast<int>((c >> shift) & 255);
      return static_cast<uint32_t>((a * (255 - alpha) + b * alpha) / 255) << shift;
    };
    d = 0xFF000000u | mix(16) | mix(8) | mix(0);
  }
  // The line is one pixel wide and lies inside the rectangle.
  void Frame(int x0, int y0, int x1, int y1, uint32_t c) {
    Fill(x0, y0, x1, y0 + 1, c);
    Fill(x0, y1 - 1, x1, y1, c);
    Fill(x0, y0, x0 + 1, y1, c);
    Fill(x1 - 1, y0, x1, y1, c);
  }
};

// The Japanese Gothic face first; characters it lacks (simplified Chinese ones, for example)
// come from whatever face fontconfig finds for them.
class Font {
 public:
  // Has to succeed before the other methods are used, because they fall back on faces_[0] without
  // checking that it exists.
  bool Open() {
    int index = 0;
    const std::string file = MessageBoxFontFile(&index);
    if (file.empty() || FT_Init_FreeType(&lib_) != 0) return false;
    return Add(file, index) != nullptr;
  }
  ~Font() {
    // The faces go first: closing the library would destroy them too and leave these handles
    // dangling.
    for (FT_Face f : faces_) FT_Done_Face(f);
    if (lib_) FT_Done_FreeType(lib_);
  }
  // FreeType measures in 1/64 pixel, so a height of 1216 is 19 pixels, plus 2 of spacing. The
  // first face sets it for each line, whatever faces the characters come from.
  int LineHeight() const { return static_cast<int>(faces_[0]->size->metrics.height >> 6) + 2; }
  int Ascender() const { return static_cast<int>(faces_[0]->size->metrics.ascender >> 6); }
  int Advance(uint32_t cp) {
    FT_Face f = FaceFor(cp);
    // A character that cannot be loaded takes no room, just as Draw leaves none for it.
    if (FT_Load_Char(f, cp, FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<int>(f->glyph->advance.x >> 6);
  }
  // Draws one character with its baseline at y; returns the advance.
  int Draw(Picture& pic, int x, int baseline, uint32_t cp, uint32_t color) {
    FT_Face f = FaceFor(cp);
    // Renders the glyph as one coverage byte per pixel, which Blend takes as its alpha.
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0) return 0;
    const FT_GlyphSlot g = f->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      for (unsigned col = 0; col < bm.width; ++col) {
        // Rows are pitch bytes apart, which can be more than the glyph's width.
        const int a = bm.buffer[static_cast<size_t>(row) * static_cast<size_t>(bm.pitch) + col];
        // bitmap_top counts upwards from the baseline: with the baseline at 30 and a top of 12,
        // the first row lands at 18.
        pic.Blend(x + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row), color, a);
      }
    }
    return static_cast<int>(g->advance.x >> 6);
  }
  // Adds up the same advances Draw returns, so measured and drawn widths agree.
  int Width(const std::vector<uint32_t>& line) {
    int w = 0;
    for (uint32_t cp : line) w += Advance(cp);
    return w;
  }

 private:
  // Opens a face and appends it; the first one added becomes the main face. The size is set before
  // anyone reads its metrics.
  FT_Face Add(const std::string& file, int index) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib_, file.c_str(), index, &face) != 0) return nullptr;
    FT_Set_Pixel_Sizes(face, 0, kFontPixels);
    faces_.push_back(face);
    files_.push_back(file);
    return face;
  }

  // Takes the first open face that has the character and otherwise asks fontconfig for one. When
  // none turns up, the main face is returned and draws its missing-character glyph, so the result
  // is not null.
  FT_Face FaceFor(uint32_t cp) {
    for (FT_Face f : faces_) {
      if (FT_Get_Char_Index(f, cp) != 0) return f;
    }
    // ASCII is not searched for, no character is searched for twice, and the searches stop after
    // 65 characters, since each one is slow.
    if (cp < 0x80 || tried_.size() > 64 || std::find(tried_.begin(), tried_.end(), cp) != tried_.end()) {
      return faces_[0];
    }
    // Noted before the search, so that a failure is remembered too. Otherwise every redraw would
    // search again.
    tried_.push_back(cp);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, cp);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FT_Face found = faces_[0];
    if (match) {
      FcChar8* path = nullptr;
      int index = 0;
      FcCharSet* has = nullptr;
      // Fontconfig returns the closest face even if it lacks the character, so its character set
      // is checked.
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path &&
          FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, cp)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // path points into match, so the name is copied before match is destroyed.
        const std::string file = reinterpret_cast<const char*>(path);
        // A file that is already open is not loaded a second time.
        if (std::find(files_.begin(), files_.end(), file) == files_.end()) {
          if (FT_Face f = Add(file, index)) found = f;
        }
      }
      FcPatternDestroy(match);
    }
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return found;
  }

  FT_Library lib_ = nullptr;
  // The main face first, then the substitutes in the order they were found.
  std::vector<FT_Face> faces_;
  std::vector<std::string> files_;
  // Characters already searched for, found or not.
  std::vector<uint32_t> tried_;
};

// Splits the text at line feeds and wraps lines wider than the box at the last space, or at any
// character where there is none (Chinese and Japanese have none).
std::vector<std::vector<uint32_t>> Layout(Font& font, const std::vector<uint32_t>& text) {
  // Starts with one empty line, so lines.back() is valid from the start and an empty text still
  // has one line.
  std::vector<std::vector<uint32_t>> lines(1);
  int width = 0;
  for (uint32_t cp : text) {
    if (cp == '\r') continue;
    if (cp == '\n') {
      lines.emplace_back();
      width = 0;
      continue;
    }
    const int adv = font.Advance(cp);
    // An empty line takes the character even if it is too wide; otherwise it would never be
    // placed.
    if (width + adv > kMaxTextWidth && !lines.back().empty()) {
      auto& cur = lines.back();
      auto space = std::find(cur.rbegin(), cur.rend(), static_cast<uint32_t>(' '));
      std::vector<uint32_t> carry;
      // The part after the last space moves down with the new character. When the space ends the
      // line there is nothing to move, and when the new character is itself a space the word
      // before it is complete.
      if (cp != ' ' && space != cur.rend() && space != cur.rbegin()) {
        carry.assign(space.base(), cur.end());
        // base() points just past the space, so one step back removes the space as well. If "hello
        // wor" overflows at "l", the line keeps "hello" and the next begins with "wor".
        cur.erase(space.base() - 1, cur.end());
      }
      lines.push_back(carry);
      // Measured anew, because the carried part already takes up room on the new line.
      width = font.Width(lines.back());
      // A space that does not fit is dropped, so that the next line does not begin with it.
      if (cp == ' ') continue;
    }
    lines.back().push_back(cp);
    width += adv;
  }
  return lines;
}

// rect stays empty until the size of the box is known.
struct Button {
  std::string label;
  MessageBoxResult result;
  SDL_Rect rect;
};

void DrawIcon(Font& font, Picture& pic, int x, int y, MessageBoxIcon icon) {
  if (icon == MessageBoxIcon::None) return;
  const uint32_t color = icon == MessageBoxIcon::Stop          ? 0xFFD03030u
                         : icon == MessageBoxIcon::Exclamation ? 0xFFE0B000u
                                                               : 0xFF3070D0u;
  const float r = kIconSize / 2.0f;
  for (int dy = 0; dy < kIconSize; ++dy) {
    for (int dx = 0; dx < kIconSize; ++dx) {
      const float fx = static_cast<float>(dx) + 0.5f - r;
      const float fy = static_cast<float>(dy) + 0.5f - r;
      // Distance from the pixel's centre to the edge of the disc, positive inside. A full pixel or
      // more is solid; 0.5 gives an alpha of 127, which smooths the rim.
      const float d = r - std::sqrt(fx * fx + fy * fy);
      if (d > 0) pic.Blend(x + dx, y + dy, color, d >= 1 ? 255 : static_cast<int>(d * 255));
    }
  }
  // 0xD7 is the multiplication sign, which serves as the cross. The question and information icons
  // share a colour and differ only in this mark.
  const uint32_t mark = icon == MessageBoxIcon::Stop ? 0xD7 : icon == MessageBoxIcon::Exclamation ? '!'
                        : icon == MessageBoxIcon::Question                                          ? '?'
                                                                                                    : 'i';
  const int adv = font.Advance(mark);
  // Centred across by its advance; the baseline lies about half an ascender below the middle.
  font.Draw(pic, x + (kIconSize - adv) / 2, y + kIconSize / 2 + font.Ascender() / 2 - 1, mark, 0xFFFFFFFFu);
}

}  // namespace

// Asks fontconfig for a face that covers Japanese. The result is empty if there is none, and
// faceIndex, which may be null, is written only on success.
std::string MessageBoxFontFile(int* faceIndex) {
  std::string file;
  if (!FcInit()) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic,IPAexGothic,Noto Sans CJK JP,sans-serif:lang=ja"));
  if (!pattern) return file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* path = nullptr;
    int index = 0;
    FcBool hasJapanese = FcFalse;
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch) {
      // Fontconfig answers with some face even when no listed family is installed, so the
      // languages of the match decide.
      hasJapanese = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    }
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path && hasJapanese) {
      // Copied here because the string belongs to match.
      file = reinterpret_cast<const char*>(path);
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      if (faceIndex) *faceIndex = index;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

MessageBoxResult ShowSdlMessageBox(SDL_Window* parent, const std::string& text, const std::string& title,
                                   MessageBoxButtons buttons, MessageBoxIcon icon,
                                   const std::function<void(const SDL_Event&)>& forward,
                                   const std::function<void(bool focused)>& boxFocus) {
  // The answer when no box can be shown is the affirmative one, unlike a box the user dismisses,
  // which answers No.
  const MessageBoxResult fallback = buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
  // The dummy and offscreen drivers show nothing and deliver no input: a box there would wait
  // for an answer nobody can give (the text is already on standard error).
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0)) {
    return fallback;
  }
  Font font;
  if (!font.Open()) {
    // No Japanese face: SDL's own box, which shows at least the Latin text.
    SDL_MessageBoxButtonData data[2] = {};
    int count = 1;
    if (buttons == MessageBoxButtons::YesNo) {
      // The ids tell the buttons apart in hit below: 1 is Yes and 0 is No.
      data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"};
      data[1] = {0, 0, "No"};
      count = 2;
    } else {
      data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
    }
    const Uint32 flags = icon == MessageBoxIcon::Stop ? SDL_MESSAGEBOX_ERROR
                         : icon == MessageBoxIcon::Exclamation ? SDL_MESSAGEBOX_WARNING
                                                               : SDL_MESSAGEBOX_INFORMATION;
    const SDL_MessageBoxData box{flags, parent, title.c_str(), text.c_str(), count, data, nullptr};
    int hit = -1;
    if (SDL_ShowMessageBox(&box, &hit) != 0) return fallback;
    if (buttons == MessageBoxButtons::Ok) return MessageBoxResult::Ok;
    return hit == 0 ? MessageBoxResult::No : MessageBoxResult::Yes;
  }

  const auto lines = Layout(font, DecodeUtf8(text));
  int textWidth = 0;
  for (const auto& l : lines) textWidth = std::max(textWidth, font.Width(l));
  const int lineHeight = font.LineHeight();
  const int textHeight = static_cast<int>(lines.size()) * lineHeight;

  std::vector<Button> btns;
  if (buttons == MessageBoxButtons::YesNo) {
    btns.push_back({"Yes", MessageBoxResult::Yes, {}});
    btns.push_back({"No", MessageBoxResult::No, {}});
  } else {
    btns.push_back({"OK", MessageBoxResult::Ok, {}});
  }
  // Without an icon the text starts right at the margin.
  const int iconSpace = icon == MessageBoxIcon::None ? 0 : kIconSize + kMargin;
  const int buttonsWidth = static_cast<int>(btns.size()) * kButtonWidth + (static_cast<int>(btns.size()) - 1) * kButtonGap;
  const int width = std::max({kMargin * 2 + iconSpace + textWidth, kMargin * 2 + buttonsWidth, 280});
  const int bodyHeight = std::max(textHeight, icon == MessageBoxIcon::None ? 0 : kIconSize);
  // One line beside an icon gives 48 + 32 + 28 + 8 = 116 pixels.
  const int height = kMargin * 3 + bodyHeight + kButtonHeight + 8;
  // The buttons are aligned to the right. In a box 280 wide, two of them take 186, so they start
  // at 78 and 176 and the second ends at 264, one margin from the edge.
  int bx = width - kMargin - buttonsWidth;
  for (auto& b : btns) {
    b.rect = SDL_Rect{bx, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight};
    bx += kButtonWidth + kButtonGap;
  }

  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  // The box opens over the middle of its owner; without one, in the middle of the screen.
  if (parent) {
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    x = px + (pw - width) / 2;
    y = py + (ph - height) / 2;
  }
  SDL_Window* win = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_SHOWN);
  if (!win) return fallback;
  // Keeps the box above its owner. The result is not checked, as the box works without it.
  if (parent) SDL_SetWindowModalFor(win, parent);
  SDL_RaiseWindow(win);
  const Uint32 id = SDL_GetWindowID(win);

  Picture pic;
  pic.w = width;
  pic.h = height;
  // Made once at the size of the window, which the user cannot change.
  pic.px.assign(static_cast<size_t>(width) * height, 0xFFF0F0F0u);
  // Index of the button that Enter presses; pressed is the one the mouse went down on, or -1.
  int focus = 0;
  int pressed = -1;
  // Repaints the whole box each time, so a change of focus or pressed only needs another call.
  auto draw = [&] {
    pic.Fill(0, 0, width, height, 0xFFFFFFFFu);
    pic.Fill(0, height - kMargin * 2 - kButtonHeight + 8, width, height, 0xFFF0F0F0u);
    // Text lower than the icon is centred beside it; taller text starts at the margin.
    const int textTop = kMargin + std::max(0, (bodyHeight - textHeight) / 2);
    DrawIcon(font, pic, kMargin, kMargin + std::max(0, (bodyHeight - kIconSize) / 2), icon);
    // Draw takes baselines, so the first one lies an ascender below the top of the text.
    int ty = textTop + font.Ascender();
    for (const auto& l : lines) {
      int tx = kMargin + iconSpace;
      for (uint32_t cp : l) tx += font.Draw(pic, tx, ty, cp, 0xFF000000u);
      ty += lineHeight;
    }
    for (size_t i = 0; i < btns.size(); ++i) {
      const SDL_Rect& r = btns[i].rect;
      pic.Fill(r.x, r.y, r.x + r.w, r.y + r.h, static_cast<int>(i) == pressed ? 0xFFCCE4F7u : 0xFFE1E1E1u);
      pic.Frame(r.x, r.y, r.x + r.w, r.y + r.h, static_cast<int>(i) == focus ? 0xFF0078D7u : 0xFFADADADu);
      if (static_cast<int>(i) == focus) pic.Frame(r.x + 1, r.y + 1, r.x + r.w - 1, r.y + r.h - 1, 0xFF0078D7u);
      const auto label = DecodeUtf8(btns[i].label);
      int lx = r.x + (r.w - font.Width(label)) / 2;
      const int ly = r.y + (r.h + font.Ascender()) / 2 - 2;
      for (uint32_t cp : label) lx += font.Draw(pic, lx, ly, cp, 0xFF000000u);
    }
    // The surface uses pic.px directly without a copy and is freed after the blit. The window
    // surface belongs to SDL and must not be freed.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pic.px.data(), width, height, 32, width * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_GetWindowSurface(win);
    if (src && dst) {
      SDL_BlitSurface(src, nullptr, dst, nullptr);
      SDL_UpdateWindowSurface(win);
    }
    if (src) SDL_FreeSurface(src);
  };
  // Drawn before the loop, so the box does not stay blank until the first expose event.
  draw();

  // Index of the button under the point, or -1.
  auto hit = [&](int mx, int my) {
    for (size_t i = 0; i < btns.size(); ++i) {
      const SDL_Rect& r = btns[i].rect;
      if (mx >= r.x && my >= r.y && mx < r.x + r.w && my < r.y + r.h) return static_cast<int>(i);
    }
    return -1;
  };

  MessageBoxResult answer = fallback;
  bool done = false;
  while (!done) {
    SDL_Event ev;
    // If waiting fails, the box closes with the fallback answer.
    if (!SDL_WaitEvent(&ev)) break;
    // No SDL window has the id 0, so events without a case below, such as text and wheel, are
    // handed to forward.
    Uint32 evWindow = 0;
    switch (ev.type) {
      case SDL_WINDOWEVENT: evWindow = ev.window.windowID; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: evWindow = ev.key.windowID; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: evWindow = ev.button.windowID; break;
      case SDL_MOUSEMOTION: evWindow = ev.motion.windowID; break;
      // Counted as the box's own, so that it reaches the branch below that closes the box.
      case SDL_QUIT: evWindow = id; break;
      default: break;
    }
    if (evWindow != id) {
      if (forward) forward(ev);
      continue;
    }
    if (ev.type == SDL_QUIT) {
      // Ending the program: the box answers as if dismissed and the quit goes on to the loop.
      if (forward) forward(ev);
      answer = buttons == MessageBoxButtons::YesNo ? MessageBoxResult::No : MessageBoxResult::Ok;
      done = true;
    } else if (ev.type == SDL_WINDOWEVENT) {
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
        answer = buttons == MessageBoxButtons::YesNo ? MessageBoxResult::No : MessageBoxResult::Ok;
        done = true;
      } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
        draw();
      } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        if (boxFocus) boxFocus(ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      }
    } else if (ev.type == SDL_KEYDOWN) {
      const SDL_Keycode k = ev.key.keysym.sym;
      // These keys press the focused button, which is the first one until Tab, an arrow or a click
      // moves it.
      if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) {
        answer = btns[static_cast<size_t>(focus)].result;
        done = true;
      } else if (k == SDLK_ESCAPE) {
        answer = buttons == MessageBoxButtons::YesNo ? MessageBoxResult::No : MessageBoxResult::Ok;
        done = true;
      } else if (buttons == MessageBoxButtons::YesNo && (k == SDLK_y || k == SDLK_n)) {
        answer = k == SDLK_y ? MessageBoxResult::Yes : MessageBoxResult::No;
        done = true;
      } else if (k == SDLK_TAB || k == SDLK_LEFT || k == SDLK_RIGHT) {
        // With two buttons one step either way reaches the other, so both arrows do the same; a
        // single button keeps the focus.
        focus = (focus + 1) % static_cast<int>(btns.size());
        draw();
      }
    } else if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT) {
      pressed = hit(ev.button.x, ev.button.y);
      if (pressed >= 0) focus = pressed;
      draw();
    } else if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT) {
      const int h = hit(ev.button.x, ev.button.y);
      // Counts only when the button was released where it was pressed, so sliding off before
      // letting go cancels the click.
      if (h >= 0 && h == pressed) {
        answer = btns[static_cast<size_t>(h)].result;
        done = true;
      }
      pressed = -1;
      draw();
    }
  }
  // Each way out of the loop passes here, so the window does not outlive the call.
  SDL_DestroyWindow(win);
  return answer;
}

}  // namespace plat::detail
