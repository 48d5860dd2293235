// Field reads by name: 10,000,000 GetAsInteger calls with a field name on a
// 30-field record, against the same reads through a std::unordered_map from
// name to field number followed by the accessor by number.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/ratio.h"
#include "dblayer/records/mem_record.h"

namespace {

constexpr int kReads = 10000000;
constexpr int kFields = 30;

Owned<tMemRecord> ThirtyFields() {
  auto r = MakeOwned<tMemRecord>(kFields, "", "BENCH");
  for (int i = 0; i < kFields; ++i)
    r->AddField(indLongInt, 0, "ПОЛЕ" + std::to_string(i + 1), "", "");
  r->AllocateRecord();
  for (int16_t n = 1; n <= kFields; ++n) r->SetAsIntegerByNumber(n, n);
  return r;
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < kFields; ++i) names.push_back("ПОЛЕ" + std::to_string(i + 1));
  return names;
}

void BM_ReadByName(benchmark::State& state) {
  auto r = ThirtyFields();
  auto names = Names();
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) sum += r->GetAsInteger(names[i % kFields]);
  }
  benchmark::DoNotOptimize(sum);
}

void BM_ReadThroughMap(benchmark::State& state) {
  auto r = ThirtyFields();
  auto names = Names();
  std::unordered_map<std::string, int16_t> numbers;
  for (int16_t n = 1; n <= kFields; ++n) numbers[r->FieldName(n)] = n;
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      sum += r->GetAsIntegerByNumber(numbers.find(names[i % kFields])->second);
    }
  }
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_ReadByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThroughMap)->Unit(benchmark::kMillisecond);
KALO_RATIO("field_names", "BM_ReadByName", "BM_ReadThroughMap");

}  // namespace
