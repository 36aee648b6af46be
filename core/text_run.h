#pragma once
// Text runs: the byte form in which scenario text reaches the screen, in message windows (typed
// messages and multi-line rows) and in text drawn straight into pages. A run is a sequence of
// code page 932 bytes ended by a NUL, read one character at a time:
//   - 0x00 ends the run;
//   - 0x7F is not shown; the next byte, unless it is NUL, 0x7F or 0x5C, is shown as itself, a
//     single-byte character (the others keep their meaning);
//   - 0x5C is an escape and is not shown: the byte after it is read as usual, except that a
//     second 0x5C there stands for the character of 0x5C below; a 0x5C right before the end of
//     the run is that character too;
//   - 0x81..0xFF is the lead byte of a two-byte character taken with the next byte; when the
//     next byte is the run's NUL (or the bytes end) the run ends there and the lead byte is lost;
//   - 0x01..0x80 otherwise stands for the two-byte character TextCharTable holds for it.
// Every read is bounded by the bytes given: where they end, the run ends as at a NUL.

#include <array>
#include <cstddef>
#include <cstdint>

// Two bytes (lead, trail) of code page 932 for each byte value 0x00..0x80; entry 0 is unused.
extern const std::array<std::array<uint8_t, 2>, 0x81> TextCharTable;

struct TextRunUnit {
  enum Kind : uint8_t { Character, End };
  Kind kind = End;
  // The character's bytes (1 or 2), NUL-terminated.
  char bytes[3] = {};
  uint8_t length = 0;
  // True for a single-byte character shown as itself after 0x7F.
  bool literal = false;
  // Bytes of the run read for this unit: its character with the escapes before it, or, at the
  // end, the NUL (and a lost lead byte or escapes before it); 0 when no bytes were left.
  size_t consumed = 0;
};

// The unit that begins at `data`, reading at most `available` bytes.
TextRunUnit DecodeTextRunUnit(const uint8_t* data, size_t available);
