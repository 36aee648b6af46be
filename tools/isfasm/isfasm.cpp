/*
 * Translates assembly text into a script file: a 12-byte header, a table of label offsets and the
 * encoded instructions. Assemble hands the source to an Assembler, whose Run reads the lines
 * twice: pass 1 collects labels, .define numbers and header settings, pass 2 encodes instructions,
 * so an operand may name a label defined further down. The operands of an instruction go into a
 * scratch body, and Emit puts opcode and length in front. Errors gather in the Result with their
 * line numbers; Finish builds and transforms the file when there are none. AssembleFile adds
 * reading the source and replacing the output.
 */
#include "tools/isfasm/isfasm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/byte_io.h"
#include "core/text_program.h"
#include "graphics/rich_text.h"
#include "platform/cp932.h"
#include "script/opcode_table.h"
#include "script/script_descrambler.h"
#include "script/value_operand.h"

namespace isfasm {
namespace {

// The result views the caller's characters, so it must not outlive them. The casts to unsigned
// char matter here and in the other character tests: a byte from 0x80 up is negative where char is
// signed, and the C character functions are undefined for such values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Works byte by byte and returns an owned copy; used where the source's case must not matter, such
// as directive names, value prefixes and program words.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The form a .define name must have: "loop_2" passes, "2loop" and the empty text do not.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  return std::all_of(s.begin(), s.end(), IsIdentChar);
}

// Skips a quoted string starting at s[i] == '"'; returns the index after its closing quote, or
// npos when it is not closed.
size_t SkipString(std::string_view s, size_t i) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      // Steps over the escaped character, so the quote in \" does not end the string. A backslash
      // at the very end runs past the text and gives npos.
      ++i;
    } else if (s[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// A character literal ('A') at s[i]: its bytes are never a comment or a separator.
bool IsCharLiteral(std::string_view s, size_t i) { return s[i] == '\'' && i + 2 < s.size() && s[i + 2] == '\''; }

// The line without its comment (";" or "//" outside a string or character literal).
std::string_view StripComment(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsCharLiteral(s, i)) {
      i += 2;
    } else if (s[i] == '"') {
      size_t e = SkipString(s, i);
      // An unclosed string keeps the whole line, semicolons included, so that the operand parser
      // still sees it and can report the missing quote.
      if (e == std::string_view::npos) return s;
      // The loop's ++i then lands on the first character after the closing quote.
      i = e - 1;
    } else if (s[i] == ';' || (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
      return s.substr(0, i);
    }
  }
  return s;
}

// Splits operands at commas that stand outside strings and brackets.
bool SplitOperands(std::string_view s, std::vector<std::string>& out, std::string& error) {
  out.clear();
  s = Trim(s);
  // No operands at all is valid; past this point an empty piece is an error.
  if (s.empty()) return true;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (IsCharLiteral(s, i)) {
      i += 2;
    } else if (c == '"') {
      size_t e = SkipString(s, i);
      if (e == std::string_view::npos) {
        error = "a string is not closed (missing \")";
        return false;
      }
      i = e - 1;
    } else if (c == '[' || c == '(' || c == '{') {
      // A comma inside brackets belongs to its operand: "variable(7, 2), 5" gives the two operands
      // "variable(7, 2)" and "5".
      ++depth;
    } else if (c == ']' || c == ')' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.emplace_back(Trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The last operand has no comma after it. For "1," this adds an empty text, which the check
  // below refuses.
  out.emplace_back(Trim(s.substr(start)));
  for (const std::string& o : out) {
    if (o.empty()) {
      error = "an operand is empty (two commas in a row, or a comma at the end)";
      return false;
    }
  }
  return true;
}

// Kind names as they appear in error messages; b, w, d and v match the prefixes TailItem accepts
// for typed values.
std::string KindLetter(OperandKind k) {
  switch (k) {
    case OperandKind::Byte: return "b";
    case OperandKind::Word: return "w";
    case OperandKind::Dword: return "d";
    case OperandKind::Value: return "v";
    case OperandKind::Name13: return "name13";
    case OperandKind::Name28: return "name28";
    case OperandKind::Line: return "text";
    case OperandKind::Tail: return "bytes...";
    case OperandKind::Label: return "label";
    case OperandKind::LabelList: return "labels...";
    case OperandKind::LineList: return "texts...";
    case OperandKind::CalcTerms: return "expression";
    case OperandKind::Conditions: return "conditions..., action";
    case OperandKind::Name28List: return "names...";
    case OperandKind::TypeValues: return "v... by type";
    case OperandKind::SubCommand: return "subcommand, operands...";
  }
  return "?";
}

// Builds the usage text shown in errors: the mnemonic, then role:kind for each operand. A Line
// operand has its byte limit appended, so one with the role "title" and the limit 64 reads
// "title:text64".
std::string Signature(const OpcodeInfo& info) {
  std::string s(info.mnemonic);
  for (size_t i = 0; i < info.operands.size(); ++i) {
    const OperandSpec& o = info.operands[i];
    s += i ? ", " : " ";
    if (!o.role.empty()) {
      s += o.role;
      s += ':';
    }
    s += KindLetter(o.kind);
    if (o.kind == OperandKind::Line) s += std::to_string(o.limit);
  }
  return s;
}

// The byte programs a tail may be written in readably: a message's text program, or rich text.
enum class ProgramKind { Message, RichText };

// Holds the state of one assembly. An object is good for one Run: the result is moved out at the
// end, and the label and define tables are not reset. A parsing helper that makes Instruction give
// up must have called Fail, since the instruction would otherwise be dropped without an error.
class Assembler {
 public:
  Assembler(std::string_view source, const Options& options) : options_(options) {
    size_t start = 0;
    // The text after the last line feed counts as a line even when it is empty: "a\nb" gives two
    // lines, and so does "a\n". An error's line number is the position in this list plus one.
    while (start <= source.size()) {
      size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      std::string_view line = source.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.emplace_back(line);
      if (end == source.size()) break;
      start = end + 1;
    }
  }

  // Finish needs the code and offsets of a complete pass 2, so an error in either pass skips it.
  // The sort is stable because both passes can report on the same line, and such messages then
  // keep the order in which they were found. After an error, one from Finish included, the
  // returned file is empty.
  Result Run() {
    Pass(1);
    Pass(2);  // also after errors, so that one run reports every faulty line
    if (result_.errors.empty()) Finish();
    std::stable_sort(result_.errors.begin(), result_.errors.end(),
                     [](const Error& a, const Error& b) { return a.line < b.line; });
    if (!result_.errors.empty()) result_.file.clear();
    return std::move(result_);
  }

 private:
  // Records an error at the current line and lets the assembly go on.
  void Fail(std::string message) { result_.errors.push_back({line_, std::move(message)}); }

  // ---- Lines ----

  void Pass(int pass) {
    pass_ = pass;
    // Label offsets are counted from the start of the instruction code, so the buffer must be
    // empty when pass 2 begins to fill it.
    code_.bytes().clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
      line_ = static_cast<int>(i) + 1;
      std::string_view text = Trim(StripComment(lines_[i]));
      // Leading label definitions: "name:".
      while (true) {
        size_t n = 0;
        while (n < text.size() && IsIdentChar(text[n])) ++n;
        // The count is tested first, because text[0] does not exist once the line is used up. A
        // digit in front, as in "12:", makes no label.
        if (n == 0 || !IsIdentStart(text[0])) break;
        size_t c = n;
        while (c < text.size() && (text[c] == ' ' || text[c] == '\t')) ++c;
        // Without a colon the word is the mnemonic, and text is left as it was.
        if (c >= text.size() || text[c] != ':') break;
        DefineLabel(std::string(text.substr(0, n)));
        // The loop goes on behind the colon, so two labels before one instruction, "a: b: ...",
        // get the same offset.
        text = Trim(text.substr(c + 1));
      }
      if (text.empty()) continue;
      size_t sp = 0;
      while (sp < text.size() && !std::isspace(static_cast<unsigned char>(text[sp]))) ++sp;
      std::string_view head = text.substr(0, sp);
      std::string_view rest = Trim(text.substr(sp));
      if (head[0] == '.') {
        // Called in both passes; Directive itself ignores the second. Instructions wait for pass
        // 2, when the labels and defines are complete.
        Directive(Lower(head), rest);
      } else if (pass == 2) {
        Instruction(head, rest);
      }
    }
  }

  // Pass 1 gives the label its number, counted from 0 in source order, with 0 as a placeholder
  // offset; pass 2 fills in the real offset. Label operands carry the number, so labelOffsets and
  // labelNames must keep the same order.
  void DefineLabel(const std::string& name) {
    if (pass_ == 1) {
      if (labels_.count(name)) {
        Fail("label '" + name + "' is defined twice");
        return;
      }
      // Label numbers are written as 16-bit words; with 65535 labels the highest is 65534.
      if (labels_.size() >= 0xFFFF) {
        Fail("too many labels (at most 65535)");
        return;
      }
      labels_[name] = static_cast<int>(result_.labelNames.size());
      result_.labelNames.push_back(name);
      result_.labelOffsets.push_back(0);
    } else {
      // code_ holds the instructions before this point, so its size is the offset of the next one,
      // or of the code's end for a label after the last instruction.
      result_.labelOffsets[static_cast<size_t>(labels_[name])] = static_cast<uint32_t>(code_.size());
    }
  }

  // Applies a directive in pass 1, so that its setting holds for instructions above it as well and
  // a fault is reported once. A later directive replaces an earlier setting, except for .define,
  // which refuses a second value for a name.
  void Directive(const std::string& name, std::string_view rest) {
    std::vector<std::string> ops;
    SplitWords(rest, ops);
    if (name == ".define" || name == ".equ") {
      if (pass_ != 1) return;
      if (ops.size() != 2 || !IsIdentifier(ops[0])) {
        Fail(".define takes a name and a number: .define NAME 12");
        return;
      }
      int64_t v;
      // The number may itself be a .define name, but one from an earlier line, since the table
      // fills from top to bottom.
      if (!ParseInteger(ops[1], v)) return;
      if (defines_.count(ops[0])) Fail("'" + ops[0] + "' is defined twice");
      defines_[ops[0]] = v;
      return;
    }
    if (pass_ != 1) return;  // the remaining directives are read once
    if (name == ".kind") {
      if (ops.empty() || ops.size() > 2) {
        Fail(".kind takes xor [KEY], rotate, invert, debug or a 16-bit tag");
        return;
      }
      std::string k = Lower(ops[0]);
      if (k == "xor") {
        kind_ = static_cast<uint16_t>(ScriptKind::Xor);
        // Without a key here, one set before by .key or .kind stays in force.
        if (ops.size() == 2) {
          int64_t key;
          if (!ParseInteger(ops[1], key)) return;
          if (key < 0 || key > 255) {
            Fail("the XOR key must be 0..255, not " + std::to_string(key));
            return;
          }
          key_ = static_cast<uint8_t>(key);
        }
        return;
      }
      if (ops.size() == 2) {
        Fail("only the xor kind takes a key");
        return;
      }
      if (k == "rotate") kind_ = static_cast<uint16_t>(ScriptKind::Rotate);
      else if (k == "invert") kind_ = static_cast<uint16_t>(ScriptKind::Invert);
      else if (k == "debug") kind_ = static_cast<uint16_t>(ScriptKind::Debug);
      else {
        int64_t tag;
        // TryInteger stays silent, so an unknown word gets this message with the list of kinds
        // instead of ParseInteger's.
        if (!TryInteger(ops[0], tag) || tag < 0 || tag > 0xFFFF) {
          Fail("unknown kind '" + ops[0] + "': use xor [KEY], rotate, invert, debug or a 16-bit tag");
          return;
        }
        kind_ = static_cast<uint16_t>(tag);
      }
      return;
    }
    if (name == ".key") {
      int64_t key;
      if (ops.size() != 1 || !ParseInteger(ops[0], key)) {
        // ParseInteger has already reported a bad number; a message is still due for a wrong count
        // of operands.
        if (ops.size() != 1) Fail(".key takes one number 0..255");
        return;
      }
      if (key < 0 || key > 255) {
        Fail("the XOR key must be 0..255, not " + std::to_string(key));
        return;
      }
      key_ = static_cast<uint8_t>(key);
      return;
    }
    if (name == ".messages") {
      int64_t n;
      if (ops.size() != 1 || !ParseInteger(ops[0], n)) {
        if (ops.size() != 1) Fail(".messages takes one count");
        return;
      }
      if (n < 0 || n > 0xFFFFFFFFll) {
        Fail("the message count must be 0..4294967295");
        return;
      }
      // An explicit count replaces the one Finish derives, even when it is 0.
      messages_ = static_cast<uint32_t>(n);
      return;
    }
    if (name == ".scramble") {
      std::string v = ops.empty() ? "on" : Lower(ops[0]);
      if (ops.size() > 1 || (v != "on" && v != "off")) {
        Fail(".scramble takes nothing, on or off");
        return;
      }
      scramble_ = v == "on";
      return;
    }
    Fail("unknown directive '" + name + "' (known: .kind, .key, .messages, .scramble, .define)");
  }

  // Directive operands: separated by blanks or commas.
  static void SplitWords(std::string_view rest, std::vector<std::string>& out) {
    // Separators in a row count as one, so "A, 12" gives "A" and "12" with no empty word between
    // them. Quotes have no meaning here.
    out.clear();
    std::string word;
    for (char c : rest) {
      if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
        if (!word.empty()) out.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) out.push_back(word);
  }

  // ---- Instructions ----

  void Instruction(std::string_view mnemonic, std::string_view rest) {
    // The body is emitted after the last operand was accepted, so a faulty line adds nothing to
    // the code. There are two forms: "op N, ..." writes raw bytes behind a chosen opcode, and a
    // mnemonic is encoded by the operand list of its table entry.
    std::vector<std::string> ops;
    std::string error;
    if (!SplitOperands(rest, ops, error)) {
      Fail(error);
      return;
    }
    ByteWriter body;
    uint8_t opcode;
    // Cleared so that the raw form does not inherit the entry of the instruction before it: Single
    // looks at info_ for rules tied to one opcode.
    info_ = nullptr;
    if (Lower(mnemonic) == "op") {
      if (ops.empty()) {
        Fail("op takes the opcode number, then its operand bytes: op 11, 1, \"text\", w:5");
        return;
      }
      int64_t n;
      if (!ParseInteger(ops[0], n)) return;
      if (n < 0 || n > 255) {
        Fail("the opcode must be 0..255, not " + std::to_string(n));
        return;
      }
      opcode = static_cast<uint8_t>(n);
      for (size_t k = 1; k < ops.size(); ++k)
        if (!TailItem(ops[k], body)) return;
    } else {
      const OpcodeInfo* info = FindOpcodeByMnemonic(mnemonic);
      if (!info) {
        Fail("unknown instruction '" + std::string(mnemonic) + "' (write 'op N, ...' for a raw opcode)");
        return;
      }
      opcode = info->opcode;
      info_ = info;
      size_t k = 0;
      // No byte operand seen yet; the TypeValues kind depends on the first one.
      firstByte_ = -1;
      if (!Operands(info->operands, ops, k, body)) return;
      // Operands has moved k past what it used, so anything from k on is surplus.
      if (k < ops.size()) {
        Fail(std::string(info->mnemonic) + " takes " + std::to_string(k) + " operand" + (k == 1 ? "" : "s") +
             ", got " + std::to_string(ops.size()) + ": " + Signature(*info));
        return;
      }
    }
    Emit(opcode, body.bytes());
  }

  // The stored length covers the whole instruction, head included. A body of 125 bytes gives 127
  // and the 2-byte head. One of 126 would give 128, so it takes the 3-byte head and the length
  // 129; 128 itself is not written.
  void Emit(uint8_t opcode, const std::vector<uint8_t>& body) {
    size_t length = 2 + body.size();
    if (length >= 128) length = 3 + body.size();  // the 3-byte head, which the reader expects from 128 on
    if (length > kMaxInstructionLength) {
      Fail("the instruction is " + std::to_string(length) + " bytes long; at most " +
           std::to_string(kMaxInstructionLength) + " fit its head");
      return;
    }
    code_.u8(opcode);
    if (length < 128) {
      code_.u8(static_cast<uint8_t>(length));
    } else {
      // The top bit marks the long head and the high bits of the length share its byte: 303
      // (0x12F) is written as 0x81 0x2F. kMaxInstructionLength has to keep that high part within 7
      // bits.
      code_.u8(static_cast<uint8_t>(0x80 | (length >> 8)));
      code_.u8(static_cast<uint8_t>(length & 0xFF));
    }
    code_.bytes(body.data(), body.size());
  }

  // Returns false in every case, so a caller can report and give up in one statement. It needs
  // info_, which is set while a mnemonic's operands are read.
  bool Missing(const OperandSpec& desc, size_t k) {
    std::string role = desc.role.empty() ? KindLetter(desc.kind) : std::string(desc.role);
    Fail(std::string(info_->mnemonic) + ": operand " + std::to_string(k + 1) + " (" + role + ") is missing: " +
         Signature(*info_));
    return false;
  }

  // Encodes ops from index k on by the given specs and leaves k behind the last operand used. k
  // does not pass ops.size(), so the subtraction ops.size() - k in the list kinds cannot wrap. The
  // tail and list kinds take everything that is left, so a spec after them would find no operand.
  // A subcommand's own operands are encoded by a recursive call.
  bool Operands(const std::vector<OperandSpec>& specs, const std::vector<std::string>& ops, size_t& k,
                ByteWriter& body) {
    for (size_t s = 0; s < specs.size(); ++s) {
      const OperandSpec& desc = specs[s];
      const bool last = s + 1 == specs.size();
      switch (desc.kind) {
        case OperandKind::Byte:
        case OperandKind::Word:
        case OperandKind::Dword:
        case OperandKind::Value:
        case OperandKind::Name13:
        case OperandKind::Name28:
        case OperandKind::Line:
        case OperandKind::Label:
          if (k >= ops.size()) return Missing(desc, k);
          if (!Single(desc, ops[k], body, last)) return false;
          ++k;
          break;
        case OperandKind::Tail: {
          // For the four opcodes below an operand may be a readable item such as text "...".
          // ProgramItem is asked first, and its 0 hands the operand on to TailItem.
          const uint8_t opcode = info_->opcode;
          const bool program = opcode == OpShowMessage || opcode == OpShowVoiceOffText ||
                               opcode == OpSetLineProgram || opcode == OpDrawRichText;
          const ProgramKind kind = opcode == OpDrawRichText ? ProgramKind::RichText : ProgramKind::Message;
          // A choice's text and a window's string slot are shown to the player: their strings are
          // UTF-8 here.
          const bool shown = opcode == OpAddChoiceItem || opcode == OpSetWindowString;
          // A tail made of raw items alone leaves this false and gets no NUL added.
          bool readable = false;
          for (; k < ops.size(); ++k) {
            if (program) {
              const int written = ProgramItem(ops[k], body, kind);
              if (written < 0) return false;
              if (written > 0) {
                readable = true;
                continue;
              }
            }
            if (!TailItem(ops[k], body, shown)) return false;
          }
          // The show-message commands end with the program's closing NUL, which their handler
          // strips; a program written in readable items gets it here.
          if (readable && kind == ProgramKind::Message && opcode != OpSetLineProgram) body.u8(0);
          break;
        }
        case OperandKind::LabelList: {
          size_t n = ops.size() - k;
          if (n > 255) {
            Fail("at most 255 labels fit the list, not " + std::to_string(n));
            return false;
          }
          // The count stands before the labels in one byte; an empty list is written as a single
          // 0.
          body.u8(static_cast<uint8_t>(n));
          for (; k < ops.size(); ++k) {
            uint16_t label;
            if (!LabelNumber(ops[k], label)) return false;
            body.u16(label);
          }
          break;
        }
        case OperandKind::LineList: {
          size_t n = ops.size() - k;
          if (n > 0xFFFF) {
            Fail("too many texts in the list");
            return false;
          }
          // A 16-bit count, then each text with its own NUL.
          body.u16(static_cast<uint16_t>(n));
          for (; k < ops.size(); ++k) {
            std::string text;
            if (!ParseString(ops[k], text)) return false;
            if (text.empty()) {
              Fail("a text of the list is empty; its reader would not step over the terminator alike");
              return false;
            }
            if (!CheckText(text, desc.limit)) return false;
            body.bytes(text.data(), text.size());
            body.u8(0);
          }
          break;
        }
        case OperandKind::CalcTerms:
          if (k >= ops.size()) return Missing(desc, k);
          // A comma outside brackets has already cut the expression into several operands, so they
          // are reported here with a hint on how to write it.
          if (ops.size() - k > 1) {
            Fail("the expression is one operand: write it without commas (e.g. var[1] + 3 * 2)");
            return false;
          }
          if (!Expression(ops[k], body)) return false;
          ++k;
          break;
        case OperandKind::Conditions:
          if (!Conditions(ops, k, body)) return false;
          break;
        case OperandKind::Name28List: {
          size_t n = ops.size() - k;
          if (n > desc.limit) {
            Fail(std::string(info_->mnemonic) + " takes at most " + std::to_string(desc.limit + 1u) + " names");
            return false;
          }
          for (; k < ops.size(); ++k)
            if (!Single({OperandKind::Name28, 0, desc.role}, ops[k], body, false)) return false;
          // The reader takes the second and third names together: a second name alone gets an
          // empty third, which counts as none.
          if (info_->opcode == OpLoadMessageWindow && n == 1) body.u8(0);
          break;
        }
        case OperandKind::TypeValues: {
          // The number of extra values depends on the opcode and on the first byte operand, which
          // Single has kept; 0 stands in when there was none.
          int n = TypeValueCount(info_->opcode, static_cast<uint8_t>(firstByte_ < 0 ? 0 : firstByte_));
          for (int i = 0; i < n; ++i, ++k) {
            if (k >= ops.size()) {
              Fail(std::string(info_->mnemonic) + " type " + std::to_string(firstByte_) + " takes " +
                   std::to_string(n) + " extra value" + (n == 1 ? "" : "s") + " after the eight; operand " +
                   std::to_string(k + 1) + " is missing");
              return false;
            }
            if (!Single({OperandKind::Value, 0, desc.role}, ops[k], body, false)) return false;
          }
          break;
        }
        case OperandKind::SubCommand: {
          if (k >= ops.size()) return Missing(desc, k);
          int64_t sub;
          if (!ParseInteger(ops[k], sub)) return false;
          if (sub < 0 || sub > 255) {
            Fail("the subcommand must be 0..255, not " + std::to_string(sub));
            return false;
          }
          body.u8(static_cast<uint8_t>(sub));
          ++k;
          int64_t kind = 0;
          if (sub == 3) {
            if (k >= ops.size()) {
              Fail("subcommand 3 needs its kind (0..3) as the next operand");
              return false;
            }
            // The operand list of subcommand 3 depends on its kind, so the kind is read ahead. k
            // stays on it, and the recursive call below starts with this same operand.
            if (!ParseInteger(ops[k], kind)) return false;
          }
          std::vector<OperandSpec> more = SubCommandOperands(static_cast<uint8_t>(sub), static_cast<uint8_t>(kind & 0xFF));
          if (!Operands(more, ops, k, body)) return false;
          break;
        }
      }
    }
    return true;
  }

  // Encodes one operand of a kind that takes exactly one. last says that no further spec follows,
  // which decides whether an empty text is allowed. The integer kinds accept both the signed and
  // the unsigned range of their width: as a byte, -1 and 255 both give 0xFF.
  bool Single(const OperandSpec& desc, const std::string& op, ByteWriter& body, bool last) {
    switch (desc.kind) {
      case OperandKind::Byte: {
        int64_t v;
        if (!ParseInteger(op, v)) return false;
        if (v < -128 || v > 255) {
          Fail("a byte operand must be -128..255, not " + std::to_string(v) + Role(desc));
          return false;
        }
        // Later byte operands leave it alone, so TypeValues sees the instruction's first one, as
        // the 0..255 it is written as.
        if (firstByte_ < 0) firstByte_ = static_cast<int>(v & 0xFF);
        body.u8(static_cast<uint8_t>(v & 0xFF));
        return true;
      }
      case OperandKind::Word: {
        int64_t v;
        if (!ParseInteger(op, v)) return false;
        if (v < -32768 || v > 0xFFFF) {
          Fail("a word operand must be -32768..65535, not " + std::to_string(v) + Role(desc));
          return false;
        }
        body.u16(static_cast<uint16_t>(v & 0xFFFF));
        return true;
      }
      case OperandKind::Dword: {
        int64_t v;
        if (!ParseInteger(op, v)) return false;
        if (v < INT32_MIN || v > 0xFFFFFFFFll) {
          Fail("a dword operand must fit 32 bits, not " + std::to_string(v) + Role(desc));
          return false;
        }
        // The message number of a ShowMessage (not a d: item of its text program).
        if (info_ && info_->opcode == OpShowMessage && desc.role == "message")
          maxMessage_ = std::max<int64_t>(maxMessage_, v & 0xFFFFFFFF);
        body.u32(static_cast<uint32_t>(v & 0xFFFFFFFF));
        return true;
      }
      case OperandKind::Value: {
        uint32_t raw;
        if (!ParseValue(op, raw)) return false;
        body.u32(raw);
        return true;
      }
      case OperandKind::Name13:
      case OperandKind::Name28: {
        size_t limit = desc.kind == OperandKind::Name13 ? 13 : 28;
        std::string name;
        if (!op.empty() && op[0] == '"') {
          if (!ParseString(op, name)) return false;
        } else if (op.find_first_of(" \t\"") == std::string::npos) {
          // A bare word is the name itself; .define constants are not replaced here.
          name = op;
        } else {
          Fail("a name is a word or a quoted string: '" + op + "'");
          return false;
        }
        if (name.size() > limit) {
          Fail("the name '" + name + "' has " + std::to_string(name.size()) + " bytes; at most " +
               std::to_string(limit) + " fit" + Role(desc));
          return false;
        }
        if (name.find('\0') != std::string::npos) {
          Fail("a name cannot contain a NUL byte");
          return false;
        }
        // There is no padding to the full width: under the 13-byte limit "ABC" takes 4 bytes with
        // its NUL, and a 13-byte name takes 13.
        body.bytes(name.data(), name.size());
        if (name.size() < limit) body.u8(0);  // a name of the full width stands without its NUL
        return true;
      }
      case OperandKind::Line: {
        std::string text;
        if (!ParseString(op, text)) return false;
        // Converted before the length check, so the limit below counts code page 932 bytes and not
        // those of the UTF-8 source.
        if (info_ && info_->opcode == OpAddLinkArea && !ShownText(text, text)) return false;
        if (text.empty() && !last) {
          Fail("an empty text cannot stand before further operands: its reader does not step over the "
               "terminator of an empty text");
          return false;
        }
        if (!CheckText(text, desc.limit)) return false;
        body.bytes(text.data(), text.size());
        body.u8(0);
        return true;
      }
      case OperandKind::Label: {
        uint16_t label;
        if (!LabelNumber(op, label)) return false;
        body.u16(label);
        return true;
      }
      default:
        // The tail and list kinds are handled in Operands and do not come here. A new single kind
        // needs a case above, because this false carries no message.
        return false;
    }
  }

  std::string Role(const OperandSpec& desc) const {
    return desc.role.empty() ? std::string() : " (" + std::string(desc.role) + ")";
  }

  bool CheckText(const std::string& text, size_t limit) {
    if (text.size() > limit) {
      Fail("the text has " + std::to_string(text.size()) + " bytes; at most " + std::to_string(limit) + " fit");
      return false;
    }
    // The explicit length keeps the NUL in the search set; built from the bare literal, the string
    // would end before it and be empty.
    if (text.find_first_of(std::string("\0\r", 2)) != std::string::npos) {
      Fail("a text operand cannot contain NUL or CR: they end it");
      return false;
    }
    return true;
  }

  // A text the player sees, from the UTF-8 of the source to code page 932.
  bool ShownText(const std::string& utf8, std::string& out) {
    // Testing single bytes is enough in UTF-8: a character beyond ASCII consists of bytes from
    // 0x80 up, so no part of it looks like a control character.
    for (unsigned char c : utf8) {
      if (c < 0x20 || c == 0x7F) {
        Fail("a text shown to the player cannot hold control characters (write raw bytes for them)");
        return false;
      }
    }
    // Converted into a local first, because some callers pass the same string as input and output.
    std::string converted;
    if (!plat::Utf8ToCp932(utf8, converted)) {
      Fail("'" + utf8 + "' is not UTF-8 text that code page 932 can hold");
      return false;
    }
    out = std::move(converted);
    return true;
  }

  // One text run (TextOpText ... NUL) of shown text. A backslash is the run's escape byte, so it
  // is doubled to show as written; half-width katakana cannot stand in a run, whose bytes from
  // 0x81 up always begin a two-byte character.
  bool TextRunItem(const std::string& utf8, ByteWriter& body) {
    std::string cp932;
    if (!ShownText(utf8, cp932)) return false;
    body.u8(TextOpText);
    // Steps by whole characters, since the second byte of a two-byte character may be 0x5C, the
    // backslash. In 0x95 0x5C it is copied along with its first byte and not doubled.
    for (size_t i = 0; i < cp932.size();) {
      const size_t width = plat::Cp932CharWidth(cp932, i);
      const uint8_t c = static_cast<uint8_t>(cp932[i]);
      if (width == 1 && c >= 0x80) {
        Fail("half-width katakana cannot stand in a text run (its bytes read as the first of a two-byte "
             "character); write them full-width");
        return false;
      }
      if (c == kTextRunEscape && width == 1) body.u8(kTextRunEscape);
      body.bytes(cp932.data() + i, width);
      i += width;
    }
    body.u8(0);
    return true;
  }

  // A readable item of a message's text program or of rich text: 1 when written, 0 when the
  // operand is not one (it is then a raw tail item), -1 after an error.
  int ProgramItem(const std::string& op, ByteWriter& body, ProgramKind kind) {
    std::string_view s = Trim(op);
    size_t n = 0;
    while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
    // Numbers, quoted strings and byte lists do not begin with a letter and are left to TailItem.
    if (n == 0) return 0;
    const std::string word = Lower(s.substr(0, n));
    const std::string_view rest = Trim(s.substr(n));
    static const std::map<std::string, uint8_t> kPlain = {
        {"wait", TextOpWaitClick}, {"page", TextOpNewPage}, {"end", TextOpEnd}};
    static const std::map<std::string, uint8_t> kRichPlain = {{"fixed", RichTextFixedAdvance}, {"end", RichTextEnd}};
    const auto& plain = kind == ProgramKind::RichText ? kRichPlain : kPlain;
    if (auto it = plain.find(word); it != plain.end()) {
      if (!rest.empty()) {
        Fail("'" + word + "' takes nothing");
        return -1;
      }
      body.u8(it->second);
      return 1;
    }
    if (word == "text" || (word == "voice" && kind == ProgramKind::Message)) {
      std::string text;
      if (rest.empty() || rest.front() != '"') {
        Fail("write " + word + " \"...\" (a quoted string)");
        return -1;
      }
      if (!ParseString(rest, text)) return -1;
      if (word == "voice") return VoiceItem(text, body) ? 1 : -1;
      if (kind == ProgramKind::RichText) {
        if (text.find('\n') != std::string::npos) {
          Fail("rich text has no line feed: draw each line with its own DrawRichText");
          return -1;
        }
        return TextRunItem(text, body) ? 1 : -1;
      }
      // A line break in the text is the program's line feed between two runs.
      size_t start = 0;
      // "a\nb" gives the run "a", a line feed and the run "b". Empty parts beside a line feed
      // write no run, so "\n\n" gives two line feeds, while a text that is empty altogether still
      // writes one empty run.
      while (true) {
        const size_t nl = text.find('\n', start);
        const std::string part = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!part.empty() || (start == 0 && nl == std::string::npos)) {
          if (!TextRunItem(part, body)) return -1;
        }
        if (nl == std::string::npos) break;
        body.u8(TextOpLineFeed);
        start = nl + 1;
      }
      return 1;
    }
    static const std::map<std::string, std::string> kCalls = {
        {"colour", "colour(which, red, green, blue)"}, {"color", "colour(which, red, green, blue)"},
        {"string", "string(slot)"}, {"typestring", "typestring(slot)"},
        {"variable", "variable(index[, width[, pad]])"}, {"face", "face(number)"}, {"op", "op(code, bytes...)"}};
    static const std::map<std::string, std::string> kRichCalls = {
        {"colour", "colour(red, green, blue)"}, {"color", "colour(red, green, blue)"},
        {"variable", "variable(index[, digits[, pad[, halfwidth]]])"}, {"op", "op(code, bytes...)"}};
    const auto& calls = kind == ProgramKind::RichText ? kRichCalls : kCalls;
    auto call = calls.find(word);
    // Not a readable item, for instance the typed value w:5, whose word is "w", or a .define name:
    // TailItem tries it next.
    if (call == calls.end()) return 0;
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') {
      Fail("write " + call->second);
      return -1;
    }
    std::vector<std::string> args;
    std::string error;
    // Splits what stands between the outer parentheses; a byte list inside op(...) stays one
    // argument.
    if (!SplitOperands(rest.substr(1, rest.size() - 2), args, error)) {
      Fail(error);
      return -1;
    }
    return CallItem(word, call->second, args, body, kind) ? 1 : -1;
  }

  // Writes the code byte of one call and then its arguments. When a later argument fails, body
  // already holds the start of the item; those bytes are not emitted, because Instruction gives up
  // the body on failure.
  bool CallItem(const std::string& word, const std::string& usage, const std::vector<std::string>& args,
                ByteWriter& body, ProgramKind kind) {
    // Both helpers report the fault themselves. They are handed on to RichCallItem, so message and
    // rich text calls check their arguments alike.
    auto arity = [&](size_t low, size_t high) {
      if (args.size() >= low && args.size() <= high) return true;
      Fail("write " + usage);
      return false;
    };
    auto number = [&](const std::string& text, int64_t low, int64_t high, const char* what, int64_t& out) {
      if (!ParseInteger(text, out)) return false;
      if (out < low || out > high) {
        Fail(std::string(what) + " must be " + std::to_string(low) + ".." + std::to_string(high) + ", not " +
             std::to_string(out));
        return false;
      }
      return true;
    };
    int64_t v = 0;
    // Rich text has its own codes and argument lists; op(...) is the same in both programs and is
    // handled at the end of this function.
    if (kind == ProgramKind::RichText && word != "op") return RichCallItem(word, args, body, arity, number);
    if (word == "colour" || word == "color") {
      if (!arity(4, 4)) return false;
      body.u8(TextOpColour);
      static const char* kWhat[] = {"the colour's number", "red", "green", "blue"};
      for (size_t i = 0; i < 4; ++i) {
        if (!number(args[i], 0, 255, kWhat[i], v)) return false;
        body.u8(static_cast<uint8_t>(v));
      }
      return true;
    }
    if (word == "string" || word == "typestring") {
      if (!arity(1, 1) || !number(args[0], 0, 255, "a string slot", v)) return false;
      body.u8(word == "string" ? TextOpPrintString : TextOpTypeString);
      body.u8(static_cast<uint8_t>(v));
      return true;
    }
    if (word == "variable") {
      if (!arity(1, 3)) return false;
      // Arguments left out are written as 0: variable(7) writes its code, the word 7 and two zero
      // bytes.
      int64_t index = 0, width = 0, pad = 0;
      if (!number(args[0], 0, 0xFFFF, "a variable index", index)) return false;
      if (args.size() > 1 && !number(args[1], 0, 255, "the width", width)) return false;
      if (args.size() > 2 && !number(args[2], 0, 255, "the pad", pad)) return false;
      body.u8(TextOpPrintVariable);
      body.u16(static_cast<uint16_t>(index));
      body.u8(static_cast<uint8_t>(width));
      body.u8(static_cast<uint8_t>(pad));
      return true;
    }
    if (word == "face") {
      // Signed and unsigned notation are both accepted; -1 and 4294967295 give the same word.
      if (!arity(1, 1) || !number(args[0], INT32_MIN, 0xFFFFFFFFll, "a face number", v)) return false;
      body.u8(TextOpFace);
      body.u32(static_cast<uint32_t>(v & 0xFFFFFFFF));
      return true;
    }
    // op(code, bytes...): any code with raw operand bytes.
    if (!arity(1, SIZE_MAX) || !number(args[0], 0, 255, "a program code", v)) return false;
    body.u8(static_cast<uint8_t>(v));
    for (size_t i = 1; i < args.size(); ++i)
      if (!TailItem(args[i], body, false)) return false;
    return true;
  }

  // colour(red, green, blue) and variable(index[, digits[, pad[, halfwidth]]]) of rich text.
  template <typename Arity, typename Number>
  bool RichCallItem(const std::string& word, const std::vector<std::string>& args, ByteWriter& body,
                    Arity& arity, Number& number) {
    int64_t v = 0;
    if (word == "colour" || word == "color") {
      if (!arity(3, 3)) return false;
      body.u8(RichTextColour);
      static const char* kWhat[] = {"red", "green", "blue"};
      for (size_t i = 0; i < 3; ++i) {
        if (!number(args[i], 0, 255, kWhat[i], v)) return false;
        body.u8(static_cast<uint8_t>(v));
      }
      return true;
    }
    // The word is "variable" here, the one other rich text call that reaches this function.
    if (!arity(1, 4) || !number(args[0], 0, 0xFFFF, "a variable index", v)) return false;
    body.u8(RichTextVariable);
    body.u16(static_cast<uint16_t>(v));
    static const char* kWhat[] = {"", "the digits", "the pad", "the half-width byte"};
    for (size_t i = 1; i < 4; ++i) {
      // The reset turns an argument left out into a zero byte, so the item keeps its fixed size:
      // variable(7, 3) writes its code, the word 7 and the bytes 3, 0, 0.
      v = 0;
      if (i < args.size() && !number(args[i], 0, 255, kWhat[i], v)) return false;
      body.u8(static_cast<uint8_t>(v));
    }
    return true;
  }

  // The length is checked after the conversion, so the limit counts code page 932 bytes: three
  // kanji make 6 bytes here against 9 in UTF-8. An empty name is refused too.
  bool VoiceItem(const std::string& utf8, ByteWriter& body) {
    std::string name;
    if (!ShownText(utf8, name)) return false;
    if (name.empty() || name.size() > kVoiceNameLimit) {
      Fail("a voice name has 1.." + std::to_string(kVoiceNameLimit) + " bytes, not " + std::to_string(name.size()) +
           " (write op(19, ...) for a longer one)");
      return false;
    }
    body.u8(TextOpVoice);
    body.bytes(name.data(), name.size());
    body.u8(0);
    return true;
  }

  // Encodes one item of a byte tail: a list in braces, a string, a typed value or a plain byte. A
  // string adds its bytes without a NUL, so a terminator has to be written as an item of its own.
  // With shown, strings are converted to code page 932, while numbers and typed values go out as
  // given.
  bool TailItem(const std::string& op, ByteWriter& body, bool shown = false) {
    if (op.size() >= 2 && op.front() == '{' && op.back() == '}') {  // a byte list
      std::vector<std::string> items;
      std::string error;
      if (!SplitOperands(std::string_view(op).substr(1, op.size() - 2), items, error)) {
        Fail(error);
        return false;
      }
      // Lists may be nested, and the empty list {} writes nothing.
      for (const std::string& item : items)
        if (!TailItem(item, body, shown)) return false;
      return true;
    }
    if (!op.empty() && op[0] == '"') {
      std::string text;
      if (!ParseString(op, text)) return false;
      if (shown && !ShownText(text, text)) return false;
      body.bytes(text.data(), text.size());
      return true;
    }
    if (op.size() > 2 && op[1] == ':' && std::strchr("bwdvBWDV", op[0])) {
      OperandSpec desc{OperandKind::Byte, 0, {}};
      switch (std::tolower(static_cast<unsigned char>(op[0]))) {
        case 'w': desc.kind = OperandKind::Word; break;
        case 'd': desc.kind = OperandKind::Dword; break;
        case 'v': desc.kind = OperandKind::Value; break;
        default: break;
      }
      // A b: item runs through Single's byte case, which could otherwise record it as the
      // instruction's first byte operand.
      int saved = firstByte_;
      bool ok = Single(desc, std::string(Trim(std::string_view(op).substr(2))), body, false);
      firstByte_ = saved;
      return ok;
    }
    int64_t v;
    if (!TryInteger(op, v)) {
      Fail("'" + op + "' is not a byte: bytes are strings, numbers 0..255, {byte lists} or typed values b:, w:, d:, v:");
      return false;
    }
    if (v < -128 || v > 255) {
      Fail("a byte must be -128..255, not " + std::to_string(v) + " (write w:, d: or v: for wider values)");
      return false;
    }
    body.u8(static_cast<uint8_t>(v & 0xFF));
    return true;
  }

  // A label wins over a .define of the same name. An identifier that is neither gets the message
  // about labels; other text is read as a number, which has to fit 16 bits.
  bool LabelNumber(const std::string& op, uint16_t& out) {
    auto it = labels_.find(op);
    if (it != labels_.end()) {
      out = static_cast<uint16_t>(it->second);
      return true;
    }
    if (IsIdentifier(op) && !defines_.count(op)) {
      Fail("undefined label '" + op + "'");
      return false;
    }
    int64_t v;
    if (!ParseInteger(op, v)) return false;
    if (v < 0 || v > 0xFFFF) {
      Fail("a label number must be 0..65535, not " + std::to_string(v));
      return false;
    }
    out = static_cast<uint16_t>(v);
    return true;
  }

  // ---- Numbers, values, strings ----

  bool TryInteger(std::string_view s, int64_t& out) {
    // Reports nothing on failure, so a caller can word its own message. A .define name is tried
    // first, then a character literal, then digits with an optional sign and a 0x or 0b prefix.
    s = Trim(s);
    if (s.empty()) return false;
    if (auto it = defines_.find(std::string(s)); it != defines_.end()) {
      out = it->second;
      return true;
    }
    // 'A' gives 65. There are no escapes in a character literal, so '\' is the backslash itself.
    if (s.size() == 3 && s[0] == '\'' && s[2] == '\'') {
      out = static_cast<unsigned char>(s[1]);
      return true;
    }
    bool negative = false;
    size_t i = 0;
    if (s[0] == '-' || s[0] == '+') {
      negative = s[0] == '-';
      i = 1;
    }
    int base = 10;
    // The prefix counts when something follows it; a bare "0x" stays decimal and fails at the x.
    if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      base = 16;
      i += 2;
    } else if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'b' || s[i + 1] == 'B')) {
      base = 2;
      i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c == '_') continue;
      else return false;
      // Letters are turned into digits before the base is considered, so "12a" is refused here in
      // decimal and "102" in binary.
      if (d >= base) return false;
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      // Checked after each digit, so v is at most 2^40 before the next step, and 2^40 * 16 + 15
      // stays far below the 64-bit limit. The callers apply their own narrower ranges.
      if (v > (1ull << 40)) return false;
    }
    out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
  }

  // TryInteger with an error message; a text shaped like a name gets the hint to define it.
  bool ParseInteger(std::string_view s, int64_t& out) {
    if (TryInteger(s, out)) return true;
    std::string t(Trim(s));
    if (IsIdentifier(t)) Fail("'" + t + "' is not defined (use .define " + t + " NUMBER)");
    else Fail("'" + t + "' is not a number");
    return false;
  }

  // v operands: 12, -3, var[5], rand(6), rand(var[3]), raw(0x40000005).
  bool ParseValue(std::string_view text, uint32_t& raw) {
    std::string_view s = Trim(text);
    // Matches the prefix without regard to case and the closing bracket at the very end. It
    // captures s by reference: once rand( has narrowed s to its contents, the var[ test looks
    // inside them, so rand(var[3]) sets both flags and leaves "3" as the number.
    auto inner = [&](std::string_view prefix, char close, std::string_view& in) {
      if (s.size() < prefix.size() + 1 || Lower(s.substr(0, prefix.size())) != prefix || s.back() != close) return false;
      in = Trim(s.substr(prefix.size(), s.size() - prefix.size() - 1));
      return true;
    };
    std::string_view in;
    // Tried on the whole operand alone, so raw(...) cannot stand inside rand(...). Its word is
    // stored as given, without Encode.
    if (inner("raw(", ')', in)) {
      int64_t v;
      if (!ParseInteger(in, v)) return false;
      if (v < INT32_MIN || v > 0xFFFFFFFFll) {
        Fail("raw() takes a 32-bit word");
        return false;
      }
      raw = static_cast<uint32_t>(v & 0xFFFFFFFF);
      return true;
    }
    bool random = false;
    if (inner("rand(", ')', in)) {
      random = true;
      s = in;
    }
    bool variable = false;
    if (inner("var[", ']', in)) {
      variable = true;
      s = in;
    }
    int64_t v;
    if (!ParseInteger(s, v)) return false;
    // The encoded word has 30 bits for the number, so the range is tested before the value is
    // narrowed for Encode.
    if (v < value_operand::kMin || v > value_operand::kMax) {
      Fail(std::string(variable ? "a variable index" : "a value") + " must be " + std::to_string(value_operand::kMin) +
           ".." + std::to_string(value_operand::kMax) + ", not " + std::to_string(v) +
           " (30 bits; write raw(...) for any word)");
      return false;
    }
    value_operand::Encode(static_cast<int32_t>(v), variable, random, raw);
    return true;
  }

  bool ParseString(std::string_view text, std::string& out) {
    std::string_view s = Trim(text);
    // The closing quote has to be the last character, which refuses two strings side by side. It
    // also guarantees that a backslash met below is followed by another character of s.
    if (s.size() < 2 || s.front() != '"' || SkipString(s, 0) != s.size()) {
      Fail("expected a quoted string, not '" + std::string(s) + "'");
      return false;
    }
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      char c = s[i];
      if (c != '\\') {
        out += c;
        continue;
      }
      char e = s[++i];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case 'x': {
          auto hex = [](char h) {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
          };
          // Both digits must stand before the closing quote at s.size() - 1. In "\x41" the x has
          // index 2 and the quote index 5, so the last digit at 4 is accepted and the byte 0x41 is
          // added.
          if (i + 2 >= s.size() - 1 || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) {
            Fail("\\x takes two hexadecimal digits");
            return false;
          }
          out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
          i += 2;
          break;
        }
        default:
          Fail(std::string("unknown escape \\") + e + " (known: \\n \\r \\t \\0 \\\\ \\\" \\xHH)");
          return false;
      }
    }
    return true;
  }

  // ---- Expressions and conditions ----

  static int OperatorCode(char c) {
    // These numbers are the operator bytes written in front of an expression's terms; -1 says that
    // c is no operator.
    switch (c) {
      case '+': return 0;
      case '-': return 1;
      case '*': return 2;
      case '/': return 3;
      case '%': return 4;
      default: return -1;
    }
  }

  // A value token of an expression: up to the next blank or operator outside brackets; a sign
  // directly before a digit belongs to the number.
  std::string_view ValueToken(std::string_view s, size_t& pos) {
    // Brackets keep "rand(var[2])" whole. A number's sign is skipped before the loop, which would
    // otherwise stop on it as an operator. The token is empty when s[pos] is an operator that is
    // not such a sign.
    size_t start = pos;
    int depth = 0;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+') && pos + 1 < s.size() &&
        std::isdigit(static_cast<unsigned char>(s[pos + 1])))
      ++pos;
    for (; pos < s.size(); ++pos) {
      char c = s[pos];
      if (c == '[' || c == '(') ++depth;
      else if (c == ']' || c == ')') --depth;
      else if (depth == 0 && (std::isspace(static_cast<unsigned char>(c)) || OperatorCode(c) >= 0)) break;
    }
    return s.substr(start, pos - start);
  }

  // Writes each term as an operator byte and a value word, in source order without regard to
  // precedence, and closes with 0xFF. "var[1] + 3 * 2" becomes (0, var[1]), (0, 3), (2, 2), 0xFF,
  // which is 16 bytes. The scan alternates between expecting a value and expecting an operator; a
  // first term without its own operator gets 0, the plus.
  bool Expression(std::string_view s, ByteWriter& body) {
    size_t pos = 0;
    int op = 0;
    bool expectValue = true;
    bool first = true;
    int terms = 0;
    while (true) {
      while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
      if (pos >= s.size()) break;
      char c = s[pos];
      if (expectValue) {
        bool signedNumber = (c == '-' || c == '+') && pos + 1 < s.size() &&
                            std::isdigit(static_cast<unsigned char>(s[pos + 1]));
        // "-var[1]" starts with operator 1 and the value var[1], while "-5" is the value -5 under
        // operator 0. This is allowed once, before the first value.
        if (first && OperatorCode(c) >= 0 && !signedNumber) {
          op = OperatorCode(c);  // the first term's own operator
          ++pos;
          first = false;
          continue;
        }
        std::string_view token = ValueToken(s, pos);
        // An operator stands where a value belongs, as in "3 * * 2". pos has not moved, so going
        // on would repeat the same step forever.
        if (token.empty()) {
          Fail("expected a value in the expression at '" + std::string(s.substr(pos)) + "'");
          return false;
        }
        uint32_t raw;
        if (!ParseValue(token, raw)) return false;
        body.u8(static_cast<uint8_t>(op));
        body.u32(raw);
        ++terms;
        expectValue = false;
        first = false;
      } else {
        // After a value a minus is the operator, even right before a digit: "3-2" is the value 3,
        // then operator 1 with the value 2.
        op = OperatorCode(c);
        if (op < 0) {
          Fail("expected an operator (+ - * / %) in the expression at '" + std::string(s.substr(pos)) + "'");
          return false;
        }
        ++pos;
        expectValue = true;
      }
    }
    if (terms == 0 || expectValue) {
      Fail(terms == 0 ? "the expression is empty" : "the expression ends with an operator");
      return false;
    }
    body.u8(0xFF);
    return true;
  }

  // "left REL right" with REL one of == != <= >= < >.
  bool Condition(std::string_view s, ByteWriter& body) {
    // The two-character relations stand first because the first match wins: with "<" ahead of
    // "<=", the text "var[1] <= 5" would be cut at the < and leave "= 5" as its right side. The
    // numbers are the relation bytes written to the code.
    static const std::pair<std::string_view, int> kRelations[] = {{"==", 0}, {"!=", 5}, {"<=", 2}, {">=", 4},
                                                                 {"<", 1},  {">", 3}};
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (c == '[' || c == '(') ++depth;
      else if (c == ']' || c == ')') --depth;
      if (depth != 0) continue;
      for (const auto& [text, code] : kRelations) {
        if (s.substr(i, text.size()) != text) continue;
        uint32_t left, right;
        std::string_view l = Trim(s.substr(0, i));
        std::string_view r = Trim(s.substr(i + text.size()));
        // With one side empty the search goes on at the next character; when nothing else matches,
        // it ends in the message below.
        if (l.empty() || r.empty()) break;
        if (!ParseValue(l, left) || !ParseValue(r, right)) return false;
        // A condition takes nine bytes: the left word, the relation byte and the right word. For
        // var[1] >= 3 the relation byte is 4.
        body.u32(left);
        body.u8(static_cast<uint8_t>(code));
        body.u32(right);
        return true;
      }
    }
    Fail("'" + std::string(s) + "' is not a condition: write LEFT == RIGHT (or != < <= > >=)");
    return false;
  }

  // Each condition is followed by a byte that says what comes next: 2 for another condition or,
  // after the last, 0 with a label number, 1 with a variable index and a value, or 255 for no
  // action. "var[1] == 2, var[3] < 5, goto L" is written as condition, 2, condition, 0, number of
  // L.
  bool Conditions(const std::vector<std::string>& ops, size_t& k, ByteWriter& body) {
    // The last operand may be the action: goto LABEL, set VARIABLE = VALUE, or end.
    size_t end = ops.size();
    enum { kEnd, kGoto, kSet } action = kEnd;
    std::string actionText;
    if (end > k) {
      std::string low = Lower(ops[end - 1]);
      // The keyword must be a whole word, so "settle == 1" is still read as a condition and not as
      // set.
      auto keyword = [&](std::string_view w) {
        return low.size() >= w.size() && low.compare(0, w.size(), w) == 0 &&
               (low.size() == w.size() || std::isspace(static_cast<unsigned char>(low[w.size()])));
      };
      if (keyword("goto")) action = kGoto;
      else if (keyword("set")) action = kSet;
      if (action != kEnd || keyword("end")) {
        size_t skip = action == kGoto ? 4 : 3;  // "goto", or "set" and "end"
        actionText = std::string(Trim(std::string_view(ops[end - 1]).substr(skip)));
        // The action is taken off the end, so the loop below sees nothing but conditions.
        --end;
        if (action == kEnd && !actionText.empty()) {
          Fail("'end' takes nothing");
          return false;
        }
      }
    }
    if (end == k) {
      Fail("IfChain needs at least one condition: IfChain var[1] == 2, goto label");
      return false;
    }
    for (; k < end; ++k) {
      if (!Condition(ops[k], body)) return false;
      if (k + 1 < end) {
        body.u8(2);  // another condition follows
        continue;
      }
      if (action == kGoto) {
        uint16_t label;
        body.u8(0);
        if (!LabelNumber(actionText, label)) return false;
        body.u16(label);
      } else if (action == kSet) {
        // Cuts at the first equals sign. The left side is a plain index, 5 and not var[5]; the
        // right side may be any v operand, such as rand(6).
        size_t eq = actionText.find('=');
        if (eq == std::string::npos) {
          Fail("write the assignment as: set VARIABLE = VALUE");
          return false;
        }
        int64_t var;
        uint32_t value;
        if (!ParseInteger(actionText.substr(0, eq), var)) return false;
        if (var < 0 || var > 0xFFFF) {
          Fail("a variable index must be 0..65535, not " + std::to_string(var));
          return false;
        }
        if (!ParseValue(std::string_view(actionText).substr(eq + 1), value)) return false;
        body.u8(1);
        body.u16(static_cast<uint16_t>(var));
        body.u32(value);
      } else {
        body.u8(255);
      }
    }
    // Counts the action as used too, so that Instruction finds no surplus operand.
    k = ops.size();
    return true;
  }

  // ---- The file ----

  void Finish() {
    // An error from here on concerns the whole file and not a source line.
    line_ = 0;
    // Options given by the caller take precedence over the source's directives.
    const uint16_t kind = options_.kind.value_or(kind_);
    const uint8_t key = options_.key.value_or(key_);
    const bool scramble = options_.scramble.value_or(scramble_);
    // Message numbers index the read-message bits, so the count must pass the highest; 2^32 - 1
    // is the most the field holds (the loader refuses such a count rather than wrap it to 0).
    uint32_t messages = messages_ ? *messages_ : static_cast<uint32_t>(std::min<int64_t>(maxMessage_ + 1, 0xFFFFFFFFll));

    ByteWriter file;
    // The header has 12 bytes and each label 4, so with 3 labels the code starts at 24. No label
    // count is stored; it follows from this offset.
    const uint32_t codeOffset = static_cast<uint32_t>(12 + 4 * result_.labelOffsets.size());
    file.u32(codeOffset);
    // The kind is stored high byte first.
    file.u8(static_cast<uint8_t>(kind >> 8));
    file.u8(static_cast<uint8_t>(kind & 0xFF));
    file.u8(key);
    file.u8(0);
    file.u32(messages);
    for (uint32_t offset : result_.labelOffsets) file.u32(offset);
    file.bytes(code_.bytes().data(), code_.size());

    // The kind's transform works on this buffer from byte 12 on: it covers the label table and the
    // code but not the header, which holds the kind and key needed to undo it.
    std::vector<uint8_t>& bytes = file.bytes();
    // Unknown and debug kinds are written untransformed, for tests of the loader's refusals.
    CScriptDescrambler::ApplyKind(kind, key, bytes.data() + 12, bytes.size() - 12);
    // Scrambling works on the result of the kind's transform, so a reader has to undo the
    // scrambling first.
    if (scramble) {
      CScriptDescrambler descrambler;
      if (!descrambler.Scramble(bytes)) {
        Fail("the keystream tables failed their integrity check");
        return;
      }
    } else if (CScriptDescrambler::HasTrailer(bytes.data(), bytes.size())) {
      Fail("the file would end with the keystream trailer and be read as scrambled; use .scramble");
      return;
    }
    result_.file = std::move(bytes);
    // The instruction code as it was before the transforms, without header and label table.
    result_.code = code_.bytes();
    result_.messageCount = messages;
    result_.kind = kind;
    result_.key = key;
    result_.scrambled = scramble;
  }

  Options options_;
  // Owned copies of the source lines without their line ends; both passes read them.
  std::vector<std::string> lines_;
  Result result_;
  // The source line being read, counted from 1; 0 stands for the whole file.
  int line_ = 0;
  int pass_ = 1;
  // From a label's name to its index in result_.labelNames and result_.labelOffsets.
  std::map<std::string, int> labels_;
  // Filled in pass 1; TryInteger looks a text up here before it reads it as a number.
  std::map<std::string, int64_t> defines_;
  ByteWriter code_;
  // Table entry of the instruction being encoded; null for the raw op form.
  const OpcodeInfo* info_ = nullptr;
  // First byte operand of the current mnemonic as 0..255, or -1 while there is none.
  int firstByte_ = -1;
  // Highest ShowMessage number seen. Starting at -1 makes the derived count 0 when there is no
  // message; the numbers 0 and 41 make it 42.
  int64_t maxMessage_ = -1;
  // Header settings that hold unless a directive or an option changes them.
  uint16_t kind_ = static_cast<uint16_t>(ScriptKind::Xor);
  uint8_t key_ = 0;
  bool scramble_ = false;
  // Set by .messages; while it is empty, the count comes from maxMessage_.
  std::optional<uint32_t> messages_;
};

}  // namespace

std::string Result::ErrorText(std::string_view sourceName) const {
  std::string out;
  for (const Error& e : errors) {
    out += sourceName;
    if (e.line > 0) out += ":" + std::to_string(e.line);
    out += ": " + e.message + "\n";
  }
  return out;
}

// The Assembler is a temporary, so each call starts with empty tables.
Result Assemble(std::string_view source, const Options& options) { return Assembler(source, options).Run(); }

// Nothing is written until the source has assembled without errors. On failure errors holds the
// text to show, either one file error or the assembler's list, and false is returned.
bool AssembleFile(const std::string& inPath, const std::string& outPath, std::string& errors, const Options& options) {
  // Binary mode hands the bytes over unchanged; the Assembler strips carriage returns itself.
  std::ifstream in(inPath, std::ios::binary);
  if (!in) {
    errors = inPath + ": cannot be read\n";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  Result r = Assemble(text.str(), options);
  if (!r.ok()) {
    errors = r.ErrorText(inPath);
    return false;
  }
  // Written beside the target and renamed, so a failed write leaves an older output whole.
  std::string temp = outPath + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.file.data()), static_cast<std::streamsize>(r.file.size()));
    // Closed before the test, so that a failure while the last buffered bytes are written is
    // noticed too.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      errors = outPath + ": cannot be written\n";
      return false;
    }
  }
  std::error_code ec;
  // The stream's block has ended, so the temporary file is closed by the time it is renamed.
  std::filesystem::rename(temp, outPath, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    errors = outPath + ": cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace isfasm
