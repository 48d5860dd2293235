// A code table shown as a tree in its browser, over engine tables through
// the test connection: the node pictures, clicks and keypad keys that send
// the tree's commands, the hierarchy view switched off, and the top level
// drawn without a dot when the table lacks the all-zero code.
#include "uiframework/forms/grids/grid_code_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/bus/bus.h"
#include "core/bus/event_list.h"
#include "platform/classes/actions.h"
#include "platform/widgets/menus.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/library_start.h"

namespace {

// КЛАСС: КОД (a code of 3 levels, unique), СБК (its sign), NAME (the
// meaningful text).
TSchemaDef* CodeSchema(const std::string& folder) {
  TSchemaDef* d = browsertest::BrowserSchema(folder);
  tpSchemaField* code = dbtest::AddSchemaField(d, new TpSchemaSpecField(d), "КОД", "", indCode, 3);
  tpSchemaField* sign = dbtest::AddSchemaField(d, new tpSchemaField(d), "СБК", "", indByte, 3);
  tpSchemaField* name = dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  TSubSchema* classes = dbtest::AddTable(d, "КЛАСС", "", kSubKindEngine);
  dbtest::Use(classes, code, kSfMain | kSfUnique);
  dbtest::Use(classes, sign, kSfKey | kSfCodeService);
  dbtest::Use(classes, name, kSfData | kSfIsMean);
  classes->PutModeOpen(7);
  return d;
}

// The commands the tree sent on the grid, as "event code".
struct SentCommands {
  explicit SentCommands(TMDBGrid* Grid) : grid(Grid) {
    for (std::string_view id : kIds) InstallEventHandler(grid, id, handler);
  }
  ~SentCommands() {
    for (std::string_view id : kIds) RemoveEventHandler(grid, id, handler);
  }
  static constexpr std::string_view kIds[] = {kEvCodeShowChildren, kEvCodeRemoveChildren,
                                              kEvCodeShowAllDescendants, kEvCodeShowLeafs,
                                              kEvCodeGoToOwner};
  static inline std::vector<std::string> sent;
  TMDBGrid* grid;
  const TComEventHandler handler = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<tEvent_CodeShowChildren*>(event.Data);
    sent.push_back(event.Info->Id() + " " + data->Code.GetAsString());
  });
};

class GridCodeView : public browsertest::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    TarqCommon_Registration(true);
    InstallCodeView(true);
    SentCommands::sent.clear();
  }
  void TearDown() override {
    InstallCodeView(false);
    BrowserTest::TearDown();
  }
  // The engine keeps the sign of each code itself.
  void Add(const std::string& Code, const std::string& Name) {
    tTabSelect* t = db.Table("КЛАСС");
    t->ClearDomain();
    tCodeValue code;
    code.SetAsString(Code);
    std::string bytes = code.GetAsRawString();
    bytes.resize(3, '\0');
    t->Record()->SetField(1, bytes.data());
    const std::string oem = os::AnsiToOem(Name);
    t->Record()->SetField(3, oem.c_str());
    t->AddDomain();
  }
  TCodeViewHandler* OpenTree() {
    Open(&connection, "КЛАСС");
    QCoreApplication::processEvents();
    browser->Grid()->Widget()->grab();  // the pictures get their size
    return GeTCodeViewHandler(browser->Grid());
  }
  // The node of each record in order.
  std::vector<tNodeKind> Nodes(TCodeViewHandler* Handler) {
    std::vector<tNodeKind> kinds;
    TDataSet* ds = browser->GetDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) kinds.push_back(Handler->NodeKind());
    return kinds;
  }
  // A left click on the node picture of grid row Row (from 0) in the name
  // column, for a code of Level levels.
  void ClickNode(TCodeViewHandler* Handler, int Row, int Level) {
    TMDBGrid* grid = browser->Grid();
    int column = 0;
    while (grid->Columns()->Items(column)->FieldName() != "NAME") ++column;
    const TRect cell = grid->CellRect(column + grid->IndicatorOffset(), Row + grid->TitleOffset());
    const int height = cell.Bottom - cell.Top;
    const int width = height * 2 / 3;
    const int x = cell.Left + (Level - Handler->LevelOffset()) * width + width / 2;
    const QPointF at(x, cell.Top + height / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->Widget()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->Widget(), &press);
  }
  void Key(char Text, bool Keypad) {
    const int key = Text == '+' ? Qt::Key_Plus : Text == '-' ? Qt::Key_Minus : Qt::Key_Asterisk;
    QKeyEvent press(QEvent::KeyPress, key, Keypad ? Qt::KeypadModifier : Qt::NoModifier,
                    QString(QChar(Text)));
    QApplication::sendEvent(browser->Grid()->Widget(), &press);
  }

  dbtest::EngineDb db{&CodeSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(GridCodeView, NodesClicksAndKeysSendTheTreeCommands) {
  Add("001", "Корпус А");
  Add("001.001", "Номер 101");
  Add("002", "Корпус Б");
  Add("002.001", "Номер 201");
  TCodeViewHandler* handler = OpenTree();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->LevelOffset(), 1);  // no all-zero code: the top level has no dot
  EXPECT_EQ(Nodes(handler),
            (std::vector<tNodeKind>{ChildrenExpanded, NoChildren, ChildrenExpanded, NoChildren}));
  TDataSet* ds = browser->GetDataSet();
  ds->First();
  QCoreApplication::processEvents();
  WindowShot(form.get(), "grid_code_view_tree.png");

  SentCommands commands(browser->Grid());
  ClickNode(handler, 1, 2);  // a box: nothing
  ClickNode(handler, 2, 1);  // "002": its children are removed
  EXPECT_EQ(ds->RecNo(), 3);
  Key('+', false);  // the main keyboard's: nothing
  Key('-', false);
  Key('+', true);  // the keypad's
  Key('*', true);
  EXPECT_EQ(SentCommands::sent,
            (std::vector<std::string>{"HEU5X1X5K 002.000.000", "62CZ1IZ2W 002.000.000",
                                      "DU78JQ0IW 002.000.000"}));

  // The owners alone: each, the last one too, shows a plus, and a click on
  // it asks for its children.
  AddDataSetRequest(ds, "3P44DUTPM-test",
                    CreateRequest(&connection, "КЛАСС", GetSelectStr("СБК", slGreat, 126)));
  RequeryDataSet(ds);
  QCoreApplication::processEvents();
  EXPECT_EQ(Nodes(handler), (std::vector<tNodeKind>{ChildrenHided, ChildrenHided}));
  browser->Grid()->Widget()->grab();
  SentCommands::sent.clear();
  ClickNode(handler, 1, 1);
  EXPECT_EQ(SentCommands::sent, std::vector<std::string>{"62CZ1IZ2W 002.000.000"});

  // The submenu's items show their keys; going to the owner sends it.
  auto* item = As<TMenuItem>(FindComponentByName(browser, "ItemShowChildren", true));
  EXPECT_EQ(item->Caption(), "Прямые наследники\t<+>");
  DeleteRequestEntry(GetIRequests(ds)->GetRequests(),
                     GetIRequests(ds)->GetRequests()->IndexOf("3P44DUTPM-test"));
  RequeryDataSet(ds);
  SentCommands::sent.clear();
  ds->First();
  ds->Next();
  // Not while the filter row, which the typed "+" opened, has the focus.
  auto* toOwner = As<TAction>(FindComponentByName(browser, "GoToAncestor", true));
  ASSERT_TRUE(browser->Grid()->GridFilter()->IsFilterFocused());
  EXPECT_FALSE(toOwner->Execute());
  browser->Grid()->GridFilter()->HideFilterAndSetFocus();
  toOwner->Execute();
  ds->First();
  toOwner->Execute();  // a top code
  EXPECT_EQ(SentCommands::sent, std::vector<std::string>{"8P5XQFIZS 001.000.000"});
}

TEST_F(GridCodeView, WithTheHierarchyViewOffOnlyThePopupCommandsWork) {
  Add("000", "Все");
  Add("001", "Корпус А");
  Add("001.001", "Номер 101");
  TCodeViewHandler* handler = OpenTree();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->LevelOffset(), 0);
  As<TAction>(FindComponentByName(browser, "HierarchyView", true))->Execute();
  EXPECT_TRUE(handler->Disabled());
  EXPECT_FALSE(As<TAction>(FindComponentByName(browser, "HierarchyView", true))->Checked());
  SentCommands commands(browser->Grid());
  browser->GetDataSet()->First();
  browser->GetDataSet()->Next();
  ClickNode(handler, 1, 1);
  Key('+', true);
  EXPECT_TRUE(SentCommands::sent.empty());
  As<TAction>(FindComponentByName(browser, "ShowLeafs", true))->Execute();
  EXPECT_EQ(SentCommands::sent, std::vector<std::string>{"BD02Q7608 001.000.000"});
}

TEST_F(GridCodeView, ATableThatIsNoCodeTableGetsNoTree) {
  Open(&connection, "REGCARDS");
  EXPECT_EQ(GeTCodeViewHandler(browser->Grid()), nullptr);
}

}  // namespace
