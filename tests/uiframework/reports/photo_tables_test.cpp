// Photo tables read from "PHOTOTAB" of the hotel's database: rows whose key
// fields the tables lack are skipped, an object table that is also a photo
// table answers as an object table, and no rows leave no information.
#include "uiframework/reports/photo_tables.h"

#include <gtest/gtest.h>

#include "tests/uiframework/reports/report_fixture.h"

namespace {

using namespace reporttest;

void AddRow(Hotel& hotel, int id, const char* object, const char* photo, const char* objectKey,
            const char* photoKey) {
  dbtest::EngineDb::Add(hotel.db.Table("PHOTOTAB"), {{"ID", id}},
                        {{"Таб.Объект", object},
                         {"Таб.Фото", photo},
                         {"КлючОбъект", objectKey},
                         {"КлючФото", photoKey}});
}

TEST(PhotoTables, RowsOfPhotoTabAnswerWhichTablesHoldPhotos) {
  Hotel hotel;
  AddRow(hotel, 1, "GUESTS", "ROOMS", "ROOM", "ROOM");
  AddRow(hotel, 2, "FLOORS", "GUESTS", "FLOOR", "NAME");  // GUESTS has no FLOOR: kept
  AddRow(hotel, 3, "ROOMS", "GUESTS", "NAME", "ID");      // ROOMS has no NAME: skipped
  Owned<TSBaseClass> link = MakeOwned<TSBaseClass>();
  BuildPhotoInfo(&hotel.connection, link.get());
  struct Case {
    const char* table;
    int result;
    const char* object;
  };
  for (const Case& c : std::vector<Case>{
           {"GUESTS", 1, "GUESTS"},  // an object table and a photo table: 1
           {"guests", 1, "GUESTS"},
           {"FLOORS", 1, "FLOORS"},
           {"ROOMS", 2, "GUESTS"},  // only a photo table, its own row skipped
           {"PHOTOTAB", 0, ""},
       }) {
    TPhotoInfoItem* item = nullptr;
    EXPECT_EQ(GetPhotoInfoForTable(&hotel.connection, c.table, &item), c.result) << c.table;
    EXPECT_EQ(item != nullptr ? item->ObjectTable : "", c.object) << c.table;
  }
  TDBMSPhotoInfo* info = nullptr;
  SendEvent(link.get(), kEvGetDBMSPhotoInfo, &info);
  EXPECT_NE(info, nullptr);
  // The information goes with its link.
  link.reset();
  EXPECT_EQ(GetPhotoInfoForTable(&hotel.connection, "GUESTS"), 0);
}

TEST(PhotoTables, WithoutRowsOrWhenSwitchedOffEveryTableGivesNothing) {
  Hotel hotel;
  Owned<TSBaseClass> link = MakeOwned<TSBaseClass>();
  BuildPhotoInfo(&hotel.connection, link.get());
  EXPECT_EQ(GetPhotoInfoForTable(&hotel.connection, "GUESTS"), 0);
  AddRow(hotel, 1, "GUESTS", "ROOMS", "ROOM", "ROOM");
  hotel.connection.set_Attr(kNoPhotoInfoAttr, Variant(true));
  BuildPhotoInfo(&hotel.connection, link.get());
  EXPECT_EQ(GetPhotoInfoForTable(&hotel.connection, "GUESTS"), 0);
  EXPECT_EQ(GetPhotoInfoForTable(nullptr, "GUESTS"), 0);
}

}  // namespace
