#pragma once

#include "graphics/fade_blend.h"
#include "graphics/screen_manager.h"

// The screen fade that runs beside the music fade-out, advanced by the main loop.
struct CScreenManager::ScreenFadeState {
  fade_blend::Picture picture;
  uint32_t duration = 0;
  uint32_t start = 0;
  uint8_t previousLevel = 0;
  int parity = 1;
  bool started = false;
  uint8_t red = 0, green = 0, blue = 0;
};
