#pragma once
// A host standing in for the program in the panel tests: a virtual clock, an interpreter's
// completion, skip bits, variables and read mark, pictures decoded from bytes made by the picture
// writers, box glyphs for fonts, and a record of repaints, cursor and capture calls and voices.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_rect.h"
#include "graphics/picture_decoder.h"
#include "graphics/surface.h"
#include "panels/panel_host.h"
#include "platform/font.h"
#include "tools/pictures/pic_writer.h"

class TestPanelHost : public PanelHost {
 public:
  GameSettings settings;
  FontRecord font;
  std::map<std::string, std::vector<uint8_t>> pictures;  // name -> GGP or PNG bytes
  std::vector<std::string> loads;                        // "name" or "name (quiet)"
  std::vector<GameRect> repaints;
  bool fontsFail = false;
  int fontsMade = 0;
  uint32_t now = 1000;
  int readyCount = 0;
  bool skipping = false;      // the skip flag
  bool ctrl = false;          // Ctrl held
  bool skipBitsTest = false;  // TestSkipBits answers
  uint8_t skipBits = 0;
  bool messageRead = false;
  int marks = 0;
  std::map<int32_t, int32_t> variables;
  std::string saveTitle, lastText;
  int saveTitleCalls = 0, lastTextCalls = 0;
  std::vector<std::string> voices;  // loaded voice names
  int voicePlays = 0;
  bool voicePlaying = false;
  uint8_t voiceBytes[255] = {};
  bool cursorValid = false;
  SurfacePoint cursor{};
  bool rightHeld = false;
  bool clickFromKey = false;
  int windowState = 1;
  int clickAdvances = 0;
  int captures = 0, releases = 0;
  std::vector<int32_t> overrides;
  int overrideClears = 0;
  int randomValue = 0;
  std::vector<int> stoppedChannels;
  bool mainWindow = false;
  std::map<int, bool> keysDown;
  int inputClears = 0;

  TestPanelHost() { font.CharSet = plat::kCharSetShiftJis; }

  const GameSettings& Settings() override { return settings; }
  const FontRecord& LanguageFont() override { return font; }
  std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec) override {
    if (fontsFail) return nullptr;
    ++fontsMade;
    return plat::Font::CreateWithSource(spec, std::make_shared<plat::BoxGlyphSource>());
  }
  std::unique_ptr<CSurface> LoadPicture(const std::string& name, bool quiet) override {
    loads.push_back(quiet ? name + " (quiet)" : name);
    auto it = pictures.find(name);
    if (it == pictures.end()) return nullptr;
    CPictureDecoder decoder;
    if (auto s = decoder.DecodeGgp(it->second.data(), it->second.size())) return s;
    return decoder.DecodePng(it->second.data(), it->second.size());
  }
  void Repaint(const GameRect& r) override { repaints.push_back(r); }
  bool HasMainWindow() override { return mainWindow; }
  void ClickAdvance() override { ++clickAdvances; }
  bool ClickFromKey() override { return clickFromKey; }
  int GetMessageWindowState() override { return windowState; }
  void SetCapture() override { ++captures; }
  void ReleaseCapture() override { ++releases; }
  bool GetCursorPos(SurfacePoint& p) override {
    p = cursor;
    return cursorValid;
  }
  void SetCursorOverride(int32_t n) override { overrides.push_back(n); }
  void ClearCursorOverride() override { ++overrideClears; }
  bool IsKeyDown(int vk) override { return keysDown[vk]; }
  bool KeyState(int vk) override { return vk == 0x11 && ctrl; }
  bool IsKeyHeldNow(int vk) override { return vk == 0x02 && rightHeld; }
  void ClearInput() override { ++inputClears; }
  uint32_t Now() override { return now; }
  void SetReady() override { ++readyCount; }
  bool IsSkipping(bool menuOnly) override { return skipping || (!menuOnly && ctrl); }
  bool TestSkipBits(bool) override { return skipBitsTest; }
  uint8_t GetSkipBits() override { return skipBits; }
  void SetSkipBits(uint8_t b) override { skipBits = b; }
  int32_t GetVariable(int32_t i) override { return variables[i]; }
  void SetVariable(int32_t i, int32_t v) override { variables[i] = v; }
  bool IsMessageRead() override { return messageRead; }
  void SetMessageRead() override { ++marks; }
  void SetSaveTitle(std::string_view t) override {
    saveTitle = std::string(t);
    ++saveTitleCalls;
  }
  void SetLastMessageText(const char* t) override {
    lastText = t;
    ++lastTextCalls;
  }
  int Random() override { return randomValue; }
  uint8_t CharacterVoiceByte(int c) override { return c >= 0 && c < 255 ? voiceBytes[c] : 0; }
  bool IsVoicePlaying() override { return voicePlaying; }
  void StopSoundChannel(int channel) override { stoppedChannels.push_back(channel); }
  bool LoadVoiceFile(const std::string& name) override {
    voices.push_back(name);
    return false;
  }
  void PlayLoadedVoice(bool) override { ++voicePlays; }

  // A picture of w x h in one colour (0xAARRGGBB) registered under `name` as a PNG.
  void AddPicture(const std::string& name, int32_t w, int32_t h, uint32_t argb = 0xFF204060) {
    qvpic::Image image(w, h, argb);
    pictures[name] = qvpic::EncodePng(image, true);
  }
};
