// Protocolling one send of an export: 10,000 exported records written by
// the protocolled exporter (LockExportedRecords with an "ExportedTable" of
// 10,000 keys: the send's "PROTOCOL" row, each record's earlier sends
// marked and its row of "REG_PROT" posted, all in one transaction), against
// adding the same rows with the data layer's batch add in one transaction.
// The same rows posted through the engine table dataset in one transaction
// show how much of the time is the dataset's post road.
#include <Python.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/export/exporter_base.h"
#include "platform/classes/fields.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/db_transactions.h"

namespace {

const int32_t kRecords = bench::RecordCount("KALO_EXPORT_RECORDS", 10000);

const TExportTerritoryDBConst kForeignGuests("Регистрация ИГ", "MigCs", "TER_ANSW", "T_ERR_IG",
                                             "REG_PROT", "REGISTRY", "PRJ_RGIG", "EXP_ERIG",
                                             "КодЗаписи", "КодОтвИГ", "КодПрВыгИГ", "КодРегистр");

// Protocols what it is given; runs no package.
class TBenchExporter : public TProtocoledExporterBase {
  KALO_CLASS(TBenchExporter, TProtocoledExporterBase)
 public:
  using TProtocoledExporterBase::TProtocoledExporterBase;

 protected:
  void DoExecute() override {}
  int32_t GetImportModeByExportType(int32_t) override { return 1; }
};

// The sends' keys are given on insert as the program gives them.
struct World {
  World() {
    pyCreateEngine();
    SetupKeyWithIdHandlers(true);
    TMeridDB_Connection* c = db.Connection();
    c->Close();
    c->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    c->Open();
  }
  EngineConnection db{ksttest::AddExportDemoTables};
};

World& TheWorld() {
  static World world;
  return world;
}

// {1: ('', [first .. first + kRecords - 1])}
PyObject* ExportedTable(int32_t first) {
  PyObject* keys = PyList_New(kRecords);
  for (int32_t i = 0; i < kRecords; ++i) PyList_SET_ITEM(keys, i, PyLong_FromLong(first + i));
  PyObject* table = PyDict_New();
  PyObject* send = Py_BuildValue("(sN)", "", keys);
  PyObject* number = PyLong_FromLong(1);
  PyDict_SetItem(table, number, send);
  Py_DECREF(number);
  Py_DECREF(send);
  return table;
}

void BM_ProtocolOneSend(benchmark::State& state) {
  World& world = TheWorld();
  int32_t first = 1;
  for (auto _ : state) {
    state.PauseTiming();
    PyObject* table = ExportedTable(first);
    PyObject* errors = PyList_New(0);
    TBenchExporter exporter(world.db.Connection(), Now(), nullptr);
    state.ResumeTiming();
    exporter.LockExportedRecords(table, errors, 2, TExportDates{}, kForeignGuests);
    state.PauseTiming();
    Py_DECREF(errors);
    Py_DECREF(table);
    first += kRecords;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ProtocolOneSend)->Unit(benchmark::kMillisecond)->Iterations(3);

// Where the time goes: the same rows posted through the engine table
// dataset in one transaction, without the exporter.
void BM_DataSetPostsOneSend(benchmark::State& state) {
  TMeridDB_Connection* c = TheWorld().db.Connection();
  int32_t key = 1000000000;
  for (auto _ : state) {
    Owned<TMeridDB_Table> rows(c->OpenDataSet("REG_PROT", true));
    // The time-out the exporter gives a send of this size.
    c->NextTransactionTimeout = static_cast<uint16_t>(std::max<int64_t>(
        60, std::min<int64_t>(int64_t{kRecords} * 2,
                              65535 / std::max<int64_t>(1, DbParameters.TransUnitInterval))));
    ComPtr<IDBTransaction> transaction = Transaction(c, {"REG_PROT", "PROTOCOL"});
    for (int32_t i = 0; i < kRecords; ++i) {
      rows->Append();
      rows->FieldByName("КодПроток")->SetAsInteger(1);
      rows->FieldByName("ПослВыгр")->SetAsBoolean(true);
      rows->FieldByName("КодРегистр")->SetAsInteger(++key);
      rows->FieldByName("КодПрВыгИГ")->SetAsInteger(0);
      rows->Post();
    }
    transaction->Commit();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DataSetPostsOneSend)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keys far above those the key service gives the exporter's rows.
int32_t gNextKey = 1500000000;

struct Send {
  int16_t key = 0;
  void OnRecord(TComEvent& event) {
    static_cast<tEvent_BatchRecord*>(event.Data)->Record->SetAsIntegerByNumber(key, ++gNextKey);
  }
};

struct Rows {
  int32_t next = 0;
  int32_t send = 0;
  int16_t own = 0, protocol = 0, last = 0, key = 0, prepared = 0;
  void OnRecord(TComEvent& event) {
    auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
    tIARecord* r = data->Record;
    r->SetAsIntegerByNumber(own, ++gNextKey);
    r->SetAsIntegerByNumber(protocol, send);
    r->SetAsBooleanByNumber(last, true);
    r->SetAsIntegerByNumber(key, ++next);
    r->SetAsIntegerByNumber(prepared, 0);
  }
};

void BM_BatchAddOneSend(benchmark::State& state) {
  TSubd* database = TheWorld().db.Connection()->DBMS();
  Owned<tTabSelect> sends(dynamic_cast<tTabSelect*>(database->GetSubNotVirtTable("PROTOCOL")));
  Owned<tTabSelect> rows(dynamic_cast<tTabSelect*>(database->GetSubNotVirtTable("REG_PROT")));
  tIARecord* r = rows->Record();
  Rows filler{0,
              1,
              r->FieldFromNameE("КодЗаписи"),
              r->FieldFromNameE("КодПроток"),
              r->FieldFromNameE("ПослВыгр"),
              r->FieldFromNameE("КодРегистр"),
              r->FieldFromNameE("КодПрВыгИГ")};
  Send sendKey{sends->Record()->FieldFromNameE("КодПроток")};
  for (auto _ : state) {
    AddTransTab(sends.get());
    AddTransTab(rows.get());
    int16_t level = 0;
    StartTransaction(level);
    tBatchAddPtr send = CreateBatchAdd(sends.get());
    InstallEventHandler(send.get(), kEvBatchRecordFilled,
                        TComEventHandler::Bind<&Send::OnRecord>(&sendKey));
    send->AppendRecords(1, nullptr);
    tBatchAddPtr batch = CreateBatchAdd(rows.get());
    InstallEventHandler(batch.get(), kEvBatchRecordFilled,
                        TComEventHandler::Bind<&Rows::OnRecord>(&filler));
    batch->AppendRecords(kRecords, nullptr);
    Commit(level, false);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BatchAddOneSend)->Unit(benchmark::kMillisecond)->Iterations(3);

KALO_RATIO("export_protocol_one_send", "BM_ProtocolOneSend/iterations:3",
           "BM_BatchAddOneSend/iterations:3");

}  // namespace
