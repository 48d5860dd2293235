// The tool bar's 19 counts over 100,000 foreign guests' and 20,000 Russian
// citizens' registrations with their sends (a send a registration, every
// third answered) as the engine selects them by request texts, against
// SQLite running the same predicates with indexes on the link keys; and
// 10,000 registrations numbered by the program's numbering trigger against
// SQLite inserting each with max()+1 of its year in a transaction of its own
// over a database file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "app/workspace/kalo_triggers.h"
#include "app/workspace/tool_bar_counts.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/batch_rows.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/sconnection.h"

namespace {

constexpr int kForeign = 100000;
constexpr int kRussian = 20000;
constexpr int kNumbered = 10000;

void Describe(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
}

// The state of registration I: blocked, departed, dated today, identifiers,
// and its one send's type, processing and answer.
struct Row {
  int id, blocked, departed, today, regId, unregId, reason, type, processed, answer;
};
Row RowOf(int I, bool Foreign) {
  const int types[] = {2, 3, 5};
  return {I,          I % 7 == 0,
          I % 3 == 0, I % 11 == 0,
          I % 5 == 0, I % 13 == 0,
          I % 4 == 0, Foreign ? types[I % 3] : 6,
          I % 2 == 0, I % 3 == 0 ? 1 + I % 2 : 0};
}

// The rows go in by the data layer's batch addition (past the datasets);
// the batch writes no Booleans, so the last-send flag of the Russian
// citizens' sends goes through a dataset.
struct Engine {
  EngineConnection db{Describe};
  Engine() {
    const int today = Today();
    int protocol = 0;
    std::vector<TBatchRow> protocols;
    auto fill = [&](const char* Table, const char* Key, const char* Links, const char* Record,
                    const char* Answers, const char* AnswerKey, int Count, bool Foreign) {
      std::vector<TBatchRow> registrations, links, answers;
      for (int i = 1; i <= Count; ++i) {
        const Row r = RowOf(i, Foreign);
        TBatchRow row{{Key, i},
                      {"КодБлок", r.blocked},
                      {"ДатаРегист", r.today ? today : today - 1},
                      {"КодРегТер", r.regId ? "R" : ""}};
        if (Foreign) {
          row.push_back({"ДатаУбытия", r.departed ? today : 0});
          row.push_back({"ДатаУбытПл", r.today ? today : today + 2});
          row.push_back({"КодУбытТер", r.unregId ? "U" : ""});
          row.push_back({"ПричинаИзм", r.reason ? "P" : ""});
        }
        registrations.push_back(row);
        protocols.push_back({{"КодПроток", ++protocol}, {"ТипВыгруз", r.type}});
        links.push_back({{Record, protocol},
                         {Key, i},
                         {"КодПроток", protocol},
                         {"ДатаОбраб", r.processed ? today : 0}});
        if (r.answer != 0)
          answers.push_back({{AnswerKey, static_cast<int>(answers.size()) + 1},
                             {Record, protocol},
                             {"КодЗагруз", r.answer}});
      }
      tASubd* database = db.Connection()->DBMS();
      InsertRows(database, Table, registrations);
      InsertRows(database, Links, links);
      InsertRows(database, Answers, answers);
    };
    fill("REGISTRY", "КодРегистр", "REG_PROT", "КодЗаписи", "TER_ANSW", "КодОтвИГ", kForeign, true);
    fill("REG_RF", "КодРегРФ", "REGPR_RF", "КодЗаписРФ", "ANSW_RF", "КодОтвРФ", kRussian, false);
    InsertRows(db.Connection()->DBMS(), "PROTOCOL", protocols);
    Owned<TMeridDB_Table> links(db.Connection()->OpenDataSet("REGPR_RF", true));
    for (links->First(); !links->Eof(); links->Next()) {
      links->Edit();
      links->FieldByName("ПослВыгр")->SetAsBoolean(true);
      links->Post();
    }
  }
};

struct Lite {
  sqlite3* db = nullptr;
  Lite() {
    sqlite3_open(":memory:", &db);
    bench::SqlExec(db,
                   "CREATE TABLE reg(id INTEGER PRIMARY KEY, blk INTEGER, dep INTEGER, "
                   "dep_plan INTEGER, day INTEGER, reg_id TEXT, unreg_id TEXT, reason TEXT);"
                   "CREATE TABLE rf(id INTEGER PRIMARY KEY, blk INTEGER, day INTEGER, reg_id TEXT);"
                   "CREATE TABLE protocol(id INTEGER PRIMARY KEY, type INTEGER);"
                   "CREATE TABLE reg_prot(id INTEGER PRIMARY KEY, reg INTEGER, prot INTEGER, "
                   "last INTEGER, processed INTEGER);"
                   "CREATE TABLE regpr_rf(id INTEGER PRIMARY KEY, reg INTEGER, prot INTEGER, "
                   "last INTEGER, processed INTEGER);"
                   "CREATE TABLE ter_answ(id INTEGER PRIMARY KEY, rec INTEGER, loaded INTEGER);"
                   "CREATE TABLE answ_rf(id INTEGER PRIMARY KEY, rec INTEGER, loaded INTEGER);"
                   "CREATE TABLE predreg(id INTEGER PRIMARY KEY, state INTEGER);"
                   "CREATE INDEX reg_prot_reg ON reg_prot(reg); CREATE INDEX reg_prot_prot ON "
                   "reg_prot(prot); CREATE INDEX regpr_rf_reg ON regpr_rf(reg); CREATE INDEX "
                   "regpr_rf_prot ON regpr_rf(prot); CREATE INDEX ter_answ_rec ON ter_answ(rec); "
                   "CREATE INDEX answ_rf_rec ON answ_rf(rec);");
    bench::SqlExec(db, "BEGIN");
    const int today = Today(), yesterday = today - 1;
    int protocol = 0;
    auto fill = [&](bool Foreign, int Count) {
      for (int i = 1; i <= Count; ++i) {
        const Row r = RowOf(i, Foreign);
        const std::string day = std::to_string(r.today ? today : yesterday);
        const std::string values =
            Foreign
                ? "INSERT INTO reg VALUES(" + std::to_string(i) + "," + std::to_string(r.blocked) +
                      "," + (r.departed ? std::to_string(today) : "0") + "," +
                      std::to_string(r.today ? today : today + 2) + "," + day + ",'" +
                      (r.regId ? "R" : "") + "','" + (r.unregId ? "U" : "") + "','" +
                      (r.reason ? "P" : "") + "')"
                : "INSERT INTO rf VALUES(" + std::to_string(i) + "," + std::to_string(r.blocked) +
                      "," + day + ",'" + (r.regId ? "R" : "") + "')";
        bench::SqlExec(db, values.c_str());
        ++protocol;
        bench::SqlExec(db, ("INSERT INTO protocol VALUES(" + std::to_string(protocol) + "," +
                            std::to_string(r.type) + ")")
                               .c_str());
        bench::SqlExec(db, (std::string("INSERT INTO ") + (Foreign ? "reg_prot" : "regpr_rf") +
                            " VALUES(" + std::to_string(protocol) + "," + std::to_string(i) + "," +
                            std::to_string(protocol) + ",1," + std::to_string(r.processed) + ")")
                               .c_str());
        if (r.answer != 0)
          bench::SqlExec(db, (std::string("INSERT INTO ") + (Foreign ? "ter_answ" : "answ_rf") +
                              "(rec, loaded) VALUES(" + std::to_string(protocol) + "," +
                              std::to_string(r.answer) + ")")
                                 .c_str());
      }
    };
    fill(true, kForeign);
    fill(false, kRussian);
    bench::SqlExec(db, "COMMIT");
  }
  ~Lite() { sqlite3_close(db); }
  int Count(const std::string& Sql) {
    sqlite3_stmt* st = bench::SqlPrepare(db, Sql.c_str());
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  }
};

// The same predicates in SQL, in the tool bar's order (files left out).
std::vector<std::string> SqlCounts() {
  const std::string t = std::to_string(Today());
  auto sent = [](const char* Links, const char* Type) {
    return std::string("EXISTS(SELECT 1 FROM ") + Links +
           " l JOIN protocol p ON p.id = l.prot WHERE l.reg = r.id AND p.type = " + Type + ")";
  };
  auto link = [](const char* Links, const std::string& Where) {
    return std::string("EXISTS(SELECT 1 FROM ") + Links +
           " l JOIN protocol p ON p.id = l.prot WHERE l.reg = r.id AND " + Where + ")";
  };
  auto answered = [](const char* Answers, const char* Loaded) {
    return std::string("EXISTS(SELECT 1 FROM ") + Answers + " a WHERE a.rec = l.id" +
           (Loaded[0] != 0 ? std::string(" AND a.loaded = ") + Loaded : std::string()) + ")";
  };
  const std::string ig = "SELECT COUNT(*) FROM reg r WHERE r.blk = 0 AND ";
  const std::string rf = "SELECT COUNT(*) FROM rf r WHERE r.blk = 0 AND ";
  return {
      "SELECT COUNT(*) FROM rf",
      "SELECT COUNT(*) FROM reg",
      ig + "r.dep = 0",
      "SELECT COUNT(*) FROM predreg WHERE state = 172",
      "SELECT COUNT(*) FROM predreg WHERE state <> 172",
      "SELECT COUNT(*) FROM rf WHERE day = " + t,
      "SELECT COUNT(*) FROM reg WHERE day = " + t,
      ig + "r.dep_plan = " + t + " AND r.dep = 0",
      ig + "r.unreg_id = '' AND ((NOT " + sent("reg_prot", "5") + " AND r.reason <> '') OR NOT " +
          sent("reg_prot", "2") + ")",
      ig + "r.dep <> 0 AND r.unreg_id = '' AND NOT " + sent("reg_prot", "3"),
      rf + "r.reg_id = '' AND NOT " + sent("regpr_rf", "6"),
      ig + "r.reg_id = '' AND r.unreg_id = '' AND " +
          link("reg_prot", "((p.type = 2 AND " + answered("ter_answ", "") + " AND NOT " +
                               answered("ter_answ", "1") +
                               ") OR (p.type = 5 AND l.processed <> 0 "
                               "AND NOT " +
                               answered("ter_answ", "1") + "))"),
      ig + "r.unreg_id = '' AND " + link("reg_prot", "p.type = 3 AND " + answered("ter_answ", "")),
      rf + "r.reg_id = '' AND " +
          link("regpr_rf", "l.last = 1 AND p.type = 6 AND " + answered("answ_rf", "2")),
      ig + "r.reg_id = '' AND " + link("reg_prot", "p.type IN (2, 5) AND l.processed = 0"),
      ig + "r.unreg_id = '' AND " +
          link("reg_prot", "p.type = 3 AND l.processed = 0 AND NOT " + answered("ter_answ", "")),
      rf + "r.reg_id = '' AND " +
          link("regpr_rf", "p.type = 6 AND l.processed = 0 AND NOT " + answered("answ_rf", "")),
  };
}

Engine& TheEngine() {
  static Engine engine;
  return engine;
}
Lite& TheLite() {
  static Lite lite;
  return lite;
}

void BM_ToolBarCounts(benchmark::State& state) {
  Engine& engine = TheEngine();
  for (auto _ : state) {
    for (const TToolBarCount& count : KaloToolBarCounts(Today()))
      benchmark::DoNotOptimize(CountText(engine.db.Connection(), count));
  }
}
BENCHMARK(BM_ToolBarCounts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteCounts(benchmark::State& state) {
  Lite& lite = TheLite();
  const std::vector<std::string> counts = SqlCounts();
  for (auto _ : state) {
    for (const std::string& sql : counts) benchmark::DoNotOptimize(lite.Count(sql));
  }
}
BENCHMARK(BM_SqliteCounts)->Unit(benchmark::kMillisecond)->Iterations(3);

KALO_RATIO("toolbar_counts_vs_sqlite", "BM_ToolBarCounts/iterations:3",
           "BM_SqliteCounts/iterations:3");

void PrepareFeature(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(Event.Data);
  auto* feature = static_cast<TDBFeature*>(data->Object);
  if (feature->Name() == kAppTriggersFeature) RegisterKaloTriggers(feature);
}

void BM_NumberingTrigger(benchmark::State& state) {
  InstallAppEventHandler(kEvPrepareDBFeature, ProcToEventHandler(&PrepareFeature));
  {
    TempDir root;
    EngineConnection db(root.path(), Describe, "ST1", std::string(kAppTriggersFeature));
    Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet("REGISTRY", true));
    const double today = SDateToDateTime(Today());
    for (auto _ : state) {
      for (int i = 1; i <= kNumbered; ++i) {
        t->Append();
        t->FieldByName("КодРегистр")->SetAsInteger(i);
        t->FieldByName("ДатаРегист")->SetAsDateTime(today - i % 400);
        t->Post();
      }
    }
  }
  RemoveAppEventHandler(kEvPrepareDBFeature, ProcToEventHandler(&PrepareFeature));
}
BENCHMARK(BM_NumberingTrigger)->Unit(benchmark::kMillisecond)->Iterations(1);

// SQLite numbering each registration in a transaction of its own over a
// database file (the default journal and synchronous setting: each commit
// waits for the disk, as the engine's does), or over a database in memory,
// which never touches the disk and is printed only to show what the disk
// costs both.
void SqliteNumbering(benchmark::State& state, const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
  bench::SqlExec(db,
                 "CREATE TABLE reg(id INTEGER PRIMARY KEY, number INTEGER, day INTEGER); "
                 "CREATE INDEX reg_day ON reg(day)");
  sqlite3_stmt* last =
      bench::SqlPrepare(db, "SELECT COALESCE(MAX(number), 0) FROM reg WHERE day BETWEEN ? AND ?");
  sqlite3_stmt* insert = bench::SqlPrepare(db, "INSERT INTO reg VALUES(?, ?, ?)");
  const int today = Today();
  for (auto _ : state) {
    for (int i = 1; i <= kNumbered; ++i) {
      const int day = today - i % 400;
      int d = 0, m = 0, y = 0;
      DateToDMY(static_cast<SDate>(day), d, m, y);
      bench::SqlExec(db, "BEGIN IMMEDIATE");
      sqlite3_bind_int(last, 1, DMYtoDate(1, 1, y));
      sqlite3_bind_int(last, 2, DMYtoDate(31, 12, y));
      sqlite3_step(last);
      const int number = sqlite3_column_int(last, 0) + 1;
      sqlite3_reset(last);
      sqlite3_bind_int(insert, 1, i);
      sqlite3_bind_int(insert, 2, number);
      sqlite3_bind_int(insert, 3, day);
      sqlite3_step(insert);
      sqlite3_reset(insert);
      bench::SqlExec(db, "COMMIT");
    }
  }
  sqlite3_finalize(last);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

void BM_SqliteNumbering(benchmark::State& state) {
  TempDir root;
  SqliteNumbering(state, root.path() + "/numbers.db");
}
BENCHMARK(BM_SqliteNumbering)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SqliteNumberingInMemory(benchmark::State& state) { SqliteNumbering(state, ":memory:"); }
BENCHMARK(BM_SqliteNumberingInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

KALO_RATIO("numbering_insert_vs_sqlite", "BM_NumberingTrigger/iterations:1",
           "BM_SqliteNumbering/iterations:1");

}  // namespace
