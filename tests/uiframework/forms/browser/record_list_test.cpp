// The record list of a browser over the registration cards: the key by
// which each kind of table collects, collecting and linking through the
// commands of a frame joined into the browser's menu (a link handler that
// answers false, true or raises), the list's own reduced menu, and a
// picture of a browser with its list.
#include "uiframework/forms/browser/record_list.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/menus.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/browsing/record_list_key.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"

namespace {

using browsertest::AddCard;
using browsertest::BrowserTest;

// The card tables, one table whose only index is not unique and one whose
// unique field is not its primary key.
TSchemaDef* ListSchema(const std::string& folder) {
  TSchemaDef* d = browsertest::BrowserSchema(folder);
  const auto field = [&](const char* name, DataType type, uint16_t size) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, name, type, size);
  };
  TSubSchema* notes = dbtest::AddTable(d, "NOKEY", "Заметки", kSubKindEngine);
  dbtest::Use(notes, field("ЗАМЕТКА", indASCII, 20), kSfKey);
  TSubSchema* codes = dbtest::AddTable(d, "UNIQ", "Коды", kSubKindEngine);
  dbtest::Use(codes, field("ТЕКСТ", indASCII, 20), kSfKey);
  dbtest::Use(codes, field("КОД", indLongInt, 11), kSfKey | kSfUnique);
  for (TSubSchema* t : {notes, codes}) t->PutModeOpen(7);
  return d;
}

constexpr char kLinkFrame[] = "{TEST-RECORD-LIST-FRAME}";
void AnswerLinkFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  if (data->LayoutId != kLinkFrame) return;
  data->Result = FormStream(
                     "object LinkFrame: TFrame\r\n"
                     "  object LinkActions: TSActionList\r\n"
                     "    object Action_AddToList: TAction\r\n"
                     "      Caption = 'Добавить в список'\r\n    end\r\n"
                     "    object Action_CloseList: TAction\r\n"
                     "      Caption = 'Закрыть список'\r\n    end\r\n  end\r\n"
                     "  object LinkJoiner: TTBXJoiner\r\n"
                     "    ItemName = 'TBXItem_Selection_HideRecord'\r\n"
                     "    Target = EXTERNAL.PopupMenu\r\n"
                     "    object TBXItem_AddToList: TTBXItem\r\n"
                     "      Action = Action_AddToList\r\n    end\r\n"
                     "    object TBXItem_CloseList: TTBXItem\r\n"
                     "      Action = Action_CloseList\r\n    end\r\n  end\r\nend\r\n")
                     .release();
  event.Handled = true;
}

// Every action of a menu's items, through the submenus.
void MenuActions(TMenuItem* items, std::vector<TBasicAction*>& actions) {
  for (int i = 0; i < items->Count(); ++i) {
    if (items->Items(i)->Action() != nullptr) actions.push_back(items->Items(i)->Action());
    MenuActions(items->Items(i), actions);
  }
}

class RecordLists : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    for (int32_t n = 1; n <= 4; ++n) AddCard(db, n);
    InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLinkFrame));
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLinkFrame));
    BrowserTest::TearDown();
  }
  TBrwH_LinkRecordsMenuHandler* Link() {
    Open(&connection, "REGCARDS");
    auto* link = new TBrwH_LinkRecordsMenuHandler(browser, kLinkFrame, "Action_AddToList",
                                                  "Action_CloseList");
    add = As<TCustomAction>(FindComponentByName(browser, "Action_AddToList", true));
    close = As<TCustomAction>(FindComponentByName(browser, "Action_CloseList", true));
    return link;
  }
  // The keys of the list's rows.
  std::vector<int32_t> Listed(TBrwH_LinkRecordsMenuHandler* link) {
    std::vector<int32_t> keys;
    TDataSet* list = link->RecordList();
    if (list == nullptr) return keys;
    for (list->First(); !list->Eof(); list->Next())
      keys.push_back(list->FieldByName("НОМЕР")->AsInteger());
    return keys;
  }
  // Answers the linking as `answer` says, noting what the list held.
  static inline int answer = 0;  // 0 false, 1 true, 2 raises
  static inline std::vector<int32_t> seen;
  static void LinkAnswer(void* self, TComEvent& event) {
    seen = static_cast<RecordLists*>(self)->Listed(link_);
    if (answer == 2) throw EError("Связать не удалось");
    *static_cast<bool*>(event.Data) = answer == 1;
    event.Handled = true;
  }

  dbtest::EngineDb db{&ListSchema};
  TDBSelectConnection connection{db.db};
  TCustomAction* add = nullptr;
  TCustomAction* close = nullptr;
  static inline TBrwH_LinkRecordsMenuHandler* link_ = nullptr;
};

TEST_F(RecordLists, TheKeyIsThePrimaryKeyElseAUniqueFieldElseTheRowId) {
  struct Case {
    const char* table;
    const char* key;
  } cases[] = {{"REGCARDS", "НОМЕР"}, {"UNIQ", "КОД"}, {"NOKEY", kRowIdKeyName}};
  for (const Case& c : cases) {
    TForm form;
    auto* shown = new TTableBrowser(&form);
    shown->SetConnection(&connection);
    shown->SetTableName(c.table);
    auto* list = new TBrwH_RecordList(shown);
    EXPECT_EQ(list->KeyName(), c.key) << c.table;
    EXPECT_EQ(list->ListBrowser(), nullptr);
  }
}

TEST_F(RecordLists, AddingCollectsAndTheLinkHandlerDecides) {
  TBrwH_LinkRecordsMenuHandler* link = link_ = Link();
  TMenuItem* item = nullptr;
  ASSERT_TRUE(FindTbxItemByName(browser->Menu()->Items(), "TBXItem_AddToList", item))
      << "the frame's commands join the browser's menu";
  EXPECT_EQ(link->KeyName(), "НОМЕР");
  EXPECT_EQ(link->RecordList(), nullptr);
  add->Update();
  close->Update();
  EXPECT_TRUE(add->Enabled());
  EXPECT_FALSE(close->Enabled());

  // The first add opens the list with the current record; it is then
  // disabled for it, and adding it again does nothing.
  InstallEventHandler(link, kEvRecordListLinkRecords, ProcToEventHandler(this, &LinkAnswer));
  seen.clear();
  add->Execute();
  EXPECT_EQ(Listed(link), std::vector<int32_t>{1});
  add->Update();
  close->Update();
  EXPECT_FALSE(add->Enabled());
  EXPECT_TRUE(close->Enabled());
  link->SendAddRecord();
  EXPECT_EQ(Listed(link), std::vector<int32_t>{1});
  EXPECT_TRUE(seen.empty()) << "nothing new to link";

  TDataSet* cards = browser->GetDataSet();
  // Refused: the earlier records stay, the new one leaves again.
  cards->Next();
  answer = 0;
  add->Execute();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Listed(link), std::vector<int32_t>{1});
  add->Update();
  EXPECT_TRUE(add->Enabled());
  // Raised: the same, and the error passes on.
  answer = 2;
  EXPECT_THROW(link->SendAddRecord(), EError);
  EXPECT_EQ(Listed(link), std::vector<int32_t>{1});

  cards->Next();
  QCoreApplication::processEvents();
  WindowShot(form.get(), "record_list.png");
  // Linked: the list closes and the marks go.
  answer = 1;
  add->Execute();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(link->RecordList(), nullptr);
  EXPECT_FALSE(browser->Grid()->RowSelectionAllowed());
  close->Update();
  EXPECT_FALSE(close->Enabled());

  // The close command closes an open list.
  add->Execute();
  ASSERT_NE(link->RecordList(), nullptr);
  close->Execute();
  EXPECT_EQ(link->RecordList(), nullptr);
}

TEST_F(RecordLists, TheListIsAReadOnlyBrowserWithoutSelectionOrRequestCommands) {
  TBrwH_LinkRecordsMenuHandler* link = link_ = Link();
  add->Execute();
  TBrwH_RecordList* list = link->GetRecordList();
  TTableBrowser* shown = list->ListBrowser();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(TBrwH_RecordList::IsListBrowser(shown));
  EXPECT_FALSE(TBrwH_RecordList::IsListBrowser(browser));
  EXPECT_FALSE(TBrwH_RecordList::IsListBrowser(nullptr));
  EXPECT_TRUE(shown->ReadOnly());
  EXPECT_EQ(shown->Grid()->GridFilter(), nullptr);
  EXPECT_FALSE(shown->Grid()->Options() & GridOpt(dgTitles));
  EXPECT_FALSE(shown->Grid()->Options() & GridOpt(dgEditing));
  std::vector<TBasicAction*> actions;
  MenuActions(shown->Menu()->Items(), actions);
  EXPECT_FALSE(actions.empty());
  for (TTableBrowserCommand command :
       {tbcSelectionDoSelect, tbcSelectionRequest, tbcSelectionHideRecord})
    EXPECT_EQ(std::count(actions.begin(), actions.end(), shown->Action(command)), 0) << command;
  EXPECT_NE(std::count(actions.begin(), actions.end(), shown->Action(tbcRecordView)), 0);

  // The browser goes with its list and both handlers.
  form.reset();
  browser = nullptr;
}

}  // namespace
