// The colouring of the registration lists over the demo tables, attached by
// the program's wiring when a browser is prepared: rows painted by the
// stored requests (the first matching request wins, the normal one keeps
// the grid's colour), the status icons (one a row, the export rejection
// before the user's lock), the menu that narrows the list to one request,
// the protocol lists, and a browser inside a card section left uncoloured.
// The requests are the program's own; dates are made relative to today, and
// an export made yesterday at midnight or at the last second of the day
// stands on either side of the waiting period's hour.
#include "app/colour/record_colorizer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <cmath>

#include "app/colour/colorizer_handlers.h"
#include "app/colour/colorizer_menu.h"
#include "app/workspace/workspace_attach.h"
#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/requests.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/menus.h"
#include "tests/app/cards/protocol_cards_fixture.h"
#include "tests/support/demo_schema_colour.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/object_xml.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/xml_dom.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"

using namespace cardtest;

namespace {

constexpr TColor kLightRed = 0xAFAFFF;
constexpr TColor kLightYellow = 0xC5FFFF;
// The last second of a day, as a fraction of it.
constexpr double kLastSecond = 86399.0 / 86400.0;

TDateTime DaysAgo(int Days) { return std::floor(Now()) - Days; }

void DescribeColourTables(TSchemaDef* d) {
  DescribeProtocolTables(d);
  ksttest::AddColourDemoFields(d);
}

class RecordColorizerTest : public WorkspaceCardTest {
 protected:
  RecordColorizerTest() : WorkspaceCardTest(DescribeColourTables) {}
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_TableBrowserPrepare),
                         true);
  }
  void TearDown() override {
    SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_TableBrowserPrepare),
                         false);
    WorkspaceCardTest::TearDown();
  }
  // A registration of a foreign guest registered Registered days ago, not
  // yet exported.
  int32_t AddRegistration(int Number, int Registered, int Block, const char* Departure) {
    return AddRow("REGISTRY", "КодРегистр",
                  {{"N регистр", Number},
                   {"ДатаРегист", DaysAgo(Registered)},
                   {"КодБлок", Block},
                   {"КодУбытТер", Departure}});
  }
  // The protocol row (of ProtocolTable, linked by Link) of an export of
  // Type made Days ago at Time (a fraction of a day), the last one of the
  // registration; Result is the state system's answer (0: none yet).
  void AddExport(const char* ProtocolTable, const char* Key, const char* Link, int32_t Registration,
                 int Type, int Days, double Time, int Result) {
    const int32_t send =
        AddRow("PROTOCOL", "КодПроток",
               {{"ТипВыгруз", Type}, {"ДатаВыгруз", DaysAgo(Days)}, {"ВремяВыгр", Time}});
    const int32_t row =
        AddRow(ProtocolTable, Key, {{"КодПроток", send}, {Link, Registration}, {"ПослВыгр", true}});
    if (Result == 0) return;
    const bool guest = std::string(ProtocolTable) == "REG_PROT";
    AddRow(guest ? "TER_ANSW" : "ANSW_RF", guest ? "КодОтвИГ" : "КодОтвРФ",
           {{Key, row}, {"КодЗагруз", Result}});
  }
  // A prepared send of Type holding the registration Code of Table (through
  // its field Link), with the state system's Result and the last-export mark.
  void AddSend(const char* Table, const char* Key, const char* Link, int32_t Code, int Type,
               int Result, bool Last) {
    const int32_t send = AddRow("PRJ_PROT", "КодПрВыгр", {{"ТипВыгруз", Type}});
    AddRow(Table, Key,
           {{"КодПрВыгр", send}, {Link, Code}, {"КодЗагруз", Result}, {"ПослЭксп", Last}});
  }
  void AddRejected(int32_t Registration, int Type = 2, int Result = 2, bool Last = true) {
    AddSend("PRJ_RGIG", "КодПрВыгИГ", "КодРегистр", Registration, Type, Result, Last);
  }
  // A shown browser of Table; Section marks it as one inside a card.
  Owned<TForm> Browse(const char* Table, TTableBrowser*& Browser, bool Section = false) {
    auto form = MakeOwned<TForm>();
    form->SetBounds(0, 0, 700, 220);
    Browser = new TTableBrowser(form.get());
    if (Section) Browser->set_Attr(kSectionBrowserAttr, Variant(true));
    Browser->SetParent(form.get());
    Browser->SetAlign(alClient);
    Browser->SetConnection(Connection());
    Browser->SetTableName(Table);
    form->Show();
    Browser->GetDataSet()->Open();
    return form;
  }
  static TRecordColorizer* ColorizerOf(TTableBrowser* Browser) {
    TTableBrowserConnector* connector = nullptr;
    if (!TryGetConnector(Browser, connector)) return nullptr;
    const Variant kept = connector->get_Attr(kRecordColorizerAttr);
    return kept.IsNull() ? nullptr : GetRecordColorizer(connector);
  }
  // The colour each record of the browser answers, from clWindow.
  static std::vector<TColor> RowColours(TTableBrowser* Browser) {
    TRecordColorizer* colorizer = ColorizerOf(Browser);
    TDataSet* data = Browser->GetDataSet();
    std::vector<TColor> colours;
    for (data->First(); !data->Eof(); data->Next()) {
      TEvent_RecordColor colour{data, clWindow};
      SendEvent(colorizer, kEvRecordColor, &colour);
      colours.push_back(colour.Color);
    }
    return colours;
  }
  // The X after the status cell of each record, drawn into Image.
  static std::vector<int32_t> StatusDraws(TTableBrowser* Browser, QImage& Image) {
    TRecordColorizer* colorizer = ColorizerOf(Browser);
    TDataSet* data = Browser->GetDataSet();
    Image = QImage(40, 20 * data->RecordCount(), QImage::Format_RGB32);
    Image.fill(Qt::white);
    TCanvas canvas(&Image);
    std::vector<int32_t> xs;
    int32_t top = 0;
    for (data->First(); !data->Eof(); data->Next(), top += 20) {
      TEvent_DrawStatusCell cell{data, &canvas, TRect{0, top, 40, top + 20}, 2};
      SendEvent(colorizer, kEvDrawStatusCell, &cell);
      xs.push_back(cell.X);
    }
    return xs;
  }
  // Opens a list of Table whose rows are the cases, in order, and expects
  // each row in its case's colour; the list's form is drawn into Png.
  template <class Case, size_t N>
  void ExpectListColours(const char* Table, const Case (&Cases)[N], const char* Png) {
    TTableBrowser* browser = nullptr;
    Owned<TForm> form = Browse(Table, browser);
    const std::vector<TColor> colours = RowColours(browser);
    ASSERT_EQ(colours.size(), N);
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(colours[i], Cases[i].colour) << Cases[i].what;
    Draw(form.get(), Png);
  }
  static TMenuItem* Submenu(TTableBrowser* Browser) {
    TMenuItem* items = Browser->Menu()->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Caption() == kShowRegistrationsCaption) return items->Items(i);
    return nullptr;
  }
  TempDir pictures_;
};

TEST_F(RecordColorizerTest, RegistryRowsTakeTheColourOfTheFirstMatchingRequest) {
  AddRegistration(1, 5, 0, "D-1");  // normal first, though not exported: the grid's colour
  AddRegistration(2, 1, 0, "");     // a day old and not exported: error
  AddRegistration(3, 0, 0, "");     // registered today, not exported: warning
  // Exported and accepted, no departure yet: no request.
  AddExport("REG_PROT", "КодЗаписи", "КодРегистр", AddRegistration(4, 3, 0, ""), 2, 2, 0.5, 1);
  AddRegistration(5, 1, 3, "");  // blocked: no colour request holds it
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser);
  EXPECT_EQ(RowColours(browser),
            (std::vector<TColor>{clWindow, kLightRed, kLightYellow, clWindow, clWindow}));

  // A new row is coloured after the list's data changed.
  AddRegistration(6, 0, 0, "");
  browser->GetDataSet()->Close();
  browser->GetDataSet()->Open();
  EXPECT_EQ(RowColours(browser).back(), kLightYellow);
  Draw(form.get(), "registry_colours.png");
}

TEST_F(RecordColorizerTest, StatusCellShowsOneIconTheExportRejectionFirst) {
  AddRejected(AddRegistration(1, 0, 0, ""));          // rejected at export
  const int32_t both = AddRegistration(2, 0, 4, "");  // blocked by a user
  AddRejected(both);
  AddRegistration(3, 0, 0, "");  // neither
  AddRegistration(4, 1, 0, "");  // no icon, painted light red
  // Never blocked: the lock's field left empty.
  AddRow("REGISTRY", "КодРегистр", {{"N регистр", 5}, {"ДатаРегист", Day(2025, 6, 1)}});
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser);
  QImage image;
  EXPECT_EQ(StatusDraws(browser, image), (std::vector<int32_t>{22, 22, 2, 2, 2}));
  // The rejection's icon is a red disc, the lock's an ochre body.
  EXPECT_EQ(QColor(image.pixel(2 + 4, 2 + 8)), QColor(192, 0, 0));
  EXPECT_EQ(QColor(image.pixel(2 + 8, 2 + 6)), QColor(Qt::white)) << "the mark";
  EXPECT_EQ(QColor(image.pixel(2 + 6, 20 + 2 + 9)), QColor(224, 176, 48));
  EXPECT_EQ(QColor(image.pixel(10, 40 + 10)), QColor(Qt::white));
  EXPECT_TRUE(image.save(QString::fromStdString(pictures_ / "status_cells.png")));
  // The list itself, scrolled to its last columns, with the status cells.
  TDBGridColumns* columns = browser->Grid()->Columns();
  browser->Grid()->SetLeftCol(std::max(1, columns->Count() - 6));
  Draw(form.get(), "registry_status_list.png");
}

// Only a registration without a state identifier whose last export of its
// kind was refused shows the rejection.
TEST_F(RecordColorizerTest, TheRejectionIconNeedsARefusedLastExportOfItsKind) {
  struct Case {
    const char* what;
    int type, result;
    bool last;
    const char* stateId;
    bool icon;
  } cases[] = {
      {"a refused arrival", 2, 2, true, "", true},
      {"a refused departure", 3, 2, true, "", true},
      {"a refused change", 5, 2, true, "", false},
      {"an accepted arrival", 2, 1, true, "", false},
      {"an earlier export", 2, 2, false, "", false},
      {"a registration the state system knows", 2, 2, true, "T-1", false},
  };
  for (const Case& c : cases) {
    const int32_t registration =
        AddRow("REGISTRY", "КодРегистр",
               {{"ДатаРегист", Day(2025, 6, 1)}, {"КодБлок", 0}, {"КодРегТер", c.stateId}});
    AddRejected(registration, c.type, c.result, c.last);
  }
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser);
  QImage image;
  const std::vector<int32_t> xs = StatusDraws(browser, image);
  ASSERT_EQ(xs.size(), std::size(cases));
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], cases[i].icon ? 22 : 2) << cases[i].what;
}

TEST_F(RecordColorizerTest, RussianRegistrationsShowTheRejectionOfTheirOwnExport) {
  const auto add = [&](int Type) {
    const int32_t registration = AddRow("REG_RF", "КодРегРФ", {{"КодБлок", 0}});
    AddSend("PRJ_RGRF", "КодПрВыгРФ", "КодРегРФ", registration, Type, 2, true);
  };
  add(6);
  add(2);  // a foreign guests' send type says nothing of a Russian registration
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REG_RF", browser);
  QImage image;
  EXPECT_EQ(StatusDraws(browser, image), (std::vector<int32_t>{22, 2}));
}

TEST_F(RecordColorizerTest, WithoutAStatusColumnNoIconIsDrawn) {
  AddRejected(AddRegistration(1, 0, 0, ""));
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser);
  browser->GetDataSet()->FieldByName(kStatusFieldName)->SetVisible(false);
  // The new rows are not evaluated any more: only the first keeps its icon
  // from the time the column was there.
  AddRejected(AddRegistration(2, 0, 0, ""));
  AddRegistration(3, 0, 5, "");
  RequeryDataSet(browser->GetDataSet());
  QImage image;
  EXPECT_EQ(StatusDraws(browser, image), (std::vector<int32_t>{22, 2, 2}));
}

TEST_F(RecordColorizerTest, TheMenuShowsOnlyTheRegistrationsOfOneRequest) {
  AddRegistration(1, 1, 0, "D-1");  // normal, and a day old without export
  AddRegistration(2, 1, 0, "");
  AddRegistration(3, 0, 0, "");
  AddRegistration(4, 0, 7, "");
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser);
  TMenuItem* submenu = Submenu(browser);
  ASSERT_NE(submenu, nullptr);
  // The status handler's entries follow the colours' in the one submenu.
  std::vector<std::string> captions;
  for (int i = 0; i < submenu->Count(); ++i) captions.push_back(submenu->Items(i)->Caption());
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Успешные регистрации, не требующие никаких действий",
                                      "Незавершённые регистрации, требующие немедленных действий",
                                      "Незавершённые регистрации, ожидающие штатных действий",
                                      "Регистрации не были выгружены в УВМ из-за ошибки",
                                      "Регистрации, заблокированные пользователем"}));
  EXPECT_EQ(submenu->Items(2)->Name(), "KA2PEC6GH_2");
  for (int i = 0; i < submenu->Count(); ++i) EXPECT_GE(submenu->Items(i)->ImageIndex(), 0) << i;

  const auto show = [&](int Entry) {
    submenu->Items(Entry)->Action()->Execute();
    TDataSet* data = browser->GetDataSet();
    data->Close();
    data->Open();
    std::vector<int> numbers;
    for (data->First(); !data->Eof(); data->Next())
      numbers.push_back(data->FieldByName("N регистр")->AsInteger());
    return numbers;
  };
  EXPECT_EQ(show(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(show(4), (std::vector<int>{4}));
  EXPECT_EQ(show(0), (std::vector<int>{1}));

  QMenu* shown = submenu->QtMenu();
  shown->adjustSize();
  EXPECT_TRUE(
      shown->grab().toImage().save(QString::fromStdString(pictures_ / "registry_menu.png")));
}

TEST_F(RecordColorizerTest, ProtocolRowsAreColouredWithoutMenu) {
  const int32_t registration = AddRegistration(1, 0, 0, "");
  AddExport("REG_PROT", "КодЗаписи", "КодРегистр", registration, 2, 0, 0.0, 0);
  AddExport("REG_PROT", "КодЗаписи", "КодРегистр", registration, 2, 0, 0.0, 0);
  // Only the second is the last export; the first waits no more.
  Owned<TDataSet> rows(Connection()->OpenDataSet("REG_PROT", true));
  rows->First();
  rows->Edit();
  rows->FieldByName("ПослВыгр")->SetAsVariant(Variant(false));
  rows->Post();
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REG_PROT", browser);
  EXPECT_EQ(RowColours(browser), (std::vector<TColor>{clWindow, kLightYellow}));
  EXPECT_EQ(Submenu(browser), nullptr);
  Draw(form.get(), "reg_prot_colours.png");
}

// The export of a registration and its state system's answer, with a waiting
// period of one day: each case is one registration, seen in the list of
// registrations and in the list of its protocol rows.
struct ExportCase {
  const char* what;
  int type, days;
  double time;
  int result;
  TColor colour;
};

TEST_F(RecordColorizerTest, AnUnansweredExportWaitsForThePeriodAndThenTurnsRed) {
  const ExportCase cases[] = {
      {"yesterday at the last second, not yet the hour", 2, 1, kLastSecond, 0, kLightYellow},
      {"yesterday at midnight, the hour passed", 2, 1, 0.0, 0, kLightRed},
      {"today", 2, 0, 0.0, 0, kLightYellow},
      {"two days ago", 2, 2, kLastSecond, 0, kLightRed},
      {"today, refused", 2, 0, 0.0, 2, kLightRed},
      {"two days ago, accepted", 2, 2, 0.0, 1, clWindow},
      {"a change today", 5, 0, 0.0, 0, kLightYellow},
      {"a departure, overdue", 3, 2, 0.0, 0, kLightRed},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const ExportCase& c = cases[i];
    // Registered the day before the export, so that only the export counts.
    const int32_t registration = AddRegistration(i + 1, c.days + 1, 0, "");
    if (c.type != 2)  // the arrival itself was accepted
      AddExport("REG_PROT", "КодЗаписи", "КодРегистр", registration, 2, c.days, 0.0, 1);
    AddExport("REG_PROT", "КодЗаписи", "КодРегистр", registration, c.type, c.days, c.time,
              c.result);
  }
  ExpectListColours("REGISTRY", cases, "registry_exports.png");

  TTableBrowser* protocol = nullptr;
  Owned<TForm> protocolForm = Browse("REG_PROT", protocol);
  const std::vector<TColor> rows = RowColours(protocol);
  for (size_t i = 0, row = 0; i < std::size(cases); ++i, ++row) {
    if (cases[i].type != 2) {  // the accepted arrival before it
      EXPECT_EQ(rows.at(row++), clWindow) << cases[i].what;
    }
    EXPECT_EQ(rows.at(row), cases[i].colour) << cases[i].what;
  }
  Draw(protocolForm.get(), "reg_prot_exports.png");
}

// The registration's own dates, each case with its arrival exported and
// accepted: a departure, a change or the end of a stay that is due.
TEST_F(RecordColorizerTest, DueDeparturesChangesAndStaysColourTheRegistration) {
  constexpr int kNone = -100;
  struct Case {
    const char* what;
    int planned, departed, stayUntil;  // days ago; kNone: empty
    const char* change;
    int registered;
    TColor colour;
  } cases[] = {
      {"planned departure passed", 1, kNone, kNone, "", 2, kLightRed},
      {"no planned departure", kNone, kNone, kNone, "", 2, clWindow},
      {"planned departure today", 0, kNone, kNone, "", 2, clWindow},
      {"stay until today", kNone, kNone, 0, "", 2, kLightYellow},
      {"departed yesterday, not exported", kNone, 1, kNone, "", 2, kLightRed},
      {"departed today, not exported", kNone, 0, kNone, "", 2, kLightYellow},
      {"changed, registered yesterday", kNone, kNone, kNone, "Ошибка", 1, kLightRed},
      {"changed, registered today", kNone, kNone, kNone, "Ошибка", 0, kLightYellow},
  };
  for (const Case& c : cases) {
    const auto date = [](int Days) { return Days == kNone ? Variant() : Variant(DaysAgo(Days)); };
    const int32_t registration = AddRow("REGISTRY", "КодРегистр",
                                        {{"ДатаРегист", DaysAgo(c.registered)},
                                         {"КодБлок", 0},
                                         {"ПричинаИзм", c.change},
                                         {"ДатаУбытПл", date(c.planned)},
                                         {"ДатаУбытия", date(c.departed)},
                                         {"СрокПребыв", date(c.stayUntil)}});
    AddExport("REG_PROT", "КодЗаписи", "КодРегистр", registration, 2, c.registered, 0.0, 1);
  }
  ExpectListColours("REGISTRY", cases, "registry_dates.png");
}

TEST_F(RecordColorizerTest, RussianExportsWaitForThePeriodUnlessProcessed) {
  struct Case {
    const char* what;
    int registered, days;
    double time;
    int result;
    bool processed;
    TColor colour;
  } cases[] = {
      {"registered today, not exported", 0, -1, 0.0, 0, false, kLightYellow},
      {"registered yesterday, not exported", 1, -1, 0.0, 0, false, kLightRed},
      {"exported yesterday at the last second", 1, 1, kLastSecond, 0, false, kLightYellow},
      {"exported yesterday at midnight", 1, 1, 0.0, 0, false, kLightRed},
      {"exported, refused", 1, 0, 0.0, 2, false, kLightRed},
      {"overdue but processed", 3, 2, 0.0, 0, true, clWindow},
  };
  for (const Case& c : cases) {
    const int32_t registration =
        AddRow("REG_RF", "КодРегРФ", {{"ДатаРегист", DaysAgo(c.registered)}, {"КодБлок", 0}});
    if (c.days < 0) continue;
    AddExport("REGPR_RF", "КодЗаписРФ", "КодРегРФ", registration, 6, c.days, c.time, c.result);
    if (!c.processed) continue;
    Owned<TDataSet> rows(Connection()->OpenDataSet("REGPR_RF", true));
    rows->Last();
    rows->Edit();
    rows->FieldByName("ДатаОбраб")->SetAsVariant(Variant(DaysAgo(0)));
    rows->Post();
  }
  ExpectListColours("REG_RF", cases, "reg_rf_exports.png");

  TTableBrowser* protocol = nullptr;
  Owned<TForm> protocolForm = Browse("REGPR_RF", protocol);
  std::vector<TColor> expected;
  for (const Case& c : cases)
    if (c.days >= 0) expected.push_back(c.colour);
  EXPECT_EQ(RowColours(protocol), expected);
}

// The warning request holds "not an error": its item takes the error item's
// records away from the list instead of evaluating the error's condition
// again, and keeps exactly the records its whole request selects, also
// those that meet the warning's own conditions and are errors as well.
TEST_F(RecordColorizerTest, TheWarningsLeaveTheErrorsOutByTheirRecordsWithTheSameResult) {
  constexpr int kNone = -100;
  struct Case {
    int registered, block, stayUntil, planned;
    const char* change;
  } cases[] = {
      {1, 0, 0, kNone, ""},      // a day old, not exported, staying until today: both
      {0, 0, kNone, kNone, ""},  // today, not exported: a warning
      {0, 4, 0, kNone, ""},      // blocked
      {2, 0, 0, 1, ""},          // overdue departure and a stay until today: both
      {0, 0, kNone, kNone, "Ошибка"},
      {1, 0, kNone, kNone, "Ошибка"},
  };
  for (const Case& c : cases) {
    const auto date = [](int Days) { return Days == kNone ? Variant() : Variant(DaysAgo(Days)); };
    AddRow("REGISTRY", "КодРегистр",
           {{"ДатаРегист", DaysAgo(c.registered)},
            {"КодБлок", c.block},
            {"ПричинаИзм", c.change},
            {"ДатаУбытПл", date(c.planned)},
            {"СрокПребыв", date(c.stayUntil)}});
  }
  // Accepted and no longer waiting: neither.
  AddExport("REG_PROT", "КодЗаписи", "КодРегистр", AddRegistration(7, 3, 0, ""), 2, 2, 0.0, 1);
  const TColorRequestRow normal{clDefault, "", "", "{5A2BA271-8809-49FF-AC3F-114A6994CF19}"};
  const TColorRequestRow error{kLightRed, "", "", "{C9C2C4BE-149B-43FB-B700-44CB5B870E05}"};
  const TColorRequestRow warning{kLightYellow, "", "", "{977F6AD5-58F6-4380-8B04-84B34AEB3880}"};
  TRequestListItem normals(Connection(), normal), errors(Connection(), error),
      warnings(Connection(), warning), unevaluated(Connection(), error);
  EXPECT_FALSE(errors.ExcludeEarlier(&normals));
  EXPECT_FALSE(errors.ExcludeEarlier(&warnings));
  EXPECT_FALSE(normals.ExcludeEarlier(&errors));
  ASSERT_TRUE(warnings.ExcludeEarlier(&errors));
  EXPECT_EQ(warnings.Excluded(), &errors);

  Owned<TMeridDB_Table> list(Connection()->OpenDataSet("REGISTRY", true));
  tTabSelect* selection = list->Selection();
  // What the whole request selects, by physical record number.
  const auto selected = [&](const TRequestListItem& Item) {
    Owned<tTabSelect> copy(selection->CopyTableFull(-1));
    EXPECT_TRUE(ExecRequest(Item.Request(), copy.get(), false));
    std::vector<int32_t> records;
    for (int32_t recNo = 1; recNo <= 7; ++recNo)
      if (copy->ConvFizToPoz(recNo) > 0) records.push_back(recNo);
    return records;
  };
  const auto held = [](const TRequestListItem& Item) {
    std::vector<int32_t> records;
    for (int32_t recNo = 1; recNo <= 7; ++recNo)
      if (Item.Contains(recNo)) records.push_back(recNo);
    return records;
  };
  const std::vector<int32_t> expected = selected(warnings);
  EXPECT_EQ(expected, (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(selected(errors), (std::vector<int32_t>{1, 4, 6}));
  errors.Evaluate(selection);
  warnings.Evaluate(selection);
  EXPECT_EQ(held(warnings), expected);
  // Before the error item has a result the whole request runs.
  ASSERT_TRUE(warnings.ExcludeEarlier(&unevaluated));
  warnings.Evaluate(selection);
  EXPECT_EQ(held(warnings), expected);

  // The citizens' lists pair their requests the same way.
  TRequestListItem citizenErrors(Connection(),
                                 {kLightRed, "", "", "{FD3B5602-84A6-412C-9BE5-1A9892B5C1B9}"}),
      citizenWarnings(Connection(),
                      {kLightYellow, "", "", "{587A3B64-B2D4-4CA2-8FC1-99975364DB90}"});
  EXPECT_TRUE(citizenWarnings.ExcludeEarlier(&citizenErrors));
}

TEST_F(RecordColorizerTest, ABrowserInsideACardSectionIsNotColoured) {
  AddRegistration(1, 1, 0, "");
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser, true);
  EXPECT_EQ(ColorizerOf(browser), nullptr);
  EXPECT_EQ(Submenu(browser), nullptr);
}

// The requests' applications, counted through the request layer's
// field-information procedure that every root copies when it is made: each
// application of a root begins by telling it so.
struct ApplyCounter {
  static inline int applies = 0;
  static inline TFieldInfoProc previous = nullptr;
  static intptr_t Count(void* Data, int16_t Kind, const std::string& Name, int32_t Index) {
    if (Kind == kFiApplyStart) ++applies;
    return previous != nullptr ? previous(Data, Kind, Name, Index) : 0;
  }
  ApplyCounter() {
    previous = AppFieldInfoProc;
    AppFieldInfoProc = &Count;
  }
  ~ApplyCounter() { AppFieldInfoProc = previous; }
};

// A thousand registrations, one of each colour and status in turn, scrolled
// through while the grid is drawn and every row's colour and status cell is
// asked for: the five requests ran when the list opened, not again for any
// row, and once more each after the list's data changed. (Going to the
// first row is a change of the list's data, as it re-reads its buffers.)
TEST_F(RecordColorizerTest, TheRequestsRunOncePerDataChangeNotPerRow) {
  constexpr int kRows = 1000;
  for (int i = 0; i < kRows; ++i) {
    AddRegistration(i + 1, i % 3, i % 5 == 0 ? 4 : 0, i % 2 == 0 ? "D" : "");
  }
  struct Applies {
    int opened = 0, scrolled = 0, changed = 0;
  };
  // The browser of the same list in a card's section, uncoloured, gives
  // the list's own applications.
  auto appliesOver = [&](bool Section) {
    ApplyCounter counter;
    ApplyCounter::applies = 0;
    Applies seen;
    TTableBrowser* browser = nullptr;
    Owned<TForm> form = Browse("REGISTRY", browser, Section);
    QCoreApplication::processEvents();
    TDataSet* data = browser->GetDataSet();
    data->First();
    seen.opened = ApplyCounter::applies;
    TRecordColorizer* colorizer = Section ? nullptr : ColorizerOf(browser);
    QImage image(40, 20, QImage::Format_RGB32);
    TCanvas canvas(&image);
    int rows = 0;
    for (; !data->Eof(); data->Next(), ++rows) {
      if (rows % 100 == 0) form->Widget()->grab();
      if (colorizer == nullptr) continue;
      TEvent_RecordColor colour{data, clWindow};
      SendEvent(colorizer, kEvRecordColor, &colour);
      TEvent_DrawStatusCell cell{data, &canvas, TRect{0, 0, 40, 20}, 2};
      SendEvent(colorizer, kEvDrawStatusCell, &cell);
    }
    EXPECT_EQ(rows, kRows);
    seen.scrolled = ApplyCounter::applies - seen.opened;
    RequeryDataSet(data);
    QCoreApplication::processEvents();
    seen.changed = ApplyCounter::applies - seen.opened - seen.scrolled;
    return seen;
  };
  const Applies plain = appliesOver(true);
  const Applies coloured = appliesOver(false);
  EXPECT_EQ(plain.scrolled, 0);
  EXPECT_EQ(coloured.scrolled, 0);
  EXPECT_EQ(coloured.changed - plain.changed, 5);
  EXPECT_EQ((coloured.opened - plain.opened) % 5, 0);
  EXPECT_GT(coloured.opened, plain.opened);
}

}  // namespace
