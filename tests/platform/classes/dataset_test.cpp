// Datasets over the in-memory storage: the bus events of each change, the
// window of buffers that data links see, bookmarks, calculated and lookup
// fields, filters and searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/memory_dataset.h"
#include "tests/support/numbered_dataset.h"

namespace {

// Every dataset-level id, in no particular order.
const std::string_view kWatched[] = {
    kEvAfterCancel, kEvAfterClose,    kEvAfterDelete,     kEvAfterEdit,        kEvAfterInsert,
    kEvAfterOpen,   kEvAfterPost,     kEvAfterRefresh,    kEvAfterScroll,      kEvBeforeCancel,
    kEvBeforeClose, kEvBeforeDelete,  kEvBeforeEdit,      kEvBeforeInsert,     kEvBeforeOpen,
    kEvBeforePost,  kEvBeforeRefresh, kEvBeforeScroll,    kEvCalcFields,       kEvNewRecord,
    kEvDataEvent,   kEvBindFields,    kEvCheckBrowseMode, kEvControlsDisabled, kEvControlsEnabled};

// Indexed by the event kind, so the entries must stand in the order of that enumeration; a shifted
// entry would mislabel the log.
const char* const kDataEventNames[] = {
    "FieldChange",  "RecordChange", "DataSetChange",   "DataSetScroll",  "LayoutChange",
    "UpdateRecord", "UpdateState",  "CheckBrowseMode", "PropertyChange", "FieldListChange",
    "FocusControl", "ParentScroll", "ConnectChange",   "ReconcileError", "DisabledStateChange"};

// Writes down the events raised on a dataset: the id, and for data events
// the kind ("12T2D7J15:UpdateState").
class TEventLog : public TSBaseClass {
  KALO_CLASS(TEventLog, TSBaseClass)
 public:
  std::vector<std::string> seen;
  // Covers the dataset ids in kWatched. Events of links and sources are not among them, so the
  // tests that need those install hnd_Any by id themselves.
  void Watch(TObject* obj) {
    for (std::string_view id : kWatched) {
      InstallEventHandler(obj, id, TComEventHandler::Bind<&TEventLog::hnd_Any>(this));
    }
  }
  // Handled is left alone, so logging does not stop the work that follows. Data is cast after the
  // id is checked, because other ids carry other structures.
  void hnd_Any(TComEvent& e) {
    std::string id = EventId(e);
    if (id == kEvDataEvent) {
      id +=
          std::string(":") + kDataEventNames[static_cast<TEvent_DataSet_DataEvent*>(e.Data)->Event];
    }
    seen.push_back(id);
  }
  // Hands over the log and empties it in one step, so a check sees just the events since the
  // previous Take.
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

// Builds the same "id:kind" text as hnd_Any does, for use in expected lists.
std::string DE(const char* kind) { return std::string(kEvDataEvent) + ":" + kind; }

// People 1..rows named "n1", "n2" ...
Owned<TInMemoryDataSet> MakePeople(int rows) {
  auto ds = MakeNumberedDataSet(rows, "n");
  // The name shows up as the prefix of error messages, which one test compares in full.
  ds->SetName("People");
  return ds;
}

// Walks the dataset itself, so the cursor ends on the last record with Eof set, and an active
// filter limits what is returned. A caller that needs another record must move there afterwards.
std::vector<int> Ids(TDataSet* ds) {
  std::vector<int> out;
  ds->First();
  while (!ds->Eof()) {
    out.push_back(ds->FieldByName("ID")->AsInteger());
    ds->Next();
  }
  return out;
}

// The lists are compared whole, so an extra event fails the test just as a missing or misplaced
// one does.
TEST(TDataSetTest, EachChangeRaisesItsEventsInTheToolkitOrder) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  auto logOwner = MakeOwned<TEventLog>();  // freed through the bus's release
  TEventLog& log = *logOwner;
  log.Watch(ds.get());

  // The dataset opens empty, which is why no scroll events follow.
  ds->Open();
  // The fields made from the definitions join the dataset first.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{std::string(kEvBeforeOpen), DE("FieldListChange"),
                                                  std::string(kEvBindFields), DE("UpdateState"),
                                                  std::string(kEvAfterOpen)}));

  // The check of browse mode comes before anything changes. The state turns to insert before
  // NewRecord, so a handler of that event can already fill in fields. Scroll events belong here
  // because the new record becomes the current one.
  ds->Insert();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{
                            std::string(kEvCheckBrowseMode), DE("CheckBrowseMode"),
                            std::string(kEvBeforeInsert), std::string(kEvBeforeScroll),
                            DE("UpdateState"), std::string(kEvNewRecord), DE("DataSetChange"),
                            std::string(kEvAfterInsert), std::string(kEvAfterScroll)}));
  ds->Fields()->Fields(0)->SetAsInteger(7);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{DE("FieldChange")}));

  // Post raises the CheckBrowseMode data event without the separate kEvCheckBrowseMode event that
  // Insert and Edit raise. BeforePost still comes while the old state holds, so a handler that
  // throws there leaves the record in edit.
  ds->Post();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{DE("UpdateRecord"), DE("CheckBrowseMode"),
                                                  std::string(kEvBeforePost), DE("UpdateState"),
                                                  DE("DataSetChange"), std::string(kEvAfterPost)}));

  ds->Edit();
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{std::string(kEvCheckBrowseMode), DE("CheckBrowseMode"),
                                      std::string(kEvBeforeEdit), DE("UpdateState"),
                                      DE("RecordChange"), std::string(kEvAfterEdit)}));

  // Cancelling an edit stays on the same record, so no scroll events are raised, unlike the insert
  // above.
  ds->Cancel();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{
                            DE("CheckBrowseMode"), std::string(kEvBeforeCancel), DE("UpdateState"),
                            DE("DataSetChange"), std::string(kEvAfterCancel)}));

  // No UpdateState appears because the dataset is in browse state before and after. The scroll
  // events do appear, as another record, or none, becomes current.
  ds->Delete();
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{DE("CheckBrowseMode"), std::string(kEvBeforeDelete),
                                      std::string(kEvBeforeScroll), DE("DataSetChange"),
                                      std::string(kEvAfterDelete), std::string(kEvAfterScroll)}));
  EXPECT_TRUE(ds->IsEmpty());

  // Closing undoes opening in reverse: the state changes first, then the fields are unbound, and
  // last they leave the dataset.
  ds->Close();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{std::string(kEvBeforeClose), DE("UpdateState"),
                                                  std::string(kEvBindFields), DE("FieldListChange"),
                                                  std::string(kEvAfterClose)}));
}

TEST(TDataSetTest, AfterOpenScrollsOnlyWhenThereAreRecords) {
  auto ds = MakePeople(2);
  ds->Close();
  auto logOwner = MakeOwned<TEventLog>();  // freed through the bus's release
  TEventLog& log = *logOwner;
  log.Watch(ds.get());
  ds->Open();  // the records went with the close
  auto seen = log.Take();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(kEvAfterScroll)), 0);

  // Records that stay: a dataset reopened by its subclass keeps them.
  ds->Append();
  ds->FieldByName("ID")->SetAsInteger(1);
  ds->Post();
  // Drops the events of the append and the post, so that what follows comes from First alone.
  log.Take();
  ds->First();
  auto scroll = log.Take();
  EXPECT_EQ(scroll.front(), std::string(kEvCheckBrowseMode));
  EXPECT_EQ(scroll.back(), std::string(kEvAfterScroll));
}

TEST(TDataSetTest, AfterOpenOnANonEmptyDataSetComesBeforeAfterScroll) {
  // The in-memory storage loses its rows at a close, so a dataset that
  // gets a record in BeforeOpen shows the order.
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  auto logOwner = MakeOwned<TEventLog>();  // freed through the bus's release
  TEventLog& log = *logOwner;
  struct TFiller : TSBaseClass {
    // Runs inside AfterOpen, ahead of the dataset's own work for that event, and leaves Handled
    // unset so that this work still follows.
    void hnd_AfterOpenFirst(TComEvent& e) {
      auto* data = static_cast<TEvent_DataSet_Notify*>(e.Data);
      // Before the toolkit's AfterOpen work: add a row, then let it run.
      data->DataSet->Append();
      data->DataSet->Fields()->Fields(0)->SetAsInteger(1);
      data->DataSet->Post();
    }
  };
  auto filler = MakeOwned<TFiller>();
  InstallEventHandler(ds.get(), kEvAfterOpen,
                      TComEventHandler::Bind<&TFiller::hnd_AfterOpenFirst>(filler.get()));
  // Installed after the filler on the same id, so it is called before it and logs AfterOpen ahead
  // of the events the new row causes.
  InstallEventHandler(ds.get(), kEvAfterOpen, TComEventHandler::Bind<&TEventLog::hnd_Any>(&log));
  InstallEventHandler(ds.get(), kEvAfterScroll, TComEventHandler::Bind<&TEventLog::hnd_Any>(&log));
  ds->Open();
  // The log's handler ran first (newest first), the filler then added a
  // record, so the dataset is not empty when DoAfterOpen decides.
  std::vector<std::string> seen = log.Take();
  // Stops the test on a short log, since front and back below need entries to read.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), std::string(kEvAfterOpen));
  EXPECT_EQ(seen.back(), std::string(kEvAfterScroll));
}

TEST(TDataSetTest, ABeforePostHandlerDecidesWhetherThePostHappens) {
  auto ds = MakePeople(1);
  int beforePostCalls = 0;
  struct TCounter : TSBaseClass {
    int* calls;
    void Count(TDataSet*) { ++*calls; }
  } counter;
  counter.calls = &beforePostCalls;
  // This is the event property, which runs after the bus handlers and just when none of them has
  // marked the event handled. Its counter tells the two ways of stopping it apart from a normal
  // run.
  ds->SetBeforePost(TDataSetNotifyEvent::Bind<&TCounter::Count>(&counter));

  struct TGuard : TSBaseClass {
    bool refuse = true;
    void hnd_BeforePost(TComEvent& e) {
      // The exception leaves Post before the state changes, so the edit and the typed value
      // survive.
      if (refuse) throw EDatabaseError("нельзя");
      e.Handled = true;  // keeps the event property from running
    }
  };
  auto guardOwner = MakeOwned<TGuard>();
  TGuard& guard = *guardOwner;
  InstallEventHandler(ds.get(), kEvBeforePost,
                      TComEventHandler::Bind<&TGuard::hnd_BeforePost>(&guard));

  ds->Edit();
  ds->FieldByName("Name")->SetAsString("changed");
  EXPECT_THROW(ds->Post(), EDatabaseError);
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(beforePostCalls, 0);

  guard.refuse = false;
  ds->Post();
  EXPECT_EQ(ds->State(), dsBrowse);
  // The post went through, yet the property did not run: Handled stops the property handler and
  // not the post itself.
  EXPECT_EQ(beforePostCalls, 0);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "changed");
}

TEST(TDataSetTest, AFailedPostKeepsTheRecordInEdit) {
  auto ds = MakePeople(2);
  ds->Edit();
  ds->FieldByName("ID")->Clear();  // ID is required
  // A try block is used because the message is checked as well as the type.
  try {
    ds->Post();
    FAIL() << "posted without a required value";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "People: Поле 'ID' должно иметь значение");
  }
  EXPECT_EQ(ds->State(), dsEdit);
  // The failed post did not restore the old value; the record stays as the user left it, ready to
  // be mended and posted again.
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  ds->FieldByName("ID")->SetAsInteger(10);
  ds->Post();
  EXPECT_EQ(Ids(ds.get()), (std::vector<int>{10, 2}));

  // OnPostError may retry after mending the record.
  ds->First();
  ds->Edit();
  ds->FieldByName("ID")->Clear();
  struct TMender : TSBaseClass {
    // The answer goes back through action. The field must be filled before asking for a retry,
    // because the required check runs again and would fail in the same way.
    void Mend(TDataSet* d, EDatabaseError&, TDataAction& action) {
      d->FieldByName("ID")->SetAsInteger(11);
      action = daRetry;
    }
  } mender;
  ds->SetOnPostError(TDataSetErrorEvent::Bind<&TMender::Mend>(&mender));
  // Does not throw this time: the first attempt fails, Mend sets 11, and the second attempt
  // succeeds.
  ds->Post();
  EXPECT_EQ(Ids(ds.get()), (std::vector<int>{11, 2}));
}

TEST(TDataSetTest, NavigationStopsAtBothEnds) {
  auto ds = MakePeople(3);
  EXPECT_TRUE(ds->Bof());
  // MoveBy returns the distance really covered. From record 1 of 3, a request for 5 moves 2, and
  // running past the last record sets Eof.
  EXPECT_EQ(ds->MoveBy(5), 2);
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(ds->MoveBy(1), 0);  // at the end already: no scroll
  // The sign is kept: from record 3 a request for -10 covers -2.
  EXPECT_EQ(ds->MoveBy(-10), -2);
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->RecNo(), 1);
  ds->Last();
  EXPECT_EQ(ds->RecNo(), 3);
  ds->SetRecNo(2);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "n2");
  EXPECT_EQ(ds->RecordCount(), 3);
}

TEST(TDataSetTest, InsertGoesBeforeTheCurrentRecordAndAppendAtTheEnd) {
  auto ds = MakePeople(3);
  ds->SetRecNo(2);
  // The new record takes place 2 and pushes the old second record to place 3, giving 1, 20, 2, 3.
  ds->Insert();
  ds->FieldByName("ID")->SetAsInteger(20);
  ds->Post();
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 20);
  EXPECT_EQ(ds->RecNo(), 2);
  ds->Append();
  ds->FieldByName("ID")->SetAsInteger(40);
  ds->Post();
  ds->Insert();
  ds->Cancel();  // nothing is stored
  EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 20, 2, 3, 40}));
  // Deleting while inserting cancels.
  ds->First();
  ds->Insert();
  // The unposted record is dropped and no stored one is deleted, so the count stays at 5.
  ds->Delete();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->RecordCount(), 5);
  // Deleting the last record lands on the one before.
  ds->Last();
  // Removes 40, the appended record. No record follows it, so the cursor falls back to 3.
  ds->Delete();
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
}

TEST(TDataSetTest, BookmarksSurviveInsertsAndDeletes) {
  auto ds = MakePeople(4);
  ds->SetRecNo(3);
  TBookmark mark = ds->GetBookmark();
  ASSERT_EQ(mark.size(), 4u);
  ds->First();
  // Each insert goes before the current record, so 101 ends up in front of 100: 101, 100, 1, 2, 3,
  // 4. Record 2 is therefore at place 4.
  for (int id : {100, 101}) {
    ds->Insert();
    ds->FieldByName("ID")->SetAsInteger(id);
    ds->Post();
  }
  ds->SetRecNo(4);  // record 2
  ds->Delete();
  ds->First();
  // Record 101 was added after the marked one was bookmarked but compares as earlier, because it
  // stands before it in the dataset.
  EXPECT_EQ(ds->CompareBookmarks(ds->GetBookmark(), mark), -1);
  EXPECT_EQ(ds->CompareBookmarks(mark, mark), 0);
  ds->GotoBookmark(mark);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
  // After record 2 is deleted the order is 101, 100, 1, 3, 4. Record 3 is at place 4, though it
  // was at 3 when it was marked.
  EXPECT_EQ(ds->RecNo(), 4);

  ds->Locate("ID", {Variant(3)}, 0);
  TBookmark gone = ds->GetBookmark();
  ds->Delete();
  // BookmarkValid answers without moving or throwing, so it can be asked before GotoBookmark,
  // which throws for a deleted record.
  EXPECT_FALSE(ds->BookmarkValid(gone));
  EXPECT_THROW(ds->GotoBookmark(gone), EDatabaseError);
}

// A link showing a window of three records, like a grid.
class TWindowLink : public TDataLink {
  KALO_CLASS(TWindowLink, TDataLink)
 public:
  // The overrides write here and do nothing else, so the list shows which notices the link was
  // given and in what order.
  std::vector<std::string> calls;

 protected:
  void ActiveChanged() override { calls.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { calls.push_back("changed"); }
  // Distance is how far the window moved, not the cursor: it is 0 while the current record stays
  // within the rows shown.
  void DataSetScrolled(int Distance) override {
    calls.push_back("scrolled " + std::to_string(Distance));
  }
  void EditingChanged() override { calls.push_back(Editing() ? "editing" : "browsing"); }
  // A null field means that the whole record changed, logged as "*".
  void RecordChanged(TField* Field) override {
    calls.push_back("record " + (Field != nullptr ? Field->FieldName() : std::string("*")));
  }
};

TEST(TDataLinkTest, FollowsScrollingAndEditing) {
  auto ds = MakePeople(5);
  auto source = MakeOwned<TDataSource>();
  TWindowLink link;
  link.SetBufferCount(3);
  link.SetDataSource(source.get());
  // A source without a dataset does not make the link active; that happens below when the dataset
  // is set.
  EXPECT_FALSE(link.Active());
  source->SetDataSet(ds.get());
  EXPECT_EQ(link.calls, (std::vector<std::string>{"active"}));
  EXPECT_EQ(link.RecordCount(), 3);
  EXPECT_EQ(link.ActiveRecord(), 0);
  link.calls.clear();

  ds->Next();
  ds->Next();  // inside the window
  EXPECT_EQ(link.ActiveRecord(), 2);
  ds->Next();  // the window scrolls by one
  // The third Next moves from record 3 to 4. The window goes from 1..3 to 2..4, so the active row
  // stays at 2.
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(link.calls, (std::vector<std::string>{"scrolled 0", "scrolled 0", "scrolled 1"}));
  // The window shows records 2..4: draw the first of them.
  link.SetActiveRecord(0);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
  // Choosing a row decides which buffer the fields read and does not move the dataset. The row of
  // the current record is put back before the edit below.
  link.SetActiveRecord(2);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
  link.calls.clear();

  ds->Edit();
  ds->FieldByName("Name")->SetAsString("x");
  ds->Post();
  // Edit gives "editing" and "record *", the assignment gives "record Name", and Post gives the
  // last two.
  EXPECT_EQ(link.calls, (std::vector<std::string>{"editing", "record *", "record Name", "browsing",
                                                  "changed"}));
  link.calls.clear();

  // A read-only link does not edit.
  link.SetReadOnly(true);
  ds->Edit();
  // The dataset itself is in edit state; the read-only link just does not count itself as editing.
  EXPECT_FALSE(link.Editing());
  ds->Cancel();
  link.calls.clear();

  // Controls disabled: one change at the end instead of every scroll.
  ds->DisableControls();
  ds->First();
  ds->Next();
  EXPECT_TRUE(link.calls.empty());
  ds->EnableControls();
  // The two moves made meanwhile are not replayed; the link is told once to read everything again.
  EXPECT_EQ(link.calls, (std::vector<std::string>{"changed"}));
  link.calls.clear();

  // A jump centres the record in the window where it can.
  ASSERT_TRUE(ds->Locate("ID", {Variant(4)}, 0));
  // The window now shows records 3..5, with 4 in the middle row.
  EXPECT_EQ(link.ActiveRecord(), 1);
  EXPECT_EQ(link.RecordCount(), 3);
  ASSERT_TRUE(ds->Locate("ID", {Variant(5)}, 0));
  // Record 5 is already in the window, so the active row moves and the window stays at 3..5, as
  // row 0 holding record 3 shows.
  EXPECT_EQ(link.ActiveRecord(), 2);
  link.SetActiveRecord(0);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
  link.SetActiveRecord(2);
  link.calls.clear();

  ds->Close();
  EXPECT_EQ(link.calls, (std::vector<std::string>{"inactive"}));
  EXPECT_EQ(link.RecordCount(), 0);
}

TEST(TDataLinkTest, LinkAndSourceChangesGoThroughTheBus) {
  auto ds = MakePeople(1);
  auto source = MakeOwned<TDataSource>();
  auto other = MakeOwned<TDataSource>();
  auto logOwner = MakeOwned<TEventLog>();  // freed through the bus's release
  TEventLog& log = *logOwner;
  TWindowLink link;
  // The handlers go on before the first change, so that setting the dataset and the source is
  // logged too.
  InstallEventHandler(&link, kEvLinkSetDataSource,
                      TComEventHandler::Bind<&TEventLog::hnd_Any>(&log));
  InstallEventHandler(&link, kEvLinkReadOnlyChange,
                      TComEventHandler::Bind<&TEventLog::hnd_Any>(&log));
  InstallEventHandler(&link, kEvLinkCheckBrowseMode,
                      TComEventHandler::Bind<&TEventLog::hnd_Any>(&log));
  InstallEventHandler(source.get(), kEvSourceSetDataSet,
                      TComEventHandler::Bind<&TEventLog::hnd_Any>(&log));
  source->SetDataSet(ds.get());
  link.SetDataSource(source.get());
  link.SetDataSource(source.get());  // the same one: nothing
  // The first call is a change and raises an event; the repeated one finds the value already set
  // and raises none.
  link.SetReadOnly(true);
  link.SetReadOnly(true);
  ds->Edit();
  ds->Cancel();  // the dataset's browse-mode check reaches the link
  // The last two entries come from Edit and Cancel, one each. The link hears them although it is
  // read-only.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{
                            std::string(kEvSourceSetDataSet), std::string(kEvLinkSetDataSource),
                            std::string(kEvLinkReadOnlyChange), std::string(kEvLinkCheckBrowseMode),
                            std::string(kEvLinkCheckBrowseMode)}));

  // A handler that marks the change handled keeps the link where it was.
  struct TBlock : TSBaseClass {
    // Here Handled stops the change itself, not just a property handler, so the link keeps its
    // source without an error.
    void hnd_Block(TComEvent& e) { e.Handled = true; }
  };
  auto blockOwner = MakeOwned<TBlock>();
  TBlock& block = *blockOwner;
  InstallEventHandler(&link, kEvLinkSetDataSource,
                      TComEventHandler::Bind<&TBlock::hnd_Block>(&block));
  link.SetDataSource(other.get());
  EXPECT_EQ(link.DataSource(), source.get());
  // Removed so that the refusal below can come just from the fixed source and not from this
  // handler.
  RemoveEventHandler(&link, kEvLinkSetDataSource,
                     TComEventHandler::Bind<&TBlock::hnd_Block>(&block));

  link.SetDataSourceFixed(true);
  // A fixed source refuses with an exception, where the handler above left the link unchanged
  // without one.
  EXPECT_THROW(link.SetDataSource(other.get()), EDatabaseError);

  // A source whose dataset follows it cannot be given that dataset's chain.
  EXPECT_EQ(source->DataLinkCount(), 1);
  other.reset();
  // The source outlives its dataset: it drops the pointer and the link turns inactive, with no
  // call from the test.
  ds.reset();  // the source lets the freed dataset go
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
}

// A dataset that follows a master through a data source.
class TDetailDataSet : public TInMemoryDataSet {
  KALO_CLASS(TDetailDataSet, TInMemoryDataSet)
 public:
  // A borrowed pointer; null means that the dataset follows no master, which ends the chain.
  TDataSource* master = nullptr;
  TDataSource* GetDataSource() const override { return master; }
};

TEST(TDataSourceTest, ACircularChainOfDataSetsIsRefused) {
  auto detail = MakeOwned<TDetailDataSet>();
  auto middle = MakeOwned<TDetailDataSet>();
  auto source = MakeOwned<TDataSource>();
  auto middleSource = MakeOwned<TDataSource>();
  // Three of the four connections are made first. The one that would close the circle is left for
  // the call under test.
  detail->master = middleSource.get();
  middleSource->SetDataSet(middle.get());
  middle->master = source.get();
  // source -> detail -> middleSource -> middle -> source
  EXPECT_THROW(source->SetDataSet(detail.get()), EDatabaseError);
  // The chain is checked before the dataset is stored, so the refused call leaves the source as it
  // was.
  EXPECT_EQ(source->DataSet(), nullptr);
  // Breaking the chain at one point is enough for the same call to succeed.
  middle->master = nullptr;
  source->SetDataSet(detail.get());
  EXPECT_EQ(source->DataSet(), detail.get());
}

class TShowField : public TFieldDataLink {
  KALO_CLASS(TShowField, TFieldDataLink)
};

TEST(TFieldDataLinkTest, TellsChangesOfItsFieldAndOfTheRecord) {
  auto ds = MakePeople(2);
  auto source = MakeOwned<TDataSource>();
  source->SetDataSet(ds.get());
  TShowField link;
  // The name is set while there is no dataset to search; the field is found once the source is
  // attached.
  link.SetFieldName("Name");
  link.SetDataSource(source.get());
  ASSERT_EQ(link.Field(), ds->FieldByName("Name"));
  auto logOwner = MakeOwned<TEventLog>();  // freed through the bus's release
  TEventLog& log = *logOwner;
  InstallEventHandler(&link, kEvFieldLinkDataChange,
                      TComEventHandler::Bind<&TEventLog::hnd_Any>(&log));

  ds->Edit();                              // a record change
  ds->FieldByName("ID")->SetAsInteger(5);  // another field: nothing
  ds->FieldByName("Name")->SetAsString("z");
  // Edit and the assignment to "Name" make two events; the assignment to "ID" belongs to another
  // field and makes none.
  EXPECT_EQ(log.Take().size(), 2u);
  // Marks the change as a control would while the user types.
  link.Modified();
  ds->Post();  // the record changes: the control's change is dropped
  EXPECT_FALSE(link.IsModified());
  log.Take();
  ds->Next();  // scrolling changes the record shown
  EXPECT_EQ(log.Take(), (std::vector<std::string>{std::string(kEvFieldLinkDataChange)}));
}

TEST(TDataSetTest, ControlsDisabledAndEnabledAreToldOnceForNestedCalls) {
  auto ds = MakePeople(1);
  auto logOwner = MakeOwned<TEventLog>();  // freed through the bus's release
  TEventLog& log = *logOwner;
  log.Watch(ds.get());
  ds->DisableControls();
  ds->DisableControls();
  // Two disables need two enables, so this one brings no event yet and the log holds the single
  // notice of the first disable.
  ds->EnableControls();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{std::string(kEvControlsDisabled)}));
  ds->EnableControls();
  // The data change goes out before the notice that the controls are enabled.
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{DE("DataSetChange"), std::string(kEvControlsEnabled)}));
  ds->EnableControls();  // one too many: nothing
  EXPECT_TRUE(log.Take().empty());
}

TEST(TDataSetTest, CalculatedAndLookupFieldsAreFilledForEachRecord) {
  auto names = MakePeople(3);
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("PersonID", ftInteger);
  ds->FieldDefs()->Add("Nights", ftInteger);
  // Persistent fields: the data fields, a calculated and a lookup field.
  auto* person = new TIntegerField(ds.get());
  person->SetFieldName("PersonID");
  // The field joins while the dataset is closed; an open one refuses new fields.
  person->SetDataSet(ds.get());
  auto* nights = new TIntegerField(ds.get());
  nights->SetFieldName("Nights");
  nights->SetDataSet(ds.get());
  auto* doubled = new TIntegerField(ds.get());
  doubled->SetFieldName("Doubled");
  // The kind is set before the field joins. There is no definition named "Doubled", so the field
  // takes its value from OnCalcFields.
  doubled->SetFieldKind(fkCalculated);
  doubled->SetDataSet(ds.get());
  auto* name = new TStringField(ds.get());
  name->SetFieldName("PersonName");
  name->SetFieldKind(fkLookup);
  name->SetLookupDataSet(names.get());
  // KeyFields names the field in this dataset and LookupKeyFields its partner in the other one;
  // LookupResultField is the field whose value is shown.
  name->SetKeyFields("PersonID");
  name->SetLookupKeyFields("ID");
  name->SetLookupResultField("Name");
  name->SetDataSet(ds.get());
  struct TCalc : TSBaseClass {
    void Calc(TDataSet* d) {
      // Writing to a calculated field is allowed here because the dataset is calculating; the same
      // assignment outside the handler throws, as checked below.
      d->FieldByName("Doubled")->SetAsInteger(d->FieldByName("Nights")->AsInteger() * 2);
    }
  } calc;
  ds->SetOnCalcFields(TDataSetNotifyEvent::Bind<&TCalc::Calc>(&calc));
  ds->Open();
  ds->Append();
  person->SetAsInteger(2);
  nights->SetAsInteger(3);
  EXPECT_EQ(doubled->AsInteger(), 6);  // recalculated as the record changes
  // PersonID 2 finds ID 2 among the people, and the Name there is "n2".
  EXPECT_EQ(name->AsString(), "n2");
  ds->Post();
  ds->Append();
  person->SetAsInteger(9);  // nobody
  ds->Post();
  ds->First();
  // The second record was current in between, so the values are worked out again for the first: 3
  // * 2 = 6.
  EXPECT_EQ(doubled->AsInteger(), 6);
  EXPECT_EQ(name->AsString(), "n2");
  EXPECT_THROW(doubled->SetAsInteger(1), EDatabaseError);  // only while calculating
  ds->Next();
  // PersonID 9 matches nobody, and the field is null instead of keeping "n2" from the record
  // before.
  EXPECT_TRUE(name->IsNull());
  EXPECT_EQ(names->RecNo(), 1);  // looking up did not move the other dataset
  names.reset();                 // the field lets the freed dataset go
  EXPECT_EQ(name->LookupDataSet(), nullptr);
}

TEST(TDataSetTest, FiltersAndSearches) {
  auto ds = MakePeople(6);
  struct TEven : TSBaseClass {
    // The fields of d read the record being tested, not the one the user sees, and the answer goes
    // back through accept.
    void Filter(TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 2 == 0; }
  } even;
  ds->SetOnFilterRecord(TFilterRecordEvent::Bind<&TEven::Filter>(&even));
  ds->SetFiltered(true);
  EXPECT_EQ(Ids(ds.get()), (std::vector<int>{2, 4, 6}));
  // The count follows the filter: 3 of the 6 records.
  EXPECT_EQ(ds->RecordCount(), 3);
  EXPECT_FALSE(ds->Locate("ID", {Variant(3)}, 0));  // filtered out
  ds->SetFiltered(false);

  // A search compares whole values and their case by default; the option lets "N5" match "n5".
  EXPECT_TRUE(ds->Locate("Name", {Variant("N5")}, loCaseInsensitive));
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);
  // Without loPartialKey the beginning of a value is no match, though the names all start with
  // "n".
  EXPECT_FALSE(ds->Locate("Name", {Variant("n")}, 0));
  // Key fields are separated by semicolons and the values come in the same order. ID 1 together
  // with a name beginning with "n" leads to the first record.
  EXPECT_TRUE(ds->Locate("ID;Name", {Variant(1), Variant("n")}, loPartialKey));
  EXPECT_EQ(ds->RecNo(), 1);
  ds->Last();
  EXPECT_EQ(ds->Lookup("ID", {Variant(4)}, "Name"), Variant("n4"));
  EXPECT_TRUE(ds->Lookup("ID", {Variant(40)}, "Name").IsNull());
  // Lookup returned its values without moving the cursor, which still stands on the last record.
  EXPECT_EQ(ds->RecNo(), 6);
  // An unknown field name is an error, while a value that is not found gives false.
  EXPECT_THROW(ds->Locate("Missing", {Variant(1)}, 0), EDatabaseError);
}

TEST(TDataSetTest, RefreshAndMovesThatGoNowhere) {
  auto ds = MakePeople(3);
  ds->SetRecNo(2);
  auto logOwner = MakeOwned<TEventLog>();
  TEventLog& log = *logOwner;
  log.Watch(ds.get());
  ds->SetRecNo(2);  // the current record
  // A number outside 1..3 is ignored and not drawn to the nearest end, so the cursor stays at 2.
  ds->SetRecNo(4);  // beyond the last
  ds->SetRecNo(0);
  std::vector<std::string> seen = log.Take();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(kEvBeforeScroll)), 0);
  EXPECT_EQ(ds->RecNo(), 2);

  ds->Refresh();
  seen = log.Take();
  EXPECT_EQ(seen.front(), std::string(kEvCheckBrowseMode));
  // Only the first and the last three events are fixed here, so the test leaves open what is
  // raised between them.
  EXPECT_EQ(std::vector<std::string>(seen.end() - 3, seen.end()),
            (std::vector<std::string>{std::string(kEvBeforeRefresh), DE("DataSetChange"),
                                      std::string(kEvAfterRefresh)}));
  EXPECT_EQ(ds->RecNo(), 2);
}

// The cursor's notices skip the bus only while nobody listens: a listener
// of one id alone still hears every move, whether a data source is there
// or not, and the event properties run in either case.
TEST(TDataSetTest, AListenerOfOneIdHearsEveryMove) {
  // Four runs: each id with and without a data source. The expected events do not depend on the
  // source.
  for (std::string_view id : {kEvDataEvent, kEvAfterScroll}) {
    for (bool withSource : {false, true}) {
      SCOPED_TRACE(std::string(id) + (withSource ? " with a source" : ""));
      auto ds = MakePeople(3);
      auto source = MakeOwned<TDataSource>();
      if (withSource) source->SetDataSet(ds.get());
      struct TScrolls {
        int count = 0;
        void Count(TDataSet*) { ++count; }
      } scrolls;
      // The property is set in each run and listens to another event than the log does, so it
      // shows whether properties run when no bus handler wants their id.
      ds->SetBeforeScroll(TDataSetNotifyEvent::Bind<&TScrolls::Count>(&scrolls));
      auto logOwner = MakeOwned<TEventLog>();
      InstallEventHandler(ds.get(), id,
                          TComEventHandler::Bind<&TEventLog::hnd_Any>(logOwner.get()));
      ds->First();
      ds->Next();
      ds->Next();
      // The cursor stays on record 3, but setting Eof still counts as a move and raises the scroll
      // events.
      ds->Next();  // finds the end
      ds->Next();  // at the end: nothing moves
      ds->Prior();
      std::vector<std::string> expected;
      // First tells of a changed dataset, while Next and Prior tell of a scroll, each after a
      // browse-mode check. The check that stands alone is from the fourth Next, which finds Eof
      // already set.
      if (id == kEvDataEvent) {
        expected = {DE("CheckBrowseMode"), DE("DataSetChange"),   DE("CheckBrowseMode"),
                    DE("DataSetScroll"),   DE("CheckBrowseMode"), DE("DataSetScroll"),
                    DE("CheckBrowseMode"), DE("DataSetScroll"),   DE("CheckBrowseMode"),
                    DE("CheckBrowseMode"), DE("DataSetScroll")};
      } else {
        expected.assign(5, std::string(kEvAfterScroll));
      }
      EXPECT_EQ(logOwner->Take(), expected);
      // First, three of the four Next calls and Prior make 5.
      EXPECT_EQ(scrolls.count, 5);
      EXPECT_EQ(ds->RecNo(), 2);
    }
  }
}

TEST(TDataSetTest, AFailingNewRecordHandlerLeavesNoRecordBehind) {
  auto ds = MakePeople(2);
  ds->Last();
  struct TRefuse : TSBaseClass {
    void NewRecord(TDataSet*) { throw EDatabaseError("нельзя"); }
  } refuse;
  ds->SetOnNewRecord(TDataSetNotifyEvent::Bind<&TRefuse::NewRecord>(&refuse));
  // The exception comes out of Insert after the insert state was entered, so the dataset has to go
  // back to browse and to the record it was on, ID 2.
  EXPECT_THROW(ds->Insert(), EDatabaseError);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
  EXPECT_THROW(ds->Append(), EDatabaseError);
  EXPECT_EQ(ds->State(), dsBrowse);
  // The handler is taken off before the records are read, and the list shows that neither attempt
  // left a blank one.
  ds->SetOnNewRecord(nullptr);
  EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 2}));
}

TEST(TDataSetTest, WholeRecordsAndOldValues) {
  auto ds = MakePeople(1);
  ds->AppendRecord({Variant(2), Variant("two")});
  ds->First();
  // Values are given in field order, ID and then Name. The record goes before the current first
  // one, and its Name stays null.
  ds->InsertRecord({Variant(0), Unassigned()});  // Empty leaves the field alone
  EXPECT_EQ(Ids(ds.get()), (std::vector<int>{0, 1, 2}));
  ds->First();
  EXPECT_TRUE(ds->FieldValues("Name").IsNull());
  EXPECT_THROW(ds->SetFields({Variant(5)}), EDatabaseError);  // not editing

  ds->Next();
  ds->Edit();
  ds->SetFieldValues("Name", Variant("one"));
  // While editing, OldValue still gives the stored value; after the post it gives the new one.
  EXPECT_EQ(ds->FieldByName("Name")->OldValue(), Variant("n1"));
  EXPECT_EQ(ds->FieldByName("Name")->Value(), Variant("one"));
  ds->Post();
  EXPECT_EQ(ds->FieldByName("Name")->OldValue(), Variant("one"));
  ds->Insert();
  ds->FieldByName("ID")->SetAsInteger(9);
  EXPECT_TRUE(ds->FieldByName("ID")->OldValue().IsNull());  // a new record has none
  ds->Cancel();
}

TEST(TDataSetTest, AStreamedActiveDataSetOpensWhenLoaded) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  const TPropInfo* active = GetPropInfo(ds->ClassType(), "Active");
  ASSERT_NE(active, nullptr);
  ASSERT_NE(GetPropInfo(ds->ClassType(), "BeforePost"), nullptr);
  ds->SetComponentState(csLoading, true);  // as a reader does
  // Sets Active through its property information, as 1 for true. During loading the wish is just
  // kept, because properties read later may still matter to opening; Loaded then carries it out.
  active->SetOrd(ds.get(), 1);
  EXPECT_FALSE(ds->Active());
  ds->Loaded();
  EXPECT_TRUE(ds->Active());
}

TEST(TDataSetTest, ClosedAndEmptyDataSetsRefuseWhatNeedsRecords) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  EXPECT_THROW(ds->Next(), EDatabaseError);
  EXPECT_THROW(ds->Delete(), EDatabaseError);
  ds->Open();
  EXPECT_TRUE(ds->IsEmpty());
  // Places count from 1, so 0 means that there is no current record.
  EXPECT_EQ(ds->RecNo(), 0);
  // With no record to read, a field gives null and does not throw, while writing to it needs an
  // edit or insert state.
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  EXPECT_THROW(ds->Delete(), EDatabaseError);
  EXPECT_THROW(ds->FieldByName("ID")->SetAsInteger(1), EDatabaseError);  // not editing
  EXPECT_THROW(ds->FieldByName("Nope"), EDatabaseError);
  // Field names are compared without regard to case, so "id" clashes with "ID" even though the
  // type differs.
  EXPECT_THROW(ds->FieldDefs()->Add("id", ftString, 3), EDatabaseError);  // duplicate name
  ds->Edit();  // an empty dataset inserts
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName("ID")->SetAsInteger(1);
  ds->Post();
  // A new field cannot join an open dataset.
  auto* late = new TIntegerField(ds.get());
  // The field is already owned by the dataset as a component, so it is freed with it although it
  // could not join.
  EXPECT_THROW(late->SetDataSet(ds.get()), EDatabaseError);
}

}  // namespace
