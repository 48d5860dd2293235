// The table list and its dialog over the card tables of the browser tests,
// and the rights filter of the shell's "open a table" command: the access
// level, a filter that lets nothing in, the view right of an
// authorization, and a package's own answer on the connection.
#include "uiframework/forms/browser/table_choice.h"

#include <gtest/gtest.h>

#include <set>

#include "descriptions/db_const.h"
#include "platform/classes/memory_dataset.h"
#include "tests/support/denying_authorization.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/shell/authorization.h"

namespace {

using browsertest::BrowserTest;

// Refuses the view right on the tables named.
class TTablesAuthorization : public TAuthorization {
  KALO_CLASS(TTablesAuthorization, TAuthorization)
 public:
  std::set<std::string> hidden;
  bool GetTableRight(const std::string& TableName, const std::string& RightKind,
                     TTableRight*& Right) override {
    Right = nullptr;
    // The answer is the returned value; no right object is given. Kinds other than the view right
    // are granted, and names are compared exactly, with their case.
    return RightKind != kRightKindView || hidden.count(TableName) == 0;
  }
};

std::vector<std::string> Names(TDataSet* list) {
  std::vector<std::string> names;
  // Leaves the cursor behind the last row, which is why the tests call First before they read a
  // field of the list.
  for (list->First(); !list->Eof(); list->Next())
    names.push_back(list->FieldByName(kTableListName)->AsString());
  return names;
}

// Has the signature the table filter expects, and turns down whatever table it is asked about.
bool NoTable(void*, TSubSchema*) { return false; }

class TableChoice : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The access level is a global of the program: it is saved here and restored in TearDown, so
    // that a level set by one test does not filter the lists of another.
    savedLevel_ = UserAccessLevel;
  }
  void TearDown() override {
    UserAccessLevel = savedLevel_;
    BrowserTest::TearDown();
  }
  TSchemaDef* Schema() { return db.db->Schema(); }

  dbtest::EngineDb db{&browsertest::BrowserSchema};
  TAuthSelectConnection connection{db.db};

 private:
  int32_t savedLevel_ = 0;
};

TEST_F(TableChoice, ListHoldsTheTablesOfTheUsersLevelInUpperCase) {
  // A table is listed when its level reaches the user's: at user level 2, ADDRESS with 3 passes
  // and PERSON with 1 does not. The tables left at their default level stay out too.
  Schema()->FindSubSchemaAddr("PERSON")->PutSubSchemaAccessLevel(1);
  Schema()->FindSubSchemaAddr("ADDRESS")->PutSubSchemaAccessLevel(3);
  UserAccessLevel = 2;
  Owned<TInMemoryDataSet> list(CreateDataSetWithTableNames(Schema(), {}));
  EXPECT_EQ(Names(list.get()), std::vector<std::string>{"ADDRESS"}) << "PERSON is below level 2";
  list->First();
  EXPECT_EQ(list->FieldByName(kTableListTitle)->AsString(), "АДРЕСА");
  EXPECT_TRUE(list->FieldByName(kTableListName)->ReadOnly());

  // At level 0 the same schema lists its four tables, so the shorter list above came from the
  // levels alone.
  UserAccessLevel = 0;
  Owned<TInMemoryDataSet> all(CreateDataSetWithTableNames(Schema(), {}));
  EXPECT_EQ(Names(all.get()),
            (std::vector<std::string>{"ADDRESS", "PERSON", "REGCARDS", "STATIONS"}));
  all->First();
  EXPECT_EQ(all->FieldByName(kTableListName)->AsString(), "ADDRESS") << "the first row is current";
}

TEST_F(TableChoice, NoTablePassingGivesAWritableEmptyListAndOkReturnsFalse) {
  const TTableFilter none = TTableFilter::FromFunction<&NoTable>();
  Owned<TInMemoryDataSet> list(CreateDataSetWithTableNames(Schema(), none));
  EXPECT_TRUE(list->Active());
  EXPECT_TRUE(list->IsEmpty());
  // With no rows the name field is left writable, unlike in a list that has some.
  EXPECT_FALSE(list->FieldByName(kTableListName)->ReadOnly());

  ModalScript script({[](TCustomForm* form) { form->SetModalResult(mrOk); }});
  std::string table = "UNCHANGED";
  // Confirming is not enough: without a row there is nothing to choose, so the result is false and
  // the caller's name is left as it was.
  EXPECT_FALSE(ChoiceTableFromSchema(Schema(), table, none, nullptr));
  // One step done means that the dialog was shown even though the list was empty.
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(table, "UNCHANGED");
}

TEST_F(TableChoice, TheDialogGivesTheChosenRowAndCancelGivesNothing) {
  const int forms = Screen()->FormCount();
  std::string caption;
  // The script holds one step per dialog, in order, and must exist before the calls, which return
  // only when their dialog closes.
  ModalScript script({[&](TCustomForm* form) {
                        caption = form->Caption();
                        auto* grid = As<TMDBGrid>(form->FindComponent("Grid"));
                        // The dialog starts on the first row, ADDRESS, so one step forward chooses
                        // PERSON.
                        grid->DataSource()->DataSet()->Next();
                        WindowShot(form, "table_choice.png");
                        form->SetModalResult(mrOk);
                      },
                      [](TCustomForm* form) { form->SetModalResult(mrCancel); }});
  std::string table;
  EXPECT_TRUE(ChoiceTableFromSchema(Schema(), table, {}, nullptr));
  EXPECT_EQ(table, "PERSON");
  EXPECT_EQ(caption, _STablesCaption);
  // The second dialog is cancelled, and `table` still holds the name from the first.
  EXPECT_FALSE(ChoiceTableFromSchema(Schema(), table, {}, nullptr));
  EXPECT_EQ(table, "PERSON");
  EXPECT_EQ(Screen()->FormCount(), forms) << "the dialogs are freed";
}

// The rights filter: every table without an authorization, the viewable
// ones with it, and what a handler on the connection decides.
TEST_F(TableChoice, RightsFilterFollowsTheViewRightOrTheConnectionsAnswer) {
  TBrowseAllowedTablesFilter filter(&connection);
  // Builds a new list at each call, so a change of the authorization or of the handlers shows in
  // the next result.
  auto listed = [&] {
    Owned<TInMemoryDataSet> list(CreateDataSetWithTableNames(Schema(), filter.AsFilter()));
    return Names(list.get());
  };
  EXPECT_EQ(listed().size(), 4u);

  TTablesAuthorization authorization;
  // Spelled as in the schema, in lower case for stations: the filter asks by the schema's name,
  // while the list shows it in upper case.
  authorization.hidden = {"stations", "PERSON"};
  // The connection outlives this local object, so the pointer is cleared again at the end of the
  // test.
  connection.authorization = &authorization;
  UserAccessLevel = 0;  // a new authorization logs the user out
  EXPECT_EQ(listed(), (std::vector<std::string>{"ADDRESS", "REGCARDS"}));

  const TComEventHandler onlyCards = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_Connection_FilterChoiceTableForBrowse*>(event.Data);
    // With the event handled, this answer replaces the view right: ADDRESS, which the
    // authorization lets through, is no longer listed.
    data->Allowed = data->TableName == "REGCARDS";
    event.Handled = true;
  });
  InstallEventHandler(&connection, kEvFilterChoiceTableForBrowse, onlyCards);
  EXPECT_EQ(listed(), std::vector<std::string>{"REGCARDS"});
  RemoveEventHandler(&connection, kEvFilterChoiceTableForBrowse, onlyCards);
  connection.authorization = nullptr;
}

TEST_F(TableChoice, TheServiceMenuGetsTheChoiceAndTheBrowserWindow) {
  // Both entry points are filled before the test installs anything, so the menu can reach them
  // from the start.
  EXPECT_NE(MenuEntryPoints().ChoiceTableFromSchema, nullptr);
  EXPECT_NE(MenuEntryPoints().BuildTableBrowserForm, nullptr);
  InstallTableChoice(false);
  EXPECT_EQ(MenuEntryPoints().ChoiceTableFromSchema, nullptr);
  // The entry points are shared by the process, so the choice is put back for the tests that come
  // after.
  InstallTableChoice(true);
}

}  // namespace
