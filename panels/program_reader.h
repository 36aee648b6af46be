#pragma once
// A reader of one text program (a message's, the rows' master's or a row's) that the window keeps
// in its own buffer: every read is bounded by the bytes left.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/text_program.h"

struct ProgramReader {
  const std::vector<uint8_t>& bytes;
  size_t& pos;
  int32_t& left;

  size_t Left() const { return left > 0 ? std::min(static_cast<size_t>(left), bytes.size() - pos) : 0; }
  const uint8_t* At() const { return bytes.data() + pos; }
  void Consume(size_t n) {
    n = std::min(n, Left());
    pos += n;
    left -= static_cast<int32_t>(n);
  }
  // False, and the program ended, when the operands are cut by its end.
  bool Read(uint8_t* out, size_t n) {
    if (Left() < n) {
      Consume(Left());
      return false;
    }
    std::memcpy(out, At(), n);
    Consume(n);
    return true;
  }
  uint8_t Op() {
    const uint8_t op = *At();
    Consume(1);
    return op;
  }
  // The operands of an opcode that has no effect here are passed over, so that none of their
  // bytes is taken for an opcode.
  void SkipOperands(uint8_t op) {
    switch (op) {
      case TextOpColour:
      case TextOpMessageRead:
      case TextOpPrintVariable:
      case TextOpFace: Consume(4); break;
      case TextOpPrintString:
      case TextOpByteArgument:
      case TextOpTypeString: Consume(1); break;
      case TextOpVoice:
      case TextOpText: {
        const void* nul = std::memchr(At(), 0, Left());
        Consume(nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - At()) + 1 : Left());
        break;
      }
      default: break;
    }
  }
};

// The window's own copy of a program handed to it (none for null bytes), read from its start.
inline void AssignProgram(std::vector<uint8_t>& bytes, size_t& pos, int32_t& left,
                          const uint8_t* source, size_t length) {
  if (!source) length = 0;
  const size_t n = std::min<size_t>(length, static_cast<size_t>(INT32_MAX));
  bytes.assign(source, source + n);
  pos = 0;
  left = static_cast<int32_t>(n);
}
