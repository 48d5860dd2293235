// The foreign guests' list coloured as the program colours it: 100,000
// registrations with their sends, answers and prepared exports in a shown
// browser that the program's wiring gave its colour and status handlers.
// One round is a data change of the list (its five stored requests run once
// each, over a copy of the list's selection) and one screen of the grid
// drawn; against SQLite evaluating the same five conditions into temporary
// tables, with indexes on the link keys. The same list without colouring
// (a browser inside a card section) shows what the change and the drawing
// cost alone, and each request beside its condition in SQLite shows where
// the round's time goes. Before timing, each request's matches are counted
// on both sides and must agree.
// KALO_COLOUR_RECORDS sets another registration count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/workspace/kalo_config.h"
#include "app/workspace/workspace_attach.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/forms.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/batch_rows.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/library_start.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

const int kRecords = bench::RecordCount("KALO_COLOUR_RECORDS", 100000);
// The configuration's default waiting period for the state system's answer.
constexpr int kAnswerWait = 1;

// The REGISTRY list's requests in the order the handlers run them: the
// three colours, then the two status icons.
const char* const kRequests[] = {
    "{5A2BA271-8809-49FF-AC3F-114A6994CF19}", "{C9C2C4BE-149B-43FB-B700-44CB5B870E05}",
    "{977F6AD5-58F6-4380-8B04-84B34AEB3880}", "{B79DB3C6-88D1-4935-950C-1B0583A144B1}",
    "{3A3A4138-A954-4F43-815B-5091C7B5C81D}"};
constexpr int kRequestCount = 5;

void Describe(TSchemaDef* d) {
  DescribeSettingsTable(d);
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddProtocolDemoTables(d);
  ksttest::AddColourDemoFields(d);
}

// Registration I, its one send (none for every eighth), the state system's
// answer to every third send, and a prepared export of every tenth.
struct Row {
  int blocked, departed, departurePlan, stay, registered, sendType, sendDay, processed, answer,
      prepared, preparedType, preparedResult;
  bool unregistered, registrationId, reason, hasSend, lastSend;
};
Row RowOf(int I, int Today) {
  const int types[] = {2, 3, 5};
  const int preparedTypes[] = {2, 3, 4};
  Row r{};
  r.blocked = I % 7 == 0 ? 4 : 0;
  r.unregistered = I % 2 == 0;
  r.registrationId = I % 5 != 0;
  r.reason = I % 4 == 0;
  r.registered = Today - I % 3;
  r.departed = I % 6 == 0 ? Today - I % 2 : 0;
  r.departurePlan = I % 9 == 0 ? 0 : Today - 1 + I % 3;
  r.stay = I % 10 == 0 ? 0 : Today - 1 + I % 4;
  r.hasSend = I % 8 != 0;
  r.lastSend = I % 3 != 1;
  r.sendType = types[I % 3];
  r.sendDay = Today - I % 4;
  r.processed = I % 2 == 0 ? Today : 0;
  r.answer = I % 3 == 0 ? 1 + I % 2 : 0;
  r.prepared = I % 10 == 0;
  r.preparedType = preparedTypes[I % 3];
  r.preparedResult = I % 20 == 0 ? 2 : 1;
  return r;
}

// Sets a Boolean field to true on the rows of Table whose Key is Marked:
// the batch writes no Booleans.
void MarkAll(TMeridDB_Connection* Connection, const char* Table, const char* Key, const char* Field,
             bool (*Marked)(int Key)) {
  Owned<TMeridDB_Table> rows(Connection->OpenDataSet(Table, true));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (!Marked(rows->FieldByName(Key)->AsInteger())) continue;
    rows->Edit();
    rows->FieldByName(Field)->SetAsBoolean(true);
    rows->Post();
  }
}

struct Engine {
  EngineConnection db{Describe};
  Owned<TForm> colouredForm, plainForm;
  TTableBrowser* coloured = nullptr;
  TTableBrowser* plain = nullptr;

  Engine() {
    StartWidgets();
    StartComponentLoader();
    StartTarqCommon();
    GlobalNameSpace()->Add(db.Connection(), "DBC");
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&hnd_DefineKaloConfigFields), true);
    SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), true);
    InitConfigure();
    SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_TableBrowserPrepare),
                         true);
    Fill();
    coloured = Browse(colouredForm, false);
    plain = Browse(plainForm, true);
  }

  void Fill() {
    const int today = Today();
    std::vector<TBatchRow> registrations, links, protocols, answers, prepared, preparedRows;
    for (int i = 1; i <= kRecords; ++i) {
      const Row r = RowOf(i, today);
      TBatchRow row{{"КодРегистр", i},
                    {"КодБлок", r.blocked},
                    {"ДатаРегист", r.registered},
                    {"КодРегТер", r.registrationId ? "R" : ""},
                    {"КодУбытТер", r.unregistered ? "U" : ""},
                    {"ПричинаИзм", r.reason ? "P" : ""}};
      if (r.departed != 0) row.push_back({"ДатаУбытия", r.departed});
      if (r.departurePlan != 0) row.push_back({"ДатаУбытПл", r.departurePlan});
      if (r.stay != 0) row.push_back({"СрокПребыв", r.stay});
      registrations.push_back(row);
      if (r.hasSend) {
        const int send = static_cast<int>(protocols.size()) + 1;
        protocols.push_back(
            {{"КодПроток", send}, {"ТипВыгруз", r.sendType}, {"ДатаВыгруз", r.sendDay}});
        TBatchRow link{{"КодЗаписи", send}, {"КодРегистр", i}, {"КодПроток", send}};
        if (r.processed != 0) link.push_back({"ДатаОбраб", r.processed});
        links.push_back(link);
        if (r.answer != 0)
          answers.push_back({{"КодОтвИГ", static_cast<int>(answers.size()) + 1},
                             {"КодЗаписи", send},
                             {"КодЗагруз", r.answer}});
      }
      if (r.prepared) {
        const int send = static_cast<int>(prepared.size()) + 1;
        prepared.push_back({{"КодПрВыгр", send}, {"ТипВыгруз", r.preparedType}});
        preparedRows.push_back({{"КодПрВыгИГ", send},
                                {"КодПрВыгр", send},
                                {"КодРегистр", i},
                                {"КодЗагруз", r.preparedResult}});
      }
    }
    tASubd* database = db.Connection()->DBMS();
    InsertRows(database, "REGISTRY", registrations);
    InsertRows(database, "PROTOCOL", protocols);
    InsertRows(database, "REG_PROT", links);
    InsertRows(database, "TER_ANSW", answers);
    InsertRows(database, "PRJ_PROT", prepared);
    InsertRows(database, "PRJ_RGIG", preparedRows);
    // The send rows are numbered in registration order, skipping every
    // eighth registration.
    MarkAll(db.Connection(), "REG_PROT", "КодЗаписи", "ПослВыгр", [](int Send) {
      const int registration = Send + (Send - 1) / 7;
      return RowOf(registration, 0).lastSend;
    });
    MarkAll(db.Connection(), "PRJ_RGIG", "КодПрВыгИГ", "ПослЭксп", [](int) { return true; });
  }

  // A shown browser of REGISTRY; Section marks it as one inside a card,
  // which the wiring leaves uncoloured.
  TTableBrowser* Browse(Owned<TForm>& Form, bool Section) {
    Form = MakeOwned<TForm>();
    Form->SetBounds(0, 0, 900, 600);
    auto* browser = new TTableBrowser(Form.get());
    if (Section) browser->set_Attr(kSectionBrowserAttr, Variant(true));
    browser->SetParent(Form.get());
    browser->SetAlign(alClient);
    browser->SetConnection(db.Connection());
    browser->SetTableName("REGISTRY");
    Form->Show();
    browser->GetDataSet()->Open();
    QCoreApplication::processEvents();
    return browser;
  }

  // How many registrations of the list each request holds.
  std::vector<int> Matches() {
    std::vector<int> counts;
    tTabSelect* selection = As<TMeridDB_Table>(coloured->GetDataSet())->Selection();
    for (const char* name : kRequests) {
      Owned<tRootReq> request(LoadRequestFromRes(db.Connection(), name));
      Owned<tTabSelect> copy(selection->CopyTableFull(-1));
      counts.push_back(ExecRequest(request.get(), copy.get(), false) ? copy->tItemNum() : -1);
    }
    return counts;
  }
};

struct Lite {
  sqlite3* db = nullptr;
  std::vector<std::string> evaluations;

  Lite() {
    sqlite3_open(":memory:", &db);
    bench::SqlExec(db,
                   "CREATE TABLE reg(id INTEGER PRIMARY KEY, blk INTEGER, reg_id TEXT, "
                   "unreg_id TEXT, reason TEXT, day INTEGER, dep INTEGER, dep_plan INTEGER, "
                   "stay INTEGER);"
                   "CREATE TABLE protocol(id INTEGER PRIMARY KEY, type INTEGER, day INTEGER, "
                   "time INTEGER);"
                   "CREATE TABLE reg_prot(id INTEGER PRIMARY KEY, reg INTEGER, prot INTEGER, "
                   "last INTEGER, processed INTEGER);"
                   "CREATE TABLE ter_answ(id INTEGER PRIMARY KEY, rec INTEGER, loaded INTEGER);"
                   "CREATE TABLE prj_prot(id INTEGER PRIMARY KEY, type INTEGER);"
                   "CREATE TABLE prj_rgig(id INTEGER PRIMARY KEY, prep INTEGER, reg INTEGER, "
                   "loaded INTEGER, last INTEGER);"
                   "CREATE INDEX reg_prot_reg ON reg_prot(reg);"
                   "CREATE INDEX reg_prot_prot ON reg_prot(prot);"
                   "CREATE INDEX ter_answ_rec ON ter_answ(rec);"
                   "CREATE INDEX prj_rgig_reg ON prj_rgig(reg);"
                   "CREATE INDEX prj_rgig_prep ON prj_rgig(prep);");
    bench::SqlExec(db, "BEGIN");
    const int today = Today();
    int send = 0, prepared = 0;
    auto n = [](int Value) { return std::to_string(Value); };
    auto text = [](bool Filled, const char* Value) {
      return std::string(Filled ? std::string("'") + Value + "'" : "''");
    };
    for (int i = 1; i <= kRecords; ++i) {
      const Row r = RowOf(i, today);
      bench::SqlExec(db, ("INSERT INTO reg VALUES(" + n(i) + "," + n(r.blocked) + "," +
                          text(r.registrationId, "R") + "," + text(r.unregistered, "U") + "," +
                          text(r.reason, "P") + "," + n(r.registered) + "," + n(r.departed) + "," +
                          n(r.departurePlan) + "," + n(r.stay) + ")")
                             .c_str());
      if (r.hasSend) {
        ++send;
        bench::SqlExec(db, ("INSERT INTO protocol VALUES(" + n(send) + "," + n(r.sendType) + "," +
                            n(r.sendDay) + ",0)")
                               .c_str());
        bench::SqlExec(db, ("INSERT INTO reg_prot VALUES(" + n(send) + "," + n(i) + "," + n(send) +
                            "," + n(r.lastSend) + "," + n(r.processed) + ")")
                               .c_str());
        if (r.answer != 0)
          bench::SqlExec(
              db, ("INSERT INTO ter_answ(rec, loaded) VALUES(" + n(send) + "," + n(r.answer) + ")")
                      .c_str());
      }
      if (r.prepared) {
        ++prepared;
        bench::SqlExec(
            db,
            ("INSERT INTO prj_prot VALUES(" + n(prepared) + "," + n(r.preparedType) + ")").c_str());
        bench::SqlExec(db, ("INSERT INTO prj_rgig VALUES(" + n(prepared) + "," + n(prepared) + "," +
                            n(i) + "," + n(r.preparedResult) + ",1)")
                               .c_str());
      }
    }
    bench::SqlExec(db, "COMMIT");
    const std::vector<std::string> conditions = Conditions(today);
    for (int k = 0; k < kRequestCount; ++k)
      evaluations.push_back("DROP TABLE IF EXISTS temp.m" + n(k) + "; CREATE TEMP TABLE m" + n(k) +
                            " AS SELECT id FROM reg r WHERE " + conditions[k]);
  }
  ~Lite() { sqlite3_close(db); }

  // The five requests' conditions. The sends' times are all midnight, and
  // the current time is later.
  static std::vector<std::string> Conditions(int Today) {
    const std::string today = std::to_string(Today), yesterday = std::to_string(Today - 1),
                      waited = std::to_string(Today - kAnswerWait), now = "43200";
    // The registration's last send of a kind the state system answers.
    auto lastSend = [](const std::string& Where) {
      return "EXISTS(SELECT 1 FROM reg_prot l JOIN protocol p ON p.id = l.prot WHERE l.reg = "
             "r.id AND l.last = 1 AND ((p.type = 2 AND r.reg_id = '') OR p.type IN (5, 3)) AND (" +
             Where + "))";
    };
    auto noSend = [](const char* Type) {
      return std::string(
                 "NOT EXISTS(SELECT 1 FROM reg_prot l JOIN protocol p ON p.id = l.prot WHERE "
                 "l.reg = r.id AND p.type = ") +
             Type + ")";
    };
    const std::string unanswered = "NOT EXISTS(SELECT 1 FROM ter_answ a WHERE a.rec = l.id)";
    const std::string error =
        "(r.unreg_id = '' AND " +
        lastSend("EXISTS(SELECT 1 FROM ter_answ a WHERE a.rec = l.id AND a.loaded = 2) OR (" +
                 unanswered + " AND (p.day < " + waited + " OR (p.day = " + waited +
                 " AND p.time <= " + now + ")))") +
        ") OR (r.day <= " + yesterday + " AND " + noSend("2") + ") OR (r.day <= " + yesterday +
        " AND r.reason <> '' AND " + noSend("5") + ") OR (r.dep <> 0 AND r.dep <= " + yesterday +
        " AND " + noSend("3") + ") OR (r.dep_plan <> 0 AND r.dep_plan < " + today +
        " AND r.dep = 0)";
    const std::string warning =
        "(r.unreg_id = '' AND " +
        lastSend(unanswered + " AND l.processed = 0 AND (p.day > " + waited +
                 " OR (p.day = " + waited + " AND p.time > " + now + "))") +
        ") OR (r.stay >= " + today + " AND r.dep = 0) OR (r.dep <> 0 AND r.dep > " + yesterday +
        " AND " + noSend("3") + ") OR (r.reason <> '' AND " + noSend("5") + " AND r.day > " +
        yesterday + ") OR (" + noSend("2") + " AND r.day > " + yesterday + ")";
    return {
        "r.blk = 0 AND r.unreg_id <> ''",
        "r.blk = 0 AND (" + error + ")",
        "r.blk = 0 AND NOT (" + error + ") AND (" + warning + ")",
        "r.blk = 0 AND r.reg_id = '' AND EXISTS(SELECT 1 FROM prj_rgig g JOIN prj_prot q ON q.id "
        "= g.prep WHERE g.reg = r.id AND g.loaded = 2 AND g.last = 1 AND q.type IN (2, 3))",
        "r.blk <> 0",
    };
  }

  void Evaluate() {
    for (const std::string& sql : evaluations) bench::SqlExec(db, sql.c_str());
  }
  std::vector<int> Matches() {
    Evaluate();
    std::vector<int> counts;
    for (int k = 0; k < kRequestCount; ++k) {
      sqlite3_stmt* st =
          bench::SqlPrepare(db, ("SELECT COUNT(*) FROM temp.m" + std::to_string(k)).c_str());
      sqlite3_step(st);
      counts.push_back(sqlite3_column_int(st, 0));
      sqlite3_finalize(st);
    }
    return counts;
  }
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}
Lite& TheLite() {
  static Lite lite;
  return lite;
}

// The list's data changes (it re-reads its rows from the first) and one
// screen of it is drawn.
void ChangeAndPaint(TForm* Form, TTableBrowser* Browser) {
  RequeryDataSet(Browser->GetDataSet());
  QCoreApplication::processEvents();
  benchmark::DoNotOptimize(Form->Widget()->grab());
}

// Both sides must hold the same registrations under each request.
bool SameMatches() {
  const std::vector<int> ours = TheEngine().Matches(), theirs = TheLite().Matches();
  for (int k = 0; k < kRequestCount; ++k)
    std::printf("matches %s %d %d\n", kRequests[k], ours[k], theirs[k]);
  return ours == theirs;
}

void BM_ColouredListChange(benchmark::State& state) {
  Engine& engine = TheEngine();
  if (!SameMatches()) {
    state.SkipWithError("the engine and SQLite disagree on the matches");
    return;
  }
  for (auto _ : state) ChangeAndPaint(engine.colouredForm.get(), engine.coloured);
}
BENCHMARK(BM_ColouredListChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainListChange(benchmark::State& state) {
  Engine& engine = TheEngine();
  for (auto _ : state) ChangeAndPaint(engine.plainForm.get(), engine.plain);
}
BENCHMARK(BM_PlainListChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteTempTables(benchmark::State& state) {
  Lite& lite = TheLite();
  for (auto _ : state) lite.Evaluate();
}
BENCHMARK(BM_SqliteTempTables)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each request alone over a copy of the list's selection, and its condition
// alone in SQLite: where the round's time goes.
void BM_EachRequest(benchmark::State& state) {
  Engine& engine = TheEngine();
  TCustomConnection* connection = engine.db.Connection();
  Owned<tRootReq> request(LoadRequestFromRes(connection, kRequests[state.range(0)]));
  tTabSelect* selection = As<TMeridDB_Table>(engine.coloured->GetDataSet())->Selection();
  for (auto _ : state) {
    Owned<tTabSelect> copy(selection->CopyTableFull(-1));
    benchmark::DoNotOptimize(ExecRequest(request.get(), copy.get(), false));
  }
}
BENCHMARK(BM_EachRequest)
    ->DenseRange(0, kRequestCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_EachSqliteCondition(benchmark::State& state) {
  Lite& lite = TheLite();
  const std::string& sql = lite.evaluations[state.range(0)];
  for (auto _ : state) bench::SqlExec(lite.db, sql.c_str());
}
BENCHMARK(BM_EachSqliteCondition)
    ->DenseRange(0, kRequestCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

KALO_RATIO("record_colouring_vs_sqlite", "BM_ColouredListChange/iterations:5",
           "BM_SqliteTempTables/iterations:5");

}  // namespace
