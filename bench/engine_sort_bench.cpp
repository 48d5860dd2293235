// The engine's in-place sort of fixed-size items against std::sort: 10,000,000
// items of 8 bytes (random 64-bit keys), each sorted from the same unsorted
// copy. The engine calls its compare method through a pointer, as every
// engine sort does; std::sort gets an inlined compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/ratio.h"
#include "engine/base/sort.h"

namespace {

constexpr size_t kItems = 10'000'000;

const std::vector<uint64_t>& Unsorted() {
  static const std::vector<uint64_t> items = [] {
    std::vector<uint64_t> v(kItems);
    std::mt19937_64 rng(2024);
    for (auto& x : v) x = rng();
    return v;
  }();
  return items;
}

int CompareU64(void*, const void* a, const void* b) {
  uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  return (x > y) - (x < y);
}

void BM_EngineSort(benchmark::State& state) {
  tCmpMethod compare;
  SetCmpMethod(compare, CompareU64, nullptr);
  std::vector<uint64_t> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = Unsorted();
    state.ResumeTiming();
    SortBuf(work.data(), static_cast<uint32_t>(work.size() * 8), 8, compare);
    benchmark::DoNotOptimize(work.data());
  }
  if (!std::is_sorted(work.begin(), work.end())) state.SkipWithError("not sorted");
}

void BM_StdSort(benchmark::State& state) {
  std::vector<uint64_t> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = Unsorted();
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
}

}  // namespace

BENCHMARK(BM_EngineSort)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
KALO_RATIO("engine_sort_vs_std_sort", "BM_EngineSort/min_time:3.000/real_time",
           "BM_StdSort/min_time:3.000/real_time");
