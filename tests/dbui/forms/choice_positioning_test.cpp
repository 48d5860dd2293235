// The choice window of a chooser over an engine table opens on the record
// that the chooser holds, and stays where it opens without the handler.
#include "dbui/forms/choice_positioning.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/deadline.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/multi_choice.h"

namespace {

// DICT (КОД, the main key; НАЗВАНИЕ) and OWNERS (ВЛАДЕЛЕЦ; СТРАНА, a key
// of DICT).
void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* code = field("КОД", indLongInt, 11);
  TSubSchema* dict = dbtest::AddTable(d, "DICT", "Страны", kSubKindEngine);
  dbtest::Use(dict, code, kSfMain | kSfUnique);
  dbtest::Use(dict, field("НАЗВАНИЕ", indASCII, 20), kSfData | kSfIsMean);
  TSubSchema* owners = dbtest::AddTable(d, "OWNERS", "Владельцы", kSubKindEngine);
  dbtest::Use(owners, field("ВЛАДЕЛЕЦ", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(owners, field("СТРАНА", indLongInt, 11), kSfData | kSfCanInput | kSfCanEdit);
}

// The fixture stores codes 1 to 6 in DICT and one owner whose СТРАНА is 4. The held record is thus
// neither the first nor the last, and a window that opens on 4 can't have got there by opening at
// an end of the table.
class ChoicePositioning : public WidgetsTest {
 protected:
  ChoicePositioning() {
    // This owner is local to the constructor, so the data set is released when the constructor
    // returns; the tests need just the six stored records. owners_ has to stay open, because the
    // chooser reads СТРАНА through it.
    Owned<TMeridDB_Table> dict(db_.Connection()->OpenDataSet("DICT", true));
    for (int n = 1; n <= 6; ++n) {
      dict->Append();
      dict->FieldByName("КОД")->SetAsInteger(n);
      dict->FieldByName("НАЗВАНИЕ")->SetAsString("Country " + std::to_string(n));
      dict->Post();
    }
    owners_.reset(db_.Connection()->OpenDataSet("OWNERS", true));
    owners_->Append();
    owners_->FieldByName("ВЛАДЕЛЕЦ")->SetAsInteger(1);
    owners_->FieldByName("СТРАНА")->SetAsInteger(4);
    owners_->Post();
    source_ = MakeOwned<TDataSource>();
    source_->SetDataSet(owners_.get());
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, 400, 120);
    choice_ = new TDBObjectChoice(form_.get());
    choice_->SetParent(form_.get());
    choice_->SetBounds(10, 10, 300, 21);
    choice_->TableName = "DICT";
    choice_->KeyName = "КОД";
    choice_->SetDataSource(source_.get());
    choice_->SetFieldName("СТРАНА");
    form_->Show();
  }
  // The teardown runs against the direction of the references: the form with its chooser first,
  // then the data source the chooser reads, then the data set behind that source. db_ is declared
  // before the other members, so it's destroyed after them.
  ~ChoicePositioning() override {
    form_.reset();
    source_.reset();
    owners_.reset();
  }

  // The code of the record the choice window opens on.
  int OpenedOn(TMultiChoiceAdapter* Adapter = nullptr) {
    InstallEventHandler(choice_, kEvPrepareChoiceBrowser, ProcToEventHandler(this, &Prepared));
    int code = 0;
    // ChooseRecord blocks in the modal window, so the reading is queued beforehand and runs from
    // that window's event loop. By then Prepared must have filled browser_ and window_. Capturing
    // by reference works because code outlives the blocking call; mrCancel closes the window
    // without choosing a record, which leaves СТРАНА at 4 for the next call.
    QTimer::singleShot(0, [&] {
      code = browser_->GetDataSet()->FieldByName("КОД")->AsInteger();
      window_->SetModalResult(mrCancel);
    });
    Deadline deadline;
    ChooseRecord(choice_, Adapter);
    EXPECT_FALSE(deadline.Expired());
    // The handler must be removed with the same function and object it was installed with. A test
    // calls OpenedOn several times on one chooser, and the registrations would otherwise pile up.
    RemoveEventHandler(choice_, kEvPrepareChoiceBrowser, ProcToEventHandler(this, &Prepared));
    return code;
  }
  // Self is the fixture passed at installation. The two pointers stored here are borrowed from the
  // event, and OpenedOn uses them just while the window is up.
  static void Prepared(void* Self, TComEvent& Event) {
    PassEvent(Event);
    auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data);
    static_cast<ChoicePositioning*>(Self)->browser_ = data->Browser;
    static_cast<ChoicePositioning*>(Self)->window_ = data->Form;
  }

  EngineConnection db_{&Describe};
  Owned<TMeridDB_Table> owners_;
  Owned<TDataSource> source_;
  Owned<TForm> form_;
  TDBObjectChoice* choice_ = nullptr;
  TTableBrowser* browser_ = nullptr;
  TCustomForm* window_ = nullptr;
};

TEST_F(ChoicePositioning, TheWindowOpensOnTheChosenRecord) {
  // This call has to come before the installation, as it shows what the browser does by itself;
  // otherwise the 4 below would prove nothing.
  EXPECT_EQ(OpenedOn(), 1) << "without the handler: the first record";
  InstallChoicePositioning(true);
  EXPECT_EQ(OpenedOn(), 4);
  // A choice of several records (OWNERS as the link table of owner 1) is
  // not positioned: it opens where the browser opens.
  TMultiChoiceAdapter adapter(owners_.get(), "DICT", "КОД", {{"ВЛАДЕЛЕЦ", Variant(1)}}, "СТРАНА");
  // The owner still holds 4 and the handler is still installed, so the 1 here comes from passing
  // the adapter alone.
  EXPECT_EQ(OpenedOn(&adapter), 1);
  // The switch takes no chooser or form, so its effect isn't bound to this fixture and has to be
  // undone before another test runs.
  InstallChoicePositioning(false);
}

}  // namespace
