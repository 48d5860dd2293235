// Stored list and card layouts over engine tables through the test
// connection, one schema with the table "LAYOUTS" and one without, answered
// by a small in-memory store that counts its calls: the list layout of a
// kind with its fallback, the plug-in's menu and questions, the card
// layout's stream, its application and the per-process cache.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "descriptions/components/fields_layout.h"
#include "platform/classes/component_text.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/widgets/menus.h"
#include "tests/support/file_bytes.h"
#include "tests/support/layout_table_dataset.h"
#include "tests/support/log_capture.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "tests/uiframework/forms/layouts/layout_store.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/presentation.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/layouts/layout_plugin.h"
#include "uiframework/forms/layouts/layout_validation.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/shell/desktop_file.h"
#include "kalo_test_paths.h"

namespace {

using browsertest::AddCard;
using browsertest::BrowserTest;
using layouttest::Bytes;
using layouttest::Store;

// The browser schema plus the table whose presence decides whether layouts are used at all.
// NoLayouts runs on the same schema without it, so the two fixtures differ in this table alone.
TSchemaDef* WithLayouts(const std::string& folder) {
  TSchemaDef* d = browsertest::BrowserSchema(folder);
  TSubSchema* layouts = dbtest::AddTable(d, kLayoutsTable, "Представления", kSubKindEngine);
  dbtest::Use(layouts,
              dbtest::AddSchemaField(d, new tpSchemaField(d), "ПУТЬ", "Путь", indASCII, 60),
              kSfMain | kSfUnique);
  layouts->PutModeOpen(7);
  return d;
}

// A connection whose current user the test chooses.
class TUserConnection : public TLayoutSelectConnection {
  KALO_CLASS(TUserConnection, TLayoutSelectConnection)
 public:
  using TLayoutSelectConnection::TLayoutSelectConnection;
  // Read from a plain field, so a test can change the user in the middle of a run without opening
  // another connection.
  std::string UserName() override { return user; }
  std::string user = "admin";
};

// The contents of the cards of these tests.
constexpr char kCardFrame[] = "{TEST-LAYOUT-CARD}";
// Supplies the card's frame for kCardFrame alone; other identifiers are left unhandled for whoever
// else may answer. The control named Inside is what the scaling test measures.
void AnswerFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  if (data->LayoutId != kCardFrame) return;
  data->Result = FormStream(
                     "object CardFrame: TFrame\r\n  Width = 300\r\n  Height = 60\r\n"
                     "  object Inside: TEdit\r\n    Left = 100\r\n    Top = 20\r\n"
                     "    Width = 150\r\n  end\r\nend\r\n")
                     .release();
  event.Handled = true;
}

// The schema is a template argument because db is built from it as a member, before SetUp runs.
// Each schema thus gives a fixture class of its own.
template <TSchemaDef* (*Schema)(const std::string&)>
class LayoutsTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // Gives the table three records, so that lists and cards open over data.
    for (int32_t n = 1; n <= 3; ++n) AddCard(db, n);
    store.Setup(true);
    InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    InstallAppEventHandler(kEvAppException, ProcToEventHandler(&NoteException));
    answer = kMbResultYes;
    // The message box procedure is a global, so the former one is kept here and put back in
    // TearDown for the tests that follow.
    saved_ = MessageBoxWindowProc;
    // A lambda without captures is needed to fit the plain procedure pointer, so it can reach only
    // static members such as shown and answer.
    MessageBoxWindowProc = [](const std::string& text, int, int buttons) {
      shown.push_back(text);
      // Only yes/no questions get the chosen answer; a box with other buttons is closed with OK.
      return buttons == kMbYesNo ? answer : kMbResultOk;
    };
  }
  // Undoes SetUp in reverse. The store's handlers are removed while the store, a member of this
  // fixture, still exists.
  void TearDown() override {
    MessageBoxWindowProc = saved_;
    RemoveAppEventHandler(kEvAppException, ProcToEventHandler(&NoteException));
    RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    store.Setup(false);
    BrowserTest::TearDown();
  }
  // A View layout of REGCARDS whose width tells it apart.
  void StoreViewLayout(int32_t width) {
    TTableBrowserLayout layout;
    // The width is only a mark: a test that gets 333 back knows that this stored layout was read
    // and not a default one.
    layout.SetWidth(width);
    store.layouts["REGCARDS/View"] = Bytes(&layout);
  }
  // Searches the open browser's menu, so a test has to call Open first. Null means the item is not
  // there, which some tests expect.
  TMenuItem* Item(const char* name) {
    TMenuItem* item = nullptr;
    return FindTbxItemByName(browser->Menu()->Items(), name, item) ? item : nullptr;
  }

  // The application's exception handler shows what it gets.
  static void NoteException(void*, TComEvent& event) {
    // Errors go into the same list as message boxes, so a test can check questions and errors
    // together and in order.
    shown.push_back(static_cast<TEvent_App_Exception*>(event.Data)->E->Message());
    event.Handled = true;
  }

  // Static because the message box procedure has no object to ask. It therefore survives from one
  // test to the next, and SetUp resets it.
  static inline int answer = kMbResultYes;
  Store store;
  // Declared before connection, which is built from db.db: members are created in the order of
  // their declaration and destroyed in reverse.
  dbtest::EngineDb db{Schema};
  TUserConnection connection{db.db};

 private:
  TMessageBoxWindowProc saved_ = nullptr;
};
using StoredLayouts = LayoutsTest<&WithLayouts>;
using NoLayouts = LayoutsTest<&browsertest::BrowserSchema>;

// Without the table "LAYOUTS": no list layout asked or applied, no plug-in,
// card layouts neither saved nor loaded.
TEST_F(NoLayouts, NothingIsAskedAppliedOrOffered) {
  Open(&connection, "REGCARDS");
  // No submenu in the menu means that no layout plug-in was attached to this browser.
  EXPECT_EQ(Item("JoinSubMenu"), nullptr);
  Owned<TTableBrowserLayout> layout(GetStoredLayout(&connection, "REGCARDS", "Choice"));
  EXPECT_EQ(layout, nullptr);
  bool defaulted = false;
  TEvent_TableBrowser_ApplyLayout data{browser, "Choice"};
  // The last argument runs when no installed handler takes the event. It sets the flag, so true
  // means that the default way was taken.
  SendEventEx(GetAppEventList(), kEvTableBrowserApplyLayout, &data,
              ProcToEventHandler(&defaulted,
                                 [](void* flag, TComEvent&) { *static_cast<bool*>(flag) = true; }));
  EXPECT_TRUE(defaulted);
  Owned<TDataSet> list(OpenTable(&connection, "REGCARDS"));
  Owned<TDataSet> record(OpenTable(&connection, "REGCARDS"));
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kCardFrame));
  // Saving and loading are called directly, as there is no layout menu to go through. Both have to
  // return without reaching the store.
  card->onSaveLayout(nullptr);
  card->onLoadLayout(nullptr);
  EXPECT_TRUE(store.saved.empty());
  EXPECT_TRUE(store.asked.empty());
}

// Two lists are checked for each case: what the store was asked, in order, and how many errors
// were shown. The second shows that a failing store is reported and not passed over in silence.
TEST_F(StoredLayouts, TheListLayoutOfAKind) {
  StoreViewLayout(333);
  struct Case {
    const char* why;
    TCustomConnection* connection;
    const char* kind;
    bool raise;
    int32_t width;  // of the layout that comes back, 0 for none
    std::vector<std::string> asked;
  } cases[] = {
      {"Choice falls back to View",
       &connection,
       "Choice",
       false,
       333,
       {"REGCARDS/Choice", "REGCARDS/View"}},
      {"View alone", &connection, "View", false, 333, {"REGCARDS/View"}},
      {"a store that raises counts as none",
       &connection,
       "Choice",
       true,
       0,
       {"REGCARDS/Choice", "REGCARDS/View"}},
  };
  for (const Case& c : cases) {
    // Calls and messages of the case before would otherwise be counted again.
    store.asked.clear();
    store.raise = c.raise;
    shown.clear();
    Owned<TTableBrowserLayout> layout(GetStoredLayout(c.connection, "REGCARDS", c.kind));
    // No layout gives 0, which cannot be confused with the stored width of 333.
    EXPECT_EQ(layout ? layout->Width() : 0, c.width) << c.why;
    EXPECT_EQ(store.asked, c.asked) << c.why;
    // With raise set, both the request for Choice and the one for View fail, and each failure is
    // shown once, hence two.
    EXPECT_EQ(shown.size(), c.raise ? 2u : 0u) << c.why;
  }
  store.raise = false;
  // The browser's handler applies it and keeps the default away.
  Open(&connection, "REGCARDS");
  bool defaulted = false;
  TEvent_TableBrowser_ApplyLayout data{browser, "Choice"};
  SendEventEx(GetAppEventList(), kEvTableBrowserApplyLayout, &data,
              ProcToEventHandler(&defaulted,
                                 [](void* flag, TComEvent&) { *static_cast<bool*>(flag) = true; }));
  // The flag stays false because the browser's handler took the event after finding the View
  // layout through the fallback.
  EXPECT_FALSE(defaulted);
  // A browser that opens while the store raises still opens.
  store.raise = true;
  shown.clear();
  // The kind is taken from the browser's attribute, since the call below passes an empty one.
  browser->set_Attr(kLayoutKindAttr, Variant(std::string("Choice")));
  SendApplyLayout(browser, "");
  EXPECT_FALSE(shown.empty());
  // The error was shown, yet the data set is open: a failing store costs the layout, not the list.
  EXPECT_TRUE(browser->GetDataSet()->Active());
}

TEST_F(StoredLayouts, ThePlugInComesOnlyWhereLayoutsMayBeStored) {
  struct Case {
    const char* why;
    TCustomConnection* connection;
    bool refuse;
    bool plugIn;
  } cases[] = {
      {"storing refused", &connection, true, false},
      {"a store", &connection, false, true},
  };
  for (const Case& c : cases) {
    store.refuse = c.refuse;
    // The right to store is asked when a browser opens, so refuse has to be set before this call.
    Open(c.connection, "REGCARDS");
    EXPECT_EQ(Item("JoinSubMenu") != nullptr, c.plugIn) << c.why;
  }
}

TEST_F(StoredLayouts, ThePlugInMenuSavesAndLoadsEachKind) {
  Open(&connection, "REGCARDS");
  TMenuItem* submenu = Item("JoinSubMenu");
  TMenuItem* changeView = Item("TBXItem_commands_ChangeView");
  ASSERT_NE(submenu, nullptr);
  ASSERT_NE(changeView, nullptr);
  EXPECT_EQ(submenu->Caption(), "Представление");
  // "Представление" took the place of the view item, which moved into it.
  EXPECT_EQ(Item("TBXSubmenuItem_View")->IndexOf(submenu), 0);
  EXPECT_EQ(changeView->Parent(), submenu);
  EXPECT_EQ(submenu->IndexOf(changeView), 0);
  EXPECT_EQ(changeView->Caption(), "Изменить...");
  EXPECT_EQ(submenu->Items(1)->Caption(), "Сохранить");
  EXPECT_EQ(submenu->Items(2)->Caption(), "Загрузить");

  // Runs an action as the menu would, finding it by name anywhere below the browser.
  auto execute = [&](const char* action) {
    As<TBasicAction>(FindComponentByName(browser, action, true))->Execute();
  };
  shown.clear();
  // The refusal comes first: the question is shown, but nothing may reach the store.
  answer = kMbResultNo;
  execute("Action_save_Layout");
  EXPECT_EQ(shown, std::vector<std::string>{"Сохранить представление для просмотра?"});
  EXPECT_TRUE(store.saved.empty());
  answer = kMbResultYes;
  execute("Action_save_Layout");
  // Exactly one entry also proves that the refused attempt above saved nothing.
  EXPECT_EQ(store.saved, std::vector<std::string>{"REGCARDS/View"});
  // Loading the Choice kind has no fallback to View.
  shown.clear();
  // Only View has been saved so far. The opened list would fall back to it, but an explicit load
  // of Choice has to say that there is none.
  execute("Action_Load_Layout_choice");
  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "Загрузить представление для выбора из списка?",
                "Для выбранной таблицы нет сохраненного представления для выбора из списка"}));
  shown.clear();
  execute("Action_load_Layout");
  // The View layout saved above is found, so the question is the only message.
  EXPECT_EQ(shown, std::vector<std::string>{"Загрузить представление для просмотра?"});
  // Another table: the old plug-in's menu goes, the view item with it back
  // into place, and the new one takes it again.
  browser->SetTableName("stations");
  // The plug-in is replaced when the data set of the new table opens, so the menu is examined
  // after this line.
  browser->GetDataSet()->Open();
  // Counted over the whole menu tree, because Item returns a single match and would not reveal a
  // second submenu left by the old plug-in.
  int submenus = 0;
  std::function<void(TMenuItem*)> count = [&](TMenuItem* root) {
    for (int i = 0; i < root->Count(); ++i) {
      // The comparison adds 1 for a match and 0 otherwise.
      submenus += root->Items(i)->Name() == "JoinSubMenu";
      count(root->Items(i));
    }
  };
  count(browser->Menu()->Items());
  EXPECT_EQ(submenus, 1);
  EXPECT_EQ(Item("TBXItem_commands_ChangeView")->Parent(), Item("JoinSubMenu"));
  form.reset();  // the browser goes with its plug-in and menu
}

// ---- card layouts ----

class CardLayouts : public StoredLayouts {
 protected:
  // Two data sets over the same table: the list the card is opened from and the record it edits.
  // Cards made by Card() use both without owning them.
  void SetUp() override {
    StoredLayouts::SetUp();
    list.reset(OpenTable(&connection, "REGCARDS"));
    record.reset(OpenTable(&connection, "REGCARDS"));
  }
  void TearDown() override {
    // Closed before the base class takes down the database they read from.
    record.reset();
    list.reset();
    StoredLayouts::TearDown();
  }
  Owned<tDataChangeForm> Card() {
    return Owned<tDataChangeForm>(CreateDataChangeForm(list.get(), record.get(), kCardFrame));
  }
  Owned<TDataSet> list, record;
};

// The caller owns the result until it is given to Apply, which hands it to the card. The bounds
// are chosen so that each value can be told from the others.
TCommonViewEditFormLayout* CardLayout(int32_t fontSize) {
  auto* layout = new TCommonViewEditFormLayout;
  layout->SetCaption("REGCARDS");
  layout->SetLeft(30);
  layout->SetTop(40);
  layout->SetWidth(500);
  layout->SetHeight(260);
  layout->SetFontSize(fontSize);
  return layout;
}

TEST_F(CardLayouts, TheStreamEqualsItsGoldenFileAndReadsBack) {
  Owned<TCommonViewEditFormLayout> layout(CardLayout(8));
  std::string text = testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/card_layout.txt");
  // The readable text is turned into binary first, so the comparison covers the exact bytes that
  // would be stored.
  Owned<TMemoryStream> golden = FormStream(text);
  // Compared as hex, so that a failure shows which bytes differ.
  EXPECT_EQ(testsupport::Hex(Bytes(layout.get())),
            testsupport::Hex(
                std::string(static_cast<const char*>(golden->Memory()), size_t(golden->Size()))));
  golden->SetPosition(0);
  Owned<TComponent> back(ReadStoredLayout(*golden));
  auto* read = As<TCommonViewEditFormLayout>(back.get());
  ASSERT_NE(read, nullptr);
  // Written again after reading, the layout gives the same bytes, so nothing is lost on the way.
  EXPECT_EQ(Bytes(read), Bytes(layout.get()));
  // A damaged copy is the reader's error, never a crash.
  std::string bytes = Bytes(layout.get());
  // Three kinds of damage: a few bytes from the start, half of the stream, and a stream short of
  // its last byte only.
  for (size_t cut : {size_t(4), bytes.size() / 2, bytes.size() - 1}) {
    TMemoryStream damaged;
    damaged.WriteBuffer(bytes.data(), int32_t(cut));
    damaged.SetPosition(0);
    EXPECT_ANY_THROW(Owned<TComponent>(ReadStoredLayout(damaged))) << cut;
  }
}

TEST_F(CardLayouts, ALayoutAtEightOnACardAtTenRescalesThenTakesItsBounds) {
  Owned<tDataChangeForm> card = Card();
  // Brings the card to 10 points first, so that a layout stored at 8 has something to scale down.
  ScaleForm(card.get(), 10, card->Font()->Size(), false);
  ASSERT_EQ(card->Font()->Size(), 10);
  auto* inside = As<TControl>(TryFindComponentByName(card.get(), "Inside", true));
  ASSERT_NE(inside, nullptr);
  const int32_t widthAt10 = inside->Width();
  // The flags seen while the card is shown.
  struct Seen {
    // A value no card can have. If the show handler never ran, the later check for 0 would fail
    // instead of passing by chance.
    int flags = -1;
    void Show(TComEvent& event) { flags = As<TCustomForm>(EventObject(event))->GetResizeFlags(); }
  } seen;
  InstallEventHandler(card.get(), kEvFormShow, TComEventHandler::Bind<&Seen::Show>(&seen));
  const uint8_t flags = card->GetResizeFlags();
  // With flags of zero from the start, the test could not tell whether they were cleared during
  // the showing.
  ASSERT_NE(flags, 0);
  CardLayout(8)->Apply(card.get());  // belongs to the card from now on
  EXPECT_EQ(card->Font()->Size(), 8);
  // Scaled from 10 to 8 points: a width of 188 would become 188 * 8 / 10 = 150. One pixel is
  // allowed for rounding.
  EXPECT_NEAR(inside->Width(), widthAt10 * 8 / 10, 1);
  EXPECT_EQ(card->Left(), 30);
  EXPECT_EQ(card->Top(), 40);
  // The exact stored width and not a scaled one, so the bounds are set after the scaling and have
  // the last word.
  EXPECT_EQ(card->Width(), 500);
  EXPECT_EQ(card->Height(), 260);
  // Applying a layout does not show the card; the caller does that.
  EXPECT_FALSE(card->Visible());
  card->Show();
  // The flags are zero only while the card is being shown, so that showing does not move it from
  // its stored bounds. Afterwards the former value is back.
  EXPECT_EQ(seen.flags, 0);
  EXPECT_EQ(card->GetResizeFlags(), flags);
  card->Hide();
  // The handler is bound to a local object and must not stay on the card beyond it.
  RemoveEventHandler(card.get(), kEvFormShow, TComEventHandler::Bind<&Seen::Show>(&seen));
}

TEST_F(CardLayouts, ANewCardWindowTakesItsStoredLayout) {
  Owned<TCommonViewEditFormLayout> stored(CardLayout(8));
  // The key is the path from the store's Path handler, a slash and an empty kind.
  store.layouts["cards/REGCARDS/"] = Bytes(stored.get());
  Owned<tDataChangeForm> card = Card();
  PrepareFormWindow(card.get());
  // One request is enough: a card has no second kind to fall back to.
  EXPECT_EQ(store.asked, std::vector<std::string>{"cards/REGCARDS/"});
  EXPECT_EQ(card->Width(), 500);
  EXPECT_EQ(card->Font()->Size(), 8);
}

TEST_F(CardLayouts, TheCacheServesTheNewestBytesUntilAnotherUserComes) {
  // The cache is shared by the whole process and not held by a card, so a card created later can
  // use what an earlier one saved.
  TCacheFormLayout* cache = FormLayoutCache();
  ASSERT_NE(cache, nullptr);
  Owned<tDataChangeForm> card = Card();
  // Saving twice keeps one entry, pointing at the newer bytes.
  card->SetBounds(10, 10, 400, 200);
  card->onSaveLayout(nullptr);
  card->SetBounds(10, 10, 450, 220);
  card->onSaveLayout(nullptr);
  EXPECT_EQ(store.saved, (std::vector<std::string>{"cards/REGCARDS/", "cards/REGCARDS/"}));
  // Both saves reached the store, but the cache replaced its entry for the same name instead of
  // adding a second.
  ASSERT_EQ(cache->Entries().size(), 1u);
  EXPECT_EQ(cache->Entries()[0].Name, "REGCARDS");
  EXPECT_GT(cache->Entries()[0].Position, 0);
  {
    Owned<tDataChangeForm> next = Card();
    // Cleared after the card is created, so that only the explicit load below is counted.
    store.asked.clear();
    next->onLoadLayout(nullptr);
    EXPECT_TRUE(store.asked.empty()) << "served from the cache";
    // 450 is the width of the second save; 400 would mean that the entry still led to the older
    // bytes.
    EXPECT_EQ(next->Width(), 450);
  }
  // Another user: the cache is emptied and the store asked again.
  connection.user = "второй";
  {
    Owned<tDataChangeForm> next = Card();
    store.asked.clear();
    next->onLoadLayout(nullptr);
    EXPECT_EQ(store.asked, std::vector<std::string>{"cards/REGCARDS/"});
    // The store also kept the second save, so the width is the same as from the cache; only the
    // list of requests tells the two sources apart.
    EXPECT_EQ(next->Width(), 450);
    EXPECT_EQ(cache->UserName(), "второй");
  }
  // An entry of another class is no card layout: the store is asked.
  TTableBrowserLayout other;
  // A list layout under the card's name: the entry is found, but its class does not fit.
  cache->AddLayoutToCache(&other, "REGCARDS");
  {
    Owned<tDataChangeForm> next = Card();
    store.asked.clear();
    next->onLoadLayout(nullptr);
    EXPECT_EQ(store.asked, std::vector<std::string>{"cards/REGCARDS/"});
  }
  // A stored layout of another class: the load stays unhandled.
  store.layouts["cards/REGCARDS/"] = Bytes(&other);
  // Now both the cache and the store hold a list layout, so neither can supply one for the card.
  cache->AddLayoutToCache(&other, "REGCARDS");
  Owned<tDataChangeForm> last = Card();
  const int32_t width = last->Width();
  last->onLoadLayout(nullptr);
  // The card keeps the width it had before the load, so the unsuitable layout was not applied even
  // in part.
  EXPECT_EQ(last->Width(), width);
}

}  // namespace

namespace {

// Joins, sort fields and columns each hold one entry that refers to the unknown table GONE and at
// least one that is valid. The sort list also names an unknown field of the main table.
TEST_F(StoredLayouts, ValidationDropsWhatTheSchemaLostAndLogsIt) {
  ComPtr<ITableSpec> table = GetTableSpecByName(ExtractDBSchemaSpec(&connection).get(), "REGCARDS");
  TDataSetLayout layout;
  auto* joins = new TJoinInfo;
  struct Join {
    const char* source;
    const char* target;
    const char* alias;
  } items[] = {{"НОМЕР", "[GONE].КОД", "GONE"}, {"НОМЕР", "[PERSON].ЛИЦО", "PERSON"}};
  for (const Join& j : items) {
    // The item is owned by joins, which goes to the layout below, so nothing is freed here by
    // hand.
    auto* item = new tJoinItem(joins);
    item->SetSource(j.source);
    item->SetTarget(j.target);
    item->SetAlias(j.alias);
  }
  layout.SetJoinInfo(joins);
  auto* sorts = new TSortInfo;
  for (const char* field : {"[GONE].КОД", "ФАМИЛИЯ", "НЕТ"})
    (new tSortItem(sorts))->SetField(field);
  layout.SetSortInfo(sorts);
  // Unlike the join and sort lists, the grid layout is separate from the data set layout and is
  // handed to the validation as an argument of its own.
  Owned<TGridLayout> grid(TGridLayout::CreateEmpty(nullptr));
  for (const char* field : {"[GONE].ИМЯ", "КОМНАТА", "[PERSON].ЛИЦО"}) {
    auto* column = new TColumnItem(grid->Columns());
    column->SetName("Column" + std::to_string(grid->Columns()->ComponentCount()));
    column->SetField(field);
  }
  LogCapture log;
  // Changes both layouts in place, so the lists collected below show what is left.
  ValidateLayout(&layout, grid.get(), table.get());
  std::vector<std::string> joined, sorted, shownColumns;
  for (tJoinItem* item : layout.JoinInfo()->Items()) joined.push_back(item->Alias());
  for (int i = 0; i < layout.SortInfo()->ComponentCount(); ++i)
    sorted.push_back(As<tSortItem>(layout.SortInfo()->Components(i))->Field());
  for (int i = 0; i < grid->Columns()->ComponentCount(); ++i)
    shownColumns.push_back(As<TColumnItem>(grid->Columns()->Components(i))->Field());
  EXPECT_EQ(joined, std::vector<std::string>{"PERSON"});
  EXPECT_EQ(sorted, std::vector<std::string>{"ФАМИЛИЯ"});
  // The order of the remaining columns is kept, and a column of a joined table stays as long as
  // its join does.
  EXPECT_EQ(shownColumns, (std::vector<std::string>{"КОМНАТА", "[PERSON].ЛИЦО"}));
  // All problems come as a single log entry. GONE is named once, although a join, a sort field and
  // a column refer to it.
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Ошибки при загрузке экранной формы\r\n"
                                     "Экранная форма не соответствует структуре БД!\r\n"
                                     "Не найдена таблица \"GONE\"\r\n"
                                     "Не найдено поле \"НЕТ\" таблицы \"REGCARDS\""});
  // Nil layouts pass; a valid layout logs nothing.
  LogCapture quiet;
  ValidateLayout(nullptr, nullptr, table.get());
  // The first pass already removed what did not fit, so a second one over the same layouts finds
  // nothing to report.
  ValidateLayout(&layout, grid.get(), table.get());
  EXPECT_TRUE(quiet.lines().empty());
}

}  // namespace

namespace {

TEST_F(StoredLayouts, TheFormForAStoredLayout) {
  StoreViewLayout(333);
  TDesktopFactory desktop;
  // A desktop is stored under the same table as the View layout and differs by its kind alone.
  store.layouts["REGCARDS/Desktop"] = Bytes(&desktop);
  struct Case {
    const char* kind;
    const char* defaultKind;
    const char* shownKind;
  } cases[] = {{"View", "Choice", "View"}, {"", "Choice", "Choice"}};
  // A kind that is given wins over the default; an empty one takes the default, so the second case
  // opens as Choice.
  for (const Case& c : cases) {
    Owned<TCustomForm> form(GetFormForLayout(&connection, c.kind, "REGCARDS", c.defaultKind));
    TTableBrowser* shownBrowser = GetBrowser(form.get());
    ASSERT_NE(shownBrowser, nullptr) << c.kind;
    // The kind is left on the browser as an attribute, where later requests for a layout look for
    // it.
    EXPECT_EQ(VarToStr(shownBrowser->get_Attr(kLayoutKindAttr)), c.shownKind);
    EXPECT_EQ(shownBrowser->TableName(), "REGCARDS");
  }
  // A stored desktop opens as a presentation; this one has no window.
  Owned<TCustomForm> presentation(GetFormForLayout(&connection, "Desktop", "REGCARDS", "View"));
  ASSERT_NE(As<TPresentationChoice>(presentation.get()), nullptr);
  // GetBrowser answers null for a form without a browser, here an empty presentation and below a
  // plain form, so callers have to check the result.
  EXPECT_EQ(GetBrowser(presentation.get()), nullptr);
  TForm plainForm;
  EXPECT_EQ(GetBrowser(&plainForm), nullptr);
}

}  // namespace
