#include "dbui/backup/archive_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/sys/identity.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

using namespace backuptest;
namespace fs = std::filesystem;

namespace {

class ArchiveOptions : public ::testing::Test {
 protected:
  EngineConnection db{DescribeBackupDatabase};
  TMeridDB_Connection* c = db.Connection();
  TempDir dir;
};

constexpr double kHour = 1.0 / 24;

}  // namespace

TEST_F(ArchiveOptions, DefaultNameFromTheTemplate) {
  const TDateTime time = At(2026, 3, 7, 9, 5, 4);
  const std::string savedStart = StartDirectory;
  StartDirectory = dir / "data";
  EXPECT_EQ(GetDefaultArchiveName(c, time), dir / "data/HOTEL_20260307090504.mdba")
      << "no default folder: the start directory";
  StartDirectory = savedStart;
  WriteStringSettingToDB(c, "archiver.file_name_template", "копия_[DATE]");
  WriteStringSettingToDB(c, "archiver.default_path", dir.path());
  EXPECT_EQ(GetDefaultArchiveName(c, time), dir / "копия_20260307.mdba");
}

TEST_F(ArchiveOptions, MethodOutsideTheRangeReadsAsFast) {
  EXPECT_EQ(GetDefaultCompressionMethod(c), 2);
  for (auto [stored, read] : {std::pair{"0", 0}, {"3", 3}, {"5", 2}, {"-1", 2}, {"abc", 2}}) {
    WriteStringSettingToDB(c, "archiver.method", stored);
    EXPECT_EQ(GetDefaultCompressionMethod(c), read) << stored;
  }
}

// Recent up to 8 whole hours after a successful start; needed after more
// than 24; a failed or unknown last backup is never recent and always due.
TEST_F(ArchiveOptions, RecentAndNeededByWholeHours) {
  const TDateTime now = At(2026, 5, 1, 12, 0, 0);
  EXPECT_FALSE(WasArchiveRecentlyCreated(c, now));
  EXPECT_TRUE(IsArchivationNeededNow(c, now));
  struct Case {
    double hoursAgo;
    bool recent, needed;
  };
  for (const Case& k : {Case{8, true, false}, Case{8.99, true, false}, Case{9, false, false},
                        Case{24, false, false}, Case{24.99, false, false}, Case{25, false, true}}) {
    SaveSettingsBeforeStart(c, now - k.hoursAgo * kHour);
    SaveSettingsAfterFinish(c, now, true, "x.mdba");
    EXPECT_EQ(WasArchiveRecentlyCreated(c, now), k.recent) << k.hoursAgo;
    EXPECT_EQ(IsArchivationNeededNow(c, now), k.needed) << k.hoursAgo;
  }
  SaveSettingsBeforeStart(c, now - kHour);
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.previous.is_success"), "");
  EXPECT_TRUE(IsArchivationNeededNow(c, now));
  SaveSettingsAfterFinish(c, now, false, "");
  EXPECT_FALSE(WasArchiveRecentlyCreated(c, now));
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.success.file_name"), "x.mdba");
  WriteCannotStartArchivation(c, now, "EArchiveLogCannotOpen - занято");
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.cannot_start.error"),
            "EArchiveLogCannotOpen - занято");
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.cannot_start.date_time"),
            SettingDateTimeText(now));
}

// Units in any case, "." or "," whatever the locale, blanks around.
TEST(ParseVolumeSize, UnitsSeparatorsAndLimits) {
  const auto gb = [](double x) { return int64_t(std::llround(x * 1024 * 1024 * 1024)); };
  for (auto [text, bytes] : {std::pair<const char*, int64_t>{"", 0},
                             {"64KB", 65536},
                             {"64kb", 65536},
                             {"650 Mb", 650LL << 20},
                             {" 700MB ", 700LL << 20},
                             {"4.65 Gb", gb(4.65)},
                             {"4.7 Gb", gb(4.7)},
                             {"4,7 Gb", gb(4.7)},
                             {"0 KB", 0}}) {
    EXPECT_EQ(ParseVolumeSize(text), bytes) << text;
  }
  EXPECT_EQ(ErrorText<EWrongVolumeSize>([] { ParseVolumeSize("63KB"); }),
            "Размер тома должен быть больше 64Kb");
  EXPECT_EQ(ErrorText<EWrongVolumeSize>([] { ParseVolumeSize("100"); }),
            "Неправильно задан размер тома");
  EXPECT_EQ(ErrorText<EWrongVolumeSize>([] { ParseVolumeSize("5 TB"); }),
            "Неправильно задан размер тома");
  EXPECT_THROW(ParseVolumeSize("много MB"), EConvertError);
}

TEST_F(ArchiveOptions, NewFileNameStatusesAndWriteAccess) {
  fs::create_directories(dir / "folder");
  testsupport::WriteFile(dir / "typed.mdba", "x");
  testsupport::WriteFile(dir / "exists.bak", "x");
  EXPECT_EQ(GetNewArchiveFileNameCheckStatus("  "), afncEmpty);
  EXPECT_EQ(GetNewArchiveFileNameCheckStatus(dir / "folder"), afncIsDirectory);
  EXPECT_EQ(GetNewArchiveFileNameCheckStatus(dir / "typed"), afncAlreadyExists);
  EXPECT_EQ(GetNewArchiveFileNameCheckStatus(dir / "exists.bak"), afncAlreadyExists);
  EXPECT_EQ(GetNewArchiveFileNameCheckStatus(dir / "new.mdba"), afncNormal);

  EXPECT_TRUE(IsDirectoryAccessibleForWrite(dir / "folder"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));  // the probe is removed at once
  EXPECT_FALSE(IsDirectoryAccessibleForWrite(dir / "missing"));
  EXPECT_EQ(
      ErrorText<EArchiverTargetInaccessible>([&] { CheckTargetDirectoryAccess(dir / "missing"); }),
      "Каталог \"" + dir / "missing" + "\" не существует или недоступен для записи.");

  EXPECT_EQ(GetArchivationSettingsCheckStatus(c), ascNoDefaultDir);
  SetDefaultArchivePath(c, dir / "missing");
  EXPECT_EQ(GetArchivationSettingsCheckStatus(c), ascInvalidDefaultDir);
  SetDefaultArchivePath(c, dir / "folder");
  WriteIntegerSettingToDB(c, "archiver.free_space.minimum_recommended", 1 << 20);  // a petabyte
  EXPECT_EQ(GetArchivationSettingsCheckStatus(c), ascNoFreeSpace);
  WriteIntegerSettingToDB(c, "archiver.free_space.minimum_recommended", 0);
  EXPECT_EQ(GetArchivationSettingsCheckStatus(c), ascNormal);
}
