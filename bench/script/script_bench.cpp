// The interpreter's step on a loop of variable arithmetic and conditional jumps, beside a plain
// C++ loop doing the same arithmetic; and one save slot written and read back, beside one plain
// write of the same bytes and one fsync. A save puts the record and the header into free space
// and flushes, then commits its directory entry in two flushed steps: three flushes to the
// baseline's one, and re-saves reuse the block they free, so the file stays the same size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "save/save_file.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "script/variable_bank.h"
#include "tools/isfasm/isfasm.h"

namespace {

struct Folder {
  std::filesystem::path root;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_bench_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    root = mkdtemp(buf.data());
    std::filesystem::create_directories(root / "CHT");
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& name, const std::string& text) {
    isfasm::Result r = isfasm::Assemble(text);
    if (!r.ok()) {
      std::fprintf(stderr, "%s\n", r.ErrorText(name).c_str());
      std::abort();
    }
    std::ofstream out(root / "CHT" / (name + ".isf"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.file.data()), static_cast<std::streamsize>(r.file.size()));
  }
};

// Three instructions per round: an expression, an increment and a conditional jump back.
constexpr const char* kLoop = R"(
    SetVariable 1, 0
  loop:
    CalcVariable 2, var[2] + var[1] * 3 - 7
    IncVariable 1
    IfChain var[1] < 500000000, goto loop
    Halt
)";

void BM_StepArithmeticLoop(benchmark::State& state) {
  Folder folder;
  folder.Write("START", kLoop);
  StandaloneScriptHost host;
  host.Settings().SaveDir = folder.root.string() + "/";
  CScriptInterpreter interp(&host, nullptr);
  interp.TickWait(0);  // loads START
  int64_t steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3000; ++i) interp.Step();
    steps += 3000;
  }
  benchmark::DoNotOptimize(interp.GetVariable(2));
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepArithmeticLoop);

void BM_PlainArithmeticLoop(benchmark::State& state) {
  std::vector<int32_t> vars(2048, 0);
  int64_t steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      vars[2] = static_cast<int32_t>(static_cast<uint32_t>(vars[2]) + static_cast<uint32_t>(vars[1]) * 3u - 7u);
      ++vars[1];
      if (!(vars[1] < 500000000)) vars[1] = 0;
      benchmark::DoNotOptimize(vars.data());
    }
    steps += 3000;
  }
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainArithmeticLoop);

void BM_SaveAndLoadSlot(benchmark::State& state) {
  Folder folder;
  folder.Write("START", "Halt\n");
  folder.Write("LOAD", "Halt\n");
  StandaloneScriptHost host;
  host.Settings().SaveDir = folder.root.string() + "/";
  CSaveFile save;
  if (!save.Open((folder.root / "ZIR.CSA").string())) std::abort();
  CScriptInterpreter interp(&host, &save);
  interp.TickWait(0);
  for (int i = 0; i < 2048; ++i) interp.SetVariable(i, i * 7);
  for (auto _ : state) {
    if (!interp.SaveSlot(0, 0) || !interp.LoadSlot(0)) state.SkipWithError("save or load failed");
  }
  state.counters["file bytes"] = static_cast<double>(save.FileSize());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * save_layout::SlotRecordSize(256, 2048, 0));
}
BENCHMARK(BM_SaveAndLoadSlot)->Unit(benchmark::kMicrosecond);

void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
  Folder folder;
  const std::string path = (folder.root / "plain.bin").string();
  std::vector<uint8_t> bytes(save_layout::SlotRecordSize(256, 2048, 0), 5);
  FILE* f = std::fopen(path.c_str(), "w+b");
  if (!f) std::abort();
  for (auto _ : state) {
    std::fseek(f, 7440, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    fsync(fileno(f));
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
