// Testing 1,000,000 field values of 40 bytes against a wildcard mask: the
// search's test object (tWCTestMask over the fixed field) against fnmatch on
// the same values with the same pattern. Both count the matches, and the
// counts must agree.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/ratio.h"
#include "lib/masks/str_search.h"

namespace {

constexpr int kValues = 1000000;
constexpr int kFieldLen = 40;
// About four values in ten match (names repeat in the generated values).
constexpr char kMask[] = "*ИВ?Н*ВИЧ*";

// Values of kFieldLen bytes, each followed by a zero byte for fnmatch.
const std::string& Values() {
  static const std::string values = [] {
    static const char* const kWords[] = {"ПЕТРОВ ",   "ИВАНОВ ", "СИДОРОВ ",  "ПАВЛОВИЧ ",
                                         "ИВАНОВИЧ ", "Smith ",  "ОЛЬГА ",    "МИХАЙЛОВНА ",
                                         "ЕЛЕНА ",    "John ",   "ИГОРЕВИЧ ", "АННА "};
    std::string s;
    s.reserve(static_cast<size_t>(kValues) * (kFieldLen + 1));
    uint32_t x = 12345;
    for (int n = 0; n < kValues; ++n) {
      std::string value;
      while (value.size() < kFieldLen) {
        x = x * 1103515245u + 12345u;
        value += kWords[(x >> 16) % 12];
      }
      value.resize(kFieldLen);
      s += value;
      s += '\0';
    }
    return s;
  }();
  return values;
}

void BM_WildMask(benchmark::State& state) {
  const std::string& values = Values();
  std::string mask = kMask;
  Owned<tMaskTest> test = CreateTestMask(mask);
  test->Prepare(mask, kFieldLen, 0);
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (int n = 0; n < kValues; ++n) matches += test->TestFixedData(&values[n * (kFieldLen + 1)]);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = matches;
}

void BM_Fnmatch(benchmark::State& state) {
  const std::string& values = Values();
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (int n = 0; n < kValues; ++n) {
      matches += fnmatch(kMask, &values[n * (kFieldLen + 1)], 0) == 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = matches;
}

// Both sides must find the same values, or the comparison means nothing.
const bool kSameAnswers = [] {
  std::string mask = kMask;
  Owned<tMaskTest> test = CreateTestMask(mask);
  test->Prepare(mask, kFieldLen, 0);
  const std::string& values = Values();
  for (int n = 0; n < kValues; ++n) {
    const char* p = &values[n * (kFieldLen + 1)];
    if ((test->TestFixedData(p) == 1) != (fnmatch(kMask, p, 0) == 0)) {
      std::fprintf(stderr, "mask and fnmatch differ on value %d\n", n);
      std::abort();
    }
  }
  return true;
}();

}  // namespace

BENCHMARK(BM_Fnmatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WildMask)->Unit(benchmark::kMillisecond);
KALO_RATIO("mask_vs_fnmatch", "BM_WildMask", "BM_Fnmatch");
