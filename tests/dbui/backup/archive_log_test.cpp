#include "dbui/backup/archive_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "platform/os/codepage.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using namespace backuptest;
namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class ArchiveLog : public ::testing::Test {
 protected:
  void Cycle(const std::string& line = "") {
    OpenArchiveLog(c);
    if (!line.empty()) LogMessage(line);
    CloseArchiveLog(c);
  }
  std::string Log() const { return Text(logs + "/archiver.log"); }
  // The text of a log file, which must be UTF-8 throughout (header and body
  // alike), in the program's code page.
  static std::string Text(const std::string& File) {
    const std::string bytes = ReadFile(File);
    std::string text;
    size_t bad = 0;
    EXPECT_TRUE(os::TryUtf8ToCp1251(bytes, &text, &bad)) << File << ": not UTF-8 at " << bad;
    return text;
  }
  std::string Today() const {
    return logs + "/archiver_" + FormatDateTime("yyyymmdd", Now()) + ".log";
  }
  void RotatedAgo(double days) {
    WriteDateTimeSettingToDB(c, "archiver.log_rotate.previous", Now() - days);
  }

  LogCapture capture;
  EngineConnection db{DescribeBackupDatabase};
  TMeridDB_Connection* c = db.Connection();
  std::string logs = db.Folder() + "/LOGS";
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// The first backup makes the log and notes the rotation date without
// rotating; the program log is mirrored only while the log is open.
TEST_F(ArchiveLog, FirstOpeningCreatesTheLogAndMirrorsTheProgramLog) {
  EXPECT_EQ(ArchiveLogFileName(c), db.Folder() + "/LOGS/archiver.log");
  OpenArchiveLog(c);
  EXPECT_TRUE(IsArchiveLogOpen());
  WriteStartArchivation("/b/x.mdba", At(2019, 1, 2, 3, 4, 5), 65536, 2);
  CloseArchiveLog(c);
  LogMessage("после закрытия");
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "\r\nПротокол открыт "));
  EXPECT_TRUE(
      Has(log,
          "\r\nРезервное копирование запущено 02/01/2019 03:04:05 со следующими параметрами:\r\n"
          "  Имя файла архива: /b/x.mdba\r\n  Размер тома: 65536\r\n  Уровень сжатия: 2\r\n"));
  EXPECT_TRUE(Has(log, "\r\nПротокол закрыт "));
  EXPECT_FALSE(Has(log, "после закрытия"));
  EXPECT_EQ(capture.Count("Размер тома: 65536"), 1);  // the program log got it too
  TDateTime noted = 0;
  EXPECT_TRUE(TryReadDateTimeSettingFromDB(c, "archiver.log_rotate.previous", noted));
  EXPECT_EQ(std::distance(fs::directory_iterator(logs), fs::directory_iterator()), 1);
}

TEST_F(ArchiveLog, RotatesAfterThePeriodAndKeepsTheOldCount) {
  Cycle("первый");
  RotatedAgo(29);
  Cycle("второй");
  EXPECT_FALSE(fs::exists(Today()));
  RotatedAgo(30);
  for (const char* old : {"20200101", "20200102", "20200103"})
    WriteFile(logs + "/archiver_" + old + ".log", old);
  WriteIntegerSettingToDB(c, "archiver.log_rotate.old_count", 2);
  Cycle("третий");
  const std::string rotated = Text(Today());
  EXPECT_TRUE(Has(rotated, "первый") && Has(rotated, "второй"));
  EXPECT_FALSE(Has(Log(), "второй"));
  EXPECT_TRUE(Has(Log(), "третий"));
  // Of four rotated files the two oldest went.
  EXPECT_FALSE(fs::exists(logs + "/archiver_20200101.log"));
  EXPECT_FALSE(fs::exists(logs + "/archiver_20200102.log"));
  EXPECT_TRUE(fs::exists(logs + "/archiver_20200103.log"));
}

// A rotated file of the same day is kept and the log appended to it: no
// protocol is lost.
TEST_F(ArchiveLog, ARotatedFileOfTheDayIsAppendedTo) {
  Cycle("сегодня раньше");
  WriteFile(Today(), os::Cp1251ToUtf8("уже повёрнутый\r\n"));
  RotatedAgo(31);
  Cycle();
  const std::string rotated = Text(Today());
  EXPECT_EQ(rotated.rfind("уже повёрнутый\r\n", 0), 0u);
  EXPECT_TRUE(Has(rotated, "сегодня раньше"));
}

// When the copy cannot be made the log keeps what it has and the rotation
// is tried again next time.
TEST_F(ArchiveLog, AFailedCopyKeepsTheLog) {
  Cycle("должно остаться");
  fs::create_directories(Today());  // a folder in the rotated file's place
  RotatedAgo(40);
  Cycle();
  EXPECT_TRUE(Has(Log(), "должно остаться"));
  EXPECT_EQ(capture.Count("Не удалось скопировать протокол резервного копирования"), 1);
  TDateTime noted = 0;
  ASSERT_TRUE(TryReadDateTimeSettingFromDB(c, "archiver.log_rotate.previous", noted));
  EXPECT_GT(Now() - noted, 39);
}

// The log held by a backup of another station stops a second backup.
TEST(ArchiveLogStations, ASecondBackupCannotStartWhileTheFirstHoldsTheLog) {
  TempDir dir;
  const std::string root = dir.path();
  ChildProcess first([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection db(root, DescribeBackupDatabase, "ST2");
    OpenArchiveLog(db.Connection());
    self.Ready();
    self.AwaitRelease();
    CloseArchiveLog(db.Connection());
  });
  EngineConnection db(root, DescribeBackupDatabase, "ST1");
  first.Release();
  ASSERT_TRUE(first.WaitReady());
  const std::string name = db.Folder() + "/LOGS/archiver.log";
  EXPECT_EQ(ErrorText<EArchiveLogCannotOpen>([&] { OpenArchiveLog(db.Connection()); }),
            "Процесс резервного копирования не может быть начат, т. к. файл\r\n\"" + name +
                "\" недоступен для записи.\r\n\r\nВозможно, резервное копирование в данный момент "
                "запущено с "
                "другой рабочей станции.");
  EXPECT_FALSE(IsArchiveLogOpen());
  first.Release();
  ASSERT_EQ(first.Join(), 0);
  OpenArchiveLog(db.Connection());
  CloseArchiveLog(db.Connection());
}
