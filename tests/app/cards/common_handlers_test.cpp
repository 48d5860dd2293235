// The form handlers that several cards and lists of the workspace share, on
// real cards and browsers over engine tables: refused row commands, the
// question before closing an unsaved card, the caption of a protocol row's
// processing date, the button that lifts a document filter, and the list
// window of scans (drawn into the test's folder).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/cards/answer_date_caption.h"
#include "app/cards/confirm_close.h"
#include "app/cards/disable_access.h"
#include "app/cards/document_filter_plugin.h"
#include "app/cards/reg_file_forms.h"
#include "app/common/registration_export_types.h"
#include "app/workspace/workspace_slots.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/requests.h"
#include "guestdomain/export/export_types.h"
#include "platform/widgets/buttons.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

using namespace cardtest;

namespace {

constexpr char kProtocolFrame[] = "{TEST-PROTOCOL-ROW}";

// Message boxes answered with one answer, counted.
struct Answer {
  static inline int answer = kMbResultYes;
  static inline int asked = 0;
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  explicit Answer(int Result) {
    answer = Result;
    asked = 0;
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      ++asked;
      EXPECT_EQ(text, _SConfirmCloseWithoutSaving);
      return answer;
    };
  }
  ~Answer() { MessageBoxWindowProc = saved; }
};

class CommonHandlersTest : public WorkspaceCardTest {
 protected:
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    AddFrame(kProtocolFrame,
             "object ProtocolRow: TFrame\r\n  Width = 300\r\n  Height = 50\r\n"
             "  object DBEditFrame_Date: TDBEditFrame\r\n    Left = 4\r\n    Top = 4\r\n"
             "    Width = 200\r\n    Height = 40\r\n    Caption = 'Дата обработки'\r\n"
             "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = 'ДатаОбраб'\r\n"
             "  end\r\nend\r\n");
  }
  void TearDown() override {
    card = {};
    WorkspaceCardTest::TearDown();
  }
  GuestCard card;
};

TEST_F(CommonHandlersTest, MarkedDatasetsRefuseAddingOrModifying) {
  Add("REG_FILE", {{"ИмяФайла", "A.JPG"}});
  // A record's dataset opened from the list it scrolls with.
  Owned<TDataSet> listSet(Connection()->OpenDataSet("REG_FILE", true));
  Owned<TDataSet> ownSet(Connection()->OpenDataSet("REG_FILE", true));
  TDataSet* own = ownSet.get();
  TDataSet* list = listSet.get();
  GetRecordController(own)->set_Scrolling(GetRecordController(list));
  struct Case {
    const char* name;
    TDataSet* marked;
    bool adding;                // else modifying
    std::vector<bool> allowed;  // DOUBLE, INSERT, MODIFY, DELETE, VIEW
  };
  for (const Case& c : {
           Case{"nothing marked", nullptr, true, {true, true, true, true, true}},
           Case{"own adding", own, true, {false, false, true, true, true}},
           Case{"list adding", list, true, {false, false, true, true, true}},
           Case{"own modifying", own, false, {true, true, false, true, true}},
           Case{"list modifying", list, false, {true, true, false, true, true}},
       }) {
    SCOPED_TRACE(c.name);
    for (TDataSet* ds : {own, list}) {
      ds->DeleteAttr(kAddingRefusedAttr);
      ds->DeleteAttr(kModifyingRefusedAttr);
    }
    if (c.marked != nullptr) {
      if (c.adding) {
        TRCACDisableAccess::DisableAdding(c.marked);
      } else {
        TRCACDisableAccess::DisableModifying(c.marked);
      }
    }
    TRCACDisableAccess checker;
    for (TRowCommand command : {ROW_DOUBLE, ROW_INSERT, ROW_MODIFY, ROW_DELETE, ROW_VIEW}) {
      EXPECT_EQ(checker.CheckAccess(own, command, false), c.allowed[command]) << int(command);
    }
  }
  // Through the chain the wiring collects for every question.
  const TComEventHandler collect = ProcToEventHandler([](void*, TComEvent& e) {
    PassEvent(e);
    CallEventSlot("TRCACDisableAccess", e);
  });
  SetupAppEventHandler(kEvCollectRowCommandCheckers, collect, true);
  TRCACDisableAccess::DisableAdding(list);
  EXPECT_THROW(CheckRowCommandAccess(own, ROW_DOUBLE), EAccessDenied);
  EXPECT_NO_THROW(CheckRowCommandAccess(own, ROW_VIEW));
  SetupAppEventHandler(kEvCollectRowCommandCheckers, collect, false);
}

TEST_F(CommonHandlersTest, ClosingAnUnsavedCardAsksFirst) {
  Add("REG_FILE", {{"ИмяФайла", "A.JPG"}});
  struct Case {
    const char* name;
    bool edit;
    TModalResult result;
    int answer;
    int asked;
    bool staysOpen;
  };
  for (const Case& c : {Case{"unsaved, No", true, mrCancel, kMbResultNo, 1, true},
                        Case{"unsaved, Yes", true, mrCancel, kMbResultYes, 1, false},
                        Case{"nothing typed", false, mrCancel, kMbResultNo, 0, false},
                        Case{"closed with OK", true, mrOk, kMbResultNo, 0, false}}) {
    SCOPED_TRACE(c.name);
    card = OpenCard("REG_FILE", kProtocolFrame, ROW_MODIFY);
    new TFHConfirmClose(card.form.get());
    card.form->Show();
    if (c.edit) {
      card.record->Edit();
      card->FieldByName("ИмяФайла")->SetAsString("B.JPG");
    }
    Answer answer(c.answer);
    card.form->SetModalResult(c.result);
    card.form->Close();
    EXPECT_EQ(Answer::asked, c.asked);
    EXPECT_EQ(card.form->Widget()->isVisible(), c.staysOpen);
    if (c.staysOpen) {
      EXPECT_EQ(card.record->State(), dsEdit) << "what was typed is kept";
    }
    if (card.record->State() == dsEdit) card.record->Cancel();
    card = {};
  }
}

TEST_F(CommonHandlersTest, TheProcessingDateSaysWhetherAnAnswerCame) {
  const std::vector<TExportTerriroryType> saved = ExportTerritoryTypes;
  ExportTerritoryTypes.clear();
  RegisterRegistrationExportTypes();
  Add("PROTOCOL", {{"КодПроток", 1}, {"ТипВыгруз", 2}});
  Add("PROTOCOL", {{"КодПроток", 2}});
  const TDateTime day = Day(2025, 6, 1);
  const int32_t empty = AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", 1}});
  const int32_t noType = AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", 2}, {"ДатаОбраб", day}});
  const int32_t answered = AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", 1}, {"ДатаОбраб", day}});
  const int32_t repeated = AddRow("REG_PROT", "КодЗаписи", {{"КодПроток", 1}, {"ДатаОбраб", day}});
  Add("TER_ANSW", {{"КодОтвИГ", 1}, {"КодЗаписи", answered}});
  (void)empty;
  (void)noType;
  (void)repeated;
  card = OpenCard("REG_PROT", kProtocolFrame, ROW_MODIFY);
  new TFHChangeAnswerDateCaption(card.form.get());
  TDBEditFrame* frame = FindComponentOfClass<TDBEditFrame>(card.form.get(), "DBEditFrame_Date");
  std::vector<std::string> captions;
  for (card.record->First(); !card.record->Eof(); card.record->Next()) {
    GetRecordController(card.record.get())->SendPrepareRecord();
    captions.push_back(frame->Caption());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Дата обработки", "Дата обработки",
                                                _SAnswerReceived, _SExportedAgain}));
  ExportTerritoryTypes = saved;
}

TEST_F(CommonHandlersTest, TheFilterButtonLiftsItsRequestOnce) {
  Add("DOCUMENT", {{"КодДокум", 1}});
  Add("DOCUMENT", {{"КодДокум", 2}});
  Add("DOCUMENT", {{"КодДокум", 3}});
  auto form = MakeOwned<TForm>();
  form->SetBounds(0, 0, 400, 300);
  auto* browser = new TTableBrowser(form.get());
  browser->SetParent(form.get());
  browser->SetAlign(alClient);
  new TDocumentFilterPluginCreator(browser, "ДокументыЛица");
  browser->SetConnection(Connection());
  browser->SetTableName("DOCUMENT");
  AddDataSetRequest(browser->GetDataSet(), "ДокументыЛица",
                    CreateRequest(Connection(), "DOCUMENT", GetSelectStr("КодДокум", slEqual, 2)));
  form->Show();
  browser->GetDataSet()->Open();
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 1);
  auto* button = FindComponentOfClass<TSpeedButton>(browser, kShowAllDocumentsButton);
  auto* action = FindComponentOfClass<TSAction>(browser, kShowAllDocumentsAction);
  EXPECT_EQ(button->Height(), 26);
  ASSERT_TRUE(button->Enabled());
  button->Click();
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 3);
  EXPECT_FALSE(action->Enabled());
  EXPECT_FALSE(button->Enabled());
  EXPECT_LT(GetIRequests(browser->GetDataSet())->GetRequests()->IndexOf("ДокументыЛица"), 0);
}

TEST_F(CommonHandlersTest, TheScansListIsBuiltFromItsFrame) {
  Add("REG_FILE", {{"ИмяФайла", "A.JPG"}});
  Add("REG_FILE", {{"ИмяФайла", "B.PNG"}});
  TEvent_CreateTableBrowserForm data{Connection(), "REG_FILE", "LayoutWithFrame", nullptr, nullptr};
  TComEvent event;
  event.Data = &data;
  ASSERT_TRUE(CallEventSlot("TTableBrowserForm_List", event));
  EXPECT_TRUE(event.Handled);
  Owned<TTableBrowserForm> form(data.Form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Browser()->Name(), kRegFileListBrowser);
  form->Browser()->GetDataSet()->Open();
  EXPECT_EQ(form->Browser()->GetDataSet()->RecordCount(), 2);
  const QImage image = Draw(form.get(), "reg_file_list.png");
  EXPECT_GT(image.width(), 0);
}

}  // namespace
