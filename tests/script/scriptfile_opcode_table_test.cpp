#include <gtest/gtest.h>

#include <set>

#include "script/opcode_table.h"

namespace {

TEST(OpcodeTable, HandledAndUnhandledOpcodes) {
  // The values without a handler: they complete at once and execution goes on after them.
  std::set<int> unhandled = {11, 12, 13, 14, 15, 25, 29, 30, 31, 47, 61, 62, 63, 77, 78, 79, 143, 178, 216, 217, 246, 254};
  for (int v = 106; v <= 110; ++v) unhandled.insert(v);
  for (int v = 147; v <= 158; ++v) unhandled.insert(v);
  for (int v = 168; v <= 172; ++v) unhandled.insert(v);
  for (int v = 181; v <= 187; ++v) unhandled.insert(v);
  for (int v = 192; v <= 213; ++v) unhandled.insert(v);
  for (int v = 219; v <= 223; ++v) unhandled.insert(v);
  for (int v = 236; v <= 238; ++v) unhandled.insert(v);
  ASSERT_EQ(unhandled.size(), 81u);
  EXPECT_EQ(AllOpcodes().size(), static_cast<size_t>(kHandledOpcodeCount));
  for (int op = 0; op < 256; ++op) {
    const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(op));
    EXPECT_EQ(info == nullptr, unhandled.count(op) == 1) << op;
    if (!info) continue;
    EXPECT_EQ(info->opcode, op);
    EXPECT_EQ(info->name.substr(0, 2), "Op");
    EXPECT_EQ(FindOpcodeByMnemonic(info->mnemonic), info);
    // Only a tail or a compound form may stand last; nothing follows a tail.
    for (size_t i = 0; i + 1 < info->operands.size(); ++i)
      EXPECT_NE(info->operands[i].kind, OperandKind::Tail) << info->name;
  }
  EXPECT_EQ(FindOpcodeByMnemonic("setvariable")->opcode, OpSetVariable);
  EXPECT_EQ(FindOpcodeByMnemonic("OPSETVARIABLE")->opcode, OpSetVariable);
  EXPECT_EQ(FindOpcodeByMnemonic("Nothing"), nullptr);
  EXPECT_EQ(FindOpcode(OpSetWindowColours)->operands.size(), 19u);
}

TEST(OpcodeTable, HeadsAndTypeValues) {
  const uint8_t code[] = {65, 8, 37, 0x81, 0x04, 9};
  uint8_t op;
  uint32_t length;
  int head;
  ASSERT_TRUE(DecodeInstructionHead(code, sizeof code, 0, op, length, head));
  EXPECT_EQ(op, 65);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(head, 2);
  ASSERT_TRUE(DecodeInstructionHead(code, sizeof code, 2, op, length, head));
  EXPECT_EQ(length, 260u);
  EXPECT_EQ(head, 3);
  EXPECT_FALSE(DecodeInstructionHead(code, 4, 2, op, length, head));  // the third byte is missing
  EXPECT_FALSE(DecodeInstructionHead(code, sizeof code, 5, op, length, head));
  EXPECT_EQ(HeadSizeFor(127), 2);
  EXPECT_EQ(HeadSizeFor(128), 3);

  // The transition command's case for types 1..29 (type 0 and types above 29: case 6), and the
  // extra values of each case: 0 copy, 1 plain transition, 2 two parameters, 3 and 4 an opacity,
  // 5 four parameters, 6 copy.
  const int kCase[30] = {6, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 3, 4, 6, 6, 1, 1, 1, 1, 5, 5};
  const int kExtra[7] = {0, 0, 2, 1, 1, 4, 0};
  for (int type = 0; type < 256; ++type) {
    const int c = type < 30 ? kCase[type] : 6;
    const auto t = static_cast<uint8_t>(type);
    EXPECT_EQ(TypeValueCount(OpTransition, t), kExtra[c]) << type;
    // The transitions with a music fade take the parameters but no opacity.
    const int withMusic = c == 3 || c == 4 ? 0 : kExtra[c];
    EXPECT_EQ(TypeValueCount(OpTransitionWithBgmFadeIn, t), withMusic) << type;
    EXPECT_EQ(TypeValueCount(OpTransitionWithBgmFadeOut, t), withMusic) << type;
  }
  EXPECT_EQ(TypeValueCount(OpShowPage, 16), 0);
}

}  // namespace
