/*
 * Runs backup and restore against a real engine database and checks what they leave behind. The
 * fixture fills one table and gives each test an empty temporary folder; a test then calls
 * ArchivateDB or one of the functions around it and reads back the folder's file names, the
 * settings stored in the database and the captured log. Application event handlers interrupt a
 * backup midway or watch its notices, and each is removed after the call with the same handler
 * value it was installed with. Tests that open a modal window queue a timer first, because the
 * call does not return until someone answers the window.
 */
#include "dbui/forms/backup/archive_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "dbui/backup/archive_log.h"
#include "dbui/backup/archive_options.h"
#include "dbui/backup/backup_result.h"
#include "dbui/backup/db_archiver.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dbui/backup/backup_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"

using namespace backuptest;
namespace fs = std::filesystem;
using testsupport::WriteFile;

namespace {

// The members are built in the order they are declared: the log capture comes first, so it is
// already there when the database opens and outlives it on the way down, and db must precede c,
// which is taken from it.
class ArchiveUtils : public WidgetsTest {
 protected:
  ArchiveUtils() {
    // The fixed seed gives the same rows in each run, so the sizes the tests rely on do not vary.
    std::mt19937 random(3);
    FillPlain(c->DBMS(), "T1", 1, 3000, random);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    // A directory iterator promises no order; without the sort the comparison with a literal list
    // would depend on the file system.
    std::sort(out.begin(), out.end());
    return out;
  }
  LogCapture capture;
  EngineConnection db{DescribeBackupDatabase};
  TMeridDB_Connection* c = db.Connection();
  TempDir dir;
};

// Raises EAbort when the backup asks for its exclusions the second time,
// as a cancel in the progress window does.
void CancelBeforeBinData(void* calls, TComEvent&) {
  // The counter belongs to the test and arrives as a bare pointer. The first call returns
  // normally, so the backup gets under way; the second raises.
  if (++*static_cast<int*>(calls) == 2) throw EAbort();
}

}  // namespace

TEST(BackupResult, MessageAndPercent) {
  // 250 of 1000 bytes gives 250 * 100 / 1000 = 25 percent.
  EXPECT_EQ(BackupResultMessage(false, 250, 1000),
            "Резервная копия успешно создана.\r\n\r\nСжатый размер (байт): 250\r\nОбработанный размер (байт): "
            "1000\r\nСтепень сжатия: 25%");
  // Nothing processed would mean a division by zero; the message has to say 0% instead.
  EXPECT_EQ(BackupResultMessage(true, 7, 0),
            "Резервная копия создана с ошибками.\r\n\r\nСжатый размер (байт): 7\r\nОбработанный размер (байт): "
            "0\r\nСтепень сжатия: 0%");
}

// Older volumes of the same base name go first; other backups whose names
// only begin with it stay. The start and the end are recorded.
TEST_F(ArchiveUtils, BackupReplacesTheVolumesOfItsBaseName) {
  // The first five names are the plain base name or the base with a three-digit number, as .mdba
  // or .tmp, and have to go. B_20200101 has a longer suffix and C another base, so both must
  // survive.
  for (const char* old : {"B.mdba", "B_001.mdba", "B_000.mdba", "B.tmp", "B_002.tmp", "B_20200101.mdba", "C.mdba"})
    WriteFile(dir / old, "old");
  std::string errors;
  // The name is given without an extension and comes out as B.mdba; the 0 in third place leaves
  // the backup in one file, where the tests below pass 65536 to get several.
  const std::string result = ArchivateDB(c, dir / "B", 0, 2, "", "", {}, errors, true);
  // Searching backwards from position 0 can match at the start alone, so this is a "starts with"
  // check; the byte counts that follow are left open.
  EXPECT_EQ(result.rfind("Резервная копия успешно создана.\r\n", 0), 0u) << result;
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"B.mdba", "B_20200101.mdba", "C.mdba"}));
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.success.file_name"), dir / "B.mdba");
  EXPECT_TRUE(WasArchiveRecentlyCreated(c));
  // 3000 rows at a cautious 20 bytes each give 60000, a floor for the processed size and not its
  // exact value.
  EXPECT_GT(LastBackupProcessedBytes(), 3000u * 20);
  // The log is UTF-8, as every log people read.
  const std::string log =
      os::Utf8ToCp1251(testsupport::ReadFile(db.Folder() + "/LOGS/archiver.log"));
  // The literal and the path are in code page 1251, so the log is converted from UTF-8 above
  // before it is searched.
  EXPECT_NE(log.find("Имя файла: " + dir / "B.mdba"), std::string::npos);
  // Reading the new archive back shows that it can be opened and names the table, which the
  // success message alone would not prove.
  Owned<TStringList> listing = ListArchive(dir / "B.mdba", "", false);
  EXPECT_GE(listing->IndexOf("T1"), 0);
}

TEST_F(ArchiveUtils, ACancelLeavesNoVolume) {
  int calls = 0;
  // Kept in a variable because installing and removing must be given the same handler.
  const auto cancel = ProcToEventHandler(&calls, &CancelBeforeBinData);
  InstallAppEventHandler(kEvDBArchiverGetExcludedTables, cancel);
  std::string errors;
  const std::string result = ArchivateDB(c, dir / "B.mdba", 65536, 0, "", "", {}, errors, true);
  RemoveAppEventHandler(kEvDBArchiverGetExcludedTables, cancel);
  // Exactly two calls: the cancel struck at the second request, after work had begun, and the
  // backup did not go on asking afterwards.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(result, "Резервное копирование прервано пользователем");
  // After a cancel the finished volumes go too, unlike after a failure, where they stay.
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.previous.is_success"), "False");
  // The abort leaves through an exception, so the log has to be closed on that path as well; left
  // open it would still be in use at the next backup.
  EXPECT_FALSE(IsArchiveLogOpen());
}

// A failure other than a cancel is recorded, not raised; its unfinished
// volume goes, the finished ones stay.
TEST_F(ArchiveUtils, AFailureKeepsFinishedVolumesOnly) {
  int calls = 0;
  const auto count = ProcToEventHandler(&calls, [](void* n, TComEvent&) {
    // The same moment as in the cancel test, but with EError in place of EAbort; the exception's
    // type alone decides between "cancelled" and "failed".
    if (++*static_cast<int*>(n) == 2) throw EError("сбой на втором этапе");
  });
  InstallAppEventHandler(kEvDBArchiverGetExcludedTables, count);
  std::string errors;
  const std::string result = ArchivateDB(c, dir / "B.mdba", 65536, 0, "", "", {}, errors, true);
  RemoveAppEventHandler(kEvDBArchiverGetExcludedTables, count);
  // An empty result stands for a recorded failure; the text of the error is found in the log.
  EXPECT_EQ(result, "");
  EXPECT_EQ(capture.Count("сбой на втором этапе"), 1);
  const auto files = Files();
  EXPECT_FALSE(files.empty());
  // The last five characters are compared, so a leftover such as B_002.tmp, which ends in "2.tmp",
  // fails here.
  for (const std::string& f : files) EXPECT_EQ(f.substr(f.size() - 5), ".mdba") << f;
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.previous.is_success"), "False");
}

// A folder that cannot be written stops the backup before it starts, and the
// failed start is recorded.
TEST_F(ArchiveUtils, AFailedStartIsRecordedAndRaised) {
  std::string errors;
  // The subfolder "missing" is not created anywhere, so the target cannot be written although the
  // database itself is fine.
  EXPECT_THROW(ArchivateDB(c, dir / "missing/B.mdba", 0, 2, "", "", {}, errors, true), EArchiverTargetInaccessible);
  // The setting begins with the exception's class name and " - "; the message after it is not
  // fixed here.
  EXPECT_EQ(ReadStringSettingFromDB(c, "archiver.cannot_start.error").rfind("EArchiverTargetInaccessible - ", 0), 0u);
}

// The outside archiver gets the description file as its one argument, as
// an argument vector: blanks and quotes in it reach the program intact.
TEST_F(ArchiveUtils, TheOutsideArchiverIsStartedWithOneArgument) {
  // StartDirectory is a global that tells where the outside program is looked for; it is put back
  // below so that later tests in this process see the old value.
  const std::string saved = StartDirectory;
  StartDirectory = dir.path();
  const std::string program = dir / kOutsideArchiverName;
  // The script prints the number of its arguments and then each argument, every one followed by
  // "|". It writes to a temporary name and renames it at the end, so the wait below cannot see a
  // half-written file.
  WriteFile(program, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
  // Without the execute permission the script could not be started as a program.
  chmod(program.c_str(), 0755);
  bool background = false;
  const auto notice = ProcToEventHandler(&background, [](void* flag, TComEvent& e) {
    *static_cast<bool*>(flag) = static_cast<TEvent_ArchivationStarted*>(e.Data)->Background;
  });
  InstallAppEventHandler(kEvArchivationStarted, notice);
  StartBackGroundArchivation(c);
  RemoveAppEventHandler(kEvArchivationStarted, notice);
  StartDirectory = saved;
  // The program runs on its own after the call returns, so the test polls: 500 rounds of 10 ms,
  // five seconds at most, ending as soon as the file appears.
  for (int i = 0; i < 500 && !fs::exists(program + ".args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // "1|" is the argument count and the rest the description file's name in one piece; a name split
  // at a blank would raise the count.
  EXPECT_EQ(testsupport::ReadFile(program + ".args"), "1|" + c->DBDName() + "|");
  EXPECT_TRUE(background);
}

TEST_F(ArchiveUtils, RestoreChecksItsFileAndFolderFirst) {
  // One letter is no archive. That the next restore from it complains about the folder shows that
  // the folder is checked before the contents matter.
  WriteFile(dir / "B.mdba", "x");
  EXPECT_EQ(ErrorText<EError>([&] { ExtractDB(dir / "A.mdba", dir.path(), "", "", {}, true); }),
            "Не найден файл резервной копии \"" + dir / "A.mdba" + "\".");
  EXPECT_EQ(ErrorText<EError>([&] { ExtractDB(dir / "B.mdba", dir / "none", "", "", {}, true); }),
            "Каталог \"" + dir / "none" + "\" не существует.");
  EXPECT_EQ(ErrorText<EError>([&] { ListArchive(dir / "A.mdba", "", false); }),
            "Не найден файл резервной копии \"" + dir / "A.mdba" + "\".");
}

// A handler of "1GGXPD8F5" gets the stored defaults and may answer alone.
TEST_F(ArchiveUtils, EditingTheDefaultsGoesThroughTheEvent) {
  SetDefaultArchivePath(c, dir.path());
  SetDefaultVolumeSize(c, "700 Mb");
  TEvent_Archivation_EditDefaults seen;
  // The record is copied out before Accepted is set, so seen holds what was sent and not the
  // handler's own answer.
  const auto take = ProcToEventHandler(&seen, [](void* out, TComEvent& e) {
    auto* rec = static_cast<TEvent_Archivation_EditDefaults*>(e.Data);
    *static_cast<TEvent_Archivation_EditDefaults*>(out) = *rec;
    rec->Accepted = true;
    e.Handled = true;
  });
  InstallAppEventHandler(kEvArchivationEditDefaults, take);
  EXPECT_TRUE(EditDefaultArchivationOptions(c));
  RemoveAppEventHandler(kEvArchivationEditDefaults, take);
  EXPECT_EQ(seen.Connection, c);
  EXPECT_EQ(seen.DefaultPath, dir.path());
  // The test stores a path and a volume size but no method, so 2 is the value a database without
  // that setting yields.
  EXPECT_EQ(seen.Method, 2);
  EXPECT_EQ(seen.VolumeSize, "700 Mb");
}

// The dialog's backup: the default name in the default folder, the progress
// window, then the result in a message box.
TEST_F(ArchiveUtils, TheDialogBackupShowsItsResult) {
  ShownMessages shown;
  SetDefaultArchivePath(c, dir.path());
  WriteStringSettingToDB(c, "archiver.file_name_template", "копия");
  // Queued before the call that opens the dialog: the dialog's own event loop runs the timer once
  // it is on screen. Without it the call below would wait for a user.
  QTimer::singleShot(0, [] {
    QWidget* form = QApplication::activeModalWidget();
    // A failed assertion here leaves the lambda and not the test, which goes on in the code after
    // the dialog.
    ASSERT_NE(form, nullptr);
    for (QPushButton* b : form->findChildren<QPushButton*>())
      if (FromQString(b->text()) == "Продолжить") b->click();
  });
  ArchivateDBWithOptsDlg(c);
  // Asserted, not merely expected, because the next line reads the first element.
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0].rfind("Резервная копия успешно создана.\r\n", 0), 0u) << shown.texts[0];
  EXPECT_TRUE(SFileExistsE(dir / "копия.mdba"));  // a 1251 name: through the file layer
  EXPECT_EQ(capture.Count("Запущено резервное копирование в " + dir / "копия.mdba."), 1);
}

// Right after a successful backup the question offers No as its default.
TEST_F(ArchiveUtils, ARecentBackupMakesNoTheDefaultAnswer) {
  std::string errors;
  // Supplies the recent successful backup that the question looks for; a fresh database has none.
  ArchivateDB(c, dir / "B", 0, 1, "", "", {}, errors, true);
  std::string defaultButton;
  // Capturing by reference is sound because the modal call below keeps these locals alive until
  // the timer has run.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    QPushButton* cancel = nullptr;
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
      // The loop visits all the buttons before anything is clicked, since a click closes the box
      // and the default button could no longer be read.
      if (b->isDefault()) defaultButton = FromQString(b->text());
      if (FromQString(b->text()) == "Отмена") cancel = b;
    }
    ASSERT_NE(cancel, nullptr);
    cancel->click();
  });
  // Cancel means that the caller must not continue, hence false.
  EXPECT_FALSE(ArchivateIfNeededAndContinue(c, "Упаковать базу данных?"));
  // The caption includes the "&" that marks its shortcut letter, so it must be part of the
  // comparison.
  EXPECT_EQ(defaultButton, "&Нет");
}
