// Scrolling a dataset: First, then Next to the end over 1,000,000 in-memory
// records, reading one integer field of each, against walking a std::vector
// of the same rows and reading the same member.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "platform/classes/memory_dataset.h"

namespace {

// Rows() and PlainRows() both count to this, so the two scrolls add up the same ids, 0 to 999,999.
constexpr int kRows = 1000000;

struct PlainRow {
  int32_t id;
  char name[21];
  // Room for 20 characters, the size of the dataset's Name field, and a terminating zero.
  double amount;
};

// Filled on the first call and kept open in a static, so later calls, including the library's
// repeated runs of a benchmark, get the same records. The caller must not free the pointer.
TInMemoryDataSet* Rows() {
  static Owned<TInMemoryDataSet> ds = [] {
    auto d = MakeOwned<TInMemoryDataSet>();
    d->FieldDefs()->Add("ID", ftInteger);
    d->FieldDefs()->Add("Name", ftString, 20);
    d->FieldDefs()->Add("Amount", ftFloat);
    d->Open();
    TField* id = d->FieldByName("ID");
    TField* name = d->FieldByName("Name");
    TField* amount = d->FieldByName("Amount");
    for (int i = 0; i < kRows; ++i) {
      d->Append();
      id->SetAsInteger(i);
      name->SetAsString("guest " + std::to_string(i));
      amount->SetAsFloat(i * 0.5);
      d->Post();
    }
    return d;
  }();
  return ds.get();
}

const std::vector<PlainRow>& PlainRows() {
  static const std::vector<PlainRow> rows = [] {
    std::vector<PlainRow> v(kRows);
    for (int i = 0; i < kRows; ++i) {
      v[i].id = i;
      std::string name = "guest " + std::to_string(i);
      // The + 1 copies the terminating zero too. The longest name, "guest 999999", takes 13 of the
      // 21 bytes.
      std::memcpy(v[i].name, name.c_str(), name.size() + 1);
      v[i].amount = i * 0.5;
    }
    return v;
  }();
  return rows;
}

void BM_DataSetScroll(benchmark::State& state) {
  TInMemoryDataSet* ds = Rows();
  TField* id = ds->FieldByName("ID");
  for (auto _ : state) {
    // 64 bits are needed: the ids sum to 499,999,500,000.
    int64_t sum = 0;
    // The previous pass left the dataset at its end, so without First the next loop would read
    // nothing.
    ds->First();
    while (!ds->Eof()) {
      sum += id->AsInteger();
      ds->Next();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_VectorScroll(benchmark::State& state) {
  const std::vector<PlainRow>& rows = PlainRows();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const PlainRow& r : rows) {
      // Makes the compiler treat each row as used, so it can't fold the loop into a vectorised
      // sum.
      benchmark::DoNotOptimize(r);
      sum += r.id;
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_DataSetScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorScroll)->Unit(benchmark::kMillisecond);
KALO_RATIO("dataset_next_vs_vector", "BM_DataSetScroll", "BM_VectorScroll");
