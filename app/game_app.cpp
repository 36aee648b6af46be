#include "app/game_app.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/automation.h"
#include "app/game_clock.h"
#include "app/game_wnd.h"
#include "app/game_wnd_links.h"
#include "core/helpers.h"
#include "app/input_state.h"
#include "app/user_setup.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "sound/midi_player.h"

CGameApp theApp;

namespace {
constexpr const char* kStartUpFile = ".\\ZIR.CHS";
constexpr const char* kStartUpSection = "StartUpInfo";
constexpr const char* kRegistryBroken = "注册表信息不正确。请重新安装。";
constexpr const char* kRegistryBrokenTitle = "停止";
constexpr const char* kTooFewColours =
    "当前环境的颜色数太少，无法运行应用程序。\n请在 High Color 或以上模式下运行。";
constexpr const char* kTooFewColoursTitle = "警告";
constexpr const char* kNoGameFolder = "无法打开游戏文件夹 %s。";
// Folder values are at most 256 bytes with their terminator in the stored format.
constexpr size_t kFolderValueBytes = 255;
}  // namespace

std::string GetStartUpString(const char* key, const char* def, size_t size, const std::string& file) {
  const std::string fallback = def ? def : "";
  // The start-up file is named Windows-style; a file that is not there gives the defaults.
  const auto path = plat::ResolvePath(file);
  if (!path) return size == 0 ? std::string() : fallback.substr(0, size - 1);
  return plat::GetProfileString(*path, kStartUpSection, key, fallback, size);
}


CGameApp::CGameApp() : LastStepTime(Pacing.LastStepTime), LastUpdateTime(Pacing.LastUpdateTime) {
  LanguageIndex = 0;
  g_fixedAdvance = 0;
  // A Japanese Gothic face; the font layer finds the installed one for this character set.
  InitFontRecord(Fonts[0], "MS Gothic", 128);
  InitFontRecord(Fonts[1], "Times New Roman", 0);
  InitFontRecord(Fonts[2], "GulimChe", 129);
  InitFontRecord(Fonts[3], "MingLiU", 136);
  // Seeded from the system's clock: the platform's clock is not there yet while static objects
  // are being built.
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  Random.Seed(static_cast<uint32_t>(
      duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()));
}

CGameApp::~CGameApp() = default;

void CGameApp::InitFontRecord(FontRecord& record, const char* face, int32_t charSet) {
  std::memset(record.FaceName, 0, sizeof record.FaceName);
  std::memset(record.SecondFaceName, 0, sizeof record.SecondFaceName);
  std::strncpy(record.FaceName, face, sizeof record.FaceName - 1);
  std::strncpy(record.SecondFaceName, face, sizeof record.SecondFaceName - 1);
  record.CharSet = charSet;
}

const FontRecord& CGameApp::GetLanguageFont() const {
  const int i = LanguageIndex >= 0 && LanguageIndex <= 3 ? LanguageIndex : 0;
  return Fonts[i];
}

const FontRecord* CGameApp::GetFontRecord(int index) const {
  if (index < 0 || index > 3) return nullptr;
  return &Fonts[index];
}

bool CGameApp::ProbeMmx() { return true; }

std::string CGameApp::GetProgramFolder() const { return ".\\"; }

std::string CGameApp::GetStartUpFilePath() const { return kStartUpFile; }

bool CGameApp::RegisterWindowClass() { return true; }

// The first instance is not brought forward (bringForward has no effect): the second one simply
// ends. A lock that cannot be taken at all does not keep the game from running.
bool CGameApp::IsAlreadyRunning(const std::string& name, bool /*bringForward*/) {
  auto lock = std::make_unique<plat::InstanceLock>();
  const plat::InstanceLock::Result r = lock->Acquire(name);
  if (r == plat::InstanceLock::Result::Acquired) instanceLock_ = std::move(lock);
  return r == plat::InstanceLock::Result::HeldElsewhere;
}

bool CGameApp::VoiceArchiveExists() const {
  // The voices live in VoiceDir; an installation that keeps them in DataDir is found too.
  return plat::PathExists(VoiceDir + VoiceSetName) || plat::PathExists(DataDir + VoiceSetName);
}

bool CGameApp::ReadConfiguration() {
  ConfigurationLoaded = false;
  const std::string file = GetStartUpFilePath();

  bool configured = false;
  RegistryKeyPath.clear();
  const std::string company = GetStartUpString("COMPANY", "", 260, file);
  if (!company.empty()) {
    RegistryKeyPath = "SOFTWARE\\" + company;
    const std::string key = GetStartUpString("KEY", "", 260, file);
    if (!key.empty()) {
      AppendBackslash(RegistryKeyPath);
      RegistryKeyPath += key;
      configured = true;
    }
  }
  if (!configured) RegistryKeyPath.clear();

  IconFile = GetStartUpString("ICON", "", 32, file);
  HelpFile = GetStartUpString("HELP", "", 32, file);
  Title = GetStartUpString("TITLE", "NoTitle", 256, file);
  const long bgm = std::strtol(GetStartUpString("BGMTYPE", "0", 256, file).c_str(), nullptr, 10);
  MusicKind = MusicKindFromBgmType(bgm);

  const plat::RegistryStore registry;
  if (configured && !registry.KeyExists(RegistryKeyPath)) return false;

  InstallDir.clear();
  if (configured) {
    struct Folder {
      const char* name;
      std::string* field;
    } folders[] = {{"DataDir", &DataDir}, {"VoiceDir", &VoiceDir}, {"SaveDir", &SaveDir},
                   {"MusicDir", &MusicDir}, {"VideoDir", &VideoDir}};
    for (const Folder& f : folders) {
      std::string value;
      if (registry.ReadString(RegistryKeyPath, f.name, kFolderValueBytes, value) != plat::RegStatus::Ok)
        return false;
      *f.field = value;
    }
    std::string install;
    // InstallDir alone may be missing; one that is there but cannot be read is a broken key.
    const plat::RegStatus st = registry.ReadString(RegistryKeyPath, "InstallDir", kFolderValueBytes, install);
    if (st == plat::RegStatus::Ok) InstallDir = install;
    else if (st != plat::RegStatus::Absent) return false;
    // The folders are prefixes that names are appended to: a value written without its final
    // separator would run the folder and the name together.
    for (std::string* dir : {&DataDir, &VoiceDir, &SaveDir, &MusicDir, &VideoDir, &InstallDir})
      if (!dir->empty()) AppendBackslash(*dir);
  } else {
    DataDir = VoiceDir = SaveDir = MusicDir = VideoDir = ".\\";
  }

  ScriptSetName = "CHT";
  PictureSetName = "GGD";
  MidiSetName = "MIDI";
  MusicSetName = "WMSC";
  EffectSetName = "SE";
  VoiceSetName = "VOICE";
  DataSetName = "DATA";
  StartScenario = "START";

  const plat::DisplayFacts display = plat::GetDisplayFacts();
  const int W = display.width, H = display.height;
  WindowLeft = (W - 800) / 2 - 2;
  WindowTop = (H - 600) / 2 - 10;
  if (configured) {
    std::vector<uint8_t> pos;
    if (registry.ReadBinary(RegistryKeyPath, "WndPos", kWndPosBytes, pos) == plat::RegStatus::Ok &&
        pos.size() == kWndPosBytes) {
      ApplyWndPos(*this, pos.data(), W, H);
    }
  }

  VoiceMode = 0;
  TextPermitted = VoicePermitted = VoiceAndTextPermitted = EngineSwitch2 = 1;
  VoiceLinkedSwitch = EffectLinkedSwitch = VoiceLinkedRequest = EffectLinkedRequest = 1;
  SoundLinkedSwitch = ClickStopsSkipAuto = 1;
  FullScreen = 0;
  MusicOn = EffectsOn = VoiceOn = TextWithVoice = 1;

  {
    const CMidiPlayer midiProbe;
    VoiceVolume = EffectVolume = 128;
    // The wave line's saved level would count only if the probe found no MIDI output, which it
    // never does here; the system mixer's levels come with CD audio.
    MusicVolume = DefaultMusicVolume(midiProbe.MidiOutAvailable != 0, MusicKind, 0);
  }
  TextDelay = 3;

  if (configured) {
    std::vector<uint8_t> setup;
    if (registry.ReadBinary(RegistryKeyPath, "UserSetup", kUserSetupBytes, setup) == plat::RegStatus::Ok &&
        setup.size() == kUserSetupBytes) {
      ApplyUserSetup(*this, setup.data());
    }
  }

  if (!plat::PathExists(VoiceDir + VoiceSetName)) {
    if (plat::PathExists(DataDir + VoiceSetName)) {
      VoiceDir = DataDir;
    } else {
      VoiceDir = DataDir;
      VoiceOn = 0;
      VoiceDataPresent = 0;
    }
  }
  ConfigurationLoaded = true;
  return true;
}

void CGameApp::WriteConfiguration() {
  // Only values that were read (or changed since) go back: after a failed read the fields still
  // hold the constructor's values, which would overwrite the player's settings.
  if (RegistryKeyPath.empty() || !ConfigurationLoaded) return;
  plat::RegistryStore registry;
  if (!registry.KeyExists(RegistryKeyPath)) return;
  uint8_t pos[kWndPosBytes];
  uint8_t setup[kUserSetupBytes];
  MakeWndPos(*this, pos);
  // A mode chosen on the command line is not the player's setting, unless the player switched
  // during the run (Alt+Enter, the settings screen).
  GameSettings stored = *this;
  if (Options.DisplayChoice != AppOptions::Display::Default && FullScreen == fullScreenAtStart_)
    stored.FullScreen = fullScreenKept_;
  MakeUserSetup(stored, setup);
  registry.WriteBinary(RegistryKeyPath, "WndPos", pos, sizeof pos);
  registry.WriteBinary(RegistryKeyPath, "UserSetup", setup, sizeof setup);
}

DesktopDisplay GetDesktopDisplay() {
  const plat::DisplayFacts f = plat::GetDisplayFacts();
  DesktopDisplay d;
  d.present = f.present;
  d.width = f.width;
  d.height = f.height;
  d.bitsPerPixel = f.bitsPerPixel;
  d.refreshRate = f.refreshRate;
  if (f.present) d.modes.push_back({800, 600, f.bitsPerPixel, f.refreshRate});
  return d;
}

bool FindDisplayModeIn(const DesktopDisplay& d, int bitsPerPixel, DisplayModeRecord& mode) {
  int refresh = 0;
  if (d.present && d.width >= 800 && d.height >= 600) refresh = d.refreshRate;
  for (const DisplayModeRecord& m : d.modes) {
    if (m.Width == 800 && m.Height == 600 && m.BitsPerPixel == bitsPerPixel &&
        (refresh == 0 || m.RefreshRate == refresh)) {
      mode = m;
      return true;
    }
  }
  // Nothing found: no leftover mode of the enumeration is kept to be entered later.
  mode = DisplayModeRecord{};
  return false;
}

bool DecideDisplay(const DesktopDisplay& d, bool windowHeld, AppOptions::Display choice, GameSettings& s) {
  if (windowHeld || choice == AppOptions::Display::Window) s.FullScreen = 0;
  else if (choice == AppOptions::Display::FullScreen) s.FullScreen = 1;
  if (d.bitsPerPixel < 16) return false;
  s.DisplayCaps = FindDisplayModeIn(d, d.bitsPerPixel, s.DisplayMode) ? DisplayCapsModeFound : 0;
  if (d.width > 800 && d.height > 600) s.DisplayCaps |= DisplayCapsLargeDesktop;
  if (s.DisplayCaps == 0 || s.DisplayCaps == 1) s.FullScreen = 1;
  else if (s.DisplayCaps == 2) s.FullScreen = 0;
  return true;
}

bool CGameApp::FindDisplayMode(int bitsPerPixel) {
  return FindDisplayModeIn(GetDesktopDisplay(), bitsPerPixel, DisplayMode);
}

bool CGameApp::CheckDisplay() {
  const bool held = plat::KeyHeldNow(plat::VK_F8) || plat::KeyHeldNow('W');
  const DesktopDisplay desktop = GetDesktopDisplay();
  // --window and --fullscreen choose the mode of this run only: what the player keeps is the
  // mode the same start would have had without them.
  GameSettings withoutOption = *this;
  DecideDisplay(desktop, held, AppOptions::Display::Default, withoutOption);
  if (!DecideDisplay(desktop, held, Options.DisplayChoice, *this)) {
    ShowPlatformMessageBox(kTooFewColours, kTooFewColoursTitle, msgbox::IconWarning);
    return false;
  }
  fullScreenKept_ = withoutOption.FullScreen;
  fullScreenAtStart_ = FullScreen;
  return true;
}

bool CGameApp::InitInstance() {
  ExitStatus = 1;
  MmxPresent = ProbeMmx() ? 1 : 0;

  automation_ = std::make_unique<CAutomation>(Options);
  std::string why;
  if (!automation_->LoadInputFile(why)) {
    std::fprintf(stderr, "quorvane: %s\n", why.c_str());
    return false;
  }

  CdDriveIndex = -1;
  // The capture file is named from where the program was started, not from the game folder.
  if (!Options.AudioCaptureFile.empty()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(Options.AudioCaptureFile, ec);
    if (!ec) Options.AudioCaptureFile = absolute.string();
  }
  if (chdir(Options.GameFolder.c_str()) != 0) {
    // Whatever ends start-up once there is a display is told in a box, not only on a terminal
    // the player may never see.
    const int error = errno;
    char text[1024];
    std::snprintf(text, sizeof text, kNoGameFolder, Options.GameFolder.c_str());
    ShowPlatformMessageBox(std::string(text) + "\n(" + std::strerror(error) + ")", "停止", msgbox::IconStop);
    return false;
  }
  ProgramFolder = GetProgramFolder();

  if (!plat::GetDisplayFacts().present) {
    std::fprintf(stderr, "quorvane: no display to open the game window on (try --headless)\n");
    return false;
  }

  if (!ReadConfiguration()) {
    ShowPlatformMessageBox(kRegistryBroken, kRegistryBrokenTitle, msgbox::IconStop);
    return false;
  }
  if (IsAlreadyRunning(Title, true)) {
    ExitStatus = 3;
    return false;
  }
  WindowClassName = "Quorvane:" + Title;
  if (!RegisterWindowClass()) return false;
  if (!CheckDisplay()) return false;

  g_inputState = new CInputState();
  g_inputState->SetHeldNowSource(plat::KeyHeldNow);
  g_mainWnd = new CGameWnd();
  const int created = g_mainWnd->CreateMainWindow();
  if (created != 1) {
    delete g_mainWnd;
    g_mainWnd = nullptr;
    delete g_inputState;
    g_inputState = nullptr;
    return false;
  }
  ExitStatus = 0;
  runStart_ = plat::TimeMs();
  // The sound of the run is heard from start-up on, on the clock of the timed input.
  if (!Options.AudioCaptureFile.empty()) plat::audio::StartCapture();
  return true;
}

bool CGameApp::OnIdle(long count) {
  plat::Application::OnIdle(count);
  if (g_quitRequested || !g_mainWnd || !g_mainWnd->IsActive()) return false;
  const bool stepped = OnIdleBody();
  if (g_quitRequested || !g_mainWnd) return false;
  SleepIfIdle(stepped);
  return true;
}

// The loop the game was made for runs passes back to back; one that found nothing to do would
// find nothing again until an event or the next deadline, so the loop sleeps until then.
void CGameApp::SleepIfIdle(bool stepped) {
  const uint32_t now = g_gameClock.now;
  IdleDeadline due(now);
  if (stepped) due.Now();
  const bool buttonHeld = g_inputState && (g_inputState->IsDown(plat::VK_LBUTTON) || g_inputState->IsDown(plat::VK_RBUTTON));
  const bool animating = g_mainWnd->FrameAnimationRunning();
  Pacing.AddIdleDeadlines(due, animating, buttonHeld, g_mainWnd->FrameStepDue(now));
  g_mainWnd->AddIdleDeadlines(due, animating);
  uint32_t delay = 0;
  if (automation_ && automation_->NextDue(g_gameClock.SourceTimeAt(now) - runStart_, delay)) due.In(delay);
  if (due.Immediate()) return;
  if (due.Any()) SleepUntil(g_gameClock.SourceTimeAt(now + due.MsLeft()));
  else SleepUntilEvent();
}

bool CGameApp::OnIdleBody() {
  CScriptInterpreter* interp = g_mainWnd->Interpreter();
  if (!plat::KeyDown(plat::VK_CONTROL)) LinkClearCtrlHeld(interp);
  if (!plat::KeyDown(plat::VK_SHIFT)) LinkSetShiftHeld(interp, 0);
  if (g_inputState) g_inputState->ReleaseStuckButtons();
  g_gameClock.Tick();
  const uint32_t now = g_gameClock.now;

  if (AutomationTick()) return false;
  CGameWnd* wnd = g_mainWnd;
  static const IdlePacing::Hooks hooks{
      [](uint32_t t) { g_mainWnd->PacedStep(0, t); },
      [](uint32_t t) { return g_mainWnd->StepFrameAnimation(t) != 0; },
      [](uint32_t t) { g_mainWnd->PeriodicUpdate(t); },
  };
  Pacing.Pass(now, wnd->FrameAnimationRunning(), hooks);
  wnd->StepScreenFade();
  wnd->StepMovie();

  if (!wnd->IsWindowVisible() || wnd->IsMinimized() || !LinkTickWait(interp, now)) return false;
  if (!LinkStep(interp)) {
    // The interpreter has reported the error; no further step runs.
    g_quitRequested = true;
    ExitStatus = 1;
    wnd->DestroyWindow();
  }
  return true;
}

uint32_t CGameApp::RunTime() const { return plat::TimeMs() - runStart_; }

bool CGameApp::AutomationTick() {
  if (!automation_) return false;
  const uint32_t t = RunTime();
  automation_->Pass(t);
  if (!g_mainWnd || g_quitRequested) return true;
  if (!automation_->RunOver(t)) return false;
  // The run has lasted what was asked: a normal end.
  g_quitRequested = true;
  if (g_mainWnd->HasWindow()) g_mainWnd->DestroyWindow();
  return true;
}

void CGameApp::TakeDueCaptures() {
  if (automation_) automation_->Capture(RunTime());
}

int CGameApp::ExitInstance() {
  if (automation_) {
    automation_->Finish();
    if (automation_->CaptureFailed() && ExitStatus == 0) ExitStatus = 1;
  }
  WriteConfiguration();
  if (g_mainWnd) {
    if (g_mainWnd->HasWindow()) g_mainWnd->DestroyWindow();
    delete g_mainWnd;
    g_mainWnd = nullptr;
  }
  // Written once the sound has stopped, so the file holds the whole run.
  if (!Options.AudioCaptureFile.empty() && plat::audio::Capturing() &&
      !plat::audio::WriteCapture(Options.AudioCaptureFile)) {
    std::fprintf(stderr, "quorvane: cannot write the sound capture %s\n", Options.AudioCaptureFile.c_str());
    if (ExitStatus == 0) ExitStatus = 1;
  }
  instanceLock_.reset();
  delete g_inputState;
  g_inputState = nullptr;
  return ExitStatus;
}

namespace {
// The backend the options ask for; false (with the reason on standard error) when it cannot start.
bool SelectBackendFor(const AppOptions& options) {
  if (!options.Headless) {
    // Without a display server SDL would fall back to a driver that shows nothing, and the game
    // would wait for a player who cannot see it.
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool named = (x && *x) || (wl && *wl) || (driver && *driver);
    if (!named || !plat::SelectBackend(plat::BackendKind::Sdl) || !plat::GetDisplayFacts().present) {
      std::fprintf(stderr, "quorvane: no display to open the game window on (try --headless)\n");
      return false;
    }
    return true;
  }
  plat::HeadlessOptions h;
  // A fixed step per idle pass makes a run deterministic and fast.
  h.msPerIdlePass = 1;
  h.messageBoxAnswer = options.BoxAnswer == AppOptions::Answer::No ? plat::MessageBoxResult::No
                                                                    : plat::MessageBoxResult::Yes;
  h.cursorsToStderr = std::getenv("QV_TRACE_CURSORS") != nullptr;
  h.display.width = 1024;
  h.display.height = 768;
  h.display.bitsPerPixel = 32;
  // Tests describe the desktop the headless backend reports: "WxHxBPP", or "none".
  if (const char* desc = std::getenv("QV_HEADLESS_DISPLAY")) {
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
}  // namespace

bool StartGame(CGameApp& app) {
  if (!SelectBackendFor(app.Options)) {
    app.ExitStatus = 1;
    return false;
  }
  return app.Start();
}

int RunGame(CGameApp& app) {
  if (!SelectBackendFor(app.Options)) return 1;
  const int status = app.Run();
  plat::ShutdownBackend();
  return status;
}
