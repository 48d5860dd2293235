// The engine's in-place sort of fixed-size items against std::sort: 10,000,000
// items of 8 random bytes, each run sorted from the same unsorted copy, in the
// unsigned byte order of a byte key (field type 1, 8 bytes). std::sort gets
// the same order through an inlined compare. The engine sort is measured twice: with
// the byte key compare that it recognises and does in place, and with a
// caller's own compare that it must call through the method each time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/ratio.h"
#include "engine/base/field_keys.h"
#include "engine/base/sort.h"

namespace {

constexpr size_t kItems = 10'000'000;
using Item = std::array<unsigned char, 8>;

const std::vector<Item>& Unsorted() {
  static const std::vector<Item> items = [] {
    std::vector<Item> v(kItems);
    std::mt19937_64 rng(2024);
    for (auto& x : v) {
      const uint64_t r = rng();
      std::memcpy(x.data(), &r, 8);
    }
    return v;
  }();
  return items;
}

// The unsigned byte order as std::sort sees it at its fastest: 8 bytes loaded
// big-endian and compared as one number (a plain memcmp call is slower).
uint64_t BigEndian(const Item& x) {
  uint64_t v;
  std::memcpy(&v, x.data(), 8);
  return __builtin_bswap64(v);
}
bool ByteLess(const Item& a, const Item& b) { return BigEndian(a) < BigEndian(b); }

// A compare the engine does not know, so every call goes through the method.
int CallerCompare(void*, const void* a, const void* b) {
  const int r = std::memcmp(a, b, 8);
  return (r > 0) - (r < 0);
}

void RunEngineSort(benchmark::State& state, const tCmpMethod& compare) {
  std::vector<Item> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = Unsorted();
    state.ResumeTiming();
    SortBuf(work.data(), static_cast<uint32_t>(work.size() * 8), 8, compare);
    benchmark::DoNotOptimize(work.data());
  }
  if (!std::is_sorted(work.begin(), work.end(), ByteLess)) state.SkipWithError("not sorted");
}

void BM_EngineSort(benchmark::State& state) {
  tCmpMethod compare;
  amBuildKeyRank(1, 8, compare);
  RunEngineSort(state, compare);
}

void BM_EngineSortCallback(benchmark::State& state) {
  tCmpMethod compare;
  SetCmpMethod(compare, CallerCompare, nullptr);
  RunEngineSort(state, compare);
}

void BM_StdSort(benchmark::State& state) {
  std::vector<Item> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = Unsorted();
    state.ResumeTiming();
    std::sort(work.begin(), work.end(), ByteLess);
    benchmark::DoNotOptimize(work.data());
  }
}

}  // namespace

BENCHMARK(BM_EngineSort)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_EngineSortCallback)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
KALO_RATIO("engine_sort_vs_std_sort", "BM_EngineSort/min_time:3.000/real_time",
           "BM_StdSort/min_time:3.000/real_time");
KALO_RATIO("engine_sort_callback_vs_std_sort", "BM_EngineSortCallback/min_time:3.000/real_time",
           "BM_StdSort/min_time:3.000/real_time");
