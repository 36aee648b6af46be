/*
 * Turns the raw bytes of a scenario into labels and plain code, or into a status with messages for
 * the player. The layers come off in order, whole-file keystream, header, per-byte transform,
 * label table, since each can be read only after the one before. Checks sit between these steps,
 * and the output is written once they have all passed.
 */
#include "script/script_file.h"

#include "core/byte_io.h"
#include "script/script_descrambler.h"

namespace {

ScriptFileResult Fail(ScriptFileStatus status, std::string_view fileName) {
  ScriptFileResult r;
  r.status = status;
  r.messages.push_back({CScriptFile::LoadFailedText(fileName), false});
  return r;
}

// Decode ignores what UnapplyKind returns, so these tags must match the ones that function
// handles; otherwise still-transformed bytes would be taken for labels and code.
bool KnownKind(uint16_t kind) {
  return kind == static_cast<uint16_t>(ScriptKind::Xor) || kind == static_cast<uint16_t>(ScriptKind::Rotate) ||
         kind == static_cast<uint16_t>(ScriptKind::Invert);
}

}  // namespace

std::string CScriptFile::LoadFailedText(std::string_view fileName) {
  std::string text(fileName);
  text += " の読み込みに失敗しました。";
  return text;
}

ScriptFileResult CScriptFile::Decode(std::string_view fileName, std::vector<uint8_t> bytes, ScriptFile& out) {
  // The header is read before anything else is trusted; a file shorter than it has nothing to
  // check against.
  if (bytes.size() < kHeaderSize) return Fail(ScriptFileStatus::TooShort, fileName);

  size_t size = bytes.size();
  const bool scrambled = CScriptDescrambler::HasTrailer(bytes.data(), size);
  if (!DescrambleScript(nullptr, bytes.data(), size)) {
    ScriptFileResult r;
    r.status = ScriptFileStatus::Refused;
    r.messages.push_back({"无法执行此剧本。", true});
    return r;
  }
  if (scrambled) {
    size -= CScriptDescrambler::kTrailerSize;  // the trailer is no part of the script
    // A scrambled file needs at least 28 bytes: one of 20 leaves 4, too few for the header.
    if (size < kHeaderSize) return Fail(ScriptFileStatus::TooShort, fileName);
  }

  ByteReader header(bytes.data(), kHeaderSize);
  const uint32_t codeOffset = header.u32();
  const uint16_t kind = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  const uint8_t key = bytes[6];
  header.seek(8);
  const uint32_t messageCount = header.u32();

  if (kind == static_cast<uint16_t>(ScriptKind::Debug)) {
    ScriptFileResult r = Fail(ScriptFileStatus::DebugKind, fileName);
    r.messages.insert(r.messages.begin(), {"无法执行调试模式的剧本。", true});
    return r;
  }
  if (!KnownKind(kind)) return Fail(ScriptFileStatus::UnknownKind, fileName);
  CScriptDescrambler::UnapplyKind(kind, key, bytes.data() + kHeaderSize, size - kHeaderSize);

  // The lower bound has to hold before the unsigned subtraction means anything. Offset 20 means
  // two labels, 22 is refused, and an offset equal to size gives empty code.
  if (codeOffset < kHeaderSize || codeOffset > size || (codeOffset - kHeaderSize) % 4 != 0)
    return Fail(ScriptFileStatus::BadCodeOffset, fileName);
  // CReadMessageIndex::Register refuses counts above the same 1 << 20, so the two limits must
  // change together.
  if (messageCount > kMaxMessages) return Fail(ScriptFileStatus::TooManyMessages, fileName);

  const size_t codeSize = size - codeOffset;
  const size_t labelCount = (codeOffset - kHeaderSize) / 4;
  std::vector<uint32_t> labels(labelCount);
  ByteReader table(bytes.data() + kHeaderSize, codeOffset - kHeaderSize);
  for (size_t i = 0; i < labelCount; ++i) {
    labels[i] = table.u32();
    // A label may stand at the very end (nothing follows it); anything beyond is damage.
    if (labels[i] > codeSize) return Fail(ScriptFileStatus::BadLabel, fileName);
  }

  out.codeOffset = codeOffset;
  out.kind = kind;
  out.key = key;
  out.messageCount = messageCount;
  out.wholeFileScrambled = scrambled;
  out.labels = std::move(labels);
  out.code.assign(bytes.begin() + static_cast<std::ptrdiff_t>(codeOffset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(size));
  return {};
}
