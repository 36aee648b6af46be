#include "script/value_operand.h"

#include "script/variable_bank.h"

int32_t DecodeValueOperand(uint32_t raw, const CVariableBank* variables, RandomSource random) {
  int32_t value = value_operand::Number(raw);
  if (raw & value_operand::kVariableBit) value = variables ? variables->Get(value) : 0;
  if ((raw & value_operand::kRandomBit) && value != 0) {
    // The generator gives 15-bit values; a negative draw from a foreign generator is folded so
    // that the remainder keeps its documented range.
    int32_t r = random() & 0x7FFFFFFF;
    // Truncating remainder: 0 .. v - 1 for v > 0; for v < 0, r % v is 0 .. |v| - 1 and the
    // negation gives 0 down to v + 1. Neither step can overflow (r is never negative).
    value = value > 0 ? r % value : -(r % value);
  }
  return value;
}
