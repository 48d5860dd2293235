// The table browser over engine tables: its commands' states, the row
// command and its refresh, plug-ins per table, the height it asks for,
// and the stored frame's parts.
#include "uiframework/forms/browser/table_browser.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/actions.h"
#include "platform/classes/component_state.h"
#include "platform/classes/lists.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/browser_record_count.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/requests/req_tree_form.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

using browsertest::AddCard;
using browsertest::BrowserSchema;
using browsertest::BrowserTest;

// Counts the row commands that reach the application and performs none.
struct SentCommands {
  // Registered for the whole application, and marking the event handled keeps the command from
  // being carried out, so no card opens while the object lives.
  SentCommands() { InstallAppEventHandler(kEvPerformBrowserRowCommand, handler); }
  ~SentCommands() { RemoveAppEventHandler(kEvPerformBrowserRowCommand, handler); }
  // Static since the handler captures nothing. It keeps its contents between objects, hence the
  // clear in each test that uses it.
  static inline std::vector<TRowCommand> sent;
  const TComEventHandler handler = ProcToEventHandler([](void*, TComEvent& event) {
    sent.push_back(static_cast<TEvent_TableBrowser_RowCommand*>(event.Data)->Command);
    event.Handled = true;
  });
};

bool Enabled(TTableBrowser* Browser, TTableBrowserCommand Command) {
  // The enabled state is worked out by the action's update. Without this call the test would read
  // the state left by an earlier update, perhaps from before the list changed.
  Browser->Action(Command)->Update();
  return Browser->Action(Command)->Enabled();
}

class TableBrowser : public BrowserTest {
 protected:
  dbtest::EngineDb db{&BrowserSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(TableBrowser, TheStoredFrameGivesItsPartsAndTheTwentyThreeCommands) {
  // Open, like `form`, `browser`, `card` and `shown` in these tests, comes from the fixture's base
  // class.
  Open(&connection, "REGCARDS");
  EXPECT_TRUE(browser->Grid()->Visible()) << "shown once the dataset opened";
  EXPECT_EQ(browser->Menu(), browser->PopupMenu());
  for (int i = 0; i < kTableBrowserCommandCount; ++i) {
    // Relies on the command names standing in the same order as the command enumeration: the index
    // picks both the component's name and the action it must be.
    const std::string name = "Action_" + std::string(kTableBrowserCommandNames[i]);
    EXPECT_EQ(FindComponentByName(browser, name, true),
              browser->Action(static_cast<TTableBrowserCommand>(i)))
        << name;
  }
  EXPECT_EQ(browser->Action(tbcRecordChange)->Caption(), "Изменить...");
  EXPECT_NE(FindComponentByName(browser, "TBXItem_Selection_HideRecord", true), nullptr);
  EXPECT_EQ(As<TSAction>(browser->Action(tbcCopyToClipboard))->ID(),
            "{CCB42202-81C2-489D-A744-DDA8E6E5616A}");
  // Two browsers side by side on one form.
  auto* second = new TTableBrowser(form.get());
  // Both browsers have the same owner and the same part names inside, so each must find its own
  // grid and not its neighbour's.
  EXPECT_NE(second->Grid(), browser->Grid());
}

TEST_F(TableBrowser, AnEmptyListDisablesTheRecordCommandsAndSendsNoneOfThem) {
  Open(&connection, "stations");
  ASSERT_TRUE(browser->GetDataSet()->IsEmpty());
  for (TTableBrowserCommand command :
       {tbcRecordChange, tbcRecordView, tbcRecordDelete, tbcRecordCopy, tbcRecordCalcSum,
        tbcRecordEditField, tbcSelectionHideRecord})
    EXPECT_FALSE(Enabled(browser, command)) << kTableBrowserCommandNames[command];
  // Adding needs no current record, so it stays enabled on an empty list.
  EXPECT_TRUE(Enabled(browser, tbcRecordAdd));

  SentCommands commands;
  SentCommands::sent.clear();
  for (TRowCommand command : {ROW_MODIFY, ROW_DELETE, ROW_VIEW, ROW_INSERT, ROW_DOUBLE})
    browser->SendRecordCommand(command);
  // Of the five commands sent, modify, delete and view need a record and are dropped. Insert and
  // double click go out, in the order they were sent.
  EXPECT_EQ(SentCommands::sent, (std::vector<TRowCommand>{ROW_INSERT, ROW_DOUBLE}));

  // A record another station added meanwhile is no record deleted: the
  // command goes out, with no message.
  Open(&connection, "REGCARDS");
  EXPECT_TRUE(browser->GetDataSet()->IsEmpty());
  // Written to the database behind the browser's back: the open list was read while the table was
  // empty and does not know this record yet.
  AddCard(db, 1);
  SentCommands::sent.clear();
  browser->SendRecordCommand(ROW_INSERT);
  EXPECT_EQ(SentCommands::sent, std::vector<TRowCommand>{ROW_INSERT});
  EXPECT_TRUE(shown.empty());
  // With records the commands come back.
  EXPECT_TRUE(Enabled(browser, tbcRecordChange));
  // The test itself does not reread the list, so the enabled state also shows that sending the
  // command brought the new record in.
  EXPECT_TRUE(Enabled(browser, tbcRecordCalcSum));
}

// A plug-in that counts its kind; it notes how many others lived when it
// was made.
class CountingPlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(CountingPlugIn, TTableBrowserPlugIn)
 public:
  explicit CountingPlugIn(TTableBrowserConnector* Connector) : TTableBrowserPlugIn(Connector) {
    // Noted before the counter is raised, so the plug-in does not count itself. If a new one were
    // made while the old still lived, the note would be 1 and not 0.
    aliveAtBirth.push_back(alive);
    tables.push_back(Connector->Browser->TableName());
    ++alive;
  }
  static inline int alive = 0;
  static inline std::vector<int> aliveAtBirth;
  static inline std::vector<std::string> tables;

 protected:
  // Protected, so that code outside the class family cannot delete a plug-in directly. Its life is
  // tied to the connector it was made with.
  ~CountingPlugIn() override { --alive; }
};

void AttachCountingPlugIn(void*, TComEvent& event) {
  // The pointer is not kept here: the connector passed to the constructor ties the plug-in to the
  // browser, which the test proves by destroying the form.
  new CountingPlugIn(static_cast<TEvent_TableBrowser_Prepare*>(event.Data)->Connector);
}

TEST_F(TableBrowser, PlugInsLiveUntilTheBrowserOpensAnotherTable) {
  const TComEventHandler attach = ProcToEventHandler(&AttachCountingPlugIn);
  // In place before the first Open, as the prepare event comes while the table is being opened.
  InstallAppEventHandler(kEvTableBrowserPrepare, attach);
  CountingPlugIn::aliveAtBirth.clear();
  CountingPlugIn::tables.clear();
  Open(&connection, "REGCARDS");
  EXPECT_EQ(CountingPlugIn::alive, 1);
  // Closing and reopening the same table must not prepare the browser again, so the list of tables
  // keeps its one entry.
  browser->GetDataSet()->Close();
  browser->GetDataSet()->Open();
  EXPECT_EQ(CountingPlugIn::tables, std::vector<std::string>{"REGCARDS"}) << "the same table";

  browser->SetTableName("stations");
  browser->GetDataSet()->Open();
  EXPECT_EQ(CountingPlugIn::tables, (std::vector<std::string>{"REGCARDS", "stations"}));
  EXPECT_EQ(CountingPlugIn::aliveAtBirth, (std::vector<int>{0, 0})) << "the old went first";
  // Two plug-ins were made in all and one is alive, so the one for REGCARDS is gone.
  EXPECT_EQ(CountingPlugIn::alive, 1);
  TTableBrowserConnector* connector = nullptr;
  EXPECT_TRUE(TryGetConnector(browser, connector));
  // Destroying the form destroys the browser in it, and the live count falls from 1 to 0.
  form.reset();
  EXPECT_EQ(CountingPlugIn::alive, 0) << "they die with the browser";
  // The registration belongs to the application, not to the browser, and would otherwise attach
  // plug-ins in the tests that follow.
  RemoveAppEventHandler(kEvTableBrowserPrepare, attach);
}

TEST_F(TableBrowser, TheHeightCountsOneToTwentySixRows) {
  for (int32_t n = 1; n <= 30; ++n) AddCard(db, n);
  Open(&connection, "REGCARDS");
  const int32_t full = browser->CalcHeight();
  const int32_t row = browser->Grid()->DefaultRowHeight() + browser->Grid()->GridLineWidth();
  Open(&connection, "stations");
  const int32_t empty = browser->CalcHeight();
  // 30 records count as 26 rows and an empty list as 1, so 25 rows lie between the two heights.
  EXPECT_EQ(full - empty, 25 * row);
  // What runs before the default adds to it (controls attached under it).
  const TComEventHandler more = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_TableBrowser_CalcHeight*>(event.Data)->Height += 30;
  });
  // This handler adds its 30 pixels without marking the event handled, so the default calculation
  // still runs and both parts are in the result.
  InstallEventHandler(browser, kEvTableBrowserCalcHeight, more);
  EXPECT_EQ(browser->CalcHeight(), empty + 30);
  // A control added to the bottom panel makes it as high as itself.
  const int32_t bottom = browser->BottomPanel()->Height();
  auto* extra = new TPanel(browser);
  extra->SetHeight(30);
  AddTableBrowserBottomControl(browser, extra);
  EXPECT_EQ(extra->Parent(), browser->BottomPanel());
  EXPECT_EQ(extra->Align(), alBottom);
  EXPECT_EQ(browser->BottomPanel()->ClientHeight(), 30);
  // The first 30 comes from the handler above. The second is the panel's new height, which
  // replaces its old one. With an old height of 20, the result would be 40 above `empty`.
  EXPECT_EQ(browser->CalcHeight(), empty + 30 + 30 - bottom);
  browser->HideBottomPanel();
  // A hidden panel counts for nothing, and its original height was part of `empty`, so it is
  // subtracted. With an old height of 20, the result would be 10 above `empty`.
  EXPECT_EQ(browser->CalcHeight(), empty + 30 - bottom);
}

TEST_F(TableBrowser, AddingOpensTheCardAndTheNewRecordAppearsAfterPosting) {
  AddCard(db, 1);
  Open(&connection, "REGCARDS");
  ASSERT_EQ(browser->GetDataSet()->RecordCount(), 1);
  // Arranged before the command runs, because Execute does not return until the card is closed.
  // The steps inside fill in the new record and confirm it.
  Soon([&] {
    auto* change = As<tDataChangeForm>(card);
    ASSERT_NE(change, nullptr);
    change->MainDataSet()->FieldByName("ФАМИЛИЯ")->SetAsString("Новиков");
    change->MainDataSet()->FieldByName("КОМНАТА")->SetAsInteger(205);
    change->SetModalResult(mrOk);
  });
  browser->Action(tbcRecordAdd)->Execute();
  // The list is not reread by the test: the command itself has to bring in the posted record.
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 2);
  bool found = false;
  TDataSet* list = browser->GetDataSet();
  // Looks through the whole list, since the place of the new record depends on the list's order.
  for (list->First(); !list->Eof(); list->Next())
    found = found || list->FieldByName("КОМНАТА")->AsInteger() == 205;
  EXPECT_TRUE(found);
}

TEST_F(TableBrowser, AReadOnlyBrowserOpensAViewCardOnDoubleClick) {
  AddCard(db, 1);
  Open(&connection, "REGCARDS");
  browser->SetReadOnly(true);
  // The grey font is how a read-only browser shows its state; the end of the test checks that it
  // goes away again.
  EXPECT_EQ(browser->Grid()->Font()->Color(), clGray);
  bool view = false;
  Soon([&] {
    // Notes the kind of card before closing it. If no card opened, `card` is null, `view` stays
    // false and the expectation after the double click fails.
    view = As<tViewForm>(card) != nullptr;
    if (card != nullptr) card->SetModalResult(mrCancel);
  });
  browser->Grid()->DblClick();
  EXPECT_TRUE(view);
  // Other commands are left to other handlers: nothing happens here.
  const int forms = Screen()->FormCount();
  browser->SendRecordCommand(ROW_INSERT);
  // An insert in a read-only browser must open no card, so the number of forms stays as it was
  // just before.
  EXPECT_EQ(Screen()->FormCount(), forms);
  browser->SetReadOnly(false);
  EXPECT_NE(browser->Grid()->Font()->Color(), clGray);
}

// The request designer's stand-in: it sets the request to Limits (empty:
// a request that restricts nothing) and confirms.
struct Designer {
  // The handler is registered with this object as its context, and the destructor names the same
  // pair to remove it. The object must therefore stay at its address while it is registered.
  explicit Designer(TCustomConnection* Connection) : connection(Connection) {
    InstallAppEventHandler(kEvExecReqForm, ProcToEventHandler(this, &Edit));
  }
  ~Designer() { RemoveAppEventHandler(kEvExecReqForm, ProcToEventHandler(this, &Edit)); }
  static void Edit(void* self, TComEvent& event) {
    auto* designer = static_cast<Designer*>(self);
    auto* data = static_cast<TEvent_ExecReqForm*>(event.Data);
    EXPECT_EQ(data->Mode, 111);
    EXPECT_NE(data->Request, nullptr) << "a copy, or a new request";
    // The request that comes with the event belongs to the handler, which frees it before putting
    // its own in place. The caller gets the replacement through the same field.
    FreeObject(data->Request);
    data->Request = CreateRequest(designer->connection, "REGCARDS", designer->limits);
    // Stands for the user's confirmation: the browser takes over the request only because of it.
    data->Result = true;
    event.Handled = true;
  }
  TCustomConnection* connection;
  std::string limits;
};

// Gives the card numbers in list order and leaves the cursor behind the last record, so a caller
// that needs a current record has to move it again.
std::vector<int32_t> Cards(TDataSet* List) {
  std::vector<int32_t> cards;
  for (List->First(); !List->Eof(); List->Next())
    cards.push_back(List->FieldByName("НОМЕР")->AsInteger());
  return cards;
}

TEST_F(TableBrowser, TheUsersSelectionIsTemporaryAndTheFullSelectionComesBack) {
  for (int32_t n : {1, 2, 3}) AddCard(db, n);
  Open(&connection, "REGCARDS");
  TDataSet* list = browser->GetDataSet();
  // A request that is not the user's temporary selection. It leaves out card 1, so the full list
  // under it is cards 2 and 3.
  AddReqStr(list, "Постоянный", GetSelectStr("КОМНАТА", slGreatEqual, 102));
  TStringList* requests = GetIRequests(list)->GetRequests();
  InstallRequestDesigner(false);  // the library's own designer answers otherwise
  EXPECT_FALSE(Enabled(browser, tbcSelectionDoSelect)) << "no designer yet";
  // The installation is shared by the whole process, so it is put back for the steps below and for
  // later tests.
  InstallRequestDesigner(true);

  Designer designer(&connection);
  EXPECT_TRUE(Enabled(browser, tbcSelectionDoSelect));
  designer.limits = GetSelectStr("НОМЕР", slEqual, 3);
  browser->Action(tbcSelectionDoSelect)->Execute();
  RequeryDataSet(list);
  // Both requests apply together: the room request leaves 2 and 3, and the selection narrows that
  // to 3.
  EXPECT_EQ(Cards(list), std::vector<int32_t>{3});
  EXPECT_GE(requests->IndexOf(kUserSelectionRequest), 0);

  // An empty selection is no selection.
  designer.limits = "";
  browser->Action(tbcSelectionDoSelect)->Execute();
  // A negative index means the name is not in the list: the selection set in the step before has
  // been removed, not kept as an empty one.
  EXPECT_LT(requests->IndexOf(kUserSelectionRequest), 0);

  designer.limits = GetSelectStr("НОМЕР", slEqual, 2);
  browser->Action(tbcSelectionDoSelect)->Execute();
  // Requery here means going back to the full selection: it drops the temporary request and reads
  // the list again, so card 3, hidden by the selection of card 2, returns.
  browser->Action(tbcSelectionRequery)->Execute();
  EXPECT_LT(requests->IndexOf(kUserSelectionRequest), 0);
  EXPECT_GE(requests->IndexOf("Постоянный"), 0) << "only the temporary ones go";
  EXPECT_EQ(Cards(list), (std::vector<int32_t>{2, 3}));
}

TEST_F(TableBrowser, ConfirmedParametersOfTheUserRequestRereadTheList) {
  AddCard(db, 1);
  Open(&connection, "REGCARDS");
  auto* list = As<TDBTableDataSet>(browser->GetDataSet());
  // Static, as are the count of questions below, because the replacement procedure is a plain
  // function pointer and its lambda can capture nothing.
  static bool confirm = false;
  static int asked = 0;
  // The procedure is a global of the program. It is kept here and put back at the end, so that
  // later tests do not get the scripted answer.
  const TEnterUserParamProc saved = EnterUserParamProc;
  EnterUserParamProc = [](TCustomConnection*, tIARecord*) {
    ++asked;
    return confirm;
  };
  // The base for counting rereads: a cancelled question must leave this number alone, a confirmed
  // one must raise it by exactly one.
  int reads = list->Reads;
  browser->Action(tbcChangeParameters)->Execute();
  EXPECT_EQ(asked, 0) << "no such request: nothing to ask";
  AddReqStr(list, kUserRequestName, GetSelectStr("НОМЕР", slEqual, 1));
  browser->Action(tbcChangeParameters)->Execute();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(list->Reads, reads) << "cancelled";
  confirm = true;
  browser->Action(tbcChangeParameters)->Execute();
  // The only difference from the cancelled run is the answer, so the one extra read comes from the
  // confirmation.
  EXPECT_EQ(list->Reads, reads + 1);
  EnterUserParamProc = saved;
}

TEST_F(TableBrowser, TheIdleRefreshMarksTheDataSetWhileItRunsAlsoWhenItFails) {
  AddCard(db, 1);
  Open(&connection, "REGCARDS");
  TDataSet* list = browser->GetDataSet();
  static std::vector<std::string> marks;
  static bool fail = false;
  marks.clear();
  // Runs on each data event of the dataset, notes the mark as it stands at that moment and, when
  // told to, throws from the middle of the refresh.
  const TComEventHandler note = ProcToEventHandler([](void*, TComEvent& event) {
    marks.push_back(VarToStr(EventObject(event)->get_Attr(kIdleRefreshingAttr)));
    if (fail) throw EError("Таблица занята");
  });
  InstallEventHandler(list, kEvDataEvent, note);
  // Added after the list was read, so the refresh has something to find: the count goes from 1 to
  // 2.
  AddCard(db, 2);
  browser->DoIdleRefresh();
  ASSERT_FALSE(marks.empty());
  // The first event of the refresh must already see the mark, so it has to be set before any
  // rereading begins.
  EXPECT_EQ(marks.front(), VarToStr(Variant(true)));
  EXPECT_EQ(list->RecordCount(), 2) << "the other station's record";
  fail = true;
  // The error raised inside the refresh must reach the caller and not be swallowed.
  EXPECT_THROW(browser->DoIdleRefresh(), EError);
  fail = false;
  RemoveEventHandler(list, kEvDataEvent, note);
  // Read after the failed refresh: the mark has to be cleared on the way out of an exception too,
  // or the dataset would look as if it were still refreshing.
  EXPECT_EQ(VarToStr(list->get_Attr(kIdleRefreshingAttr)), VarToStr(Variant(false)));
}

// Answers the line-number dialog with Text once it shows.
void AnswerLine(const std::string& Text) {
  // A timer of zero fires when an event loop next runs, which here is the dialog's own, so this
  // must be called before the command that opens the dialog. The text is captured by value because
  // the function has returned by then.
  QTimer::singleShot(0, [Text] {
    for (int i = 0; i < Screen()->FormCount(); ++i) {
      TCustomForm* dialog = Screen()->Forms(i);
      // Passes over the forms that are not modal, such as the one holding the browser, and so
      // finds the dialog without knowing its name.
      if (!dialog->Modal()) continue;
      As<TEdit>(FindComponentByName(dialog, "Line", false))->SetText(Text);
      dialog->SetModalResult(mrOk);
    }
  });
}

TEST_F(TableBrowser, GoingToALineStaysWithinTheRecords) {
  for (int32_t n = 1; n <= 5; ++n) AddCard(db, n);
  Open(&connection, "REGCARDS");
  TDataSet* list = browser->GetDataSet();
  // A number inside the list is taken as it is, 99 stops at the last of the 5 records and 0 at the
  // first.
  for (auto [typed, line] : {std::pair{"3", 3}, {"99", 5}, {"0", 1}}) {
    AnswerLine(typed);
    browser->Action(tbcGotoLine)->Execute();
    EXPECT_EQ(list->RecNo(), line) << typed;
  }
}

// The test connection's datasets that count their records on request.
class TCountingDataSet : public TDBTableDataSet, public INeedCalcRecordCount {
  KALO_CLASS(TCountingDataSet, TDBTableDataSet)
 public:
  using TDBTableDataSet::TDBTableDataSet;
  // Answers for the counting interface, by which the browser recognizes such a dataset, and leaves
  // other requests to the base class.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (iid == INeedCalcRecordCount::IID)
      return QueryInterfaceOf<INeedCalcRecordCount>(this, iid, out);
    return TDBTableDataSet::QueryInterface(iid, out);
  }
  // Minus one means there is no reference counting: the dataset's owner decides when it dies, not
  // the interface pointers handed out.
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  // Notes each call and marks the count as exact, which the idle-time check relies on.
  void CalcTotalRecordCount() override {
    ++counted;
    calculated = true;
  }
  int GetTotalRecordCount() override { return RecordCount(); }
  bool GetTotalRecordCountCalculated() override { return calculated; }
  int counted = 0;
  bool calculated = false;
};

class TCountingConnection : public TDBSelectConnection {
  KALO_CLASS(TCountingConnection, TDBSelectConnection)
 public:
  using TDBSelectConnection::TDBSelectConnection;
  // The browser takes its dataset from the connection, so overriding this is enough to put the
  // counting kind under it. The connection has to be set, since the dataset reads through it.
  TDataSet* CreateDataSet(TComponent* Owner, bool) override {
    auto* ds = new TCountingDataSet(Owner);
    ds->SetDBConnection(this);
    return ds;
  }
};

class CountingBrowser : public BrowserTest {
 protected:
  dbtest::EngineDb db{&BrowserSchema};
  // Both connections are over the same database, so the two openings in the test differ only in
  // the kind of dataset.
  TDBSelectConnection plain{db.db};
  TCountingConnection counting{db.db};
};

TEST_F(CountingBrowser, ADataSetThatCountsOnRequestGetsTheCountCommand) {
  AddCard(db, 1);
  Open(&plain, "REGCARDS");
  // A dataset without the interface gets no counting frame, which makes its presence after the
  // second opening a result of the dataset's kind.
  EXPECT_EQ(TryFindComponentByName(browser, kRecordCountFrameName, false), nullptr);

  Open(&counting, "REGCARDS");
  auto* list = As<TCountingDataSet>(browser->GetDataSet());
  ASSERT_NE(TryFindComponentByName(browser, kRecordCountFrameName, false), nullptr);
  auto* hide = As<TMenuItem>(FindComponentByName(browser, "TBXItem_Selection_HideRecord", true));
  TMenuItem* menu = hide->Parent();
  const int at = menu->IndexOf(hide);
  // The item looked at next stands at `at - 1`, so the menu needs at least one item before the one
  // for hiding a record.
  ASSERT_GT(at, 0);
  TMenuItem* item = menu->Items(at - 1);
  ASSERT_NE(item->Action(), nullptr) << "joined just before";
  EXPECT_EQ(item->Action()->Name(), "Action_CalcRecordCount");
  EXPECT_EQ(item->Caption(), "Подсчет количества записей");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
  // Sent straight to the grid's widget and handled before the call returns, so the event may live
  // on the stack and the count can be checked at once.
  QCoreApplication::sendEvent(browser->Grid()->Widget(), &press);
  // Exactly one count, made by the key press: opening the list did not count on its own.
  EXPECT_EQ(list->counted, 1);
  // At idle time only while the count is not exact.
  browser->IdleCalcRecordCount();
  EXPECT_EQ(list->counted, 1);
  // Puts the dataset back to an inexact count, so the next idle call has work to do and raises the
  // number to 2.
  list->calculated = false;
  browser->IdleCalcRecordCount();
  EXPECT_EQ(list->counted, 2);
}

TEST_F(TableBrowser, ActiveWhileLoadingOpensInLoadedOnceTheConnectionIsConnected) {
  AddCard(db, 1);
  // Built by hand, not through Open, because the browser must pass through the loading state as it
  // does when read from a stored form.
  form = MakeOwned<TForm>();
  browser = new TTableBrowser(form.get());
  // While this state is set, activating is only remembered. It also lets the connection and table
  // name be given after the activation, in whatever order a stored form has them.
  browser->SetComponentState(csLoading, true);
  browser->SetActive(true);
  browser->SetConnection(&connection);
  browser->SetTableName("REGCARDS");
  browser->SetComponentState(csLoading, false);
  browser->Loaded();
  // Opening is left to idle time, so the idle manager gets a few turns before the test concludes
  // that nothing opened.
  for (int turn = 0; turn < 3; ++turn) GetIdleManager(nullptr)->Perform();
  EXPECT_FALSE(browser->GetDataSet()->Active()) << "the connection is not connected";
  connection.Open();
  // Loaded is called again now that the connection is open; this time the remembered activation
  // can take effect.
  browser->Loaded();
  for (int turn = 0; turn < 3 && !browser->GetDataSet()->Active(); ++turn)
    GetIdleManager(nullptr)->Perform();
  EXPECT_TRUE(browser->GetDataSet()->Active());
}

// Deletes registration card 1 as another station.
int DeleteFirstCard(const std::string& root, ChildProcess& self) {
  // Runs in the child process under a station name of its own. The database is opened before
  // readiness is reported, so after the release only the deletion remains.
  dbtest::EngineDb other(root, "ST2", false, &BrowserSchema);
  self.Ready();
  // Waits until the parent has read its list; an earlier deletion would leave the parent with
  // nothing stale to find.
  self.AwaitRelease();
  tTabSelect* cards = other.Table("REGCARDS");
  Owned<tChangerBase> changer(CreateChanger(cards));
  changer->SetPhNumber(1);
  // The change is a pair: the start prepares the deletion of the chosen record and the finish
  // carries it out, both with the same operation.
  changer->Start_Change_Rec(kOpDelete);
  changer->Finish_Change_Rec(kOpDelete);
  return 0;
}

class TableBrowserProcesses : public BrowserTest {};

TEST_F(TableBrowserProcesses, ARecordDeletedByAnotherStationGivesAMessageAndNoCard) {
  TempDir dir;
  const std::string root = dir.path();
  {
    // The inner block closes this station once the tables are made and filled, before the other
    // two stations open them.
    dbtest::EngineDb make(root, "ST0", true, &BrowserSchema);
    for (int32_t n : {1, 2}) AddCard(make, n);
  }
  ChildProcess other([&](ChildProcess& self) { return DeleteFirstCard(root, self); });
  ASSERT_TRUE(other.WaitReady());
  dbtest::EngineDb db(root, "ST1", false, &BrowserSchema);
  TDBSelectConnection connection(db.db);
  Open(&connection, "REGCARDS");
  ASSERT_EQ(browser->GetDataSet()->RecordCount(), 2);
  // Makes card 1, the one the other station will delete, the current record before the release.
  browser->GetDataSet()->First();
  other.Release();
  // Waits for the child to end, so the deletion is complete before the command is sent; 0 is the
  // value returned by its function.
  ASSERT_EQ(other.Join(), 0);

  SentCommands commands;
  SentCommands::sent.clear();
  // The command finds that its record is gone, shows the message and aborts. Sending it to the
  // card would mean editing a record that no longer exists.
  EXPECT_THROW(browser->SendRecordCommand(ROW_MODIFY), EAbort);
  EXPECT_EQ(shown, std::vector<std::string>{_SRecordDeletedByOtherUser});
  EXPECT_TRUE(SentCommands::sent.empty()) << "no card";
  // Although the command was aborted, the list was reread: 2 records became 1.
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 1);
  // The connection and database are locals of this test, while the form belongs to the fixture, so
  // the form has to be freed before they go out of scope.
  form.reset();
}

}  // namespace
