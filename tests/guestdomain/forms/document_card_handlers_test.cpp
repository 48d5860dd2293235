// The small handlers of guest-domain cards on real cards over the demo's
// document tables, the list window around a stored frame (rendered off
// screen into the test's folder), and the check that a linked list holds
// records.
#include "guestdomain/forms/document_card_handlers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <string>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/records_required_validator.h"
#include "guestdomain/forms/table_browser_form_list.h"
#include "platform/classes/fields.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/demo_schema_persons.h"
#include "tests/support/engine_connection.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/hint_message.h"

namespace {

constexpr char kCardFrame[] = "{TEST-DOCUMENT-FRAME}";
constexpr char kListFrame[] = "{TEST-DOCUMENT-LIST}";

// Serves two frames from text by their layout id. For any other id it returns without setting
// `Handled`, leaving the request to other handlers. `release` gives the stream up to whoever asked
// for it.
void AnswerFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  if (data->LayoutId == kCardFrame) {
    data->Result = FormStream(
                       "object DocumentFrame: TFrame\r\n  Width = 320\r\n  Height = 60\r\n"
                       "  object Inside: TPanel\r\n    Align = alClient\r\n  end\r\nend\r\n")
                       .release();
  } else if (data->LayoutId == kListFrame) {
    data->Result = FormStream(
                       "object DocumentList: TFrame\r\n  Width = 420\r\n  Height = 240\r\n"
                       "  object Title: TPanel\r\n    Align = alTop\r\n    Height = 30\r\n"
                       "    Caption = 'Документы гостя'\r\n  end\r\n"
                       "  object TableBrowser_Documents: TTableBrowser\r\n"
                       "    Align = alClient\r\n  end\r\nend\r\n")
                       .release();
  } else {
    return;
  }
  event.Handled = true;
}

class DocumentCardHandlersTest : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    // Type 3 belongs to group 52 and type 4 to group 20. The serial number test relies on this
    // pair: it's required for the first group and not for the second.
    Add("GR_DOC", {{"КодВидДок", 3}, {"КодГруппы", 52}});
    Add("GR_DOC", {{"КодВидДок", 4}, {"КодГруппы", 20}});
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    InstallFormsLibrary(false);
    StopComponentLoader();
  }
  // Appends one row through a table object of its own, which is closed on return. The row
  // therefore doesn't move the cursor of a data set the test has open.
  void Add(const char* table, std::initializer_list<std::pair<const char*, Variant>> values) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(table, true));
    t->Append();
    for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
  }
  // A card of a new document.
  Owned<tCommonViewEditForm> NewDocumentCard() {
    // The card works on these two data sets, so they live in the fixture and outlast the card a
    // test holds. A second call would replace them, so an earlier card has to be gone by then.
    list_.reset(OpenTable(db_.Connection(), "DOCUMENT"));
    record_.reset(OpenTable(db_.Connection(), "DOCUMENT"));
    return Owned<tCommonViewEditForm>(
        CreateFormByCommand(list_.get(), record_.get(), kCardFrame, ROW_INSERT));
  }

  EngineConnection db_{[](TSchemaDef* d) { ksttest::AddPersonDemoTables(d); }};
  // Declared after `db_`, so the data sets are destroyed before the connection they were opened
  // on.
  Owned<TDataSet> list_;
  Owned<TDataSet> record_;
};

TEST_F(DocumentCardHandlersTest, SerialRequiredByTheTypesGroup) {
  Add("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 3}});
  Add("DOCUMENT", {{"КодДокум", 2}, {"КодВидДок", 4}});
  Owned<tCommonViewEditForm> card = NewDocumentCard();
  // The test doesn't call the handler again: the checks below see whether it follows record moves
  // and field changes by itself.
  new TFHDocumentSerialRequired(card.get());
  TDataSet* ds = card->DataSource->DataSet();
  TField* serial = ds->FieldByName("Серия");
  TField* type = ds->FieldByName("КодВидДок");
  EXPECT_TRUE(IsFieldRequired(serial)) << "the card's record is of group 52";
  // Moves from document 1, of type 3 and group 52, to document 2, of type 4 and group 20.
  ds->Next();
  EXPECT_FALSE(IsFieldRequired(serial)) << "another record, of another group";
  ds->Edit();
  // The edited value counts at once, before any `Post`: type 3 leads to group 52 again.
  type->SetAsInteger(3);
  EXPECT_TRUE(IsFieldRequired(serial));
  // With no type there is no group to look up, and the serial number is then not required.
  type->Clear();
  EXPECT_FALSE(IsFieldRequired(serial));
  // Drops the edit, so the record with the cleared type is never written.
  ds->Cancel();
}

TEST_F(DocumentCardHandlersTest, CardKeepsItsBottomWhenFitted) {
  Owned<tCommonViewEditForm> card = NewDocumentCard();
  auto* resizer = new TFHResizerByContent(card.get());
  struct Case {
    int32_t top, height;
  };
  // In the first case the bottom edge is at 500 + 400 = 900, so a fitted height of 300 would put
  // the top at 600. In the second it's at 1 + 120 = 121, and a card fitted taller than that would
  // start above the screen, so the top is held at 0.
  for (Case c : {Case{500, 400}, Case{1, 120}}) {
    card->SetTop(c.top);
    card->SetHeight(c.height);
    resizer->ResizeFormByContent(true);
    EXPECT_EQ(card->Top(), std::max(0, c.top + c.height - card->Height()))
        << "the bottom stays, the top never above the screen: " << c.top << " " << c.height;
  }

  // The loop left the card fitted, so it gets a known height again. A fit that ran in spite of the
  // modal result would change the 400.
  card->SetHeight(400);
  card->SetModalResult(mrOk);
  resizer->ResizeFormByContent(true);
  EXPECT_EQ(card->Height(), 400) << "a closing card is left alone";
}

TEST_F(DocumentCardHandlersTest, ListWindowAroundAStoredFrame) {
  Add("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 3}, {"Серия", "45"}, {"НомерДокум", "123"}});
  Owned<TTableBrowserForm_List> form =
      MakeOwned<TTableBrowserForm_List>(nullptr, kListFrame, "TableBrowser_Documents");
  TTableBrowser* browser = form->Browser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->Name(), "TableBrowser_Documents");
  EXPECT_EQ(form->ComponentCount(), 1) << "only the frame: the form's own browser is gone";
  // The window must be at least as large as the frame's stored 420 by 240, or the frame would be
  // cut off.
  EXPECT_GE(form->ClientWidth(), 420);
  EXPECT_GE(form->ClientHeight(), 240);
  browser->SetConnection(db_.Connection());
  browser->SetTableName("DOCUMENT");
  browser->GetDataSet()->Open();
  form->Show();
  // Lets Qt deliver the pending show, focus and paint events before the active control is read and
  // the window is grabbed.
  QCoreApplication::processEvents();
  EXPECT_EQ(form->ActiveControl(), browser->Grid());

  TempDir dir;
  const QImage shot = form->Widget()->grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(dir.path() + "/document_list.png")));
  // The temporary folder goes at the end of the test; with this variable set, a copy of the
  // picture stays in the folder it names.
  if (std::getenv("KALO_KEEP_TEST_FILES") != nullptr) {
    shot.save(QString::fromStdString(std::string(std::getenv("KALO_KEEP_TEST_FILES")) +
                                     "/document_list.png"));
  }
  EXPECT_TRUE(Inked(shot, QRect(0, 0, shot.width(), 30))) << "the frame's title panel";
  // Starts at 40, ten pixels below the 30-pixel title panel, so the panel's caption can't pass for
  // grid content.
  EXPECT_TRUE(Inked(shot, QRect(0, 40, shot.width(), shot.height() - 40))) << "the grid";

  // The frame itself is found and built, but it has no component of this name, so the constructor
  // throws rather than leave a window without a browser.
  EXPECT_THROW(TTableBrowserForm_List(nullptr, kListFrame, "TableBrowser_Missing"),
               EFindComponentByName_NotFound);
}

TEST_F(DocumentCardHandlersTest, LinkedListMustHoldRecords) {
  Owned<TForm> form = MakeOwned<TForm>();
  auto* browser = new TTableBrowser(form.get());
  browser->SetParent(form.get());
  browser->SetAlign(alClient);
  browser->SetConnection(db_.Connection());
  browser->SetTableName("DOCUMENT");
  // No document has been added yet, so the list opens empty, which is the state the validator must
  // refuse.
  browser->GetDataSet()->Open();
  form->Show();
  Owned<TDataSet> owner(OpenTable(db_.Connection(), "PERSON"));
  // The validator sits on the controller of the person record but looks at the browser's list, so
  // an empty list blocks the owner's record check.
  auto* validator = new TFVTableBrowserRecordsRequired(GetRecordController(owner.get()), browser,
                                                       "Добавьте хотя бы один документ!");
  EXPECT_THROW(
      {
        try {
          // The inner handler checks the text and throws again, because `EXPECT_THROW` sees the
          // exception type but not its message.
          validator->DoValidateBrowser(true);
        } catch (EAbortValidation& e) {
          EXPECT_EQ(e.Message(), "Добавьте хотя бы один документ!");
          throw;
        }
      },
      EAbortValidation);
  {
    ShownMessages boxes;
    // The same rule reached through the owner's record check, where the rejection also puts its
    // text in a message box.
    EXPECT_THROW(GetRecordController(owner.get())->ValidateRecord(), EAbortValidation);
    EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{"Добавьте хотя бы один документ!"});
  }

  std::vector<std::string> hints;
  // The replacement lambda captures nothing, so it can't reach the local vector directly; a static
  // pointer can be used without a capture.
  static std::vector<std::string>* shown = nullptr;
  shown = &hints;
  const TShowHintMessageProc saved = ShowHintMessageProc;
  ShowHintMessageProc = [](TObject*, const std::string& text, int64_t) { shown->push_back(text); };
  // Leaving the grid shows the text as a hint and throws nothing, so the user can still move on;
  // the record check is what blocks.
  browser->Grid()->DoExit();
  // Restored before the comparison, so the global never keeps a function that writes to a vector
  // which ends with this test.
  ShowHintMessageProc = saved;
  EXPECT_EQ(hints, std::vector<std::string>{"Добавьте хотя бы один документ!"});

  Add("DOCUMENT", {{"КодДокум", 7}});
  // One row is enough, and the test doesn't reopen the browser's data set. There is no expectation
  // macro because an exception here would fail the test.
  validator->DoValidateBrowser(true);
}

}  // namespace
