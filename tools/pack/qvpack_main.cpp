// qvpack: writes a pack from files or folders.
//   qvpack --format mpx|old OUT.pak FILE_OR_FOLDER...
// A folder contributes its regular files (not its subfolders), in name order. Entry names are the
// file names in code page 932, at most 12 bytes.


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/pack/pack_writer.h"
#include "platform/cp932.h"

namespace fs = std::filesystem;

namespace {

int Usage(FILE* to) {
  std::fprintf(to,
               "usage: qvpack --format mpx|old OUT.pak FILE_OR_FOLDER...\n"
               "  mpx  a \"KY7MPX10\" pack (sorted directory, binary-searched)\n"
               "  old  an older pack (16-bit index length, 16-byte entries)\n"
               "A folder adds its regular files in name order; entry names are file names of at\n"
               "most 12 bytes.\n");
  return to == stdout ? 0 : 2;
}

// The engine looks entries up by their code page 932 names; file names on disk are UTF-8.
bool ToCp932(const std::string& utf8, std::string& out) { return plat::Utf8ToCp932(utf8, out); }

// The entry is added only after its name and bytes are both in hand, so a failure leaves `entries`
// as it was. main then stops before a pack is written.
bool AddFile(const fs::path& p, std::vector<qvpack::PackInput>& entries) {
  std::ifstream f(p, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "qvpack: cannot read %s\n", p.c_str());
    return false;
  }
  qvpack::PackInput in;
  // Only the last path component becomes the name. Two files called A.PNG from different folders
  // therefore give equal names, which the mpx writer refuses and the old one accepts.
  if (!ToCp932(p.filename().string(), in.name)) {
    std::fprintf(stderr, "qvpack: %s: the name cannot be written in code page 932\n", p.c_str());
    return false;
  }
  in.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (f.bad()) {
    std::fprintf(stderr, "qvpack: cannot read %s\n", p.c_str());
    return false;
  }
  entries.push_back(std::move(in));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string format;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(stdout);
    if (a == "--format" && i + 1 < argc) {
      format = argv[++i];
    } else if (a.rfind("--format=", 0) == 0) {
      format = a.substr(9);
    } else {
      args.push_back(a);
    }
  }
  // args[0] is the output path and the rest are inputs, so at least two are needed.
  if ((format != "mpx" && format != "old") || args.size() < 2) return Usage(stderr);
  std::vector<qvpack::PackInput> entries;
  for (size_t i = 1; i < args.size(); ++i) {
    std::error_code ec;
    fs::path p(args[i]);
    // The error_code overload reports failure without throwing. A path that does not exist counts
    // as no folder and goes to AddFile, which prints that it cannot be read.
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& e : fs::directory_iterator(p, ec))
        if (e.is_regular_file(ec)) files.push_back(e.path());
      if (ec) {
        std::fprintf(stderr, "qvpack: cannot list %s\n", p.c_str());
        return 1;
      }
      // Directory iteration has no specified order; sorting makes the result repeatable, and the
      // old format keeps this order in its index.
      std::sort(files.begin(), files.end());
      for (const fs::path& f : files)
        if (!AddFile(f, entries)) return 1;
    } else if (!AddFile(p, entries)) {
      return 1;
    }
  }
  std::vector<uint8_t> bytes;
  std::string error;
  qvpack::PackFormat fmt = format == "mpx" ? qvpack::PackFormat::Mpx : qvpack::PackFormat::Old;
  // The output file is opened only if the pack was built, so a bad name or an oversized pack
  // leaves an existing file alone. Both calls report through `error`.
  if (!qvpack::WritePack(fmt, entries, bytes, error) || !qvpack::WriteBytesToFile(args[0], bytes, error)) {
    std::fprintf(stderr, "qvpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
