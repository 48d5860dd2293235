#include "dbui/datasets/mdb_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_connection.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/request_text.h"

namespace {

using dbuitest::AddGuests;
using dbuitest::Names;

// Records the stages of the change road it is installed on; the stage named
// by StopAt is handled there and goes no further.
struct Recorder {
  std::vector<std::string> Ids;
  std::string StopAt;
  TComEventHandler Handler() {
    return ProcToEventHandler(this, [](void* self, TComEvent& event) {
      auto* recorder = static_cast<Recorder*>(self);
      const std::string id = EventId(event);
      recorder->Ids.push_back(id);
      if (id == recorder->StopAt) {
        event.Handled = true;
        return;
      }
      PassEvent(event);
    });
  }
};

// Every stage of the road on `guests` and its connection; the application
// list's stage stays until Unhook.
void Hook(TMeridDB_Connection* connection, TMeridDB_Table* guests, Recorder& recorder,
          bool tableTrigger) {
  TTriggerContainer* triggers = connection->TriggerContainer();
  triggers->RegisterGeneralTrigger(recorder.Handler());
  triggers->RegisterTableTrigger("GUESTS", recorder.Handler());
  triggers->RegisterFlushTrigger(recorder.Handler());
  InstallEventHandler(guests, kEvDataSetCommitChange, recorder.Handler());
  InstallEventHandler(connection, kEvCommitDataChange, recorder.Handler());
  if (tableTrigger) connection->RegisterTrigger("GUESTS", recorder.Handler());
  InstallEventHandler(connection, kEvKeysDataChange, recorder.Handler());
  InstallAppEventHandler(kEvExecDataChange, recorder.Handler());
}
void Unhook(Recorder& recorder) { RemoveAppEventHandler(kEvExecDataChange, recorder.Handler()); }

class EngineTableTest : public ::testing::Test {
 protected:
  TMeridDB_Connection* Connection() { return db_.Connection(); }
  Owned<TMeridDB_Table> Open(const std::string& table) {
    return Owned<TMeridDB_Table>(Connection()->OpenDataSet(table, true));
  }
  int Count(const std::string& table = "GUESTS") { return Open(table)->RecordCount(); }
  EngineConnection db_{dbuitest::DescribeGuests};
};

enum class Change { Insert, Modify, Delete };

void MakeChange(TMeridDB_Table* guests, Change change) {
  switch (change) {
    case Change::Insert:
      guests->Append();
      guests->FieldByName("ID")->SetAsInteger(9);
      guests->FieldByName("NAME")->SetAsString("Вера");
      guests->Post();
      break;
    case Change::Modify:
      guests->First();
      guests->Edit();
      guests->FieldByName("ROOM")->SetAsString("12");
      guests->Post();
      break;
    case Change::Delete:
      guests->First();
      guests->Delete();
      break;
  }
}

TEST_F(EngineTableTest, EveryChangeTakesTheWholeRoadInOrder) {
  const std::vector<std::string> road = {"4ZY07TMFF", "5CPEE04P7", "BFXU4O65O", "GONPH7K88",
                                         "IVNEEXCMG", "K7MPXUGIW", "4NT2OZY20", "EWCD3C7C8"};
  struct Case {
    Change change;
    int countAfter;
    std::string roomAfter;
  };
  for (const Case& c :
       {Case{Change::Insert, 2, ""}, Case{Change::Modify, 1, "12"}, Case{Change::Delete, 0, ""}}) {
    EngineConnection db(dbuitest::DescribeGuests);
    AddGuests(db.Connection(), 1, {"Анна"});
    Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
    Recorder recorder;
    Hook(db.Connection(), guests.get(), recorder, true);
    MakeChange(guests.get(), c.change);
    Unhook(recorder);
    EXPECT_EQ(recorder.Ids, road) << static_cast<int>(c.change);
    Owned<TMeridDB_Table> check(db.Connection()->OpenDataSet("GUESTS", true));
    EXPECT_EQ(check->RecordCount(), c.countAfter) << static_cast<int>(c.change);
    if (c.change == Change::Modify) {
      EXPECT_EQ(check->FieldByName("ROOM")->AsString(), "12");
    }
  }
}

TEST_F(EngineTableTest, AStageThatHandlesTheChangeSuppressesTheWrite) {
  for (const char* stage : {"4ZY07TMFF", "5CPEE04P7", "BFXU4O65O", "GONPH7K88", "IVNEEXCMG",
                            "K7MPXUGIW", "4NT2OZY20", "EWCD3C7C8"}) {
    Owned<TMeridDB_Table> guests = Open("GUESTS");
    Recorder recorder;
    recorder.StopAt = stage;
    Hook(Connection(), guests.get(), recorder, true);
    MakeChange(guests.get(), Change::Insert);
    Unhook(recorder);
    EXPECT_EQ(recorder.Ids.back(), stage);
    EXPECT_EQ(Count(), 0) << stage;
  }
}

// A trigger that cancels the dataset and then fails: the post fails, the
// row is back in the state the post started in, and nothing was written.
TEST_F(EngineTableTest, APostThatFailsAfterTheDataSetWentBrowsingGivesTheRowItsStateBack) {
  for (const Change change : {Change::Insert, Change::Modify}) {
    EngineConnection db(dbuitest::DescribeGuests);
    AddGuests(db.Connection(), 1, {"Анна"});
    Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
    db.Connection()->TriggerContainer()->RegisterGeneralTrigger(
        ProcToEventHandler(guests.get(), [](void* self, TComEvent&) {
          static_cast<TMeridDB_Table*>(self)->Cancel();
          throw EError("отказ");
        }));
    EXPECT_THROW(MakeChange(guests.get(), change), EError);
    EXPECT_EQ(guests->State(), change == Change::Insert ? dsInsert : dsEdit);
    guests->Cancel();
    Owned<TMeridDB_Table> check(db.Connection()->OpenDataSet("GUESTS", true));
    EXPECT_EQ(check->RecordCount(), 1);
    EXPECT_EQ(check->FieldByName("ROOM")->AsString(), "");
  }
}

TEST_F(EngineTableTest, ATableWithoutTriggersGoesStraightToTheKeys) {
  Owned<TMeridDB_Table> guests = Open("GUESTS");
  Recorder recorder;
  Hook(Connection(), guests.get(), recorder, false);
  MakeChange(guests.get(), Change::Insert);
  Unhook(recorder);
  EXPECT_EQ(recorder.Ids,
            (std::vector<std::string>{"4ZY07TMFF", "5CPEE04P7", "BFXU4O65O", "GONPH7K88",
                                      "IVNEEXCMG", "4NT2OZY20", "EWCD3C7C8"}));
  EXPECT_EQ(Count(), 1);
}

TEST_F(EngineTableTest, APostedRecordOutsideTheRequestsStaysVisibleAndCurrent) {
  AddGuests(Connection(), 1, {"Анна", "Борис"});
  Owned<TMeridDB_Table> guests(Connection()->OpenDataSet("GUESTS", false));
  AddReqStr(guests.get(), GetSelectStr("NAME", slEqual, "Анна"));
  guests->Open();
  ASSERT_EQ(Names(guests.get()), std::vector<std::string>{"Анна"});
  guests->Append();
  guests->FieldByName("ID")->SetAsInteger(3);
  guests->FieldByName("NAME")->SetAsString("Вера");
  guests->Post();
  EXPECT_EQ(guests->FieldByName("NAME")->AsString(), "Вера") << "current";
  EXPECT_EQ(guests->RecordCount(), 2);
  EXPECT_EQ(Names(guests.get()), (std::vector<std::string>{"Анна", "Вера"}));
  guests->Requery();
  EXPECT_EQ(Names(guests.get()), std::vector<std::string>{"Анна"}) << "the requests again";
}

TEST_F(EngineTableTest, OldValuesDuringAnEditAndNewOnesAfter) {
  AddGuests(Connection(), 1, {"Анна"});
  Owned<TMeridDB_Table> guests = Open("GUESTS");
  TField* name = guests->FieldByName("NAME");
  EXPECT_THROW(guests->GetStateFieldValue(dsOldValue, name), EMeridDB_Table_DataChangeUnprepared);
  guests->Edit();
  name->SetAsString("Алла");
  EXPECT_EQ(VarToStr(name->OldValue()), "Анна");
  EXPECT_EQ(name->AsString(), "Алла");
  guests->Post();
  EXPECT_EQ(name->AsString(), "Алла");
  EXPECT_EQ(Names(Open("GUESTS").get()), std::vector<std::string>{"Алла"});
}

TBlobField* BlobOf(TDataSet* dataSet) {
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    if (auto* blob = As<TBlobField>(dataSet->Fields()->Fields(i))) return blob;
  }
  return nullptr;
}

TEST_F(EngineTableTest, BlobsAreWrittenUnlessReadOnlyAndDroppedWithAClose) {
  Owned<TMeridDB_Table> photos = Open("PHOTOS");
  TBlobField* blob = BlobOf(photos.get());
  ASSERT_NE(blob, nullptr);
  photos->Append();
  photos->FieldByName("ID")->SetAsInteger(1);
  blob->SetAsString("первый снимок");
  photos->Post();
  EXPECT_EQ(BlobOf(Open("PHOTOS").get())->AsString(), "первый снимок");

  photos->Edit();
  blob->SetAsString("второй снимок");
  blob->SetReadOnly(true);
  photos->Post();
  blob->SetReadOnly(false);
  EXPECT_EQ(BlobOf(Open("PHOTOS").get())->AsString(), "первый снимок") << "read-only: not written";

  photos->Append();
  photos->FieldByName("ID")->SetAsInteger(2);
  BlobOf(photos.get())->SetAsString("брошенный");
  photos->Close();
  photos->Open();
  EXPECT_EQ(photos->RecordCount(), 1) << "the change went with the close";
  EXPECT_EQ(BlobOf(photos.get())->AsString(), "первый снимок");
}

TEST_F(EngineTableTest, DestroyingTheConnectionLeavesItsDataSetsClosedAndUnbound) {
  Owned<TMeridDB_Connection> other = db_.NewConnection(db_.Kst());
  other->Open();
  Owned<TMeridDB_Table> guests(static_cast<TMeridDB_Table*>(other->CreateDataSet(nullptr, false)));
  guests->SetTableName("GUESTS");
  guests->Open();
  other.reset();
  EXPECT_FALSE(guests->Active());
  EXPECT_EQ(guests->Connection(), nullptr);
  EXPECT_EQ(ErrorText<EMeridDB_DataSet>([&] { guests->Open(); }), "Не указано соединение с БД.");
  EXPECT_EQ(Count(), 0) << "the first connection reads on";
}

}  // namespace
