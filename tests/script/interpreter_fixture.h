#pragma once
// A scenario folder in a temporary directory, scenarios assembled from text, and a host that
// records what the interpreter asks of the rest of the program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/game_settings.h"
#include "save/save_file.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "sound/audio_device.h"
#include "sound/sound_manager.h"
#include "tools/isfasm/isfasm.h"

namespace interp_test {

class TestHost : public ScriptHost {
 public:
  GameSettings settings;
  std::vector<std::string> messages;
  std::set<int> down;
  std::set<int> heldNow;
  bool screenOpen = false;
  int closeRequests = 0;
  int gameLoaded = 0;
  int messageWindowState = 1;
  int32_t shownText = 0;
  std::vector<std::string> programsRun;
  std::vector<std::string> documentsOpened;
  std::vector<int32_t> cursors;
  uint32_t now = 0;
  SaveTime localTime{2026, 12, 6, 19, 4, 5, 6, 0};
  CScreenManager* screen = nullptr;  // what the display commands draw through (none by default)
  CFloatingMessageWindow* floating = nullptr;  // the floating window's commands reach it (none by default)
  // What the sound commands reach (none by default), and the cursor overrides they asked for.
  CAudioDevice* audio = nullptr;
  CCdAudioPlayer* cd = nullptr;
  CSystemMixer* mixer = nullptr;
  CDataSet* soundSets[3] = {};  // by SoundDataSet
  std::vector<int32_t> cursorOverrides;
  // The system commands: what they opened, loaded, confined and reopened.
  bool soundPresent = false;  // a sound manager as far as the switches can tell
  std::vector<int> stoppedChannels;
  std::vector<std::string> screensOpened;  // "save", "load", "settings", "title N", "confirm"
  std::vector<std::pair<int32_t, int32_t>> screenModes;
  bool confirmScreenOpen = false;
  bool confirmOpens = true;
  ConfirmCallback confirmCallback = nullptr;
  void* confirmUser = nullptr;
  std::vector<int> windowStates;
  std::vector<std::string> cursorsLoaded;  // "number name"
  int32_t cursorSlot = -1;
  std::vector<std::string> clips;  // "free" or "left top right bottom"
  std::vector<std::pair<int32_t, int32_t>> cursorMoves;
  std::vector<std::string> setsReopened;  // "kind base cache"
  bool reopenSucceeds = true;
  int quickSave = -1;
  int quickLoad = -1;

  GameSettings& Settings() override { return settings; }
  CScreenManager* ScreenManager() override { return screen; }
  CFloatingMessageWindow* FloatingWindow() override { return floating; }
  bool AnyScreenOpen() override { return screenOpen; }
  void NotifyGameLoaded() override { ++gameLoaded; }
  int ShowMessageBox(const std::string& text, unsigned) override {
    messages.push_back(text);
    return 1;
  }
  void RequestClose() override { ++closeRequests; }
  int GetMessageWindowState() override { return messageWindowState; }
  int32_t GetShownTextLength() override { return shownText; }
  void SetCursorShape(int32_t id) override { cursors.push_back(id); }
  bool IsKeyDown(int vk) override { return down.count(vk) != 0; }
  bool IsKeyHeldNow(int vk) override { return heldNow.count(vk) != 0; }
  uint32_t Now() override { return now; }
  SaveTime LocalTime() override { return localTime; }
  bool RunProgram(const std::string& path, const std::string& commandLine, uint32_t&) override {
    programsRun.push_back(path + "|" + commandLine);
    return false;
  }
  bool OpenDocument(const std::string& text) override {
    documentsOpened.push_back(text);
    return true;
  }
  CAudioDevice* AudioDevice() override { return audio; }
  CSoundManager* SoundManager() override { return audio ? audio->SoundManager() : nullptr; }
  bool HasSoundManager() override { return soundPresent || SoundManager() != nullptr; }
  bool IsChannelPlaying(int c) override { return SoundManager() && SoundManager()->IsPlaying(c); }
  bool IsChannelLooped(int c) override { return SoundManager() && SoundManager()->GetLoopFlag(c) != 0; }
  void StopChannel(int c, bool release) override {
    stoppedChannels.push_back(c);
    if (SoundManager()) SoundManager()->Stop(c, release);
  }
  bool OpenSaveScreen() override { return Opened("save"); }
  bool OpenLoadScreen() override { return Opened("load"); }
  bool OpenSettingsScreen() override { return Opened("settings"); }
  bool OpenTitleScreen(int32_t variable) override { return Opened("title " + std::to_string(variable)); }
  bool ShowConfirmDialog(const std::string&, ConfirmCallback callback, void* user) override {
    if (!confirmOpens) return false;
    confirmCallback = callback;
    confirmUser = user;
    return Opened("confirm");
  }
  bool IsScreenOpen(int32_t index) override { return index == 3 && confirmScreenOpen; }
  void SetScreenMode(int32_t index, int32_t mode) override { screenModes.emplace_back(index, mode); }
  void SetMessageWindowState(int state) override { windowStates.push_back(state); }
  bool LoadCursor(int32_t number, const std::string& name) override {
    cursorsLoaded.push_back(std::to_string(number) + " " + name);
    return true;
  }
  int32_t CurrentCursorSlot() override { return cursorSlot; }
  void ClipCursor(const GameRect* r) override {
    clips.push_back(r ? std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) +
                            " " + std::to_string(r->bottom)
                      : "free");
  }
  void SetCursorPos(int32_t x, int32_t y) override { cursorMoves.emplace_back(x, y); }
  bool ReopenDataSet(GameDataSet which, const std::string& base, int32_t cache) override {
    setsReopened.push_back(std::to_string(static_cast<int>(which)) + " " + base + " " + std::to_string(cache));
    return reopenSucceeds;
  }
  void SetQuickSaveAllowed(uint8_t b) override { quickSave = b; }
  void SetQuickLoadAllowed(uint8_t b) override { quickLoad = b; }
  bool Opened(const std::string& what) {
    screensOpened.push_back(what);
    return true;
  }
  CCdAudioPlayer* CdAudioPlayer() override { return cd; }
  CSystemMixer* SystemMixer() override { return mixer; }
  CDataSet* SoundData(SoundDataSet which) override { return soundSets[static_cast<int>(which)]; }
  void SetCursorOverride(int32_t value) override { cursorOverrides.push_back(value); }
};

// A temporary game folder with a "CHT" scenario folder.
class ScenarioFolder {
 public:
  ScenarioFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_interp_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    root_ = mkdtemp(buf.data());
    std::filesystem::create_directories(root_ / "CHT");
  }
  ~ScenarioFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& Root() const { return root_; }
  std::string SaveDir() const { return root_.string() + "/"; }
  std::string SavePath() const { return (root_ / "ZIR.CSA").string(); }

  // Assembles the text into CHT/<name>.isf; fails the test on an assembler error.
  std::vector<uint8_t> Write(const std::string& name, const std::string& text, const isfasm::Options& options = {}) {
    isfasm::Result r = isfasm::Assemble(text, options);
    EXPECT_TRUE(r.ok()) << r.ErrorText(name);
    WriteBytes(name + ".isf", r.file);
    return r.file;
  }
  void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    std::ofstream out(root_ / "CHT" / fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The code offset of a plain (key 0, unscrambled) file: patches go at codeOffset + i.
  static uint32_t CodeOffset(const std::vector<uint8_t>& file) {
    return static_cast<uint32_t>(file[0] | (file[1] << 8) | (file[2] << 16) | (file[3] << 24));
  }

 private:
  std::filesystem::path root_;
};

// An interpreter over a scenario folder, with a host and optionally a save file.
struct Rig {
  ScenarioFolder folder;
  TestHost host;
  std::unique_ptr<CSaveFile> save;
  std::unique_ptr<CScriptInterpreter> interp;

  explicit Rig(bool withSave = true) { (void)withSave; }

  CScriptInterpreter& Start(bool withSave = true) {
    host.settings.SaveDir = folder.SaveDir();
    host.settings.ScriptSetName = "CHT";
    interp.reset();
    save.reset();
    if (withSave) {
      save = std::make_unique<CSaveFile>();
      EXPECT_TRUE(save->Open(folder.SavePath()));
    }
    interp = std::make_unique<CScriptInterpreter>(&host, save.get());
    interp->SetRandomSeed(1);
    return *interp;
  }

  // One idle pass: TickWait, then Step when it allows. False once the interpreter stopped.
  bool Pass() {
    if (interp->TickWait(host.now)) return interp->Step() != 0;
    return !interp->IsStopped();
  }
  // Passes until the state is the given one (true) or the passes run out / the script stops.
  bool RunUntilState(int32_t state, int maxPasses = 10000) {
    for (int i = 0; i < maxPasses; ++i) {
      if (interp->GetState() == state && i > 0) return true;
      if (!Pass()) return false;
    }
    return interp->GetState() == state;
  }
  void Run(int passes) {
    for (int i = 0; i < passes && Pass(); ++i) {
    }
  }
  // Passes until the opcode 255 halts the script.
  bool RunToHalt(int maxPasses = 10000) { return RunUntilState(255, maxPasses); }
  // A left click: press, a pass, release, a pass.
  void Click() {
    host.down.insert(1);
    Pass();
    host.down.erase(1);
    Pass();
  }
};

}  // namespace interp_test
