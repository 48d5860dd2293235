// The framework library's start and end (three units: data-layer answers,
// class registration, the visual layer's installers) a hundred times in one
// process, against loading and unloading a shared library of the framework
// that the program does not link (its own start runs with the load) with
// dlopen/dlclose, as often.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "bench/support/dlopen_rounds.h"
#include "bench/support/ratio.h"
#include "uiframework/forms/library_start.h"

namespace {

constexpr int kRounds = 100;

void BM_LibraryStartup(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      StartTarqCommon();
      StopTarqCommon();
    }
  }
}

void BM_Dlopen(benchmark::State& state) { DlopenRounds(state, KALO_BENCH_LOADED_LIBRARY, kRounds); }

BENCHMARK(BM_LibraryStartup);
BENCHMARK(BM_Dlopen);
KALO_RATIO("library_startup_vs_dlopen", "BM_LibraryStartup", "BM_Dlopen");

}  // namespace
