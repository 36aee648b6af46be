// isfasm: assembles a scenario text into a ".isf" file.
//   isfasm [--scramble | --no-scramble] [--kind xor[:KEY] | rotate | invert] IN.txt OUT.isf

#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/script_descrambler.h"
#include "tools/isfasm/isfasm.h"

namespace {

// Exit status 2 marks a bad command line, so a calling script can tell it from a failed assembly,
// which exits with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: isfasm [--scramble | --no-scramble] [--kind xor[:KEY] | rotate | invert] IN.txt OUT.isf\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  isfasm::Options options;
  std::string in, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--scramble") {
      options.scramble = true;
    } else if (a == "--no-scramble") {
      // An explicit false overrides the text's directive, while an unset option leaves it in
      // force. The later of two opposing flags wins.
      options.scramble = false;
    } else if (a == "--kind" && i + 1 < argc) {
      // Consumes the value too. A trailing --kind without one falls through to the dash test and
      // prints the usage.
      std::string k = argv[++i];
      if (k == "rotate") {
        options.kind = static_cast<uint16_t>(ScriptKind::Rotate);
      } else if (k == "invert") {
        options.kind = static_cast<uint16_t>(ScriptKind::Invert);
      } else if (k.rfind("xor", 0) == 0) {
        options.kind = static_cast<uint16_t>(ScriptKind::Xor);
        // "xor:" has size 4, so it fails here and is rejected below; plain "xor" leaves the key
        // unset.
        if (k.size() > 4 && k[3] == ':') {
          char* end = nullptr;
          // Base 0 also takes hex and octal: 0x5A gives 90. Leftover characters, as in "12z", are
          // refused through *end.
          long key = std::strtol(k.c_str() + 4, &end, 0);
          if (!end || *end || key < 0 || key > 255) return Usage();
          options.key = static_cast<uint8_t>(key);
        } else if (k.size() != 3) {
          return Usage();
        }
      } else {
        return Usage();
      }
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (in.empty()) {
      in = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return Usage();
    }
  }
  if (in.empty() || out.empty()) return Usage();
  std::string errors;
  if (!isfasm::AssembleFile(in, out, errors, options)) {
    std::fputs(errors.c_str(), stderr);
    return 1;
  }
  return 0;
}
