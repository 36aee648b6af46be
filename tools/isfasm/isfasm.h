#pragma once
// The scenario assembler: turns the readable scenario text (tools/isfasm/README.md) into a ".isf"
// file, with the header, the label table, the per-byte transform of its kind and optionally the
// whole-file keystream.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace isfasm {

struct Options {
  // Override the text's .kind / .scramble directives (tests run one text through every form).
  std::optional<uint16_t> kind;  // a ScriptKind value (any 16-bit tag is written as given)
  std::optional<uint8_t> key;
  std::optional<bool> scramble;
};

struct Error {
  int line = 0;  // 1-based; 0 for errors of the whole text
  std::string message;
};

struct Result {
  std::vector<uint8_t> file;  // the ".isf" bytes; empty when errors occurred
  std::vector<Error> errors;
  // What was assembled, for tests and listings.
  std::vector<uint8_t> code;           // plain code
  std::vector<uint32_t> labelOffsets;  // by label number
  std::vector<std::string> labelNames; // by label number
  uint32_t messageCount = 0;
  uint16_t kind = 0;
  uint8_t key = 0;
  bool scrambled = false;
  bool ok() const { return errors.empty(); }
  // "name:line: message" lines, one per error.
  std::string ErrorText(std::string_view sourceName) const;
};

Result Assemble(std::string_view source, const Options& options = {});

// Reads `inPath`, writes `outPath`; on failure `errors` holds the messages (the output is not
// written, and a previous output is left as it was).
bool AssembleFile(const std::string& inPath, const std::string& outPath, std::string& errors,
                  const Options& options = {});

}  // namespace isfasm
