#pragma once
// Script value operands: a 32-bit word whose low 30 bits are a signed number; bit 31 makes that
// number a variable index and bit 30 asks for a random number below the result. Decoding needs
// the variable bank and a random source (the run-time-compatible generator the scripts expect).

#include <cstdint>

class CVariableBank;

// A non-owning handle on whatever draws the random numbers (15-bit values, like the C run-time
// the scripts were written against). Cheap to copy; call only while the referenced object lives.
class RandomSource {
 public:
  using Fn = int (*)(void* context);
  RandomSource() = default;
  RandomSource(Fn fn, void* context) : fn_(fn), context_(context) {}
  // Wraps any object callable as `int()` (a lambda, a generator with operator()).
  template <class F>
  static RandomSource Of(F& f) {
    return RandomSource([](void* c) { return static_cast<int>((*static_cast<F*>(c))()); }, &f);
  }
  // 0 when no generator is attached.
  int operator()() const { return fn_ ? fn_(context_) : 0; }
  explicit operator bool() const { return fn_ != nullptr; }

 private:
  Fn fn_ = nullptr;
  void* context_ = nullptr;
};

namespace value_operand {
inline constexpr uint32_t kVariableBit = 0x80000000u;
inline constexpr uint32_t kRandomBit = 0x40000000u;
inline constexpr uint32_t kNumberMask = 0x3FFFFFFFu;
inline constexpr int32_t kMin = -(1 << 29);     // smallest number the low 30 bits hold
inline constexpr int32_t kMax = (1 << 29) - 1;  // largest

// The low 30 bits as a signed number.
constexpr int32_t Number(uint32_t raw) {
  uint32_t v = raw & kNumberMask;
  if (v & 0x20000000u) v |= 0xC0000000u;
  return static_cast<int32_t>(v);
}
// Builds an operand word; false when the number does not fit 30 bits (out is then untouched).
inline bool Encode(int32_t number, bool variable, bool random, uint32_t& out) {
  if (number < kMin || number > kMax) return false;
  out = (static_cast<uint32_t>(number) & kNumberMask) | (variable ? kVariableBit : 0u) |
        (random ? kRandomBit : 0u);
  return true;
}
}  // namespace value_operand

// Full decoding: the number; read through the variable bank when bit 31 is set (an index outside
// the bank, or no bank, gives 0); then, when bit 30 is set and the result is not 0, a random
// number between 0 and it (exclusive, with its sign). No draw happens for a result of 0.
int32_t DecodeValueOperand(uint32_t raw, const CVariableBank* variables, RandomSource random);
