#pragma once
// One line of the message history that message window 0 keeps: what the backlog screen reads of
// an entry through the screen manager.
//
// The text holds the shown characters (code page 932) with tags embedded: a tab, the font size as
// two decimal digits and the style as one digit, four bytes in all, before the line's first
// character and before any character whose size or style differs from the last tag.

#include <cstdint>
#include <string>

struct BacklogLine {
  static constexpr int32_t kClearedSize = 14;
  static constexpr size_t kVoiceBytes = 13;  // 12 and a NUL

  uint8_t blockStartA = 0;  // the line begins a message block (taken from B at its first byte)
  uint8_t blockStartB = 0;  // set on the line current when a block begins
  int32_t size = kClearedSize;    // the size of the last tag written
  int32_t height = kClearedSize;  // the line's height when entries are laid out
  int32_t y = 0;                  // where the layout put it
  std::string text;
  uint8_t style = 0;  // the style of the last tag (the window's italic byte)
  int32_t face = -1;  // the message's face number, -1 none
  uint8_t character = 0;
  char voice[kVoiceBytes] = {};
};
