/*
 * Runs script text through the assembler and decodes the resulting file, then compares labels,
 * code, kind and message count with what the assembler reported. Hand-built files check the loader
 * separately, so a mistake shared by assembler and loader cannot hide. A file is a 12-byte header,
 * a table of 4-byte label offsets, then the code, with an optional trailer when the whole file is
 * scrambled. Failed decodes must report a status and messages and leave the output untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_io.h"
#include "script/script_descrambler.h"
#include "script/script_file.h"
#include "tools/isfasm/isfasm.h"

namespace {

// The message id 7 in ShowMessage is what makes the expected messageCount 8 below.
const char kLoopText[] = R"(
; two labels, a short and two long instructions, and a message text
start:
    SetVariable 1, 0
loop: IncVariable 1
    IfChain var[1] < 10, goto loop
    ShowMessage 7, 0, "Hello", 0
    SetWindowString 0, 1, "%s", 0
    Gosub start
    EndGame
)";

std::string Fill(size_t n) { return std::string(n, 'x'); }

// Takes the bytes by value and moves them into Decode, so the caller's own vector is still intact
// for later comparisons.
ScriptFileResult DecodeBytes(std::vector<uint8_t> bytes, ScriptFile& out) {
  return CScriptFile::Decode("TEST.isf", std::move(bytes), out);
}

TEST(ScriptFile, RoundTripThroughEveryTransformAndTheKeystream) {
  // A tail long enough for the 3-byte head.
  std::string text = std::string(kLoopText) + "    SetWindowString 0, 2, \"" + Fill(300) + "\"\n";
  struct Form {
    uint16_t kind;
    uint8_t key;
  };
  // Key 0 leaves XOR code as it is, so the second entry is the one that proves the key is read
  // from the file and applied.
  const Form forms[] = {{static_cast<uint16_t>(ScriptKind::Xor), 0},
                        {static_cast<uint16_t>(ScriptKind::Xor), 0x5A},
                        {static_cast<uint16_t>(ScriptKind::Rotate), 0},
                        {static_cast<uint16_t>(ScriptKind::Invert), 0}};
  for (const Form& form : forms) {
    for (bool scramble : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << form.kind << " key " << int(form.key) << " scramble " << scramble);
      isfasm::Options options;
      options.kind = form.kind;
      options.key = form.key;
      options.scramble = scramble;
      isfasm::Result asmResult = isfasm::Assemble(text, options);
      ASSERT_TRUE(asmResult.ok()) << asmResult.ErrorText("text");
      // The trailer must be there exactly when scrambling was asked for, because the loader has
      // nothing else in these options to go by.
      EXPECT_EQ(CScriptDescrambler::HasTrailer(asmResult.file.data(), asmResult.file.size()), scramble);

      ScriptFile file;
      ScriptFileResult r = DecodeBytes(asmResult.file, file);
      ASSERT_TRUE(r.ok()) << static_cast<int>(r.status);
      EXPECT_TRUE(r.messages.empty());
      EXPECT_EQ(file.kind, form.kind);
      EXPECT_EQ(file.wholeFileScrambled, scramble);
      EXPECT_EQ(file.messageCount, 8u);  // the highest message id + 1
      EXPECT_EQ(file.labels, asmResult.labelOffsets);
      EXPECT_EQ(file.code, asmResult.code);
    }
  }
}

TEST(ScriptFile, HeadsOfTwoAndThreeBytes) {
  // SetWindowString's head + 2 operand bytes + the text: L = 4 + n (2-byte head) or 5 + n.
  struct Case {
    // 123 characters give 4 + 123 = 127, the largest length a single byte holds. One more would
    // make 128, which needs the 3-byte head, and that extra byte makes it 129. 255 gives 260 =
    // 0x104, stored as 0x81, 0x04.
    size_t textBytes;
    std::vector<uint8_t> head;
  };
  const Case cases[] = {{123, {37, 127}}, {124, {37, 0x80, 129}}, {255, {37, 0x81, 4}}};
  for (const Case& c : cases) {
    isfasm::Result r = isfasm::Assemble("SetWindowString 0, 1, \"" + Fill(c.textBytes) + "\"");
    ASSERT_TRUE(r.ok()) << r.ErrorText("text");
    ASSERT_GE(r.code.size(), c.head.size());
    EXPECT_EQ(std::vector<uint8_t>(r.code.begin(), r.code.begin() + static_cast<long>(c.head.size())), c.head);
    // In the long form the top bit of the second byte is a marker. The other seven bits are the
    // high part of the length: 0x81, 0x04 gives (1 << 8) | 4 = 260.
    uint32_t length = c.head.size() == 2 ? c.head[1] : ((c.head[1] & 0x7Fu) << 8) | c.head[2];
    EXPECT_EQ(r.code.size(), length) << "the length counts the whole instruction";
  }
}

// Builds a plain file (kind XOR, key 0) by hand, so the loader is checked apart from the
// assembler.
std::vector<uint8_t> Plain(uint32_t codeOffset, std::vector<uint32_t> labels, std::vector<uint8_t> code,
                           uint16_t kind = 0x89CE, uint32_t messages = 0) {
  // The code offset is written as given and not worked out from the labels, so a test can make it
  // wrong. The kind goes high byte first, unlike the little-endian 32-bit fields around it.
  ByteWriter w;
  w.u32(codeOffset);
  w.u8(static_cast<uint8_t>(kind >> 8));
  w.u8(static_cast<uint8_t>(kind));
  w.u8(0);
  w.u8(0);
  w.u32(messages);
  for (uint32_t l : labels) w.u32(l);
  w.bytes(code.data(), code.size());
  return w.bytes();
}

TEST(ScriptFile, LabelTableAndCodeStart) {
  ScriptFile file;
  // The file stores no label count; it follows from the code offset. Here (20 - 12) / 4 = 2
  // labels.
  ASSERT_TRUE(DecodeBytes(Plain(20, {0, 2}, {6, 2, 0, 2}), file).ok());
  EXPECT_EQ(file.labels, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(file.code, (std::vector<uint8_t>{6, 2, 0, 2}));
  // A label may mark the very end of the code.
  ASSERT_TRUE(DecodeBytes(Plain(16, {4}, {6, 2, 0, 2}), file).ok());
}

TEST(ScriptFile, BadInputFailsWithItsMessages) {
  const std::string loadFailed = "TEST.isf の読み込みに失敗しました。";
  std::vector<uint8_t> trailerOnly(CScriptDescrambler::Trailer(),
                                   CScriptDescrambler::Trailer() + CScriptDescrambler::kTrailerSize);
  // With its trailer this is longer than a header, but 11 bytes remain once the trailer is taken
  // off, one short of 12. The length check therefore has to count the data without the trailer.
  std::vector<uint8_t> shortScrambled(11, 0);
  shortScrambled.insert(shortScrambled.end(), trailerOnly.begin(), trailerOnly.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ScriptFileStatus status;
  };
  // Offset 14 leaves two bytes after the header, half a label. Label 5 is one past the end of four
  // code bytes, where label 4 would still be accepted.
  const Case cases[] = {
      {"9 bytes", std::vector<uint8_t>(9, 0), ScriptFileStatus::TooShort},
      {"11 bytes, shorter than the header", std::vector<uint8_t>(11, 0), ScriptFileStatus::TooShort},
      {"only a trailer", trailerOnly, ScriptFileStatus::TooShort},
      {"a trailer after 11 bytes", shortScrambled, ScriptFileStatus::TooShort},
      {"code offset below the header", Plain(8, {}, {0, 2, 0, 2}), ScriptFileStatus::BadCodeOffset},
      {"code offset past the end", Plain(400, {}, {0, 2}), ScriptFileStatus::BadCodeOffset},
      {"code offset inside a label", Plain(14, {}, {0, 2, 0, 2}), ScriptFileStatus::BadCodeOffset},
      {"label beyond the code", Plain(16, {5}, {0, 2, 0, 2}), ScriptFileStatus::BadLabel},
      {"huge label", Plain(16, {0xFFFFFFF0u}, {0, 2}), ScriptFileStatus::BadLabel},
      {"unknown kind", Plain(12, {}, {0, 2}, 0x1234), ScriptFileStatus::UnknownKind},
      {"huge message count", Plain(12, {}, {0, 2}, 0x89CE, 0xFFFFFFFFu), ScriptFileStatus::TooManyMessages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptFile file;
    // A marker value, so that a decode which clears or partly fills the output before failing is
    // noticed.
    file.code = {42};
    ScriptFileResult r = DecodeBytes(c.bytes, file);
    EXPECT_EQ(r.status, c.status);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, loadFailed);
    EXPECT_FALSE(r.messages[0].errorIcon);
    EXPECT_EQ(file.code, std::vector<uint8_t>{42}) << "a failed decode leaves the output alone";
  }
}

TEST(ScriptFile, DebugKindShowsBothBoxes) {
  isfasm::Result a = isfasm::Assemble(".kind debug\nEndGame\n");
  ASSERT_TRUE(a.ok()) << a.ErrorText("text");
  ScriptFile file;
  ScriptFileResult r = DecodeBytes(a.file, file);
  EXPECT_EQ(r.status, ScriptFileStatus::DebugKind);
  // Has to stop the test on a wrong count, since both entries are indexed below. The order matters
  // too: the specific error comes before the general load failure.
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0].text, "无法执行调试模式的剧本。");
  EXPECT_TRUE(r.messages[0].errorIcon);
  EXPECT_EQ(r.messages[1].text, "TEST.isf の読み込みに失敗しました。");
  EXPECT_FALSE(r.messages[1].errorIcon);
}

TEST(ScriptFile, XorWithKeyZeroIsStoredPlain) {
  isfasm::Result a = isfasm::Assemble(".kind xor 0\nSetVariable 1, 2\n");
  ASSERT_TRUE(a.ok());
  // The text has no labels, so the code starts right after the 12-byte header; each label would
  // move it by 4.
  std::vector<uint8_t> code(a.file.begin() + 12, a.file.end());
  EXPECT_EQ(code, a.code);
}

}  // namespace
