// The installation details: the values with their placeholders, the filled
// text appended to the information log, the rich box drawn to a PNG; and the
// program's log collector gathering into a real 7z archive the logs of the
// start directory, the installation details and the database's backup log.
#include "app/menus/installation_details.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <map>

#include "app/menus/kalo_log_collector.h"
#include "app/workspace/workspace_slots.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/sys/ui_hooks.h"
#include "dbui/backup/archive_log.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/tools/log_collector.h"
#include "platform/os/codepage.h"
#include "tests/app/menus/menus_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/shell/seven_zip.h"

namespace fs = std::filesystem;

namespace {

// Points StartDirectory at an empty temporary folder for the length of a test, so the files found
// there are the ones the test wrote. The variable is global, hence the saved value put back in
// TearDown.
class InstallationDetailsTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    saved_ = StartDirectory;
    StartDirectory = start_.path();
  }
  void TearDown() override {
    StartDirectory = saved_;
    MenusTest::TearDown();
  }
  // Turns the list of pairs into a map for lookup by key. A null Connection is allowed and stands
  // for a program without a database. A key that is missing reads as an empty string, which fails
  // the comparisons with a placeholder.
  std::map<std::string, std::string> Values(TCustomConnection* Connection) {
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : InstallationDetails(Connection)) values[key] = value;
    return values;
  }
  TempDir start_;
  std::string saved_;
};

TEST_F(InstallationDetailsTest, MissingValuesSayWhatTheyNeed) {
  // Two placeholders are told apart: without a connection a value says that it needs the database,
  // while with one an unset value says that there is no data. LASTUPDATE and OWNERID go through
  // both states in this test.
  auto values = Values(nullptr);
  for (const char* key : {"ORGANIZATION_NAME", "LASTUPDATE", "OWNERID", "USER_FMS_ID"})
    EXPECT_EQ(values[key], _SNeedsDatabase) << key;
  // An export test earlier in the same process may have left the
  // interpreter running with its package; without one the version is
  // unknown.
  if (!pyEngineExists()) EXPECT_EQ(values["VEREXPORT"], _SNoData) << "no export package here";
  EXPECT_EQ(values["WORKDIR"], StartDirectory);

  WriteStringSettingToDB(db_.Connection(), "general.company_name", "Гостиница Заря");
  WriteStringSettingToDB(db_.Connection(), "ppo_t.company_id", "ORG-7");
  values = Values(db_.Connection());
  EXPECT_EQ(values["ORGANIZATION_NAME"], "Гостиница Заря");
  EXPECT_EQ(values["USER_FMS_ID"], "ORG-7");
  EXPECT_EQ(values["LASTUPDATE"], _SNoData);
  EXPECT_EQ(values["OWNERID"], _SNoData);
}

TEST_F(InstallationDetailsTest, TheDetailsAreLoggedAndShown) {
  WriteStringSettingToDB(db_.Connection(), "general.company_name", "Гостиница Заря");
  const std::string text = InstallationDetailsText(db_.Connection());
  // The text must begin with an empty line followed by the organization's name; rfind at position
  // 0 tests the start alone.
  EXPECT_EQ(text.rfind("\r\nНаименование организации: Гостиница Заря\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Идентификатор пользователя в МВД: [Нет данных]"), std::string::npos);

  auto* menu = new TKaloInstallationDetailsMenu(form_.get());
  menu->Setup("SubmenuItem_Help", bar_);
  LogIn(1);
  std::string caption;
  // The details box is modal, so DoActionExecute does not return while it is open. The timer fires
  // inside the box's own event loop, takes the caption and the picture, and then ends the box
  // through its modal result.
  QTimer::singleShot(0, [&] {
    TCustomForm* box = Screen()->FocusedForm();
    ASSERT_NE(box, nullptr);
    caption = box->Caption();
    EXPECT_TRUE(box->Widget()->grab().toImage().save(
        QString::fromStdString(out_ / "installation_details.png")));
    // With this variable set, a second copy of the picture goes to the folder it names.
    if (const char* keep = getenv("KALO_KEEP_PNG"))
      box->Widget()->grab().toImage().save(
          QString::fromStdString(std::string(keep) + "/installation_details.png"));
    box->SetModalResult(mrOk);
  });
  EXPECT_TRUE(menu->DoActionExecute("InstallationDetails"));
  EXPECT_EQ(caption, "Параметры установленной версии " + ProjectName());
  // Adds the second log entry, this time without a database, so its text has the placeholders.
  AppendInstallationDetailsToInfoLog(nullptr);

  // Two entries, each the time and the filled text, in UTF-8.
  const std::string log = os::Utf8ToCp1251(testsupport::ReadFile(InfoLogFileName()));
  // Each entry is 19 characters of time, the text and 2 closing characters, so two entries make 38
  // + 4 plus both texts. An entry left over from elsewhere would break the sum.
  EXPECT_EQ(log.size(), 2 * 19 + text.size() + 2 + InstallationDetailsText(nullptr).size() + 2);
  // The first text starts at offset 19, directly after its time, with no separator between them.
  EXPECT_EQ(log.find(text), 19u);
  EXPECT_EQ(log[2], '/');
}

// --- the log collector --------------------------------------------------------

class KaloLogCollector : public InstallationDetailsTest {
 protected:
  // Runs one whole collection and returns the archive's files as name and content. The connection
  // is supplied through the application event, the collector class through the event slot, and the
  // archive is then opened again from disk, so the result is what was really packed.
  std::map<std::string, std::string> Collect(TCustomConnection* Connection) {
    gConnection = Connection;
    InstallAppEventHandler(kEvGetDataBaseConnection, ProcToEventHandler(&AnswerConnection));
    const auto savedBox = fMessageBoxSt;
    // Answers No to any question put through this hook, so no box waits for a user.
    fMessageBoxSt = [](const std::string&, int) { return kMbResultNo; };
    // The collector class as the program answers the question for it.
    TEvent_GetLogCollectorClass asked;
    TComEvent event;
    event.Data = &asked;
    // The slot is found by the class name, and its handler fills asked.Class, which is called
    // below to create the collector.
    CallEventSlot(TKaloLogCollector::StaticClass()->name, event);
    std::map<std::string, std::string> items;
    EXPECT_NE(asked.Class, nullptr);
    if (asked.Class != nullptr) {
      Owned<TAbstractLogCollector> collector = asked.Class();
      collector->Execute();
      TSevenZipInArchive archive;
      archive.OpenFile(collector->ArchiveFileName);
      // Folder entries carry no content to compare and are skipped.
      for (const auto& item : archive.Items())
        if (!item.Folder) items[item.Name] = item.Data;
    }
    // Both replacements are process-wide and are undone before returning, as a test may collect
    // more than once.
    fMessageBoxSt = savedBox;
    RemoveAppEventHandler(kEvGetDataBaseConnection, ProcToEventHandler(&AnswerConnection));
    return items;
  }
  // Hands out the connection that Collect stored. It is a static function, so it can be registered
  // as a plain procedure and has to read that connection from a static member.
  static void AnswerConnection(void*, TComEvent& Event) {
    static_cast<TEvent_GetDataBaseConnection*>(Event.Data)->Connection = gConnection;
    Event.Handled = true;
  }
  static inline TCustomConnection* gConnection = nullptr;
};

TEST_F(KaloLogCollector, TheLogsTheDetailsAndTheBackupLogGoIntoTheArchive) {
  for (const char* file :
       {"kalo.ini", "EXP_TER.TXT", "UpdateDownloader/params.db", "EXP_OUT/LOGS/protocol.txt",
        "EXP_OUT/LOGS/other.txt", "SFCHECK.LOG", "picture.bmp"}) {
    // Some of the names contain folders, which must exist before the file can be written.
    fs::create_directories(fs::path(start_ / file).parent_path());
    testsupport::WriteFile(start_ / file, std::string("bytes of ") + file);
  }
  auto items = Collect(db_.Connection());
  // Each file holds its own relative path, such as "bytes of kalo.ini", so contents swapped
  // between entries would show.
  for (const char* name : {"kalo.ini", "EXP_OUT/LOGS/protocol.txt", "SFCHECK.LOG"})
    EXPECT_EQ(items[name], std::string("bytes of ") + name) << name;
  // A parameter store that is no database cannot have its secrets masked,
  // so it stays home.
  EXPECT_EQ(items.count("UpdateDownloader/params.db"), 0u);
  EXPECT_EQ(items.count("picture.bmp"), 0u);
  // Lies in the same folder as protocol.txt, which is taken: files there are chosen by name, not
  // by folder.
  EXPECT_EQ(items.count("EXP_OUT/LOGS/other.txt"), 0u);
  const std::string info = ExtractFileName(InfoLogFileName());
  // Stops here if the entry is missing, since reading it through the map would create an empty
  // one.
  ASSERT_EQ(items.count(info), 1u) << "the details written at the collector's creation";
  EXPECT_NE(os::Utf8ToCp1251(items[info]).find("Расположение рабочего каталога"),
            std::string::npos);
  EXPECT_EQ(items.count("{db}/LOGS/archiver.log"), 0u) << "no backup log yet";

  // This log belongs to the database and not to the start directory, so the archive keeps it under
  // the literal prefix "{db}".
  const std::string backupLog = ArchiveLogFileName(db_.Connection());
  fs::create_directories(fs::path(backupLog).parent_path());
  testsupport::WriteFile(backupLog, "backups");
  // A second collection in the same test: the backup log was absent from the first archive and
  // must now appear with its content.
  items = Collect(db_.Connection());
  EXPECT_EQ(items["{db}/LOGS/archiver.log"], "backups");
}

}  // namespace
