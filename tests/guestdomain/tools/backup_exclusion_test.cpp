// A real backup of a database with the address register's objects: the
// archive never holds "ADDROBJ" while the exclusion is installed.
#include "guestdomain/tools/backup_exclusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dbui/backup/db_archiver.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> BackupListing(TSubd* Database, const std::string& Base) {
  {
    tDBArchiver archiver(Base, 0, "", false, 0);
    archiver.Archivate(Database, 255, nullptr);
    archiver.Finish();
  }
  return backuptest::Listing(Base, false, "");
}

bool Lists(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

}  // namespace

TEST(BackupExclusion, TheAddressRegisterNeverGoesIntoABackup) {
  EngineConnection source(backuptest::DescribeBackupDatabase);
  std::mt19937 random(3);
  backuptest::FillPlain(source.Connection()->DBMS(), kAddressObjectsTable, 1, 20, random);
  backuptest::FillPlain(source.Connection()->DBMS(), "T1", 1, 5, random);
  TempDir work;

  InstallBackupExclusion(true);
  const std::vector<std::string> excluded = BackupListing(source.Connection()->DBMS(), work / "a");
  InstallBackupExclusion(false);
  EXPECT_TRUE(Lists(excluded, "T1"));
  EXPECT_FALSE(Lists(excluded, kAddressObjectsTable));

  const std::vector<std::string> whole = BackupListing(source.Connection()->DBMS(), work / "b");
  EXPECT_TRUE(Lists(whole, kAddressObjectsTable)) << "removed, the exclusion is gone";
}
