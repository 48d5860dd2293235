// Sorting a variable array larger than the memory left to the engine (runs of
// one window, merged 16 at a time through a second array in temporary files)
// against std::sort of the same 2,000,000 8-byte keys in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/support/ratio.h"
#include "engine/base/compare_method.h"
#include "engine/io/context_io.h"
#include "engine/varray/varray.h"

namespace {

constexpr int32_t kItems = 2'000'000;
using Item = std::array<unsigned char, 8>;

const std::vector<Item>& Unsorted() {
  static const std::vector<Item> items = [] {
    std::vector<Item> v(kItems);
    std::mt19937_64 rng(7);
    for (auto& x : v) {
      const uint64_t r = rng();
      std::memcpy(x.data(), &r, 8);
    }
    return v;
  }();
  return items;
}

// An engine context whose budget (1 MiB) is far below the data (16 MB).
struct SmallContext {
  std::string root = std::filesystem::temp_directory_path() / "kalo-varray-bench";
  Owned<tContextIO> context;
  SmallContext() {
    os::MemoryStatus status;
    status.totalPhysical = 4u * 1024 * 1024;
    status.totalVirtual = 1ull << 40;
    context.reset(new tContextIO(status));
    context->IOManager().SetParam(800, 5, 3, 32, root, "BENCH");
    SetKsThreadContext(context.get());
    context->IOManager().Activate();
  }
  ~SmallContext() {
    SetKsThreadContext(nullptr);
    context.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

void BM_VArraySort(benchmark::State& state) {
  SmallContext ctx;
  tCmpMethod compare;
  SetCmpMethod(compare, CmpKeyBytes, CmpLengthData(8));
  for (auto _ : state) {
    state.PauseTiming();
    auto va = tVArray::CreateVA(kItems, 8, ctx.context->IOManager());
    va->StartScan(kScanWrite, 0);
    for (const Item& x : Unsorted()) va->PutNext(x.data());
    va->FlushBuf();
    va->SetCompare(compare);
    state.ResumeTiming();
    va->Sort();
    benchmark::DoNotOptimize(va->GetSortLen());
  }
}

void BM_StdSort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Item> v = Unsorted();
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}

}  // namespace

BENCHMARK(BM_VArraySort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);
KALO_RATIO("varray_sort_vs_std_sort", "BM_VArraySort", "BM_StdSort");
