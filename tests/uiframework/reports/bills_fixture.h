// The hotel with one more table for the field editor's presets: BILLS
// (NOTE: a text of 60, SUM: a double with two decimals).
#pragma once

#include "tests/uiframework/reports/report_fixture.h"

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

}  // namespace reporttest
