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
    for (const std::string& t : backuptest::kPlainTables)
      backuptest::FillPlain(subd, t, 1, perTable, random);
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

// Backs the database up to base name `base` (in the work folder) at `method`.
void Backup(benchmark::State& state, const std::string& base, uint8_t method) {
  Database& d = Db();
  for (auto _ : state) {
    tDBArchiver archiver(d.work + "/" + base, 0, "", false, method);
    archiver.Archivate(d.db.Connection()->DBMS(), 255, nullptr);
    archiver.Finish();
  }
}

// Packs the database folder with tar into xz at `level`, to `archive`.
void TarXz(benchmark::State& state, const std::string& archive, int level) {
  Database& d = Db();
  for (auto _ : state)
    Run("tar -cf - -C '" + d.db.Folder() + "' . | xz -" + std::to_string(level) + " -T1 > '" +
            d.work + "/" + archive + "'",
        state);
}

// Times `unpack` into `folder` of the work folder, emptied untimed first.
template <class Unpack>
void IntoEmptyFolder(benchmark::State& state, const std::string& folder, Unpack unpack) {
  const std::string target = Db().work + "/" + folder;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    fs::create_directories(target);
    state.ResumeTiming();
    unpack(target);
  }
}

void Restore(benchmark::State& state, const std::string& base, const std::string& folder) {
  IntoEmptyFolder(state, folder, [&](const std::string& target) {
    tDBExtractor(Db().work + "/" + base, "").Extract(target, nullptr);
  });
}

void BM_Backup(benchmark::State& state) { Backup(state, "ours", 2); }
void BM_TarXz(benchmark::State& state) { TarXz(state, "theirs.tar.xz", 2); }
void BM_Restore(benchmark::State& state) { Restore(state, "ours", "restored"); }
void BM_XzTar(benchmark::State& state) {
  IntoEmptyFolder(state, "untarred", [&](const std::string& target) {
    Run("xz -dc '" + Db().work + "/theirs.tar.xz' | tar -xf - -C '" + target + "'", state);
  });
}

// The durable backup's cost: method 1 (each volume synced, read back from
// the disk and compared with the sum of what was written, its folder synced)
// against tar piped into xz -1; and its
// restore (every volume's sum checked before anything is written) against
// tar -x of that archive. KALO_BENCH_BACKUP_MB=100 is the size these are
// aimed at (at most 1.5 and 2).
void BM_DurableBackup(benchmark::State& state) { Backup(state, "fast", 1); }
void BM_TarXz1(benchmark::State& state) { TarXz(state, "fast.tar.xz", 1); }
void BM_DurableRestore(benchmark::State& state) { Restore(state, "fast", "restored-fast"); }
void BM_TarX(benchmark::State& state) {
  IntoEmptyFolder(state, "untarred-fast", [&](const std::string& target) {
    Run("tar -xJf '" + Db().work + "/fast.tar.xz' -C '" + target + "'", state);
  });
}

BENCHMARK(BM_TarXz)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XzTar)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarXz1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DurableBackup)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarX)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DurableRestore)->Iterations(1)->Unit(benchmark::kMillisecond);
KALO_RATIO("backup_vs_tar_xz", "BM_DurableBackup/iterations:1", "BM_TarXz1/iterations:1");
KALO_RATIO("restore_vs_tar", "BM_DurableRestore/iterations:1", "BM_TarX/iterations:1");
KALO_RATIO("db_backup_method2_vs_tar_xz2", "BM_Backup/iterations:1", "BM_TarXz/iterations:1");
KALO_RATIO("db_restore_vs_xz_tar", "BM_Restore/iterations:1", "BM_XzTar/iterations:1");

}  // namespace
