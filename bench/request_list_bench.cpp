// Look-ups by name: 1,000,000 IndexOf calls on a request list of 200
// entries, against a std::map with the same case-insensitive comparison of
// 1251 texts. The names are looked up in other letter case.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "core/bus/sbase_class.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/requests/request_list.h"

namespace {

// Each of the 200 names is asked for 5,000 times per turn.
constexpr int kLookups = 1000000;
constexpr int kEntries = 200;

// Gives names with distinct numbers in scattered order: 0, 919, 838, 757 and so on. 7919 shares no
// factor with 1000, so no number repeats within the 200 entries. The same call with another prefix
// yields the same numbers in the same order.
std::vector<std::string> Names(const char* prefix) {
  std::vector<std::string> names;
  for (int i = 0; i < kEntries; ++i) names.push_back(prefix + std::to_string(i * 7919 % 1000));
  return names;
}

// Texts that differ only in letter case are equivalent keys here, which lets find match the names
// asked in other case.
struct AnsiLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return AnsiCompareText(a, b) < 0;
  }
};

void BM_RequestList(benchmark::State& state) {
  TRequestList list;
  for (const std::string& name : Names("Запрос гостя ")) list.AddObject(name, new TSBaseClass);
  const std::vector<std::string> asked = Names("зАПРОС ГОСТЯ ");
  int64_t sum = 0;
  for (auto _ : state) {
    // The results are summed and the sum is handed to DoNotOptimize, so the look-ups cannot be
    // dropped.
    for (int i = 0; i < kLookups; ++i) sum += list.IndexOf(asked[i % kEntries]);
  }
  benchmark::DoNotOptimize(sum);
}

void BM_Map(benchmark::State& state) {
  std::map<std::string, int, AnsiLess> map;
  int n = 0;
  for (const std::string& name : Names("Запрос гостя ")) map.emplace(name, n++);
  const std::vector<std::string> asked = Names("зАПРОС ГОСТЯ ");
  int64_t sum = 0;
  for (auto _ : state) {
    // The iterator is used without a check against end(), which relies on every asked name being
    // in the map.
    for (int i = 0; i < kLookups; ++i) sum += map.find(asked[i % kEntries])->second;
  }
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_RequestList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map)->Unit(benchmark::kMillisecond);
KALO_RATIO("request_list", "BM_RequestList", "BM_Map");

}  // namespace
