/*
 * Holds one window's picture and a transparent text surface of equal size, and lays both over a
 * target whenever Compose is called. A successful LoadPictures comes first and leaves the window
 * closed at 0,0; Move then places it and Show opens it. Text calls change only the text surface
 * and its ink rectangle, so their caller has to ask for the repaint. Invalidation takes window
 * coordinates, shifts them by the window's position and clips them to the screen before the host
 * repaints.
 */
#include "panels/message_window_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/text_font_cache.h"
#include "panels/panel_host.h"

namespace {

constexpr GameRect kScreen{0, 0, 800, 600};

}  // namespace

CMessageWindowFrame::CMessageWindowFrame(PanelHost& host) : CMessageWindowButtons(host) {
  // A font that cannot be made leaves the window without one; text then takes its place unseen.
  m_font = MakeFont();
}

CMessageWindowFrame::~CMessageWindowFrame() = default;

// Reads size, bold and italic at the moment of the call, so setters store their values before
// rebuilding.
std::unique_ptr<plat::Font> CMessageWindowFrame::MakeFont() const {
  return Host().CreateFont(LanguageFontSpec(Host().LanguageFont(), m_fontSize, m_bold != 0, m_italic != 0));
}

// The new font is made before the old one is let go, so a failure keeps the window able to draw
// text.
bool CMessageWindowFrame::RebuildFont() {
  std::unique_ptr<plat::Font> font = MakeFont();
  if (!font) return false;
  m_font = std::move(font);
  return true;
}

void CMessageWindowFrame::DropPictures() {
  m_textSurface.reset();
  m_windowPictureSurface.reset();
  m_buttonPictureSurface.reset();
  m_secondButtonPictureSurface.reset();
  // The buttons layer must not keep pointers to what is gone.
  SetPictures(m_windowPictureName, nullptr, 0, 0, nullptr, m_maskName, nullptr);
}

GameRect CMessageWindowFrame::WindowRect() const {
  return rectutil::FromSize(m_x, m_y, m_frameWidth, m_frameHeight);
}

void CMessageWindowFrame::RepaintScreen(const GameRect& screenRect) {
  const GameRect r = rectutil::Intersect(screenRect, kScreen);
  // A rectangle wholly off the screen clips to nothing and costs no repaint.
  if (!rectutil::IsEmpty(r)) Host().Repaint(r);
}

bool CMessageWindowFrame::LoadPictures(const std::string& window, const std::string& buttons,
                                       const std::string& mask, const std::string& buttons2) {
  // Taken before DropPictures and the cleared flag below, since afterwards nothing tells whether
  // the window was visible.
  const bool onScreen = m_open && m_shown && m_loaded;
  const GameRect oldRect = WindowRect();
  DropPictures();
  m_loaded = 0;
  // A window that was on screen goes from it whether or not the new pictures come.
  struct RepaintOld {
    CMessageWindowFrame* frame;
    bool onScreen;
    GameRect rect;
    // Runs at every return. By then the window is either not loaded or closed, so ComposeWith
    // refuses it and the old area is painted without it.
    ~RepaintOld() {
      if (onScreen) frame->RepaintScreen(rect);
    }
  } repaintOld{this, onScreen, oldRect};
  // Not quiet: a missing picture shows the picture data set's message.
  std::unique_ptr<CSurface> picture = Host().LoadPicture(window, false);
  // Only the window picture has to be 32-bit; the button pictures need merely load. All stay in
  // locals until nothing more can fail, so no half-loaded set reaches the members.
  if (!picture || !picture->Is32()) return false;
  std::unique_ptr<CSurface> first, second;
  if (!buttons.empty()) {
    first = Host().LoadPicture(buttons, false);
    if (!first) return false;
  }
  if (!buttons2.empty()) {
    second = Host().LoadPicture(buttons2, false);
    if (!second) return false;
  }
  // The same size as the picture lets ComposeWith use one window-relative rectangle for both
  // surfaces.
  auto text = std::make_unique<CSurface>();
  if (!text->Create32(picture->Width(), picture->Height()) ||
      !text->CreateAlphaPlane(picture->Width(), picture->Height(), true))
    return false;
  text->Fill(0, 0, 0, 0);
  m_textInk = {};
  m_open = m_shown = 0;
  m_x = m_y = m_homeX = m_homeY = 0;
  m_frameWidth = picture->Width();
  m_frameHeight = picture->Height();
  SetOrigin(0, 0);
  m_windowPictureSurface = std::move(picture);
  m_textSurface = std::move(text);
  m_buttonPictureSurface = std::move(first);
  m_secondButtonPictureSurface = std::move(second);
  SetPictures(window, m_windowPictureSurface.get(), m_frameWidth, m_frameHeight,
              m_buttonPictureSurface.get(), mask, m_secondButtonPictureSurface.get());
  m_loaded = 1;
  return true;
}

void CMessageWindowFrame::Move(int32_t x, int32_t y) {
  if (!m_loaded) return;
  // The smallest rectangle around the old and new places, so one repaint both clears and draws. A
  // 100x50 window going from (10,10) to (30,10) gives 10..130 by 10..60. The sums are 64-bit
  // because a large coordinate plus the frame size could overflow 32 bits.
  const GameRect area{
      std::max(0, std::min(m_x, x)), std::max(0, std::min(m_y, y)),
      static_cast<int32_t>(std::min<int64_t>(800, int64_t{std::max(m_x, x)} + m_frameWidth)),
      static_cast<int32_t>(std::min<int64_t>(600, int64_t{std::max(m_y, y)} + m_frameHeight))};
  // Set before the repaint, because ComposeWith places the window by these fields. Each move also
  // resets the home position.
  m_x = m_homeX = x;
  m_y = m_homeY = y;
  RepaintScreen(area);
  SetOrigin(x, y);
}

void CMessageWindowFrame::Show() {
  // An open window that the player has hidden stays hidden: Show returns here, and SetUserHidden
  // is what brings it back.
  if (!m_loaded || m_open) return;
  m_open = m_shown = 1;
  CMessageWindowButtons::Open();
  CMessageWindowButtons::OnOpening();
  InvalidateWindow();
}

void CMessageWindowFrame::Hide() {
  // Cleared before the repaint, so that the window is left out of it.
  m_open = m_shown = 0;
  CMessageWindowButtons::OnCloseRequested();
  InvalidateWindow();
}

// Switches only m_shown; the window stays open meanwhile. True means the state really changed: a
// repeated request, or a value other than 0 or 1, gives false and no repaint.
bool CMessageWindowFrame::SetUserHidden(int32_t hide, bool invalidate) {
  if (!m_loaded || !m_open) return false;
  bool changed = false;
  if (m_shown && hide == 1) {
    m_shown = 0;
    changed = true;
  } else if (!m_shown && hide == 0) {
    m_shown = 1;
    changed = true;
  } else {
    return false;
  }
  if (invalidate) InvalidateWindow();
  return changed;
}

void CMessageWindowFrame::SetFontFlag(int32_t which, int32_t value, int32_t recreate) {
  uint8_t* flag = which == 0 ? &m_bold : which == 1 ? &m_italic : which == 2 ? &m_shadow : nullptr;
  if (!flag) return;
  // Compared after the cut to a byte, so the stored and the new value are of the same kind. An
  // unchanged flag returns before any rebuild, even with recreate set.
  const uint8_t v = static_cast<uint8_t>(value);
  if (*flag == v) return;
  *flag = v;
  // Bold and italic are properties of the font: a change of either rebuilds it, whatever the
  // caller asked (the script's flag command asks for no rebuild on the bold switch). The shadow
  // is drawn with the text and needs none.
  if (recreate == 1 || which == 0 || which == 1) RebuildFont();
}

void CMessageWindowFrame::SetFontSize(int32_t size) {
  if (!m_loaded) return;
  // Sizes come from scripts: none or a negative size keeps the font, a huge one is cut.
  if (size <= 0) return;
  m_fontSize = std::min(size, kMaxFontSize);
  RebuildFont();
}

void CMessageWindowFrame::SetFontStyle(uint8_t bits) {
  if (!m_loaded) return;
  // Bit 0 is bold, bit 1 italic, bit 2 shadow: 5 gives bold and shadow without italic.
  m_bold = bits & 1;
  m_italic = (bits >> 1) & 1;
  m_shadow = (bits >> 2) & 1;
  RebuildFont();
}

// Text already drawn keeps its colour; only later DrawText calls use the new one.
void CMessageWindowFrame::SetColour(int32_t which, uint32_t colour) {
  switch (which) {
    case 0: m_textColour = colour; break;
    case 1: m_shadowColour = colour; break;
    case 2: m_thirdColour = colour; break;
    default: break;
  }
}

void CMessageWindowFrame::SetColourRgb(int32_t which, uint8_t r, uint8_t g, uint8_t b) {
  SetColour(which, MakeColorRef(r, g, b));
}

void CMessageWindowFrame::SetString(int32_t slot, const char* text) {
  if (!m_loaded || slot < 0 || slot >= kStringSlots || !text) return;
  std::unique_ptr<char[]>& s = m_strings[static_cast<size_t>(slot)];
  // Equal text keeps the existing buffer, so pointers obtained from String stay valid; different
  // text frees it.
  if (s && std::strcmp(s.get(), text) == 0) return;
  s.reset();
  const size_t n = std::strlen(text);
  // The array starts zeroed, which supplies the terminator that the copy of n bytes leaves out. If
  // memory runs out, the slot stays empty.
  auto copy = std::unique_ptr<char[]>(new (std::nothrow) char[n + 1]());
  if (!copy) return;
  std::memcpy(copy.get(), text, n);
  s = std::move(copy);
}

const char* CMessageWindowFrame::String(int32_t slot) const {
  if (slot < 0 || slot >= kStringSlots) return nullptr;
  return m_strings[static_cast<size_t>(slot)].get();
}

int32_t CMessageWindowFrame::DrawText(int32_t x, int32_t y, const char* text) {
  return DrawTextColoured(x, y, m_textColour, m_shadowColour, text);
}

int32_t CMessageWindowFrame::DrawTextColoured(int32_t x, int32_t y, uint32_t colour,
                                              uint32_t shadowColour, const char* text) {
  if (!m_textSurface || !text) return 0;
  // Half the font size per byte keeps the caller's pen moving: four bytes at size 16 give 32
  // pixels, as two full-width characters would.
  if (!m_font) return static_cast<int32_t>(std::strlen(text)) * m_fontSize / 2;
  return m_textSurface->DrawTextAlpha(x, y, colour, shadowColour, *m_font, m_fontSize, text,
                                      m_shadow != 0, &m_textInk);
}

void CMessageWindowFrame::EraseText() {
  if (!m_textSurface) return;
  m_textSurface->Fill(0, 0, 0, 0);
  // Reset together with the pixels, since ComposeWith copies text only inside this rectangle.
  m_textInk = {};
}

std::string CMessageWindowFrame::FacePictureName(int32_t number) const {
  if (number < 0 || number > kMaxFaceNumber) number = 0;
  char name[16];
  const uint8_t variant = Host().Settings().FacePictureVariant;
  // Number 7 with variant 2 gives "FW007B", as 64 + 2 is the letter B; with variant 0 it is
  // "FW007".
  if (variant != 0)
    std::snprintf(name, sizeof name, "FW%03d%c", number, static_cast<char>(64 + variant % 26));
  else
    std::snprintf(name, sizeof name, "FW%03d", number);
  return name;
}

bool CMessageWindowFrame::DrawFacePicture(int32_t number, int32_t x, int32_t y, CSurface* target,
                                          bool invalidate) {
  if (!target) return false;
  m_facePicture = Host().LoadPicture(FacePictureName(number), true);
  if (!m_facePicture || !m_facePicture->Is32()) {
    m_facePicture.reset();
    return false;
  }
  const int32_t w = m_facePicture->Width(), h = m_facePicture->Height();
  // FW000 goes down first, cut to the face's size; when it cannot be loaded, the face is drawn
  // without it.
  if (std::unique_ptr<CSurface> empty = Host().LoadPicture("FW000", true)) {
    target->CopyWithPlane({x, y}, *empty, {0, 0, w, h});
  }
  target->CopyWithPlane({x, y}, *m_facePicture, {0, 0, w, h});
  if (invalidate) InvalidateArea(x, y, w, h);
  m_facePicture.reset();
  return true;
}

bool CMessageWindowFrame::Compose(CSurface& target, SurfacePoint point,
                                  const GameRect& sourceRect) {
  return ComposeWith(target, point, sourceRect, m_textSurface.get());
}

bool CMessageWindowFrame::ComposeWith(CSurface& target, SurfacePoint point,
                                      const GameRect& sourceRect, const CSurface* second) {
  // A running slide keeps an open window composed even while m_shown is 0.
  if (!m_loaded || !m_open || !(m_shown || m_slide.active)) return false;
  const GameRect src = rectutil::Normalized(sourceRect);
  // Only the size of the source rectangle counts; its place on the screen comes from point.
  const GameRect dest =
      rectutil::FromSize(point.x, point.y, src.right - src.left, src.bottom - src.top);
  const GameRect part = rectutil::Intersect(dest, WindowRect());
  if (rectutil::IsEmpty(part)) return false;
  // Screen to window coordinates: with the window at (100,400), a part starting at (300,450) is
  // read from (200,50).
  const GameRect inWindow = rectutil::Offset(part, -m_x, -m_y);
  const bool mmx = Host().Settings().MmxPresent != 0;
  if (m_windowPictureSurface)
    target.CopyAlpha({part.left, part.top}, *m_windowPictureSurface, inWindow, nullptr, mmx);
  if (!second) return false;
  // The ink rectangle describes the window's own text surface only, so any other surface is copied
  // over the whole part.
  if (second == m_textSurface.get()) {
    const GameRect ink = rectutil::Intersect(inWindow, m_textInk);
    if (!rectutil::IsEmpty(ink))
      target.CopyAlpha({ink.left + m_x, ink.top + m_y}, *second, ink, nullptr, mmx);
    return true;
  }
  target.CopyAlpha({part.left, part.top}, *second, inWindow, nullptr, mmx);
  return true;
}

void CMessageWindowFrame::InvalidateWindow() { InvalidateArea(0, 0, m_frameWidth, m_frameHeight); }

void CMessageWindowFrame::InvalidateArea(int32_t x, int32_t y, int32_t w, int32_t h) {
  InvalidateRect(rectutil::FromSize(x, y, w, h));
}

void CMessageWindowFrame::InvalidateRect(const GameRect& rect) {
  RepaintScreen(rectutil::Offset(rect, m_x, m_y));
}
