// In-memory records: 10,000,000 typed gets and sets (half each) on a 30-field
// record against the same values read and written at fixed offsets of a raw
// buffer, and 1,000,000 image copies in and out of a 500-byte record against
// memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "dblayer/records/mem_record.h"
#include "platform/rtl/coding.h"

namespace {

constexpr int kTypedOps = 10000000;
constexpr int kFields = 30;
constexpr int kCopies = 1000000;
constexpr DataType kCycle[] = {indLongInt, indInteger, indWord, indByte, indDate, indLargeInt};

Owned<tMemRecord> ThirtyFields() {
  auto r = MakeOwned<tMemRecord>(kFields, "", "BENCH");
  for (int i = 0; i < kFields; ++i) {
    r->AddField(kCycle[i % 6], 0, "F" + std::to_string(i + 1), "", "");
  }
  r->AllocateRecord();
  return r;
}

void BM_TypedGetSet(benchmark::State& state) {
  auto r = ThirtyFields();
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTypedOps / 2; ++i) {
      int16_t n = static_cast<int16_t>(i % kFields + 1);
      r->SetAsIntegerByNumber(n, i & 0x7F);
      sum += r->GetAsIntegerByNumber(n);
    }
  }
  benchmark::DoNotOptimize(sum);
}

// The same values at the same offsets, without checks or dispatch.
void BM_RawGetSet(benchmark::State& state) {
  auto r = ThirtyFields();
  std::vector<uint16_t> offsets;
  for (int16_t n = 1; n <= kFields; ++n) {
    offsets.push_back(static_cast<uint16_t>(r->GetFieldAddr(n) - r->GetDataPtr()));
  }
  std::vector<char> image(r->RecordLen());
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTypedOps / 2; ++i) {
      int k = i % kFields;
      char* p = image.data() + offsets[k];
      switch (kCycle[k % 6]) {
        case indByte:
          *p = static_cast<char>(i & 0x7F);
          sum += static_cast<uint8_t>(*p);
          break;
        case indInteger:
        case indWord:
        case indDate:
          EncodeFixed16(p, static_cast<uint16_t>(i & 0x7F));
          sum += DecodeFixed16(p);
          break;
        case indLongInt:
          EncodeFixed32(p, static_cast<uint32_t>(i & 0x7F));
          sum += static_cast<int32_t>(DecodeFixed32(p));
          break;
        default:
          EncodeFixed64(p, static_cast<uint64_t>(i & 0x7F));
          sum += static_cast<int64_t>(DecodeFixed64(p));
          break;
      }
      benchmark::ClobberMemory();
    }
  }
  benchmark::DoNotOptimize(sum);
}

Owned<tMemRecord> FiveHundredBytes() {
  auto r = MakeOwned<tMemRecord>(10, "", "IMAGE");
  for (int i = 0; i < 10; ++i) r->AddField(indASCII, 49, "T" + std::to_string(i), "", "");
  r->AllocateRecord();
  return r;
}

void BM_ImageCopies(benchmark::State& state) {
  auto r = FiveHundredBytes();
  std::vector<char> source(r->RecordLen(), 'a'), target(r->RecordLen());
  for (auto _ : state) {
    for (int i = 0; i < kCopies; ++i) {
      r->SetToData(source.data());
      r->GetData(target.data());
      benchmark::ClobberMemory();
    }
  }
}

void BM_MemcpyCopies(benchmark::State& state) {
  std::vector<char> source(500, 'a'), middle(500), target(500);
  for (auto _ : state) {
    for (int i = 0; i < kCopies; ++i) {
      std::memcpy(middle.data(), source.data(), 500);
      std::memcpy(target.data(), middle.data(), 500);
      benchmark::ClobberMemory();
    }
  }
}

}  // namespace

BENCHMARK(BM_TypedGetSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGetSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyCopies)->Unit(benchmark::kMillisecond);
KALO_RATIO("typed_get_set", "BM_TypedGetSet", "BM_RawGetSet");
KALO_RATIO("image_copies", "BM_ImageCopies", "BM_MemcpyCopies");
