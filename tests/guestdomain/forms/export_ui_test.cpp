// The user interface around the export: the period dialog with
// its preset and refusals, the browser command that repeats a packed send,
// and the desktop loader that positions a list on a record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <functional>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dbui/auth/key_with_id.h"
#include "descriptions/db_const.h"
#include "guestdomain/export/export_types.h"
#include "guestdomain/forms/export_dates_dialog.h"
#include "guestdomain/forms/idle_desktop_loader.h"
#include "guestdomain/forms/repeat_export_plugin.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/widgets/comctrls.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/idle_vcl.h"

namespace {

void DescribeExportTables(TSchemaDef* d) {
  DescribeSettingsTable(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddSendOptionsDemoTable(d);
}

TDateTime Day(int Year, int Month, int DayOfMonth) {
  TDateTime value = 0;
  TryEncodeDate(Year, Month, DayOfMonth, value);
  return value;
}
TDateTime At(int Hour, int Minute) {
  TDateTime value = 0;
  TryEncodeTime(Hour, Minute, 0, 0, value);
  return value;
}

class ExportUi : public GuestCardTest {
 protected:
  ExportUi() : GuestCardTest(DescribeExportTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    // The sends' keys are given on insert as the program gives them.
    SetupKeyWithIdHandlers(true);
    TMeridDB_Connection* c = Connection();
    c->Close();
    c->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    c->Open();
    savedLevel_ = UserAccessLevel;
    UserAccessLevel = 0;
    ExportTerritoryTypes.clear();
    RegisterExportTerritoryType(TExportTerriroryType(
        "ExportMigCase", 2,
        TExportTerritoryDBConst("Регистрация ИГ", "MigCs", "TER_ANSW", "T_ERR_IG", "REG_PROT",
                                "REGISTRY", "PRJ_RGIG", "EXP_ERIG", "КодЗаписи", "КодОтвИГ",
                                "КодПрВыгИГ", "КодРегистр")));
  }
  void TearDown() override {
    ExportTerritoryTypes.clear();
    UserAccessLevel = savedLevel_;
    SetupKeyWithIdHandlers(false);
    GuestCardTest::TearDown();
  }

  // A packed send of type Type exported on Date at Time for the period that
  // ends on EndDate at EndTime; Repeats is its options' "ПовторПос" (-1: it
  // has no options row). Its key.
  int32_t AddSend(int32_t Type, TDateTime Date, TDateTime Time, TDateTime EndDate,
                  TDateTime EndTime, int32_t Repeats) {
    Owned<TDataSet> t(Connection()->OpenDataSet("PROTOCOL", true));
    t->Append();
    t->FieldByName("ТипВыгруз")->SetAsInteger(Type);
    t->FieldByName("ДатаВыгруз")->SetAsDateTime(Date);
    t->FieldByName("ВремяВыгр")->SetAsDateTime(Time);
    t->FieldByName("НачалДата")->SetAsDateTime(Day(2026, 2, 1));
    t->FieldByName("НачВремя")->SetAsDateTime(At(8, 30));
    t->FieldByName("КонечДата")->SetAsDateTime(EndDate);
    t->FieldByName("КонечВремя")->SetAsDateTime(EndTime);
    t->FieldByName("N посылки")->SetAsInteger(t->RecordCount() + 1);
    t->Post();
    const int32_t key = t->FieldByName("КодПроток")->AsInteger();
    if (Repeats >= 0) Add("PROT_OPT", {{"КодПроток", key}, {"ПовторПос", Repeats}});
    return key;
  }

  // Runs each step on the modal dialog shown next, one per showing.
  static void OnEachShowing(std::vector<std::function<void(TCustomForm*)>> Steps) {
    static std::vector<std::function<void(TCustomForm*)>> steps;
    static size_t next = 0;
    steps = std::move(Steps);
    next = 0;
    static std::function<void()> run;
    run = [] {
      TCustomForm* form = Screen()->FocusedForm();
      const size_t at = next++;
      if (at + 1 < steps.size()) QTimer::singleShot(0, run);
      steps[at](form);
    };
    QTimer::singleShot(0, run);
  }

  int32_t savedLevel_ = 0;
};

TEST_F(ExportUi, WithNoPackedSendTheDialogProposesTheYearsFirstDayUntilNow) {
  const TDateTime before = Now();
  Owned<TCustomForm> dialog(CreateExportDatesDialog(Connection()));
  const TDateTime after = Now();
  EXPECT_EQ(dialog->Caption(), "Экспорт данных");
  TDataSet* record = ExportDatesRecord(dialog.get());
  int year = 0, month = 0, day = 0;
  DecodeDate(before, year, month, day);
  EXPECT_EQ(record->FieldByName("ДатаС")->AsDateTime(), Day(year, 1, 1));
  EXPECT_TRUE(record->FieldByName("ВремяС")->IsNull());
  const TDateTime to = DatePartOf(record->FieldByName("ДатаПо")->AsDateTime()) +
                       TimePartOf(record->FieldByName("ВремяПо")->AsDateTime());
  // Stored to the second or to the millisecond, the preset is "now".
  EXPECT_GE(to, before - 1.0 / 86400);
  EXPECT_LE(to, after);

  auto* shown = As<TForm>(dialog.get());
  ASSERT_NE(shown, nullptr);
  Draw(shown, "export_dates.png");
}

TEST_F(ExportUi, TheDialogContinuesWhereTheLastNewPackedSendEnded) {
  // The latest send by date and time of export that has options saying it
  // is no repeat: the repeat of a later day, the send without options and
  // the earlier ones do not count.
  AddSend(2, Day(2026, 3, 10), At(9, 0), Day(2026, 3, 9), At(23, 0), 0);
  AddSend(2, Day(2026, 3, 10), At(11, 0), Day(2026, 3, 10), At(10, 45), 0);
  AddSend(2, Day(2026, 3, 10), At(12, 0), Day(2026, 3, 10), At(11, 50), -1);
  AddSend(2, Day(2026, 3, 11), At(8, 0), Day(2026, 3, 11), At(7, 0), 5);
  AddSend(2, Day(2026, 3, 1), At(18, 0), Day(2026, 2, 28), At(17, 0), 0);
  Owned<TCustomForm> dialog(CreateExportDatesDialog(Connection()));
  TDataSet* record = ExportDatesRecord(dialog.get());
  EXPECT_EQ(record->FieldByName("ДатаС")->AsDateTime(), Day(2026, 3, 10));
  EXPECT_NEAR(record->FieldByName("ВремяС")->AsDateTime(), At(10, 45), 1e-9);

  // A last send without the end of its period starts the year.
  AddSend(2, Day(2026, 3, 12), At(8, 0), 0, 0, 0);
  dialog.reset(CreateExportDatesDialog(Connection()));
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  EXPECT_EQ(ExportDatesRecord(dialog.get())->FieldByName("ДатаС")->AsDateTime(), Day(year, 1, 1));
}

TEST_F(ExportUi, APeriodNeedsBothDaysAndAStartBeforeItsEnd) {
  Owned<TCustomForm> dialog(CreateExportDatesDialog(Connection()));
  TDataSet* record = ExportDatesRecord(dialog.get());
  struct Case {
    TDateTime from;  // 0: empty
    TDateTime fromTime;
    TDateTime to;  // 0: empty
    TDateTime toTime;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {0, 0, Day(2026, 3, 2), 0, _SExportDatesEmpty},
      {Day(2026, 3, 1), 0, 0, 0, _SExportDatesEmpty},
      {Day(2026, 3, 1), At(10, 0), Day(2026, 3, 1), At(10, 0), _SExportDatesReversed},
      {Day(2026, 3, 2), 0, Day(2026, 3, 1), At(23, 0), _SExportDatesReversed},
      {Day(2026, 3, 1), At(10, 0), Day(2026, 3, 1), At(10, 1), nullptr},
      {Day(2026, 3, 1), 0, Day(2026, 3, 31), At(18, 30), nullptr},
  };
  for (const Case& c : cases) {
    for (auto [field, value] : {std::pair{"ДатаС", c.from}, {"ДатаПо", c.to}}) {
      if (value == 0) {
        record->FieldByName(field)->Clear();
      } else {
        record->FieldByName(field)->SetAsDateTime(value);
      }
    }
    record->FieldByName("ВремяС")->SetAsDateTime(c.fromTime);
    record->FieldByName("ВремяПо")->SetAsDateTime(c.toTime);
    TExportDates dates;
    std::string refusal;
    const bool accepted = ExportDatesOfRecord(record, dates, refusal);
    SCOPED_TRACE(DateTimeToStr(c.from + c.fromTime) + " - " + DateTimeToStr(c.to + c.toTime));
    if (c.refusal != nullptr) {
      EXPECT_FALSE(accepted);
      EXPECT_EQ(refusal, c.refusal);
      continue;
    }
    ASSERT_TRUE(accepted);
    EXPECT_EQ(dates.LoDate, c.from);
    EXPECT_NEAR(dates.LoTime, c.fromTime, 1e-9);
    EXPECT_EQ(dates.HiDate, c.to);
    EXPECT_NEAR(dates.HiTime, c.toTime, 1e-9);
  }
}

TEST_F(ExportUi, TheDialogAsksAgainAfterEachRefusalUntilOkOrCancel) {
  ShownMessages boxes;
  int showings = 0;
  const auto set = [&](TCustomForm* form, TDateTime from, TDateTime to) {
    ++showings;
    TDataSet* record = ExportDatesRecord(form);
    record->FieldByName("ДатаС")->SetAsDateTime(from);
    record->FieldByName("ВремяС")->SetAsDateTime(At(12, 0));
    record->FieldByName("ДатаПо")->SetAsDateTime(to);
    record->FieldByName("ВремяПо")->SetAsDateTime(At(12, 0));
    form->SetModalResult(mrOk);
  };
  OnEachShowing({[&](TCustomForm* f) { set(f, Day(2026, 3, 5), Day(2026, 3, 5)); },
                 [&](TCustomForm* f) { set(f, Day(2026, 3, 6), Day(2026, 3, 5)); },
                 [&](TCustomForm* f) { set(f, Day(2026, 3, 1), Day(2026, 3, 5)); }});
  TExportDates dates;
  ASSERT_TRUE(GetExportDates(Connection(), dates));
  EXPECT_EQ(showings, 3);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{_SExportDatesReversed, _SExportDatesReversed}));
  EXPECT_EQ(dates.LoDate, Day(2026, 3, 1));
  EXPECT_EQ(dates.HiDate, Day(2026, 3, 5));

  OnEachShowing({[](TCustomForm* f) { f->SetModalResult(mrCancel); }});
  EXPECT_FALSE(GetExportDates(Connection(), dates));
}

// A database without the main program's send options.
class ExportUiWithoutOptions : public GuestCardTest {
 protected:
  ExportUiWithoutOptions()
      : GuestCardTest([](TSchemaDef* d) {
          DescribeSettingsTable(d);
          ksttest::AddExportDemoTables(d);
        }) {}
};

TEST_F(ExportUiWithoutOptions, NoSendCountsAndTheYearsFirstDayIsProposed) {
  Owned<TCustomForm> dialog(CreateExportDatesDialog(Connection()));
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  EXPECT_EQ(ExportDatesRecord(dialog.get())->FieldByName("ДатаС")->AsDateTime(), Day(year, 1, 1));
}

// The main program's side of the repeat command, noted.
class TNotingRepeatPlugIn : public TRepeatExportToTerritoryPlugIn {
  KALO_CLASS(TNotingRepeatPlugIn, TRepeatExportToTerritoryPlugIn)
 public:
  using TRepeatExportToTerritoryPlugIn::TRepeatExportToTerritoryPlugIn;
  static inline bool possible = true;
  static inline std::vector<TExportToTerritoryParams> repeated;

 protected:
  bool CanRepeatExport() override { return possible; }
  void RepeatExport(const TExportToTerritoryParams& Params) override { repeated.push_back(Params); }
};

TEST_F(ExportUi, OnlyAnAdministratorRepeatsASendOfARegisteredTypeNotProcessedYet) {
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("PROTOCOL", 640, 300, browser);
  auto* plugIn = new TNotingRepeatPlugIn(GetConnector(browser));
  const auto enabled = [&] {
    plugIn->Action()->Update();
    return plugIn->Action()->Enabled();
  };
  EXPECT_FALSE(enabled()) << "an empty list";

  const int32_t send = AddSend(2, Day(2026, 3, 10), At(9, 0), Day(2026, 3, 9), At(23, 0), 0);
  AddSend(99, Day(2026, 3, 10), At(9, 0), Day(2026, 3, 9), At(23, 0), 0);
  Add("REG_PROT", {{"КодПроток", send}, {"КодРегистр", 11}, {"ПослВыгр", true}});
  Add("REG_PROT", {{"КодПроток", send}, {"КодРегистр", 12}, {"ПослВыгр", true}});
  TDataSet* shown = browser->GetDataSet();
  shown->Close();
  shown->Open();
  shown->SetRecNo(2);
  EXPECT_FALSE(enabled()) << "a type that is not registered";
  shown->SetRecNo(1);
  EXPECT_TRUE(enabled());
  UserAccessLevel = 1;
  EXPECT_FALSE(enabled());
  UserAccessLevel = 0;

  ShownMessages boxes;
  TNotingRepeatPlugIn::repeated.clear();
  TNotingRepeatPlugIn::possible = false;
  plugIn->Action()->Execute();
  EXPECT_TRUE(TNotingRepeatPlugIn::repeated.empty()) << "prepared exports are not possible";
  TNotingRepeatPlugIn::possible = true;
  plugIn->Action()->Execute();
  ASSERT_EQ(TNotingRepeatPlugIn::repeated.size(), 1u);
  const TExportToTerritoryParams& params = TNotingRepeatPlugIn::repeated[0];
  EXPECT_EQ(params.ProtocolIdToRepeat, send);
  EXPECT_EQ(params.ExportTypeToRepeat, 2);
  EXPECT_EQ(params.Dates.LoDate, Day(2026, 2, 1));
  EXPECT_NEAR(params.Dates.LoTime, At(8, 30), 1e-9);
  EXPECT_EQ(params.Dates.HiDate, Day(2026, 3, 9));
  EXPECT_NEAR(params.Dates.HiTime, At(23, 0), 1e-9);
  EXPECT_TRUE(boxes.texts.empty());

  // One answered record of the send is enough to refuse it.
  Owned<TDataSet> rows(Connection()->OpenDataSet("REG_PROT", true));
  rows->SetRecNo(2);
  rows->Edit();
  rows->FieldByName("ДатаОбраб")->SetAsDateTime(Day(2026, 3, 12));
  rows->Post();
  plugIn->Action()->Execute();
  EXPECT_EQ(TNotingRepeatPlugIn::repeated.size(), 1u);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{_SSendCannotBeRepeated});
}

class ExportDesktops : public ExportUi {
 protected:
  void SetUp() override {
    ExportUi::SetUp();
    main_ = MakeOwned<TForm>();
    main_->SetBounds(0, 0, 800, 500);
    auto* pages = new TSPageControl(main_.get());
    pages->SetParent(main_.get());
    pages->SetAlign(alClient);
    container_ = MakeOwned<TMultiTabbedDesktopsContainer>(pages);
    InstallAppEventHandler(kEvGetDesktopsContainer, Container());
    InstallAppEventHandler(kEvGetStorageDir, Storage());
    main_->Show();
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetStorageDir, Storage());
    RemoveAppEventHandler(kEvGetDesktopsContainer, Container());
    container_.reset();
    main_.reset();
    ExportUi::TearDown();
  }
  TComEventHandler Container() {
    return TComEventHandler::Bind<&ExportDesktops::hnd_Container>(this);
  }
  TComEventHandler Storage() { return TComEventHandler::Bind<&ExportDesktops::hnd_Storage>(this); }
  void hnd_Container(TComEvent& e) {
    *static_cast<TDesktopsContainer**>(e.Data) = container_.get();
    e.Handled = true;
  }
  void hnd_Storage(TComEvent& e) {
    static_cast<TEvent_GetStorageDir*>(e.Data)->Dir = dir_.path();
    e.Handled = true;
  }

  TempDir dir_;
  Owned<TForm> main_;
  Owned<TMultiTabbedDesktopsContainer> container_;
};

TEST_F(ExportDesktops, TheLoadedListStandsOnThePhysicalRecordWithinItsSelection) {
  for (int n = 1; n <= 5; ++n) AddSend(2, Day(2026, 3, n), At(9, 0), Day(2026, 3, n), 0, 0);
  {
    // A list of the sends from the third on, kept as a desktop file.
    TCustomForm* list =
        BuildTableBrowserForm(Connection(), "PROTOCOL", kLayoutKindView, omForceOpen);
    AddReqStr(GetBrowser(list)->GetDataSet(), "UserRequest", GetSelectStr("N посылки", slGreat, 2));
    PlaceOnNewDesktop(list, "Посылки");
    TFileStream file(dir_ / "посылки.wds", fmCreate);
    container_->GetActiveDesktop()->SaveToFileStream(&file);
  }
  container_->GetActiveDesktop()->Free();

  new TIdleDesktopLoaderWithPositioningOnRecord(Connection(), "посылки.wds", "PROTOCOL", "4",
                                                "Посылки");
  for (int pass = 0; pass < 3; ++pass) GetIdleManager(nullptr)->Perform();
  ASSERT_EQ(container_->GetDesktopCount(), 1);
  TDesktop* desktop = container_->GetDesktops(0);
  ASSERT_EQ(desktop->GetWindowCount(), 1);
  TDataSet* shown = GetBrowser(desktop->GetWindows()[0])->GetDataSet();
  ASSERT_TRUE(shown->Active());
  EXPECT_EQ(shown->RecordCount(), 3);
  EXPECT_EQ(shown->RecNo(), 2) << "the fourth record is the second of the selection";
  EXPECT_EQ(shown->FieldByName("N посылки")->AsInteger(), 4);

  EXPECT_THROW(PositionOnPhysicalRecord(shown, "четыре"), Exception);
  PositionOnPhysicalRecord(shown, "1");
  EXPECT_EQ(shown->RecNo(), 2) << "a record outside the selection leaves it in place";
  PositionOnPhysicalRecord(shown, "5");
  EXPECT_EQ(shown->RecNo(), 3);

  // A dataset opened later is positioned then; one that goes first takes
  // its waiting positioner along (the leak checker sees one left behind).
  Owned<TDataSet> later(Connection()->OpenDataSet("PROTOCOL", false));
  new TDoPositionAfterOpen(later.get(), "5");
  later->Open();
  EXPECT_EQ(later->FieldByName("N посылки")->AsInteger(), 5);
  later->Close();
  later->Open();
  EXPECT_EQ(later->RecNo(), 1) << "positioned once";
  Owned<TDataSet> never(Connection()->OpenDataSet("PROTOCOL", false));
  new TDoPositionAfterOpen(never.get(), "5");
}

}  // namespace
