// The document choice of a host-side card: the list offers the documents
// that the host side's registrations name, and the card's current one, on a
// real card and its choice window over engine tables.
#include "app/cards/host_side_document_filter.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <set>

#include "app/cards/document_filter_plugin.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "platform/widgets/buttons.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/support/deadline.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"

using namespace cardtest;

namespace {

constexpr char kHostSideFrame[] = "{TEST-HOSTSIDE}";

void DescribeWithHostSides(TSchemaDef* d) {
  DescribeTables(d);
  ksttest::demo::AddColumns(
      d, d->FindSubSchemaAddr("REGISTRY"),
      {{"КодПрСтор", "Принимающая сторона", indLongInt, 11, kInput},
       {"ДокПрСтор", "Документ принимающей стороны", indLongInt, 11, kInput}});
  ksttest::demo::AddDemoTable(d, "HOSTSIDE", "Принимающая сторона",
                              {{"КодПрСтор", "Код принимающей стороны", indLongInt, 11, kKey},
                               {"КодДокум", "Документ", indLongInt, 11, kInput}});
}

class HostSideDocumentFilterTest : public WorkspaceCardTest {
 protected:
  HostSideDocumentFilterTest() : WorkspaceCardTest(&DescribeWithHostSides) {}
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    AddFrame(kHostSideFrame,
             "object HostSide: TFrame\r\n  Width = 400\r\n  Height = 60\r\n"
             "  object DBEditFrame_Document: TDBEditFrame\r\n    Left = 4\r\n    Top = 4\r\n"
             "    Width = 380\r\n    Height = 40\r\n    Caption = 'Документ'\r\n"
             "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'КодДокум'\r\n"
             "    object Input_DBObjectChoice1: TInput_DBObjectChoice\r\n"
             "      TableName = 'DOCUMENT'\r\n      KeyName = 'КодДокум'\r\n    end\r\n"
             "  end\r\nend\r\n");
    for (int key = 1; key <= 6; ++key) Add("DOCUMENT", {{"КодДокум", key}});
    // Host side 1 is named with documents 1 and 2, host side 2 with 3;
    // host side 4 has no document at all.
    Add("REGISTRY", {{"КодПрСтор", 1}, {"ДокПрСтор", 1}});
    Add("REGISTRY", {{"КодПрСтор", 1}, {"ДокПрСтор", 2}});
    Add("REGISTRY", {{"КодПрСтор", 1}, {"ДокПрСтор", 2}});
    Add("REGISTRY", {{"КодПрСтор", 2}, {"ДокПрСтор", 3}});
    Add("HOSTSIDE", {{"КодПрСтор", 1}, {"КодДокум", 4}});
    Add("HOSTSIDE", {{"КодПрСтор", 2}, {"КодДокум", 3}});
    Add("HOSTSIDE", {{"КодПрСтор", 3}, {"КодДокум", 5}});
    Add("HOSTSIDE", {{"КодПрСтор", 4}});
  }
  void TearDown() override {
    card = {};
    WorkspaceCardTest::TearDown();
  }

  // The card of host side RecNo with the handler attached as the wiring
  // does, and the document keys its choice window offers; InWindow runs
  // while the window shows, before it closes unchosen.
  std::set<int> Offered(int RecNo, const std::function<void()>& InWindow = {}) {
    card = OpenCard("HOSTSIDE", kHostSideFrame, ROW_MODIFY, RecNo);
    TEvent_RowCommandForm attach{card.record.get(), card.list.get(), card.form.get(), ROW_MODIFY};
    TComEvent attachEvent;
    attachEvent.Data = &attach;
    EXPECT_TRUE(CallEventSlot("TFHHostSideDocumentFilter", attachEvent));
    auto* choice = As<TDBObjectChoice>(
        FindEditFrameByFieldName(card.form.get(), "КодДокум", card.record.get())->GetControl());
    InstallEventHandler(choice, kEvPrepareChoiceBrowser, ProcToEventHandler(this, &Prepared));
    std::set<int> keys;
    QTimer::singleShot(0, [&] {
      keys = Keys();
      if (InWindow) InWindow();
      window->SetModalResult(mrCancel);
    });
    Deadline deadline;
    EXPECT_FALSE(ChooseRecord(choice, nullptr));
    EXPECT_FALSE(deadline.Expired());
    return keys;
  }
  static void Prepared(void* Self, TComEvent& Event) {
    PassEvent(Event);
    auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data);
    static_cast<HostSideDocumentFilterTest*>(Self)->browser = data->Browser;
    static_cast<HostSideDocumentFilterTest*>(Self)->window = data->Form;
  }
  std::set<int> Keys() {
    TDataSet* ds = browser->GetDataSet();
    if (!ds->Active()) ds->Open();
    std::set<int> keys;
    for (ds->First(); !ds->Eof(); ds->Next()) keys.insert(ds->FieldByName("КодДокум")->AsInteger());
    return keys;
  }

  GuestCard card;
  TCustomForm* window = nullptr;
  TTableBrowser* browser = nullptr;
};

TEST_F(HostSideDocumentFilterTest, TheChoiceOffersTheHostSidesDocumentsAndItsCurrentOne) {
  struct Case {
    int recNo;
    std::set<int> offered;
  };
  for (const Case& c : {Case{1, {1, 2, 4}}, Case{2, {3}}, Case{3, {5}}, Case{4, {}}}) {
    SCOPED_TRACE(c.recNo);
    EXPECT_EQ(Offered(c.recNo), c.offered);
  }
}

TEST_F(HostSideDocumentFilterTest, TheListsButtonShowsAllDocuments) {
  std::set<int> all;
  EXPECT_EQ(Offered(3,
                    [&] {
                      auto* button =
                          FindComponentOfClass<TSpeedButton>(browser, kShowAllDocumentsButton);
                      ASSERT_NE(button, nullptr);
                      // Without the program's saved window sizes the window
                      // starts small; give it room for the look.
                      window->SetBounds(0, 0, 400, 300);
                      const QImage image = Draw(As<TForm>(window), "host_side_documents.png");
                      EXPECT_GT(image.width(), 0);
                      button->Click();
                      all = Keys();
                    }),
            (std::set<int>{5}));
  EXPECT_EQ(all, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
