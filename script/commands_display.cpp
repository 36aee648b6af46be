// Display commands: pages, pictures, fills, copies and blends, fades and transitions, frame
// animations, the replay of a loaded game's pictures. Each reads its operands, calls the screen
// manager and decides when the command is complete (the scroll view, the shake and the
// animation complete theirs when they end).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/game_settings.h"
#include "core/helpers.h"
#include "core/message_box.h"
#include "graphics/frame_anim_player.h"
#include "graphics/screen_manager.h"
#include "platform/cp932.h"
#include "script/script_interpreter.h"

namespace {

// Colour operands stand in the instruction in the order the command gives them.
struct ColourBytes {
  uint8_t c1 = 0, c2 = 0, c3 = 0;
};

// The loading failure with the name as read (code page 932 bytes; the box shows UTF-8).
std::string LoadFailedText(const std::string& name) {
  return plat::Cp932ToUtf8Lossy(name) + " の読み込みに失敗しました。";
}

}  // namespace

int CScriptInterpreter::OpCreatePage() {
  const int32_t page = ReadValue();
  const int32_t width = ReadValue();
  const int32_t height = ReadValue();
  CScreenManager* sm = host_->ScreenManager();
  if (sm && !sm->CreatePage(page, width, height)) {
    FatalError("VRAM 设置失败。");
    return 1;
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpShowPage() {
  const int32_t page = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  if (CScreenManager* sm = host_->ScreenManager()) sm->ShowPage(page, x, y);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpHideDisplay() {
  if (CScreenManager* sm = host_->ScreenManager()) sm->HideDisplay();
  SetReady();
  return 1;
}

int CScriptInterpreter::OpClearPage() {
  const int32_t page = ReadValue();
  const uint8_t blue = ReadByte();
  const uint8_t green = ReadByte();
  const uint8_t red = ReadByte();
  if (CScreenManager* sm = host_->ScreenManager()) sm->ClearPage(page, blue, green, red);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpFadePage() {
  const int32_t time = ReadValue();
  const int32_t page = ReadValue();
  ColourBytes c;
  c.c1 = ReadByte();
  c.c2 = ReadByte();
  c.c3 = ReadByte();
  CScreenManager* sm = host_->ScreenManager();
  // A fade-in of a page that does not exist has nothing to show.
  if (!sm || (page >= 0 && !sm->GetPage(page % CScreenManager::kPageCount))) {
    SetReady();
    return 1;
  }
  // Without time the fade ends at once in the state the timed fade ends in (the page shown, or
  // the screen filled), with the colour in the same order.
  const int32_t scaled = sm->ScaleEffectTime(time);
  sm->FadeColour(static_cast<uint32_t>(scaled), page, c.c1, c.c2, c.c3);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpFadeScreen() {
  const int32_t time = ReadValue();
  ColourBytes c;
  c.c1 = ReadByte();
  c.c2 = ReadByte();
  c.c3 = ReadByte();
  const uint8_t withMusic = ReadByte();
  CScreenManager* sm = host_->ScreenManager();
  if (!sm) {
    SetReady();
    return 1;
  }
  const int32_t scaled = sm->ScaleEffectTime(time);
  if (withMusic && host_->Settings().MusicOn) {
    if (scaled != 0 && !IsSkipping(false) && host_->BeginMusicScreenFade()) {
      // The screen fade runs from the main loop beside the music fade-out; the periodic update
      // completes the command once the fade has ended and the music is silent.
      FadeOutBgm(scaled);
      sm->FadeColourInThread(static_cast<uint32_t>(scaled), -1, c.c1, c.c2, c.c3);
      return 1;
    }
    sm->FadeColour(0, -1, c.c1, c.c2, c.c3);
    StopBgmAtOnce();
    FadeOrStopCdAudio(0);
    SetReady();
    return 1;
  }
  // Timed or not, the display ends in the colour read as red, green, blue.
  sm->FadeColour(static_cast<uint32_t>(scaled), -1, c.c1, c.c2, c.c3);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpLoadPicture() {
  const int32_t page = ReadValue();
  const std::string name = ReadLongName();
  CScreenManager* sm = host_->ScreenManager();
  if (sm && !sm->LoadPicture(page, name)) {
    host_->ShowMessageBox(LoadFailedText(name), msgbox::Ok);
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpTransition() {
  const uint8_t type = ReadByte();
  const int32_t src = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t w = ReadValue();
  const int32_t h = ReadValue();
  const int32_t a6 = ReadValue();
  const int32_t a7 = ReadValue();
  const int32_t a8 = ReadValue();
  // Which of the seven cases each type 1..29 takes; type 0 and types above 29 copy.
  static constexpr uint8_t kCase[29] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                        2, 2, 2, 1, 3, 4, 6, 6, 1, 1, 1, 1, 5, 5};
  const int kind = (type >= 1 && type <= 29) ? kCase[type - 1] : 6;
  CScreenManager* sm = host_->ScreenManager();
  const int32_t number = static_cast<int32_t>(type) - 2;
  switch (kind) {
    case 0:
      if (sm) sm->CopyRectAlpha(src, x, y, w, h, a6, a7, a8);
      break;
    case 1:
      if (sm) sm->Transition(src, x, y, w, h, a7, a8, a6, 0, 0, 0, 0, number);
      break;
    case 2: {
      const int32_t p1 = ReadValue();
      const int32_t p2 = ReadValue();
      if (sm) sm->Transition(src, x, y, w, h, a7, a8, a6, p1, p2, 0, 0, number);
      break;
    }
    case 3: {
      const int32_t o = ReadValue();
      if (!sm || o <= 0) break;
      if (o >= 255) {
        sm->CopyRect(src, x, y, w, h, a6, a7, a8);
      } else {
        sm->BlendRect(src, x, y, w, h, a6, a7, a8, o);
      }
      break;
    }
    case 4: {
      const int32_t o = ReadValue();
      if (!sm || o <= 0) break;
      if (o >= 255) {
        sm->CopyRectAlpha(src, x, y, w, h, a6, a7, a8);
      } else {
        sm->AlphaBlendRect(src, x, y, w, h, a6, a7, a8, o);
      }
      break;
    }
    case 5: {
      const int32_t p1 = ReadValue();
      const int32_t p2 = ReadValue();
      const int32_t p3 = ReadValue();
      const int32_t p4 = ReadValue();
      if (sm) sm->Transition(src, x, y, w, h, a7, a8, a6, p1, p2, p3, p4, number);
      break;
    }
    default:
      if (sm) sm->CopyRect(src, x, y, w, h, a6, a7, a8);
      break;
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpFillRect() {
  const int32_t page = ReadValue();
  const uint8_t red = ReadByte();
  const uint8_t green = ReadByte();
  const uint8_t blue = ReadByte();
  const uint8_t invert = ReadByte();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t w = ReadValue();
  const int32_t h = ReadValue();
  if (CScreenManager* sm = host_->ScreenManager()) sm->FillRect(page, red, green, blue, x, y, w, h, invert != 0);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetFontHeight() {
  const int32_t height = ReadValue();
  if (CScreenManager* sm = host_->ScreenManager()) sm->SetFontHeight(height);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpSetFontStyle() {
  const uint8_t bits = ReadByte();
  if (CScreenManager* sm = host_->ScreenManager()) sm->SetFontStyle((bits & 1) != 0, (bits & 2) != 0);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpDrawRichText() {
  const int32_t page = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  CScreenManager* sm = host_->ScreenManager();
  if (sm && !operandOverrun_) sm->DrawRichText(page, x, y, TailData(), TailSize());
  SetReady();
  return 1;
}

int CScriptInterpreter::OpStartAnimation() {
  for (int i = 0; i < 5; ++i) ReadByte();
  const int32_t level = ReadValue();
  if (CScreenManager* sm = host_->ScreenManager()) sm->AnimPlayer().Start(level);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpDrawAnimationFrame() {
  if (CScreenManager* sm = host_->ScreenManager()) sm->AnimPlayer().ShowCurrentFrame();
  SetReady();
  return 1;
}

int CScriptInterpreter::OpRuleTransition() {
  const int32_t type = ReadValue();
  const int32_t page = ReadValue();
  const int32_t time = ReadValue();
  const int32_t invert = ReadValue();
  const int32_t edge = ReadValue();
  std::string mask = ReadName();
  if (CScreenManager* sm = host_->ScreenManager()) {
    // A negative time counts as its size; the edge width is scaled like a time.
    auto scaled = [sm](int32_t t) {
      return sm->ScaleEffectTime(static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{t}), INT32_MAX)));
    };
    AddDefaultExtension(mask, ".bin");
    sm->RuleTransition(type, page, scaled(time), invert, scaled(edge), mask);
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpStretchRect() {
  const uint8_t mode = ReadByte();
  const int32_t src = ReadValue();
  GameRect sr;
  sr.left = ReadValue();
  sr.top = ReadValue();
  const int32_t sw = ReadValue();
  const int32_t sh = ReadValue();
  const int32_t dst = ReadValue();
  GameRect dr;
  dr.left = ReadValue();
  dr.top = ReadValue();
  const int32_t dw = ReadValue();
  const int32_t dh = ReadValue();
  auto end = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
  };
  sr.right = end(sr.left, sw);
  sr.bottom = end(sr.top, sh);
  dr.right = end(dr.left, dw);
  dr.bottom = end(dr.top, dh);
  CScreenManager* sm = host_->ScreenManager();
  if (sm && mode <= 1) sm->StretchRect(mode, src, sr, dst, dr);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpScrollView() {
  const uint8_t mode = ReadByte();
  const int32_t page = ReadValue();
  GameRect area, view;
  for (GameRect* r : {&area, &view}) {
    const int32_t x = ReadValue(), y = ReadValue(), w = ReadValue(), h = ReadValue();
    *r = rectutil::FromSize(x, y, w, h);
  }
  const int32_t startX = ReadValue(), startY = ReadValue();
  const int32_t endX = ReadValue(), endY = ReadValue();
  const int32_t time = ReadValue();
  CScreenManager* sm = host_->ScreenManager();
  // A view that runs completes the command when it ends.
  if (sm && sm->BeginScrollView(mode, page, area, view, {startX, startY}, {endX, endY},
                                static_cast<uint32_t>(time) & 0xFFFF)) {
    return 1;
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpShake() {
  const int32_t cycles = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  const int32_t time = ReadValue();
  CScreenManager* sm = host_->ScreenManager();
  if (sm && sm->BeginShake(cycles, x, y, time)) return 1;
  SetReady();
  return 1;
}

int CScriptInterpreter::OpLoadAnimation() {
  for (int i = 0; i < 4; ++i) ReadByte();
  std::string name = ReadName();
  // Whatever extension the script gives, the animation file is the stem's ".Gan".
  name = name.substr(0, name.find('.')) + ".Gan";
  CScreenManager* sm = host_->ScreenManager();
  // The script goes on without the animation; the reason is only worth a line for the developer.
  if (sm && !sm->AnimPlayer().Load(name)) {
    std::fprintf(stderr, "quorvane: the animation %s could not be loaded\n",
                 plat::Cp932ToUtf8Lossy(name).c_str());
  }
  SetReady();
  return 1;
}

int CScriptInterpreter::OpStopAnimation() {
  if (CScreenManager* sm = host_->ScreenManager()) sm->AnimPlayer().Unload();
  SetReady();
  return 1;
}

int CScriptInterpreter::OpDrawSlotThumbnail() {
  const int32_t slot = ReadValue();
  const int32_t page = ReadValue();
  const int32_t x = ReadValue();
  const int32_t y = ReadValue();
  CScreenManager* sm = host_->ScreenManager();
  if (sm && slot >= 0 && slot < 60 && IsSlotUsed(slot)) sm->LoadSaveThumbnail(slot, page, x, y);
  SetReady();
  return 1;
}

int CScriptInterpreter::OpReplayGraphicsLog() {
  // The block of the last loaded slot is replayed once, then forgotten.
  if (!loadedGraphicsLog_.empty()) {
    std::vector<uint8_t> block;
    block.swap(loadedGraphicsLog_);
    if (CScreenManager* sm = host_->ScreenManager()) sm->RestoreGraphicsLog(block.data(), block.size());
  }
  SetReady();
  return 1;
}
