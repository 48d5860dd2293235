// Power cuts during and right after a backup: every file of the station
// (the database, SETTINGS and the archive's volumes) goes through the fault
// layer, and whatever the cut leaves, the backup SETTINGS names as the last
// successful one restores: the new one once its success was written, the
// previous one before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "dbui/backup/archive_options.h"
#include "dbui/forms/backup/archive_utils.h"
#include "dbui/settings/ks_settings.h"
#include "platform/os/fault_fs.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace backuptest;
namespace fs = std::filesystem;

namespace {

constexpr int kCut = 77;
constexpr int32_t kRecords = 2000;

// Runs `body` with the database of `root` open, in a process of its own;
// its exit code.
int WithDatabase(const std::string& root, const std::function<int(TMeridDB_Connection*)>& body) {
  ChildProcess child([&] {
    EngineConnection db(root, DescribeBackupDatabase, "ST1");
    return body(db.Connection());
  });
  return child.Join(4 * ChildProcess::kDefaultTimeoutMs);
}

bool Succeeded(const std::string& result) {
  return result.rfind("Резервная копия успешно создана.", 0) == 0;
}

// The backup SETTINGS names as successful (one of base name `expected`'s
// volumes, when given) restores, with T1: 0, or the step that failed.
int NamedBackupRestores(const std::string& root, const std::string& expected) {
  return WithDatabase(root, [&](TMeridDB_Connection* c) {
    const std::string named = ReadStringSettingFromDB(c, "archiver.success.file_name");
    if (named.empty()) return 1;
    if (!expected.empty() && named.rfind(expected, 0) != 0) return 2;
    const std::string target = root + "/restored";
    fs::remove_all(target);
    fs::create_directories(target);
    try {
      ExtractDB(named, target, "", "", {}, true);
    } catch (const std::exception& e) {
      fprintf(stderr, "restore of %s: %s\n", named.c_str(), e.what());
      return 3;
    }
    return fs::exists(target / fs::path("T1.KDN")) || fs::exists(target / fs::path("T1.KSB")) ? 0
                                                                                              : 4;
  });
}

class ArchivePowerCuts : public ::testing::Test {
 protected:
  // The database with T1 filled, and its first backup.
  void SetUp() override {
    ASSERT_EQ(WithDatabase(root_,
                           [&](TMeridDB_Connection* c) {
                             std::mt19937 random(5);
                             FillPlain(c->DBMS(), "T1", 1, kRecords, random);
                             fs::create_directories(fs::path(previous_).parent_path());
                             std::string errors;
                             const std::string result =
                                 ArchivateDB(c, previous_, 65536, 2, "", "", {}, errors, true);
                             return Succeeded(result) ? 0 : 1;
                           }),
              0);
  }
  // A backup to `next_` with the power cut before change `nth` of it (0:
  // right after it returned), names per `model`; the exit code.
  int CutBackup(uint64_t nth, bool namesNeedFolderSync, uint64_t* changes = nullptr) {
    ChildProcess child([&](ChildProcess& self) {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      faults.DropUnsyncedEntries(namesNeedFolderSync);
      EngineConnection db(root_, DescribeBackupDatabase, "ST1");
      const uint64_t before = faults.ChangeCount();
      if (nth > 0) {
        faults.BeforeChange(nth, [&faults] {
          faults.SimulateCrash();
          ::_exit(kCut);
        });
      }
      std::string errors;
      const bool ok =
          Succeeded(ArchivateDB(db.Connection(), next_, 65536, 2, "", "", {}, errors, true));
      self.Ready(static_cast<int32_t>(faults.ChangeCount() - before));
      faults.SimulateCrash();
      ::_exit(ok ? 0 : 1);
    });
    int32_t count = 0;
    if (child.WaitReady(&count, 4 * ChildProcess::kDefaultTimeoutMs) && changes != nullptr) {
      *changes = static_cast<uint64_t>(count);
    }
    return child.Join(4 * ChildProcess::kDefaultTimeoutMs);
  }

  TempDir dir_;
  std::string root_ = dir_ / "db";
  std::string previous_ = dir_ / "backups/A.mdba";
  std::string next_ = dir_ / "backups/B.mdba";
};

TEST_F(ArchivePowerCuts, ACutRightAfterTheBackupReturnsLeavesItRestorable) {
  for (bool model : {false, true}) {
    ASSERT_EQ(CutBackup(0, model), 0) << model;
    EXPECT_EQ(NamedBackupRestores(root_, dir_ / "backups/B_"), 0) << model;
  }
}

TEST_F(ArchivePowerCuts, ACutAnywhereInTheBackupLeavesTheNamedOneRestorable) {
  uint64_t changes = 0;
  ASSERT_EQ(CutBackup(0, true, &changes), 0);
  ASSERT_GT(changes, 20u);
  // Some 20 points spread over the backup's changes, the last ones among
  // them (the success written, the old archive removed).
  std::vector<uint64_t> points;
  for (uint64_t nth = 1; nth <= changes; nth += std::max<uint64_t>(1, changes / 40))
    points.push_back(nth);
  for (uint64_t back = 0; back < 6 && back < changes; ++back) points.push_back(changes - back);
  for (uint64_t nth : points) {
    // A name of its own each time: a backup first deletes the volumes of its
    // own name, the previous successful one among them when it had it.
    next_ = dir_ / ("backups/B" + std::to_string(nth) + ".mdba");
    const int rc = CutBackup(nth, true);
    ASSERT_TRUE(rc == kCut || rc == 0) << "change " << nth << ": " << rc;
    EXPECT_EQ(NamedBackupRestores(root_, ""), 0)
        << "cut before change " << nth << " of " << changes;
  }
}

// A byte of the (one) volume changed on its way to the disk: the backup
// reads its volumes back before it counts, so it fails, the volume never
// gets its final name and goes with the other unfinished ones, and
// SETTINGS keeps naming the previous backup, which restores.
TEST_F(ArchivePowerCuts, ABackupWhoseVolumeDidNotReachTheDiskAsWrittenDoesNotCount) {
  for (const uint64_t nth : {uint64_t{2}, uint64_t{4}, uint64_t{6}}) {
    const int code = WithDatabase(root_, [&](TMeridDB_Connection* c) {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      faults.CorruptWrite(nth, 100, "/backups/B");
      std::string errors;
      const bool ok = Succeeded(ArchivateDB(c, next_, 65536, 2, "", "", {}, errors, true));
      // Files the backup opened belong to the fault layer, which ends here.
      ::_exit(ok ? 1 : 0);
      return 2;
    });
    EXPECT_EQ(code, 0) << "write " << nth;
    EXPECT_EQ(NamedBackupRestores(root_, previous_.substr(0, previous_.size() - 5)), 0)
        << "write " << nth;
    for (const auto& entry : fs::directory_iterator(fs::path(next_).parent_path()))
      EXPECT_EQ(entry.path().filename().string().rfind("B", 0), std::string::npos)
          << entry.path() << " after write " << nth;
  }
}

}  // namespace
