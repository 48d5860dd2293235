// The time of one password verification in milliseconds: the current hash
// against a reference that counts exactly one millisecond per iteration.
#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"
#include "descriptions/password_hash.h"

namespace {

void BM_PasswordVerify(benchmark::State& state) {
  const std::string stored = GetPasswordHash("Correct horse 7");
  for (auto _ : state) benchmark::DoNotOptimize(ComparePassword("Correct horse 8", stored));
}
BENCHMARK(BM_PasswordVerify)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OneMillisecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.001);
}
BENCHMARK(BM_OneMillisecond)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

KALO_RATIO("password_verify_ms", "BM_PasswordVerify/min_time:1.000",
           "BM_OneMillisecond/iterations:10/manual_time");

}  // namespace
