// Writes a small game folder that the engine starts on: the start-up file "ZIR.CHS", the data
// sets (loose folders, a "DATA" set that is a "KY7MPX10" pack holding a cursor, an "SE" set that is
// an older pack) and, when the scenario assembler is built, a "START" scenario that shows black
// and waits. With --company and --key the start-up file names a registry key (which the caller
// creates with the registry tool).
//
// usage: qv_smokedata OUTDIR [--title TITLE] [--company NAME --key NAME] [--bgmtype N]

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/smokedata/cursor_file.h"
#include "tools/pack/pack_writer.h"
#if QV_SMOKE_HAVE_ISFASM
#include "tools/isfasm/isfasm.h"
#endif

namespace {
bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "qv_smokedata: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "qv_smokedata: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}
bool WritePackFile(const std::string& path, qvpack::PackFormat format, const std::vector<qvpack::PackInput>& in) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qvpack::WritePack(format, in, bytes, error) || !qvpack::WriteBytesToFile(path, bytes, error)) {
    std::fprintf(stderr, "qv_smokedata: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

#if QV_SMOKE_HAVE_ISFASM
constexpr const char* kStartScript = R"(; The smoke run's first scenario: nothing to show, so the screen stays black.
start:
  Wait 1000
  Goto start
)";
#endif
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: qv_smokedata OUTDIR [--title TITLE] [--company NAME --key NAME] [--bgmtype N]\n");
    return 2;
  }
  const std::string out = argv[1];
  std::string title = "Quorvane Smoke Test", company, key, bgmtype;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "qv_smokedata: %s needs a value\n", a.c_str());
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--title") title = v;
    else if (a == "--company") company = v;
    else if (a == "--key") key = v;
    else if (a == "--bgmtype") bgmtype = v;
    else {
      std::fprintf(stderr, "qv_smokedata: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (!MakeFolder(out)) return 1;
  std::string chs = "[StartUpInfo]\r\nTITLE=" + title + "\r\n";
  if (!company.empty()) chs += "COMPANY=" + company + "\r\n";
  if (!key.empty()) chs += "KEY=" + key + "\r\n";
  if (!bgmtype.empty()) chs += "BGMTYPE=" + bgmtype + "\r\n";
  if (!WriteText(out + "/ZIR.CHS", chs)) return 1;
  for (const char* set : {"GGD", "CHT", "MIDI", "WMSC", "VOICE"})
    if (!MakeFolder(out + "/" + set)) return 1;
  if (!WritePackFile(out + "/DATA", qvpack::PackFormat::Mpx, {{"ARROW.CUR", smoke::MakeCursorFile()}})) return 1;
  std::vector<uint8_t> silence(64, 0);
  if (!WritePackFile(out + "/SE", qvpack::PackFormat::Old, {{"SILENCE.RAW", silence}})) return 1;
#if QV_SMOKE_HAVE_ISFASM
  const isfasm::Result start = isfasm::Assemble(kStartScript);
  if (!start.ok()) {
    std::fprintf(stderr, "qv_smokedata: START: %s", start.ErrorText("START").c_str());
    return 1;
  }
  std::string error;
  if (!qvpack::WriteBytesToFile(out + "/CHT/START.isf", start.file, error)) {
    std::fprintf(stderr, "qv_smokedata: %s\n", error.c_str());
    return 1;
  }
#endif
  return 0;
}
