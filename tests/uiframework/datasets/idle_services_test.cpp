/*
 * Checks work that the data layer leaves to idle passes, and the writing and reading of field
 * values as a stream. The idle tests call Perform() themselves and judge by its result, a run
 * counter or whether the data set is open. The stream tests use the two guests made by Guests()
 * and move fields between a record and a memory stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "tests/support/db_test_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/guests_dataset.h"
#include "uiframework/datasets/dataset_data_io.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/idle_open.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/input/idle_vcl.h"

namespace {

void CountRun(void* runs) { ++*static_cast<int*>(runs); }

TEST(IdleBlocker, AClientWaitsOutTheConnectionsAsynchronousRequest) {
  TDBTestConnection connection(nullptr);
  Owned<TIdleManager> manager(new TIdleManager);
  int runs = 0;
  // Declared after the manager, so it is destroyed first and does not outlive the manager it was
  // made with.
  Owned<TIdleClient> client(
      new TIdleClient(manager.get(), TIdleMethod::FromFunction<&CountRun>(&runs)));
  new TIdleProcBlockerOnAsyncReq(client.get(), &connection);

  connection.AsyncRequest = true;
  EXPECT_EQ(manager->Perform(), kIdleNothingDone);
  // The second pass shows that the client stays blocked and is not merely skipped once.
  EXPECT_EQ(manager->Perform(), kIdleNothingDone);
  EXPECT_EQ(runs, 0);
  connection.AsyncRequest = false;
  EXPECT_EQ(manager->Perform(), kIdleWorkDone);
  EXPECT_EQ(runs, 1);
}

// A connection that ends without FreeObject (a member, a local) only says
// it is destroying: the blocker must go with it, not keep asking it.
TEST(IdleBlocker, AConnectionEndingWithoutFreeTakesTheBlockerAlong) {
  Owned<TIdleManager> manager(new TIdleManager);
  int runs = 0;
  Owned<TIdleClient> client(
      new TIdleClient(manager.get(), TIdleMethod::FromFunction<&CountRun>(&runs)));
  {
    TDBTestConnection connection(nullptr);
    new TIdleProcBlockerOnAsyncReq(client.get(), &connection);
    connection.AsyncRequest = true;
    EXPECT_EQ(manager->Perform(), kIdleNothingDone);
  }
  // The request was still running when the connection ended, so the client can run now only
  // because the blocker is gone.
  EXPECT_EQ(manager->Perform(), kIdleWorkDone);
  EXPECT_EQ(runs, 1);
}

Owned<TArrayDataSet> Guests() {
  return GuestsDataSet(
      {{Variant(1), Variant("Анна"), Null()}, {Variant(2), Variant("Борис"), Variant("101")}});
}

TEST(DataSetDataIO, ReadAfterWriteRestoresTheSelectedFields) {
  Owned<TArrayDataSet> ds = Guests();
  TMemoryStream stream;
  // The last argument says whether the fields start out selected: here all but field 1 are used,
  // while the test below starts with none and selects field 2. Fields are numbered from 1: ID,
  // Name, Room.
  TDataSetDataIO io(ds.get(), &stream, false, true);
  io.SetSelected(1, false);
  io.Write();
  // Name: its native bytes; Room: no data, length 0.
  ASSERT_EQ(stream.Size(), 4 + ds->FieldByName("Name")->DataSize() + 4);

  // The second guest has other values in each field: Room "101" must become Null from the stream,
  // and ID 2 must stay because it was not selected.
  ds->Next();
  ds->Edit();
  // Writing left the position at the end of the stream.
  stream.SetPosition(0);
  io.Read();
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);  // not selected
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Анна");
  EXPECT_TRUE(ds->FieldByName("Room")->IsNull());
}

TEST(DataSetDataIO, ADamagedStreamIsRefused) {
  Owned<TArrayDataSet> ds = Guests();
  const int nameSize = ds->FieldByName("Name")->DataSize();
  // Length and byte count are separate arguments so that they can contradict each other.
  auto stream = [](uint32_t length, int bytes) {
    std::string data;
    PutFixed32(&data, length);
    data.append(static_cast<size_t>(bytes), 'x');
    return data;
  };
  struct Case {
    std::string bytes;
    bool refused;
  };
  // The third length, 0xFFFFFFF0, is -16 when read as a signed number; a negative length means
  // Null and is accepted. The last row has two bytes where the length takes four.
  const Case cases[] = {
      {stream(static_cast<uint32_t>(nameSize + 1), nameSize + 1), true},  // beyond the field
      {stream(5, 4), true},                                               // beyond the stream
      {stream(0xFFFFFFF0u, 0), false},                                    // negative: Null
      {std::string("\x02\x00", 2), true},                                 // a cut length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    ds->Edit();
    // A value to lose: after a refusal it must still be there, and after the accepted row it must
    // be Null.
    ds->FieldByName("Name")->SetAsString("Вера");
    TMemoryStream input;
    input.WriteBuffer(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    input.SetPosition(0);
    TDataSetDataIO io(ds.get(), &input, false, false);
    io.SetSelected(2, true);
    if (c.refused) {
      EXPECT_THROW(io.Read(), Exception);
      EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
    } else {
      io.Read();
      EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
    }
    // Drops the edit, so each row starts from the same stored record.
    ds->Cancel();
  }
  std::string tooLong = stream(static_cast<uint32_t>(nameSize + 1), nameSize + 1);
  TMemoryStream input;
  input.WriteBuffer(tooLong.data(), static_cast<int32_t>(tooLong.size()));
  input.SetPosition(0);
  ds->Edit();
  TDataSetDataIO io(ds.get(), &input, false, false);
  io.SetSelected(2, true);
  // The message names the field and the length found in the stream, here one more than the field
  // can hold.
  EXPECT_EQ(ErrorText([&] { io.Read(); }), Format(_SDataIOBadLength, "Name", nameSize + 1));
}

}  // namespace

namespace {

void NoteOpened(void* opened, TDataSet* DataSet) {
  static_cast<std::vector<TDataSet*>*>(opened)->push_back(DataSet);
}

TEST(IdleOpenTable, OpensAtAnIdlePassAndCallsBack) {
  Owned<TArrayDataSet> ds = Guests();
  ds->Close();
  std::vector<TDataSet*> opened;
  TDataSetOpenedEvent callback = TDataSetOpenedEvent::FromFunction<&NoteOpened>(&opened);

  // Waiting for the user to pause.
  Owned<TComponent> owner = MakeOwned<TComponent>();
  IdleOpenTable(owner.get(), ds.get(), callback, true, 3600000);
  NoteUserActivity();
  // The activity was noted just before, so this pass leaves the set closed; it only counts as
  // needing an update.
  GetIdleManager(owner.get())->Perform();
  EXPECT_FALSE(ds->Active());
  EXPECT_TRUE(DetailDataSetNeedUpdate(ds.get()));
  SetComeBackgroundTime();
  GetIdleManager(owner.get())->Perform();
  ASSERT_TRUE(ds->Active());
  EXPECT_EQ(opened, std::vector<TDataSet*>{ds.get()});
  EXPECT_FALSE(DetailDataSetNeedUpdate(ds.get()));

  // An owner that goes first takes the opener with it.
  ds->Close();
  IdleOpenTable(owner.get(), ds.get(), callback, false, 0);
  // This opener does not wait for a pause, so the next pass would have opened the set if the
  // opener had outlived its owner.
  owner.reset();
  GetIdleManager(nullptr)->Perform();
  EXPECT_FALSE(ds->Active());
  ds->Open();
  // Still the one call from the first part: opening the set directly does not reach the callback.
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
