// Reading a 10,000-entry "KY7MPX10" pack through a data set, against reading the same bytes with
// plain reads of the same file in the same run; and finding one name in that pack.
// First argument 0: entries of 1 to 8 KB (small pictures, effects, scripts; 45 MB); 1: entries
// of 8 to 40 KB (voices; 240 MB). Lookups cost the same in both; the plain reads do not.
// Second argument (the ratio only): 0 reads the entries in directory order, 1 in a shuffled order
// (the same order on both sides), as a game that jumps around its pack would.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "tools/pack/pack_writer.h"

namespace {

constexpr int kEntries = 10000;

struct Fixture {
  std::string folder;
  std::vector<std::string> names;
  std::vector<std::pair<uint32_t, uint32_t>> spans;  // offset, size in directory order
  std::vector<std::string> shuffledNames;             // the same entries in a shuffled order
  std::vector<std::pair<uint32_t, uint32_t>> shuffledSpans;
  size_t totalBytes = 0;

  explicit Fixture(int sizeClass) {
    const uint32_t minSize = sizeClass ? 8192 : 1024, spread = sizeClass ? 32768 : 7168;
    char tmpl[] = "/tmp/qv_data_bench_XXXXXX";
    folder = ::mkdtemp(tmpl);
    std::vector<qvpack::PackInput> entries;
    for (int i = 0; i < kEntries; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "E%05d.DAT", i);
      names.push_back(name);
      std::vector<uint8_t> bytes(minSize + (i * 2654435761u) % spread, static_cast<uint8_t>(i));
      totalBytes += bytes.size();
      entries.push_back({name, std::move(bytes)});
    }
    std::vector<uint8_t> pack;
    std::string error;
    if (!qvpack::WriteMpxPack(entries, pack, error) ||
        !qvpack::WriteBytesToFile(folder + "/GGD", pack, error)) {
      std::fprintf(stderr, "bench fixture: %s\n", error.c_str());
      std::abort();
    }
    for (int i = 0; i < kEntries; ++i) {
      const uint8_t* e = pack.data() + 32 + 20 * i;
      uint32_t off = e[12] | e[13] << 8 | e[14] << 16 | static_cast<uint32_t>(e[15]) << 24;
      uint32_t size = e[16] | e[17] << 8 | e[18] << 16 | static_cast<uint32_t>(e[19]) << 24;
      spans.emplace_back(off, size);
    }
    std::vector<size_t> order(kEntries);
    std::iota(order.begin(), order.end(), size_t{0});
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    for (size_t i : order) {
      shuffledNames.push_back(names[i]);
      shuffledSpans.push_back(spans[i]);
    }
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Fixture& F(int sizeClass = 0) {
  if (sizeClass) {
    static Fixture large(1);
    return large;
  }
  static Fixture small(0);
  return small;
}

void BM_ReadAllPlain(benchmark::State& state) {
  Fixture& f = F(static_cast<int>(state.range(0)));
  int fd = ::open((f.folder + "/GGD").c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<uint8_t> buf(65536);
  for (auto _ : state) {
    for (const auto& [off, size] : f.spans) {
      ssize_t n = ::pread(fd, buf.data(), size, off);
      benchmark::DoNotOptimize(n);
    }
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.totalBytes));
}
BENCHMARK(BM_ReadAllPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadAllThroughDataSet(benchmark::State& state) {
  Fixture& f = F(static_cast<int>(state.range(0)));
  CDataSet set;
  if (!set.Open(f.folder + "/GGD", 0, false)) {
    state.SkipWithError("cannot open the set");
    return;
  }
  std::vector<uint8_t> buf(65536);
  for (auto _ : state) {
    for (const std::string& name : f.names) {
      set.Find(name);
      size_t n = set.Read(buf.data(), set.Size());
      benchmark::DoNotOptimize(n);
      set.Release();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.totalBytes));
}
BENCHMARK(BM_ReadAllThroughDataSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both readings alternated inside one benchmark, so that a noisy machine slows both alike; the
// counter "ratio" is the data set's time over the plain reads' time (goal: at most 1.2). Both
// sides read each entry with one pread into the same reused buffer.
void BM_ReadAllRatio(benchmark::State& state) {
  Fixture& f = F(static_cast<int>(state.range(0)));
  bool shuffled = state.range(1) != 0;
  const std::vector<std::string>& names = shuffled ? f.shuffledNames : f.names;
  const std::vector<std::pair<uint32_t, uint32_t>>& spans = shuffled ? f.shuffledSpans : f.spans;
  CDataSet set;
  int fd = ::open((f.folder + "/GGD").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !set.Open(f.folder + "/GGD", 0, false)) {
    state.SkipWithError("cannot open the pack");
    return;
  }
  std::vector<uint8_t> buf(65536);
  double plain = 0, viaSet = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const auto& [off, size] : spans) benchmark::DoNotOptimize(::pread(fd, buf.data(), size, off));
    auto t1 = Clock::now();
    for (const std::string& name : names) {
      set.Find(name);
      benchmark::DoNotOptimize(set.Read(buf.data(), set.Size()));
      set.Release();
    }
    auto t2 = Clock::now();
    plain += std::chrono::duration<double>(t1 - t0).count();
    viaSet += std::chrono::duration<double>(t2 - t1).count();
  }
  ::close(fd);
  state.counters["ratio"] = plain > 0 ? viaSet / plain : 0;
}
BENCHMARK(BM_ReadAllRatio)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_FindName(benchmark::State& state) {
  Fixture& f = F();
  CDataSet set;
  if (!set.Open(f.folder + "/GGD", 0, false)) {
    state.SkipWithError("cannot open the set");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    bool found = set.Find(f.names[i]);
    benchmark::DoNotOptimize(found);
    i = (i + 7919) % f.names.size();
  }
}
BENCHMARK(BM_FindName);

void BM_FindStem(benchmark::State& state) {
  Fixture& f = F();
  CDataSet set;
  if (!set.Open(f.folder + "/GGD", 0, false)) {
    state.SkipWithError("cannot open the set");
    return;
  }
  std::vector<std::string> stems;
  for (const std::string& n : f.names) stems.push_back(n.substr(0, n.find('.')));
  size_t i = 0;
  for (auto _ : state) {
    bool found = set.Find(stems[i]);
    benchmark::DoNotOptimize(found);
    i = (i + 7919) % stems.size();
  }
}
BENCHMARK(BM_FindStem);

}  // namespace

BENCHMARK_MAIN();
