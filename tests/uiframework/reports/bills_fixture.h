// The hotel with one more table for the field editor's presets: BILLS
// (NOTE: a text of 60, SUM: a double with two decimals), and ROOMS made
// the photo table of GUESTS on demand.
#pragma once

#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/photo_tables.h"

namespace reporttest {

inline TSchemaDef* BillsSchema(const std::string& folder) {
  TSchemaDef* d = HotelSchema(folder);
  tpSchemaField* note = dbtest::AddSchemaField(d, new tpSchemaField(d), "NOTE", "", indASCII, 60);
  auto* sum = static_cast<TpSchemaRealField*>(
      dbtest::AddSchemaField(d, new TpSchemaRealField(d), "SUM", "Сумма", indDouble, 12));
  sum->PutFieldDecimals(2);
  TSubSchema* bills = dbtest::AddTable(d, "BILLS", "Счета", kSubKindEngine);
  dbtest::Use(bills, note, kSfMain | kSfUnique);
  dbtest::Use(bills, sum, kSfData);
  bills->PutModeOpen(7);
  return d;
}

struct Bills : TestDb {
  Bills() : TestDb(&BillsSchema) {}
};

// ROOMS holds the photos of GUESTS while the returned link lives.
inline Owned<TSBaseClass> MakeRoomsAPhotoTable(TestDb& db) {
  dbtest::EngineDb::Add(db.db.Table("PHOTOTAB"), {{"ID", 1}},
                        {{"Таб.Объект", "GUESTS"},
                         {"Таб.Фото", "ROOMS"},
                         {"КлючОбъект", "ROOM"},
                         {"КлючФото", "ROOM"}});
  Owned<TSBaseClass> link = MakeOwned<TSBaseClass>();
  BuildPhotoInfo(&db.connection, link.get());
  return link;
}

}  // namespace reporttest
