// The codifier of the code-view tests: CODES with CODE (a code of 4 levels,
// main and unique), SIGN (the service byte) and NOTE (text 10).
#pragma once

#include "tests/dblayer/tables/schema_fixture.h"

namespace dbuitest {

inline void DescribeCodes(TSchemaDef* d) {
  using namespace dbtest;
  tpSchemaField* code = AddSchemaField(d, new TpSchemaSpecField(d), "CODE", "", indCode, 4);
  tpSchemaField* sign = AddSchemaField(d, new tpSchemaField(d), "SIGN", "", indByte, 3);
  tpSchemaField* note = AddSchemaField(d, new tpSchemaField(d), "NOTE", "", indASCII, 10);
  TSubSchema* t = AddTable(d, "CODES", "Коды", kSubKindEngine);
  Use(t, code, kSfMain | kSfUnique);
  Use(t, sign, kSfKey | kSfCodeService);
  Use(t, note, kSfData);
  t->PutModeOpen(7);
}

}  // namespace dbuitest
