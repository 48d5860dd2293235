// The colouring of the registration lists over the demo tables, attached by
// the program's wiring when a browser is prepared: rows painted by the
// stored requests (the first matching request wins, the normal one keeps
// the grid's colour), the status icons (one a row, the export rejection
// before the user's lock), the menu that narrows the list to one request,
// a protocol list, and a browser inside a card section left uncoloured.
// Requests the test stands in for are registered as resources under the
// program's names; the normal, lock and export-rejection requests are the
// program's own.
#include "app/colour/record_colorizer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMenu>

#include "app/colour/colorizer_menu.h"
#include "app/workspace/workspace_attach.h"
#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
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
constexpr char kRegistryError[] = "{C9C2C4BE-149B-43FB-B700-44CB5B870E05}";
constexpr char kRegistryWarning[] = "{977F6AD5-58F6-4380-8B04-84B34AEB3880}";
constexpr char kRegProtWarning[] = "{CA50CB37-4D1A-4407-9574-E70981E1888F}";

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
    // The rooms stand for the conditions on exports and dates.
    StandIn(kRegistryError, "REGISTRY", Unblocked("R"));
    StandIn(kRegistryWarning, "REGISTRY", Unblocked("Y"));
    StandIn(kRegProtWarning, "REG_PROT", GetSelectStr("КодПроток", slEqual, 2));
  }
  void TearDown() override {
    for (const std::string& name : standIns_) RemoveModuleResource(kMainModule, RT_RCDATA, name);
    SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_TableBrowserPrepare),
                         false);
    WorkspaceCardTest::TearDown();
  }
  // The colour and status requests begin with an unblocked registration.
  static std::string Unblocked(const char* Room) {
    return GetSelectStr("КодБлок", slEqual, 0) +
           GetSelectStr("Комната", slEqual, std::string(Room));
  }
  void StandIn(const char* Name, const char* Table, const std::string& Limits) {
    auto doc = TXmlDocument::ParseText(RootRequestText(Table, Limits));
    RegisterModuleResource(kMainModule, RT_RCDATA, Name,
                           ObjectXMLToBinary(doc->DocumentElement(), kRequestTextClasses));
    standIns_.push_back(Name);
  }
  int32_t AddRegistration(int Number, const char* Room, int Block, const char* Departure) {
    return AddRow("REGISTRY", "КодРегистр",
                  {{"N регистр", Number},
                   {"ДатаРегист", Day(2025, 6, 1)},
                   {"Комната", Room},
                   {"КодБлок", Block},
                   {"КодУбытТер", Departure}});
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
  static TMenuItem* Submenu(TTableBrowser* Browser) {
    TMenuItem* items = Browser->Menu()->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Caption() == kShowRegistrationsCaption) return items->Items(i);
    return nullptr;
  }
  std::vector<std::string> standIns_;
  TempDir pictures_;
};

TEST_F(RecordColorizerTest, RegistryRowsTakeTheColourOfTheFirstMatchingRequest) {
  AddRegistration(1, "R", 0, "D-1");  // normal first: keeps the grid's colour
  AddRegistration(2, "R", 0, "");     // error
  AddRegistration(3, "Y", 0, "");     // warning
  AddRegistration(4, "", 0, "");      // no request
  AddRegistration(5, "R", 3, "");     // blocked: no colour request holds it
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser);
  EXPECT_EQ(RowColours(browser),
            (std::vector<TColor>{clWindow, kLightRed, kLightYellow, clWindow, clWindow}));

  // A new row is coloured after the list's data changed.
  AddRegistration(6, "Y", 0, "");
  browser->GetDataSet()->Close();
  browser->GetDataSet()->Open();
  EXPECT_EQ(RowColours(browser).back(), kLightYellow);
  Draw(form.get(), "registry_colours.png");
}

TEST_F(RecordColorizerTest, StatusCellShowsOneIconTheExportRejectionFirst) {
  AddRejected(AddRegistration(1, "", 0, ""));          // rejected at export
  const int32_t both = AddRegistration(2, "", 4, "");  // blocked by a user
  AddRejected(both);
  AddRegistration(3, "", 0, "");   // neither
  AddRegistration(4, "R", 0, "");  // no icon, painted light red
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
  AddRejected(AddRegistration(1, "", 0, ""));
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser);
  browser->GetDataSet()->FieldByName(kStatusFieldName)->SetVisible(false);
  // The new rows are not evaluated any more: only the first keeps its icon
  // from the time the column was there.
  AddRejected(AddRegistration(2, "", 0, ""));
  AddRegistration(3, "", 5, "");
  RequeryDataSet(browser->GetDataSet());
  QImage image;
  EXPECT_EQ(StatusDraws(browser, image), (std::vector<int32_t>{22, 2, 2}));
}

TEST_F(RecordColorizerTest, TheMenuShowsOnlyTheRegistrationsOfOneRequest) {
  AddRegistration(1, "R", 0, "D-1");
  AddRegistration(2, "R", 0, "");
  AddRegistration(3, "Y", 0, "");
  AddRegistration(4, "", 7, "");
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
  const int32_t registration = AddRegistration(1, "", 0, "");
  const auto send = [&](double Time) {
    return AddRow("PROTOCOL", "КодПроток",
                  {{"ТипВыгруз", 2}, {"ДатаВыгруз", Day(2025, 6, 9)}, {"ВремяВыгр", Time}});
  };
  const int32_t first = send(0.5);
  const int32_t second = send(0.6);
  ASSERT_EQ(second, 2);
  AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", first}, {"КодРегистр", registration}});
  AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", second}, {"КодРегистр", registration}});
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REG_PROT", browser);
  EXPECT_EQ(RowColours(browser), (std::vector<TColor>{clWindow, kLightYellow}));
  EXPECT_EQ(Submenu(browser), nullptr);
  Draw(form.get(), "reg_prot_colours.png");
}

TEST_F(RecordColorizerTest, ABrowserInsideACardSectionIsNotColoured) {
  AddRegistration(1, "R", 0, "");
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = Browse("REGISTRY", browser, true);
  EXPECT_EQ(ColorizerOf(browser), nullptr);
  EXPECT_EQ(Submenu(browser), nullptr);
}

}  // namespace
