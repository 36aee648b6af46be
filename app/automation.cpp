/*
 * Turns a text of timed events into injected input and writes the canvas to PNG files at requested
 * times. LoadInputFile parses the text into a list ordered by time. Each Pass then sends the
 * releases left by the previous pass, delivers the events that are due and last takes the due
 * captures, so a picture is taken after the input of the same moment has been injected. An index
 * into the list and one flag per capture keep an item from being handled twice. NextDue tells the
 * idle loop how long it may sleep, and Finish writes the captures still open at the end.
 */
#include "app/automation.h"

#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_wnd.h"
#include "app/png_writer.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/popup_window.h"

namespace {
// Names must be entered in lower case, because the lookup compares them with a lowered name.
// Several names may share one code.
struct KeyName {
  const char* name;
  int vk;
};
constexpr KeyName kKeyNames[] = {
    {"backspace", 0x08}, {"tab", 0x09},     {"return", 0x0D},   {"enter", 0x0D},   {"shift", 0x10},
    {"ctrl", 0x11},      {"control", 0x11}, {"alt", 0x12},      {"escape", 0x1B},  {"esc", 0x1B},
    {"space", 0x20},     {"pageup", 0x21},  {"pagedown", 0x22}, {"end", 0x23},     {"home", 0x24},
    {"left", 0x25},      {"up", 0x26},      {"right", 0x27},    {"down", 0x28},    {"insert", 0x2D},
    {"delete", 0x2E},
};

// The cast to unsigned char is needed because a plain char can be negative for bytes above 0x7F,
// and std::tolower is undefined for such values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}


// Signed counterpart of ParseUnsigned. The result is written only on success, so a failed parse
// leaves the caller's value alone.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  // At most nine digits are taken, leading zeros included: the largest value, 999999999, fits an
  // int, so the sum below cannot overflow. A lone sign is refused here too.
  if (i >= s.size() || s.size() - i > 9) return false;
  int v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = neg ? -v : v;
  return true;
}
}  // namespace

int VirtualKeyByName(const std::string& name) {
  const std::string n = Lower(name);
  if (n.size() == 1) {
    const char c = n[0];
    // A letter's code is its upper-case character, so "a" and "A" both give 0x41.
    if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
    if (c >= '0' && c <= '9') return c;
  }
  // A lone "f" was already taken as a letter above. The function keys are consecutive, so "f3"
  // gives 0x72, while "f13" falls through to the table, matches nothing and gives 0.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    int f = 0;
    if (ParseInt(n.substr(1), f) && f >= 1 && f <= 12) return 0x70 + f - 1;
  }
  for (const KeyName& k : kKeyNames)
    if (n == k.name) return k.vk;
  return 0;
}

// Parsing stops at the first bad line, and the list then still holds the events read before it.
bool ParseTimedInput(const std::string& text, std::vector<TimedInput>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  out.clear();
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so that the number in a message matches
    // the line in the file.
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    TimedInput ev;
    if (!ParseUnsigned(w[0], ev.TimeMs)) return fail("expected a time in milliseconds");
    if (w.size() < 2) return fail("expected an event");
    const std::string what = Lower(w[1]);
    // The count must match exactly: the time, the event word and n arguments. Surplus words are an
    // error as well.
    auto needArgs = [&](size_t n) { return w.size() == 2 + n; };
    if (what == "click" || what == "rclick" || what == "move") {
      if (!needArgs(2) || !ParseInt(w[2], ev.X) || !ParseInt(w[3], ev.Y)) return fail(what + " needs X Y");
      if (ev.X < 0 || ev.X >= 800 || ev.Y < 0 || ev.Y >= 600) return fail("position outside 800 x 600");
      ev.What = what == "click" ? TimedInput::Kind::Click
                : what == "rclick" ? TimedInput::Kind::RightClick
                                   : TimedInput::Kind::Move;
    } else if (what == "popup-down" || what == "popup-move" || what == "popup-up") {
      // The pop-up's own pixels; while it has the mouse captured they may lie outside it.
      if (!needArgs(2) || !ParseInt(w[2], ev.X) || !ParseInt(w[3], ev.Y)) return fail(what + " needs X Y");
      if (ev.X < -10000 || ev.X > 10000 || ev.Y < -10000 || ev.Y > 10000) return fail("position outside -10000..10000");
      ev.What = what == "popup-down" ? TimedInput::Kind::PopupDown
                : what == "popup-move" ? TimedInput::Kind::PopupMove
                                       : TimedInput::Kind::PopupUp;
    } else if (what == "press" || what == "release" || what == "key") {
      if (!needArgs(1)) return fail(what + " needs a key name");
      ev.VirtualKey = VirtualKeyByName(w[2]);
      if (!ev.VirtualKey) return fail("unknown key \"" + w[2] + "\"");
      ev.What = what == "press" ? TimedInput::Kind::Press
                : what == "release" ? TimedInput::Kind::Release
                                    : TimedInput::Kind::Key;
    } else if (what == "wheel") {
      if (!needArgs(1) || !ParseInt(w[2], ev.Delta)) return fail("wheel needs a step count");
      // Each step is 120 units of wheel rotation; more than this would overflow the rotation.
      if (ev.Delta < -10000 || ev.Delta > 10000) return fail("wheel step count outside -10000..10000");
      ev.What = TimedInput::Kind::Wheel;
    } else if (what == "command") {
      // What a menu or a message window's button sends the main window, such as automatic advance.
      if (!needArgs(1) || !ParseUnsigned(w[2], ev.CommandId) || ev.CommandId == 0 || ev.CommandId > 0xFFFF)
        return fail("command needs a command id 1..65535");
      ev.What = TimedInput::Kind::Command;
    } else if (what == "close" || what == "activate" || what == "deactivate") {
      if (!needArgs(0)) return fail(what + " takes no arguments");
      ev.What = what == "close" ? TimedInput::Kind::Close
                : what == "activate" ? TimedInput::Kind::Activate
                                     : TimedInput::Kind::Deactivate;
    } else {
      return fail("unknown event \"" + w[1] + "\"");
    }
    // Equal times are allowed and keep their order in the text. Pass depends on this ordering,
    // since it stops at the first event that is not yet due.
    if (!out.empty() && ev.TimeMs < out.back().TimeMs) return fail("times must not go backwards");
    out.push_back(ev);
  }
  return true;
}

CAutomation::CAutomation(const AppOptions& options)
    : options_(options), captured_(options.Captures.size(), false) {
  // Start-up moves into the game folder; a capture named relative to where the program was
  // started must still land there.
  std::error_code ec;
  for (CaptureRequest& c : options_.Captures) {
    const std::filesystem::path absolute = std::filesystem::absolute(c.File, ec);
    // When the path cannot be made absolute, the name stays as it was given.
    if (!ec) c.File = absolute.string();
  }
}

// Having no input file is a success with no events. InitInstance calls this before it changes to
// the game folder, so a relative name is looked up from where the program was started.
bool CAutomation::LoadInputFile(std::string& error) {
  if (options_.InputFile.empty()) return true;
  std::ifstream f(options_.InputFile, std::ios::binary);
  if (!f) {
    error = "cannot read the input file " + options_.InputFile;
    return false;
  }
  std::ostringstream text;
  text << f.rdbuf();
  std::string why;
  if (!ParseTimedInput(text.str(), inputs_, why)) {
    error = options_.InputFile + ": " + why;
    return false;
  }
  return true;
}

void CAutomation::Pass(uint32_t now) {
  std::vector<TimedInput> releases;
  // The list is emptied before anything is delivered, because Deliver fills it again in this same
  // pass. Those new releases have to wait for the next pass, or press and release would arrive
  // together.
  releases.swap(pendingReleases_);
  for (const TimedInput& e : releases) Release(e);
  while (nextInput_ < inputs_.size() && inputs_[nextInput_].TimeMs <= now) Deliver(inputs_[nextInput_++]);
  Capture(now);
}

void CAutomation::Capture(uint32_t now) {
  for (size_t i = 0; i < options_.Captures.size(); ++i) {
    if (captured_[i] || options_.Captures[i].TimeMs > now) continue;
    // Set before the write is tried, so a capture that fails is not tried again on each pass. The
    // failure is remembered and makes ExitInstance turn an exit status of 0 into 1.
    captured_[i] = true;
    if (!WriteCapture(options_.Captures[i])) captureFailed_ = true;
  }
}

bool CAutomation::NextDue(uint32_t now, uint32_t& delay) const {
  bool any = false;
  uint32_t best = 0;
  auto consider = [&](uint32_t t) {
    // A time already past counts as due at once instead of wrapping the unsigned subtraction: at
    // 500, an event for 620 gives 120 and one for 480 gives 0.
    const uint32_t d = t > now ? t - now : 0;
    if (!any || d < best) best = d;
    any = true;
  };
  // A button or key still down needs another pass right away, whatever else is waiting.
  if (!pendingReleases_.empty()) consider(now);
  if (nextInput_ < inputs_.size()) consider(inputs_[nextInput_].TimeMs);
  for (size_t i = 0; i < options_.Captures.size(); ++i)
    if (!captured_[i]) consider(options_.Captures[i].TimeMs);
  // The end of the run is a deadline too; without it a sleeping loop would not wake in time to
  // stop.
  if (options_.HasRunFor) consider(options_.RunForMs);
  delay = best;
  return any;
}

// ExitInstance calls this before it deletes the main window, because WriteCapture reads that
// window's canvas.
void CAutomation::Finish() {
  for (size_t i = 0; i < options_.Captures.size(); ++i) {
    if (captured_[i]) continue;
    captured_[i] = true;
    if (!WriteCapture(options_.Captures[i])) captureFailed_ = true;
  }
}

// Input is fed in as if the player had made it, which only the headless backend can take.
void CAutomation::Deliver(const TimedInput& e) {
  namespace h = plat::headless;
  // With another backend Pass still uses the event up, but nothing happens. This applies to
  // Command as well, although it injects nothing.
  if (plat::CurrentBackendKind() != plat::BackendKind::Headless) return;
  switch (e.What) {
    case TimedInput::Kind::Click:
    case TimedInput::Kind::RightClick: {
      const auto b = e.What == TimedInput::Kind::Click ? h::MouseButton::Left : h::MouseButton::Right;
      h::InjectMouseMove(e.X, e.Y);
      h::InjectMouseButton(b, true, e.X, e.Y);
      // The event itself is kept, so that the button goes up one pass later at the position where
      // it went down.
      pendingReleases_.push_back(e);
      break;
    }
    case TimedInput::Kind::Move: h::InjectMouseMove(e.X, e.Y); break;
    // Press and Release also change the held state. Key below does not: it sends only the two key
    // events, the second one pass later.
    case TimedInput::Kind::Press:
      h::SetHeldNow(e.VirtualKey, true);
      h::InjectKey(e.VirtualKey, true);
      break;
    case TimedInput::Kind::Release:
      h::SetHeldNow(e.VirtualKey, false);
      h::InjectKey(e.VirtualKey, false);
      break;
    case TimedInput::Kind::Key:
      h::InjectKey(e.VirtualKey, true);
      pendingReleases_.push_back(e);
      break;
    // The event carries no position, so the middle of the 800 x 600 area is given.
    case TimedInput::Kind::Wheel: h::InjectMouseWheel(e.Delta * 120, 400, 300); break;
    case TimedInput::Kind::Close: h::InjectClose(); break;
    case TimedInput::Kind::Activate: h::InjectActivation(true); break;
    case TimedInput::Kind::Deactivate: h::InjectActivation(false); break;
    case TimedInput::Kind::Command:
      if (g_mainWnd) g_mainWnd->PostCommand(e.CommandId);
      break;
    case TimedInput::Kind::PopupDown:
    case TimedInput::Kind::PopupMove:
    case TimedInput::Kind::PopupUp:
      // The first visible pop-up in the list takes the event; when none is visible, the event is
      // dropped.
      for (plat::PopupWindow* p : plat::Popups()) {
        if (!p->IsPopupVisible()) continue;
        if (e.What == TimedInput::Kind::PopupMove) h::InjectPopupMouseMove(*p, e.X, e.Y);
        else h::InjectPopupButton(*p, 0, e.What == TimedInput::Kind::PopupDown, e.X, e.Y);
        break;
      }
      break;
  }
}

// The pop-ups that are shown, drawn over a copy of the canvas through their shapes.
static std::vector<uint8_t> CanvasWithPopups(const plat::Canvas& canvas) {
  const int pitch = canvas.Pitch();
  // Whole rows are copied, padding included, so the copy has the canvas's layout and can be
  // written with the same pitch.
  std::vector<uint8_t> out(canvas.Pixels(), canvas.Pixels() + static_cast<size_t>(pitch) * canvas.Height());
  // Drawn in list order, so where two pop-ups overlap the later one covers the earlier.
  for (const plat::PopupWindow* p : plat::Popups()) {
    if (!p->IsPopupVisible()) continue;
    const plat::Bitmap& picture = p->Picture();
    const std::vector<uint8_t>& shape = p->Shape();
    for (int y = 0; y < picture.Height(); ++y) {
      const int cy = p->PopupY() + y;
      // A pop-up may lie partly or wholly outside the canvas; such pixels are skipped, since
      // writing them would run past the buffer.
      if (cy < 0 || cy >= canvas.Height()) continue;
      for (int x = 0; x < picture.Width(); ++x) {
        const int cx = p->PopupX() + x;
        if (cx < 0 || cx >= canvas.Width()) continue;
        // An empty shape means the full rectangle. Otherwise it has one byte per picture pixel,
        // row after row, and a zero leaves the canvas showing.
        if (!shape.empty() && !shape[static_cast<size_t>(y) * picture.Width() + x]) continue;
        // A pixel takes 4 bytes: with a pitch of 3200, canvas pixel (10, 2) starts at byte 2 *
        // 3200 + 10 * 4 = 6440.
        std::memcpy(out.data() + static_cast<size_t>(cy) * pitch + static_cast<size_t>(cx) * 4, picture.Row(y) + 4 * x, 4);
      }
    }
  }
  return out;
}

bool CAutomation::WriteCapture(const CaptureRequest& request) {
  const std::string& file = request.File;
  // The canvas outlives the window's destruction, so a capture due at the very end still works.
  if (!g_mainWnd) {
    std::fprintf(stderr, "quorvane: no canvas to capture into %s\n", file.c_str());
    return false;
  }
  const plat::Canvas& canvas = g_mainWnd->GetCanvas();
  // Must live until the file is written, because the pixel pointer may point into it. Without
  // pop-ups the canvas is read in place and nothing is copied.
  const std::vector<uint8_t> composed = request.WithPopups ? CanvasWithPopups(canvas) : std::vector<uint8_t>{};
  const uint8_t* pixels = request.WithPopups ? composed.data() : canvas.Pixels();
  if (!WriteCanvasPng(file, pixels, canvas.Width(), canvas.Height(), canvas.Pitch())) {
    std::fprintf(stderr, "quorvane: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

bool ParseUnsigned(const std::string& s, uint32_t& out) {
  // The largest 32-bit value, 4294967295, has ten digits. Ten digits cannot overflow the 64-bit
  // sum, and the check after the loop refuses the rest, such as 4294967296.
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// Deliver queues only Click, RightClick and Key, so whatever is not a Key is treated as a mouse
// button. Another kind queued there would need its own branch here.
void CAutomation::Release(const TimedInput& e) {
  namespace h = plat::headless;
  if (e.What == TimedInput::Kind::Key) {
    h::InjectKey(e.VirtualKey, false);
  } else {
    const auto b = e.What == TimedInput::Kind::Click ? h::MouseButton::Left : h::MouseButton::Right;
    h::InjectMouseButton(b, false, e.X, e.Y);
  }
}
