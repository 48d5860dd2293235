// 10,000 notices stored through the message service's store and then listed
// as the notice list reads them (its query into the list's dataset, every
// row walked), against a bare sqlite3 loop: the same table, an insert
// statement with bound parameters, the same list query stepped row by row.
// Both sides use a fresh file in /tmp with the same settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "uiframework/datasets/sqlite_query_dataset.h"
#include "uiframework/shell/notice_store.h"

namespace {

constexpr int kNotices = 10000;

std::string Folder() { return "/tmp/kalo-notice-bench-" + std::to_string(getpid()); }

std::string Title(int i) { return "Получен ответ по уведомлению " + std::to_string(i); }
std::string Text(int i) {
  return "Квитанция " + std::to_string(i) + ": уведомление принято, номер присвоен.";
}

void BM_NoticeStore(benchmark::State& state) {
  for (auto _ : state) {
    TNoticeStore store(Folder());
    for (int i = 0; i < kNotices; ++i) store.Add(Title(i), Text(i));
    TSQLiteQueryDataSet list;
    list.SetConnection(store.Connection());
    list.SetSQL(NoticeSQL(kNoticeListSQL));
    list.Open();
    int64_t rows = 0;
    for (list.First(); !list.Eof(); list.Next())
      rows += list.FieldByName("TITLE")->AsString().size() > 0;
    if (rows != kNotices) state.SkipWithError("rows lost");
  }
  rmdir(Folder().c_str());
}

void BM_BareSqlite(benchmark::State& state) {
  const std::string name = Folder() + ".db";
  for (auto _ : state) {
    unlink(name.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(name.c_str(), &db);
    bench::SqlExec(db, "PRAGMA synchronous=OFF");
    bench::SqlExec(db, NoticeSQL(kNoticeCreateTableSQL).c_str());
    sqlite3_stmt* insert = bench::SqlPrepare(db, NoticeSQL(kNoticeInsertSQL).c_str());
    for (int i = 0; i < kNotices; ++i) {
      // The texts as they are, without the store's conversion to UTF-8.
      const std::string title = Title(i), text = Text(i);
      sqlite3_bind_text(insert, 1, title.data(), int(title.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, "2026-12-18 07:00:00", -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* list = bench::SqlPrepare(db, NoticeSQL(kNoticeListSQL).c_str());
    int64_t rows = 0;
    while (sqlite3_step(list) == SQLITE_ROW) rows += sqlite3_column_bytes(list, 2) > 0;
    sqlite3_finalize(list);
    sqlite3_close(db);
    if (rows != kNotices) state.SkipWithError("rows lost");
  }
  unlink(name.c_str());
}

BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeStore)->Unit(benchmark::kMillisecond);
KALO_RATIO("notice_store", "BM_NoticeStore", "BM_BareSqlite");

}  // namespace
