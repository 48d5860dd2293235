// Field values through text: 1,000,000 StrToNative + NativeToStr round trips
// over mixed numeric field types (LongInt, Word, Double, LargeInt) against
// std::from_chars + std::to_chars of the same numbers.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "descriptions/native_str.h"
#include "descriptions/schema/schema_items.h"

namespace {

constexpr int kCount = 1000000;
constexpr DataType kTypes[] = {indLongInt, indWord, indDouble, indLargeInt};

std::string TextOf(int i) {
  switch (i % 4) {
    case 0:
      return std::to_string(i * 7919LL % 2000000000 - 1000000000);
    case 1:
      return std::to_string(i % 65536);
    case 2:
      return std::to_string(i) + "." + std::to_string(i % 1000);
    default:
      return std::to_string(static_cast<long long>(i) * 1000003LL * 1000003LL);
  }
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (int i = 0; i < kCount; ++i) t.push_back(TextOf(i));
    return t;
  }();
  return texts;
}

void BM_NativeStrRoundTrips(benchmark::State& state) {
  std::vector<Owned<TDataTypeSpec>> specs;
  for (DataType t : kTypes) {
    specs.emplace_back(CreateDataTypeSpecByDataType(t));
    specs.back()->SetTypeId(t);
  }
  const std::vector<std::string>& texts = Texts();
  char buf[16];
  size_t total = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      TDataTypeSpec* spec = specs[i % 4].get();
      StrToNative(texts[i], spec, buf);
      total += NativeToStr(spec, buf).size();
    }
  }
  benchmark::DoNotOptimize(total);
}

void BM_CharsRoundTrips(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  char out[32];
  size_t total = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      const std::string& s = texts[i];
      const char* end = s.data() + s.size();
      std::to_chars_result r{};
      if (i % 4 == 2) {
        double d = 0;
        std::from_chars(s.data(), end, d);
        r = std::to_chars(out, out + sizeof out, d, std::chars_format::general, 15);
      } else {
        long long v = 0;
        std::from_chars(s.data(), end, v);
        r = std::to_chars(out, out + sizeof out, v);
      }
      total += std::string(out, r.ptr).size();
    }
  }
  benchmark::DoNotOptimize(total);
}

}  // namespace

BENCHMARK(BM_NativeStrRoundTrips)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharsRoundTrips)->Iterations(1)->Unit(benchmark::kMillisecond);
KALO_RATIO("native_str_vs_chars", "BM_NativeStrRoundTrips/iterations:1",
           "BM_CharsRoundTrips/iterations:1");
