// The scans cleaner over an engine database: the stored periods, the
// reference registration and its cutoff, the size of the scans' volumes,
// the check after a login with its notice or its recorded skip, the
// cleaning with its settings, the engine back in shared mode after a
// failing cleaning (a second station opens the database in a child
// process), and the dialog, drawn to a PNG.
#include "app/service/scans_cleaner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <utility>
#include <vector>

#include "app/common/calendar.h"
#include "app/notices/notification_bar.h"
#include "app/service/scans_cleaner_dialog.h"
#include "app/service/scans_cleaner_menu.h"
#include "app/service/scans_cleaner_notice.h"
#include "core/idle/idle.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/table_files.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/wall_clock.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/denying_authorization.h"
#include "tests/support/engine_connection.h"
#include "tests/support/modal_script.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_keys.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/trigger_container.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/hint_message.h"

using testsupport::AddRow;
using testsupport::Day;

namespace {
TDateTime TodayDate() { return DateOf(Now()); }
}  // namespace

namespace {

void DescribeCleaner(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddScansCleanerDemoFields(d);
  DescribeSettingsTable(d);
}

class ScansCleaner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    savedMain_ = Application()->MainForm();
    form_.reset(new TForm(nullptr));
    auto* work = new TPanel(form_.get());
    work->SetName(kNotificationBarsPanel);
    work->SetParent(form_.get());
    Application()->SetMainForm(form_.get());
  }
  void TearDown() override {
    Application()->SetMainForm(savedMain_);
    form_.reset();
  }
  // Count registrations, one a day back from Newest, and one user-locked
  // registration newer than all of them.
  void Registrations(int Count, TDateTime Newest = Day(2026, 5, 1)) {
    for (int i = 0; i < Count; ++i)
      AddRow(c, "REGISTRY", {{"КодРегистр", i + 1}, {"КодБлок", 0}, {"ДатаРегист", Newest - i}});
    AddRow(c, "REGISTRY", {{"КодРегистр", 1000}, {"КодБлок", 1}, {"ДатаРегист", Newest + 30}});
  }
  // The data layer stamps "ДатаИзмен." with today's date.
  void Scan(int Key) { AddRow(c, "REG_FILE", {{"КодФайла", Key}, {"КодРегистр", 1}}); }
  int ScanCount() {
    Owned<TMeridDB_Table> scans(c->OpenDataSet("REG_FILE", true));
    return scans->RecordCount();
  }
  int Bars() { return Application()->MainForm()->ComponentCount() - 1; }

  EngineConnection db{DescribeCleaner};
  TMeridDB_Connection* c = db.Connection();
  TCustomForm* savedMain_ = nullptr;
  Owned<TForm> form_;
};

// Registrations this late make every scan changed today older than the
// cutoff of an 18 months' storage period.
const TDateTime kFarNewest = TodayDate() + 1000;

}  // namespace

TEST(ScansCleanerDates, IncMonthKeepsOrCutsTheDay) {
  struct Case {
    TDateTime from;
    int months;
    TDateTime to;
  } cases[] = {
      {Day(2026, 3, 31), -1, Day(2026, 2, 28)},   {Day(2024, 3, 31), -1, Day(2024, 2, 29)},
      {Day(2026, 5, 15), -18, Day(2024, 11, 15)}, {Day(2026, 1, 10), 6, Day(2026, 7, 10)},
      {Day(2026, 12, 31), 2, Day(2027, 2, 28)},
  };
  for (const Case& k : cases) EXPECT_EQ(IncMonth(k.from, k.months), k.to) << k.months;
}

TEST_F(ScansCleaner, StoredStoragePeriodIsRepaired) {
  EXPECT_EQ(ReadScansStoragePeriod(c), 18) << "absent";
  struct Case {
    const char* stored;
    int32_t read;
    const char* after;
  } cases[] = {{"abc", 18, "18"}, {"5", 12, "12"}, {"24", 24, "24"}, {"12", 12, "12"}};
  for (const Case& k : cases) {
    WriteStringSettingToDB(c, kScansStoragePeriodKey, k.stored);
    EXPECT_EQ(ReadScansStoragePeriod(c), k.read) << k.stored;
    EXPECT_EQ(ReadStringSettingFromDB(c, kScansStoragePeriodKey), k.after) << k.stored;
  }
}

TEST_F(ScansCleaner, ReferenceIsTheHundredthNewestUnlockedRegistration) {
  Registrations(100);
  EXPECT_FALSE(GetScansReferenceDate(c)) << "100 registrations are not enough";
  EXPECT_FALSE(GetScansCutoffDate(c, 18));
  AddRow(c, "REGISTRY", {{"КодРегистр", 101}, {"КодБлок", 0}, {"ДатаРегист", Day(2025, 1, 1)}});
  ASSERT_TRUE(GetScansReferenceDate(c));
  EXPECT_EQ(*GetScansReferenceDate(c), Day(2026, 5, 1) - 99);
  EXPECT_EQ(*GetScansCutoffDate(c, 18), IncMonth(Day(2026, 5, 1) - 99, -18));
}

TEST_F(ScansCleaner, VolumesOfAnyCaseCountOtherFilesDoNot) {
  const std::filesystem::path full =
      SubSchFullName(true, c->DBMS()->Schema()->FindSubSchemaAddr("REG_FILE"));
  const int64_t before = GetTableFilesSize(c, "REG_FILE");
  const auto write = [&](const std::string& Ext, size_t Size) {
    std::ofstream(full.string() + Ext) << std::string(Size, 'x');
  };
  write(".k00", 10);
  write(".K1f", 5);
  write(".kff", 3);
  write(".kg0", 100);   // not hexadecimal
  write(".k0", 100);    // too short
  write(".k000", 100);  // too long
  write(".KST", 100);
  std::ofstream(full.parent_path() / "HOTEL_X.k00") << std::string(100, 'x');
  EXPECT_EQ(GetTableFilesSize(c, "REG_FILE") - before, 18);
}

TEST_F(ScansCleaner, CheckAfterLoginRecordsASkipOrShowsTheNotice) {
  const TDateTime now = Day(2026, 5, 2) + 0.5;
  CheckScansCleanerOnLogin(c, now);
  EXPECT_EQ(Bars(), 0) << "no reference registration";
  TDateTime previous = 0;
  ASSERT_TRUE(TryReadDateTimeSettingFromDB(c, kScansPreviousKey, previous));
  EXPECT_DOUBLE_EQ(previous, now);
  EXPECT_EQ(ReadStringSettingFromDB(c, kScansStatusKey).rfind("skip ", 0), 0u);

  // Due again only once the previous date plus 6 months lies before today.
  Registrations(101, kFarNewest);
  WriteIntegerSettingToDB(c, kScansMaxAllowedKey, 0);
  Scan(1);
  CheckScansCleanerOnLogin(c, Day(2026, 11, 2) + 0.9);
  EXPECT_EQ(Bars(), 0) << "the day the period ends";
  CheckScansCleanerOnLogin(c, Day(2026, 11, 3));
  ASSERT_EQ(Bars(), 1) << "recommended: the notice";
  auto* bar = static_cast<TNotificationBar*>(form_->Components(1));
  EXPECT_NE(As<TScansCleanerNotification>(bar->Components(bar->ComponentCount() - 1)), nullptr);

  // Big volumes needed: 1 MB more than there is.
  WriteIntegerSettingToDB(c, kScansMaxAllowedKey, 1 << 20);
  EXPECT_FALSE(IsScansCleaningRecommended(c));
}

TEST_F(ScansCleaner, NoticeLinkOnlyForTheAdministrator) {
  UserLevelGuard guard;
  for (int level : {0, 1}) {
    UserAccessLevel = level;
    Owned<TScansCleanerNotification> notice(new TScansCleanerNotification(c));
    EXPECT_EQ(notice->Part<TControl>("LabelClean")->Visible(), level == 0);
    EXPECT_EQ(notice->Part<TControl>("LabelCallToAdm")->Visible(), level != 0);
  }
}

// The cutoff is compared with the day of the last change: a cutoff of
// today keeps today's scans, tomorrow's deletes them.
TEST_F(ScansCleaner, IdleRunDeletesOldScansAndRecordsTheSettings) {
  for (int key = 1; key <= 3; ++key) Scan(key);
  ShownMessages shown;
  CleanOldScans(c, kScansTable, TodayDate());
  EXPECT_EQ(ScanCount(), 3);
  new TIdleExecuteScansCleaner(c, 24, TodayDate() + 1);
  EXPECT_EQ(ScanCount(), 3) << "at idle time";
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(ScanCount(), 0);
  EXPECT_EQ(ReadStringSettingFromDB(c, kScansStoragePeriodKey), "24");
  EXPECT_EQ(ReadStringSettingFromDB(c, kScansStatusKey).rfind("finish ", 0), 0u);
  TDateTime previous = 0;
  EXPECT_TRUE(TryReadDateTimeSettingFromDB(c, kScansPreviousKey, previous));
  ASSERT_FALSE(shown.texts.empty());
  EXPECT_NE(shown.texts.back().find("Чистка сканов завершена успешно."), std::string::npos);
}

// Three hundred scans, half of them changed before the cutoff: those records
// go, the others keep their bytes, and packing gives the room back, so the
// volumes shrink.
TEST_F(ScansCleaner, AnOldHalfOfThreeHundredScansGoesAndItsVolumesShrink) {
  // The data layer stamps "ДатаИзмен." from the wall clock.
  os::ManualWallClock clock(0);
  clock.permitted = true;
  os::ScopedWallClock fixed(&clock);
  // Noon of the day, so that no time zone moves it to another day.
  const auto at = [&](TDateTime Day) {
    constexpr double kUnixEpochDay = 25569;  // 1970-01-01
    clock.Set(int64_t(std::llround((Day + 0.5 - kUnixEpochDay) * 86400)) * 1000000000LL);
  };
  const auto bytes = [](int Key) {
    std::string b(6000 + Key * 7, '\0');
    uint32_t x = 2654435761u * uint32_t(Key);
    for (char& ch : b) ch = char((x = x * 1103515245u + 12345u) >> 24);
    return b;
  };
  {
    Owned<TMeridDB_Table> scans(c->OpenDataSet("REG_FILE", true));
    for (int key = 1; key <= 300; ++key) {
      at(key <= 150 ? Day(2024, 2, 1) + key % 30 : Day(2025, 6, 1) + key % 30);
      scans->Append();
      scans->FieldByName("КодФайла")->SetAsInteger(key);
      scans->FieldByName("КодРегистр")->SetAsInteger(1);
      scans->FieldByName("Binary")->SetAsString(bytes(key));
      scans->Post();
    }
  }
  const int64_t before = GetTableFilesSize(c, kScansTable);
  ASSERT_GT(before, 300 * 6000);
  at(Day(2025, 8, 10));
  CleanOldScans(c, kScansTable, Day(2025, 1, 1));
  Owned<TMeridDB_Table> scans(c->OpenDataSet("REG_FILE", true));
  EXPECT_EQ(scans->RecordCount(), 150);
  int kept = 0;
  for (scans->First(); !scans->Eof(); scans->Next()) {
    const int key = scans->FieldByName("КодФайла")->AsInteger();
    EXPECT_GT(key, 150) << "an old scan stayed";
    EXPECT_EQ(scans->FieldByName("Binary")->AsString(), bytes(key)) << key;
    ++kept;
  }
  EXPECT_EQ(kept, 150);
  const int64_t after = GetTableFilesSize(c, kScansTable);
  EXPECT_LT(after, before * 6 / 10) << before << " -> " << after;
  EXPECT_GT(after, before * 4 / 10) << "the newer half is still stored";
}

// The run holds the database alone: a second station that opens it while
// the old scans are being deleted is refused. A deletion that fails there
// after the first scan stops the run: the error reaches the caller, no
// scan is gone (the first comes back with the rest), the status
// stays "start", the previous cleaning's date stays, idle work is on again
// and the second station opens the database afterwards.
TEST(ScansCleanerStations, AFailingDeletionStopsTheRunAndLeavesTheDatabaseShared) {
  TempDir dir;
  const std::string root = dir.path();
  // Forked before this process opens anything.
  ChildProcess during([&](ChildProcess& self) {
    self.AwaitRelease();
    // A station that finds maintenance running waits for it a while; here it
    // asks once.
    SetKsInitWaitLimitMs(0);
    try {
      EngineConnection other(root, DescribeCleaner, "ST2");
    } catch (const std::exception& e) {
      return std::string(e.what()).find("Идет выполнение регламентных работ") != std::string::npos
                 ? 0
                 : 4;
    }
    return 3;  // opened while the cleaning held the database alone
  });
  ChildProcess after([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection other(root, DescribeCleaner, "ST2");
    Owned<TMeridDB_Table> scans(other.Connection()->OpenDataSet("REG_FILE", true));
    return scans->RecordCount() == 2 ? 0 : 2;
  });
  EngineConnection db(root, DescribeCleaner, "ST1");
  TMeridDB_Connection* c = db.Connection();
  for (int key = 1; key <= 2; ++key) AddRow(c, "REG_FILE", {{"КодФайла", key}, {"КодРегистр", 1}});
  const TDateTime before = Day(2025, 3, 4) + 0.5;
  WriteDateTimeSettingToDB(c, kScansPreviousKey, before);
  GetIdleManager(nullptr);
  static TAppIdleController* idle;
  static bool idleOffDuring;
  idle = As<TAppIdleController>(FindIdleController(nullptr));
  ASSERT_NE(idle, nullptr);
  idleOffDuring = false;
  ComPtr<ITriggerContainer> triggers;
  ASSERT_TRUE(Supports(c, ITriggerContainer::IID, triggers));
  static int duringCode;
  static ChildProcess* duringChild;
  duringCode = -2;
  duringChild = &during;
  triggers->RegisterTableTrigger("REG_FILE", ProcToEventHandler([](void*, TComEvent& Event) {
                                   auto* data = static_cast<TEvent_DataChange*>(Event.Data);
                                   if (data->Operation != DC_DELETE) return;
                                   // The first scan goes; the second fails.
                                   if (duringCode == -2) {
                                     idleOffDuring = !idle->Enabled();
                                     duringChild->Release();
                                     duringCode = duringChild->Join(60000);
                                     return;
                                   }
                                   throw EError("Сбой удаления");
                                 }));
  ShownMessages shown;
  auto* run = new TIdleExecuteScansCleaner(c, 24, TodayDate() + 1);
  EXPECT_THROW(run->Execute(), EError);
  EXPECT_EQ(duringCode, 0) << "a second station was let in during the cleaning";
  EXPECT_EQ(ReadStringSettingFromDB(c, kScansStatusKey).rfind("start ", 0), 0u);
  TDateTime previous = 0;
  EXPECT_TRUE(TryReadDateTimeSettingFromDB(c, kScansPreviousKey, previous));
  EXPECT_NEAR(previous, before, 1.0 / 86400) << "the previous cleaning's date is kept";
  EXPECT_EQ(ReadStringSettingFromDB(c, kScansStoragePeriodKey), "");
  EXPECT_TRUE(idleOffDuring) << "idle work ran during the cleaning";
  EXPECT_TRUE(idle->Enabled()) << "idle work stays off after the failure";
  after.Release();
  EXPECT_EQ(after.Join(60000), 0);
  Owned<TMeridDB_Table> scans(c->OpenDataSet("REG_FILE", true));
  EXPECT_EQ(scans->RecordCount(), 2);
}

// The dialog's stored frame names the framework's classes, as the program
// has them after its start.
class ScansCleanerDialog : public ScansCleaner {
 protected:
  void SetUp() override {
    StartTarqCommon();
    ScansCleaner::SetUp();
  }
  void TearDown() override {
    ScansCleaner::TearDown();
    StopTarqCommon();
  }
};

// The hints shown at controls while an object lives.
struct ShownHints {
  static inline std::vector<std::pair<TObject*, std::string>> hints;
  TShowHintMessageProc saved = ShowHintMessageProc;
  ShownHints() {
    hints.clear();
    ShowHintMessageProc = [](TObject* control, const std::string& text, int64_t) {
      hints.push_back({control, text});
    };
  }
  ~ShownHints() { ShowHintMessageProc = saved; }
};

TEST_F(ScansCleanerDialog, OffersThePeriodAndAsksBeforeCleaning) {
  Registrations(101, kFarNewest);
  Scan(1);
  Owned<TScansCleanerDialog> dialog(new TScansCleanerDialog(c));
  TDataSet* record = dialog->Record();
  EXPECT_EQ(record->State(), dsInsert);
  EXPECT_TRUE(dialog->DeleteScans);
  auto* period = dialog->Part<TDBEditFrame>("DBEditFrame_StoragePeriod");
  auto* periodEdit = As<TCustomEdit>(period->GetControl());
  ASSERT_NE(periodEdit, nullptr);
  EXPECT_EQ(periodEdit->Text(), "18");
  EXPECT_EQ(record->FieldByName("ДатаС")->AsDateTime(), TodayDate());
  EXPECT_EQ(record->FieldByName("ДатаПо")->AsDateTime(), IncMonth(kFarNewest - 99, -18));
  EXPECT_EQ(dialog->Part<TDBEditFrame>("DBEditFrame_DateTo")->Field(),
            record->FieldByName("ДатаПо"));
  EXPECT_EQ(dialog->Part<TControl>("GroupBox_Period")->Caption(), "Будут удалены сканы за период");

  Owned<TForm> window(new TForm(nullptr));
  window->SetBounds(0, 0, 610, 330);
  dialog->SetParent(window.get());
  window->Show();
  window->Widget()->activateWindow();
  Application()->ProcessMessages();
  WindowShot(window.get(), "scans_cleaner_dialog.png");
  {
    ShownMessages no(kMbResultNo);
    EXPECT_FALSE(dialog->CanAccept()) << "No keeps the dialog open";
    ASSERT_EQ(no.texts.size(), 1u);
  }
  {
    ShownMessages yes(kMbResultYes);
    EXPECT_TRUE(dialog->CanAccept());
  }
  const std::string refusal = "Срок хранения сканов не может быть менее 12 месяцев.";
  // Types into the period and leaves it for the backup button, as a user.
  QWidget* button = dialog->Part<TControl>("Button_Archive")->Widget();
  auto type = [&](const char* Text) {
    periodEdit->Widget()->setFocus();
    Application()->ProcessMessages();
    static_cast<QLineEdit*>(periodEdit->Widget())->selectAll();
    testsupport::TypeKeys(Text);
    button->setFocus();
    Application()->ProcessMessages();
  };
  {
    // Typed and left: a hint at the period, no box, the value kept.
    ShownHints hints;
    ShownMessages shown;
    type("11");
    ASSERT_EQ(hints.hints.size(), 1u);
    EXPECT_EQ(hints.hints[0].first, period);
    EXPECT_EQ(hints.hints[0].second, refusal);
    EXPECT_TRUE(shown.texts.empty());
    EXPECT_EQ(record->FieldByName("СрокСканов")->AsInteger(), 11);
  }
  {
    // OK: the error box, the focus on the period, the dialog stays.
    ShownMessages shown;
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_FALSE(dialog->CanAccept());
    EXPECT_EQ(shown.texts, std::vector<std::string>{refusal});
    Application()->ProcessMessages();
    EXPECT_EQ(QApplication::focusWidget(), periodEdit->Widget());
    EXPECT_EQ(record->State(), dsInsert);
  }
  {
    ShownHints hints;
    type("12");
    EXPECT_TRUE(hints.hints.empty());
    EXPECT_TRUE(dialog->DeleteScans);
    EXPECT_EQ(record->FieldByName("ДатаПо")->AsDateTime(), IncMonth(kFarNewest - 99, -12));
  }
  // A period so long that nothing is old enough.
  type("240");
  EXPECT_FALSE(dialog->DeleteScans);
  EXPECT_EQ(record->FieldByName("ДатаПо")->AsDateTime(), TodayDate());
  EXPECT_EQ(dialog->Part<TControl>("GroupBox_Period")->Caption(), "Нет сканов для чистки");
  EXPECT_TRUE(dialog->Part<TControl>("Label_NoScans")->Visible());
  EXPECT_FALSE(dialog->Part<TControl>("DBEditFrame_DateTo")->Visible());
  {
    ShownMessages none;
    EXPECT_TRUE(dialog->CanAccept()) << "nothing to delete, nothing to ask";
    EXPECT_TRUE(none.texts.empty());
  }
  WindowShot(window.get(), "scans_cleaner_dialog_nothing.png");
  dialog->SetParent(nullptr);
}

// The dialog as the menu shows it: a short period keeps it open, the
// confirmed one is posted and cleans at idle time.
TEST_F(ScansCleanerDialog, ShownModallyRefusesAShortPeriodThenCleans) {
  Registrations(101, kFarNewest);
  Scan(1);
  ShownMessages shown(kMbResultYes);
  bool stayed = false;
  ModalScript script({[&](TCustomForm* form) {
    EXPECT_EQ(form->Caption(), "Параметры чистки сканов");
    auto* period = As<TDBEditFrame>(FindComponentByName(form, "DBEditFrame_StoragePeriod", true));
    auto* edit = static_cast<QLineEdit*>(period->GetControl()->Widget());
    form->Widget()->activateWindow();
    Application()->ProcessMessages();
    edit->setFocus();
    edit->selectAll();
    testsupport::TypeKeys("11");
    form->SetModalResult(mrOk);
    QTimer::singleShot(0, form->Widget(), [&, form, edit] {
      stayed = form->Visible();
      edit->selectAll();
      testsupport::TypeKeys("24");
      form->SetModalResult(mrOk);
    });
  }});
  EXPECT_TRUE(ShowScansCleanerDialog(c));
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(shown.texts.size(), 2u);
  EXPECT_EQ(shown.texts[0], "Срок хранения сканов не может быть менее 12 месяцев.");
  EXPECT_NE(shown.texts[1].find("Запустить чистку сканов сейчас?"), std::string::npos);
  // The cleaning waits for the idle time of the main form, shown as in
  // the program.
  form_->Show();
  GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(ScanCount(), 0);
  EXPECT_EQ(ReadStringSettingFromDB(c, kScansStoragePeriodKey), "24");
}

TEST_F(ScansCleanerDialog, FewRegistrationsOfferNothingToDelete) {
  Registrations(100, kFarNewest);
  Scan(1);
  WriteIntegerSettingToDB(c, kScansMaxAllowedKey, 0);
  EXPECT_FALSE(IsScansCleaningRecommended(c));
  Owned<TScansCleanerDialog> dialog(new TScansCleanerDialog(c));
  EXPECT_FALSE(dialog->DeleteScans);
}

TEST_F(ScansCleaner, MenuCommandOnlyForAnAdministratorLoggedIn) {
  UserLevelGuard guard;
  UserAccessLevel = 0;
  Owned<TScansCleanerMenu> menu(new TScansCleanerMenu(nullptr));
  EXPECT_NE(menu->Joiner, nullptr);
  EXPECT_NE(menu->FindComponent("Action_CleanScans"), nullptr);
  EXPECT_FALSE(menu->DoActionUpdate("CleanScans")) << "nobody logged in";
  TEvent_AuthConnection data{c};
  SendEvent(GetAppEventList(), kEvUserLoggedIn, &data);
  EXPECT_TRUE(menu->DoActionUpdate("CleanScans"));
  UserAccessLevel = 1;
  EXPECT_FALSE(menu->DoActionUpdate("CleanScans"));
  EXPECT_TRUE(menu->DoActionExecute("CleanScans")) << "handled, no dialog";
  SendEvent(GetAppEventList(), kEvUserLoggedOut, &data);
  UserAccessLevel = 0;
  EXPECT_FALSE(menu->DoActionUpdate("CleanScans"));
}
