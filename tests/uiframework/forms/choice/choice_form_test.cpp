// The choice window over engine tables through the test connection: one
// record written into the chooser's field, several records linked to an
// owner through the link table (read back from the engine), the marked
// records above the rows.
#include "uiframework/forms/choice/choice_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <set>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/deadline.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/marked_rows.h"
#include "uiframework/forms/choice/multi_choice.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/input/row_commands.h"

namespace {

// Delivers the press straight to the control's widget and returns once it has been handled.
// sendEvent does not look at which widget has the focus, so the steps call SetFocus themselves
// where the focus matters. No release follows the press.
void PressKey(TControl* Control, int Key) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
  QCoreApplication::sendEvent(Control->Widget(), &press);
}

// A control without a hint handler gives an empty string, so a missing hint shows up as a failed
// comparison instead of a null dereference.
std::string HintAt(TControl* Control) {
  THintMessageHandler* hint = THintMessageHandler::Find(Control);
  return hint != nullptr ? hint->HintForm()->HintMessage() : std::string();
}

class ChoiceForm : public WidgetsTest {
 protected:
  void SetUp() override {
    choicetest::AddCountries(db, 6);
    dbtest::EngineDb::Add(db.Table("OWNERS"), {{"ВЛАДЕЛЕЦ", 1}});
    int32_t link = 0;
    // Owner 1 starts out linked to records 1 and 2: the loop writes link 1 for code 1 and link 2
    // for code 2.
    for (int code : {1, 2})
      dbtest::EngineDb::Add(db.Table("LINKS"), {{"ЛИНК", ++link}, {"ВЛАДЕЛЕЦ", 1}, {"КОД", code}});
    owners.reset(OpenTable(&connection, "OWNERS"));
    // The value 2 is set but not posted, so each test starts with the owner in edit state and
    // country 2 as the chooser's current value.
    owners->Edit();
    owners->FieldByName("СТРАНА")->SetAsVariant(Variant(2));
    source = MakeOwned<TDataSource>();
    source->SetDataSet(owners.get());
    choice = choicetest::NewCountryChooser(form, source.get());
    choice->MeaningEditMode = mem_No;
    choice->UpdateContent();
    InstallEventHandler(choice, kEvPrepareChoiceBrowser, ProcToEventHandler(this, &Prepared));
  }
  // Releases from the user down to what is used: the chooser on the form works through the source,
  // and the source points at the owners dataset.
  void TearDown() override {
    form.reset();
    source.reset();
    owners.reset();
  }
  // The steps reach the choice window through this handler, as ChooseRecord does not hand it out.
  // The browser and window pointers stay null until a choice has been prepared.
  static void Prepared(void* self, TComEvent& event) {
    PassEvent(event);
    auto* t = static_cast<ChoiceForm*>(self);
    auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(event.Data);
    t->browser = data->Browser;
    t->window = data->Form;
  }
  // Runs the choice window; Steps run once it shows (they close it).
  bool Choose(TMultiChoiceAdapter* Adapter, std::function<void()> Steps) {
    // The steps must be queued before ChooseRecord, which does not return until the window is
    // done; the zero timer fires once an event loop runs inside that call.
    QTimer::singleShot(0, [Steps] { Steps(); });
    Deadline deadline;
    const bool result = ChooseRecord(choice, Adapter);
    EXPECT_FALSE(deadline.Expired());
    return result;
  }
  // Leaves the dataset's cursor on the record found. A missing code is reported without a throw,
  // so the remaining steps still run and can close the window.
  void GoTo(int Code) {
    TDataSet* ds = browser->GetDataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
      if (ds->FieldByName("КОД")->AsInteger() == Code) return;
    ADD_FAILURE() << "no record " << Code;
  }
  // Opens a fresh dataset for owner 1 on each call, so the result comes from the stored links and
  // not from the rows an adapter's dataset holds. The set drops row order and repeats.
  std::set<int> Linked() {
    Owned<TDataSet> ds(SelectByReqStr(&connection, "LINKS", GetSelectStr("ВЛАДЕЛЕЦ", slEqual, 1)));
    std::set<int> out;
    for (ds->First(); !ds->Eof(); ds->Next()) out.insert(ds->FieldByName("КОД")->AsInteger());
    return out;
  }
  TTableBrowser* Marked() const {
    return As<TTableBrowser>(browser->Grid()->FindComponent("ChoiceRowBrowser"));
  }

  dbtest::EngineDb db{&choicetest::ChoiceSchema};
  // Built from db.db, so it has to stay declared after db; it is then also destroyed first.
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> owners;
  Owned<TDataSource> source;
  Owned<TForm> form;
  // Created with the form as its owner, so it goes when the form is reset and must not be deleted
  // here.
  TDBObjectChoice* choice = nullptr;
  TTableBrowser* browser = nullptr;
  TCustomForm* window = nullptr;
};

TEST_F(ChoiceForm, TheRecordPickedInTheGridIsWrittenAndTheCurrentValueIsMarked) {
  // Both flags start with the value that fails the checks below, so steps that did not run cannot
  // pass unnoticed.
  bool currentMarked = false, otherMarked = true;
  EXPECT_TRUE(Choose(nullptr, [&] {
    GoTo(2);
    currentMarked = browser->Grid()->IsRowSelected();
    GoTo(5);
    otherMarked = browser->Grid()->IsRowSelected();
    browser->Grid()->SetFocus();
    PressKey(browser->Grid(), Qt::Key_Return);
  }));
  EXPECT_TRUE(currentMarked);
  EXPECT_FALSE(otherMarked);
  EXPECT_EQ(owners->FieldByName("СТРАНА")->AsInteger(), 5);
  // The choice changes the field but leaves the record unposted: saving the owner stays with
  // whoever edits it.
  EXPECT_EQ(owners->State(), dsEdit);
}

TEST_F(ChoiceForm, EnterOutsideTheGridWritesNothing) {
  EXPECT_FALSE(Choose(nullptr, [&] {
    auto* edit = new TEdit(window);
    edit->SetParent(browser->BottomPanel());
    // Moving to record 4 makes a wrongly accepted Enter visible, as the field would then hold 4
    // instead of 2.
    GoTo(4);
    edit->SetFocus();
    PressKey(edit, Qt::Key_Return);
  }));
  EXPECT_EQ(owners->FieldByName("СТРАНА")->AsInteger(), 2);
}

TEST_F(ChoiceForm, AFieldThatCannotChangeGivesTheHint) {
  form->Show();
  // The refusal comes from the data link, after the window has opened and a record was picked. The
  // EAbort passes out through Choose, so its deadline check is skipped here.
  choice->DataLink()->SetReadOnly(true);
  EXPECT_THROW(Choose(nullptr,
                      [&] {
                        GoTo(3);
                        browser->Grid()->SetFocus();
                        PressKey(browser->Grid(), Qt::Key_Return);
                      }),
               EAbort);
  EXPECT_EQ(HintAt(choice->EditorControl()), _SChoiceFieldReadOnly);
  EXPECT_EQ(owners->FieldByName("СТРАНА")->AsInteger(), 2);
}

TEST_F(ChoiceForm, SeveralRecordsAreLinkedThroughTheMarkedRecordsBrowser) {
  Owned<TDataSet> links(SelectByReqStr(&connection, "LINKS", GetSelectStr("ВЛАДЕЛЕЦ", slEqual, 1)));
  // The adapter is built over links, hence declared after it and destroyed before it. The pair
  // gives the owner value that goes with the chosen codes.
  Owned<TMultiChoiceAdapter> adapter(
      GetMultiChoiceAdapter(links.get(), "КОД", {{"ВЛАДЕЛЕЦ", Variant(1)}}));
  struct Seen {
    bool visible;
    int rows;
    int height;
  };
  std::vector<Seen> seen;
  bool oneKey = false;
  // The ASSERT leaves just this lambda, not the test. A missing browser therefore leaves seen
  // short, and the size check after the choice stops before any indexing. A closed dataset is
  // recorded as -1 rows, which differs from an open empty one.
  const auto look = [&] {
    TTableBrowser* marked = Marked();
    ASSERT_NE(marked, nullptr);
    TDataSet* ds = marked->GetDataSet();
    seen.push_back({marked->Visible(), ds->Active() ? ds->RecordCount() : -1, marked->Height()});
  };
  TempDir dir;
  EXPECT_TRUE(Choose(adapter.get(), [&] {
    look();  // two linked at the start
    TMDBGrid* grid = browser->Grid();
    GoTo(1);
    // The call toggles the mark of the current row, so the same call clears 1 and 2 and later sets
    // 4, 6 and 5. The marked counts run 2, 0, 1, 3.
    grid->ChangeRowSelection(0);
    GoTo(2);
    grid->ChangeRowSelection(0);
    look();  // none
    GoTo(4);
    grid->ChangeRowSelection(0);
    look();  // one
    GoTo(6);
    grid->ChangeRowSelection(0);
    GoTo(5);
    grid->ChangeRowSelection(0);
    look();  // three
    // A card opened from the marked records adds no record.
    TDataSet* markedDs = Marked()->GetDataSet();
    Owned<TDataSet> cardDs(OpenTable(&connection, "DICT"));
    TEvent_RowCommand made{markedDs, cardDs.get(), ROW_VIEW};
    SendEvent(markedDs, kEvRowCommandDataSetMade, &made);
    oneKey = cardDs->get_Attr(kOneKeyForChangeAttr).ToBoolean();
    // Grabbed before Enter, while the window still exists; reading the file back at the end proves
    // that an image was really written.
    window->Widget()->grab().toImage().save(QString::fromStdString(dir.File("multi.png")));
    grid->SetFocus();
    PressKey(grid, Qt::Key_Return);
  }));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].visible);
  EXPECT_EQ(seen[0].rows, 2);
  EXPECT_FALSE(seen[1].visible) << "no marks, no marked records";
  EXPECT_TRUE(seen[2].visible);
  EXPECT_EQ(seen[2].rows, 1);
  EXPECT_EQ(seen[2].height, seen[0].height) << "one record takes two rows";
  EXPECT_EQ(seen[3].rows, 3);
  EXPECT_GT(seen[3].height, seen[2].height);
  // The old links 1 and 2 are gone as well as 4, 5 and 6 added: the marks replace the owner's set
  // of links.
  EXPECT_EQ(Linked(), (std::set<int>{4, 5, 6}));
  EXPECT_TRUE(oneKey);
  EXPECT_FALSE(QImage(QString::fromStdString(dir.File("multi.png"))).isNull());
}

TEST_F(ChoiceForm, TheSameMarksChangeNothing) {
  Owned<TDataSet> links(SelectByReqStr(&connection, "LINKS", GetSelectStr("ВЛАДЕЛЕЦ", slEqual, 1)));
  Owned<TMultiChoiceAdapter> adapter(
      GetMultiChoiceAdapter(links.get(), "КОД", {{"ВЛАДЕЛЕЦ", Variant(1)}}));
  // Enter is pressed in the grid just as for an accepted choice, yet the result is false because
  // the marks still equal the stored links 1 and 2.
  EXPECT_FALSE(Choose(adapter.get(), [&] {
    browser->Grid()->SetFocus();
    PressKey(browser->Grid(), Qt::Key_Return);
  }));
  EXPECT_EQ(Linked(), (std::set<int>{1, 2}));
}

}  // namespace
