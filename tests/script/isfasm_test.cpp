/*
 * Assembles short source texts and compares the resulting code bytes, labels, header fields and
 * message counts, or the first error, with values written out by hand. Plain instructions come
 * first, then labels and the header, a sweep over the opcode table, the two kinds of text program,
 * and last the faults. The tests share no state: each one calls isfasm::Assemble afresh, most of
 * the byte tables through one small helper. The tables fix the encoding itself, so a changed byte
 * here means that existing scripts would read differently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/opcode_table.h"
#include "tools/isfasm/isfasm.h"

namespace {

// Returns the code alone, without the header and label table. The check is an EXPECT because the
// fatal ASSERT form cannot be used in a function that returns a value; after a failure the
// caller's comparison still runs.
std::vector<uint8_t> Code(const std::string& text) {
  isfasm::Result r = isfasm::Assemble(text);
  EXPECT_TRUE(r.ok()) << r.ErrorText("text");
  return r.code;
}

using Bytes = std::vector<uint8_t>;

TEST(Isfasm, Encodings) {
  struct Case {
    const char* text;
    Bytes code;
  };
  // Each instruction is its opcode, its whole length in bytes, then the operands with the low byte
  // first. A value keeps its kind in the top two bits: var[12] is 0x8000000C, rand(6) is
  // 0x40000006, and both bits together mean rand(var[3]). A name of 13 characters fills its field
  // and gets no closing NUL, while START gets one. Calculation terms are stored flat as an
  // operator byte and a value, in written order without precedence. After a condition, one byte
  // tells what follows: 2 another condition, 0 a goto, 1 a set, 0xFF nothing.
  const Case cases[] = {
      {"SetVariable 5, 10", {65, 8, 5, 0, 10, 0, 0, 0}},
      {"setvariable 5, -3", {65, 8, 5, 0, 0xFD, 0xFF, 0xFF, 0x3F}},  // mnemonics ignore case; 30-bit numbers
      {"OpSetVariable 1, var[12]", {65, 8, 1, 0, 12, 0, 0, 0x80}},
      {"SetVariable 1, rand(6)", {65, 8, 1, 0, 6, 0, 0, 0x40}},
      {"SetVariable 1, rand(var[3])", {65, 8, 1, 0, 3, 0, 0, 0xC0}},
      {"SetVariable 1, raw(0x20000005)", {65, 8, 1, 0, 5, 0, 0, 0x20}},
      {".define SCORE 9\nSetVariable SCORE, var[SCORE]", {65, 8, 9, 0, 9, 0, 0, 0x80}},
      {"SetVariable 1, ';' ; a character literal is neither a comment nor a separator", {65, 8, 1, 0, ';', 0, 0, 0}},
      {"SetVariable ',', 2", {65, 8, ',', 0, 2, 0, 0, 0}},
      {"EndGame", {0, 2}},
      {"JumpScript \"ABCDEFGHI.isf\"", {1, 15, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', '.', 'i', 's', 'f'}},
      {"JumpScript START", {1, 8, 'S', 'T', 'A', 'R', 'T', 0}},
      {"ShellOpen \"a\\tb\\x41\"", {10, 7, 'a', '\t', 'b', 'A', 0}},
      {"op 11, {1, 2, w:3}, {}", {11, 6, 1, 2, 3, 0}},
      {"op 11, 1, w:2, \"ab\", d:-1", {11, 11, 1, 2, 0, 'a', 'b', 0xFF, 0xFF, 0xFF, 0xFF}},
      {"CalcVariable 3, 2 + 3 * 4",
       {68, 20, 3, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 2, 4, 0, 0, 0, 0xFF}},
      {"CalcVariable 3, - 7 % var[1]", {68, 15, 3, 0, 1, 7, 0, 0, 0, 4, 1, 0, 0, 0x80, 0xFF}},
      {"a: SwitchGoto var[0], a, b\nb:", {7, 11, 0, 0, 0, 0x80, 2, 0, 0, 1, 0}},
      {"IfChain var[1] >= 5, 2 != 3, set 7 = 1",
       {71, 28, 1, 0, 0, 0x80, 4, 5, 0, 0, 0, 2, 2, 0, 0, 0, 5, 3, 0, 0, 0, 1, 7, 0, 1, 0, 0, 0}},
      {"x: IfChain 1 == 1, goto x", {71, 14, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"IfChain 1 < 2", {71, 12, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0xFF}},
      {"SetVoiceList 2, \"v1\", \"v22\"", {215, 15, 2, 0, 0, 0, 2, 0, 'v', '1', 0, 'v', '2', '2', 0}},
      {"LoadMessageWindow 0, 0, \"A\"", {33, 6, 0, 0, 'A', 0}},
      {"LoadMessageWindow 0, 0, \"A\", \"B\"", {33, 9, 0, 0, 'A', 0, 'B', 0, 0}},  // an empty third name
      {"LoadMessageWindow 0, 0, \"A\", \"B\", \"C\"", {33, 10, 0, 0, 'A', 0, 'B', 0, 'C', 0}},
      {"Transition 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10",
       {87, 43, 15, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0,
        9, 0, 0, 0, 10, 0, 0, 0}},
      {"SaveDataCommand 3, 3, var[4]", {239, 8, 3, 3, 4, 0, 0, 0x80}},
      {"SaveDataCommand 8, 1, \"P\"", {239, 11, 8, 1, 0, 0, 0, 1, 0, 'P', 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.text), c.code) << c.text;
}

// Jumps hold the index of a label, not its offset: "Goto last" stores 2, and the label table maps
// index 2 to offset 8. The index follows the order of definition, so a forward jump can be
// resolved only after the later labels are known.
TEST(Isfasm, LabelsAndHeader) {
  isfasm::Result r = isfasm::Assemble(
      "  .messages 40\n.kind rotate\nfirst:\n  Goto last ; forward\nmiddle: Goto first\nlast:\n  Return\n");
  ASSERT_TRUE(r.ok()) << r.ErrorText("text");
  EXPECT_EQ(r.labelNames, (std::vector<std::string>{"first", "middle", "last"}));
  EXPECT_EQ(r.labelOffsets, (std::vector<uint32_t>{0, 4, 8}));
  EXPECT_EQ(r.code, (Bytes{4, 4, 2, 0, 4, 4, 0, 0, 6, 2}));
  EXPECT_EQ(r.messageCount, 40u);
  ASSERT_GE(r.file.size(), 12u);
  EXPECT_EQ(r.file[0], 24);  // code offset 12 + 3 labels
  EXPECT_EQ(r.file[4], 0x95);
  EXPECT_EQ(r.file[5], 0x97);

  // Without .messages the count passes the highest message number (and never wraps to 0); the
  // items of a text program are no message numbers.
  const std::pair<const char*, uint32_t> counts[] = {
      {"EndGame", 0u},
      {"ShowMessage 5, 0, d:70000, 0\nShowMessage 2, 0, 0", 6u},
      {"ShowMessage 4294967295, 0, 0", 0xFFFFFFFFu},
  };
  for (const auto& [text, count] : counts) {
    isfasm::Result m = isfasm::Assemble(text);
    ASSERT_TRUE(m.ok()) << m.ErrorText("text");
    EXPECT_EQ(m.messageCount, count) << text;
  }
}

// Builds one instruction for each table entry from a sample operand per kind. A new operand kind
// needs a sample in the switch, otherwise it is left out of the text and the assembler sees too
// few operands.
TEST(Isfasm, EveryOpcodeHasAMnemonic) {
  for (const OpcodeInfo* info : AllOpcodes()) {
    std::string ops;
    for (const OperandSpec& o : info->operands) {
      std::string item;
      switch (o.kind) {
        case OperandKind::Byte: item = "1"; break;
        case OperandKind::Word: item = "2"; break;
        case OperandKind::Dword: item = "3"; break;
        case OperandKind::Value: item = "var[4]"; break;
        case OperandKind::Name13: item = "\"N13\""; break;
        case OperandKind::Name28: item = "\"N28\""; break;
        case OperandKind::Line: item = "\"line\""; break;
        case OperandKind::Tail: item = "\"tail\", 0"; break;
        case OperandKind::Label: item = "here"; break;
        case OperandKind::LabelList: item = "here, here"; break;
        case OperandKind::LineList: item = "\"a\", \"b\""; break;
        case OperandKind::CalcTerms: item = "1 + 2"; break;
        case OperandKind::Conditions: item = "1 == 1, goto here"; break;
        case OperandKind::Name28List: item = "\"more\""; break;
        case OperandKind::TypeValues: break;  // type 1 takes no extra values
        case OperandKind::SubCommand: item = "1, 2, 3"; break;
      }
      // A kind without sample text must not leave a comma behind, since an empty operand is an
      // error.
      if (item.empty()) continue;
      ops += ops.empty() ? " " : ", ";
      ops += item;
    }
    // The label stands on the instruction itself, so that the samples that jump to "here" have a
    // target.
    std::string text = "here: " + std::string(info->mnemonic) + ops;
    isfasm::Result r = isfasm::Assemble(text);
    ASSERT_TRUE(r.ok()) << text << "\n" << r.ErrorText("text");
    ASSERT_GE(r.code.size(), 2u);
    EXPECT_EQ(r.code[0], info->opcode) << text;
    // The length byte counts the opcode and itself, so for a single instruction it equals the size
    // of the whole code.
    EXPECT_EQ(r.code[1], r.code.size()) << text;
  }
}

// Text programs in readable items: the bytes of the message window's program codes, texts in
// code page 932, and the closing NUL that the show-message commands drop.
TEST(Isfasm, TextProgramsAreWrittenInTheWindowsCodes) {
  struct Case {
    const char* text;
    Bytes code;
  };
  // A text becomes a run: 0xFF, the bytes, a NUL. A line feed ends the run and becomes code 6, so
  // "a\nb" gives two runs with a 6 between, and "\n" alone gives just the 6 with no empty runs
  // around it. An empty text still writes an empty run. Omitted arguments of variable are written
  // as 0: variable(7) takes five bytes, as variable(300, 4, 1) does. A plain string at the end of
  // a choice item gets no NUL, but the one in AddLinkArea does, because further operands follow
  // it.
  const Case cases[] = {
      // あ is 82 A0; ソ is 83 5C, whose trail byte is no escape; a lone backslash is doubled.
      {"ShowMessage 1, 0, text \"あA\\\\ソ\"",
       {43, 17, 1, 0, 0, 0, 0, 0xFF, 0x82, 0xA0, 'A', 0x5C, 0x5C, 0x83, 0x5C, 0, 0}},
      {"ShowMessage 2, 3, text \"a\\nb\", wait, page, end",
       {43, 18, 2, 0, 0, 0, 3, 0xFF, 'a', 0, 6, 0xFF, 'b', 0, 2, 3, 5, 0}},
      {"ShowMessage 0, 0, text \"\"", {43, 10, 0, 0, 0, 0, 0, 0xFF, 0, 0}},
      {"ShowMessage 0, 0, text \"\\n\"", {43, 9, 0, 0, 0, 0, 0, 6, 0}},
      {"ShowVoiceOffText 1, string(3), typestring(255), variable(300, 4, 1), variable(7)",
       {44, 18, 1, 4, 3, 9, 255, 10, 0x2C, 0x01, 4, 1, 10, 7, 0, 0, 0, 0}},
      {"ShowVoiceOffText 0, face(12), voice \"V001\", colour(1, 255, 128, 0), color(0, 1, 2, 3)",
       {44, 25, 0, 17, 12, 0, 0, 0, 19, 'V', '0', '0', '1', 0, 1, 1, 255, 128, 0, 1, 0, 1, 2, 3, 0}},
      {"ShowMessage 1, 0, op(8, d:5), op(20), 7, 9", {43, 16, 1, 0, 0, 0, 0, 8, 5, 0, 0, 0, 20, 7, 9, 0}},
      // Raw bytes alone stand as written, the closing NUL included.
      {"ShowMessage 1, 0, 0xFF, \"Hi\", 0, 5, 0", {43, 13, 1, 0, 0, 0, 0, 0xFF, 'H', 'i', 0, 5, 0}},
      // Rows pass their whole rest: nothing is added.
      {"SetLineProgram 0, 2, text \"い\", wait", {214, 9, 0, 2, 0xFF, 0x82, 0xA2, 0, 2}},
      {"AddChoiceItem 0, 1, 0, 0, 10, 10, \"はい\"",
       {21, 24, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0x82, 0xCD, 0x82, 0xA2}},
      {"SetWindowString 2, 7, \"太郎\", 0x7F", {37, 9, 2, 7, 0x91, 0xBE, 0x98, 0x59, 0x7F}},
      {"AddLinkArea 1, 0, 0, 5, 5, \"いいえ\", 1, 2, 3, 4, 5, 6",
       {28, 50, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0x82, 0xA2, 0x82, 0xA2, 0x82, 0xA6, 0,
        1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.text), c.code) << c.text;

  // Each message is only a part of the expected error text, so the wording around it may change.
  // The emoji is valid UTF-8 and fails because the code page has no character for it; the \xFF
  // escape fails earlier, as a byte that is not UTF-8 at all.
  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      {"ShowMessage 0, 0, text \"ｱ\"", "half-width katakana"},
      {"ShowMessage 0, 0, text \"\\t\"", "control characters"},
      {"ShowMessage 0, 0, text \"\\xFF\"", "not UTF-8 text"},
      {"ShowMessage 0, 0, text \"😀\"", "not UTF-8 text that code page 932 can hold"},
      {"ShowMessage 0, 0, text hello", "write text \"...\""},
      {"ShowMessage 0, 0, wait now", "'wait' takes nothing"},
      {"ShowMessage 0, 0, voice \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\"", "not 30"},
      {"ShowMessage 0, 0, colour(1, 2, 3)", "write colour(which, red, green, blue)"},
      {"ShowMessage 0, 0, variable(70000)", "a variable index must be 0..65535"},
      {"AddChoiceItem 0, 1, 0, 0, 10, 10, \"\\x82\"", "not UTF-8 text"},
      {"SetWindowString 0, 1, \"\\x82\"", "not UTF-8 text"},
  };
  for (const auto& e : errors) {
    isfasm::Result r = isfasm::Assemble(e.text);
    // This has to be fatal: the next line reads errors[0], which does not exist if the text was
    // accepted.
    ASSERT_FALSE(r.ok()) << e.text;
    EXPECT_NE(r.errors[0].message.find(e.message), std::string::npos) << e.text << "\n got: " << r.errors[0].message;
  }
}

// Rich text in readable items: its own codes (colour without a number, the fixed advance, the
// variable's digits, pad and half-width bytes), runs as in messages, and nothing added at its end.
TEST(Isfasm, RichTextIsWrittenInItsCodes) {
  struct Case {
    const char* text;
    Bytes code;
  };
  // Here colour writes its code and three bytes, without the leading number that messages have,
  // and variable takes a third byte after the index, so variable(7) is six bytes long. In the
  // first case the last 0 comes from the written "end"; the second case has no "end" and stops at
  // 'B'.
  const Case cases[] = {
      {"DrawRichText 2, 10, 20, colour(255, 0, 1), text \"あA\", fixed, variable(300, 4, 1, 1), end",
       {91, 31, 2, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 1, 255, 0, 1, 0xFF, 0x82, 0xA0, 'A', 0, 2, 10, 0x2C, 0x01,
        4, 1, 1, 0}},
      {"DrawRichText 0, 0, 0, variable(7), op(7, 1), 0xFF, 'B'",
       {91, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 7, 0, 0, 0, 0, 7, 1, 0xFF, 'B'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.text), c.code) << c.text;

  // These items are valid in messages or nearly so: four colour arguments, a line feed inside a
  // text and "wait" are accepted there and must be refused here.
  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      {"DrawRichText 0, 0, 0, colour(1, 2, 3, 4)", "write colour(red, green, blue)"},
      {"DrawRichText 0, 0, 0, text \"a\\nb\"", "no line feed"},
      {"DrawRichText 0, 0, 0, variable(1, 2, 3, 4, 5)", "write variable(index[, digits[, pad[, halfwidth]]])"},
      {"DrawRichText 0, 0, 0, wait", "is not"},
  };
  for (const auto& e : errors) {
    isfasm::Result r = isfasm::Assemble(e.text);
    ASSERT_FALSE(r.ok()) << e.text;
    EXPECT_NE(r.errors[0].message.find(e.message), std::string::npos) << e.text << "\n got: " << r.errors[0].message;
  }
}

// Checks both where a fault is reported and what is said about it, since the line number is what
// leads a script writer to the place.
TEST(Isfasm, ErrorsNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"Frobnicate 1", 1, "unknown instruction 'Frobnicate'"},
      {"SetVariable 1, 2\n\n; comment\nSetVariable 5", 4, "operand 2 (value) is missing"},
      {"SetVariable 5, 1, 2", 1, "takes 2 operands, got 3"},
      {"Goto nowhere", 1, "undefined label 'nowhere'"},
      {"a:\nEndGame\na: EndGame", 3, "label 'a' is defined twice"},
      {"SetFlag 70000, 1", 1, "a word operand must be -32768..65535, not 70000"},
      {"SetVariable 1, 600000000", 1, "must be -536870912..536870911"},
      {"JumpScript \"ABCDEFGHIJKLMN\"", 1, "has 14 bytes; at most 13 fit"},
      {"ShellOpen \"abc", 1, "not closed"},
      {"ShellOpen \"a\\q\"", 1, "unknown escape \\q"},
      {"AskConfirm 1, \"\", 0", 1, "an empty text cannot stand before further operands"},
      {"CalcVariable 1, 2 +", 1, "ends with an operator"},
      {"CalcVariable 1, 2 3", 1, "expected an operator"},
      {"IfChain var[1] = 2", 1, "is not a condition"},
      {"IfChain goto x", 1, "at least one condition"},
      {".kind sideways", 1, "unknown kind 'sideways'"},
      {".kind xor 300", 1, "the XOR key must be 0..255"},
      {"SetWindowString 0, 0, 300", 1, "a byte must be -128..255"},
      {"op 300", 1, "the opcode must be 0..255"},
      {"SetVariable BOGUS, 1", 1, "'BOGUS' is not defined"},
      {"op 200, \"" "\xFF" "\"\nTransition 15, 1, 2, 3, 4, 5, 6, 7, 8, 9", 2,
       "type 15 takes 2 extra values"},
      {"SetVariable 1,, 2", 1, "an operand is empty"},
  };
  for (const Case& c : cases) {
    isfasm::Result r = isfasm::Assemble(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    // A failed assembly yields no file bytes at all, so a caller cannot write out a partial
    // script.
    EXPECT_TRUE(r.file.empty());
    EXPECT_EQ(r.errors[0].line, c.line) << c.text;
    EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos)
        << c.text << "\n got: " << r.errors[0].message;
  }
  isfasm::Result r = isfasm::Assemble("EndGame\nGoto x");
  EXPECT_EQ(r.ErrorText("start.txt"), "start.txt:2: undefined label 'x'\n");
}

}  // namespace
