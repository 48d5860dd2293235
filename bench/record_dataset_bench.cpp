// Field reads and writes of mixed types (integer, text, float, date)
// through the one-record dataset over a DB record, against the in-memory
// record's own typed accessors doing the same 1,000,000 times. Every
// dataset access passes the field buffer and the code-page border.
#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/mdb_datasets.h"

namespace {

constexpr int kRounds = 1000000 / 8;  // 4 writes and 4 reads a round

Owned<tMemRecord> Guest() {
  auto rec = MakeOwned<tMemRecord>(4, "Guest", "GUESTS");
  rec->AddField(indLongInt, 0, "Nights", "", "");
  rec->AddField(indASCII, 20, "Name", "", "");
  rec->AddField(indDouble, 0, "Sum", "", "");
  rec->AddField(indDate, 0, "Arrival", "", "");
  rec->AllocateRecord();
  return rec;
}

void BM_RecordDataSetFields(benchmark::State& state) {
  auto rec = Guest();
  TMeridDB_Record ds;
  ds.SetDBRecord(rec.get());
  ds.Open();
  ds.Edit();
  TField* nights = ds.FieldByName("Nights");
  TField* name = ds.FieldByName("Name");
  TField* sum = ds.FieldByName("Sum");
  TField* arrival = ds.FieldByName("Arrival");
  const std::string guest = "Иванов";
  for (auto _ : state) {
    int64_t total = 0;
    for (int i = 0; i < kRounds; ++i) {
      nights->SetAsInteger(i);
      name->SetAsString(guest);
      sum->SetAsFloat(i * 0.5);
      arrival->SetAsDateTime(45000 + (i & 255));
      total += nights->AsInteger() + static_cast<int64_t>(name->AsString().size()) +
               static_cast<int64_t>(sum->AsFloat()) + static_cast<int64_t>(arrival->AsDateTime());
    }
    benchmark::DoNotOptimize(total);
  }
  ds.Cancel();
}

void BM_MemRecordAccessors(benchmark::State& state) {
  auto rec = Guest();
  const std::string guest = os::AnsiToOem("Иванов");
  for (auto _ : state) {
    int64_t total = 0;
    for (int i = 0; i < kRounds; ++i) {
      rec->SetAsIntegerByNumber(1, i);
      rec->SetAsStringByNumber(2, guest);
      rec->SetAsDoubleByNumber(3, i * 0.5);
      rec->SetAsDateByNumber(4, static_cast<uint16_t>(45000 + (i & 255)));
      total += rec->GetAsIntegerByNumber(1) +
               static_cast<int64_t>(rec->GetAsStringByNumber(2).size()) +
               static_cast<int64_t>(rec->GetAsDoubleByNumber(3)) + rec->GetAsDateByNumber(4);
    }
    benchmark::DoNotOptimize(total);
  }
}

}  // namespace

BENCHMARK(BM_RecordDataSetFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemRecordAccessors)->Unit(benchmark::kMillisecond);
KALO_RATIO("record_dataset_vs_mem_record", "BM_RecordDataSetFields", "BM_MemRecordAccessors");
