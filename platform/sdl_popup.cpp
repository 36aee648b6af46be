// The SDL backend's pop-up windows: borderless windows kept above the main window and drawn
// through their window surface. They are rectangles: what the engine composes under the black of
// a skin (the game's screen) stands in for a shape.

#include "platform/sdl_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/input.h"
#include "platform/popup_window.h"

namespace plat::detail {

namespace {

SDL_Window* Native(PopupWindow& p) { return static_cast<SDL_Window*>(p.native); }

// The owner's client coordinates (its 800 x 600 picture, scaled and letterboxed into the window)
// to desktop pixels and back.
void ToDesktop(SDL_Window* owner, int x, int y, int& dx, int& dy) {
  dx = x;
  dy = y;
  if (!owner) return;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(owner, &wx, &wy);
  if (SDL_Renderer* r = SDL_GetRenderer(owner)) {
    SDL_RenderLogicalToWindow(r, static_cast<float>(x), static_cast<float>(y), &dx, &dy);
  }
  dx += wx;
  dy += wy;
}

void FromDesktop(SDL_Window* owner, int dx, int dy, int& x, int& y) {
  x = dx;
  y = dy;
  if (!owner) return;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(owner, &wx, &wy);
  x = dx - wx;
  y = dy - wy;
  if (SDL_Renderer* r = SDL_GetRenderer(owner)) {
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(r, x, y, &lx, &ly);
    x = static_cast<int>(std::floor(lx));
    y = static_cast<int>(std::floor(ly));
  }
}

PopupWindow* FromId(uint32_t id) {
  for (PopupWindow* p : Popups())
    if (p->native && p->nativeId == id) return p;
  return nullptr;
}

// The drag frame: four thin windows, one for each edge, that the window manager leaves alone (they
// take no focus and stay where put). Edges of their own keep the frame hollow on any desktop.
struct DragFrameWindows {
  SDL_Window* edge[4] = {};
  int width = 0;
  int height = 0;
};

void DestroyFrame(PopupWindow& p) {
  auto* frame = static_cast<DragFrameWindows*>(p.nativeFrame);
  if (!frame) return;
  for (SDL_Window* w : frame->edge)
    if (w) SDL_DestroyWindow(w);
  delete frame;
  p.nativeFrame = nullptr;
}

// The pointer in the pop-up's own pixels: as the event gives it when it is the pop-up's, else from
// where the pointer is on the desktop.
void LocalPointer(PopupWindow& p, uint32_t eventWindow, int ex, int ey, int& x, int& y) {
  x = ex;
  y = ey;
  if (eventWindow == p.nativeId) return;
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(static_cast<SDL_Window*>(p.native), &wx, &wy);
  x = gx - wx;
  y = gy - wy;
}

bool IsFrameId(uint32_t id) {
  for (PopupWindow* p : Popups()) {
    const auto* frame = static_cast<const DragFrameWindows*>(p->nativeFrame);
    if (!frame) continue;
    for (SDL_Window* w : frame->edge)
      if (w && SDL_GetWindowID(w) == id) return true;
  }
  return false;
}


SDL_Window* MakeWindow(PopupWindow& p, SDL_Window* owner) {
  int x = 0, y = 0;
  ToDesktop(owner, p.PopupX(), p.PopupY(), x, y);
  // A window the window manager leaves alone: it stays where it is put and never takes the focus,
  // so the game keeps the keyboard (the pop-up hands keys back to the game anyway) and a click on
  // the pop-up is no deactivation of the game. It hides while the program is in the background,
  // so it never floats over other programs, and is raised again whenever the game's window is.
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_TOOLTIP;
  // The pop-up belongs to the game: it carries the game's title.
  const char* title = owner ? SDL_GetWindowTitle(owner) : "";
  return SDL_CreateWindow(title, x, y, p.PopupWidth(), p.PopupHeight(), flags);
}

}  // namespace

bool SdlCreatePopup(PopupWindow& p, SDL_Window* owner) {
  SDL_Window* w = MakeWindow(p, owner);
  if (!w) {
    std::fprintf(stderr, "cannot create the pop-up window: %s\n", SDL_GetError());
    return false;
  }
  p.native = w;
  p.nativeId = SDL_GetWindowID(w);
  return true;
}

void SdlDestroyPopup(PopupWindow& p) {
  DestroyFrame(p);
  if (SDL_Window* w = Native(p)) SDL_DestroyWindow(w);
  p.native = nullptr;
  p.nativeId = 0;
}

void SdlShowPopup(PopupWindow& p, bool show, SDL_Window* owner) {
  SDL_Window* w = Native(p);
  if (!w) return;
  if (show) {
    p.nativeSettled = false;
    SDL_ShowWindow(w);
    // The place is set again once it is shown, in case something placed it when it was mapped.
    int x = 0, y = 0;
    ToDesktop(owner, p.PopupX(), p.PopupY(), x, y);
    SDL_SetWindowPosition(w, x, y);
    SDL_RaiseWindow(w);
  } else {
    SDL_HideWindow(w);
  }
}

void SdlPlacePopup(PopupWindow& p, SDL_Window* owner) {
  SDL_Window* w = Native(p);
  if (!w) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  if (width != p.PopupWidth() || height != p.PopupHeight()) SDL_SetWindowSize(w, p.PopupWidth(), p.PopupHeight());
  int x = 0, y = 0;
  ToDesktop(owner, p.PopupX(), p.PopupY(), x, y);
  SDL_SetWindowPosition(w, x, y);
}

void SdlPresentPopup(PopupWindow& p) {
  SDL_Window* w = Native(p);
  if (!w) return;
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (!s) return;
  const Bitmap& picture = p.Picture();
  const int width = std::min(picture.Width(), s->w), height = std::min(picture.Height(), s->h);
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.Pixels()), picture.Width(),
                                                        picture.Height(), 32, picture.Stride(), SDL_PIXELFORMAT_RGB888);
  if (!src) return;
  SDL_Rect area{0, 0, width, height};
  SDL_BlitSurface(src, &area, s, &area);
  SDL_FreeSurface(src);
  SDL_UpdateWindowSurface(w);
}

void SdlDrawPopupDragFrame(PopupWindow& p, const Rect& rect, int tx, int ty, SDL_Window* owner) {
  auto* frame = static_cast<DragFrameWindows*>(p.nativeFrame);
  const int width = rect.Width(), height = rect.Height();
  if (frame && (tx <= 0 || ty <= 0 || frame->width != width || frame->height != height)) {
    DestroyFrame(p);
    frame = nullptr;
  }
  if (tx <= 0 || ty <= 0 || width <= 2 * tx || height <= 2 * ty || !Bitmap::SizeAllowed(width, height)) return;
  // Top, bottom, left, right: where each lies in the frame and its size.
  const SDL_Rect edges[4] = {{0, 0, width, ty}, {0, height - ty, width, ty}, {0, ty, tx, height - 2 * ty},
                             {width - tx, ty, tx, height - 2 * ty}};
  if (!frame) {
    frame = new DragFrameWindows;
    frame->width = width;
    frame->height = height;
    p.nativeFrame = frame;
    for (int i = 0; i < 4; ++i) {
      frame->edge[i] = SDL_CreateWindow("", 0, 0, edges[i].w, edges[i].h,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_TOOLTIP);
      if (frame->edge[i]) SDL_ShowWindow(frame->edge[i]);
    }
  }
  int x = 0, y = 0;
  ToDesktop(owner, rect.left, rect.top, x, y);
  for (int i = 0; i < 4; ++i) {
    SDL_Window* w = frame->edge[i];
    if (!w) continue;
    SDL_SetWindowPosition(w, x + edges[i].x, y + edges[i].y);
    // The halftone, every other pixel grey, drawn at every step: nothing keeps what a window
    // showed before it was mapped.
    if (SDL_Surface* s = SDL_GetWindowSurface(w)) {
      for (int row = 0; row < s->h; ++row) {
        auto* px = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(row) * s->pitch);
        for (int col = 0; col < s->w; ++col)
          px[col] = ((edges[i].x + col + edges[i].y + row) & 1) ? 0x808080u : 0x000000u;
      }
      SDL_UpdateWindowSurface(w);
    }
  }
}

void SdlCapturePopup(PopupWindow&, bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

void SdlPopupCursorPos(SDL_Window* owner, int& x, int& y) {
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  FromDesktop(owner, gx, gy, x, y);
}

void SdlRaisePopups() {
  for (PopupWindow* p : Popups())
    if (p->native && p->IsPopupVisible()) SDL_RaiseWindow(static_cast<SDL_Window*>(p->native));
}

bool SdlPopupHasFocus() {
  SDL_Window* focus = SDL_GetKeyboardFocus();
  return focus && FromId(SDL_GetWindowID(focus)) != nullptr;
}

bool SdlTranslatePopupEvent(const SDL_Event& ev, SDL_Window* owner, PlatEvent& e, bool& emit) {
  emit = false;
  using T = PlatEvent::Type;
  uint32_t id = 0;
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = ev.key.windowID; break;
    case SDL_MOUSEMOTION: id = ev.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = ev.button.windowID; break;
    case SDL_MOUSEWHEEL: id = ev.wheel.windowID; break;
    case SDL_WINDOWEVENT: id = ev.window.windowID; break;
    default: return false;
  }
  // A drag frame's own events mean nothing.
  if (IsFrameId(id)) return true;
  PopupWindow* p = FromId(id);
  // While a pop-up holds the mouse, the mouse is its own wherever the pointer is: the window
  // system may report it to the window under the pointer (a pop-up never has the focus).
  const bool mouse = ev.type == SDL_MOUSEMOTION || ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP;
  if (mouse) {
    for (PopupWindow* c : Popups())
      if (c->native && c->HasPopupCapture()) p = c;
  }
  if (!p) return false;
  e = PlatEvent{};
  e.popup = p;
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.vk = VirtualKeyFromSdlKeycode(ev.key.keysym.sym);
      if (!e.vk) return true;
      e.type = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
      e.repeat = ev.key.repeat != 0;
      e.alt = (ev.key.keysym.mod & KMOD_ALT) != 0 && e.vk != VK_MENU;
      break;
    case SDL_MOUSEMOTION:
      e.type = T::MouseMove;
      LocalPointer(*p, id, ev.motion.x, ev.motion.y, e.x, e.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button != SDL_BUTTON_LEFT && ev.button.button != SDL_BUTTON_RIGHT) return true;
      e.type = ev.type == SDL_MOUSEBUTTONDOWN ? T::ButtonDown : T::ButtonUp;
      e.button = ev.button.button == SDL_BUTTON_LEFT ? 0 : 1;
      LocalPointer(*p, id, ev.button.x, ev.button.y, e.x, e.y);
      break;
    case SDL_MOUSEWHEEL: {
      int dy = ev.wheel.y;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      if (dy == 0) return true;
      e.type = T::Wheel;
      e.delta = dy * 120;
      break;
    }
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = T::Activate; e.active = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.type = T::Activate; e.active = false; break;
        case SDL_WINDOWEVENT_EXPOSED: e.type = T::Expose; break;
        case SDL_WINDOWEVENT_MOVED: {
          e.type = T::Move;
          FromDesktop(owner, ev.window.data1, ev.window.data2, e.x, e.y);
          // Only the program moves a pop-up: a placement by anything else is overruled once after
          // each show.
          if (!p->nativeSettled && (e.x != p->PopupX() || e.y != p->PopupY())) {
            p->nativeSettled = true;
            int x = 0, y = 0;
            ToDesktop(owner, p->PopupX(), p->PopupY(), x, y);
            SDL_SetWindowPosition(static_cast<SDL_Window*>(p->native), x, y);
            return true;
          }
          break;
        }
        default: return true;
      }
      break;
    default: return true;
  }
  e.popup = p;
  emit = true;
  return true;
}

}  // namespace plat::detail
