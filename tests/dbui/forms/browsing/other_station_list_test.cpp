// A list over an engine table while another station, a process of its own
// on the same database folder, adds and deletes records: the list's idle
// refresh shows what the other station committed, staying on its record,
// so that its rows agree with a count made beside it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <set>
#include <string>

#include "core/idle/idle.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/ticks.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// All the stations connect with this same description, the other process included, so they agree
// on how the records of NOTES are laid out.
void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "NOTES", "Заметки", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique | kSfShowInGrid);
  dbtest::Use(t, field("TEXT", indASCII, 30), kSfData | kSfShowInGrid);
}

// Opens the table anew for each record and closes it on return, so no dataset of the writing
// station is left open between records.
void Add(TMeridDB_Connection* Connection, int32_t Id) {
  Owned<TMeridDB_Table> notes(Connection->OpenDataSet("NOTES", true));
  notes->Append();
  notes->FieldByName("ID")->SetAsInteger(Id);
  notes->FieldByName("TEXT")->SetAsString("запись " + std::to_string(Id));
  notes->Post();
}

// As another station: once released, adds record 8 and deletes record 2.
int AddAndDelete(const std::string& Root, ChildProcess& Self) {
  // Connects before reporting ready, so both stations are on the folder at once. The changes wait
  // for the release, which comes after the list has been read.
  EngineConnection other(Root, Describe, "ST2");
  Self.Ready();
  Self.AwaitRelease();
  Add(other.Connection(), 8);
  Owned<TMeridDB_Table> notes(other.Connection()->OpenDataSet("NOTES", true));
  // A failure is passed on as the exit code, which the parent checks through Join.
  if (!notes->Locate("ID", {Variant(int32_t{2})}, 0)) return 1;
  notes->Delete();
  return 0;
}

// Walks the whole dataset and leaves its cursor at the end, so callers must check or set the
// current record around it. The set hides duplicates, which is why RecordCount is compared as
// well.
std::set<int32_t> Listed(TDataSet* DataSet) {
  std::set<int32_t> ids;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
    ids.insert(DataSet->FieldByName("ID")->AsInteger());
  return ids;
}

class ListOfAnotherStation : public WidgetsTest {
 protected:
  os::ManualClock ticks;
  // Declared after the clock it points to, so it is destroyed before that clock.
  os::ScopedClock scopedTicks{&ticks};
};

TEST_F(ListOfAnotherStation, TheIdleRefreshShowsTheRecordsItAddedAndDropsTheOnesItDeleted) {
  TempDir dir;
  const std::string root = dir.path();
  {
    // This connection lives in its own block and is closed before the other station starts.
    EngineConnection make(root, Describe, "ST0");
    for (int32_t id = 1; id <= 7; ++id) Add(make.Connection(), id);
  }
  ChildProcess other([&](ChildProcess& self) { return AddAndDelete(root, self); });
  ASSERT_TRUE(other.WaitReady());
  EngineConnection db(root, Describe, "ST1");
  Owned<TForm> form = MakeOwned<TForm>();
  form->SetBounds(0, 0, 400, 300);
  auto* browser = new TTableBrowser(form.get());
  browser->SetParent(form.get());
  browser->SetAlign(alClient);
  browser->SetConnection(db.Connection());
  browser->SetTableName("NOTES");
  browser->SetActive(true);
  form->Show();
  TDataSet* list = browser->GetDataSet();
  // The browser opens its list during idle passes, so a few are run by hand, stopping once it is
  // active.
  for (int turn = 0; turn < 3 && !list->Active(); ++turn) GetIdleManager(nullptr)->Perform();
  ASSERT_TRUE(list->Active());
  ASSERT_EQ(Listed(list).size(), 7u);
  // Done after Listed, which has moved the cursor to the end.
  ASSERT_TRUE(list->Locate("ID", {Variant(int32_t{5})}, 0));

  // Join waits for the other process to finish, so both changes are complete before the clock
  // reaches the refresh.
  other.Release();
  ASSERT_EQ(other.Join(), 0);
  // The browser's refresh period ("ЧастотаОбн", 60 seconds by default) ends.
  ticks.Advance(61 * 1000);
  // No real time passes: the test clock has moved on 61 seconds, and the idle passes see the
  // period as over.
  for (int turn = 0; turn < 3; ++turn) GetIdleManager(nullptr)->Perform();
  QCoreApplication::processEvents();
  // Checked before Listed runs, since that would move the cursor.
  EXPECT_EQ(list->FieldByName("ID")->AsInteger(), 5) << "the list stays on its record";
  // One record came and one went, so the count is 7 before and after. Only the ids show that the
  // list was read again.
  EXPECT_EQ(Listed(list), (std::set<int32_t>{1, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(list->RecordCount(), 7);
  Owned<TMeridDB_Table> counted(db.Connection()->OpenDataSet("NOTES", true));
  EXPECT_EQ(counted->RecordCount(), list->RecordCount());
}

}  // namespace
