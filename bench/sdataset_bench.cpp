// Scrolling the framework's dataset base: First, then Next to the end over
// 1,000,000 records of an array-backed TSDataSet descendant, reading two
// fields of each, against the class library's in-memory dataset doing the
// same.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ratio.h"
#include "platform/classes/memory_dataset.h"
#include "tests/support/array_dataset.h"

namespace {

constexpr int kRows = 1000000;

template <class DataSet>
void Describe(DataSet* d) {
  d->FieldDefs()->Add("ID", ftInteger);
  d->FieldDefs()->Add("Name", ftString, 20);
}

TArrayDataSet* ArrayRows() {
  static Owned<TArrayDataSet> ds = [] {
    auto d = MakeOwned<TArrayDataSet>();
    Describe(d.get());
    for (int i = 0; i < kRows; ++i) d->AddRow({Variant(i), Variant("guest " + std::to_string(i))});
    d->Open();
    return d;
  }();
  return ds.get();
}

TInMemoryDataSet* MemoryRows() {
  static Owned<TInMemoryDataSet> ds = [] {
    auto d = MakeOwned<TInMemoryDataSet>();
    Describe(d.get());
    d->Open();
    TField* id = d->FieldByName("ID");
    TField* name = d->FieldByName("Name");
    for (int i = 0; i < kRows; ++i) {
      d->Append();
      id->SetAsInteger(i);
      name->SetAsString("guest " + std::to_string(i));
      d->Post();
    }
    return d;
  }();
  return ds.get();
}

template <class DataSet>
void Scroll(benchmark::State& state, DataSet* ds) {
  TField* id = ds->FieldByName("ID");
  TField* name = ds->FieldByName("Name");
  for (auto _ : state) {
    int64_t sum = 0;
    ds->First();
    while (!ds->Eof()) {
      sum += id->AsInteger();
      sum += static_cast<int64_t>(name->AsString().size());
      ds->Next();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_SDataSetScroll(benchmark::State& state) { Scroll(state, ArrayRows()); }
void BM_InMemoryDataSetScroll(benchmark::State& state) { Scroll(state, MemoryRows()); }

}  // namespace

BENCHMARK(BM_SDataSetScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InMemoryDataSetScroll)->Unit(benchmark::kMillisecond);
KALO_RATIO("sdataset_next_vs_memory_dataset", "BM_SDataSetScroll", "BM_InMemoryDataSetScroll");
