// The tool bar over an engine database: hidden before a login, shown with
// its first refresh due 1 second after it, back to 60 seconds after a
// refresh and to 1 second on the application's refresh request, hidden
// again at the logout and after a failing refresh; its counts and its
// sender status as the signer's and the web sender's lock files (held by
// a helper process) and the hotel's region say; the collapsed view; the
// commands whose routines are missing disabled. The tool bar is drawn to a
// PNG.
#include "app/workspace/kalo_tool_bar.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <filesystem>

#include "app/workspace/refresh_socket.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/identity.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/export/lock_utils_common.h"
#include "platform/classes/actions.h"
#include "platform/os/ticks.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"

using testsupport::AddRow;

namespace {

void DescribeWork(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  DescribeSettingsTable(d);
}

class KaloToolBar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    saved_ = StartDirectory;
    StartDirectory = start_.path();
    ForgetSignerSettings();
    form_.reset(new TForm(nullptr));
    bar_ = new TKaloToolBar(form_.get());
    bar_->SetParent(form_.get());
  }
  void TearDown() override {
    form_.reset();
    ForgetSignerSettings();
    StartDirectory = saved_;
  }
  void Send(std::string_view Event, TCustomConnection* Connection) {
    TEvent_AuthConnection data{Connection};
    SendEvent(GetAppEventList(), Event, &data);
  }
  std::string Text(const char* Label) { return bar_->LabelOf(Label)->Caption(); }
  bool Enabled(const char* Action) { return bar_->ActionOf(Action)->Enabled(); }

  TempDir start_;
  std::string saved_;
  Owned<TForm> form_;
  TKaloToolBar* bar_ = nullptr;
};

TEST_F(KaloToolBar, ShownWhileAUserWorksAndRefreshedOnTime) {
  EngineConnection db(DescribeWork);
  EXPECT_FALSE(bar_->Visible());
  EXPECT_FALSE(Enabled("AddRegistry"));

  Send(kEvUserLoggedIn, db.Connection());
  EXPECT_TRUE(bar_->Visible());
  EXPECT_TRUE(bar_->IdleClient()->Enabled);
  EXPECT_EQ(bar_->RefreshPeriod(), kToolBarFirstRefreshMs);
  EXPECT_TRUE(Enabled("AddRegistry"));
  EXPECT_FALSE(Enabled("Export")) << "no export routine registered";

  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 1}, {"КодБлок", 0}});
  AddRow(db.Connection(), "REG_RF", {{"КодРегРФ", 1}, {"КодБлок", 0}});
  RegisterCommandSlot(kExportSlot, [] {});
  bar_->Refresh();
  UnregisterCommandSlot(kExportSlot);
  EXPECT_EQ(bar_->RefreshPeriod(), kToolBarRefreshPeriodMs);
  EXPECT_TRUE(Enabled("Export"));
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (1)");
  EXPECT_EQ(Text("Label_RegRF_ShowAll"), "Все (1)");
  EXPECT_EQ(Text("Label_Unreg_ShowAll"), "Все (1)");
  EXPECT_EQ(Text("Label_ImportPredReg_ShowFiles"), "Доступно (0)");
  EXPECT_EQ(Text("Label_Export_ShowData_RegRF"), "Гр. РФ (1)");

  // An outside program asked for a refresh.
  SendNotifyEvent(Application(), kEvAppActivate, TNotifyEvent());
  EXPECT_EQ(bar_->RefreshPeriod(), kToolBarFirstRefreshMs);

  form_->SetBounds(0, 0, 1260, 170);
  form_->Show();
  Application()->ProcessMessages();
  TempDir out;
  EXPECT_TRUE(bar_->Widget()->grab().save(QString::fromStdString(out / "tool_bar.png")));

  Send(kEvUserLoggedOut, db.Connection());
  EXPECT_FALSE(bar_->Visible());
  EXPECT_FALSE(bar_->IdleClient()->Enabled);
  EXPECT_FALSE(Enabled("AddRegistry"));
}

// On a test clock: shown at the login and refreshed at its idle time one
// second later, then a minute after each refresh; gone at the logout even
// when a refresh is due.
TEST_F(KaloToolBar, RefreshedASecondAfterTheLoginThenEveryMinute) {
  EngineConnection db(DescribeWork);
  os::ManualClock clock;
  os::ScopedClock onClock(&clock);
  auto idle = [] { GetIdleManager(nullptr)->Perform(); };
  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 1}, {"КодБлок", 0}});
  idle();
  EXPECT_FALSE(bar_->Visible()) << "before any login";

  Send(kEvUserLoggedIn, db.Connection());
  EXPECT_TRUE(bar_->Visible());
  clock.Advance(999);
  idle();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (0)") << "not yet";
  clock.Advance(1);
  idle();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (1)");
  EXPECT_EQ(bar_->RefreshPeriod(), kToolBarRefreshPeriodMs);

  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 2}, {"КодБлок", 0}});
  clock.Advance(kToolBarRefreshPeriodMs - 1);
  idle();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (1)");
  clock.Advance(1);
  idle();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (2)");

  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 3}, {"КодБлок", 0}});
  clock.Advance(kToolBarRefreshPeriodMs);
  Send(kEvUserLoggedOut, db.Connection());
  idle();
  EXPECT_FALSE(bar_->Visible());
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (2)") << "no refresh after the logout";
}

// "refresh" written by an outside program to the program's socket brings
// the next refresh to a second away.
TEST_F(KaloToolBar, ARefreshOnTheSocketRefreshesWithinASecond) {
  TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  chmod(runtime.path().c_str(), 0700);
  EngineConnection db(DescribeWork);
  os::ManualClock clock;
  os::ScopedClock onClock(&clock);
  Send(kEvUserLoggedIn, db.Connection());
  bar_->Refresh();
  ASSERT_EQ(bar_->RefreshPeriod(), kToolBarRefreshPeriodMs);
  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 1}, {"КодБлок", 0}});
  {
    TRefreshSocket socket;
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(socket.Path()));
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("refresh\n");
    client.flush();
    QElapsedTimer waited;
    waited.start();
    while (bar_->RefreshPeriod() != kToolBarFirstRefreshMs && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(bar_->RefreshPeriod(), kToolBarFirstRefreshMs);
  clock.Advance(kToolBarFirstRefreshMs);
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (1)");
}

// Counts over large tables are taken at idle turns after the refresh, a
// slice a turn: until its first count a label shows its caption without a
// number, afterwards the number it showed until the next count is done; a
// logout drops the waiting counts.
TEST_F(KaloToolBar, LargeCountsAreTakenASliceAnIdleTurn) {
  EngineConnection db(DescribeWork);
  for (int key = 1; key <= 3; ++key)
    AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", key}, {"КодБлок", 0}});
  Send(kEvUserLoggedIn, db.Connection());
  bar_->Counts().SetDeferredFrom(0);
  bar_->Counts().SetSliceRecords(1);
  bar_->Refresh();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все");
  EXPECT_EQ(Text("Label_Export_ShowData_Unreg"), "Убытия");
  EXPECT_EQ(Text("Label_RegRF_ShowAll"), "Все (0)") << "an empty table is counted at once";
  ASSERT_TRUE(bar_->CountClient()->Enabled);

  form_->SetBounds(0, 0, 1260, 170);
  form_->Show();
  Application()->ProcessMessages();
  TempDir out;
  EXPECT_TRUE(bar_->Widget()->grab().save(QString::fromStdString(out / "counts_waiting.png")));

  // Idle turns until the counts are done; each turn one slice.
  auto countAll = [&] {
    int turns = 0;
    for (; bar_->CountClient()->Enabled && turns < 1000; ++turns)
      GetIdleManager(nullptr)->Perform();
    return turns;
  };
  EXPECT_GE(countAll(), 30) << "ten counts of three slices";
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (3)");
  EXPECT_EQ(Text("Label_Unreg_ShowAll"), "Все (3)");
  EXPECT_EQ(Text("Label_Export_ShowData_Registry"), "ИГ (3)");

  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 4}, {"КодБлок", 0}});
  bar_->Refresh();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (3)") << "the last number until the count";
  countAll();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (4)");

  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 5}, {"КодБлок", 0}});
  bar_->Refresh();
  ASSERT_TRUE(bar_->CountClient()->Enabled);
  Send(kEvUserLoggedOut, db.Connection());
  EXPECT_FALSE(bar_->CountClient()->Enabled);
  EXPECT_FALSE(bar_->Counts().Waiting());
}

TEST_F(KaloToolBar, AFailingRefreshHidesItUntilTheNextLogin) {
  // No registration tables: the counts cannot be read.
  EngineConnection db(DescribeSettingsTable);
  Send(kEvUserLoggedIn, db.Connection());
  EXPECT_THROW(bar_->Refresh(), Exception);
  EXPECT_FALSE(bar_->Visible());
  EXPECT_EQ(bar_->Connection(), nullptr);
  EXPECT_FALSE(Enabled("AddRegistry"));
}

TEST_F(KaloToolBar, TheCollapsedViewShowsTheOtherPanelAndCountsNothing) {
  EngineConnection db(DescribeWork);
  Send(kEvUserLoggedIn, db.Connection());
  AddRow(db.Connection(), "REGISTRY", {{"КодРегистр", 1}, {"КодБлок", 0}});
  bar_->ActionOf("RollUp")->Execute();
  EXPECT_FALSE(bar_->Expanded());
  auto* mini = static_cast<TControl*>(bar_->FindComponent("Panel_ProjectToolBar_Mini"));
  EXPECT_TRUE(mini->Visible());
  EXPECT_FALSE(static_cast<TControl*>(bar_->FindComponent("Panel_ProjectToolBar"))->Visible());
  EXPECT_EQ(bar_->Height(), mini->Height());
  EXPECT_FALSE(bar_->ActionOf("RollUp")->Visible());
  EXPECT_TRUE(bar_->ActionOf("RollDown")->Visible());
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (0)") << "the collapsed view counts nothing";
  bar_->ActionOf("RollDown")->Execute();
  EXPECT_EQ(Text("Label_Registry_ShowAll"), "Все (1)");
}

TEST_F(KaloToolBar, TheSenderStatusFollowsTheLockFilesAndTheRegion) {
  EngineConnection db(DescribeWork);
  AddRow(db.Connection(), "SETTINGS", {{"КлючНастр", kRegionOkatoKey}, {"ЗначТекст", "45"}});
  AddRow(db.Connection(), "REG_INTR", {{"КодРегИнт", 1}, {"КодИзОКАТО", "45"}, {"Схема", 6}});
  Send(kEvUserLoggedIn, db.Connection());

  bar_->Refresh();
  EXPECT_EQ(bar_->SenderStatus(),
            "Для настройки автоматической отправки данных в МВД:\r\n"
            "\r\n  * Запустите Подписыватель:\r\nв каталоге с ярлыками Кало запустите ярлык "
            "«Подписать файлы».\r\n"
            "\r\n  * Настройте в Подписывателе автоматическую обработку:\r\nв запущенном "
            "Подписывателе выберите сертификат ЭЦП и убедитесь,\r\nчто снят флажок «Запускать "
            "формирование ЭЦП только вручную».\r\n"
            "\r\n  * Запустите Web-передатчик.\r\n"
            "\r\nЕсли настройка по каким-либо причинам невозможна,\r\nпроэкспортированные файлы "
            "можно подписать и передать вручную.");
  TAction* status = bar_->ActionOf("SenderStatus");
  EXPECT_EQ(status->Caption(), "Приостановлена");
  EXPECT_EQ(status->ImageIndex(), kSenderSuspendedImage);
  EXPECT_EQ(status->Hint(), bar_->SenderStatus());

  // The signer and the web sender run (their lock files held by another
  // process) and signing is automatic.
  WriteIniAutoSignFlag(true);
  std::filesystem::create_directories(start_ / "EXP_OUT/TEMP");
  const std::string root = start_.path();
  ChildProcess holder([root](ChildProcess& self) {
    os::FileHandle signer = os::kInvalidHandle, web = os::kInvalidHandle;
    if (!TryGetFileLockForWrite(root + "/signer.lck", signer) ||
        !TryGetFileLockForWrite(root + "/EXP_OUT/TEMP/websender.lck", web))
      return 1;
    self.Ready();
    self.AwaitRelease();
    return 0;
  });
  ASSERT_TRUE(holder.WaitReady());
  bar_->Refresh();
  holder.Release();
  EXPECT_EQ(holder.Join(), 0);
  EXPECT_EQ(bar_->SenderStatus(),
            "Настроено автоматическое подписывание и отправка данных.\r\n\r\nПосле экспорта "
            "файлы будут автоматически подписаны\r\nс использованием выбранного в Подписывателе "
            "сертификата ЭЦП\r\nи отправлены в МВД.");
  EXPECT_EQ(status->Caption(), "Автоматически");
  EXPECT_EQ(status->ImageIndex(), kSenderAutomaticImage);
}

}  // namespace
