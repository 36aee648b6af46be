/*
 * Checks how a packed 32-bit operand becomes an integer: two flag bits above a signed 30-bit
 * number, which stands for itself, names a variable or bounds a random draw. Decoding goes through
 * a variable bank with scripted draws, so both the result and the number of draws are fixed.
 * Encoding is checked by exact bits, by refusals and by round trips.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "script/value_operand.h"
#include "script/variable_bank.h"

namespace {

// Hands out the given draws in order and counts them.
struct ScriptedRandom {
  std::vector<int> draws;
  size_t used = 0;
  // The count rises just while draws remain, so rows that must draw nothing for a zero bound still
  // supply one.
  int operator()() { return used < draws.size() ? draws[used++] : 0; }
};

// Masking keeps a negative's high bits out of the two flags: -3 becomes 0x3FFFFFFD.
uint32_t Num(int32_t n) { return static_cast<uint32_t>(n) & value_operand::kNumberMask; }

TEST(ValueOperand, Decoding) {
  const uint32_t V = value_operand::kVariableBit;
  const uint32_t R = value_operand::kRandomBit;
  struct Case {
    const char* what;
    uint32_t raw;
    int bankSize;  // variable i holds 10 * i, except variable 7 which holds INT_MIN
    std::vector<int> draws;
    int32_t expected;
    size_t drawsUsed;
  };
  // The remainder takes the bound's sign: bound 6 with draw 20 gives 2, bound -5 with draw 7 gives
  // -2.
  const Case cases[] = {
      {"immediate", 5, 8, {}, 5, 0},
      {"negative immediate", Num(-3), 8, {}, -3, 0},
      {"bit 29 alone sign-extends", 0x20000005u, 8, {}, -536870907, 0},
      {"variable", V | 3, 8, {}, 30, 0},
      {"variable past the bank", V | 3, 3, {}, 0, 0},
      {"negative variable index", V | Num(-1), 8, {}, 0, 0},
      {"random of 0 draws nothing", R | 0, 8, {99}, 0, 0},
      {"random below a positive value", R | 6, 8, {20}, 2, 1},
      {"random of a negative value", R | Num(-5), 8, {7}, -2, 1},
      {"random of -5 at the top draw", R | Num(-5), 8, {32767}, -2, 1},
      {"random below a variable", V | R | 3, 8, {13}, 13 % 30, 1},
      {"random of an unset variable", V | R | 0, 8, {13}, 0, 0},
      {"random of the minimum integer", V | R | 7, 8, {5}, -5, 1},
  };
  for (const Case& c : cases) {
    CVariableBank bank;
    bank.Resize(c.bankSize);
    for (int i = 0; i < c.bankSize; ++i) bank.Set(i, i == 7 ? INT_MIN : 10 * i);
    ScriptedRandom random{c.draws};
    EXPECT_EQ(bank.DecodeOperand(c.raw, RandomSource::Of(random)), c.expected) << c.what;
    EXPECT_EQ(random.used, c.drawsUsed) << c.what;
  }
  // A negative random value stays within v + 1 .. 0 for every draw.
  for (int draw = 0; draw < 32768; draw += 97) {
    ScriptedRandom random{{draw}};
    int32_t v = DecodeValueOperand(R | Num(-5), nullptr, RandomSource::Of(random));
    EXPECT_LE(v, 0);
    EXPECT_GE(v, -4);
  }
  EXPECT_EQ(DecodeValueOperand(V | 1, nullptr, RandomSource()), 0);  // no bank
}

TEST(ValueOperand, Encoding) {
  uint32_t raw = 0;
  EXPECT_TRUE(value_operand::Encode(-1, false, false, raw));
  EXPECT_EQ(raw, 0x3FFFFFFFu);
  EXPECT_TRUE(value_operand::Encode(12, true, true, raw));
  EXPECT_EQ(raw, 0xC000000Cu);
  // 1 << 29 is one above the largest signed 30-bit number, and the next line is one below the
  // smallest.
  EXPECT_FALSE(value_operand::Encode(1 << 29, false, false, raw));
  EXPECT_FALSE(value_operand::Encode(-(1 << 29) - 1, false, false, raw));
  for (int32_t n : {0, 1, -1, value_operand::kMin, value_operand::kMax}) {
    ASSERT_TRUE(value_operand::Encode(n, false, false, raw));
    EXPECT_EQ(value_operand::Number(raw), n);
  }
}

}  // namespace
