// What a login sets going, recorded by routines registered in the slots:
// the packing first when the registrations' journals hold 200 pending
// changes (and not at 199; not either when the backup question is
// cancelled), then the rest of the login's handlers, the update checks,
// and the seven start tasks one per idle pass in order.
#include "app/workspace/login_chain.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/common/startup_maintenance.h"
#include "app/update/global_install_parameters.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "dblayer/records/operation_password.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/message_dialog.h"
#include "tests/app/registration_tables.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/log_capture.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"

namespace {

std::vector<std::string> gLog;

// The rest of the login's handlers, noting whether the journals still
// wanted packing when it ran.
void RecordRest(void*, TComEvent& Event) {
  auto* connection =
      As<TMeridDB_Connection>(static_cast<TEvent_AuthConnection*>(Event.Data)->Connection);
  gLog.push_back(IsPackingNeeded(connection->DBMS()) ? "rest of the login, unpacked"
                                                     : "rest of the login");
}

// The backup question before the packing, answered.
void AnswerBackupQuestion(TModalResult Answer) {
  QTimer::singleShot(0, [Answer] {
    TCustomForm* box = Screen()->FocusedForm();
    ASSERT_NE(box, nullptr) << "no backup question";
    gLog.push_back("backup question");
    box->SetModalResult(Answer);
  });
}

// Every routine the chain names, recording its name; the routines the
// program registered come back afterwards.
struct RecordingSlots {
  std::vector<std::string> names = {kCheckDownloadedUpdatesSlot, kStartDownloaderWorkCheckSlot};
  std::map<std::string, TSlotConnectionRoutine> saved;
  RecordingSlots() {
    names.insert(names.end(), kLoginIdleTasks.begin(), kLoginIdleTasks.end());
    for (const std::string& name : names) {
      if (const TSlotConnectionRoutine* routine = FindConnectionSlot(name)) saved[name] = *routine;
      RegisterConnectionSlot(name, [name](TCustomConnection*) { gLog.push_back(name); });
    }
  }
  ~RecordingSlots() {
    for (const std::string& name : names) UnregisterConnectionSlot(name);
    for (const auto& [name, routine] : saved) RegisterConnectionSlot(name, routine);
  }
};

class LoginChain : public WidgetsTest {
 protected:
  void SetUp() override {
    gLog.clear();
    // The rest of the chain: installed first, so it runs when ours passes.
    InstallAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&RecordRest));
    InstallAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&hnd_UserLoggedIn));
    // The installation's own operation secret: no warning for administrators.
    MakeOperationPasswordSecretFile(SecretFile());
  }
  std::string SecretFile() { return DatabaseFolder(db_.Connection()) + kOperationSecretFileName; }
  void TearDown() override {
    SetOperationPasswordSecret(kDefaultOperationSecret);
    RemoveAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&hnd_UserLoggedIn));
    RemoveAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&RecordRest));
  }
  void Post(const char* Table, const char* Key, int Count) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(Table, true));
    for (int i = 0; i < Count; ++i) {
      t->Append();
      t->FieldByName(Key)->SetAsInteger(++keys_);
      t->Post();
    }
  }
  void LogIn() {
    TEvent_AuthConnection data{db_.Connection()};
    SendEvent(GetAppEventList(), kEvUserLoggedIn, &data);
  }
  // Idle passes until nothing is left to run; the log after each task.
  std::vector<size_t> RunIdle() {
    std::vector<size_t> sizes;
    for (int pass = 0; pass < 40; ++pass) {
      const size_t before = gLog.size();
      GetIdleManager(nullptr)->Perform();
      EXPECT_LE(gLog.size(), before + 1) << "one task a pass";
      if (gLog.size() != before) sizes.push_back(gLog.size());
    }
    return sizes;
  }

  // The settings hold when the last backup was made (the backup question
  // says so).
  EngineConnection db_{[](TSchemaDef* d) {
    AddRegistrationTables(d);
    DescribeSettingsTable(d);
  }};
  RecordingSlots slots_;
  int keys_ = 0;
};

std::vector<std::string> AfterTheRest(const char* Rest = "rest of the login") {
  std::vector<std::string> log = {Rest, kCheckDownloadedUpdatesSlot, kStartDownloaderWorkCheckSlot};
  log.insert(log.end(), kLoginIdleTasks.begin(), kLoginIdleTasks.end());
  return log;
}

TEST_F(LoginChain, BelowTwoHundredPendingChangesNothingIsPacked) {
  Post("REGISTRY", "КодРегистр", 150);
  Post("REG_RF", "КодРегРФ", 49);
  ShownMessages shown;
  LogIn();
  RunIdle();
  EXPECT_EQ(gLog, AfterTheRest("rest of the login"));
  EXPECT_TRUE(shown.texts.empty()) << "no warning, no backup question";
}

TEST_F(LoginChain, AtTwoHundredThePackingRunsBeforeTheRest) {
  Post("REGISTRY", "КодРегистр", 150);
  Post("REG_RF", "КодРегРФ", 50);
  ShownMessages shown;
  AnswerBackupQuestion(mrNo);  // no backup, go on
  LogIn();
  RunIdle();
  std::vector<std::string> expected = {"backup question"};
  for (const std::string& step : AfterTheRest()) expected.push_back(step);
  EXPECT_EQ(gLog, expected);
  ASSERT_FALSE(shown.texts.empty());
  EXPECT_EQ(shown.texts[0], _SMaintenanceWarning);
  Owned<TMeridDB_Table> registry(db_.Connection()->OpenDataSet("REGISTRY", true));
  EXPECT_EQ(registry->RecordCount(), 150) << "packing keeps the records";
}

TEST_F(LoginChain, ACancelledBackupQuestionLeavesTheJournalsForTheNextLogin) {
  Post("REGISTRY", "КодРегистр", 200);
  ShownMessages shown;
  AnswerBackupQuestion(mrCancel);
  LogIn();
  RunIdle();
  std::vector<std::string> expected = {"backup question"};
  for (const std::string& step : AfterTheRest("rest of the login, unpacked"))
    expected.push_back(step);
  EXPECT_EQ(gLog, expected);
}

TEST_F(LoginChain, StepsNobodyRegisteredAreSkipped) {
  for (const std::string& name : slots_.names) UnregisterConnectionSlot(name);
  Post("REGISTRY", "КодРегистр", 199);
  ShownMessages shown;
  LogIn();
  RunIdle();
  EXPECT_EQ(gLog, std::vector<std::string>{"rest of the login"});
}

// A shared globals.db that this system user cannot write, or a damaged one,
// keeps nobody out: the update check's failure is logged and the chain goes
// on.
TEST_F(LoginChain, AGlobalsFileFailureOfTheUpdateCheckIsLoggedAndTheLoginGoesOn) {
  RegisterConnectionSlot(kCheckDownloadedUpdatesSlot, [](TCustomConnection*) {
    throw EGlobalsFileError("globals.db недоступен");
  });
  LogCapture log;
  ShownMessages shown;
  LogIn();
  RunIdle();
  EXPECT_EQ(log.Count("globals.db недоступен"), 1);
  std::vector<std::string> expected = AfterTheRest();
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(gLog, expected);
}

// The operation secret comes from the database folder at each login; an
// administrator is told while the built-in one is in use.
TEST_F(LoginChain, TheAdministratorIsWarnedWhileTheBuiltInOperationSecretIsInUse) {
  struct Restore {
    int32_t level = UserAccessLevel;
    ~Restore() { UserAccessLevel = level; }
  } restore;
  const std::string file = SecretFile();
  ASSERT_EQ(std::remove(file.c_str()), 0);
  SetOperationPasswordSecret(kDefaultOperationSecret);
  const std::string warning = Format(_SDefaultOperationSecret, file.c_str());
  for (int32_t level : {5, 0}) {
    UserAccessLevel = level;
    ShownMessages shown;
    LogIn();
    EXPECT_EQ(shown.texts,
              level == 0 ? std::vector<std::string>{warning} : std::vector<std::string>{})
        << level;
  }
  MakeOperationPasswordSecretFile(file);
  ShownMessages shown;
  LogIn();
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_FALSE(IsDefaultOperationSecretInUse());
}

}  // namespace
