// The database library's start and end (TarqKsStart) a hundred times in one
// process, against loading and unloading that library with dlopen/dlclose
// as often. The bench does not link the library: it loads it once to find
// the start, and the libraries below it stay loaded throughout.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "bench/support/dlopen_rounds.h"
#include "bench/support/ratio.h"

namespace {

constexpr int kRounds = 100;
// TarqKsStart(bool) as the compiler names it.
constexpr char kStartSymbol[] = "_Z11TarqKsStartb";

void BM_TarqKsStartup(benchmark::State& state) {
  void* library = dlopen(KALO_BENCH_LOADED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  auto* start =
      library != nullptr ? reinterpret_cast<void (*)(bool)>(dlsym(library, kStartSymbol)) : nullptr;
  if (start == nullptr) {
    state.SkipWithError(dlerror());
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      start(true);
      start(false);
    }
  }
  dlclose(library);
}

void BM_TarqKsDlopen(benchmark::State& state) {
  DlopenRounds(state, KALO_BENCH_LOADED_LIBRARY, kRounds);
}

BENCHMARK(BM_TarqKsStartup);
BENCHMARK(BM_TarqKsDlopen);
KALO_RATIO("tarqks_startup_vs_dlopen", "BM_TarqKsStartup", "BM_TarqKsDlopen");

}  // namespace
