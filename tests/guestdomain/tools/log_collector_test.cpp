// The log collector of the stations over a start folder of its own: which
// files the masks take, what the archive holds when read back with
// libarchive, the final question, and the temporary folder afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/sys/ui_hooks.h"
#include "descriptions/schema/sqlite_connection.h"
#include "guestdomain/tools/qrn_log_collector.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/session_bus.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/seven_zip.h"

namespace fs = std::filesystem;

namespace {

// The program's masks; its log is "kalo.log" of the start folder.
class TTestLogCollector : public TQRNLogCollector {
  KALO_CLASS(TTestLogCollector, TQRNLogCollector)
 public:
  TTestLogCollector() { LogFileName = SourceDir + "kalo.log"; }
  std::vector<std::string> GetFileMasks() override { return Masks; }
  void PrintToLog(const std::string& Text) override { Log.push_back(Text); }
  static inline std::vector<std::string> Masks;
  static inline std::vector<std::string> Log;
};

int gAnswer = kMbResultNo;
std::vector<std::string> gBoxes;
int RecordBox(const std::string& Text, int) {
  gBoxes.push_back(os::OemToAnsi(Text));
  return gAnswer;
}
std::vector<std::string> gOpened;
int RecordOpen(const std::string& Archive) {
  gOpened.push_back(Archive);
  return 0;
}

class LogCollector : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStart_ = StartDirectory;
    StartDirectory = start_.path();
    savedBox_ = fMessageBoxSt;
    fMessageBoxSt = &RecordBox;
    savedOpen_ = OpenLogsFolderProc;
    OpenLogsFolderProc = &RecordOpen;
    gAnswer = kMbResultNo;
    gBoxes.clear();
    gOpened.clear();
    TTestLogCollector::Log.clear();
    for (const char* file : {"kalo.log", "kalo.ini", "old.log", "x.logx", "conf/a.cnf",
                             "conf/b.CNF", "conf/deep/c.cnf"}) {
      fs::create_directories(fs::path(start_ / file).parent_path());
      testsupport::WriteFile(start_ / file, std::string("bytes of ") + file);
    }
  }
  void TearDown() override {
    StartDirectory = savedStart_;
    fMessageBoxSt = savedBox_;
    OpenLogsFolderProc = savedOpen_;
  }

  // Runs a collector and returns the items of its archive by name.
  std::map<std::string, std::string> Collect(std::string& ArchiveName) {
    Owned<TAbstractLogCollector> collector = NewLogCollector<TTestLogCollector>();
    collector->Execute();
    ArchiveName = collector->ArchiveFileName;
    EXPECT_FALSE(fs::exists(collector->CollectDir)) << "the copies are gone";
    TSevenZipInArchive archive;
    archive.OpenFile(ArchiveName);
    std::map<std::string, std::string> items;
    for (const auto& item : archive.Items()) {
      if (item.Folder) continue;
      EXPECT_TRUE(items.emplace(item.Name, item.Data).second) << "twice: " << item.Name;
    }
    return items;
  }

  TempDir start_;
  std::string savedStart_;
  decltype(fMessageBoxSt) savedBox_ = nullptr;
  TOpenLogsFolderProc savedOpen_ = nullptr;
};

}  // namespace

TEST_F(LogCollector, MasksTakeTheirFilesOnceKeepingSubFoldersAndExactExtensions) {
  TTestLogCollector::Masks = {"*.log", "*.ini", "conf/*.cnf", "*.lo?"};
  std::string archiveName;
  const std::map<std::string, std::string> items = Collect(archiveName);
  std::map<std::string, std::string> expected;
  for (const char* file : {"kalo.log", "old.log", "kalo.ini", "conf/a.cnf", "conf/b.CNF"})
    expected[file] = std::string("bytes of ") + file;
  // "x.logx" matches no mask: "*.log" takes exactly ".log", "*.lo?" only
  // three letters; "conf/deep" is no part of "conf/*.cnf".
  EXPECT_EQ(items, expected);
  const std::string archiveDir = GetLocalDirName("LOGS");
  EXPECT_EQ(ExtractFilePath(archiveName), AddBackSlash(archiveDir));
  EXPECT_EQ(ExtractFileName(archiveName).substr(0, 4), "Logs");
  EXPECT_EQ(ExtractFileName(archiveName).size(), std::string("Logs20261219120000.7z").size());

  const std::vector<std::string>& log = TTestLogCollector::Log;
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front().find("] Запущен сбор логов."), 20u);  // "[dd/mm/yyyy hh:nn:ss]"
  EXPECT_EQ(log.back(), "успешно.");
  EXPECT_NE(std::find(log.begin(), log.end(), "Добавлен файл \"" + start_ / "old.log" + "\"."),
            log.end());
}

// What goes to support holds no secret: the settings file's secret keys,
// the parameter store's passwords and the passwords of URLs are "***" in
// the archive, and the store's file keeps no old value in its pages; the
// originals are untouched.
TEST_F(LogCollector, SecretsAreMaskedInTheCopiesAndNowhereInTheArchive) {
  const std::string ini =
      "[guestcore]\r\ncompany_id_delete_secret=Тайна-42\r\nDBPassword = hunter2\r\n"
      "station=Ресепшн\r\nsource=sftp://kalo:pa55word@updates.example/x\r\n";
  testsupport::WriteFile(start_ / "kalo.ini", ini);
  fs::create_directories(start_ / "UpdateDownloader");
  {
    TSQLiteConnection db(start_ / "UpdateDownloader/params.db", false);
    ExecSQLite(db, "CREATE TABLE SETTINGS (id varchar(64) primary key, param_value varchar(500))");
    for (const auto& [id, value] : std::vector<std::pair<std::string, std::string>>{
             {"proxy_password", "c2VhbGVkLXNlY3JldA=="},
             {"source_url", "ftp://kalo:pa55word@updates.example/"},
             {"proxy_login", "kalo"}}) {
      TSQLiteQuery insert(db, "INSERT INTO SETTINGS VALUES (?1, ?2)");
      insert.BindText(1, id);
      insert.BindText(2, value);
      insert.Exec();
    }
  }
  TTestLogCollector::Masks = {"*.ini", "UpdateDownloader/*.db"};
  std::string archiveName;
  const std::map<std::string, std::string> items = Collect(archiveName);
  ASSERT_EQ(items.count("kalo.ini"), 1u);
  EXPECT_EQ(items.at("kalo.ini"),
            "[guestcore]\r\ncompany_id_delete_secret=***\r\nDBPassword =***\r\n"
            "station=Ресепшн\r\nsource=sftp://kalo:***@updates.example/x\r\n");
  ASSERT_EQ(items.count("UpdateDownloader/params.db"), 1u);
  const std::string store = items.at("UpdateDownloader/params.db");
  for (const char* secret : {"c2VhbGVkLXNlY3JldA==", "pa55word"})
    EXPECT_EQ(store.find(secret), std::string::npos) << secret << " is in the archived store";
  TempDir back;
  testsupport::WriteFile(back / "params.db", store);
  TSQLiteConnection db(back / "params.db", true);
  std::map<std::string, std::string> values;
  for (TSQLiteQuery q(db, "SELECT id, param_value FROM SETTINGS"); q.Next();)
    values[q.Text("id")] = q.Text("param_value");
  EXPECT_EQ(values,
            (std::map<std::string, std::string>{{"proxy_password", "***"},
                                                {"source_url", "ftp://kalo:***@updates.example/"},
                                                {"proxy_login", "kalo"}}));
  EXPECT_EQ(testsupport::ReadFile(start_ / "kalo.ini"), ini) << "the original stays";
}

TEST_F(LogCollector, TheFinalQuestionOpensTheArchivesFolderOnlyOnYes) {
  TTestLogCollector::Masks = {"*.ini"};
  std::string archiveName;
  Collect(archiveName);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "Архив с протоколами успешно сформирован и находится здесь:\r\n" +
                           archiveName + "\r\nПередайте указанный архив разработчику на адрес - " +
                           kDefaultSupportMail + ".\r\n\r\nОткрыть каталог с архивом?");
  EXPECT_TRUE(fs::exists(archiveName)) << "No leaves the archive";
  EXPECT_TRUE(gOpened.empty());

  gAnswer = kMbResultYes;
  TTestLogCollector::Masks = {};
  Collect(archiveName);
  EXPECT_EQ(gOpened, std::vector<std::string>{archiveName});
}

TEST_F(LogCollector, YesShowsTheArchiveSelectedInTheDesktopsFileManager) {
  OpenLogsFolderProc = savedOpen_;
  testsupport::TSessionBus session;
  ASSERT_FALSE(session.Address().empty()) << "dbus-daemon gave no address";
  testsupport::TFileManagerOnBus manager(session.Address());
  ASSERT_TRUE(manager.Ok());
  gAnswer = kMbResultYes;
  TTestLogCollector::Masks = {"*.ini"};
  std::string archiveName;
  Collect(archiveName);
  EXPECT_EQ(manager.ShownItems(), QStringList{QString::fromStdString(os::FileUri(archiveName))});
}

TEST_F(LogCollector, AFailedArchiveStillRemovesTheCopies) {
  TTestLogCollector::Masks = {"*.ini"};
  // A file where the archives' folder should be.
  fs::create_directories(fs::path(GetLocalDirName("LOGS")).parent_path());
  testsupport::WriteFile(GetLocalDirName("LOGS"), "in the way");
  Owned<TAbstractLogCollector> collector = NewLogCollector<TTestLogCollector>();
  EXPECT_ANY_THROW(collector->Execute());
  EXPECT_FALSE(collector->CollectDir.empty());
  EXPECT_FALSE(fs::exists(collector->CollectDir));
  EXPECT_TRUE(gBoxes.empty());
}

TEST(LogCollectorClass, TheProgramsAnswerIsTheClassAndNoAnswerBreaksTheContract) {
  EXPECT_ANY_THROW(GetLogCollectorClass());
  auto answer = [](void*, TComEvent& Event) {
    static_cast<TEvent_GetLogCollectorClass*>(Event.Data)->Class =
        &NewLogCollector<TTestLogCollector>;
    Event.Handled = true;
  };
  InstallAppEventHandler(kEvGetLogCollectorClass, ProcToEventHandler(+answer));
  EXPECT_EQ(GetLogCollectorClass(), &NewLogCollector<TTestLogCollector>);
  RemoveAppEventHandler(kEvGetLogCollectorClass, ProcToEventHandler(+answer));
}
