#pragma once
// The baseline every full-screen benchmark is read against: memcpy of one 800 x 600 32-bit
// picture, measured in the same run so that ratios mean the same on a noisy machine.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_common {

inline constexpr size_t kScreenBytes = 800 * 600 * 4;

inline void ScreenMemcpy(benchmark::State& state) {
  std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kScreenBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

}  // namespace bench_common
