// The dataset list of the merges tree over engine datasets: names,
// notifications, and datasets that go away or change their table.
#include "dbui/forms/designer/merges_datasets.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"

namespace {

struct Changes {
  int Count = 0;
  TComEventHandler Handler() {
    return ProcToEventHandler(this, [](void* self, TComEvent&) { ++static_cast<Changes*>(self)->Count; });
  }
};

TEST(MergesDataSets, NamesNotificationsAndDatasetsThatGo) {
  EngineConnection db(dbuitest::DescribeGuests);
  Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
  TMeridDB_Table* photos = db.Connection()->OpenDataSet("PHOTOS", false);
  tDataSets list;
  Changes changes;
  InstallEventHandler(&list, kEvDataSetsChanged, changes.Handler());

  list.Add(guests.get());
  list.Add(photos, "Фото");
  EXPECT_EQ(changes.Count, 3);  // two additions and a name
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetDisplayName(0), "Гости");
  EXPECT_EQ(list.GetDisplayName(1), "Фото");
  list.SetDisplayName(1, "");
  EXPECT_EQ(list.GetDisplayName(1), "Фото");
  EXPECT_FALSE(list.GetActiveAll());
  photos->Open();
  EXPECT_TRUE(list.GetActiveAll());

  TSBaseClass node;
  list.SetNode(1, &node);
  EXPECT_EQ(list.FindByNode(&node), photos);
  EXPECT_EQ(list.FindByNode(nullptr), nullptr);

  // A dataset given another table is taken in again at the end, with one
  // notification, its node forgotten and its own name kept.
  list.Add(db.Connection()->OpenDataSet("GUESTS", false), "Ещё гости");
  TMeridDB_Table* more = list.GetDataSet(2);
  const int before = changes.Count;
  SendEvent(photos, kEvTableSet, nullptr);
  EXPECT_EQ(changes.Count, before + 1);
  EXPECT_EQ(list.IndexOf(photos), 2);
  EXPECT_EQ(list.GetDisplayName(2), "Фото");
  EXPECT_EQ(list.GetNode(2), nullptr);
  FreeObject(more);
  EXPECT_EQ(list.IndexOf(photos), 1);

  const int settled = changes.Count;
  list.BeginUpdate();
  list.BeginUpdate();
  list.Delete(guests.get());
  EXPECT_EQ(changes.Count, settled);
  list.EndUpdate();
  list.EndUpdate();
  list.EndUpdate();  // not below zero: still notifies
  EXPECT_EQ(changes.Count, settled + 2);

  FreeObject(photos);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(list.GetActiveAll());
  EXPECT_EQ(ErrorText<EError>([&] { list.Add(nullptr); }), _SNoDataSetToAdd);
  RemoveEventHandler(&list, kEvDataSetsChanged, changes.Handler());
}

}  // namespace
