// List windows of tables: their size from the columns and the records
// within the work area, their caption and name in requests, their factory
// through a desktop file, and a picture of one over the demo database.
#include "uiframework/forms/browser/table_browser_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <filesystem>

#include "core/dates/sdate.h"
#include "descriptions/schema/kst_file.h"
#include "platform/classes/actions.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/demo_root.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/default_grid_layout.h"
#include "uiframework/forms/browser/sum_footer.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/requests/dataset_limits.h"
#include "uiframework/shell/desktop_file.h"

namespace {

using browsertest::AddCard;
using browsertest::BrowserSchema;
using browsertest::BrowserTest;

TTableBrowserForm* BrowserForm(TCustomForm* form) { return As<TTableBrowserForm>(form); }

// A grid layout of the fields, 80 pixels each.
TGridLayout* Columns(std::initializer_list<const char*> fields) {
  TGridLayout* layout = TGridLayout::CreateEmpty(nullptr);
  for (const char* field : fields) {
    // The item is constructed with the column collection as its owner, so the component count read
    // for its name on the next line already includes it and the names start at Item1.
    auto* item = new TColumnItem(layout->Columns());
    item->SetName("Item" + std::to_string(layout->Columns()->ComponentCount()));
    item->SetField(field);
    item->SetWidth(80);
  }
  return layout;
}

// Reads the columns the grid really shows, in their order, so a comparison with an expected vector
// fails on a wrong order as well as on a missing field.
std::vector<std::string> GridFields(TTableBrowser* browser) {
  std::vector<std::string> fields;
  for (int i = 0; i < browser->Grid()->Columns()->Count(); ++i)
    fields.push_back(browser->Grid()->Columns()->Items(i)->FieldName());
  return fields;
}

// Where a control stands in the form's picture.
QRect PlaceIn(TCustomForm* form, TControl* control) {
  // Maps the control's corner to form coordinates and then shrinks the rectangle by 2 pixels on
  // each side, which keeps the control's edge out of the check. A control at (10, 20) of 100 by 50
  // gives 96 by 46 pixels at (12, 22). mapTo needs the form's widget to be an ancestor of the
  // control's.
  const QPoint at = control->Widget()->mapTo(form->Widget(), QPoint(0, 0));
  return QRect(at, QSize(control->Width(), control->Height())).adjusted(2, 2, -2, -2);
}

class TableBrowserForms : public BrowserTest {
 protected:
  // The screen object is shared by the tests of the process, so a work area set by one test has to
  // be taken back here or it would size the windows of the next.
  void TearDown() override {
    Screen()->SetWorkAreaRect(nullptr);
    BrowserTest::TearDown();
  }
  void WorkArea(int32_t width, int32_t height) {
    const TRect area{0, 0, width, height};
    Screen()->SetWorkAreaRect(&area);
  }
  // The caller owns the form. Held in a local of the test body, it is destroyed before the
  // fixture's connection and database, which it uses.
  Owned<TTableBrowserForm> Build(const std::string& table, TOpenMode mode = omForceOpen) {
    return Owned<TTableBrowserForm>(
        BrowserForm(BuildTableBrowserForm(&connection, table, kLayoutKindView, mode)));
  }

  // The desktop's window of Factory, owned by `windows`.
  void MakeWindow(TTableBrowserFormFactory* factory, double scaleX) {
    // Does what the desktop does when it restores a window: the factory gets owner, parent,
    // connection and horizontal scale through the event. The vertical scale is left at the event's
    // default.
    TEvent_CreateDesktopWindow make;
    make.Owner = windows.get();
    make.Parent = host.get();
    make.Connection = &connection;
    make.ScaleX = scaleX;
    SendEvent(factory, kEvCreateDesktopWindow, &make);
  }

  // The order of these members matters: the connection is constructed from the database, and
  // destruction runs backwards, so windows owned by `windows` go before the connection they read
  // through.
  dbtest::EngineDb db{&BrowserSchema};
  TDBSelectConnection connection{db.db};
  Owned<TComponent> windows = MakeOwned<TComponent>(nullptr);
  Owned<TPanel> host = MakeOwned<TPanel>(nullptr);
};

// A package's own browser window (the substitution the program makes),
// which notes the width its columns need when the form sizes itself.
struct NotingForms {
  // Members are initialized before the constructor body runs, so `make` is ready here although it
  // is declared below. The destructor passes the same handler value to take the registration back.
  NotingForms() { InstallAppEventHandler(kEvCreateTableBrowserForm, make); }
  ~NotingForms() { RemoveAppEventHandler(kEvCreateTableBrowserForm, make); }
  // Static because the handlers are lambdas without captures and have no other place to write to.
  // It outlives the object, so a test clears it before building forms.
  static inline std::vector<int32_t> needed;
  const TComEventHandler make = ProcToEventHandler([](void*, TComEvent& event) {
    // Takes over the making of the form: it does the set-up itself, hands the form back in the
    // event's data and marks the event handled. The width is noted from the grid's own event,
    // which comes before the automatic sizing, with the browser passed as the handler's context.
    auto* data = static_cast<TEvent_CreateTableBrowserForm*>(event.Data);
    auto* form = new TTableBrowserForm(data->Owner);
    form->SetConnection(data->Connection);
    form->SetTableName(data->TableName);
    InstallEventHandler(form->Browser()->Grid(), kEvGridLayoutBeforeAutoSize,
                        ProcToEventHandler(form->Browser(), [](void* browser, TComEvent&) {
                          needed.push_back(CalcBrowserWidth(static_cast<TTableBrowser*>(browser)));
                        }));
    data->Form = form;
    event.Handled = true;
  });
};

TEST_F(TableBrowserForms, SizeFollowsColumnsAndRecordsWithinTheWorkArea) {
  NotingForms forms;
  NotingForms::needed.clear();
  // Large enough that neither form is cut, so the sizes below come from columns and records alone.
  WorkArea(3000, 2000);
  for (int32_t n = 1; n <= 30; ++n) AddCard(db, n);
  Owned<TTableBrowserForm> cards = Build("REGCARDS");
  Owned<TTableBrowserForm> stations = Build("stations");
  // Two forms give exactly two notes: each form sizes its columns once, and the notes stand in the
  // order the forms were built.
  ASSERT_EQ(NotingForms::needed.size(), 2u);
  EXPECT_EQ(cards->ClientWidth(), NotingForms::needed[0]);
  EXPECT_EQ(stations->ClientWidth(), NotingForms::needed[1]);
  for (TTableBrowserForm* form : {cards.get(), stations.get()})
    EXPECT_EQ(form->ClientHeight(), form->Browser()->CalcHeight()) << form->TableName();
  // 30 records show 26 rows, none 1.
  TMDBGrid* grid = cards->Browser()->Grid();
  // 26 rows less 1 row leaves 25, each as high as a row plus its grid line. The parts of the
  // height that both forms share cancel out in the subtraction.
  EXPECT_EQ(cards->ClientHeight() - stations->ClientHeight(),
            25 * (grid->DefaultRowHeight() + grid->GridLineWidth()));

  // Columns wider than the work area: exactly as wide; records taller:
  // down to the work area's bottom.
  WorkArea(300, 200);
  Owned<TTableBrowserForm> narrow = Build("REGCARDS");
  // Checks the premise first: if the columns needed 300 pixels or less, the width test below would
  // not show that the work area limits the form. The last note belongs to the form just built.
  ASSERT_GT(NotingForms::needed.back(), 300);
  EXPECT_EQ(narrow->Width(), 300);
  // The height is checked together with the top, since a form placed lower has less room: at top
  // 50 it may be at most 150 high.
  EXPECT_LE(narrow->Top() + narrow->Height(), 200);
  EXPECT_GT(narrow->Height(), 0);
}

TEST_F(TableBrowserForms, CaptionNamesTheWindowAndItsRequestsAndAFailureLeavesNoWindow) {
  // With omNone the form is set up completely, caption and layout kind included, while its dataset
  // stays closed.
  Owned<TTableBrowserForm> form = Build("REGCARDS", omNone);
  EXPECT_EQ(form->Caption(), "Регистрационные карты");
  EXPECT_FALSE(form->Browser()->GetDataSet()->Active());
  EXPECT_EQ(VarToStr(form->Browser()->get_Attr(kLayoutKindAttr)), kLayoutKindView);
  // Requests ask the data source for the name of a list by this event, so the question goes there
  // and not to the form.
  tEvent_DataSource_GetNameInRequests name;
  SendEvent(form->Browser()->DataSource(), kEvDataSourceGetNameInRequests, &name);
  EXPECT_EQ(name.Name, "Регистрационные карты");

  // The application owns this form, but the test still holds and frees it, so it does not stay
  // among the screen's forms and upset later counts.
  Owned<TCustomForm> modal(BuildModalTableBrowserForm(&connection, "stations", kLayoutKindChoice,
                                                      omForceOpen, CloserModes({cmKeyboard})));
  EXPECT_EQ(modal->Owner(), Application());
  EXPECT_TRUE(BrowserForm(modal.get())->Browser()->GetDataSet()->Active());

  // A table the schema lacks: no default layout, and no window left.
  const int forms = Screen()->FormCount();
  // The count taken just before is compared after the exception: a form created and then abandoned
  // halfway would leave it one higher.
  EXPECT_THROW(Build("NOSUCH"), Exception);
  EXPECT_EQ(Screen()->FormCount(), forms);
}

TEST_F(TableBrowserForms, FactoryMakesTheWindowOnceWithItsColumnsAndRequests) {
  for (int32_t n = 1; n <= 3; ++n) AddCard(db, n);
  // This window is the source: its bounds, requests and columns are what the factory has to carry
  // through the file to the window made later.
  Owned<TTableBrowserForm> form = Build("REGCARDS");
  form->SetBounds(30, 40, 500, 300);
  TDataSet* dataSet = form->Browser()->GetDataSet();
  AddReqStr(dataSet, "UserRequest", GetSelectStr("КОМНАТА", slGreat, 102));
  // A request under another name, there to show that it is not stored; the made window is expected
  // to have UserRequest alone.
  AddReqStr(dataSet, "OtherRequest", GetSelectStr("КОМНАТА", slGreat, 101));
  SetGridLayout(form->Browser(), Columns({"ИМЯ", "КОМНАТА"}));

  auto desktop = MakeOwned<TDesktopFactory>();
  TEvent_CreateWindowFactory ask{desktop.get()};
  SendEvent(form.get(), kEvCreateWindowFactory, &ask);
  ASSERT_TRUE(ask.Result);
  // The desktop makes the whole trip: factory to binary, binary to the file's form, back to
  // binary, and from that to a new factory tree. A property lost in any of these steps shows in
  // the checks below.
  std::string binary = DesktopFactoryToBinary(desktop.get());
  TMemoryStream in;
  in.WriteBuffer(binary.data(), int32_t(binary.size()));
  // Writing leaves the position at the end of the stream, so it has to go back to 0 before the
  // conversion reads.
  in.SetPosition(0);
  std::string back = DesktopFileToBinary(DesktopBinaryToFile(in));
  TMemoryStream stored;
  stored.WriteBuffer(back.data(), int32_t(back.size()));
  stored.SetPosition(0);
  Owned<TDesktopFactory> read(DesktopFactoryFromBinary(stored));
  ASSERT_EQ(read->ComponentCount(), 1);
  auto* factory = As<TTableBrowserFormFactory>(read->Components(0));
  ASSERT_NE(factory, nullptr);
  EXPECT_TRUE(factory->HierarchyView());
  ASSERT_NE(factory->GetForm(), nullptr);
  ASSERT_NE(factory->GridLayout(), nullptr);

  MakeWindow(factory, 2.0);
  // The second event must find the window already made: the owner is expected to hold one
  // component, not two.
  MakeWindow(factory, 2.0);
  ASSERT_EQ(windows->ComponentCount(), 1);
  auto* window = As<TTableBrowserForm>(windows->Components(0));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Caption(), "Регистрационные карты");
  // The stored left edge of 30 and width of 500 are multiplied by the scale 2.0, giving 60 and
  // 1000.
  EXPECT_EQ(window->Left(), 60);
  EXPECT_EQ(window->Width(), 1000);
  TDataSet* made = window->Browser()->GetDataSet();
  TStringList* requests = GetIRequests(made)->GetRequests();
  ASSERT_EQ(requests->Count(), 1);
  EXPECT_EQ(requests->Get(0), "UserRequest");
  made->Open();
  // Three cards are in the table and one has a room above 102. A window that lost the request
  // would show 3.
  EXPECT_EQ(made->RecordCount(), 1) << "the stored request narrows it";
  EXPECT_EQ(GridFields(window->Browser()), (std::vector<std::string>{"ИМЯ", "КОМНАТА"}));
}

// A desktop saved without columns (as a desktop written by a program is)
// shows the table's default columns with their descriptions as titles, not
// the bare fields of the dataset.
TEST_F(TableBrowserForms, DesktopWithoutColumnsShowsTheDefaultOnes) {
  AddCard(db, 1);
  TDesktopFactory desktop;
  // Owned by the desktop factory on the stack, which frees it. No grid layout is set on it, and
  // that is the case under test.
  auto* saved = new TTableBrowserFormFactory(&desktop);
  saved->SetName("CardsBrowser");
  saved->SetTableName("REGCARDS");
  saved->SetWidth(900);
  saved->SetHeight(400);
  std::string binary = DesktopFactoryToBinary(&desktop);
  TMemoryStream stored;
  stored.WriteBuffer(binary.data(), int32_t(binary.size()));
  stored.SetPosition(0);
  Owned<TDesktopFactory> read(DesktopFactoryFromBinary(stored));
  auto* factory = As<TTableBrowserFormFactory>(read->Components(0));
  ASSERT_NE(factory, nullptr);
  // Confirms the premise that reading makes up no layout of its own, so the columns found later
  // must come from the table's defaults.
  ASSERT_EQ(factory->GridLayout(), nullptr);

  MakeWindow(factory, 1.0);
  auto* window = As<TTableBrowserForm>(windows->Components(0));
  ASSERT_NE(window, nullptr);
  window->Browser()->GetDataSet()->Open();

  Owned<TGridLayout> expected(GetDefaultGridLayout(&connection, "REGCARDS", false));
  std::vector<std::string> fields, titles, captions;
  for (TColumnItem* item : expected->Columns()->Items()) {
    fields.push_back(item->Field());
    captions.push_back(item->Caption());
  }
  TDBGridColumns* columns = window->Browser()->Grid()->Columns();
  for (int c = 0; c < columns->Count(); ++c) titles.push_back(columns->Items(c)->Title()->Caption());
  // Fields and titles are compared as whole lists in layout order. The fields alone would not tell
  // the default layout from bare columns that happen to have the same fields.
  EXPECT_EQ(GridFields(window->Browser()), fields);
  EXPECT_EQ(titles, captions);
}

// The database services' sums, fixed for the picture.
void AnswerSums(void*, TComEvent& event) {
  // Iterates by reference because the answer is written into the event's own list. The figure
  // agrees with the nights entered by the picture test: 3 + 7 + 1 + 14 + 2 = 27.
  for (TFieldSum& sum : static_cast<TEvent_TableBrowser_CalcSumFields*>(event.Data)->Fields)
    sum.Sum = "27";
  event.Handled = true;
}

TEST_F(TableBrowserForms, PictureOfTheStaysOfTheDemoDatabase) {
  dbtest::EngineDb demo{&DemoSchema};
  const int32_t nights[] = {3, 7, 1, 14, 2};
  for (int i = 0; i < 5; ++i) {
    // Puts the arrivals three days apart: i from 0 to 4 gives the days 1, 4, 7, 10 and 13.
    const SDate day = DMYtoDate(1 + 3 * i, 3, 2026);
    dbtest::EngineDb::Add(demo.Table("VISITS"), {{"НОЧЕЙ", nights[i]}}, {}, {{"ДАТАПРИБ", day}});
  }
  // Declared before the form, so that the form is destroyed first and never outlives the
  // connection it reads through.
  TDBSelectConnection demoConnection{demo.db};
  WorkArea(1200, 900);
  Owned<TCustomForm> form(
      BuildTableBrowserForm(&demoConnection, "VISITS", kLayoutKindView, omForceOpen));
  TTableBrowser* browser = BrowserForm(form.get())->Browser();
  // Has to be installed before the command runs, because the command asks for the sums by this
  // event while it executes.
  InstallEventHandler(browser, kEvTableBrowserCalcSumFields, ProcToEventHandler(&AnswerSums));
  browser->Action(tbcRecordCalcSum)->Execute();
  form->Show();
  // Lets Qt deliver the pending show, layout and paint events, so that the grab below takes a
  // laid-out window.
  QCoreApplication::processEvents();

  TempDir dir;
  QImage image = form->Widget()->grab().toImage();
  const std::string path = dir.path() + "/table_browser_form.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  EXPECT_EQ(form->Caption(), "Проживание");
  EXPECT_TRUE(Inked(image, PlaceIn(form.get(), browser->Grid())));
  EXPECT_TRUE(Inked(image, PlaceIn(form.get(), browser->BottomPanel())));
  if (getenv("KALO_KEEP_TEST_FILES") != nullptr) std::printf("picture: %s\n", path.c_str());
}

}  // namespace
