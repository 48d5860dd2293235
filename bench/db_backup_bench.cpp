// Backing up a database of about 1 GB (KALO_BENCH_BACKUP_MB to change it:
// half records of nine tables, half blobs of the scans table) at method 2,
// against tar of its folder piped into xz -2; and restoring it into an
// empty folder, against xz -d piped into tar -x. The folders go at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/support/ratio.h"
#include "dbui/backup/db_archiver.h"
#include "dbui/backup/db_extractor.h"
#include "dbui/datasets/mdb_connection.h"
#include "tests/dbui/backup/backup_fixture.h"

namespace fs = std::filesystem;

namespace {

size_t Megabytes() {
  const char* mb = getenv("KALO_BENCH_BACKUP_MB");
  return mb != nullptr ? size_t(std::max(atoi(mb), 16)) : 1024;
}

struct Database {
  Database() : db(backuptest::DescribeBackupDatabase) {
    TSubd* subd = db.Connection()->DBMS();
    std::mt19937 random(11);
    const size_t half = Megabytes() << 19;
    // A record of the plain tables takes 4 + 24 + 8 + 2 bytes.
    const int32_t perTable = int32_t(half / 38 / backuptest::kPlainTables.size());
    for (const std::string& t : backuptest::kPlainTables) backuptest::FillPlain(subd, t, 1, perTable, random);
    Owned<tTable> scans(subd->GetSubNotVirtTable("SCANS"));
    std::string blob(256 * 1024, '\0');
    for (int32_t id = 1; size_t(id) * blob.size() <= half; ++id) {
      // Half text, half noise, as scans and documents are.
      for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = i < blob.size() / 2 ? char('A' + (i * 7 + id) % 23) : char(random());
      backuptest::AddScan(subd, dynamic_cast<tTabSelect*>(scans.get()), id, blob);
    }
    scans.reset();
    work = fs::temp_directory_path() / ("kalo-backup-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
  }
  ~Database() { fs::remove_all(work); }
  EngineConnection db;
  std::string work;
};

Database& Db() {
  static Database database;
  return database;
}

void Run(const std::string& command, benchmark::State& state) {
  if (system(command.c_str()) != 0) state.SkipWithError(command.c_str());
}

void BM_Backup(benchmark::State& state) {
  Database& d = Db();
  for (auto _ : state) {
    tDBArchiver archiver(d.work + "/ours", 0, "", false, 2);
    archiver.Archivate(d.db.Connection()->DBMS(), 255, nullptr);
    archiver.Finish();
  }
}

void BM_TarXz(benchmark::State& state) {
  Database& d = Db();
  for (auto _ : state)
    Run("tar -cf - -C '" + d.db.Folder() + "' . | xz -2 -T1 > '" + d.work + "/theirs.tar.xz'", state);
}

void BM_Restore(benchmark::State& state) {
  Database& d = Db();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(d.work + "/restored");
    fs::create_directories(d.work + "/restored");
    state.ResumeTiming();
    tDBExtractor(d.work + "/ours", "").Extract(d.work + "/restored", nullptr);
  }
}

void BM_XzTar(benchmark::State& state) {
  Database& d = Db();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(d.work + "/untarred");
    fs::create_directories(d.work + "/untarred");
    state.ResumeTiming();
    Run("xz -dc '" + d.work + "/theirs.tar.xz' | tar -xf - -C '" + d.work + "/untarred'", state);
  }
}

BENCHMARK(BM_TarXz)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XzTar)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Iterations(1)->Unit(benchmark::kMillisecond);
KALO_RATIO("db_backup_method2_vs_tar_xz2", "BM_Backup/iterations:1", "BM_TarXz/iterations:1");
KALO_RATIO("db_restore_vs_xz_tar", "BM_Restore/iterations:1", "BM_XzTar/iterations:1");

}  // namespace
