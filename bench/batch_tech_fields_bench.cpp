// Batch adds with technical fields: 1,000,000 records added through a batch
// add whose listener writes the guest's name while the technical-fields
// handler gives each record a generated 32-bit key bound to the network
// address, the entry and change dates and times, the responsible user and
// the control sum; against SQLite inserting the same rows in one
// transaction. Both sides take their values from the same helper
// (tTechFieldsInfo over the table's record), so the comparison is of the
// writing. Only the add / insert is timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/guests_database.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_guests.h"
#include "bench/support/sqlite_calls.h"
#include "core/bus/bus.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/keys_with_id.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/rcv.h"
#include "dblayer/tables/tab_select.h"

namespace {

const int32_t kRecords = bench::RecordCount("KALO_BATCH_RECORDS", 1000000);
constexpr uint32_t kProject = 3;

// GUESTS: GID (long, main, unique), NAME (text 20), entry and change dates
// and times, "Ответств.", КонтрСумма. Its main key is generated.
class Database : public bench::GuestsDatabase {
 public:
  explicit Database(const std::string& root)
      : GuestsDatabase(root, [](TSchemaDef* d, TSubSchema* guests) {
          const auto use = [&](const char* name, DataType type, uint16_t size, uint32_t flags) {
            dbtest::Use(guests, dbtest::AddSchemaField(d, new tpSchemaField(d), name, "", type, size), flags);
          };
          use("GID", indLongInt, 11, kSfMain | kSfUnique);
          use("NAME", indASCII, 20, kSfData);
          use("ДатаПост.", indDate, 10, kSfData);
          use("ВремяПост.", indTime, 8, kSfData);
          use("ДатаИзмен.", indDate, 10, kSfData);
          use("ВремяИзмен", indTime, 8, kSfData);
          use("Ответств.", indLargeInt, 20, kSfData);
          use(kRCVFieldName, indByte, 3, kSfData);
        }) {}
};

// The program's answers: the project identifier and GUESTS' identifier key.
class Installation {
 public:
  Installation() {
    SetupAppEventHandler(kEvGetProjectId, ProcToEventHandler(&AnswerProject), true);
    SetupAppEventHandler(kEvExtractConnection, Serve(), true);
    InstallEventHandler(connection_.get(), kEvIsKeyWithID, ProcToEventHandler(&AnswerKey));
    SetupBatchTechFields(true);
  }
  ~Installation() {
    SetupBatchTechFields(false);
    SetupAppEventHandler(kEvExtractConnection, Serve(), false);
    SetupAppEventHandler(kEvGetProjectId, ProcToEventHandler(&AnswerProject), false);
  }

 private:
  static void AnswerProject(void*, TComEvent& event) {
    static_cast<tEvent_GetProjectId*>(event.Data)->Id = kProject;
    event.Handled = true;
  }
  static void AnswerConnection(void* connection, TComEvent& event) {
    static_cast<tEvent_ExtractConnection*>(event.Data)->Connection = static_cast<TObject*>(connection);
    event.Handled = true;
  }
  static void AnswerKey(void*, TComEvent& event) {
    static_cast<tEvent_IsKeyWithID*>(event.Data)->KeyFieldName = "GID";
    event.Handled = true;
  }
  TComEventHandler Serve() { return ProcToEventHandler(connection_.get(), &AnswerConnection); }
  Owned<TSBaseClass> connection_ = MakeOwned<TSBaseClass>();
};

struct Namer {
  int32_t next = 0;
  int16_t field = 0;
  void OnRecord(TComEvent& event) {
    auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
    data->Record->SetField(field, bench::GuestName(++next).c_str());
  }
};

void BM_BatchAddTechFields(benchmark::State& state) {
  Installation installation;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database d(bench::WorkFolder("batch-tech-add"));
      tTabSelect* guests = d.Guests();
      Namer namer{0, guests->Record()->FieldFromName("NAME")};
      state.ResumeTiming();
      tBatchAddPtr batch = CreateBatchAdd(guests);
      InstallEventHandler(batch.get(), kEvBatchRecordFilled, TComEventHandler::Bind<&Namer::OnRecord>(&namer));
      batch->AppendRecords(kRecords, nullptr);
      state.PauseTiming();
      if (d.Guests()->tItemNum() != kRecords) std::abort();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The same rows: each filled by the same helper over a record of GUESTS.
void SqliteInsert(sqlite3* sql, Database& d) {
  Owned<tIARecord> record(d.db->SubSchemaOpen("GUESTS")->CreateRec());
  std::vector<char> image(record->RecordLen(), '\0');
  record->SetData(image.data());
  const auto field = [&](const char* name) { return record->FieldFromName(name); };
  const int16_t gid = field("GID"), name = field("NAME"), entryDate = field("ДатаПост."),
                entryTime = field("ВремяПост."), changeDate = field("ДатаИзмен."), changeTime = field("ВремяИзмен"),
                responsible = field("Ответств."), sum = field(kRCVFieldName);
  Owned<tTechFieldsInfo> info = MakeOwned<tTechFieldsInfo>(record.get(), kBatchAddTechFields, true, d.db);
  info->Reset();
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(sql, "INSERT INTO guests VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
  bench::SqlExec(sql, "BEGIN");
  for (int32_t i = 1; i <= kRecords; ++i) {
    std::fill(image.begin(), image.end(), '\0');
    record->SetField(name, bench::GuestName(i).c_str());
    info->SetFields(record.get());
    sqlite3_bind_int(insert, 1, static_cast<int>(record->GetAsIntegerByNumber(gid)));
    const std::string text = record->GetAsStringByNumber(name);
    sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    int column = 3;
    for (int16_t n : {entryDate, entryTime, changeDate, changeTime, responsible, sum}) {
      sqlite3_bind_int64(insert, column++, record->GetAsIntegerByNumber(n));
    }
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  bench::SqlExec(sql, "COMMIT");
}

void BM_SqliteInsertTechFields(benchmark::State& state) {
  Installation installation;
  for (auto _ : state) {
    state.PauseTiming();
    {
      const std::string root = bench::WorkFolder("batch-tech-sqlite");
      Database d(root + "/kalo");
      sqlite3* sql = nullptr;
      if (sqlite3_open((root + "/guests.db").c_str(), &sql) != SQLITE_OK) std::abort();
      bench::SqlExec(sql,
           "CREATE TABLE guests (gid INTEGER PRIMARY KEY, name TEXT, edate INTEGER, etime INTEGER, "
           "cdate INTEGER, ctime INTEGER, resp INTEGER, sum INTEGER)");
      state.ResumeTiming();
      SqliteInsert(sql, d);
      state.PauseTiming();
      sqlite3_close(sql);
      std::filesystem::remove_all(root);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_BatchAddTechFields)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsertTechFields)->Iterations(1)->Unit(benchmark::kMillisecond);

KALO_RATIO("batch_add_tech_fields_vs_sqlite_insert", "BM_BatchAddTechFields/iterations:1",
           "BM_SqliteInsertTechFields/iterations:1");

}  // namespace
