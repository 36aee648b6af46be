/*
 * Answers the panels' calls from plain public fields and turns their outgoing calls into counters
 * and lists. A test sets the fields before stepping a panel and reads the records afterwards; an
 * answer changes only when the test, or a setter the panel calls, writes its field. Time and input
 * follow the same rule, so a run is repeatable. Pictures and masks are the exception to canned
 * answers: their bytes go through the real decoder. Surfaces handed out as raw pointers stay owned
 * by the host, those handed out as unique_ptr belong to the caller.
 */
#pragma once
// A host standing in for the program in the panel tests: a virtual clock, an interpreter's
// completion, skip bits, variables and read mark, pictures and masks decoded from bytes made by
// the picture writers, surfaces to bind (a canvas, a sheet, pages), box glyphs for fonts, save
// slots, and a record of repaints, message boxes, captions, cross-fades, cursor and capture
// calls and voices. The sound side is the real one when a test hands in a device and data sets.

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_rect.h"
#include "graphics/picture_decoder.h"
#include "graphics/surface.h"
#include "panels/panel_host.h"
#include "platform/font.h"
#include "save/save_file.h"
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
  // Nothing in the host advances the clock, so a panel that waits makes no progress until the test
  // raises this value.
  uint32_t now = 1000;
  int readyCount = 0;
  bool skipping = false;      // the skip flag
  bool ctrl = false;          // Ctrl held
  // Kept apart from skipBits: setting bits there does not change what TestSkipBits answers, so a
  // test of read skip has to set both.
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
  // Cursor numbers in call order. Clearing an override only raises overrideClears and leaves this
  // list as it was.
  std::vector<int32_t> overrides;
  int overrideClears = 0;
  int randomValue = 0;
  std::map<std::string, std::vector<uint8_t>> masks;  // name -> GGD bytes
  std::unique_ptr<CSurface> canvas, sheet, windowPicture;
  std::map<int32_t, std::unique_ptr<CSurface>> pages;
  int snapshots = 0;
  std::vector<std::string> messages;  // message box texts
  std::vector<uint8_t> menuBytes;     // SetMenuAllowed values
  // The slide tests show the scale: at 0 a hide slide takes 200 ms, at 50 it takes 100 ms, and at
  // 100 the window jumps on the next update.
  int effectSpeed = 0;
  bool crossFadeRuns = true;
  struct CrossFade {
    // Only the address is kept, not the pixels, so compare it but read through it only while the
    // surface still exists.
    const CSurface* source;
    GameRect rect;
    SurfacePoint at;
    uint32_t duration;
    int32_t noSkip;
  };
  std::vector<CrossFade> crossFades;
  struct Caption {
    std::string text;
    SurfacePoint at;
    int32_t spacing, height;
    uint32_t colour;
    bool bold;
  };
  std::vector<Caption> captions;
  std::vector<std::array<int32_t, 7>> backlogDraws;  // entry, x, y, unused1, height, unused2, gap
  // The sound pointers are borrowed: the test that sets them keeps the objects alive and frees
  // them.
  CAudioDevice* audio = nullptr;
  CDataSetBase* effectData = nullptr;
  CDataSetBase* voiceData = nullptr;
  std::vector<std::string> mixerCalls;
  struct Slot {
    SaveTime time;
    char texts[160] = {};
  };
  std::map<int32_t, Slot> slots;  // used slots; -1 the running game
  bool mainWindow = false;
  std::map<int, bool> keysDown;
  int inputClears = 0;

  // The tests feed two-byte Shift-JIS codes such as 82 A0, so the language font has to carry that
  // character set.
  TestPanelHost() { font.CharSet = plat::kCharSetShiftJis; }

  const GameSettings& Settings() override { return settings; }
  const FontRecord& LanguageFont() override { return font; }
  std::unique_ptr<plat::Font> CreateFont(const plat::FontSpec& spec) override {
    // A refused font is not counted: fontsMade holds successes only.
    if (fontsFail) return nullptr;
    ++fontsMade;
    return plat::Font::CreateWithSource(spec, std::make_shared<plat::BoxGlyphSource>());
  }
  std::unique_ptr<CSurface> LoadPicture(const std::string& name, bool quiet) override {
    // Logged before the lookup, so failed loads appear in the list too.
    loads.push_back(quiet ? name + " (quiet)" : name);
    auto it = pictures.find(name);
    if (it == pictures.end()) return nullptr;
    CPictureDecoder decoder;
    // GGP is tried first and PNG is the fallback, so one map serves both formats and a test need
    // not say which it registered. Each call decodes again and returns a fresh surface.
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
    // The position is written even when the answer is false, so a caller has to go by the return
    // value.
    p = cursor;
    return cursorValid;
  }
  void SetCursorOverride(int32_t n) override { overrides.push_back(n); }
  void ClearCursorOverride() override { ++overrideClears; }
  bool IsKeyDown(int vk) override { return keysDown[vk]; }
  // The three key queries read separate fields: Ctrl here comes from ctrl, the right button below
  // from rightHeld, and IsKeyDown uses keysDown. Setting one does not press the key for the
  // others.
  bool KeyState(int vk) override { return vk == 0x11 && ctrl; }
  bool IsKeyHeldNow(int vk) override { return vk == 0x02 && rightHeld; }
  void ClearInput() override { ++inputClears; }
  uint32_t Now() override { return now; }
  void SetReady() override { ++readyCount; }
  // Ctrl counts as skipping only when menuOnly is false; the skip flag counts in both cases.
  bool IsSkipping(bool menuOnly) override { return skipping || (!menuOnly && ctrl); }
  bool TestSkipBits(bool) override { return skipBitsTest; }
  uint8_t GetSkipBits() override { return skipBits; }
  void SetSkipBits(uint8_t b) override { skipBits = b; }
  // A variable that was never set reads as 0, and the lookup adds it to the map.
  int32_t GetVariable(int32_t i) override { return variables[i]; }
  void SetVariable(int32_t i, int32_t v) override { variables[i] = v; }
  bool IsMessageRead() override { return messageRead; }
  // Counts the mark but leaves messageRead alone, so a test that wants the message to be read next
  // time sets that itself.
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
  // The table covers speakers 0 to 254; a number outside it gives 0 instead of reading past the
  // array.
  uint8_t CharacterVoiceByte(int c) override { return c >= 0 && c < 255 ? voiceBytes[c] : 0; }
  bool IsVoicePlaying() override { return voicePlaying; }
  std::unique_ptr<CSurface> LoadGgd(const std::string& name) override {
    loads.push_back(name + " (mask)");
    auto it = masks.find(name);
    if (it == masks.end()) return nullptr;
    return CPictureDecoder().DecodeGgd(it->second.data(), it->second.size());
  }
  // Null until MakeCanvas has run or a test has set the canvas.
  CSurface* ScreenCanvas() override { return canvas.get(); }
  CSurface* ThumbnailSheet() override { return sheet.get(); }
  std::unique_ptr<CSurface> Snapshot() override {
    ++snapshots;
    auto s = std::make_unique<CSurface>();
    s->Create32(800, 600);
    return s;
  }
  CSurface* MessageWindowPicture(int32_t w) override {
    return w == 0 ? windowPicture.get() : nullptr;
  }
  CSurface* Page(int32_t page) override {
    auto it = pages.find(page);
    return it == pages.end() ? nullptr : it->second.get();
  }
  // Draws no pixels; it records the caption and reports a made-up extent of one full height per
  // byte. "AB" at x 10 with height 16 gives a right edge of 10 + 16 * 2 = 42, and a two-byte
  // character counts as two. A null argument gives false and leaves no record.
  bool DrawTextOnSurface(CSurface* surface, int32_t x, int32_t y, const char* text,
                         int32_t spacing, int32_t height, uint32_t colour, bool bold,
                         GameRect* out) override {
    if (!surface || !text || !out) return false;
    captions.push_back({text, {x, y}, spacing, height, colour, bold});
    *out = {x, y, x + height * static_cast<int32_t>(std::strlen(text)), y + height};
    return true;
  }
  // Width and height become right and bottom edges: x 10 with w 20 is stored as 10 to 30. The call
  // is recorded even when crossFadeRuns makes it answer false.
  bool CrossFadeSurface(const CSurface* source, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t dstX, int32_t dstY, uint32_t duration, int32_t noSkip) override {
    crossFades.push_back({source, {x, y, x + w, y + h}, {dstX, dstY}, duration, noSkip});
    return crossFadeRuns;
  }
  void DrawBacklogPage(int32_t entry, int32_t x, int32_t y, CSurface*, int32_t unused1,
                       int32_t height, uint32_t, uint32_t, int32_t unused2, int32_t gap) override {
    backlogDraws.push_back({entry, x, y, unused1, height, unused2, gap});
  }
  void SetMenuAllowed(uint8_t v) override { menuBytes.push_back(v); }
  bool screenOpen = false;
  bool AnyScreenOpen() override { return screenOpen; }
  std::vector<bool> running;  // SetRunning calls
  void SetRunning(bool r) override { running.push_back(r); }
  int ShowMessageBox(const std::string& text, unsigned) override {
    messages.push_back(text);
    return 1;
  }
  int EffectSpeed() override { return effectSpeed; }
  CAudioDevice* AudioDevice() override { return audio; }
  CDataSetBase* EffectData() override { return effectData; }
  CDataSetBase* VoiceData() override { return voiceData; }
  void SetMixerCdLevel(int32_t level) override {
    mixerCalls.push_back("level " + std::to_string(level));
  }
  void SetMixerCdMute(bool on) override { mixerCalls.push_back(on ? "mute on" : "mute off"); }
  // The running game at -1 is never reported as a used slot, though the two readers below do find
  // it.
  bool IsSlotUsed(int32_t slot) override { return slot >= 0 && slots.count(slot); }
  bool ReadSlotTime(int32_t slot, SaveTime& t) override {
    auto it = slots.find(slot);
    if (it == slots.end()) return false;
    t = it->second.time;
    return true;
  }
  bool ReadSlotTexts(int32_t slot, char* buffer160) override {
    auto it = slots.find(slot);
    if (it == slots.end()) return false;
    // Copies all 160 bytes whatever the text length, so the buffer must hold that many; for an
    // unknown slot it stays untouched.
    std::memcpy(buffer160, it->second.texts, 160);
    return true;
  }
  bool LoadVoiceFile(const std::string& name) override {
    voices.push_back(name);
    // The name is recorded but the load reports failure; the text engine's long-name test still
    // counts one play after it.
    return false;
  }
  void PlayLoadedVoice(bool) override { ++voicePlays; }

  // A picture of w x h in one colour (0xAARRGGBB) registered under `name` as a PNG.
  void AddPicture(const std::string& name, int32_t w, int32_t h, uint32_t argb = 0xFF204060) {
    qvpic::Image image(w, h, argb);
    pictures[name] = qvpic::EncodePng(image, true);
  }
  // A 32-bit canvas of 800 x 600 in one colour, as the system screens' canvas is.
  void MakeCanvas(uint8_t blue, uint8_t green, uint8_t red) {
    // Replaces the canvas, so a pointer taken from ScreenCanvas earlier no longer holds.
    canvas = std::make_unique<CSurface>();
    canvas->Create32(800, 600);
    canvas->Fill(blue, green, red, 255);
  }
};
