#pragma once
// The codes of a message's text program (`TextProgram`): the bytes that the show-message and row
// commands hand to a message window. A program is a sequence of these opcodes with their
// operands (little-endian); `TextOpText` opens a text run of code page 932 bytes that lasts up to
// and including a NUL. Codes 11 to 16 and 20 to 254 do nothing and take no operands.

#include <cstddef>
#include <cstdint>

enum TextOpcode : uint8_t {
  TextOpLineStart = 0,      // -
  TextOpColour = 1,         // u8 which, u8 red, u8 green, u8 blue
  TextOpWaitClick = 2,      // -
  TextOpNewPage = 3,        // -
  TextOpPrintString = 4,    // u8 slot: the string slot's text at once
  TextOpEnd = 5,            // -
  TextOpLineFeed = 6,       // -
  TextOpByteArgument = 7,   // u8
  TextOpMessageRead = 8,    // u32
  TextOpTypeString = 9,     // u8 slot: the string slot's text, typed
  TextOpPrintVariable = 10, // u16 variable, u8 width, u8 pad
  TextOpFace = 17,          // u32 face number
  TextOpStartRows = 18,     // -
  TextOpVoice = 19,         // the voice's name, NUL-terminated (at most 28 bytes are the name)
  TextOpText = 255,         // text bytes, then NUL
};

// Inside a text run: 0x7F takes the next byte literally as a single-byte character; 0x5C escapes
// the next byte (0x5C 0x5C shows one 0x5C character); NUL ends the run.
inline constexpr uint8_t kTextRunLiteral = 0x7F;
inline constexpr uint8_t kTextRunEscape = 0x5C;
inline constexpr size_t kVoiceNameLimit = 28;
