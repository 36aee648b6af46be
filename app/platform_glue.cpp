// The application frame's calls into the platform layer.
#include "app/platform_glue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/automation.h"
#include "app/game_app.h"
#include "app/game_wnd.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/system.h"

uint32_t PlatformTimeMs() { return plat::TimeMs(); }

// Wrapping the platform's reference lets users of the header hold a cursor without including the
// platform's cursor header.
struct GlueCursor {
  plat::CursorRef cursor;
};

GlueCursorRef GlueSystemCursor(int slot) {
  using K = plat::SystemCursorKind;
  // The position is the slot number, so the order must stay: slot 0 is Wait and slot 9 is Arrow.
  // SizeAll and Arrow each fill two slots.
  static constexpr K kSlots[14] = {K::Wait,   K::UpArrow, K::SizeWE,  K::SizeNWSE, K::SizeNS,
                                   K::SizeNESW, K::SizeAll, K::SizeAll, K::No,      K::Arrow,
                                   K::IBeam,  K::Cross,   K::Arrow,   K::AppStarting};
  if (slot < 0 || slot >= 14) return nullptr;
  auto c = std::make_shared<GlueCursor>();
  c->cursor = plat::SystemCursor(kSlots[slot]);
  // A cursor the platform could not supply gives the same null as a slot out of range, so callers
  // need only one check.
  return c->cursor ? c : nullptr;
}

GlueCursorRef GlueCursorFromBytes(const uint8_t* data, size_t size) {
  plat::CursorRef cursor = plat::CursorFromBytes(data, size);
  if (!cursor) return nullptr;
  auto c = std::make_shared<GlueCursor>();
  c->cursor = std::move(cursor);
  return c;
}

void GlueShowCursor(const GlueCursorRef& cursor) {
  // A null reference leaves the cursor that is showing in place.
  if (cursor) plat::SetCursor(cursor->cursor);
}

void GlueInjectInput(const TimedInput& e) {
  namespace h = plat::headless;
  // Timed events are dropped on any other backend, since the injection calls belong to the
  // headless one.
  if (plat::CurrentBackendKind() != plat::BackendKind::Headless) return;
  switch (e.What) {
    case TimedInput::Kind::Click:
    case TimedInput::Kind::RightClick: {
      const auto b = e.What == TimedInput::Kind::Click ? h::MouseButton::Left : h::MouseButton::Right;
      // The move goes first, so the pointer is already at the point when the press arrives.
      h::InjectMouseMove(e.X, e.Y);
      h::InjectMouseButton(b, true, e.X, e.Y);
      h::InjectMouseButton(b, false, e.X, e.Y);
      break;
    }
    case TimedInput::Kind::Move: h::InjectMouseMove(e.X, e.Y); break;
    case TimedInput::Kind::Press:
      // Press and Release also change the held-now state, so a key can stay down across several
      // events. Key sends just the down and up events and leaves that state alone.
      h::SetHeldNow(e.VirtualKey, true);
      h::InjectKey(e.VirtualKey, true);
      break;
    case TimedInput::Kind::Release:
      h::SetHeldNow(e.VirtualKey, false);
      h::InjectKey(e.VirtualKey, false);
      break;
    case TimedInput::Kind::Key:
      h::InjectKey(e.VirtualKey, true);
      h::InjectKey(e.VirtualKey, false);
      break;
    // A wheel notch is 120 units by the Windows convention, so a Delta of -2 sends -240. The
    // position is the centre of the 800 x 600 canvas.
    case TimedInput::Kind::Wheel: h::InjectMouseWheel(e.Delta * 120, 400, 300); break;
    case TimedInput::Kind::Close: h::InjectClose(); break;
    case TimedInput::Kind::Activate: h::InjectActivation(true); break;
    case TimedInput::Kind::Deactivate: h::InjectActivation(false); break;
  }
}

bool GlueCanvasPixels(const uint8_t*& pixels, int& width, int& height, int& pitch) {
  // The canvas outlives the window's destruction, so a capture due at the very end still works.
  if (!g_mainWnd) return false;
  const plat::Canvas& c = g_mainWnd->GetCanvas();
  // The outputs are written only on success; after false the caller's variables keep their old
  // values.
  pixels = c.Pixels();
  width = c.Width();
  height = c.Height();
  pitch = c.Pitch();
  return true;
}

std::string GlueProfileString(const std::string& file, const char* section, const char* key, const char* def,
                              size_t size) {
  // The start-up file is named Windows-style; a file that is not there gives the defaults.
  const auto path = plat::ResolvePath(file);
  if (!path) {
    std::string v = def ? def : "";
    // Size 0 has to be handled before the subtraction, because size - 1 would wrap to the largest
    // size_t and nothing would be cut. With size 5, a default of "abcdefg" becomes "abcd".
    if (size == 0) return {};
    if (v.size() > size - 1) v.resize(size - 1);
    return v;
  }
  return plat::GetProfileString(*path, section, key, def ? def : "", size);
}

namespace {
GlueRegStatus FromPlat(plat::RegStatus s) {
  switch (s) {
    case plat::RegStatus::Ok: return GlueRegStatus::Ok;
    case plat::RegStatus::Absent: return GlueRegStatus::Absent;
    // Any status besides Ok and Absent counts as Unreadable, including one added to the platform's
    // enum later.
    default: return GlueRegStatus::Unreadable;
  }
}
}  // namespace

// An absent key and one that fails to open both give false here.
bool GlueRegKeyOpens(const std::string& path) { return plat::RegistryStore().OpenKey(path) == plat::RegStatus::Ok; }

GlueRegStatus GlueRegReadString(const std::string& path, const char* name, size_t maxBytes, std::string& out) {
  return FromPlat(plat::RegistryStore().ReadString(path, name, maxBytes, out));
}

GlueRegStatus GlueRegReadBinary(const std::string& path, const char* name, std::vector<uint8_t>& out) {
  // The limit is fixed at 4096 here, whereas a string read passes on its caller's limit.
  return FromPlat(plat::RegistryStore().ReadBinary(path, name, 4096, out));
}

bool GlueRegWriteBinary(const std::string& path, const char* name, const uint8_t* data, size_t size) {
  return plat::RegistryStore().WriteBinary(path, name, data, size, false);
}

GlueDisplay GlueDisplayFacts() {
  const plat::DisplayFacts f = plat::GetDisplayFacts();
  GlueDisplay d;
  // Without a display the mode list stays empty; otherwise its one entry takes the desktop's depth
  // and refresh rate.
  d.present = f.present;
  d.width = f.width;
  d.height = f.height;
  d.bitsPerPixel = f.bitsPerPixel;
  d.refreshRate = f.refreshRate;
  // Full screen is the desktop's own mode, scaled: an 800 x 600 mode always counts as there.
  if (f.present) d.modes.push_back({800, 600, f.bitsPerPixel, f.refreshRate});
  return d;
}

bool GlueKeyState(int vk) { return plat::KeyDown(vk); }
bool GlueKeyHeldNow(int vk) { return plat::KeyHeldNow(vk); }

GlueInstanceLock GlueTakeInstanceLock(const std::string& title, bool, bool& heldElsewhere) {
  auto lock = std::make_shared<plat::InstanceLock>();
  const auto r = lock->Acquire(title);
  // A null result has two meanings, which this flag tells apart: true when another instance holds
  // the lock, false when it could not be taken for another reason.
  heldElsewhere = r == plat::InstanceLock::Result::HeldElsewhere;
  if (r != plat::InstanceLock::Result::Acquired) return nullptr;
  // The shared pointer to void keeps the deleter of the real type, so dropping the last reference
  // destroys the InstanceLock properly.
  return lock;
}

int GlueMessageBox(const std::string& text, const std::string& title, unsigned flags) {
  // The flags are laid out as for the Windows MessageBox call: 0x24 is Yes/No with the question
  // icon. Any other button value falls back to a single OK.
  const auto buttons = (flags & 0x0F) == 0x04 ? plat::MessageBoxButtons::YesNo : plat::MessageBoxButtons::Ok;
  plat::MessageBoxIcon icon = plat::MessageBoxIcon::None;
  switch (flags & 0xF0) {
    case 0x10: icon = plat::MessageBoxIcon::Stop; break;
    case 0x20: icon = plat::MessageBoxIcon::Question; break;
    case 0x30: icon = plat::MessageBoxIcon::Exclamation; break;
    case 0x40: icon = plat::MessageBoxIcon::Information; break;
  }
  // --answer answers every box, on any backend, without waiting for a person.
  const AppOptions::Answer preset = theApp.Options.BoxAnswer;
  // The headless backend is left out because GlueSelectBackend has already given it the answer.
  if (preset != AppOptions::Answer::Default && plat::CurrentBackendKind() != plat::BackendKind::Headless) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    // The results are the Windows ones: 1 for OK, 6 for Yes, 7 for No. A box with only OK gives 1
    // whatever the preset.
    if (buttons == plat::MessageBoxButtons::Ok) return 1;
    return preset == AppOptions::Answer::No ? 7 : 6;
  }
  // The box has no owner while there is no main window, as early in the start.
  plat::Window* owner = g_mainWnd && g_mainWnd->HasWindow() ? g_mainWnd : nullptr;
  switch (plat::ShowMessageBox(owner, text, title, buttons, icon)) {
    case plat::MessageBoxResult::Yes: return 6;
    case plat::MessageBoxResult::No: return 7;
    case plat::MessageBoxResult::Ok: break;
  }
  return 1;
}


std::string GlueCp932ToUtf8(const std::string& cp932) { return plat::Cp932ToUtf8Lossy(cp932); }

bool GlueSelectBackend(const AppOptions& options) {
  if (!options.Headless) {
    // Without a display server SDL would fall back to a driver that shows nothing, and the game
    // would wait for a player who cannot see it.
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty does not count as naming a display.
    const bool named = (x && *x) || (wl && *wl) || (driver && *driver);
    // The order matters: no backend is selected unless a display is named, and the display facts
    // are asked only once SDL has been selected.
    if (!named || !plat::SelectBackend(plat::BackendKind::Sdl) || !plat::GetDisplayFacts().present) {
      std::fprintf(stderr, "quorvane: no display to open the game window on (try --headless)\n");
      return false;
    }
    return true;
  }
  plat::HeadlessOptions h;
  // A fixed step per idle pass makes a run deterministic and fast.
  h.msPerIdlePass = 1;
  // Default and Yes both answer Yes; only an explicit No changes it.
  h.messageBoxAnswer = options.BoxAnswer == AppOptions::Answer::No ? plat::MessageBoxResult::No
                                                                    : plat::MessageBoxResult::Yes;
  h.display.width = 1024;
  h.display.height = 768;
  h.display.bitsPerPixel = 32;
  // Tests describe the desktop the headless backend reports: "WxHxBPP", or "none".
  if (const char* desc = std::getenv("QV_HEADLESS_DISPLAY")) {
    // The numbers go into temporaries first, so a text without the depth, such as "1280x720",
    // fills only two of them and leaves 1024 x 768 x 32 in force.
    int w = 0, hh = 0, b = 0;
    if (std::strcmp(desc, "none") == 0) h.display.present = false;
    else if (std::sscanf(desc, "%dx%dx%d", &w, &hh, &b) == 3) {
      h.display.width = w;
      h.display.height = hh;
      h.display.bitsPerPixel = b;
    }
  }
  return plat::SelectBackend(plat::BackendKind::Headless, h);
}

void GlueShutdownBackend() { plat::ShutdownBackend(); }
