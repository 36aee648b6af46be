#pragma once
// The byte-level half of loading a scenario: header, whole-file keystream, kind tag and its
// per-byte transform, label table and code, every offset checked. The interpreter reads the file
// through its data set, hands the bytes here, and shows the messages of a failure (in order) as
// message boxes before setting its stop flag.
//
// File layout (after the whole-file layer):
//   0  u32 code offset H (12 <= H <= end of data, H - 12 a multiple of 4)
//   4  u8 x 2 kind tag (big-endian), 6 u8 key byte, 7 unused
//   8  u32 message count
//   12 (H - 12) / 4 x u32 label offsets, counted from the code start
//   H  code, to the end of the data (a whole-file trailer is not part of the code)

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ScriptFileStatus {
  Ok,
  TooShort,         // shorter than its 12-byte header
  Refused,          // the descrambler refused the file
  DebugKind,        // a debug-build script
  UnknownKind,      // any other kind tag
  BadCodeOffset,    // code offset below 12, past the data, or not on a label boundary
  BadLabel,         // a label beyond the code
  TooManyMessages,  // message count beyond what the read-message index accepts
};

struct ScriptFileMessage {
  std::string text;  // UTF-8
  bool errorIcon = false;
};

struct ScriptFile {
  uint32_t codeOffset = 0;
  uint16_t kind = 0;
  uint8_t key = 0;
  uint32_t messageCount = 0;
  bool wholeFileScrambled = false;
  std::vector<uint32_t> labels;  // offsets from the code start, each below code.size()
  std::vector<uint8_t> code;     // plain code bytes
};

struct ScriptFileResult {
  ScriptFileStatus status = ScriptFileStatus::Ok;
  // What the player is shown, in order: empty on success.
  std::vector<ScriptFileMessage> messages;
  bool ok() const { return status == ScriptFileStatus::Ok; }
};

class CScriptFile {
 public:
  static constexpr size_t kHeaderSize = 12;
  static constexpr uint32_t kMaxMessages = 1u << 20;

  // Decodes a file's bytes (consumed: the transforms run in place). `fileName` (with its
  // extension) fills the failure message. `out` is filled only on success.
  static ScriptFileResult Decode(std::string_view fileName, std::vector<uint8_t> bytes, ScriptFile& out);

  // The failure message of a load ("%s の読み込みに失敗しました。" with the name), also used by
  // the interpreter when the file is missing from its data set.
  static std::string LoadFailedText(std::string_view fileName);
};
