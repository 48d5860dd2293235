/*
 * Checks the order of steps a dataset takes for each change and each cursor move, by running the
 * change on a small in-memory dataset and comparing the log it leaves. MakeDataSet builds the
 * rows, OnSecondOfThree adds a recorder and empties the log, and the change tables feed lambdas
 * through one shared loop. The log is compared before anything else touches the dataset, since
 * later moves and cancels could add lines of their own. Further tests cover which record number a
 * field read uses, how bookmarks and positions shift, and how UpdateRowState and the field spec
 * question treat a dataset.
 */
#include "uiframework/datasets/sdataset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/array_dataset.h"

namespace {

using Lines = std::vector<std::string>;

// ID integer, Name string(10); records 1..rows named "n<i>".
Owned<TArrayDataSet> MakeDataSet(int rows) {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->FieldDefs()->Add("Name", ftString, 10);
  // Values go in the order the fields were defined, ID then Name. With rows at 0 the loop adds
  // nothing and the dataset opens empty.
  for (int i = 1; i <= rows; ++i) ds->AddRow({Variant(i), Variant("n" + std::to_string(i))});
  ds->Open();
  return ds;
}

// The recorder is built on a raw pointer to the dataset. It is declared second so that it is
// destroyed first, while the dataset still exists.
struct Recorded {
  Owned<TArrayDataSet> ds;
  Owned<EventRecorder> recorder;
};

// Three records, on record 2, recording from here on.
Recorded OnSecondOfThree() {
  // The recorder stays null until the move to record 2 is done, so that this move is not recorded.
  Recorded r{MakeDataSet(3), nullptr};
  r.ds->SetRecNo(2);
  r.recorder = MakeOwned<EventRecorder>(r.ds.get());
  // Cleared last, so a test's expected lines start with the first step of its own change.
  r.ds->Log.clear();
  return r;
}

// Walks the cursor from the first record to Eof and leaves it there, so a test that cares about
// the position must check it before calling this.
Lines Names(TArrayDataSet* ds) {
  Lines out;
  ds->First();
  while (!ds->Eof()) {
    out.push_back(ds->FieldByName("Name")->AsString());
    ds->Next();
  }
  return out;
}

// Each case gets its own dataset on record 2, so no case sees another's changes. The numbers in
// the log are record positions: a posted insert logs "commit insert 2" and gives n1, x, n2, n3,
// while a posted append logs "commit insert 4", one past the three records, and puts x last.
TEST(SDataSetChanges, EachChangeRunsTheProtocolInOrder) {
  struct Case {
    const char* name;
    std::function<void(TArrayDataSet*)> prepare;  // not recorded
    std::function<void(TArrayDataSet*)> change;
    Lines expected;
    Lines namesAfter;
  };
  // Shared by the preparing lambdas, which capture it by reference and run while this function is
  // still active.
  auto setName = [](TArrayDataSet* ds) { ds->FieldByName("Name")->SetAsString("x"); };
  const Case cases[] = {
      {"edit",
       nullptr,
       [](TArrayDataSet* ds) { ds->Edit(); },
       {"12T2D7J15 check", "HJOTQXWVC", "prepare 2", "12T2D7J15 state", "12T2D7J15 record",
        "4C32Y0SC9"},
       {"n1", "n2", "n3"}},
      {"insert",
       nullptr,
       [](TArrayDataSet* ds) { ds->Insert(); },
       {"12T2D7J15 check", "DTTRXIJ13", "FDGGRKLL5", "prepare 0", "clear", "12T2D7J15 state",
        "E7V0KUIXJ", "12T2D7J15 dataset", "CW4PKB1OP", "DLNHWO289"},
       {"n1", "n2", "n3"}},
      {"append",
       nullptr,
       [](TArrayDataSet* ds) { ds->Append(); },
       {"12T2D7J15 check", "DTTRXIJ13", "FDGGRKLL5", "prepare 0", "clear", "12T2D7J15 state",
        "E7V0KUIXJ", "12T2D7J15 dataset", "CW4PKB1OP", "DLNHWO289"},
       {"n1", "n2", "n3"}},
      {"post of an edit",
       [&](TArrayDataSet* ds) {
         ds->Edit();
         setName(ds);
       },
       [](TArrayDataSet* ds) { ds->Post(); },
       {"12T2D7J15 update", "12T2D7J15 check", "DU2TRKJT4", "commit overwrite 2", "12T2D7J15 state",
        "12T2D7J15 dataset", "6IB5XT53S"},
       {"n1", "x", "n3"}},
      {"post of an insert",
       [&](TArrayDataSet* ds) {
         ds->Insert();
         setName(ds);
       },
       [](TArrayDataSet* ds) { ds->Post(); },
       {"12T2D7J15 update", "12T2D7J15 check", "DU2TRKJT4", "commit insert 2", "12T2D7J15 state",
        "12T2D7J15 dataset", "6IB5XT53S"},
       {"n1", "x", "n2", "n3"}},
      {"post of an append",
       [&](TArrayDataSet* ds) {
         ds->Append();
         setName(ds);
       },
       [](TArrayDataSet* ds) { ds->Post(); },
       {"12T2D7J15 update", "12T2D7J15 check", "DU2TRKJT4", "commit insert 4", "12T2D7J15 state",
        "12T2D7J15 dataset", "6IB5XT53S"},
       {"n1", "n2", "n3", "x"}},
      {"cancel of an edit",
       [&](TArrayDataSet* ds) {
         ds->Edit();
         setName(ds);
       },
       [](TArrayDataSet* ds) { ds->Cancel(); },
       {"12T2D7J15 check", "DYEW2UKI1", "cancel", "12T2D7J15 state", "12T2D7J15 dataset",
        "389Q3H2IX"},
       {"n1", "n2", "n3"}},
      {"cancel of an insert",
       [](TArrayDataSet* ds) { ds->Insert(); },
       [](TArrayDataSet* ds) { ds->Cancel(); },
       {"12T2D7J15 check", "DYEW2UKI1", "FDGGRKLL5", "cancel", "12T2D7J15 state",
        "12T2D7J15 dataset", "389Q3H2IX", "DLNHWO289"},
       {"n1", "n2", "n3"}},
      {"delete",
       nullptr,
       [](TArrayDataSet* ds) { ds->Delete(); },
       {"12T2D7J15 check", "ENXOF7L1L", "FDGGRKLL5", "delete 2", "12T2D7J15 dataset", "CJDBE4JEX",
        "DLNHWO289"},
       {"n1", "n3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded r = OnSecondOfThree();
    if (c.prepare) c.prepare(r.ds.get());
    // Drops what the preparation logged. The post of an edit, for one, would otherwise start with
    // the lines of Edit.
    r.ds->Log.clear();
    c.change(r.ds.get());
    EXPECT_EQ(r.ds->Log, c.expected);
    // The edit, insert and append cases end with the change still open. Cancelling it here is why
    // they expect the three original names.
    if (r.ds->State() != dsBrowse) r.ds->Cancel();
    // The recorder goes before Names walks the records, as its part ended with the log comparison
    // above.
    r.recorder.reset();
    EXPECT_EQ(Names(r.ds.get()), c.namesAfter);
  }
}

// A handler of a before-event that raises refuses the change: the steps
// after it do not run and the state stays.
TEST(SDataSetChanges, RaisingBeforeHandlerLeavesTheStateAlone) {
  // The state is the one expected after the refusal, which equals the state before the change:
  // dsEdit for a refused post, dsInsert for a refused cancel. The forbidden step is matched as a
  // substring, so "commit" also catches "commit overwrite 2".
  struct Case {
    std::string_view id;
    std::function<void(TArrayDataSet*)> prepare;
    std::function<void(TArrayDataSet*)> change;
    TDataSetState state;
    const char* forbiddenStep;
  };
  const Case cases[] = {
      {kEvBeforeEdit, nullptr, [](TArrayDataSet* ds) { ds->Edit(); }, dsBrowse, "prepare"},
      {kEvBeforeInsert, nullptr, [](TArrayDataSet* ds) { ds->Insert(); }, dsBrowse, "prepare"},
      {kEvBeforePost, [](TArrayDataSet* ds) { ds->Edit(); }, [](TArrayDataSet* ds) { ds->Post(); },
       dsEdit, "commit"},
      {kEvBeforeCancel, [](TArrayDataSet* ds) { ds->Insert(); },
       [](TArrayDataSet* ds) { ds->Cancel(); }, dsInsert, "cancel"},
      {kEvBeforeDelete, nullptr, [](TArrayDataSet* ds) { ds->Delete(); }, dsBrowse, "delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    Recorded r = OnSecondOfThree();
    if (c.prepare) c.prepare(r.ds.get());
    auto refuse = ProcToEventHandler([](void*, TComEvent&) { throw EAbort(""); });
    // Installed after the preparation, so that only the change under test meets the refusing
    // handler.
    InstallEventHandler(r.ds.get(), c.id, refuse);
    r.ds->Log.clear();
    EXPECT_THROW(c.change(r.ds.get()), EAbort);
    EXPECT_EQ(r.ds->State(), c.state);
    for (const std::string& line : r.ds->Log)
      EXPECT_EQ(line.find(c.forbiddenStep), std::string::npos);
    // The handler has to go before the Cancel below, which in the before-cancel case would be
    // refused a second time.
    RemoveEventHandler(r.ds.get(), c.id, refuse);
    r.ds->Cancel();
    // Three records in every case: the refused delete removed nothing and the abandoned insert
    // added nothing.
    EXPECT_EQ(r.ds->RecordCount(), 3);
  }
}

// An open dataset without records has position 0 and its fields are null. The read log staying
// empty shows that the null comes without asking the storage for a record.
TEST(SDataSetCursor, EmptyDataSetReadsNothing) {
  auto ds = MakeDataSet(0);
  ds->LogReads = true;
  EXPECT_EQ(ds->RecNo(), 0);
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  EXPECT_TRUE(ds->Reads.empty());
  EXPECT_EQ(ds->CurrentRec(), 0);
}

TEST(SDataSetCursor, MovesWithinTheRecordsOnly) {
  Recorded r = OnSecondOfThree();
  TArrayDataSet* ds = r.ds.get();
  // Only the browse-mode check for the current record or one past the end.
  ds->SetRecNo(2);
  ds->SetRecNo(4);
  EXPECT_EQ((Lines{"12T2D7J15 check", "12T2D7J15 check"}), ds->Log);
  EXPECT_EQ(ds->RecNo(), 2);

  ds->Log.clear();
  // A real move, unlike the two calls above, logs three more lines after the check.
  ds->SetRecNo(1);
  EXPECT_EQ((Lines{"12T2D7J15 check", "FDGGRKLL5", "12T2D7J15 dataset", "DLNHWO289"}), ds->Log);
  ds->Next();
  ds->Prior();
  // Next went to 2 and the first Prior back to 1. This second Prior finds no earlier record, so it
  // sets Bof and the position stays 1.
  ds->Prior();
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(ds->CurrentRec(), 1);

  ds->SetRecNo(2);
  ds->Next();
  // The first Next reached record 3. This one only sets Eof, and both RecNo and CurrentRec stay at
  // 3.
  ds->Next();
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_EQ(ds->CurrentRec(), 3);

  ds->Close();
  // A closed dataset answers -1, which keeps it apart from an open empty one, where CurrentRec is
  // 0.
  EXPECT_EQ(ds->CurrentRec(), -1);
}

TEST(SDataSetCursor, EditReadsThroughTheHandleAndOldValuesThroughMinusOne) {
  auto ds = MakeDataSet(3);
  ds->SetRecNo(3);
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("new");
  ds->LogReads = true;
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "new");
  EXPECT_EQ(ds->FieldByName("Name")->OldValue().ToString(), "n3");
  // Two reads in the order of the two checks above: the current value through the change handle,
  // the old value through -1.
  EXPECT_EQ(ds->Reads, (std::vector<int32_t>{ds->ChangeHandle(), -1}));
  ds->Cancel();
  ds->Reads.clear();
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "n3");
  // With the edit cancelled, the same field is read by the plain record number again.
  EXPECT_EQ(ds->Reads, (std::vector<int32_t>{3}));
}

// A grid draws the other records of its window while one is edited: those
// are read by their own record numbers.
TEST(SDataSetCursor, OtherBuffersInEditReadTheirRecords) {
  auto ds = MakeDataSet(3);
  auto source = MakeOwned<TDataSource>();
  source->SetDataSet(ds.get());
  auto grid = MakeOwned<TDataLink>();
  // Three buffers hold all three records. Buffers count from 0 and records from 1, so active
  // record 2 is record 3.
  grid->SetBufferCount(3);
  grid->SetDataSource(source.get());
  ds->First();
  ds->Edit();
  ds->LogReads = true;
  grid->SetActiveRecord(2);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "n3");
  grid->SetActiveRecord(0);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "n1");
  // Only the buffer of the edited record reads through the change handle; the other one is read as
  // record 3.
  EXPECT_EQ(ds->Reads, (std::vector<int32_t>{3, ds->ChangeHandle()}));
  ds->Cancel();
  grid->SetDataSource(nullptr);
}

TEST(SDataSetCursor, CloseInEditCancelsFirst) {
  Recorded r = OnSecondOfThree();
  r.ds->Edit();
  // Cleared after Edit, so the log positions checked below count from the first line of Close.
  r.ds->Log.clear();
  r.ds->Close();
  ASSERT_GE(r.ds->Log.size(), 2u);
  EXPECT_EQ(r.ds->Log[1], "DYEW2UKI1");
  EXPECT_EQ(r.ds->Log[2], "cancel");
}

// Inserting on record 3 stores x as record 3 and pushes n3 to position 4. The cursor must stay on
// x, so one Next reaches n3.
TEST(SDataSetCursor, PostedInsertStaysWhereTheStorageStoredIt) {
  auto ds = MakeDataSet(3);
  ds->SetRecNo(3);
  ds->Insert();
  ds->FieldByName("Name")->SetAsString("x");
  ds->Post();
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "x");
  ds->Next();
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "n3");
}

// The bookmark is taken on n2 at position 2. A record posted in front of the first one moves n2 to
// 3, and the bookmark has to lead there and not to position 2. Once n2 is deleted the bookmark is
// no longer valid.
TEST(SDataSetCursor, BookmarksFollowTheirRecord) {
  auto ds = MakeDataSet(3);
  ds->SetRecNo(2);
  TBookmark mark = ds->GetBookmark();
  ds->First();
  ds->Insert();
  ds->Post();
  ds->GotoBookmark(mark);
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "n2");
  ds->Delete();
  EXPECT_FALSE(ds->BookmarkValid(mark));
}

TEST(SDataSetCursor, UpdateRowStateInBrowseDoesNothing) {
  Recorded r = OnSecondOfThree();
  // No safe refresh here: anything but nothing would raise.
  EXPECT_NO_THROW(UpdateRowState(r.ds.get(), dsBrowse));
  EXPECT_TRUE(r.ds->Log.empty());
  // In edit state the same call needs IDataSetSafeRefresh, which this dataset does not offer.
  EXPECT_THROW(UpdateRowState(r.ds.get(), dsEdit), EInterfaceNotSupported);
}

// A dataset whose refresh another station's change comes through.
class TRefreshingDataSet : public TArrayDataSet, public IDataSetSafeRefresh {
  KALO_CLASS(TRefreshingDataSet, TArrayDataSet)
 public:
  // Makes the interface reachable through a query, which is how a caller holding only a dataset
  // pointer can find it.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetSafeRefresh>(this, iid, out);
  }
  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return "PERSON"; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
  std::string GetRecId() override { return std::to_string(RecNo()); }
  int32_t AddRecByRecId(const std::string&, bool) override { return 0; }
  // Counts the calls and then does a real Refresh, so the test can tell that a refresh happened
  // and that the typed value outlived it.
  void SafeRefresh() override {
    ++refreshes;
    Refresh();
  }
  int refreshes = 0;
};

TEST(SDataSetCursor, UpdateRowStateKeepsTheUsersValuesOverARefresh) {
  auto ds = MakeOwned<TRefreshingDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->FieldDefs()->Add("Name", ftString, 10);
  ds->AddRow({Variant(1), Variant("n1")});
  ds->Open();
  // A read-only field sits beside the edited one, so putting the user's values back must not fail
  // on it.
  ds->FieldByName("ID")->SetReadOnly(true);
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("typed");
  UpdateRowState(ds.get(), dsEdit);
  EXPECT_EQ(ds->refreshes, 1);
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "typed");
  // Posting shows that the kept value belongs to a live edit and reaches the record.
  ds->Post();
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "typed");
}

TEST(SDataSetFieldSpec, AskedOfTheFieldsDataSet) {
  auto ds = MakeDataSet(1);
  ComPtr<IFieldSpec> spec;
  // No handler is installed yet, so nobody answers and the result is false.
  EXPECT_FALSE(TryExtractFieldSpecFromField(ds->FieldByName("ID"), spec));
  TField* asked = nullptr;
  // Notes which field was asked about and gives no spec, so the question below still ends in
  // false. It writes through a pointer to the test's local variable, which must outlive the call.
  struct Answer {
    TField** asked;
    static void Run(void* self, TComEvent& event) {
      auto* data = static_cast<TEvent_DataSet_ExtractFieldSpecFromField*>(event.Data);
      *static_cast<Answer*>(self)->asked = data->Field;
    }
  } answer{&asked};
  InstallEventHandler(ds.get(), kEvExtractFieldSpecFromField,
                      ProcToEventHandler(&answer, &Answer::Run));
  EXPECT_FALSE(TryExtractFieldSpecFromField(ds->FieldByName("Name"), spec));
  EXPECT_EQ(asked, ds->FieldByName("Name"));
}

}  // namespace
