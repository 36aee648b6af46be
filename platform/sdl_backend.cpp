// The SDL2 backend: the real window, input, cursors and display.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/backend_impl.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/sdl_message_box.h"
#include "platform/sdl_popup.h"
#include "platform/window.h"

namespace plat::detail {

namespace {

// The SDL objects behind one Window. These are plain handles with no destructor, so a copy shares
// them and Release has to be called on exactly one copy. The texture keeps the last canvas pixels,
// which lets a window be shown again without a new draw.
struct NativeWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool pending = false;  // texture changed since the last push to the screen
  // SDL_GetTicks value of the last push. The unsigned difference to the current ticks stays right
  // when the counter wraps.
  uint32_t lastPush = 0;
};

// Events go from SDL through Translate into the queue of BackendImpl. Pixels go from a Canvas
// through Upload into a texture and through Push onto the screen, at most about once per refresh.
// The Push declared here takes a window and hides the base's Push for events, so event pushes must
// be written BackendImpl::Push.
class SdlBackend : public BackendImpl {
 public:
  SdlBackend() = default;
  // Windows and cursors have to go before the video subsystem that made them.
  ~SdlBackend() override {
    for (auto& [w, n] : windows_) Release(n);
    for (auto* c : systemCursors_) {
      if (c) SDL_FreeCursor(c);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The hints come before SDL_InitSubSystem because SDL reads some of them, such as the signal
  // handler one, only while it starts.
  bool Init() {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Otherwise SDL would add an SDL_QUIT after the last window's close event, and Translate would
    // turn that into a second Close.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Presenting must not block until the refresh; the pacing is done with FrameInterval instead.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // SDL reads this when a texture is created, so it has to be set before the first
    // CreateNativeWindow. It smooths the canvas when the window has another size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The click that gives the window the focus is also delivered as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A termination signal must end the process, not become a close request that asks the
    // player whether to quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "SDL video cannot start: %s\n", SDL_GetError());
      return false;
    }
    // Returns -1 as an unsigned value when no event number is left, which Wake checks for.
    wakeEvent_ = SDL_RegisterEvents(1);
    // SDL may start with text input on. From here SDL_TEXTINPUT arrives only after text input is
    // started again.
    SDL_StopTextInput();
    return true;
  }

  BackendKind Kind() const override { return BackendKind::Sdl; }
  uint32_t TimeMs() override { return SDL_GetTicks(); }
  void Sleep(uint32_t ms) override { SDL_Delay(ms); }

  // Empties the SDL queue without putting anything on the screen; windows left pending wait for
  // EndPass.
  void Pump() override {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Translate(ev);
  }

  // Sleeps until one event arrives or the time is up, translates that event and pushes the windows
  // that are due. Events already translated end the wait before it begins, since SDL would not
  // wake up for them.
  bool Wait(uint32_t timeoutMs) override {
    if (HasQueued()) return true;
    // A present waiting for the next refresh must still reach the screen while the loop sleeps.
    for (auto& [w, n] : windows_) {
      // With a 60 Hz display and a pending window, a timeout of 500 ms becomes 16 ms, so that
      // EndPass below runs in time.
      if (n.pending) timeoutMs = std::min(timeoutMs, FrameInterval());
    }
    SDL_Event ev;
    // SDL takes the timeout as an int and treats a negative one as endless. Without the limit,
    // 0x80000000 ms would turn negative and never time out.
    const int got = timeoutMs == kNoTimeout ? SDL_WaitEvent(&ev)
                                            : SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
    if (got) Translate(ev);
    EndPass();
    return true;
  }

  // The event carries no data: its arrival alone ends the sleep in Wait, and the default case of
  // Translate drops it. SDL_PushEvent may be called from other threads.
  void Wake() override {
    if (wakeEvent_ == static_cast<uint32_t>(-1)) return;
    SDL_Event ev{};
    ev.type = wakeEvent_;
    SDL_PushEvent(&ev);
  }

  // Catches up on presents that came too soon after the last push. It has to run regularly, or the
  // last change of a burst would stay in the texture unseen.
  void EndPass() override {
    for (auto& [w, n] : windows_) {
      if (n.pending && SDL_GetTicks() - n.lastPush >= FrameInterval()) Push(n);
    }
  }

  // Reads the state of the devices at this moment, not the one built up from translated events.
  // SDL_PumpEvents comes first because SDL refreshes its key and button state only while it
  // gathers events.
  bool KeyHeldNow(int vk) override {
    SDL_PumpEvents();
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
      // The global state also counts a button held while the pointer is outside the program's
      // windows.
      const uint32_t buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
      const uint32_t mask = vk == VK_LBUTTON   ? SDL_BUTTON_LMASK
                            : vk == VK_RBUTTON ? SDL_BUTTON_RMASK
                                               : SDL_BUTTON_MMASK;
      return (buttons & mask) != 0;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // The sided modifier codes name one key each; the key table gives the generic code for both.
    static constexpr std::pair<int, SDL_Scancode> kSided[] = {
        {VK_LSHIFT, SDL_SCANCODE_LSHIFT}, {VK_RSHIFT, SDL_SCANCODE_RSHIFT}, {VK_LCONTROL, SDL_SCANCODE_LCTRL},
        {VK_RCONTROL, SDL_SCANCODE_RCTRL}, {VK_LMENU, SDL_SCANCODE_LALT},   {VK_RMENU, SDL_SCANCODE_RALT},
    };
    for (const auto& [sidedVk, sc] : kSided) {
      // The scancode is checked against the length SDL reports before it is used as an index.
      if (vk == sidedVk) return sc < count && keys[sc] != 0;
    }
    // Several physical keys can share one virtual key, so the search goes on until one of them is
    // held. Either shift key, for example, answers for the generic shift code.
    for (int sc = 0; sc < count; ++sc) {
      if (keys[sc] && VirtualKeyFromSdlScancode(sc) == vk) return true;
    }
    return false;
  }

  // Builds window, renderer and texture, and enters them in windows_ only when all three exist; a
  // partial set is released. The map is keyed by the address of w, so w must stay where it is
  // until DestroyNativeWindow.
  bool CreateNativeWindow(Window& w, const std::string& titleUtf8, int x, int y, bool fullScreen) override {
    NativeWindow n;
    // The window starts hidden and appears with ShowWindow, which also pushes the first picture.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    n.window = SDL_CreateWindow(titleUtf8.c_str(), x, y, Canvas::kWidth, Canvas::kHeight, flags);
    if (!n.window) {
      std::fprintf(stderr, "cannot create the window: %s\n", SDL_GetError());
      return false;
    }
    n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_ACCELERATED);
    // Without an accelerated renderer the window still works, drawn by the processor.
    if (!n.renderer) n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_SOFTWARE);
    if (n.renderer) {
      // SDL now scales the canvas to the window, with borders where the proportions differ. It
      // also converts the positions in mouse motion and button events to canvas pixels, which
      // Translate relies on.
      SDL_RenderSetLogicalSize(n.renderer, Canvas::kWidth, Canvas::kHeight);
      n.texture = SDL_CreateTexture(n.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    Canvas::kWidth, Canvas::kHeight);
    }
    if (!n.renderer || !n.texture) {
      std::fprintf(stderr, "cannot draw into the window: %s\n", SDL_GetError());
      Release(n);
      return false;
    }
    SDL_SetWindowMinimumSize(n.window, Canvas::kWidth / 4, Canvas::kHeight / 4);
    windows_[&w] = n;
    // Fills the whole texture, whose contents are undefined after creation, so that the first
    // ShowWindow has a picture to push.
    Upload(n, w.GetCanvas(), Rect{0, 0, Canvas::kWidth, Canvas::kHeight});
    return true;
  }

  // A window without a native side is ignored. Release must come before the erase, as removing the
  // entry alone would leave the SDL objects alive.
  void DestroyNativeWindow(Window& w) override {
    auto it = windows_.find(&w);
    if (it == windows_.end()) return;
    Release(it->second);
    windows_.erase(it);
  }

  void ShowWindow(Window& w, bool show) override {
    if (auto* n = Find(w)) {
      if (show) {
        SDL_ShowWindow(n->window);
        SDL_RaiseWindow(n->window);
        // Pushed at once, whatever the pacing or the pending flag says, so that the window does
        // not stand empty until the next Present.
        Push(*n);
      } else {
        SDL_HideWindow(n->window);
      }
    }
  }

  void MinimizeWindow(Window& w, bool minimize) override {
    if (auto* n = Find(w)) {
      if (minimize) SDL_MinimizeWindow(n->window);
      else SDL_RestoreWindow(n->window);
    }
  }

  void SetTitle(Window& w, const std::string& titleUtf8) override {
    if (auto* n = Find(w)) SDL_SetWindowTitle(n->window, titleUtf8.c_str());
  }

  void SetIcon(Window& w, const CursorImage& image) override {
    auto* n = Find(w);
    // Needs four bytes per pixel: a 32 by 32 icon takes 4096 bytes. The cast makes the product a
    // size_t, so it cannot overflow an int.
    if (!n || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) return;
    // The surface borrows the pixels and SDL only reads them here, which is why the const_cast is
    // harmless. SDL_SetWindowIcon keeps a copy of its own, so the surface can be freed right
    // after.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(n->window, s);
    SDL_FreeSurface(s);
  }

  void SetPosition(Window& w, int x, int y) override {
    // A full-screen window is not moved. SetFullScreen places it from w.GetPosition() when it
    // returns to a window.
    if (auto* n = Find(w); n && !(SDL_GetWindowFlags(n->window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
      SDL_SetWindowPosition(n->window, x, y);
    }
  }

  // Leaves x and y untouched when it returns false.
  bool GetPosition(const Window& w, int& x, int& y) override {
    auto it = windows_.find(const_cast<Window*>(&w));
    if (it == windows_.end()) return false;
    SDL_GetWindowPosition(it->second.window, &x, &y);
    return true;
  }

  bool SetFullScreen(Window& w, bool fullScreen) override {
    auto* n = Find(w);
    if (!n) return false;
    if (SDL_SetWindowFullscreen(n->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      std::fprintf(stderr, "cannot switch full screen: %s\n", SDL_GetError());
      return false;
    }
    // Leaving full screen gives the window the size of the canvas, not a size the player had
    // dragged it to, and the position the Window itself remembers. The move works only after the
    // switch.
    if (!fullScreen) {
      SDL_SetWindowSize(n->window, Canvas::kWidth, Canvas::kHeight);
      const WindowPlacement p = w.GetPosition();
      SDL_SetWindowPosition(n->window, p.x, p.y);
    }
    // The mode change can lose what was on the screen; the next EndPass draws it again from the
    // texture.
    n->pending = true;
    return true;
  }

  void SetForeground(Window& w) override {
    if (auto* n = Find(w)) SDL_RaiseWindow(n->window);
  }

  // The window is not passed on because SDL_CaptureMouse takes none. While the capture is on,
  // mouse events keep coming with the pointer outside the window.
  void SetCapture(Window&, bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

  // The window is found by the address of its canvas. The changed rectangle always goes into the
  // texture, but the push waits until a frame interval has passed. At 60 Hz a present 5 ms after
  // the last push only uploads, and several of those end in a single push.
  void Present(const Canvas& canvas, const Rect& rect) override {
    for (auto& [w, n] : windows_) {
      if (&w->GetCanvas() == &canvas) {
        Upload(n, canvas, rect);
        if (SDL_GetTicks() - n.lastPush >= FrameInterval()) Push(n);
      }
    }
  }

  // The pop-up functions take the main SDL window as an argument, which is null while there is no
  // input window.
  bool CreatePopup(PopupWindow& p) override { return SdlCreatePopup(p, MainSdl()); }
  void DestroyPopup(PopupWindow& p) override { SdlDestroyPopup(p); }
  void ShowPopup(PopupWindow& p, bool show) override { SdlShowPopup(p, show, MainSdl()); }
  void PlacePopup(PopupWindow& p) override { SdlPlacePopup(p, MainSdl()); }
  void PresentPopup(PopupWindow& p) override { SdlPresentPopup(p); }
  void CapturePopup(PopupWindow& p, bool capture) override { SdlCapturePopup(p, capture); }
  void DrawPopupDragFrame(PopupWindow& p, const Rect& frame, int tx, int ty) override {
    SdlDrawPopupDragFrame(p, frame, tx, ty, MainSdl());
  }
  void PopupCursorPos(int& x, int& y) override { SdlPopupCursorPos(MainSdl(), x, y); }

  // The caller owns the handle and gives it back through FreeCursorHandle. Null means an empty
  // size, too few pixels or a failure in SDL. The colour cursor does not need the surface once it
  // is made.
  void* CreateCursorHandle(const CursorImage& image) override {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
      return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_Cursor* c = SDL_CreateColorCursor(s, image.hotX, image.hotY);
    SDL_FreeSurface(s);
    return c;
  }

  // Creates each system cursor on first use and keeps it until the destructor. A creation that
  // failed leaves null and is tried again on the next call.
  void* SystemCursorHandle(SystemCursorKind kind) override {
    const auto i = static_cast<size_t>(kind);
    if (i >= systemCursors_.size()) return nullptr;
    if (!systemCursors_[i]) {
      // Indexed by the value of SystemCursorKind, so the order must follow that enum and the
      // length must match systemCursors_. Kinds 4 and 13 show the arrow as well.
      static constexpr SDL_SystemCursor kMap[] = {
          SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,
          SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_SIZENWSE,
          SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
          SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_NO,       SDL_SYSTEM_CURSOR_WAITARROW,
          SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_ARROW,
      };
      systemCursors_[i] = SDL_CreateSystemCursor(kMap[i]);
    }
    return systemCursors_[i];
  }

  void FreeCursorHandle(void* handle) override {
    // The cached system cursors are shared between callers and belong to this class, so they are
    // not freed here.
    for (auto* c : systemCursors_) {
      if (c == handle) return;
    }
    // The cursor on display is replaced before it is freed, so that SDL does not go on showing a
    // destroyed one.
    if (SDL_GetCursor() == handle) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(static_cast<SDL_Cursor*>(handle));
  }

  void ShowCursorHandle(void* handle) override {
    // A null handle leaves the current shape in place.
    if (handle) SDL_SetCursor(static_cast<SDL_Cursor*>(handle));
  }

  void ShowPointer(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  // Gives the pointer in canvas pixels and returns true only when the main window has the mouse
  // and the point lies on the canvas. On false, x and y still hold the converted position, or -1
  // when there is no main window.
  bool GetCursorPos(int& x, int& y) override {
    NativeWindow* n = Main();
    x = y = -1;
    if (!n) return false;
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(n->renderer, wx, wy, &lx, &ly);
    // Rounding down keeps points just outside the canvas outside: -0.4 becomes -1, where a plain
    // cast would give 0 and count as inside.
    x = static_cast<int>(std::floor(lx));
    y = static_cast<int>(std::floor(ly));
    return SDL_GetMouseFocus() == n->window && x >= 0 && y >= 0 && x < Canvas::kWidth && y < Canvas::kHeight;
  }

  void SetCursorPos(int x, int y) override {
    if (NativeWindow* n = Main()) {
      int wx = 0, wy = 0;
      // Aims at the middle of the canvas pixel, so that rounding does not land on its neighbour.
      // In a borderless window of twice the canvas size, x = 10 goes to 21, which GetCursorPos
      // turns back into 10.
      SDL_RenderLogicalToWindow(n->renderer, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, &wx, &wy);
      SDL_WarpMouseInWindow(n->window, wx, wy);
    }
  }

  // Confines the pointer to a canvas rectangle, or frees it on null. The rectangle is remembered
  // even without a main window, because Translate applies it again after a size change.
  void ClipCursor(const Rect* rect) override {
    clipped_ = rect != nullptr;
    if (rect) clip_ = *rect;
    NativeWindow* n = Main();
    if (!n) return;
    if (!rect) {
      SDL_SetWindowMouseRect(n->window, nullptr);
      return;
    }
    int l = 0, t = 0, r = 0, b = 0;
    SDL_RenderLogicalToWindow(n->renderer, static_cast<float>(rect->left), static_cast<float>(rect->top), &l, &t);
    SDL_RenderLogicalToWindow(n->renderer, static_cast<float>(rect->right), static_cast<float>(rect->bottom), &r, &b);
    // In a small window both corners can fall on the same pixel; the area is kept at least one
    // pixel wide and high.
    const SDL_Rect area{l, t, std::max(1, r - l), std::max(1, b - t)};
    SDL_SetWindowMouseRect(n->window, &area);
  }

  // Runs the box in its own event loop and returns when it is answered. The text goes to standard
  // error first, which is all that remains of it on a driver that shows nothing.
  MessageBoxResult MessageBox(Window* owner, const std::string& text, const std::string& title,
                              MessageBoxButtons buttons, MessageBoxIcon icon) override {
    std::fprintf(stderr, "[message box] %s: %s\n", title.c_str(), text.c_str());
    SDL_Window* parent = nullptr;
    if (owner) {
      if (auto* n = Find(*owner)) parent = n->window;
    }
    // Events of other windows that arrive while the box is up: input is dropped (the owner gets
    // none while a box is up); activation and close requests reach the owner at once, the rest
    // is kept for the loop.
    auto forward = [this](const SDL_Event& ev) {
      switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
          return;
        default:
          Translate(ev);
          DispatchWhileModal();
      }
    };
    // The box taking the focus from its owner keeps the program active; the box losing it to
    // another program is the program's deactivation, and coming back its activation.
    Window* front = owner ? owner : InputWindow();
    auto boxFocus = [this, front](bool focused) {
      if (!front) return;
      PlatEvent e;
      e.type = PlatEvent::Type::Activate;
      e.window = front;
      e.active = focused;
      // Only the program's activation changes; the game's window itself neither gains nor loses
      // the focus here.
      e.windowFocus = PlatEvent::Focus::Unchanged;
      BackendImpl::Push(e);
      DispatchWhileModal();
    };
    const MessageBoxResult answer = ShowSdlMessageBox(parent, text, title, buttons, icon, forward, boxFocus);
    // The focus goes back to the owner, as it does when a modal box closes.
    if (parent) SDL_RaiseWindow(parent);
    // Releases that went to the box (or were dropped) must still end the owner's key states, or
    // the key that answered it, or one that opened it, would read as held from then on.
    for (int vk = 1; vk < 256; ++vk) {
      // Only clears states. A key that is held now but was not recorded as held stays as it was.
      if (MessageKeyState(vk) && !KeyHeldNow(vk)) SetMessageKeyState(vk, false);
    }
    return answer;
  }

  // Describes the desktop mode of the first display. When SDL knows no display or no mode, only
  // present is set, and callers must look at it before using the other values.
  DisplayFacts Display() override {
    DisplayFacts f;
    SDL_DisplayMode mode{};
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
      f.present = false;
      return f;
    }
    f.present = true;
    f.width = mode.w;
    f.height = mode.h;
    int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // A 4-byte pixel with 24 colour bits is what the platform called 32 bits.
    if (SDL_BYTESPERPIXEL(mode.format) == 4) bits = 32;
    f.bitsPerPixel = bits;
    f.refreshRate = mode.refresh_rate;
    return f;
  }

  // Lists the modes of the first display in SDL's order, including those that differ only in
  // refresh rate. A failed count is negative, so the loop does not run and the base list is used.
  std::vector<DisplayMode> Modes() override {
    std::vector<DisplayMode> modes;
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
      const int bits = SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(m.format));
      modes.push_back(DisplayMode{m.w, m.h, bits, m.refresh_rate});
    }
    if (modes.empty()) return BackendImpl::Modes();
    return modes;
  }

 private:
  // Null when the window has no native side. The pointer stays valid while other windows come and
  // go, because map entries do not move.
  NativeWindow* Find(const Window& w) {
    auto it = windows_.find(const_cast<Window*>(&w));
    return it == windows_.end() ? nullptr : &it->second;
  }

  NativeWindow* Main() {
    Window* w = InputWindow();
    return w ? Find(*w) : nullptr;
  }
  SDL_Window* MainSdl() {
    NativeWindow* n = Main();
    return n ? n->window : nullptr;
  }

  // Null for an SDL window that is not in windows_, such as a message box or one destroyed while
  // its events were still queued.
  Window* FromSdl(uint32_t windowId) {
    SDL_Window* sw = SDL_GetWindowFromID(windowId);
    for (auto& [w, n] : windows_) {
      if (n.window == sw) return w;
    }
    return nullptr;
  }

  // Milliseconds between pushes, worked out once and then kept: 60 Hz gives 16, 144 Hz gives 6 and
  // an unknown rate counts as 60. The minimum of 1 covers rates above 1000 Hz, where the division
  // gives 0.
  uint32_t FrameInterval() {
    if (refreshInterval_ == 0) {
      const DisplayFacts f = Display();
      const int hz = f.refreshRate > 0 ? f.refreshRate : 60;
      refreshInterval_ = static_cast<uint32_t>(std::max(1, 1000 / hz));
    }
    return refreshInterval_;
  }

  // Goes from the texture to its renderer to the window, each before the object it depends on.
  // Null members are skipped and the struct is reset, so it also serves half-built windows.
  static void Release(NativeWindow& n) {
    if (n.texture) SDL_DestroyTexture(n.texture);
    if (n.renderer) SDL_DestroyRenderer(n.renderer);
    if (n.window) SDL_DestroyWindow(n.window);
    n = NativeWindow{};
  }

  // The rectangle must lie inside the canvas, as nothing is clipped here.
  static void Upload(NativeWindow& n, const Canvas& canvas, const Rect& r) {
    const SDL_Rect area{r.left, r.top, r.Width(), r.Height()};
    // Address of the rectangle's first pixel: left 10 and top 2 start at 2 * kPitch + 40 bytes.
    // The pitch passed on is that of the whole canvas, so SDL skips the rest of each row.
    const uint8_t* src = canvas.Pixels() + static_cast<size_t>(r.top) * Canvas::kPitch + static_cast<size_t>(r.left) * 4;
    SDL_UpdateTexture(n.texture, &area, src, Canvas::kPitch);
    n.pending = true;
  }

  void Push(NativeWindow& n) {
    // The clear blackens the borders around the scaled canvas, and the back buffer has no defined
    // contents after a present anyway.
    SDL_SetRenderDrawColor(n.renderer, 0, 0, 0, 255);
    SDL_RenderClear(n.renderer);
    SDL_RenderCopy(n.renderer, n.texture, nullptr, nullptr);
    SDL_RenderPresent(n.renderer);
    n.pending = false;
    n.lastPush = SDL_GetTicks();
  }

  // Turns one SDL event into at most one queued PlatEvent, except for text, which gives one per
  // character. Events without a counterpart are dropped.
  void Translate(const SDL_Event& ev) {
    PlatEvent e;
    using T = PlatEvent::Type;
    bool emit = false;
    // The pop-ups look at each event first. One they take ends here, with an event queued only if
    // they filled one in.
    if (SdlTranslatePopupEvent(ev, MainSdl(), e, emit)) {
      if (emit) BackendImpl::Push(e);
      return;
    }
    switch (ev.type) {
      case SDL_QUIT:
        // A signal asking the program to end: close the main window as its close button would.
        e.type = T::Close;
        BackendImpl::Push(e);
        return;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const int vk = VirtualKeyFromSdlKeycode(ev.key.keysym.sym);
        if (!vk) return;
        e.type = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        e.vk = vk;
        e.repeat = ev.key.repeat != 0;
        // The Alt key's own events do not carry the flag; it marks other keys pressed together
        // with Alt.
        e.alt = (ev.key.keysym.mod & KMOD_ALT) != 0 && vk != VK_MENU;
        e.window = FromSdl(ev.key.windowID);
        BackendImpl::Push(e);
        return;
      }
      case SDL_TEXTINPUT: {
        // SDL delivers UTF-8 that can hold several characters. For the bytes C3 A9 the lead gives
        // 3 and the next byte adds 0x29, which makes 0xE9.
        const auto* s = reinterpret_cast<const unsigned char*>(ev.text.text);
        for (size_t i = 0; s[i];) {
          uint32_t cp = s[i];
          size_t len = 1;
          if (cp >= 0xF0) { cp &= 0x07; len = 4; }
          else if (cp >= 0xE0) { cp &= 0x0F; len = 3; }
          else if (cp >= 0xC0) { cp &= 0x1F; len = 2; }
          size_t k = 1;
          // Stops at the first byte that is not a continuation, the closing zero included, so a
          // cut-off sequence cannot run past the end. At least one byte is consumed each time, so
          // the loop ends.
          for (; k < len && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
          i += k;
          e.type = T::Char;
          e.codepoint = cp;
          e.window = FromSdl(ev.text.windowID);
          BackendImpl::Push(e);
        }
        return;
      }
      case SDL_MOUSEMOTION:
        e.type = T::MouseMove;
        // Already in canvas pixels, through the renderer's logical size.
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        e.window = FromSdl(ev.motion.windowID);
        BackendImpl::Push(e);
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int b = ev.button.button == SDL_BUTTON_LEFT    ? 0
                      : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                      : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
        // Buttons other than left, right and middle are dropped.
        if (b < 0) return;
        // SDL counts clicks in a row. Only the second becomes a double click; a third is a plain
        // press again.
        e.type = ev.type == SDL_MOUSEBUTTONUP ? T::ButtonUp : (ev.button.clicks == 2 ? T::DoubleClick : T::ButtonDown);
        // A click raises the game's window: the pop-ups that belong to it stay above it.
        if (ev.type == SDL_MOUSEBUTTONDOWN) SdlRaisePopups();
        e.button = b;
        e.x = ev.button.x;
        e.y = ev.button.y;
        e.window = FromSdl(ev.button.windowID);
        BackendImpl::Push(e);
        return;
      }
      case SDL_MOUSEWHEEL: {
        int dy = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (dy == 0) return;
        e.type = T::Wheel;
        // One notch counts as 120, so two notches away from the user give 240.
        e.delta = dy * 120;
        // The wheel position is asked for separately and comes in canvas pixels of the main
        // window. The result is ignored because x and y are filled in either way.
        GetCursorPos(e.x, e.y);
        e.window = FromSdl(ev.wheel.windowID);
        BackendImpl::Push(e);
        return;
      }
      case SDL_WINDOWEVENT: {
        Window* w = FromSdl(ev.window.windowID);
        if (!w) return;
        e.window = w;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            e.type = T::Activate;
            e.active = true;
            e.windowFocus = PlatEvent::Focus::Gained;
            SdlRaisePopups();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // While a box of the program is up, the focus has gone to it: the program stays
            // active until the box itself loses the focus.
            e.type = T::Activate;
            // A pop-up that holds the focus keeps the program active in the same way.
            e.active = ModalDepth() > 0 || SdlPopupHasFocus();
            e.windowFocus = PlatEvent::Focus::Lost;
            break;
          case SDL_WINDOWEVENT_MINIMIZED: e.type = T::Minimize; break;
          case SDL_WINDOWEVENT_RESTORED: e.type = T::Restore; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The texture still holds the picture, so the next EndPass can restore the window
            // without a new draw.
            if (auto* n = Find(*w)) n->pending = true;
            // The confinement is held in window pixels, which a new size moves.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && clipped_ && w == InputWindow()) {
              // ClipCursor writes clip_ from its argument, so it is given a copy.
              const Rect clip = clip_;
              ClipCursor(&clip);
            }
            e.type = T::Expose;
            break;
          case SDL_WINDOWEVENT_MOVED: e.type = T::Move; e.x = ev.window.data1; e.y = ev.window.data2; break;
          case SDL_WINDOWEVENT_CLOSE: e.type = T::Close; break;
          case SDL_WINDOWEVENT_ENTER: {
            // Entering counts as a move, so the pointer's place is known before it moves inside
            // the window.
            e.type = T::MouseMove;
            GetCursorPos(e.x, e.y);
            break;
          }
          default: return;
        }
        BackendImpl::Push(e);
        return;
      }
      default:
        return;
    }
  }

  // Owns the SDL objects of each entry; removing one has to go through Release.
  std::map<Window*, NativeWindow> windows_;
  // Indexed by SystemCursorKind; null until first asked for.
  std::array<SDL_Cursor*, 14> systemCursors_{};
  uint32_t wakeEvent_ = static_cast<uint32_t>(-1);
  // 0 until FrameInterval has asked the display.
  uint32_t refreshInterval_ = 0;
  bool clipped_ = false;
  Rect clip_{};  // client coordinates of the confinement while clipped_
};

}  // namespace

// Returns null when SDL video cannot start, so the caller must check the result.
std::unique_ptr<BackendImpl> MakeSdlBackend() {
  auto b = std::make_unique<SdlBackend>();
  if (!b->Init()) return nullptr;
  return b;
}

}  // namespace plat::detail
