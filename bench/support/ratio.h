// Comparison lines for benchmarks: each benchmark program registers pairs of
// benchmarks (ours, reference) and, after all have run, prints one line
// `ratio <name> <ours/reference>` per pair (time over time; below 1 is faster).
#pragma once

#include <functional>
#include <string>

namespace bench {

// Registers a comparison; call at static-initialisation time or from main
// before the benchmarks run. The names are full benchmark names as reported.
bool RegisterRatio(const std::string& name, const std::string& ours, const std::string& reference);

// A comparison of two figures the program measured itself (file sizes,
// memory), printed with the others as `ratio <name> <ours/reference>`.
void AddMeasuredRatio(const std::string& name, double ours, double reference);

// Prints `time <name> <milliseconds> ms` at the end: the real time of one
// iteration of the benchmark named (its full name as reported).
bool RegisterTime(const std::string& name, const std::string& benchmark);

// Runs `step` after the last benchmark, before the lines are printed and
// while the program's libraries still stand: for data that a filtered run
// leaves behind.
bool RunAtEnd(std::function<void()> step);

}  // namespace bench

#define KALO_BENCH_CONCAT2(a, b) a##b
#define KALO_BENCH_CONCAT(a, b) KALO_BENCH_CONCAT2(a, b)
#define KALO_RATIO(name, ours, reference) \
  static bool KALO_BENCH_CONCAT(kRatio_, __LINE__) = ::bench::RegisterRatio(name, ours, reference)
