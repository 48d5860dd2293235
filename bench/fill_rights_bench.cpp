// The rights of a login: FillRights for a clerk whose role tree has 200 roles
// (the clerk's role, 9 groups, 190 roles with rights) and 20,000 elementary
// rights over 2,000 pairs of table and kind of right, each pair named by
// about ten roles, against SQLite choosing the same rights in force with one
// grouped query over the same rows (the priorities of the roles given).
// FillRights does all of a login's work: the expansion of the tree, the
// temporary table of priorities, the reads of the rights tables, the choice
// and the joins that make the cached rights.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/ratio.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"
#include "dbui/auth/auth_kestar.h"
#include "dbui/auth/fill_rights.h"
#include "dbui/auth/role_priorities.h"
#include "descriptions/schema/kst_file.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/batch_rows.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"

namespace {

// 9 * 21 + 1 = 190 roles with rights, plus 9 groups and the clerk's role, make the 200 roles.
constexpr int kGroups = 9;
constexpr int kLeavesPerGroup = 21;  // 189 leaves and one more
// 500 tables * 4 kinds give 2,000 pairs, so 20,000 rights come to ten a pair on average.
constexpr int kTables = 500;
constexpr int kKinds = 4;
constexpr int kRights = 20000;
constexpr int kClerkRole = 1;

using TRow = TBatchRow;

std::string N(long value) { return std::to_string(value); }
Variant I(long value) { return Variant(static_cast<int>(value)); }
// Reads a value by its place in the row, not by its field name. The order of fields in the rows
// built by World therefore matters to FillSqlite.
long At(const TRow& row, size_t i) { return static_cast<long>(row[i].second.ToInt64()); }
void Insert(tASubd* db, const char* table, const std::vector<TRow>& rows) {
  InsertRows(db, table, rows);
}

// The demo description as database HOTEL in the folder.
std::string PlaceDemoDescription(const std::string& root) {
  // The folder has to exist before the description is written into it. The root is returned so
  // that the call can stand in the initializer of World's db.
  std::filesystem::create_directories(root + "/db");
  Owned<TSchemaDef> schema = ksttest::BuildDemoSchema();
  schema->PutDataBaseName("HOTEL");
  schema->PutDataBasePath(root + "/db");
  SchemaDefWrite(root + "/db/HOTEL.KST", schema.get());
  return root;
}

// The order of members matters: db is opened from dir.path(), so dir must be declared first, and
// it is destroyed only after db.
struct World {
  TempDir dir;
  EngineConnection db{PlaceDemoDescription(dir.path()), [](TSchemaDef*) {}, "ST1"};
  std::vector<TRow> links, rights, objects;
  std::vector<int32_t> leaves;
  sqlite3* sql = nullptr;

  World() {
    tASubd* base = db.Connection()->DBMS();
    // The clerk's role holds the groups, each group its roles with rights;
    // the first ones created are the heaviest.
    std::vector<TRow> roles{{{"Код роли", I(kClerkRole)}, {"ВидПримен", 1}}};
    // Codes are given out in order of creation: group 0 gets 2 and its 22 roles get 3 to 24, group
    // 1 gets 25, and the last role gets 200.
    int next = 2, link = 1;
    for (int g = 0; g < kGroups; ++g) {
      const int group = next++;
      roles.push_back({{"Код роли", I(group)}, {"ВидПримен", 1}});
      links.push_back({{"id_RTSUBRO", I(link++)},
                       {"Роль", I(kClerkRole)},
                       {"Подроль", I(group)},
                       {"ВесПодроли", I(kGroups - g)}});
      // The first group takes the one extra role: 22 + 8 * 21 = 190. Weights below count down from
      // this number to 1.
      const int count = kLeavesPerGroup + (g == 0 ? 1 : 0);
      for (int l = 0; l < count; ++l) {
        const int leaf = next++;
        roles.push_back({{"Код роли", I(leaf)}, {"ВидПримен", 1}});
        links.push_back({{"id_RTSUBRO", I(link++)},
                         {"Роль", I(group)},
                         {"Подроль", I(leaf)},
                         {"ВесПодроли", I(count - l)}});
        // Only these roles are given rights further down; the clerk's role and the groups have
        // none of their own, so every right is reached through the tree.
        leaves.push_back(leaf);
      }
    }
    Insert(base, "RTROLES", roles);
    Insert(base, "RTSUBROL", links);
    std::vector<TRow> tables, tableObjects, subjects, rightObjects;
    for (int k = 1; k <= kKinds; ++k)
      subjects.push_back(
          {{"СубъекДств", I(k)}, {"ВнутрИдент", "{KIND-" + std::to_string(k) + "}"}});
    // The object's code is the same as the table's code, so each row that links the two simply
    // repeats t.
    for (int t = 1; t <= kTables; ++t) {
      tables.push_back({{"КодТаблицы", I(t)}, {"Таблица", "T" + std::to_string(t)}});
      objects.push_back({{"ОбъектДств", I(t)}, {"ВидОбДств", 2}});
      tableObjects.push_back({{"ОбъектДств", I(t)}, {"КодТаблицы", I(t)}});
      // Codes of right objects run without gaps: t = 1, k = 1 gives 1 and t = 500, k = 4 gives
      // 2000. The random choice below depends on this, since it takes any number from 1 to the
      // count of rows.
      for (int k = 1; k <= kKinds; ++k)
        rightObjects.push_back(
            {{"КодОбъПрав", I((t - 1) * kKinds + k)}, {"ОбъектДств", I(t)}, {"СубъекДств", I(k)}});
    }
    Insert(base, "S_TABLES", tables);
    Insert(base, "RTSUBJ", subjects);
    Insert(base, "RTOBJ", objects);
    Insert(base, "RTOBJTAB", tableObjects);
    Insert(base, "RTRTOBJ", rightObjects);
    // A fixed seed gives the same rights on every run, so results can be compared. The unsigned
    // arithmetic wraps modulo 2^32 by definition. The shifts drop the lowest bits, which repeat
    // after short periods in a generator of this kind.
    uint32_t seed = 12345;
    for (int r = 1; r <= kRights; ++r) {
      seed = seed * 1103515245u + 12345u;
      rights.push_back({{"КодЭлПрава", I(r)},
                        {"Код роли", I(leaves[(seed >> 8) % leaves.size()])},
                        {"КодОбъПрав", I(1 + (seed >> 4) % rightObjects.size())},
                        {"КодВидПрав", I(1 + (seed >> 20) % 2)}});
    }
    Insert(base, "RTELRIGT", rights);
    // This comes after the inserts because FillSqlite expands the clerk's roles from the engine's
    // tables.
    FillSqlite(base, rightObjects);
  }
  ~World() { sqlite3_close(sql); }

  void FillSqlite(tASubd* base, const std::vector<TRow>& rightObjects) {
    if (sqlite3_open(":memory:", &sql) != SQLITE_OK) std::abort();
    Exec("CREATE TABLE prio(role INTEGER PRIMARY KEY, priority INTEGER)");
    Exec("CREATE TABLE rtobj(code INTEGER PRIMARY KEY, object INTEGER, subject INTEGER)");
    Exec(
        "CREATE TABLE elrights(code INTEGER PRIMARY KEY, role INTEGER, object INTEGER, kind "
        "INTEGER)");
    // One transaction covers all the rows; otherwise each INSERT would be committed by itself.
    Exec("BEGIN");
    // The place in the expanded list becomes the priority: the first role gets 1, and a smaller
    // number wins in the query. The expansion is done here, outside the timed loop, so SQLite is
    // not charged for it.
    const std::vector<int32_t> order = ExpandRoles(base, StartingRoles(base, kClerkRole));
    for (size_t i = 0; i < order.size(); ++i)
      Exec("INSERT INTO prio VALUES(" + std::to_string(order[i]) + "," + std::to_string(i + 1) +
           ")");
    for (const TRow& row : rightObjects)
      Exec("INSERT INTO rtobj VALUES(" + N(At(row, 0)) + "," + N(At(row, 1)) + "," + N(At(row, 2)) +
           ")");
    // The column named object holds the code of a right object, not of a table's object. That is
    // why the query joins it to rtobj.code and takes the real object from there.
    for (const TRow& row : rights)
      Exec("INSERT INTO elrights VALUES(" + N(At(row, 0)) + "," + N(At(row, 1)) + "," +
           N(At(row, 2)) + "," + N(At(row, 3)) + ")");
    // The index is made after the rows are in, so it is built once instead of being updated by
    // each insert.
    Exec("CREATE INDEX elrights_role ON elrights(role)");
    Exec("COMMIT");
  }
  void Exec(const std::string& text) {
    if (sqlite3_exec(sql, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
};

// Built on the first call and shared by both benchmarks. Each calls it before its loop, so the
// filling of the tables is not timed.
World& TheWorld() {
  static World world;
  return world;
}

void BM_FillRights(benchmark::State& state) {
  World& w = TheWorld();
  TKestarAuthorization authorization(w.db.Connection());
  for (auto _ : state) {
    // Every iteration has to start from an empty cache; the clearing is timed together with the
    // filling.
    authorization.ClearRights();
    FillRightsCache(&authorization, w.db.Connection()->DBMS(), kClerkRole);
  }
  // Adds up the kinds cached for each table after the last iteration.
  size_t cached = 0;
  for (const auto& [table, kinds] : authorization.TableRights()) cached += kinds.size();
  state.counters["rights"] = static_cast<double>(cached);
}
BENCHMARK(BM_FillRights)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SqliteGroupedChoice(benchmark::State& state) {
  World& w = TheWorld();
  sqlite3_stmt* query = nullptr;
  // e.code and e.kind are neither grouped nor aggregated. With a single MIN, SQLite takes such
  // columns from the row that holds the minimum, so each group yields the right of its strongest
  // role. This is SQLite's own rule, and other databases may refuse the query.
  const char* text =
      "SELECT e.code, e.kind, r.object, r.subject, MIN(p.priority) FROM elrights e "
      "JOIN prio p ON p.role = e.role JOIN rtobj r ON r.code = e.object "
      "GROUP BY r.object, r.subject";
  if (sqlite3_prepare_v2(w.sql, text, -1, &query, nullptr) != SQLITE_OK) std::abort();
  size_t rows = 0;
  for (auto _ : state) {
    // Started again for each iteration, so the counter shows the rows of one query and not a
    // running total.
    rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++rows;
    // Lets the same prepared statement run again; preparing it stays outside the timing.
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  state.counters["rights"] = static_cast<double>(rows);
}
BENCHMARK(BM_SqliteGroupedChoice)->Unit(benchmark::kMillisecond)->MinTime(2);

// MinTime(2) adds "/min_time:2.000" to the benchmarks' names, so the names here must change with
// it.
KALO_RATIO("fill_rights_vs_sqlite_grouped", "BM_FillRights/min_time:2.000",
           "BM_SqliteGroupedChoice/min_time:2.000");

}  // namespace
