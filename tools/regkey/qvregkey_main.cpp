// qvregkey: creates or edits a game's key in the per-user registry store, standing in for the
// installer the games had.

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/registry.h"

namespace {

// Prints only and leaves the exit status to the caller: main returns 0 after --help and 2 after a
// usage error.
void Usage() {
  std::fprintf(stderr,
               "usage: qvregkey [--file PATH] KEY [changes...]\n"
               "  KEY                 SOFTWARE\\Company\\Game (below HKEY_CURRENT_USER; the prefix may be given)\n"
               "  --data-dir DIR      DataDir     (folders get a trailing '/')\n"
               "  --voice-dir DIR     VoiceDir\n"
               "  --save-dir DIR      SaveDir\n"
               "  --music-dir DIR     MusicDir\n"
               "  --video-dir DIR     VideoDir\n"
               "  --install-dir DIR   InstallDir\n"
               "  --set NAME=TEXT     any string value\n"
               "  --wndpos HEX        WndPos bytes (e.g. 0a000000 14000000)\n"
               "  --user-setup HEX    UserSetup bytes\n"
               "  --bytes NAME=HEX    any binary value\n"
               "  --delete NAME       removes a value\n"
               "  --remove-key        removes the whole key\n"
               "Without changes the key's values are listed. The key is created when missing.\n"
               "Texts are given in UTF-8 and stored in code page 932, as the games read them.\n"
               "The store is $QV_REGISTRY_FILE, else $XDG_CONFIG_HOME/quorvane/registry.txt.\n");
}

// Reads pairs of digits, with high holding the first digit of a pair and -1 meaning that none is
// pending. "0a 14" gives the bytes 10 and 20. Empty text succeeds with no bytes; on failure out
// may hold the bytes read so far.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c == ' ' || c == ',' || c == ':') {
      if (high >= 0) return false;  // a byte is always two digits
      continue;
    } else {
      return false;
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  // A digit still waiting for its partner makes the whole text invalid, so "0a1" is refused.
  return high < 0;
}

// Turns an argument into the stored form; the result counts only when ok is true. With folder set,
// "games/data" becomes "games/data/", while an empty text stays empty. The ending is tested before
// the conversion because in code page 932 the byte of a backslash can also be the second half of a
// two-byte character.
std::string ToStored(const std::string& utf8, bool folder, bool& ok) {
  std::string value = utf8;
  if (folder && !value.empty() && value.back() != '/' && value.back() != '\\') value.push_back('/');
  std::string cp932;
  ok = plat::Utf8ToCp932(value, cp932);
  return cp932;
}

// One queued edit. String uses text, already in code page 932, Binary uses bytes, and Delete needs
// only the name. main collects these while parsing and opens the store afterwards, so a bad
// argument late in the line leaves the store untouched.
struct Change {
  enum Kind { String, Binary, Delete } kind;
  std::string name;
  std::string text;
  std::vector<uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
  std::string file = plat::RegistryStore::DefaultPath();
  std::string key;
  std::vector<Change> changes;
  bool removeKey = false;
  static const struct {
    const char* option;
    const char* name;
  } kFolders[] = {{"--data-dir", "DataDir"},   {"--voice-dir", "VoiceDir"}, {"--save-dir", "SaveDir"},
                  {"--music-dir", "MusicDir"}, {"--video-dir", "VideoDir"}, {"--install-dir", "InstallDir"}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the following argument and steps i past it, or reports the option by name and returns
    // false, which the callers turn into exit status 2.
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "qvregkey: %s needs a value\n", arg.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    // Cuts at the first '=', so a value may contain more of them: "A=b=c" gives the name A and the
    // value "b=c". An empty name is refused, an empty value is allowed.
    auto splitNameValue = [&](const std::string& s, std::string& name, std::string& value) {
      const size_t eq = s.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "qvregkey: %s wants NAME=VALUE\n", arg.c_str());
        return false;
      }
      name = s.substr(0, eq);
      value = s.substr(eq + 1);
      return true;
    };
    std::string v;
    bool matched = false;
    for (const auto& f : kFolders) {
      if (arg == f.option) {
        if (!next(v)) return 2;
        bool ok = false;
        // ToStored sets ok while the entry is being built, so the test has to come after the push.
        // On failure the return throws the whole list away.
        changes.push_back({Change::String, f.name, ToStored(v, true, ok), {}});
        if (!ok) {
          std::fprintf(stderr, "qvregkey: %s cannot be written in code page 932\n", v.c_str());
          return 2;
        }
        matched = true;
      }
    }
    // Folder options are finished here. Without this they would reach the chain below and be
    // rejected as unknown options.
    if (matched) continue;
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (arg == "--file") {
      if (!next(file)) return 2;
    } else if (arg == "--set") {
      std::string name, value;
      if (!next(v) || !splitNameValue(v, name, value)) return 2;
      bool ok = false;
      changes.push_back({Change::String, name, ToStored(value, false, ok), {}});
      if (!ok) {
        std::fprintf(stderr, "qvregkey: %s cannot be written in code page 932\n", value.c_str());
        return 2;
      }
    } else if (arg == "--wndpos" || arg == "--user-setup" || arg == "--bytes") {
      // The name chosen here is final for --wndpos and --user-setup. For --bytes it is only a
      // placeholder, since splitNameValue replaces both the name and the hex text.
      std::string name = arg == "--wndpos" ? "WndPos" : "UserSetup";
      std::string hex;
      if (!next(v)) return 2;
      hex = v;
      if (arg == "--bytes" && !splitNameValue(v, name, hex)) return 2;
      Change c{Change::Binary, name, {}, {}};
      if (!ParseHex(hex, c.bytes)) {
        std::fprintf(stderr, "qvregkey: %s is not a list of hexadecimal bytes\n", hex.c_str());
        return 2;
      }
      changes.push_back(std::move(c));
    } else if (arg == "--delete") {
      if (!next(v)) return 2;
      changes.push_back({Change::Delete, v, {}, {}});
    } else if (arg == "--remove-key") {
      removeKey = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "qvregkey: unknown option %s\n", arg.c_str());
      Usage();
      return 2;
    } else if (key.empty()) {
      // The key may stand anywhere among the options; a second bare argument is an error.
      key = arg;
    } else {
      std::fprintf(stderr, "qvregkey: one key at a time (%s)\n", arg.c_str());
      return 2;
    }
  }
  if (key.empty()) {
    Usage();
    return 2;
  }
  static const char kRoot[] = "HKEY_CURRENT_USER\\";
  // The prefix is matched without regard to case, and sizeof minus 1 leaves out the terminating
  // zero, giving 18 characters. The size test demands at least one character after the prefix, so
  // the key cannot become empty here.
  if (key.size() > sizeof kRoot - 1 && strncasecmp(key.c_str(), kRoot, sizeof kRoot - 1) == 0) {
    key = key.substr(sizeof kRoot - 1);
  }
  std::string keyCp932;
  // The store is addressed with the converted name, while the UTF-8 key is kept for messages.
  if (!plat::Utf8ToCp932(key, keyCp932)) {
    std::fprintf(stderr, "qvregkey: the key name cannot be written in code page 932\n");
    return 2;
  }

  plat::RegistryStore store(file);
  // Removal comes first and ends the run, so changes given on the same command line are not
  // applied.
  if (removeKey) {
    if (!store.DeleteKey(keyCp932)) {
      std::fprintf(stderr, "qvregkey: cannot remove %s from %s\n", key.c_str(), file.c_str());
      return 1;
    }
    return 0;
  }
  // Checked before anything is written, so that a store file that cannot be read is not edited. A
  // key that is merely missing passes and is dealt with below.
  if (store.OpenKey(keyCp932) == plat::RegStatus::Unreadable) {
    std::fprintf(stderr, "qvregkey: %s cannot be read; fix or remove it first\n", file.c_str());
    return 1;
  }
  // The key is created only when there is something to change; a plain listing must not add it.
  if (!changes.empty() && !store.CreateKey(keyCp932)) {
    std::fprintf(stderr, "qvregkey: cannot create %s in %s\n", key.c_str(), file.c_str());
    return 1;
  }
  // Changes run in command-line order, so the later of two settings for one name wins. The first
  // failure ends the run with status 1.
  for (const auto& c : changes) {
    bool ok = false;
    switch (c.kind) {
      case Change::String: ok = store.WriteString(keyCp932, c.name, c.text); break;
      case Change::Binary: ok = store.WriteBinary(keyCp932, c.name, c.bytes.data(), c.bytes.size()); break;
      case Change::Delete: ok = store.DeleteValue(keyCp932, c.name); break;
    }
    if (!ok) {
      std::fprintf(stderr, "qvregkey: cannot change %s in %s\n", c.name.c_str(), file.c_str());
      return 1;
    }
  }
  // The listing looks up just the names in the two lists below. A value whose read does not return
  // Ok is left out without a message.
  if (changes.empty()) {
    if (!store.KeyExists(keyCp932)) {
      std::fprintf(stderr, "qvregkey: %s has no key %s\n", file.c_str(), key.c_str());
      return 1;
    }
    std::printf("%s\n[HKEY_CURRENT_USER\\%s]\n", file.c_str(), key.c_str());
    static const char* kKnown[] = {"DataDir", "VoiceDir", "SaveDir", "MusicDir", "VideoDir", "InstallDir"};
    for (const char* name : kKnown) {
      std::string s;
      if (store.ReadString(keyCp932, name, 4096, s) == plat::RegStatus::Ok) {
        // Stored text is in code page 932 and has to be turned back into UTF-8 for printing.
        std::printf("%s = %s\n", name, plat::Cp932ToUtf8Lossy(s).c_str());
      }
    }
    for (const char* name : {"WndPos", "UserSetup"}) {
      std::vector<uint8_t> b;
      if (store.ReadBinary(keyCp932, name, 4096, b) == plat::RegStatus::Ok) {
        std::printf("%s =", name);
        // Two digits a byte with spaces between is a form ParseHex accepts, so a printed value can
        // be given back to --wndpos or --user-setup.
        for (uint8_t x : b) std::printf(" %02x", x);
        std::printf("\n");
      }
    }
  }
  return 0;
}
