#pragma once
// Rich text: the byte program that the script's rich-text command draws into a page, read from
// its start until code 0 or until its bytes are used up. Any code not listed is one byte that
// does nothing.

#include <cstdint>

enum RichTextCode : uint8_t {
  RichTextEnd = 0,            // -
  RichTextColour = 1,         // u8 red, u8 green, u8 blue: the text colour from here on (kept after the call)
  RichTextFixedAdvance = 2,   // -: toggles the fixed advance (off at the start of each call)
  RichTextVariable = 10,      // u16 variable, u8 minimum digits, u8 pad (0 spaces, else zeros),
                              // u8 half-width (0 full-width digits)
  RichTextRun = 255,          // a text run: its bytes up to and including a NUL
};
